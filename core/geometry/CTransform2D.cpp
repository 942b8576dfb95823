/*
 * Builds up a plane affine transform step by step and applies it to points, vectors, angles and
 * paths. A point maps to x' = m00 x + m01 y + m02 and y' = m10 x + m11 y + m12. Moves, turns,
 * scalings, mirrorings and shears each form an elementary matrix and pass it to Multiply(), which
 * places it after the steps already held, so the order of calls matters. Answers about orientation
 * and uniform scale are cached, and code that changes an element directly must call Invalidate()
 * or set the cache itself.
 */
#include "core/geometry/CTransform2D.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/geometry/path/base/PathVector.h"
#include "platform/base/MemFile.h"

#include <cmath>

namespace {

// The tangent grows without bound towards a right angle, so shears stop at the limit on either
// side.
double ClampShearAngle(double angle)
{
    if (angle >= CTransform2D::kMaxShearAngle)
        return CTransform2D::kMaxShearAngle;
    if (angle <= -CTransform2D::kMaxShearAngle)
        return -CTransform2D::kMaxShearAngle;
    return angle;
}

CTransform2D Elementary(double e00, double e01, double e02, double e10, double e11, double e12)
{
    CTransform2D e;
    e.SetElement(0, 0, e00);
    e.SetElement(0, 1, e01);
    e.SetElement(0, 2, e02);
    e.SetElement(1, 0, e10);
    e.SetElement(1, 1, e11);
    e.SetElement(1, 2, e12);
    return e;
}

}  // namespace

void CTransform2D::SetIdentity()
{
    m00 = 1.0, m01 = 0.0, m02 = 0.0;
    m10 = 0.0, m11 = 1.0, m12 = 0.0;
    m_uniform = m_orientation = 1;
}

// The result is o times this: points go through the existing transform first, then through o.
// Translating by (1, 0) and then scaling by 2 about the origin sends x = 0 to 2, while the reverse
// order gives 1.
void CTransform2D::Multiply(const CTransform2D& o)
{
    // All six results are computed before any is stored, since each old element is needed more
    // than once and o may be this very object.
    const double n00 = o.m00 * m00 + o.m01 * m10;
    const double n01 = o.m00 * m01 + o.m01 * m11;
    const double n02 = o.m00 * m02 + o.m01 * m12 + o.m02;
    const double n10 = o.m10 * m00 + o.m11 * m10;
    const double n11 = o.m10 * m01 + o.m11 * m11;
    const double n12 = o.m10 * m02 + o.m11 * m12 + o.m12;
    m00 = n00, m01 = n01, m02 = n02;
    m10 = n10, m11 = n11, m12 = n12;
    Invalidate();
}

void CTransform2D::Translate(double dx, double dy)
{
    Multiply(Elementary(1.0, 0.0, dx, 0.0, 1.0, dy));
}

void CTransform2D::Rotate(double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    Multiply(Elementary(c, -s, 0.0, s, c, 0.0));
}

void CTransform2D::RotateAbout(CPoint2D centre, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    const double x0 = centre.x;
    const double y0 = centre.y;
    // The last column makes the centre a fixed point. For centre (1, 0) and a quarter turn it is
    // (1, -1), so (1, 0) stays and (2, 0) goes to (1, 1).
    Multiply(Elementary(c, -s, (1.0 - c) * x0 + s * y0, s, c, y0 - (s * x0 + c * y0)));
}

void CTransform2D::ScaleAbout(CPoint2D centre, double sx, double sy)
{
    // Here too the centre stays fixed: with centre.x = 10 and sx = 2 the offset is -10, so 10
    // stays 10 and 12 becomes 14.
    Multiply(Elementary(sx, 0.0, (1.0 - sx) * centre.x, 0.0, sy, (1.0 - sy) * centre.y));
}

void CTransform2D::MirrorAbout(CPoint2D p1, CPoint2D p2)
{
    const PathPoint raw{p2.y - p1.y, p1.x - p2.x};
    PathPoint n = raw;
    // Coinciding points have no direction: the raw (zero) difference gives the identity.
    if (!path_vec_unit(raw, &n))
        n = raw;
    // With n the unit normal of the mirror line, e is the line's signed distance from the origin
    // along n, and a point p goes to p - 2(n.p - e)n. For the line y = 3 through (0, 3) and (4,
    // 3), n is (0, -1) and e is -3, so y = 5 becomes -5 + 6 = 1.
    const double e = n.x * p1.x + n.y * p1.y;
    Multiply(Elementary(1.0 - 2.0 * n.x * n.x, -2.0 * n.x * n.y, 2.0 * e * n.x,  //
                        -2.0 * n.x * n.y, 1.0 - 2.0 * n.y * n.y, 2.0 * e * n.y));
}

