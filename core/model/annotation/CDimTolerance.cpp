/*
 * Stores a tolerance frame's cell contents, lays them out in rows and draws them as generated
 * texts plus ruled lines. Changes to the record end in UpdateToleranceGeometry, which makes the
 * texts again, rebuilds the entity's path as the frame's outline and drops the cached lines.
 * BuildToleranceCache later fills in whatever is absent, texts and path before lines, because the
 * lines are partly copied from the path. Both steps take their measurements from
 * LayoutToleranceFrame, which works on an unrotated frame; the angle is applied afterwards about
 * the insertion point. Reading a record goes through temporaries, so a failed read leaves the old
 * contents in place.
 */
#include "core/model/annotation/CDimTolerance.h"

#include "core/geometry/CTransform2D.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Encoding.h"

#include <cmath>

// The face depends on the program variant. Layout measures the symbol cells with it, so it affects
// column widths as well as the look of the symbols.
const char* ToleranceSymbolFace()
{
    return IsTessaroTools() ? kTessaroToolsToleranceSymbolFace : kToleranceSymbolFace;
}

namespace {

// Rows and columns narrower than this take no room.
constexpr double kEmptyWidth = 1e-7;
// Row height and gap as multiples of the text height.
constexpr double kRowHeightFactor = 1.7;
constexpr double kGapFactor = 0.5;

// The byte is stored even when the read fails, so callers must test the result before using it.
bool ReadByte(CMemFile& file, uint8_t& out)
{
    out = ReadValue<uint8_t>(file);
    return !file.Failed();
}

// One NaN or infinity in the position or angle would spread through the layout into every point of
// the path, so such a record is refused when it is read.
bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!std::isfinite(v))
            return false;
    return true;
}

}  // namespace

// --- the grid ------------------------------------------------------------------------------------

void CToleranceFrameData::Clear()
{
    *this = CToleranceFrameData();
}

// The tolerance modifiers are left out because Read asks this question before it has decided
// whether the second modifier pair belongs to row 2. Datum modifiers do count as content.
bool CToleranceFrameData::RowHasContentBesideModifiers(int r) const
{
    if (rowSymbol[r] != 0 || toleranceDiameter[r][0] != 0 || toleranceDiameter[r][1] != 0)
        return true;
    for (const std::string& s : toleranceValue[r])
        if (!s.empty())
            return true;
    for (int j = 0; j < 3; ++j)
        if (!datum[r][j].empty() || datumModifier[r][j] != 0)
            return true;
    return false;
}

// Adds to the row test what it leaves out: the tolerance modifiers of both rows, then the height,
// the identifier and the projected zone, which belong to no row.
bool CToleranceFrameData::IsEmpty() const
{
    for (int r = 0; r < 2; ++r)
        if (RowHasContentBesideModifiers(r) || toleranceModifier[r][0] != 0 || toleranceModifier[r][1] != 0)
            return false;
    return height.empty() && datumIdentifier.empty() && projectedZone == 0;
}

// The order of the fields is the file format and must match Read step by step. Note that the loops
// nest differently: bytes go row by row, strings column by column.
void CToleranceFrameData::Write(CMemFile& file) const
{
    WriteValue(file, rowSymbol[0]);
    WriteValue(file, rowSymbol[1]);
    for (int r = 0; r < 2; ++r)
        for (int t = 0; t < 2; ++t)
            WriteValue(file, toleranceDiameter[r][t]);
    // Each row's modifiers have their own pair (older files repeat row 1's in
    // the second pair).
    for (int r = 0; r < 2; ++r)
        for (int t = 0; t < 2; ++t)
            WriteValue(file, toleranceModifier[r][t]);
    // Column first: row 1 value 1, row 2 value 1, row 1 value 2, row 2 value 2. The datum strings
    // below follow the same pattern.
    for (int t = 0; t < 2; ++t)
        for (int r = 0; r < 2; ++r)
            WriteStringToMemFile(file, toleranceValue[r][t]);
    for (int r = 0; r < 2; ++r)
        for (int j = 0; j < 3; ++j)
            WriteValue(file, datumModifier[r][j]);
    for (int j = 0; j < 3; ++j)
        for (int r = 0; r < 2; ++r)
            WriteStringToMemFile(file, datum[r][j]);
    WriteStringToMemFile(file, height);
    WriteStringToMemFile(file, datumIdentifier);
    WriteValue(file, projectedZone);
}

