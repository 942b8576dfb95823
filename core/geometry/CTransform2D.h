#pragma once
// The 2D affine transform with which entities are moved, rotated, scaled,
// mirrored, sheared and tilted. Composing methods build an elementary matrix and
// multiply it in after the transform built so far.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/path/base/PathMatrix.h"

#include <cstdint>

class CMemFile;

// World transform of a device context in its own single-precision form:
// x' = x eM11 + y eM21 + eDx, y' = x eM12 + y eM22 + eDy.
struct CWorldTransform {
    float eM11 = 1.0f;
    float eM12 = 0.0f;
    float eM21 = 0.0f;
    float eM22 = 1.0f;
    float eDx = 0.0f;
    float eDy = 0.0f;
};

class CTransform2D {
public:
    // Shear and tilt angles are clamped to +-88.2 degrees, where tan still stays sane.
    static constexpr double kMaxShearAngle = 1.5393804002589986;

    CTransform2D() = default;
    virtual ~CTransform2D() = default;
    CTransform2D(const CTransform2D&) = default;
    CTransform2D& operator=(const CTransform2D&) = default;

    void SetIdentity();
    // Copies the matrix and both cached flags.
    void Assign(const CTransform2D& other) { *this = other; }

    // this = other x this: other acts after the transform built so far.
    void Multiply(const CTransform2D& other);
    void Translate(double dx, double dy);
    void Rotate(double angle);
    void RotateAbout(CPoint2D centre, double angle);
    void ScaleAbout(CPoint2D centre, double sx, double sy);
    // Reflection in the line through p1 and p2.
    void MirrorAbout(CPoint2D p1, CPoint2D p2);
    // Each returns the angle used after clamping.
    double Shear(double y0, double angle);
    double ShearVertical(double x0, double angle);
    double Tilt(double y0, double angle);
    double TiltVertical(double x0, double angle);
    double ShearAbout(CPoint2D point, double direction, double angle);
    double TiltAbout(CPoint2D point, double direction, double angle);

    // Row 0-1, column 0-2; 1.0 for any index out of range.
    double GetElement(int32_t row, int32_t column) const;
    // Out-of-range indexes change nothing.
    void SetElement(int32_t row, int32_t column, double value);

    bool IsIdentity() const;
    bool IsTranslation() const;
    double Determinant() const { return m11 * m00 - m10 * m01; }
    bool KeepsOrientation() const;
    // A uniform scale (the y axis may be mirrored) plus translation; false for any
    // rotation, shear or unequal scaling.
    bool IsUniformScale() const;

    // The point becomes a new default point at the image of (x, y).
    void TransformPoint(CPoint2D& point) const;
    // Maps x and y in place and keeps the point's other members.
    void TransformXY(CPoint2D& point) const;
    // Without the translation.
    void TransformVector(double& x, double& y) const;
    void TransformAngle(double& angle) const;
    void TransformAngleLength(double& angle, double& length) const;

    // The six doubles in member order, as the path library takes them.
    PathMatrix ToPathMatrix() const { return PathMatrix{m00, m01, m02, m10, m11, m12}; }
    // Transforms the path record in place; null (path unchanged) when the path
    // library refuses, as for a null path.
    PathObj* ApplyToPath(PathObj* path) const;
    // What a device context receives for rotated text and images (y grows down there).
    CWorldTransform ToWorldTransform() const;
    // Any device context with SetWorldTransform(const CWorldTransform&) -> bool.
    template <class DeviceContext>
    bool ApplyToDC(DeviceContext& dc) const
    {
        return dc.SetWorldTransform(ToWorldTransform());
    }

    // One byte, 1 for the identity; otherwise 0 and the six doubles (48 bytes).
    bool Write(CMemFile& file) const;
    // False on a short block, leaving the transform as it was.
    bool Read(CMemFile& file);

private:
    static constexpr uint8_t kUnknown = 255;

    void Invalidate() { m_uniform = m_orientation = kUnknown; }

    double m00 = 1.0, m01 = 0.0, m02 = 0.0;
    double m10 = 0.0, m11 = 1.0, m12 = 0.0;
    // Cached answers of IsUniformScale and KeepsOrientation: 1 yes, 0 no, 255 unknown.
    mutable uint8_t m_uniform = 1;
    mutable uint8_t m_orientation = 1;
};