// Slides points along x in proportion to their height above y0; the line y = y0 stays put and a
// positive angle leans upper points to the left. Returns the angle really used, which differs from
// the request when it was clamped.
double CTransform2D::Shear(double y0, double angle)
{
    angle = ClampShearAngle(angle);
    Translate(0.0, -y0);
    Multiply(Elementary(1.0, -std::tan(angle), 0.0, 0.0, 1.0, 0.0));
    Translate(0.0, y0);
    return angle;
}

double CTransform2D::ShearVertical(double x0, double angle)
{
    angle = ClampShearAngle(angle);
    Translate(-x0, 0.0);
    Multiply(Elementary(1.0, 0.0, 0.0, std::tan(angle), 1.0, 0.0));
    Translate(x0, 0.0);
    return angle;
}

// Unlike Shear(), this turns the upright direction without stretching it: a vertical unit vector
// becomes (-sin, cos), so heights above y0 shrink by the cosine while horizontal lengths stay.
double CTransform2D::Tilt(double y0, double angle)
{
    angle = ClampShearAngle(angle);
    Translate(0.0, -y0);
    Multiply(Elementary(1.0, -std::sin(angle), 0.0, 0.0, std::cos(angle), 0.0));
    Translate(0.0, y0);
    return angle;
}

double CTransform2D::TiltVertical(double x0, double angle)
{
    angle = ClampShearAngle(angle);
    Translate(-x0, 0.0);
    Multiply(Elementary(std::cos(angle), 0.0, 0.0, std::sin(angle), 1.0, 0.0));
    Translate(x0, 0.0);
    return angle;
}

double CTransform2D::ShearAbout(CPoint2D point, double direction, double angle)
{
    // Turns the slanted base line level, shears along x and turns back. The rotation leaves point
    // where it is, so point.y is still the height of the base line in between.
    RotateAbout(point, -direction);
    const double used = Shear(point.y, angle);
    RotateAbout(point, direction);
    return used;
}

double CTransform2D::TiltAbout(CPoint2D point, double direction, double angle)
{
    RotateAbout(point, -direction);
    const double used = Tilt(point.y, angle);
    RotateAbout(point, direction);
    return used;
}

double CTransform2D::GetElement(int32_t row, int32_t column) const
{
    if (row == 0) {
        if (column == 0)
            return m00;
        if (column == 1)
            return m01;
        if (column == 2)
            return m02;
    } else if (row == 1) {
        if (column == 0)
            return m10;
        if (column == 1)
            return m11;
        if (column == 2)
            return m12;
    }
    // Indices outside the two rows and three columns held here answer 1.0.
    return 1.0;
}

void CTransform2D::SetElement(int32_t row, int32_t column, double value)
{
    double* target = nullptr;
    if (row == 0)
        target = column == 0 ? &m00 : column == 1 ? &m01 : column == 2 ? &m02 : nullptr;
    else if (row == 1)
        target = column == 0 ? &m10 : column == 1 ? &m11 : column == 2 ? &m12 : nullptr;
    if (!target)
        return;
    *target = value;
    Invalidate();
}

bool CTransform2D::IsIdentity() const
{
    // One tolerance covers the sum of all six deviations, so the offsets count together with the
    // matrix part.
    return std::fabs(m11 - 1.0) + std::fabs(m00 - 1.0) + std::fabs(m12) + std::fabs(m10) + std::fabs(m02) +
               std::fabs(m01) <
           geometry_tol::kLength;
}

bool CTransform2D::IsTranslation() const
{
    return std::fabs(m00 - 1.0) < geometry_tol::kLength && std::fabs(m11 - 1.0) < geometry_tol::kLength &&
           std::fabs(m01) < geometry_tol::kLength && std::fabs(m10) < geometry_tol::kLength;
}

bool CTransform2D::KeepsOrientation() const
{
    // A determinant of zero, where the plane collapses onto a line or point, counts as not keeping
    // orientation.
    if (m_orientation == kUnknown)
        m_orientation = Determinant() > 0.0 ? 1 : 0;
    return m_orientation == 1;
}

