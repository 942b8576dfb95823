#pragma once
// Split lines of foam parts too large for the block: one cut across the
// parts, straight or shaped as a row of dovetail slots so that the glued
// pieces interlock. For its parts a split line finds where it enters and
// leaves them, builds the cutting polyline between those points and the two
// regions that cover everything on either side; applying it intersects each
// part region with both.

#include "core/geometry/CPoint2D.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace SlotHeight {
inline constexpr int32_t Small = 0;
inline constexpr int32_t Medium = 1;
inline constexpr int32_t Large = 2;
}  // namespace SlotHeight

namespace SlotRounding {
inline constexpr int32_t None = 0;
inline constexpr int32_t Small = 1;
inline constexpr int32_t Medium = 2;
inline constexpr int32_t Large = 3;
}  // namespace SlotRounding

// The frame round the parts lies this far outside their extents.
inline constexpr double kSplitFrameMargin = 10.0;
// The construction line's second point: this share of the parts' larger side.
inline constexpr double kSplitLineShare = 0.1;
// The pieces of a split part must add up to its area within this share.
inline constexpr double kSplitAreaTolerance = 1e-6;
// Frame parameters closer than this count once.
inline constexpr double kSplitParamTolerance = 1e-7;

class CSplitLine {
public:
    CSplitLine();
    virtual ~CSplitLine();
    CSplitLine(const CSplitLine&) = delete;
    CSplitLine& operator=(const CSplitLine&) = delete;

    // Every field; entities and sides deep-copied.
    void CopyFrom(const CSplitLine& other);

    // Start, end, cut and sides built again for the parts.
    void Update(CQVKCurves& parts);
    void UpdateForEntity(CCurve& entity);
    // With a valid line and exactly two sides, each part region is replaced
    // by its pieces on either side; a part whose pieces do not add up to its
    // area stays whole, and when nothing results the parts stay.
    void Apply(CQVKCurves& parts);
    // The cutting polyline from start to end (straight or dovetailed); false
    // when it cannot be made.
    bool BuildCut();

    CPoint2D position;
    double angle = 1.5707963267948966;
    bool dovetail = false;
    int32_t slots = 2;
    int32_t slotHeight = SlotHeight::Medium;
    int32_t rounding = SlotRounding::Medium;
    bool valid = false;
    CPoint2D start;
    CPoint2D end;
    double slotHeightValue = 0.0;
    double roundingRadius = 0.0;
    // The construction line (kind 2) through the position at the angle.
    CCurve line;
    CCurve cut;
    CQVKCurves sides;

private:
    // A side region from a piece of the frame (its vertices); false when the
    // region cannot be made.
    bool AddSideRegion(std::vector<CPoint2D> piece);
    void RoundSlotCorners();
};

class CSplitLineArray {
public:
    CSplitLineArray() = default;
    CSplitLineArray(const CSplitLineArray&) = delete;
    CSplitLineArray& operator=(const CSplitLineArray&) = delete;

    int GetSize() const { return static_cast<int>(m_lines.size()); }
    CSplitLine* GetAt(int i) const;
    CSplitLine* AddNew();
    // A copy appended; its index.
    int AddCopy(const CSplitLine& line);
    void RemoveAt(int i);
    void RemoveAll() { m_lines.clear(); }
    void CopyFrom(const CSplitLineArray& other);
    void UpdateAllForEntity(CCurve& entity);
    void UpdateAll(CQVKCurves& parts);
    void ApplyAll(CQVKCurves& parts);

private:
    std::vector<std::unique_ptr<CSplitLine>> m_lines;
};