// Fills a local grid and moves it into place at the end, so on failure this object keeps its
// former contents. Each loop also tests ok, which stops reading at the first field that fails.
bool CToleranceFrameData::Read(CMemFile& file)
{
    CToleranceFrameData g;
    std::array<uint8_t, 2> secondPair{};
    bool ok = ReadByte(file, g.rowSymbol[0]) && ReadByte(file, g.rowSymbol[1]);
    for (int r = 0; r < 2 && ok; ++r)
        for (int t = 0; t < 2 && ok; ++t)
            ok = ReadByte(file, g.toleranceDiameter[r][t]);
    for (int t = 0; t < 2 && ok; ++t)
        ok = ReadByte(file, g.toleranceModifier[0][t]);
    // Held apart from the grid for now, since its meaning depends on row 2's other cells, which
    // come later in the file.
    for (int t = 0; t < 2 && ok; ++t)
        ok = ReadByte(file, secondPair[t]);
    for (int t = 0; t < 2 && ok; ++t)
        for (int r = 0; r < 2 && ok; ++r)
            ok = ReadStringFromMemFile(file, g.toleranceValue[r][t]);
    for (int r = 0; r < 2 && ok; ++r)
        for (int j = 0; j < 3 && ok; ++j)
            ok = ReadByte(file, g.datumModifier[r][j]);
    for (int j = 0; j < 3 && ok; ++j)
        for (int r = 0; r < 2 && ok; ++r)
            ok = ReadStringFromMemFile(file, g.datum[r][j]);
    ok = ok && ReadStringFromMemFile(file, g.height) && ReadStringFromMemFile(file, g.datumIdentifier) &&
         ReadByte(file, g.projectedZone);
    // The stream's own failure flag is tested as well, so that an error not reported by a string
    // read still refuses the grid.
    if (!ok || file.Failed())
        return false;
    // The second pair is row 2's own when row 2 holds something, or when it
    // differs from row 1's (older files hold a copy of row 1's there, which an
    // empty row 2 must not show).
    if (g.RowHasContentBesideModifiers(1) || secondPair != g.toleranceModifier[0])
        g.toleranceModifier[1] = secondPair;
    *this = std::move(g);
    return true;
}

// --- the record ----------------------------------------------------------------------------------

void CToleranceData::Write(CMemFile& file) const
{
    WriteValue(file, InsertionPoint.x);
    WriteValue(file, InsertionPoint.y);
    WriteValue(file, Angle);
    Grid.Write(file);
    Style.Write(file, true);
}

// Position, angle, grid and style are all read and checked before the first member is changed.
bool CToleranceData::Read(CMemFile& file)
{
    const double x = ReadValue<double>(file);
    const double y = ReadValue<double>(file);
    const double angle = ReadValue<double>(file);
    if (file.Failed() || !AllFinite({x, y, angle}))
        return false;
    CToleranceFrameData grid;
    if (!grid.Read(file))
        return false;
    CDimensionStyle style;
    if (!style.Read(file, true) || file.Failed())
        return false;
    InsertionPoint = CPoint2D(x, y);
    Angle = angle;
    Grid = std::move(grid);
    Style = std::move(style);
    // The old texts and lines belong to the former contents. Emptying them makes the next
    // BuildToleranceCache lay the frame out again, path included.
    GeneratedTexts->RemoveAllCurves();
    FrameLines.reset();
    return true;
}

// A frame has one defining point, so the first and second points are the same.
std::optional<CPoint2D> CToleranceData::FirstPoint(const CCurve& /*self*/) const
{
    return InsertionPoint;
}

std::optional<CPoint2D> CToleranceData::SecondPoint(const CCurve& /*self*/) const
{
    return InsertionPoint;
}