bool CTransform2D::IsUniformScale() const
{
    const double a = m00, b = m01, c = m10, d = m11;
    // This first test also lets rotations through. Once the x axis is known to keep its direction
    // as well, m10 and m01 are about 0 and m11 equals m00 up to sign: scaling by (2, 2) or (2, -2)
    // passes, a quarter turn does not.
    if (m_uniform == kUnknown)
        m_uniform = std::fabs(a * a + b * b - (c * c + d * d)) < geometry_tol::kLength &&
                            std::fabs(c * d + a * b) < geometry_tol::kLength
                        ? 1
                        : 0;
    if (m_uniform == 1) {
        // Equal, orthogonal columns still allow a rotation: the x axis must stay put.
        double angle = 0.0;
        TransformAngle(angle);
        if (std::fabs(angle) >= geometry_tol::kLength)
            m_uniform = 0;
    }
    return m_uniform == 1;
}

void CTransform2D::TransformPoint(CPoint2D& point) const
{
    point = CPoint2D(m00 * point.x + m01 * point.y + m02, m10 * point.x + m11 * point.y + m12);
}

// Writes x and y in place, where TransformPoint() assigns a newly built point.
void CTransform2D::TransformXY(CPoint2D& point) const
{
    const double x = m00 * point.x + m01 * point.y + m02;
    const double y = m10 * point.x + m11 * point.y + m12;
    point.x = x;
    point.y = y;
}

// Leaves out the offsets, because a difference between two points does not change under
// translation.
void CTransform2D::TransformVector(double& x, double& y) const
{
    const double nx = m00 * x + m01 * y;
    const double ny = m10 * x + m11 * y;
    x = nx;
    y = ny;
}

void CTransform2D::TransformAngle(double& angle) const
{
    CPoint2D origin(0.0, 0.0);
    CPoint2D tip(std::cos(angle), std::sin(angle));
    TransformXY(origin);
    TransformXY(tip);
    // Subtracting the mapped origin cancels the translation. The result lies between -pi and pi,
    // so even the identity turns 3pi/2 into -pi/2.
    angle = std::atan2(tip.y - origin.y, tip.x - origin.x);
}

// The new length depends on the direction: doubling x alone turns length 3 at angle 0 into 6 but
// leaves it 3 at pi/2. A negative length comes back positive with the angle turned by pi.
void CTransform2D::TransformAngleLength(double& angle, double& length) const
{
    CPoint2D origin(0.0, 0.0);
    CPoint2D tip(length * std::cos(angle), length * std::sin(angle));
    TransformXY(origin);
    TransformXY(tip);
    const double dx = tip.x - origin.x;
    const double dy = tip.y - origin.y;
    angle = std::atan2(dy, dx);
    length = std::sqrt(dx * dx + dy * dy);
}

PathObj* CTransform2D::ApplyToPath(PathObj* path) const
{
    return path_transform(path, ToPathMatrix());
}

CWorldTransform CTransform2D::ToWorldTransform() const
{
    CWorldTransform xf;
    xf.eM11 = static_cast<float>(m00);
    // Negating the two mixed terms expresses the matrix part for a y axis that points down.
    xf.eM12 = static_cast<float>(-m10);
    xf.eM21 = static_cast<float>(-m01);
    xf.eM22 = static_cast<float>(m11);
    xf.eDx = static_cast<float>(m02);
    xf.eDy = static_cast<float>(m12);
    return xf;
}

bool CTransform2D::Write(CMemFile& file) const
{
    // A transform within the tolerance of IsIdentity() is stored as one byte and reads back as the
    // exact identity; any other takes the flag byte and 48 bytes of elements.
    if (IsIdentity()) {
        file.WriteUInt8(1);
        return true;
    }
    file.WriteUInt8(0);
    for (double v : {m00, m01, m02, m10, m11, m12})
        file.WriteDouble(v);
    return true;
}

bool CTransform2D::Read(CMemFile& file)
{
    uint8_t identity = 0;
    if (!file.ReadUInt8(identity))
        return false;
    if (identity != 0) {
        SetIdentity();
        return true;
    }
    // All six or none: a short block leaves the transform as it was.
    if (!file.CheckCount(6, sizeof(double)))
        return false;
    double v[6];
    for (double& value : v)
        file.ReadDouble(value);
    // The order is that of Write(), row by row.
    m00 = v[0], m01 = v[1], m02 = v[2];
    m10 = v[3], m11 = v[4], m12 = v[5];
    Invalidate();
    return true;
}
