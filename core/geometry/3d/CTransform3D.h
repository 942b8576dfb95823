#pragma once
// The 3D affine transform of the part models and the 3D preview. Every composing
// method takes "before": 0 puts the new step after the transform built so far,
// non-zero puts it before.

#include "core/geometry/3d/C3DPoint.h"

#include <cstdint>

class CTransform3D {
public:
    CTransform3D() { SetIdentity(); }
    virtual ~CTransform3D() = default;
    CTransform3D(const CTransform3D&) = default;
    CTransform3D& operator=(const CTransform3D&) = default;

    void SetIdentity();
    // before 0: this = other x this; otherwise this = this x other.
    void Multiply(const CTransform3D& other, int32_t before);
    void Translate(double dx, double dy, double dz, int32_t before);
    void RotateX(double angle, int32_t before);
    void RotateY(double angle, int32_t before);
    void RotateZ(double angle, int32_t before);
    // Only x, y and z of the centres are used.
    void RotateXAbout(double angle, C3DPoint centre, int32_t before);
    void RotateYAbout(double angle, C3DPoint centre, int32_t before);
    void Scale(double sx, double sy, double sz, int32_t before);
    void ScaleAbout(double sx, double sy, double sz, C3DPoint centre, int32_t before);
    // Reflections in the planes x = c, y = c and z = c.
    void MirrorX(double c, int32_t before);
    void MirrorY(double c, int32_t before);
    void MirrorZ(double c, int32_t before);

    // Where the transform puts the origin, and the rotation angles about X, Y
    // and Z (radians) read back from the images of the three unit axes. Each
    // angle is found from two axes; one whose two components are both near
    // zero does not count, and of two that disagree the smaller one wins.
    void GetPositionAndAngles(double& x, double& y, double& z, double& angleX, double& angleY, double& angleZ) const;

    // Maps x, y, z; w, mark and state become those of a new zero point.
    void TransformPoint(C3DPoint& point) const;

    // Row r maps p'[r] = m[r][0] x + m[r][1] y + m[r][2] z + m[r][3].
    double m[3][4];
};
