#pragma once
// Ordinate dimensions (kind 19): one coordinate of a feature point measured
// from a datum origin, with the text at the end of a jogged leader that is the
// entity's own path.

#include "core/model/annotation/CDimension.h"

#include <cstdint>
#include <memory>
#include <string>

// Which coordinate an ordinate dimension measures, as stored.
namespace OrdinateAxis {
inline constexpr int32_t Automatic = 0;  // resolved on the first update
inline constexpr int32_t X = 1;          // measures x, leader vertical
inline constexpr int32_t Y = 2;          // measures y, leader horizontal
}  // namespace OrdinateAxis

class COrdinateDimData final : public CDimensionKindRecord<COrdinateDimData, CDimensionData> {
public:
    COrdinateDimData();
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;
    bool CanTake(CCurve& target, int segment) const override;
    std::optional<int> FindAnchorIndex(CCurve& target, const CPoint2D& point) const override;
    std::optional<std::pair<int, CPoint2D>> FindNearestAnchor(CCurve& target, const CPoint2D& point) const override;
    void SetFirstAnchorPoint(CCurve& self, const CPoint2D& point, int32_t id, int32_t index) override;
    std::optional<CPoint2D> FirstPoint(const CCurve&) const override { return FeaturePoint; }
    std::optional<CPoint2D> SecondPoint(const CCurve&) const override { return FeaturePoint; }
    void Move(CCurve& self, double dx, double dy) override;
    void Rotate(CCurve& self, const CPoint2D& centre, double angle) override;
    void Scale(CCurve& self, const CPoint2D& centre, double factor) override;
    void Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b) override;
    void ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy) override;
    void Slant(CCurve& self, const CTransform2D& transform) override;
    void GripPoints(CCurve& self, CPointList& list) override;
    void MoveGrip(CCurve& self, double x, double y, int index) override;
    CPoint2D TextAngleHandle() const override;
    void SecondaryGripPoints(CCurve& self, CPointList& list) override;
    std::optional<CPoint2D> MoveSecondaryGrip(CCurve& self, double x, double y, int index) override;
    void UpdateMeasure(const CCurve& self) override;
    bool BuildCache(CCurve& self, CDrawContext* dc) override;
    // The measured coordinate difference by the axis; the text sits at the leader end.
    void MeasureFromAxis();

    CPoint2D Origin;
    CPoint2D FeaturePoint;
    CPoint2D LeaderEnd;
    int32_t AnchorCurveId = 0;
    int32_t AnchorIndex = 0;
    int32_t Axis = OrdinateAxis::Automatic;
};

struct OrdinateDimParams {
    CPoint2D Origin;
    CPoint2D FeaturePoint;
    CPoint2D LeaderEnd;
    int16_t Axis = 0;
    double TextAngle = 0.0;
    uint8_t TextAngleSet = 0;
    std::string Text;
    const CDimensionStyle* Style = nullptr;
    int32_t AnchorCurveId = 0;
    int32_t AnchorIndex = 0;
};

COrdinateDimData* GetOrdinateDimData(const CCurve& c);
void MakeOrdinateDimensionFull(CCurve& c, OrdinateDimParams params);
// A copy of the previous dimension at a new feature point, its leader end at
// least one baseline spacing beyond the previous one.
void MakeContinuedOrdinateDimension(CCurve& c, CQVKCurves* curves, const CCurve& previous, const CPoint2D& point);
void UpdateOrdinateDimension(CCurve& c);
// The measured coordinate difference (never negative), stored in the record.
double GetOrdinateMeasure(CCurve& c);
void LayoutOrdinateDimension(CCurve& c);
int BuildOrdinateDimCache(CCurve& c, CDrawContext* dc);
PathObjPtr BuildOrdinateDimTextBox(CCurve& c, const DimensionTextSizes* sizes);
int DrawOrdinateDimension(CCurve& c, CDrawContext& dc);
CPoint2D GetOrdinateFeaturePoint(const CCurve& c);
void SetOrdinateFeaturePoint(CCurve& c, const CPoint2D& point, int32_t id, int32_t index);
bool IsOrdinateDimAssociated(const CCurve& c);
void FollowOrdinateDimAnchor(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change);
void ReassociateOrdinateDim(CCurve& c, CQVKCurves& curves, bool onlyIfChanged);
bool IsOrdinateDimensionable(const CCurve& target);
int GetOrdinateAnchorCount(CCurve& target);
std::optional<CPoint2D> GetOrdinateAnchorPoint(CCurve& target, int index);
std::optional<int> FindOrdinateAnchorIndex(CCurve& target, const CPoint2D& point);
std::optional<std::pair<int, CPoint2D>> FindNearestOrdinateAnchor(CCurve& target, const CPoint2D& point);

// The routines the record hands its drawing, layout and associations on to.
template <>
struct DimKindRoutines<COrdinateDimData> {
    static constexpr auto draw = &DrawOrdinateDimension;
    static constexpr auto layout = &LayoutOrdinateDimension;
    static constexpr auto follow = &FollowOrdinateDimAnchor;
    static constexpr auto reassociate = &ReassociateOrdinateDim;
    static constexpr std::array anchorIds{&COrdinateDimData::AnchorCurveId};
    static constexpr std::array anchorIndexes{&COrdinateDimData::AnchorIndex};
};
