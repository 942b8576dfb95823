#pragma once
// Linear dimensions (kind 17): the distance between two definition points
// along a horizontal, vertical, aligned or rotated direction, with optional
// oblique extension lines; their makers, placing, fit of text and arrows,
// generated lines, drawing, stream and association.

#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CPrimitiveList.h"

#include <cstdint>
#include <memory>
#include <string>

// A copy takes every stored member, Measure, the style and the texts; the
// text box and the line pieces are built again.
class CLinearDimData final : public CDimensionKindRecord<CLinearDimData, CDimensionData> {
public:
    CLinearDimData();
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;
    bool CanTake(CCurve& target, int segment) const override;
    std::optional<int> FindAnchorIndex(CCurve& target, const CPoint2D& point) const override;
    std::optional<std::pair<int, CPoint2D>> FindNearestAnchor(CCurve& target, const CPoint2D& point) const override;
    void SetFirstAnchorPoint(CCurve& self, const CPoint2D& point, int32_t id, int32_t index) override;
    void SetSecondAnchorPoint(CCurve& self, const CPoint2D& point, int32_t id, int32_t index) override;
    std::optional<CPoint2D> FirstPoint(const CCurve&) const override { return DefPoint1; }
    std::optional<CPoint2D> SecondPoint(const CCurve&) const override { return DefPoint2; }
    void GetArrowheads(const CCurve& self, DimensionArrowheads& out) const override;
    void Move(CCurve& self, double dx, double dy) override;
    void Rotate(CCurve& self, const CPoint2D& centre, double angle) override;
    void Scale(CCurve& self, const CPoint2D& centre, double factor) override;
    void Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b) override;
    void ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy) override;
    void Slant(CCurve& self, const CTransform2D& transform) override;
    void GripPoints(CCurve& self, CPointList& list) override;
    void MoveGrip(CCurve& self, double x, double y, int index) override;
    void UpdateMeasure(const CCurve& self) override;
    bool BuildCache(CCurve& self, CDrawContext* dc) override;

    CPoint2D DefPoint1;
    CPoint2D DefPoint2;
    int32_t AnchorCurveId1 = 0;
    int32_t AnchorCurveId2 = 0;
    int32_t AnchorIndex1 = 0;
    int32_t AnchorIndex2 = 0;
    CPoint2D DimLineStart;
    CPoint2D DimLineEnd;
    CPoint2D SplitPoint1;
    CPoint2D SplitPoint2;
    CPoint2D TextLeaderStart;
    CPoint2D TextLeaderEnd;
    double Angle = 0.0;
    int16_t Orientation = 0;
    double ObliqueAngle = 0.0;
    uint8_t Oblique = 0;
    RecordCache<CPrimitiveList> DimLinePrims;
    RecordCache<CPrimitiveList> ExtLinePrims;
};

// Orientation codes of a linear dimension, as stored.
namespace LinearOrientation {
inline constexpr int16_t Automatic = 0;
inline constexpr int16_t Horizontal = 1;
inline constexpr int16_t Vertical = 2;
inline constexpr int16_t Aligned = 3;
inline constexpr int16_t Rotated = 4;
}  // namespace LinearOrientation

// Complete data (the DXF import, grip edits, previews).
struct LinearDimParams {
    CPoint2D DefPoint1;
    CPoint2D DefPoint2;
    CPoint2D LinePoint;
    double Angle = 0.0;
    int16_t Orientation = 0;
    double TextAngle = 0.0;
    uint8_t TextAngleSet = 0;
    std::string Text;
    const CDimensionStyle* Style = nullptr;
    int32_t AnchorCurveId1 = 0;
    int32_t AnchorCurveId2 = 0;
    int32_t AnchorIndex1 = 0;
    int32_t AnchorIndex2 = 0;
};

// A dimension of a picked entity's segment; the pick point places the line.
struct LinearDimPickParams {
    CCurve* Entity = nullptr;
    int Segment = 0;
    CPoint2D PickPoint;
    double Angle = 0.0;
    int16_t Orientation = 0;
    double TextAngle = 0.0;
    uint8_t TextAngleSet = 0;
    std::string Text;
    const CDimensionStyle* Style = nullptr;
};

CLinearDimData* GetLinearDimData(const CCurve& c);
void MakeLinearDimensionFull(CCurve& c, LinearDimParams params);
void MakeLinearDimension(CCurve& c, LinearDimPickParams params);
// A copy of the base measuring to a new second point, n baseline spacings
// further out; re-associated in the collection when one is given.
void MakeBaselineLinearDimension(CCurve& c, CQVKCurves* curves, const CCurve& base, const CPoint2D& point, int steps);
// A copy of the previous dimension from its second point to the new point.
void MakeContinuedLinearDimension(CCurve& c, CQVKCurves* curves, const CCurve& previous, const CPoint2D& point);
int ReattachLinearDimension(CCurve& c, CCurve& target, int segment);
void SetLinearDimOblique(CCurve& c, int flag, double angle);
// Places the dimension line through the point and lays the dimension out.
void SetLinearDimLinePoint(CCurve& c, const CPoint2D& point);
void LayoutLinearDimension(CCurve& c);
double GetLinearDimAngle(const CCurve& c);
CPoint2D GetLinearDimFirstPoint(const CCurve& c);
CPoint2D GetLinearDimSecondPoint(const CCurve& c);
void SetLinearDimFirstPoint(CCurve& c, const CPoint2D& point, int32_t id, int32_t index);
void SetLinearDimSecondPoint(CCurve& c, const CPoint2D& point, int32_t id, int32_t index);
// The definition points and anchor indexes a picked entity's segment offers;
// angle may change (circles). False when none could be taken.
bool GetLinearDimDefPoints(CCurve& picked, int segment, const CPoint2D& pick, double& angle, int16_t orientation,
                           CPoint2D& point1, CPoint2D& point2, int& index1, int& index2);
// The length of the dimension line the text block covers; sets the split
// points of a text centred on the line.
double GetLinearDimTextChord(CCurve& c, double width, double height);
int BuildLinearDimCache(CCurve& c, CDrawContext* dc);
PathObjPtr BuildLinearDimTextBox(CCurve& c, const DimensionTextSizes* sizes);
int DrawLinearDimension(CCurve& c, CDrawContext& dc);
void FollowLinearDimAnchors(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change);
void FollowLinearDimEnd(CCurve& c, CQVKCurves& curves, int end, bool onlyIfChanged);
void ReassociateLinearDim(CCurve& c, CQVKCurves& curves, bool onlyIfChanged);
bool IsLinearDimEndDetached(CCurve& c, CQVKCurves& curves, int end);

// The routines the record hands its drawing, layout and associations on to.
template <>
struct DimKindRoutines<CLinearDimData> {
    static constexpr auto draw = &DrawLinearDimension;
    static constexpr auto layout = &LayoutLinearDimension;
    static constexpr auto follow = &FollowLinearDimAnchors;
    static constexpr auto reassociate = &ReassociateLinearDim;
    static constexpr auto reattach = &ReattachLinearDimension;
    static constexpr std::array anchorIds{&CLinearDimData::AnchorCurveId1, &CLinearDimData::AnchorCurveId2};
    static constexpr std::array anchorIndexes{&CLinearDimData::AnchorIndex1, &CLinearDimData::AnchorIndex2};
};
