#pragma once
// The smart polar guides a CAD view offers while the cursor rests on a grip:
// the entity's direction through the grip, the perpendicular, horizontal and
// vertical lines, optionally the diagonals, and circles through arcs. The
// view's guide list turns each guide into a construction line or a circle
// for drawing and snapping, and keeps no two equal guides.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCurve;
struct PathObj;

// The kind of a guide, shown as its label.
enum class GuideKind : int32_t { Circle = 1, Ortho = 2, Perpendicular = 3, Tangent = 4, Diagonal = 5 };
std::string GuideLabel(GuideKind kind);

// Guides within these of each other are one guide.
inline constexpr double kGuideTolerance = 1e-7;
// The colour of the guides' entities.
inline constexpr int kGuideColor = 251;
// A right angle, 45 and 135 degrees, as the guides add them.
inline constexpr double kGuideRightAngle = 1.570796326794897;
inline constexpr double kGuide45 = 0.7853981633974483;
inline constexpr double kGuide135 = 2.356194490192345;

// The snap grid's rotation (radians): "Ortho" guides are turned by it as
// they are added. The CAD view sets it from its grid options.
extern double g_dSnapGridAngle;

struct CTrackGuide {
    CTrackGuide();
    ~CTrackGuide();

    int32_t circle = 0;  // 0 construction line, 1 circle
    GuideKind kind = GuideKind::Tangent;
    CPoint2D p1;  // a line's reference point; a circle's centre
    CPoint2D p2;  // a second point fixing a line's direction
    double radius = 0.0;
    std::unique_ptr<CCurve> entity;  // what the view draws and snaps to
    int32_t spare = 0;               // travels with the record, 0 at creation

    // The entity from the values: a construction line through the two points
    // or the circle, shown selected in the guides' colour.
    void Build();
    // The label of the kind ("Ortho", "Perp.", ...).
    std::string GetLabel() const { return GuideLabel(kind); }
};

class CPickedEntityArray {
public:
    CPickedEntityArray();
    ~CPickedEntityArray();
    CPickedEntityArray(const CPickedEntityArray&) = delete;
    CPickedEntityArray& operator=(const CPickedEntityArray&) = delete;

    // Each answers the new index, or -1 when an equal guide is present.
    int AddSegmentGuide(const CPoint2D& a, const CPoint2D& b, GuideKind kind);
    // Through the point at the angle (radians).
    int AddRayGuide(const CPoint2D& p, double angle, GuideKind kind);
    int AddCircleGuide(const CPoint2D& centre, double radius);
    // A copy of the record appended as it is (no equality test); its index.
    int AddCopy(const CTrackGuide& guide);
    // Whether an equal guide is present. An "Ortho" guide is first turned by
    // the snap grid's angle (which is how it is added).
    bool Contains(CTrackGuide& guide) const;

    int GetSize() const { return static_cast<int>(m_guides.size()); }
    const CTrackGuide& GetAt(int i) const { return *m_guides[static_cast<std::size_t>(i)]; }
    void RemoveAll() { m_guides.clear(); }

private:
    int Append(std::unique_ptr<CTrackGuide> guide);
    std::vector<std::unique_ptr<CTrackGuide>> m_guides;
};

// The view's smart polar snap settings that the guides read.
struct SmartPolarSettings {
    bool diagonals = false;  // "Enable Smart Polar Snap on 45° as well"
};

// Guides of the first grip family (the points GetGripPoints lists).
void AddGripGuides(CCurve& c, int grip, CPickedEntityArray* guides, int ortho, const SmartPolarSettings& settings);
// Guides of the second family: the entity's special point `index` (its
// secondary grip list, filled by GetSecondaryGripPoints).
void AddSpecialPointGuides(CCurve& c, int index, CPickedEntityArray* guides, int ortho,
                           const SmartPolarSettings& settings);

// --- what the kinds' guide answers share ----------------------------------------------------------

// The short forms of the guides, bound to one list and its switches.
struct GuideWriter {
    CPickedEntityArray& list;
    bool ortho;
    bool diagonals;

    void Tang(const CPoint2D& a, double angle) { list.AddRayGuide(a, angle, GuideKind::Tangent); }
    void Perp(const CPoint2D& a, double angle)
    {
        list.AddRayGuide(a, angle + kGuideRightAngle, GuideKind::Perpendicular);
    }
    void Pair(const CPoint2D& a, double angle)
    {
        Tang(a, angle);
        Perp(a, angle);
    }
    void Line(const CPoint2D& a, const CPoint2D& b) { list.AddSegmentGuide(a, b, GuideKind::Tangent); }
    void Radial(const CPoint2D& a, const CPoint2D& b) { list.AddSegmentGuide(a, b, GuideKind::Perpendicular); }
    void Circle(const CPoint2D& c, double r) { list.AddCircleGuide(c, r); }
    void OrthoAlways(const CPoint2D& a)
    {
        list.AddRayGuide(a, 0.0, GuideKind::Ortho);
        list.AddRayGuide(a, kGuideRightAngle, GuideKind::Ortho);
    }
    void Ortho(const CPoint2D& a)
    {
        if (ortho)
            OrthoAlways(a);
    }
    // Kinds placed at one point always get their horizontal and vertical lines.
    void Placed(const std::optional<CPoint2D>& a)
    {
        if (!a)
            return;
        OrthoAlways(*a);
        Diag(*a);
    }
    void Diag(const CPoint2D& a)
    {
        if (!diagonals)
            return;
        list.AddRayGuide(a, kGuide45, GuideKind::Diagonal);
        list.AddRayGuide(a, kGuide135, GuideKind::Diagonal);
    }
};

// The direction (radians) from a to b.
double GuideDirection(const CPoint2D& a, const CPoint2D& b);
// The two ends of the entity's main path; false without them.
bool GuideEnds(CCurve& c, CPoint2D& s, CPoint2D& e);
// The insertion point of a text or an attribute; none for other kinds.
std::optional<CPoint2D> GuideInsertionPoint(CCurve& c);
// The guides of vertex `grip` of path p of the entity: those of the segments
// before and after it.
void AddVertexGuides(CCurve& c, PathObj* p, int grip, GuideWriter& w);
// The tangent and perpendicular of path p of owner at the foot of point at,
// with the ortho and diagonal lines there.
void AddPathFootGuides(CCurve& owner, PathObj* p, const CPoint2D& at, GuideWriter& w);
// A straight kind's special point at: its direction, ortho and diagonals there.
void AddStraightSpecialPointGuides(CCurve& c, const CPoint2D& at, GuideWriter& w);
// The guides of a framed kind (text picture, raster image, print sheet): of
// corner grip `grip`, and of its special point `index` at `at` (side middles
// 0 to 3, then 4 and 5).
void AddFrameGripGuides(CCurve& c, int grip, GuideWriter& w);
void AddFrameSpecialPointGuides(CCurve& c, int index, const CPoint2D& at, GuideWriter& w);