// --- whole-entity changes ------------------------------------------------------------------------

namespace {

constexpr double kTwoPi = 6.283185307179586;

// The feature scale multiplies the text height in the layout, and row heights, gaps and text
// widths all derive from that product. Changing this one factor therefore resizes the whole frame.
void ScaleOverall(CDimensionStyle& style, double f)
{
    style.featureScale = static_cast<float>(static_cast<double>(style.featureScale) * f);
}

}  // namespace

void CToleranceData::Move(CCurve& self, double dx, double dy)
{
    InsertionPoint.x += dx;
    InsertionPoint.y += dy;
    UpdateToleranceGeometry(self);
}

// The texts and path are not turned in place: they are laid out unrotated again and then turned by
// the new total angle, so repeated rotations do not pile up rounding in them.
void CToleranceData::Rotate(CCurve& self, const CPoint2D& centre, double angle)
{
    RotatePointAbout(InsertionPoint, centre, angle);
    Angle += angle;
    UpdateToleranceGeometry(self);
}

void CToleranceData::Scale(CCurve& self, const CPoint2D& centre, double factor)
{
    ScalePointAbout(InsertionPoint, centre, factor);
    ScaleOverall(Style, factor);
    UpdateToleranceGeometry(self);
}

// The frame is laid out again at the mirrored position and angle, so its texts are made afresh
// rather than reflected. The angle is brought into the range of one turn.
void CToleranceData::Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b)
{
    MirrorPointAbout(InsertionPoint, a, b);
    CCurve::MirrorAngle(Angle, a, b);
    NormalizeAngleInRange(Angle, 0.0, kTwoPi);
    UpdateToleranceGeometry(self);
}

void CToleranceData::ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy)
{
    CCurve::ScaleAngleXY(Angle, sx, sy);
    CCurve::ScalePointXY(InsertionPoint, centre, sx, sy);
    // A frame has a single size, so unequal factors are replaced by their geometric mean: sx = 4
    // and sy = 1 scale it by 2. The absolute value keeps the root real when one factor mirrors.
    ScaleOverall(Style, std::sqrt(std::fabs(sx * sy)));
    UpdateToleranceGeometry(self);
}

void CToleranceData::Slant(CCurve& self, const CTransform2D& transform)
{
    transform.TransformAngle(Angle);
    transform.TransformPoint(InsertionPoint);
    // The two diagonal elements stand for the x and y factors here. A pure shear has 1 in both, so
    // it moves and turns the frame but keeps its size.
    ScaleOverall(Style, std::sqrt(std::fabs(transform.GetElement(0, 0) * transform.GetElement(1, 1))));
    UpdateToleranceGeometry(self);
}

// The grips are the path's vertices in path order, so their indexes are the ones MoveGrip looks
// up. The first is the insertion point, followed by the outline's corners.
void CToleranceData::GripPoints(CCurve& self, CPointList& list)
{
    CPointList vertices;
    if (self.path && self.GetVertices(vertices, self.path.get()))
        for (int i = 0; i < vertices.GetSize(); ++i)
            list.AddPoint(vertices.GetAt(i)->x, vertices.GetAt(i)->y);
}

// Moves the frame as a whole by the offset from the gripped vertex to the new position; corners
// cannot be dragged separately. Index 0, the insertion point at the start of the path, is not
// handled here, nor is an index past the end.
void CToleranceData::MoveGrip(CCurve& self, double x, double y, int index)
{
    CPointList vertices;
    if (index < 1 || !self.path || !self.GetVertices(vertices, self.path.get()) || index >= vertices.GetSize())
        return;
    const CPoint2D* v = vertices.GetAt(index);
    self.MoveCurve(x - v->x, y - v->y);
}

namespace {
// The direction handle's distance from the insertion point of a frame without an outline.
constexpr double kDefaultHandleLength = 10.0;
}  // namespace

