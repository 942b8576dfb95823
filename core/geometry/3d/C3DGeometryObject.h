#pragma once
// Common polymorphic base of the 3D geometry records (triangles, 3D polylines and
// their lists, sections), so that one owning array can delete any of them.

class C3DGeometryObject {
public:
    C3DGeometryObject() = default;
    virtual ~C3DGeometryObject() = default;

protected:
    C3DGeometryObject(const C3DGeometryObject&) = default;
    C3DGeometryObject& operator=(const C3DGeometryObject&) = default;
};
