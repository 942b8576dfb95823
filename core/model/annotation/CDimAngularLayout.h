#pragma once
// The layout shared by the dimensions shown on a dimension arc (angular and
// arc length): text angle, fit of text and arrows, text position, the gap
// the text makes in the arc or the stubs outside it, and the leader to a text
// off the arc; the arc pieces and the arrowheads drawn from them.

#include "core/geometry/CPoint2D.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/styles/DimensionTextFormat.h"

#include <cstdint>
#include <initializer_list>
#include <vector>

class CCurve;
class CDimensionStyle;
class CLinePattern;
class CMemFile;
class CPrimitiveList;
struct CDrawContext;
struct CSegment;
struct DimensionArrowheads;

namespace arcdim {

// Radii at or below this take no stubs, overshoot or arrow turn.
inline constexpr double kMinRadius = 1e-7;
// Angles and points closer than this are one.
inline constexpr double kSame = 1e-7;
// The bounds text angles are kept within.
inline constexpr double kTextAngleLimit = 1.570796326794897;

// The dimension arc and what its layout places.
struct ArcGeometry {
    CPoint2D centre;
    double radius = 0.0;
    double start = 0.0;
    double end = 0.0;
    double split1 = 0.0;
    double split2 = 0.0;
    CPoint2D leaderStart;
    CPoint2D leaderEnd;
    CPoint2D textPos;
    double textAngle = 0.0;
};

CPoint2D PointAt(const CPoint2D& centre, double r, double angle);
double Direction(const CPoint2D& from, const CPoint2D& to);
double Distance(const CPoint2D& a, const CPoint2D& b);

// Where the arc of the geometry crosses the rotated rectangle.
std::vector<CPoint2D> ArcRectangleCrossings(const ArcGeometry& g, const CPoint2D& centre, double halfWidth,
                                            double halfHeight, double angle);

// Runs the layout on the geometry; sizes are the measured texts.
void LayoutArc(ArcGeometry& g, const CDimensionStyle& style, const DimensionTextSizes& sizes, uint8_t textAngleSet,
               uint8_t textPlacedByUser);

// The dimension-arc pieces and the text leader.
void AddArcPieces(CPrimitiveList& list, const ArcGeometry& g, const CDimensionStyle& style, const CLinePattern* pattern,
                  double scale, int16_t colour);

// The two arrowheads as drawn: kinds, tips and directions (kind -1 none).
void ArcArrowheads(const ArcGeometry& g, const CDimensionStyle& style, DimensionArrowheads& out);
void DrawArcArrowheads(CDrawContext& dc, const ArcGeometry& g, const CDimensionStyle& style, int16_t colour);

// Draws a dimension on an arc in the family's order: extension lines,
// definition points, arc pieces, text frame, arrowheads, texts.
void DrawArcDimension(CCurve& c, CDrawContext& dc, CDimensionData& d, const ArcGeometry& g,
                      CPrimitiveList& extensionLines, CPrimitiveList& arcPieces,
                      std::initializer_list<CPoint2D> definitionPoints);
// A click on the centre, inside the text box, or on the drawn text frame.
bool HitArcDimension(CCurve& c, const CDimensionData& d, const CPoint2D& centre, double x, double y, double tol);

// Segment i of an arc or polyline, or of a region by its region-wide number.
bool SegmentAt(CCurve& e, int i, CSegment& out);

// A point of the records as two doubles, as it stands (WriteDimPoint writes
// it); a short stream marks the file failed.
CPoint2D ReadPoint(CMemFile& file);
bool AllFinite(std::initializer_list<double> values);

}  // namespace arcdim

// The record part of the dimensions shown on a dimension arc: the arc's
// angles, what the layout placed, and the line pieces.
class CArcDimensionData : public CDimensionData {
public:
    // The centre and radius of the dimension arc.
    virtual CPoint2D DimArcCentre() const = 0;
    virtual double DimArcRadius() const = 0;

    void GetArrowheads(const CCurve& self, DimensionArrowheads& out) const override;
    // The pick test of the kinds: the centre, the text box or the drawn frame.
    static bool HitTest(CCurve& c, double x, double y, double tol);
    // The dimension arc and what its layout placed.
    arcdim::ArcGeometry Geometry() const;
    // Lays the text out on the arc and keeps what the layout placed; the
    // text box is built again.
    void PlaceTextOnArc();
    // The first steps of a cache build: the measure, the text box and the
    // texts, and empty line pieces.
    void StartArcCache(CCurve& self);
    // The arc's angles and the text angle mirrored in the line through a and
    // b; the arc still runs counter-clockwise from StartAngle to EndAngle.
    void MirrorArcAngles(const CPoint2D& a, const CPoint2D& b);
    // The end of the stream both kinds share: split angles, text leader, text
    // angle and position, text and style. The reader is false on a short
    // stream or on values that are no numbers.
    void WriteArcTail(CMemFile& file) const;
    bool ReadArcTail(CMemFile& file);

    double StartAngle = 0.0;
    double EndAngle = 0.0;
    double SplitAngle1 = 0.0;
    double SplitAngle2 = 0.0;
    CPoint2D TextLeaderStart = DimPoint();
    CPoint2D TextLeaderEnd = DimPoint();
    RecordCache<CPrimitiveList> DimLinePrims{std::make_unique<CPrimitiveList>()};
    RecordCache<CPrimitiveList> ExtLinePrims{std::make_unique<CPrimitiveList>()};
};
