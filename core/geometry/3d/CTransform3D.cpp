#include "core/geometry/3d/CTransform3D.h"

#include <cmath>

namespace {

CTransform3D Linear(double a00, double a01, double a02, double a10, double a11, double a12, double a20, double a21,
                    double a22)
{
    CTransform3D t;
    const double rows[3][3] = {{a00, a01, a02}, {a10, a11, a12}, {a20, a21, a22}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            t.m[r][c] = rows[r][c];
    return t;
}

// The step (a linear one applied to t) made to act about the centre: the centre
// moved to the origin, the step, and the move back.
template <typename Step>
CTransform3D AboutCentre(const C3DPoint& centre, Step step)
{
    CTransform3D t;
    t.Translate(-centre.x, -centre.y, -centre.z, 0);
    step(t);
    t.Translate(centre.x, centre.y, centre.z, 0);
    return t;
}

}  // namespace

void CTransform3D::SetIdentity()
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = r == c ? 1.0 : 0.0;
}

void CTransform3D::Multiply(const CTransform3D& other, int32_t before)
{
    // left x right with the implicit last row (0, 0, 0, 1).
    const CTransform3D& left = before ? *this : other;
    const CTransform3D& right = before ? other : *this;
    double out[3][4];
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            double v = left.m[r][0] * right.m[0][c] + left.m[r][1] * right.m[1][c] + left.m[r][2] * right.m[2][c];
            if (c == 3)
                v += left.m[r][3];
            out[r][c] = v;
        }
    }
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            m[r][c] = out[r][c];
}

void CTransform3D::Translate(double dx, double dy, double dz, int32_t before)
{
    CTransform3D t;
    t.m[0][3] = dx;
    t.m[1][3] = dy;
    t.m[2][3] = dz;
    Multiply(t, before);
}

void CTransform3D::RotateX(double angle, int32_t before)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Multiply(Linear(1.0, 0.0, 0.0, 0.0, c, -s, 0.0, s, c), before);
}

void CTransform3D::RotateY(double angle, int32_t before)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Multiply(Linear(c, 0.0, s, 0.0, 1.0, 0.0, -s, 0.0, c), before);
}

void CTransform3D::RotateZ(double angle, int32_t before)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Multiply(Linear(c, -s, 0.0, s, c, 0.0, 0.0, 0.0, 1.0), before);
}

void CTransform3D::RotateXAbout(double angle, C3DPoint centre, int32_t before)
{
    Multiply(AboutCentre(centre, [&](CTransform3D& t) { t.RotateX(angle, 0); }), before);
}

void CTransform3D::RotateYAbout(double angle, C3DPoint centre, int32_t before)
{
    Multiply(AboutCentre(centre, [&](CTransform3D& t) { t.RotateY(angle, 0); }), before);
}

void CTransform3D::Scale(double sx, double sy, double sz, int32_t before)
{
    Multiply(Linear(sx, 0.0, 0.0, 0.0, sy, 0.0, 0.0, 0.0, sz), before);
}

void CTransform3D::ScaleAbout(double sx, double sy, double sz, C3DPoint centre, int32_t before)
{
    Multiply(AboutCentre(centre, [&](CTransform3D& t) { t.Scale(sx, sy, sz, 0); }), before);
}

void CTransform3D::MirrorX(double c, int32_t before)
{
    ScaleAbout(-1.0, 1.0, 1.0, C3DPoint(c, 0.0, 0.0), before);
}

void CTransform3D::MirrorY(double c, int32_t before)
{
    ScaleAbout(1.0, -1.0, 1.0, C3DPoint(0.0, c, 0.0), before);
}

void CTransform3D::MirrorZ(double c, int32_t before)
{
    ScaleAbout(1.0, 1.0, -1.0, C3DPoint(0.0, 0.0, c), before);
}

void CTransform3D::TransformPoint(C3DPoint& point) const
{
    const double x = point.x;
    const double y = point.y;
    const double z = point.z;
    point = C3DPoint(m[0][0] * x + m[0][1] * y + m[0][2] * z + m[0][3],  //
                     m[1][0] * x + m[1][1] * y + m[1][2] * z + m[1][3],  //
                     m[2][0] * x + m[2][1] * y + m[2][2] * z + m[2][3]);
}

// Defined beside the transform: the point's own files know the transform only by
// a declaration, so the two units do not include each other.
void C3DPoint::Transform(const CTransform3D& transform)
{
    transform.TransformPoint(*this);
}

namespace {

// Stands for an angle that could not be read from an axis.
constexpr double kNoAngle = 100000.0;
constexpr double kAngleTolerance = 1e-7;
constexpr double kValidAngleLimit = 10000.0;

double AngleOf(double y, double x)
{
    if (std::abs(y) < kAngleTolerance && std::abs(x) < kAngleTolerance)
        return kNoAngle;
    return std::atan2(y, x);
}

double Negated(double angle)
{
    return angle == kNoAngle ? kNoAngle : -angle;
}

// One of the two readings of an angle: -pi counts as +pi; equal ones give the
// first, a missing one gives the other (two missing give 0), else the smaller
// in size.
double PickAngle(double a, double b)
{
    constexpr double kPi = 3.14159265358979323846;
    if (std::abs(a + kPi) < kAngleTolerance)
        a = kPi;
    if (std::abs(b + kPi) < kAngleTolerance)
        b = kPi;
    // The missing readings first, so that two missing ones give 0, not the marker.
    if (a > kValidAngleLimit)
        return b <= kValidAngleLimit ? b : 0.0;
    if (b > kValidAngleLimit)
        return a;
    if (std::abs(a - b) < kAngleTolerance)
        return a;
    return std::abs(a) < std::abs(b) ? a : b;
}

}  // namespace

void CTransform3D::GetPositionAndAngles(double& x, double& y, double& z, double& angleX, double& angleY,
                                        double& angleZ) const
{
    x = m[0][3];
    y = m[1][3];
    z = m[2][3];
    // The images of the unit axes without the translation: the matrix's columns.
    const double xx = m[0][0], xy = m[1][0], xz = m[2][0];
    const double yx = m[0][1], yy = m[1][1], yz = m[2][1];
    const double zx = m[0][2], zy = m[1][2], zz = m[2][2];
    const double a1 = Negated(AngleOf(xz, xx));
    const double a2 = AngleOf(xy, xx);
    const double a3 = AngleOf(yz, yy);
    const double a4 = Negated(AngleOf(yx, yy));
    const double a5 = AngleOf(zx, zz);
    const double a6 = Negated(AngleOf(zy, zz));
    angleX = PickAngle(a3, a6);
    angleY = PickAngle(a1, a5);
    angleZ = PickAngle(a2, a4);
}