// Offers one handle in the direction of the frame's angle. Vertices 1 and 2 are the top left and
// top right corners of the first occupied row, so their distance is that row's width and the
// handle sits level with its right end.
void CToleranceData::SecondaryGripPoints(CCurve& self, CPointList& list)
{
    double length = kDefaultHandleLength;
    CPointList vertices;
    if (self.path && self.GetVertices(vertices, self.path.get()) && vertices.GetSize() > 2)
        length = std::hypot(vertices.GetAt(2)->x - vertices.GetAt(1)->x, vertices.GetAt(2)->y - vertices.GetAt(1)->y);
    list.AddPoint(InsertionPoint.x + length * std::cos(Angle), InsertionPoint.y + length * std::sin(Angle));
}

std::optional<CPoint2D> CToleranceData::MoveSecondaryGrip(CCurve& self, double x, double y, int index)
{
    if (index != 0)
        return std::nullopt;
    // Too close to the insertion point the direction is undefined or jumps about, so the angle
    // stays as it was. Otherwise a cursor at (0, 5) from the insertion point gives a quarter turn.
    if (std::fabs(x - InsertionPoint.x) + std::fabs(y - InsertionPoint.y) >= kDimPointTolerance) {
        Angle = std::atan2(y - InsertionPoint.y, x - InsertionPoint.x);
        UpdateToleranceGeometry(self);
    }
    return CPoint2D(InsertionPoint.x, InsertionPoint.y);
}

// --- accessors -----------------------------------------------------------------------------------

CToleranceData* GetToleranceData(const CCurve& c)
{
    // The kind is tested first, then the cast, so the result is null for another kind, for an
    // absent record and for a record of another type. The record can be changed through the result
    // even though the curve is const.
    if (c.GetKind() != CurveKind::Tolerance)
        return nullptr;
    return dynamic_cast<CToleranceData*>(c.GetRecord());
}

CToleranceFrameData GetToleranceGrid(const CCurve& c)
{
    const CToleranceData* d = GetToleranceData(c);
    return d ? d->Grid : CToleranceFrameData();
}

CPoint2D GetToleranceInsertionPoint(const CCurve& c)
{
    const CToleranceData* d = GetToleranceData(c);
    return d ? d->InsertionPoint : CPoint2D();
}

double GetToleranceAngle(const CCurve& c)
{
    const CToleranceData* d = GetToleranceData(c);
    return d ? d->Angle : 0.0;
}

// --- making and laying out -----------------------------------------------------------------------

