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
#include <string>
#include <vector>

class CCurve;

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
