#pragma once
// Angular dimensions (kind 20): the angle between two sides that meet at a
// vertex, shown on a dimension arc centred on the vertex with extension lines,
// arrowheads and the formatted angle. The sides come from a vertex and two
// points, from an arc (its centre and ends) or from two straight lines (their
// crossing). The arc location picked decides the radius and which of the
// angles formed by the sides is measured; arc and line dimensions follow the
// entities they measure.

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

// How the sides are given.
enum class AngularDefinition : int16_t { ThreePoints = 0, Arc = 1, TwoLines = 2 };

class CAngularDimData final : public CDimensionKindRecord<CAngularDimData, CArcDimensionData> {
public:
    CAngularDimData();

    // A short stream is a format error and leaves the record as it was.
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;

    bool IsAngular() const override { return true; }
    void UpdateMeasure(const CCurve& self) override;
    bool BuildCache(CCurve& self, CDrawContext* dc) override;
    bool CanTake(CCurve& target, int segment) const override;
    CPoint2D DimArcCentre() const override { return Vertex; }
    double DimArcRadius() const override { return Radius; }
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

    CPoint2D Side1Start = DimPoint();
    CPoint2D Side1End = DimPoint();
    CPoint2D Side2Start = DimPoint();
    CPoint2D Side2End = DimPoint();
    int16_t Definition = 0;
    int32_t AnchorCurveId1 = 0;
    int32_t AnchorCurveId2 = 0;
    int32_t AnchorIndex1 = 0;
    int32_t AnchorIndex2 = 0;
    uint8_t ArcReversed = 0;
    uint8_t Side1Reversed = 0;
    uint8_t Side2Reversed = 0;
    CPoint2D Vertex = DimPoint();
    double Radius = 0.0;
};

// Makers' parameters. The reflex choice (the Ctrl key of the command) is read
// once by the command and handed in; it only concerns two-line dimensions.
struct AngularDimParams {
    CPoint2D vertex;
    CPoint2D first;
    CPoint2D second;
    CPoint2D arcLocation;
    double textAngle = 0.0;
    uint8_t textAngleSet = 0;
    std::string text;
    const CDimensionStyle* style = nullptr;
};

struct AngularDimPickParams {
    CCurve* entity1 = nullptr;
    int segment1 = 0;
    CCurve* entity2 = nullptr;
    int segment2 = 0;
    CPoint2D arcLocation;
    double textAngle = 0.0;
    uint8_t textAngleSet = 0;
    std::string text;
    const CDimensionStyle* style = nullptr;
    bool reflex = false;
};

struct ArcAngleDimPickParams {
    CCurve* entity = nullptr;
    int segment = 0;
    CPoint2D arcLocation;
    double textAngle = 0.0;
    uint8_t textAngleSet = 0;
    std::string text;
    const CDimensionStyle* style = nullptr;
};

CAngularDimData* GetAngularDimData(const CCurve& c);

void MakeAngularDimensionFull(CCurve& c, const AngularDimParams& params);
void MakeAngularDimension(CCurve& c, const AngularDimPickParams& params);
void MakeArcAngularDimension(CCurve& c, const ArcAngleDimPickParams& params);
void MakeBaselineAngularDimension(CCurve& c, const CCurve& previous, const CPoint2D& point, int steps);
void MakeContinuedAngularDimension(CCurve& c, const CCurve& previous, const CPoint2D& point);

// Whether the entity gives a side (or, isArc set, the arc) at segment i (any
// segment when i < 0); the direction of a straight piece from start to end.
int CanTakeAngularDim(CCurve& e, int i, int* isArc = nullptr, double* direction = nullptr);
// The sides of an arc segment, counter-clockwise from side 1's end to side 2's.
int GetArcForAngularDim(CCurve& e, int i, CPoint2D& side1Start, CPoint2D& side1End, CPoint2D& side2Start,
                        CPoint2D& side2End, uint8_t& clockwise);
int GetLineForAngularDim(CCurve& e, int i, CPoint2D& start, CPoint2D& end);

// Places the dimension arc through the arc location; a two-line dimension
// measures the angle of the quadrant it lies in, or with reflex the rest of
// the full turn.
void SetAngularDimArcPoint(CCurve& c, const CPoint2D& arcLocation, bool reflex = false);
void UpdateAngularDimension(CCurve& c);
void LayoutAngularDimension(CCurve& c);
PathObjPtr BuildAngularDimTextBox(CCurve& c, const DimensionTextSizes* sizes);
int BuildAngularDimCache(CCurve& c, CDrawContext* dc);
int DrawAngularDimension(CCurve& c, CDrawContext& dc);
void SwapAngularDimSides(CCurve& c);
void ReverseAngularDimSide(CCurve& c, int side);

CPoint2D GetAngularDimVertex(const CCurve& c);
CPoint2D GetAngularDimArcStart(const CCurve& c);
CPoint2D GetAngularDimArcPoint(const CCurve& c);
CPoint2D GetAngularDimArcGripPoint(const CCurve& c);
CPoint2D GetAngularDimFirstPoint(const CCurve& c);
CPoint2D GetAngularDimSecondPoint(const CCurve& c);

int IsAngularDimAssociated(const CCurve& c);
void FollowAngularDimAnchors(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change);
void ReassociateAngularDim(CCurve& c, CQVKCurves& curves, bool onlyIfChanged);
int RecreateAngularDim(CCurve& c, CCurve* entity1, int index1, CCurve* entity2, int index2);
int GetAngularDimLineCount(CCurve& e);
int GetAngularDimLineEnds(CCurve& e, CPoint2D& start, CPoint2D& end, int i);
int FindAngularDimLine(CCurve& e, const CPoint2D& p1, const CPoint2D& p2, int& index);

// The routines the record hands its drawing, layout and associations on to.
template <>
struct DimKindRoutines<CAngularDimData> {
    static constexpr auto draw = &DrawAngularDimension;
    static constexpr auto layout = &LayoutAngularDimension;
    static constexpr auto follow = &FollowAngularDimAnchors;
    static constexpr auto reassociate = &ReassociateAngularDim;
    static constexpr auto firstPoint = &GetAngularDimFirstPoint;
    static constexpr auto secondPoint = &GetAngularDimSecondPoint;
    static constexpr std::array anchorIds{&CAngularDimData::AnchorCurveId1, &CAngularDimData::AnchorCurveId2};
    static constexpr std::array anchorIndexes{&CAngularDimData::AnchorIndex1, &CAngularDimData::AnchorIndex2};
};
