#pragma once
// The kind records the entity model keeps itself: splines, circles read from a
// file, ellipses, elliptical arcs, points, smart shapes, texts and attributes.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CPointList.h"
#include "core/model/entities/CKindRecord.h"
#include "core/model/styles/CTextStyle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Records that are plain values copy themselves.
template <class Derived>
class CValueRecord : public CKindRecord {
public:
    std::unique_ptr<CKindRecord> Clone() const override
    {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
};

// The defining points of a spline, held in one array: an opened drawing holds
// splines by the ten thousand.
class CSplinePoints {
public:
    int GetSize() const { return static_cast<int>(m_points.size()); }
    bool IsEmpty() const { return m_points.empty(); }
    // Null beyond the points.
    CPoint2D* GetAt(int i) { return i >= 0 && i < GetSize() ? &m_points[static_cast<std::size_t>(i)] : nullptr; }
    const CPoint2D* GetAt(int i) const
    {
        return i >= 0 && i < GetSize() ? &m_points[static_cast<std::size_t>(i)] : nullptr;
    }
    void AddPoint(double x, double y) { m_points.emplace_back(x, y); }
    void CopyFrom(const CPointList& list);
    // Drops every point nearer than the distance to the last one kept before it.
    void RemoveClosePoints(double distance);
    // Count, then x and y of each point; a count larger than the bytes left
    // is refused with the points as they were.
    bool Load(CMemFile& file);
    void WriteXY(CMemFile& file) const;
    std::vector<CPoint2D>::iterator begin() { return m_points.begin(); }
    std::vector<CPoint2D>::iterator end() { return m_points.end(); }
    std::vector<CPoint2D>::const_iterator begin() const { return m_points.begin(); }
    std::vector<CPoint2D>::const_iterator end() const { return m_points.end(); }

private:
    std::vector<CPoint2D> m_points;
};

class CSplineData : public CValueRecord<CSplineData> {
public:
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;

    CSplinePoints points;
    int32_t hasTangents = 0;
    int32_t closed = 0;
    double startTangentX = 0.0;
    double startTangentY = 0.0;
    double endTangentX = 0.0;
    double endTangentY = 0.0;
};

// The values a circle or arc record was read with. Its path gives centre,
// radius and angles back only to a rounding step, which could move a stored
// circle at every save and reload; while the path still gives back what it
// gave when it was made of them, the stored form takes these.
class CCircleData : public CValueRecord<CCircleData> {
public:
    // The values are stored as the entity record's circle geometry.
    bool Read(CMemFile&) override { return true; }
    void Write(CMemFile&) const override {}

    // Centre x and y, radius, start and end angle, direction.
    std::array<double, 6> values{};
    // What the path made of them gave back for the same six.
    std::array<double, 6> pathGave{};
};

// The values an ellipse was made of. Its path (a rational spline) gives them
// back only to a rounding step, which would move a stored ellipse at every
// save and reload; the stored form takes these while the path agrees with them.
// An ellipse's centre: its two coordinates alone (drawings hold ellipses by
// the ten thousand).
struct EllipseCentreXY {
    double x = 0.0;
    double y = 0.0;
    EllipseCentreXY() = default;
    EllipseCentreXY(double px, double py) : x(px), y(py) {}
    // To and from a point: its coordinates.
    EllipseCentreXY(const CPoint2D& p) : x(p.x), y(p.y) {}
    operator CPoint2D() const { return CPoint2D(x, y); }
};

struct EllipseValues {
    EllipseCentreXY centre;
    double a = 0.0;  // semi-axis along the rotation
    double b = 0.0;
    double rotation = 0.0;
};

class CEllipseData : public CValueRecord<CEllipseData> {
public:
    // The values are stored as the entity record's ellipse geometry.
    bool Read(CMemFile&) override { return true; }
    void Write(CMemFile&) const override {}

    EllipseValues ellipse;
};

class CEllipticalArcData : public CValueRecord<CEllipticalArcData> {
public:
    // The angles are stored inside the ellipse geometry of the entity record.
    bool Read(CMemFile&) override { return true; }
    void Write(CMemFile&) const override {}

    double startAngle = 0.0;  // parametric, [0, 2 pi)
    double endAngle = 0.0;    // parametric, >= startAngle
    EllipseValues ellipse;
};

class CPointData : public CValueRecord<CPointData> {
public:
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;

    int32_t displayMode = 0;  // 1: the library symbol named by label
    int32_t displayWord = 0;
    double size = 1.0;
    std::string label;
    double value4 = 0.0;
    double value5 = 0.0;  // marker size in drawing units, set by drawing; not stored
    // The position the point was made at. The point's path stands for it by a
    // tiny substitute circle whose centre comes back a rounding step off, so
    // the stored form takes this while the path still agrees with it.
    CPoint2D position;
};

class CSmartShapeData : public CValueRecord<CSmartShapeData> {
public:
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;

    CPointList corners;  // P0..P3
    int32_t shapeWord = 0;
    std::array<double, 4> cornerDx{};
    std::array<double, 4> cornerDy{};
};

class CTextData : public CValueRecord<CTextData> {
public:
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;
    // The placement's points and width within the stored range.
    bool IsStorable() const override;

    std::string content;
    CPoint2D insertPoint;
    CPoint2D alignPoint;
    double angle = 0.0;
    double width = 0.0;
    int32_t alignment = 0;
    CTextStyle style;
};

class CAttributeData : public CValueRecord<CAttributeData> {
public:
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;
    bool IsStorable() const override;

    std::string tag;
    std::string prompt;
    std::string value;
    uint8_t confirmed = 0;
    uint8_t invisible = 0;  // first mode flag
    uint8_t constant = 0;   // second mode flag
    uint8_t modeExtra = 0;
    uint8_t preset = 0;  // third mode flag
    int16_t format = 0;
    int16_t maxLength = 0;
    CPoint2D insertPoint;
    CPoint2D alignPoint;
    double angle = 0.0;
    double width = 0.0;
    int32_t alignment = 0;
    CTextStyle style;
};
