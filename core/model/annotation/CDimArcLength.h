#pragma once
// Arc length dimensions (kind 18): the length of a circular arc (an arc, or
// an arc segment of a polyline or region) shown on a concentric dimension arc
// with radial extension lines, arrowheads and the formatted length marked
// with the arc symbol. The dimension follows the entity and segment it
// measures.

#include "core/geometry/CPoint2D.h"
#include "core/model/annotation/CDimAngularLayout.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CPrimitiveList.h"

#include <cstdint>
#include <memory>
#include <string>

class CCurve;
class CMemFile;
class CQVKCurves;
struct CDrawContext;

class CArcLengthDimData final : public CDimensionKindRecord<CArcLengthDimData, CArcDimensionData> {
public:
    CArcLengthDimData();

    // A short stream is a format error and leaves the record as it was.
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;

    void UpdateMeasure(const CCurve& self) override;
    bool BuildCache(CCurve& self, CDrawContext* dc) override;
    bool CanTake(CCurve& target, int segment) const override;
    CPoint2D DimArcCentre() const override { return ArcCenter; }
    double DimArcRadius() const override { return DimRadius; }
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

    double ArcRadius = 0.0;
    CPoint2D ArcCenter = DimPoint();
    int32_t AnchorCurveId = 0;
    int32_t AnchorIndex = 0;
    double DimRadius = 0.0;
};

struct ArcLengthDimPickParams {
    CCurve* entity = nullptr;
    int segment = 0;
    CPoint2D arcLocation;
    double textAngle = 0.0;
    uint8_t textAngleSet = 0;
    std::string text;
    const CDimensionStyle* style = nullptr;
};

struct ArcLengthDimParams {
    CPoint2D centre;
    double startAngle = 0.0;
    double endAngle = 0.0;
    double radius = 0.0;
    CPoint2D arcLocation;
    double textAngle = 0.0;
    uint8_t textAngleSet = 0;
    std::string text;
    const CDimensionStyle* style = nullptr;
};

// The dimension arc lies at least this share of the measured radius from the centre.
inline constexpr double kMinDimRadiusShare = 0.125;

CArcLengthDimData* GetArcLengthDimData(const CCurve& c);

// Whether the entity has an arc to measure at segment i (any when i < 0).
int CanTakeArcLengthDim(CCurve& e, int i);
// The arc of segment i counter-clockwise: start and end angles with end >= start.
int GetArcLengthDimArc(CCurve& e, int i, double& radius, double& startAngle, double& endAngle, CPoint2D& centre);

void MakeArcLengthDimension(CCurve& c, const ArcLengthDimPickParams& params);
void MakeArcLengthDimensionFull(CCurve& c, const ArcLengthDimParams& params);
// Places the dimension arc through the arc location and lays the dimension out.
void LayoutArcLengthDimension(CCurve& c, const CPoint2D& arcLocation);
void FitArcLengthDimText(CCurve& c);
PathObjPtr BuildArcLengthDimTextBox(CCurve& c, const DimensionTextSizes* sizes);
int BuildArcLengthDimCache(CCurve& c, CDrawContext* dc);
int DrawArcLengthDimension(CCurve& c, CDrawContext& dc);

CPoint2D GetArcLengthDimStart(const CCurve& c);
CPoint2D GetArcLengthDimEnd(const CCurve& c);
CPoint2D GetArcLengthDimArcStart(const CCurve& c);
CPoint2D GetArcLengthDimArcEnd(const CCurve& c);
CPoint2D GetArcLengthDimArcGripPoint(const CCurve& c);

int IsArcLengthDimAssociated(const CCurve& c);
void FollowArcLengthDimAnchor(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change);
void ReassociateArcLengthDim(CCurve& c, CQVKCurves& curves, bool onlyIfChanged);
int RecreateArcLengthDim(CCurve& c, CCurve& entity, int index);

// The routines the record hands its drawing, layout and associations on to.
template <>
struct DimKindRoutines<CArcLengthDimData> {
    static constexpr auto draw = &DrawArcLengthDimension;
    static constexpr auto layout = &FitArcLengthDimText;
    static constexpr auto follow = &FollowArcLengthDimAnchor;
    static constexpr auto reassociate = &ReassociateArcLengthDim;
    static constexpr auto reattach = &RecreateArcLengthDim;
    static constexpr auto firstPoint = &GetArcLengthDimStart;
    static constexpr auto secondPoint = &GetArcLengthDimEnd;
    static constexpr std::array anchorIds{&CArcLengthDimData::AnchorCurveId};
    static constexpr std::array anchorIndexes{&CArcLengthDimData::AnchorIndex};
};
