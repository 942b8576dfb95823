#pragma once
// Leaders (kind 23): a line from an arrowhead at the first point to an
// annotation at the last point, text lines or a tolerance frame, placed on the
// side the line's last segment points to. The line is a polyline or a spline
// through the points; the record keeps a private dimension style for the
// arrowhead, text and line settings and generates its annotation into its
// own collection.

#include "core/geometry/CPointList.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/styles/CDimensionStyle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CCurve;
class CMemFile;
class CTransform2D;
class CQVKCurves;
struct CDrawContext;

// The settings the leader command and its settings sheet keep; this kind uses
// the attachments and the three switches at the end.
struct CLeaderSettings {
    // Stored size: the fields in order, with one empty byte before the point
    // limit, which stands on a 4-byte boundary.
    static constexpr int kStoredSize = 19;

    int16_t annotationType = 0;   // 0 text, 1 copy an object, 2 tolerance, 3 block, 4 none
    int16_t annotationReuse = 0;  // 0 none, 1 next time, 2 current
    int16_t leaderLine = 0;       // 0 polyline, 1 spline
    uint8_t noPointLimit = 0;
    int32_t maximumPoints = 3;
    int16_t leftAttachment = 1;  // 0 top of top line ... 4 bottom of bottom line
    int16_t rightAttachment = 1;
    uint8_t alwaysLeftJustify = 0;
    uint8_t drawFrameText = 0;
    uint8_t underlineBottomLine = 0;

    bool operator==(const CLeaderSettings& other) const = default;
    void Write(CMemFile& file) const;
    bool Read(CMemFile& file);
};

class CLeaderData final : public CDimensionKindRecord<CLeaderData, CDimensionFamilyRecord> {
public:
    CLeaderData();
    // A copy has its own grid and text frame; its line pieces are made anew.
    CLeaderData(const CLeaderData& other);
    CLeaderData& operator=(const CLeaderData& other);
    // Drops the line pieces; the annotation is made again with them.
    void FreeCache() override { LinePrims.reset(); }
    // A count beyond the bytes left is a format error; the record is then unchanged.
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;

    void GetArrowheads(const CCurve& self, DimensionArrowheads& out) const override;

    // Whole-entity changes: the points and the annotation angle follow, sizes
    // scale with the style's overall scale, and the leader is rebuilt.
    void Move(CCurve& self, double dx, double dy) override;
    void Rotate(CCurve& self, const CPoint2D& centre, double angle) override;
    void Scale(CCurve& self, const CPoint2D& centre, double factor) override;
    void Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b) override;
    void ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy) override;
    void Slant(CCurve& self, const CTransform2D& transform) override;
    // The leader's points; a dragged one takes the new place.
    void GripPoints(CCurve& self, CPointList& list) override;
    void MoveGrip(CCurve& self, double x, double y, int index) override;
    // The midpoints of the line's legs (dragging one moves its two points),
    // then, with an annotation, the handle that turns it about the end point.
    void SecondaryGripPoints(CCurve& self, CPointList& list) override;
    std::optional<CPoint2D> MoveSecondaryGrip(CCurve& self, double x, double y, int index) override;
    // The annotation: the text block with its frame, or the tolerance frame.
    std::optional<CRect2D> ShownExtents(CCurve& self) override;

    CPointList Points;  // the first is the arrow tip
    uint8_t Spline = 0;
    CLeaderSettings Settings;
    std::vector<std::string> TextLines;
    std::unique_ptr<CToleranceFrameData> ToleranceGrid;
    double AnnotationAngle = 0.0;
    PathObjPtr TextFramePath;
    RecordCache<CPrimitiveList> LinePrims;
};

CLeaderData* GetLeaderData(const CCurve& c);
// The last point; a default point for another kind or an empty leader.
CPoint2D GetLeaderEndPoint(const CCurve& c);
// Direction of the line at its end in [0, 2 pi); 0 without a line.
double GetLeaderLandingAngle(CCurve& c);
// Whether the annotation stands on the right of the end point.
bool IsLeaderTextOnRight(CCurve& c);

void MakeLeader(CCurve& c, const CPointList& points, uint8_t spline, const CDimensionStyle& style,
                const CLeaderSettings& settings);
void MakeLeaderWithText(CCurve& c, const CPointList& points, uint8_t spline, const CDimensionStyle& style,
                        const CLeaderSettings& settings, const std::vector<std::string>& lines);
void MakeLeaderWithTolerance(CCurve& c, const CPointList& points, uint8_t spline, const CDimensionStyle& style,
                             const CLeaderSettings& settings, const CToleranceFrameData& grid);
// The line and the text frame again from the record.
void RebuildLeader(CCurve& c);
// Lays the text lines out (appending their texts to the record's collection
// when create is set); the rectangle of the text block grown by the gap.
CRect2D LayoutLeaderText(CCurve& c, bool create);
void BuildLeaderTextFrame(CCurve& c);
// Makes the entity the leader's tolerance annotation, unturned: from the end
// point on the right side, ending there on the left.
void MakeLeaderToleranceFrame(CCurve& c, CCurve& frame);
// The annotation and the line pieces, when not built yet; false for another kind.
bool BuildLeaderPrimitives(CCurve& c, CDrawContext& dc);
// The path, text frame and line pieces a leader is drawn or written with,
// built when missing; null when the entity is no leader or its pieces cannot
// be built.
CLeaderData* BuildLeaderCache(CCurve& c, CDrawContext& dc);
bool DrawLeader(CCurve& c, CDrawContext& dc);

// The routines the record hands its drawing, layout and associations on to.
template <>
struct DimKindRoutines<CLeaderData> {
    static constexpr auto draw = &DrawLeader;
    static constexpr auto layout = &RebuildLeader;
};