void MakeTolerance(CCurve& c, const CPoint2D& insertionPoint, double angle, const CToleranceFrameData& grid,
                   const CDimensionStyle& style)
{
    c.Clear(false, false);
    auto d = std::make_unique<CToleranceData>();
    d->InsertionPoint = CPoint2D(insertionPoint.x, insertionPoint.y);
    d->Angle = angle;
    d->Grid = grid;
    d->Style.Copy(style);
    c.record = std::move(d);
    // Record and kind must both be set before the geometry is updated: GetToleranceData answers
    // null until then, and UpdateToleranceGeometry would return without building anything.
    c.kind = CurveKind::Tolerance;
    UpdateToleranceGeometry(c);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

namespace {

// The cursor of the cell layout and what it creates.
class CellCursor {
public:
    // Keeps references to the record and to both styles, so these must outlive the cursor. The
    // caller sets x and y at the start of each row; y is the row's middle, since texts are placed
    // by their middle left point.
    CellCursor(CToleranceData& d, bool create, double h, double k, const CTextStyle& text, const CTextStyle& symbol)
        : m_data(d), m_create(create), m_h(h), m_k(k), m_text(text), m_symbol(symbol)
    {
    }

    double x = 0.0;
    double y = 0.0;

    // A text cell: gaps before its content (gA after content, gF when first),
    // after it (gB); p tells whether content stands before it in the column.
    bool TextCell(const std::string& s, bool symbolFace, double gA, double gB, double gF, bool p)
    {
        // An empty cell usually takes no room. The exception is the last cell of a column, passed
        // with equal gB and gF: when content stands before it, the closing gap is still owed and
        // is added here.
        if (s.empty()) {
            if (p && std::fabs(gB - gF) < kEmptyWidth)
                x += gB;
            return false;
        }
        x += p ? gA : gF;
        const CTextStyle& style = symbolFace ? m_symbol : m_text;
        if (m_create) {
            CCurve* t = m_data.GeneratedTexts->AddNewCurve(nullptr);
            TextParams params;
            params.content = s;
            params.insertPoint = CPoint2D(x, y);
            params.height = m_h;
            params.alignment = static_cast<int32_t>(TextAlignment::MiddleLeft);
            params.style = &style;
            MakeText(*t, params);
        }
        // The width is measured at a fixed height and scaled by k, after text codes are expanded,
        // so that it matches what is shown. The advance is the same whether or not a text is
        // created.
        x += MeasureTextExtent(kTextMeasureHeight, style, ExpandTextCodes(s)).width * m_k + gB;
        return true;
    }

    // The code is a single byte of code page 1252, turned into UTF-8 for the text routines. Zero
    // means no symbol and becomes an empty cell.
    bool SymbolCell(uint8_t code, double gA, double gB, double gF, bool p)
    {
        const std::string s = code == 0 ? std::string() : Cp1252ToUtf8(std::string(1, static_cast<char>(code)));
        return TextCell(s, true, gA, gB, gF, p);
    }

private:
    CToleranceData& m_data;
    bool m_create;
    double m_h;
    double m_k;
    const CTextStyle& m_text;
    const CTextStyle& m_symbol;
};

}  // namespace

// With create set, texts are added to GeneratedTexts, so the caller must empty it first or they
// would appear twice. They are placed unrotated. Without it the function just measures.
ToleranceFrameLayout LayoutToleranceFrame(CCurve& c, bool create)
{
    ToleranceFrameLayout out;
    CToleranceData* d = GetToleranceData(c);
    if (!d)
        return out;
    const CToleranceFrameData& grid = d->Grid;
    // For example, a feature scale of 2 and a text height of 2.5 give h = 5, gaps of 2.5 and rows
    // 8.5 high.
    const double h = static_cast<double>(d->Style.featureScale) * static_cast<double>(d->Style.textHeight);
    const double g = h * kGapFactor;
    const double rowStep = kRowHeightFactor * h;
    const double k = std::fabs(h / kTextMeasureHeight);
    out.h = h;
    out.gap = g;
    out.rowStep = rowStep;
    CTextStyle text = d->Style.textStyle;
    text.height = static_cast<float>(h);
    CTextStyle symbol = text;
    symbol.fontFace = ToleranceSymbolFace();

    CellCursor cur(*d, create, h, k, text, symbol);
    const double x0 = d->InsertionPoint.x;
    const double y0 = d->InsertionPoint.y;
    int n = 0;
    // A column's width is how far the cursor travelled, gaps included, so the widths of a row add
    // up exactly to the position of its right edge.
    auto column = [&](auto&& place) {
        const double start = cur.x;
        place();
        return cur.x - start;
    };
    for (int r = 0; r < 2; ++r) {
        cur.x = x0;
        // n counts the occupied rows so far. An empty row leaves it unchanged, so the next row
        // moves up into its place instead of leaving a blank band.
        cur.y = y0 - n * rowStep;
        auto& widths = out.columns[r];
        widths[0] = column([&] { cur.SymbolCell(grid.rowSymbol[r], g, g, g, false); });
        for (int t = 0; t < 2; ++t) {
            widths[1 + t] = column([&] {
                // With g = 1, a value 6 wide on its own gives 1 + 6 + 1 = 8, the last 1 coming
                // from the empty modifier cell. A diameter sign 2 wide before it gives 1 + 2 + 6 +
                // 1 = 10. Three empty cells give 0.
                const bool dia = cur.SymbolCell(grid.toleranceDiameter[r][t], g, 0.0, g, false);
                const bool val = cur.TextCell(grid.toleranceValue[r][t], false, 0.0, 0.0, g, dia);
                cur.SymbolCell(grid.toleranceModifier[r][t], 0.0, g, g, dia || val);
            });
        }
        for (int j = 0; j < 3; ++j) {
            widths[3 + j] = column([&] {
                const bool val = cur.TextCell(grid.datum[r][j], false, g, 0.0, g, false);
                cur.SymbolCell(grid.datumModifier[r][j], 0.0, g, g, val);
            });
        }
        double w = 0.0;
        for (double cw : widths)
            w += cw;
        out.rowWidth[r] = w;
        if (w > kEmptyWidth) {
            out.rowHeight[r] = rowStep;
            ++n;
        }
    }
    cur.x = x0;
    cur.y = y0 - n * rowStep;
    out.heightColumn = column([&] {
        const bool val = cur.TextCell(grid.height, false, g, 0.0, g, false);
        cur.SymbolCell(grid.projectedZone, 0.0, g, g, val);
    });
    out.rowWidth[2] = out.heightColumn;
    if (out.heightColumn > kEmptyWidth) {
        out.rowHeight[2] = rowStep;
        ++n;
    }
    cur.x = x0;
    cur.y = y0 - n * rowStep;
    out.identifierColumn = column([&] { cur.TextCell(grid.datumIdentifier, false, g, g, g, false); });
    out.rowWidth[3] = out.identifierColumn;
    if (out.identifierColumn > kEmptyWidth)
        out.rowHeight[3] = rowStep;
    // The identifier row is not part of this total.
    out.totalHeight = out.rowHeight[0] + out.rowHeight[1] + out.rowHeight[2];
    return out;
}

// Texts first, then the path, both built unrotated and turned by the same angle about the
// insertion point, which keeps them aligned.
void UpdateToleranceGeometry(CCurve& c)
{
    CToleranceData* d = GetToleranceData(c);
    if (!d)
        return;
    d->GeneratedTexts->RemoveAllCurves();
    const ToleranceFrameLayout lay = LayoutToleranceFrame(c, true);
    RecolourDimensionTexts(c);
    const CPoint2D p(d->InsertionPoint.x, d->InsertionPoint.y);
    if (d->Angle != 0.0)
        d->GeneratedTexts->RotateAll(p, d->Angle);

    c.path.reset();
    c.FreeDerivedPath();
    // The path starts and ends at the insertion point, halfway up the left side of the first
    // occupied row. With rows 3.4 high and 20 and 12 wide it runs (0, 0), (0, 1.7), (20, 1.7),
    // (20, -1.7), (12, -1.7), (12, -5.1), (0, -5.1), (0, 0). An empty frame has just the two end
    // points.
    c.AddPoint(p.x, p.y);
    double y = p.y;
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        if (lay.rowHeight[i] <= 0.0)
            continue;
        if (first) {
            y = p.y + lay.rowHeight[i] / 2.0;
            c.AddPoint(p.x, y);
            first = false;
        }
        c.AddPoint(p.x + lay.rowWidth[i], y);
        c.AddPoint(p.x + lay.rowWidth[i], y - lay.rowHeight[i]);
        y -= lay.rowHeight[i];
    }
    if (!first)
        c.AddPoint(p.x, y);
    c.AddPoint(p.x, p.y);
    if (d->Angle != 0.0)
        c.RotatePath(p, d->Angle, c.path.get());
    c.UpdatePathBox(c.path.get());
    // The lines were made for the old outline; BuildToleranceCache makes them again when they are
    // next needed.
    d->FrameLines.reset();
}

