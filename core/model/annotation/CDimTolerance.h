#pragma once
// Geometric tolerances (kind 22): a feature control frame of up to two rows of
// cells (characteristic symbol, two tolerances, three datums), a row with the
// projected-zone height and a datum identifier row, drawn as boxes of texts
// and symbols of the program's symbol face. The record keeps a private
// dimension style for the text style, height, scale, colours and lineweight;
// the texts of the cells are generated into its own collection and the
// entity's main path is the frame's outline.

#include "core/geometry/CPoint2D.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/styles/CDimensionStyle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CCurve;
class CMemFile;
class CPointList;
class CTransform2D;
class CQVKCurves;
struct CDrawContext;

// The face whose characters are the symbols of the frames: each program
// installs its own.
inline constexpr const char* kToleranceSymbolFace = "OmbrixTSB";
inline constexpr const char* kTessaroToolsToleranceSymbolFace = "TessaroToolsTSB";
// The face of the running program.
const char* ToleranceSymbolFace();

// The contents of a frame. Symbols, diameter signs and modifiers are
// character codes of the symbol face, 0 for none. Index [row][column].
class CToleranceFrameData {
public:
    void Clear();
    bool IsEmpty() const;
    // Whether row r (0 or 1) holds anything besides its tolerance modifiers.
    bool RowHasContentBesideModifiers(int r) const;
    bool operator==(const CToleranceFrameData& other) const = default;

    void Write(CMemFile& file) const;
    // False on a short or damaged stream; the grid is then left as it was.
    bool Read(CMemFile& file);

    std::array<uint8_t, 2> rowSymbol{};
    std::array<std::array<uint8_t, 2>, 2> toleranceDiameter{};
    std::array<std::array<std::string, 2>, 2> toleranceValue;
    std::array<std::array<uint8_t, 2>, 2> toleranceModifier{};
    std::array<std::array<std::string, 3>, 2> datum;
    std::array<std::array<uint8_t, 3>, 2> datumModifier{};
    std::string height;
    std::string datumIdentifier;
    uint8_t projectedZone = 0;
};

// A copy takes the point, angle, grid, style and texts; its frame lines are
// drawn anew.
class CToleranceData final : public CDimensionKindRecord<CToleranceData, CDimensionFamilyRecord> {
public:
    // Drops the frame lines; the texts stay until the geometry is rebuilt.
    void FreeCache() override { FrameLines.reset(); }
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;

    std::optional<CPoint2D> FirstPoint(const CCurve& self) const override;
    std::optional<CPoint2D> SecondPoint(const CCurve& self) const override;

    // Whole-entity changes: the insertion point and direction follow, sizes
    // scale with the style's overall scale, and the frame is laid out again.
    void Move(CCurve& self, double dx, double dy) override;
    void Rotate(CCurve& self, const CPoint2D& centre, double angle) override;
    void Scale(CCurve& self, const CPoint2D& centre, double factor) override;
    void Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b) override;
    void ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy) override;
    void Slant(CCurve& self, const CTransform2D& transform) override;
    // The outline's vertices; dragging any but the first moves the frame.
    void GripPoints(CCurve& self, CPointList& list) override;
    void MoveGrip(CCurve& self, double x, double y, int index) override;
    // The direction handle: along the frame, its first row's length from the
    // insertion point; dragging it turns the frame about that point.
    void SecondaryGripPoints(CCurve& self, CPointList& list) override;
    std::optional<CPoint2D> MoveSecondaryGrip(CCurve& self, double x, double y, int index) override;

    CPoint2D InsertionPoint{0.0, 0.0};
    double Angle = 0.0;
    CToleranceFrameData Grid;
    RecordCache<CPrimitiveList> FrameLines;
};

// What the cell layout found: the column widths of rows 1 and 2 (symbol,
// tolerance 1, tolerance 2, datums 1-3), the single column of rows 3 and 4,
// the widths and heights of the four rows and the height of rows 1-3.
struct ToleranceFrameLayout {
    std::array<std::array<double, 6>, 2> columns{};
    double heightColumn = 0.0;
    double identifierColumn = 0.0;
    std::array<double, 4> rowWidth{};
    std::array<double, 4> rowHeight{};
    double totalHeight = 0.0;
    // The sizes the layout ran with: text height, gap and row height.
    double h = 0.0;
    double gap = 0.0;
    double rowStep = 0.0;
};

CToleranceData* GetToleranceData(const CCurve& c);
// A copy of the grid; an empty one for another kind.
CToleranceFrameData GetToleranceGrid(const CCurve& c);
// A default point / 0 for another kind.
CPoint2D GetToleranceInsertionPoint(const CCurve& c);
double GetToleranceAngle(const CCurve& c);

// Makes the entity a tolerance frame at the point, turned by the angle.
void MakeTolerance(CCurve& c, const CPoint2D& insertionPoint, double angle, const CToleranceFrameData& grid,
                   const CDimensionStyle& style);
// Lays the cells out; with create, their texts are appended to the record's
// collection (unrotated, at the insertion point's frame).
ToleranceFrameLayout LayoutToleranceFrame(CCurve& c, bool create);
// The texts and the outline again from the record.
void UpdateToleranceGeometry(CCurve& c);
// The outline and the separators into the record's frame-line list.
void BuildToleranceFrameLines(CCurve& c, CDrawContext& dc);
// The texts and frame lines a frame is drawn or written with, built when
// missing; null when the entity is no tolerance frame.
CToleranceData* BuildToleranceCache(CCurve& c, CDrawContext& dc);
// False when the entity is no tolerance frame.
bool DrawTolerance(CCurve& c, CDrawContext& dc);

// Draws the line pieces of a frame or leader: dotted pens when the entity is
// selected, its colour as primitive colour, the style's dimension-line
// lineweight unless the context forces one; the context is put back after.
void DrawDimensionOwnLines(CCurve& owner, const CDimensionStyle& style, CDrawContext& dc, CPrimitiveList& lines);

// The routines the record hands its drawing, layout and associations on to.
template <>
struct DimKindRoutines<CToleranceData> {
    static constexpr auto draw = &DrawTolerance;
    static constexpr auto layout = &UpdateToleranceGeometry;
};
