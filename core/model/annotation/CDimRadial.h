#pragma once
// Radial and diameter dimensions (kind 21): the radius, or the diameter, of a
// circle, an arc, or an arc segment of a polyline or region, along the ray
// from the centre through the pick point.

#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CPrimitiveList.h"

#include <cstdint>
#include <memory>
#include <string>

// The kind prefixes of the value: "R" for a radius, the diameter sign (one
// byte, 0xD8, in the drawing's code page) for a diameter.
inline constexpr const char* kRadiusPrefix = "R";
inline constexpr const char* kDiameterPrefix = "\u00D8";

class CRadialDimData final : public CDimensionKindRecord<CRadialDimData, CDimensionData> {
public:
    CRadialDimData();
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;
    bool CanTake(CCurve& target, int segment) const override;
    std::optional<CPoint2D> FirstPoint(const CCurve& self) const override;
    std::optional<CPoint2D> SecondPoint(const CCurve& self) const override;
    void GetArrowheads(const CCurve& self, DimensionArrowheads& out) const override;
    void Move(CCurve& self, double dx, double dy) override;
    void Rotate(CCurve& self, const CPoint2D& centre, double angle) override;
    void Scale(CCurve& self, const CPoint2D& centre, double factor) override;
    void Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b) override;
    void ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy) override;
    void Slant(CCurve& self, const CTransform2D& transform) override;
    void GripPoints(CCurve& self, CPointList& list) override;
    void MoveGrip(CCurve& self, double x, double y, int index) override;
    void SecondaryGripPoints(CCurve& self, CPointList& list) override;
    std::optional<CPoint2D> MoveSecondaryGrip(CCurve& self, double x, double y, int index) override;
    void UpdateMeasure(const CCurve& self) override;
    bool BuildCache(CCurve& self, CDrawContext* dc) override;
    std::optional<CPoint2D> PickCentre() const override { return Centre; }

    // Centre + CircleRadius and Centre + DimDistance along DimAngle.
    CPoint2D CirclePoint() const;
    CPoint2D LineEnd() const;

    double CircleRadius = 0.0;
    double DimDistance = 0.0;
    double DimAngle = 0.0;
    CPoint2D Centre;
    uint8_t Diameter = 0;
    int32_t AnchorCurveId = 0;
    int32_t AnchorIndex = 0;
    CPoint2D TextLeaderStart;
    CPoint2D TextLeaderEnd;
    RecordCache<CPrimitiveList> DimLinePrims;
    RecordCache<CPrimitiveList> CentreMarkPrims;
};

struct RadialDimPickParams {
    CCurve* Entity = nullptr;
    int Segment = 0;
    CPoint2D PickPoint;
    double TextAngle = 0.0;
    uint8_t TextAngleSet = 0;
    std::string Text;
    const CDimensionStyle* Style = nullptr;
    uint8_t Diameter = 0;
};

struct RadialDimParams {
    CPoint2D Centre;
    CPoint2D CirclePoint;
    CPoint2D TextPos;
    double TextAngle = 0.0;
    uint8_t TextAngleSet = 0;
    std::string Text;
    const CDimensionStyle* Style = nullptr;
    uint8_t Diameter = 0;
};

CRadialDimData* GetRadialDimData(const CCurve& c);
void MakeRadialDimension(CCurve& c, RadialDimPickParams params);
void MakeRadialDimensionFull(CCurve& c, RadialDimParams params);
// Arcs and circles; polylines and regions whose segment is an arc (any
// segment for a negative index; a region index of no boundary too).
bool CanTakeRadialDim(CCurve& target, int segment);
// Radius and centre of the target's circle or arc segment; false for other
// kinds or a segment that cannot be read.
bool GetCircleForRadialDim(CCurve& target, int segment, double& radius, CPoint2D& centre);
CPoint2D GetRadialDimPoint(const CCurve& c);
CPoint2D GetRadialDimLineEnd(const CCurve& c);
void SetRadialDimLinePoint(CCurve& c, const CPoint2D& pick);
void LayoutRadialDimension(CCurve& c);
PathObjPtr BuildRadialDimTextBox(CCurve& c, const DimensionTextSizes* sizes);
int BuildRadialDimCache(CCurve& c, CDrawContext* dc);
int DrawRadialDimension(CCurve& c, CDrawContext& dc);
bool IsRadialDimAssociated(const CCurve& c);
void FollowRadialDimAnchor(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change);
void ReassociateRadialDim(CCurve& c, CQVKCurves& curves, bool onlyIfChanged);
// Makes the dimension again on the target's circle or arc segment; 1 when done.
int RecreateRadialDim(CCurve& c, CCurve& target, int segment);

// The routines the record hands its drawing, layout and associations on to.
template <>
struct DimKindRoutines<CRadialDimData> {
    static constexpr auto draw = &DrawRadialDimension;
    static constexpr auto layout = &LayoutRadialDimension;
    static constexpr auto follow = &FollowRadialDimAnchor;
    static constexpr auto reassociate = &ReassociateRadialDim;
    static constexpr auto reattach = &RecreateRadialDim;
    static constexpr std::array anchorIds{&CRadialDimData::AnchorCurveId};
    static constexpr std::array anchorIndexes{&CRadialDimData::AnchorIndex};
};