void BuildToleranceFrameLines(CCurve& c, CDrawContext& dc)
{
    CToleranceData* d = GetToleranceData(c);
    if (!d)
        return;
    // Measures only, as the texts already exist. The result must agree with the layout behind the
    // path, or separators would miss the outline.
    const ToleranceFrameLayout lay = LayoutToleranceFrame(c, false);
    int16_t colour = 7;
    const CLinePattern* pattern = nullptr;
    GetDimensionLineStyle(c, dc, colour, pattern);
    const double scale = DimensionPatternScale(c, &dc, pattern);
    d->FrameLines = std::make_unique<CPrimitiveList>();
    CPrimitiveList& list = *d->FrameLines;

    CPointList outline;
    // The path is already rotated, so its points are used as they are, while addLine below rotates
    // its own.
    if (c.path && c.GetVertices(outline, c.path.get()))
        for (int i = 1; i < outline.GetSize(); ++i) {
            const CPoint2D* a = outline.GetAt(i - 1);
            const CPoint2D* b = outline.GetAt(i);
            list.AddStyledLine(a->x, a->y, b->x, b->y, pattern, scale, colour);
        }

    const CPoint2D p(d->InsertionPoint.x, d->InsertionPoint.y);
    auto addLine = [&](double x1, double y1, double x2, double y2) {
        CPoint2D a(x1, y1), b(x2, y2);
        RotatePointAbout(a, p, d->Angle);
        RotatePointAbout(b, p, d->Angle);
        list.AddStyledLine(a.x, a.y, b.x, b.y, pattern, scale, colour);
    };
    double y = p.y;
    double above = 0.0;
    for (int i = 0; i < 4; ++i) {
        const double hi = lay.rowHeight[i];
        if (hi <= 0.0)
            continue;
        // y is the middle of the current row. Stepping down by the height of the row above works
        // because occupied rows are equally high.
        y -= above;
        above = hi;
        const double right = p.x + lay.rowWidth[i];
        double x = p.x;
        // Column widths of 4, 8, 0 and 5 draw separators at 4 and 12: the empty column is skipped,
        // and 17 is the right edge.
        auto separator = [&](double w) {
            if (w <= kEmptyWidth)
                return;
            x += w;
            // Strictly inside: the right edge is the outline's.
            if (x < right - kEmptyWidth)
                addLine(x, y - hi / 2.0, x, y + hi / 2.0);
        };
        if (i < 2)
            for (double w : lay.columns[i])
                separator(w);
        else
            separator(i == 2 ? lay.heightColumn : lay.identifierColumn);
        // By now x has reached the row's right edge, so this closes the row underneath. If the
        // next row is wider, the outline covers the remainder.
        addLine(x, y - hi / 2.0, p.x, y - hi / 2.0);
    }
}

CToleranceData* BuildToleranceCache(CCurve& c, CDrawContext& dc)
{
    CToleranceData* d = GetToleranceData(c);
    if (!d)
        return nullptr;
    // This must come before the lines, since the update drops FrameLines and builds the path they
    // are copied from. A frame that yields no texts is laid out again at each call.
    if (d->GeneratedTexts->GetSize() == 0)
        UpdateToleranceGeometry(c);
    if (!d->FrameLines)
        BuildToleranceFrameLines(c, dc);
    return d;
}

bool DrawTolerance(CCurve& c, CDrawContext& dc)
{
    CToleranceData* d = BuildToleranceCache(c, dc);
    if (!d)
        return false;
    DrawDimensionOwnLines(c, d->Style, dc, *d->FrameLines);
    DrawDimensionGenerated(c, dc);
    return true;
}

// Changes the drawing context for the owner's lines and puts it back afterwards, so that later
// drawing is unaffected. The lines must already be built.
void DrawDimensionOwnLines(CCurve& owner, const CDimensionStyle& style, CDrawContext& dc, CPrimitiveList& lines)
{
    const bool savedPreview = dc.previewPen;
    const bool savedOn = dc.primitiveColorOn;
    const ColorRef savedColour = dc.primitiveColor;
    const int32_t savedOverride = dc.lineweightOverride;
    if (owner.IsSelected())
        dc.previewPen = true;
    dc.primitiveColor = dc.GetEntityColor(owner);
    // The style's weight applies when the context has no override (-1) and the style sets one (0
    // or more); an override already in force wins.
    if (dc.lineweightOverride == -1 && style.dimLineWeight >= 0)
        dc.lineweightOverride = dc.LineweightToPixels(style.dimLineWeight);
    lines.Draw(dc, &owner);
    dc.previewPen = savedPreview;
    dc.primitiveColorOn = savedOn;
    dc.primitiveColor = savedColour;
    dc.lineweightOverride = savedOverride;
}
