/*
 * Tests the tolerance frame, an entity that lays out symbols, values and datums in rows of cells
 * from an insertion point. Most tests fill a CToleranceFrameData, hand it to MakeTolerance with a
 * point, an angle and a style, and read back the layout, the outline in path 1 or the generated
 * texts. Those exist as soon as the frame is made, while the frame lines appear only after a build
 * with a draw context. Expected widths are measured with the same fonts as the layout, so they
 * hold under the fixture's font setup. Other tests write, cut, copy and transform the entity.
 */
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/TextLayout.h"
#include "core/settings/CColorPalette.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Encoding.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/core/model/DimAnnotationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

using dim_test::PlainStyle;

// For model values in double. Frame lines are compared more loosely, to 1e-4.
constexpr double kTol = 1e-9;
// Symbol codes used here: any character of the face will do.
constexpr uint8_t kPosition = 'j';
// A code of 0 in the grid means that the place has no symbol.
constexpr uint8_t kDiameter = 'n';
constexpr uint8_t kMaximum = 'm';
constexpr uint8_t kLeast = 'l';

class ToleranceTest : public dim_test::FixtureFontTest {
protected:
    // h = 2.5: gap 1.25, row height 4.25.
    static constexpr double h = 2.5;
    // The gap is half the text height and the row height 1.7 times it: 1.7 * 2.5 = 4.25. The three
    // constants must change together, and with the text height of the style.
    static constexpr double g = 1.25;
    static constexpr double R = 4.25;

    // Measures at the large fixed height kTextMeasureHeight and scales down in proportion to h, so
    // the expected widths come from the same font metrics as the frame. For symbols only the face
    // is changed; the rest of the style stays.
    static double TextWidth(const std::string& s, bool symbolFace)
    {
        CTextStyle style = PlainStyle().textStyle;
        style.height = static_cast<float>(h);
        if (symbolFace)
            style.fontFace = kToleranceSymbolFace;
        return MeasureTextExtent(kTextMeasureHeight, style, s).width * h / kTextMeasureHeight;
    }
    // A symbol code is one Cp1252 byte, but measuring takes UTF-8, where codes above 127 need more
    // than one byte.
    static double SymbolWidth(uint8_t code) { return TextWidth(Cp1252ToUtf8(std::string(1, char(code))), true); }

    // Returns the vertices of path 1 as a list of its own, so outlines of two curves can be held
    // side by side.
    static CPointList Outline(CCurve& c)
    {
        CPointList v;
        c.GetVertices(v, c.GetPath(1));
        return v;
    }
};

struct LayoutCase {
    const char* name;
    // These are std::function because some of the lambdas capture the measuring helpers of the
    // test. The widths are worked out when called, inside the loop.
    std::function<void(CToleranceFrameData&)> fill;
    // Expected width of row 1 and of row 2 from the measured texts.
    std::function<double()> row1;
    std::function<double()> row2;
    double totalHeight;  // in row heights
};

// A filled cell has one gap on each side, and its sign, value and modifier stand together with no
// gap between them. Neighbouring cells therefore have two gaps between their texts, and an empty
// cell takes no width. Datums A and B with one modifier give 4 * 1.25 = 5 plus the three text
// widths.
TEST_F(ToleranceTest, CellLayoutGivesEachColumnItsGaps)
{
    const auto sym = [](uint8_t c) { return SymbolWidth(c); };
    const auto txt = [](const std::string& s) { return TextWidth(s, false); };
    const LayoutCase cases[] = {
        {"only a row-1 symbol", [](CToleranceFrameData& f) { f.rowSymbol[0] = kPosition; },
         [&] { return 2 * g + sym(kPosition); }, [] { return 0.0; }, 1},
        {"value without a diameter sign", [](CToleranceFrameData& f) { f.toleranceValue[0][0] = "0.05"; },
         [&] { return g + txt("0.05") + g; }, [] { return 0.0; }, 1},
        {"value after a diameter sign",
         [](CToleranceFrameData& f) {
             // The sign shares the value's cell, so it adds its own width and no further gap.
             f.toleranceDiameter[0][0] = kDiameter;
             f.toleranceValue[0][0] = "0.05";
         },
         [&] { return g + sym(kDiameter) + txt("0.05") + g; }, [] { return 0.0; }, 1},
        {"value and modifier",
         [](CToleranceFrameData& f) {
             f.toleranceValue[0][1] = "0.1";
             f.toleranceModifier[0][1] = kMaximum;
         },
         [&] { return g + txt("0.1") + sym(kMaximum) + g; }, [] { return 0.0; }, 1},
        {"datums with and without modifier",
         [](CToleranceFrameData& f) {
             // Two cells, so four gaps; the modifier belongs to B's cell and follows it directly.
             f.datum[0][0] = "A";
             f.datum[0][1] = "B";
             f.datumModifier[0][1] = kLeast;
         },
         [&] { return g + txt("A") + g + g + txt("B") + sym(kLeast) + g; }, [] { return 0.0; }, 1},
        {"two rows",
         [](CToleranceFrameData& f) {
             f.rowSymbol[0] = kPosition;
             f.rowSymbol[1] = kPosition;
             // C is in the third datum column with the first two empty, yet it follows straight
             // after the symbol cell. Rows are packed one by one, not aligned in columns.
             f.datum[1][2] = "C";
         },
         [&] { return 2 * g + sym(kPosition); }, [&] { return 2 * g + sym(kPosition) + g + txt("C") + g; }, 2},
        {"height row counts, identifier row does not",
         [](CToleranceFrameData& f) {
             // The symbol row and the height row make the total 2 rows, 8.5 units. The identifier
             // row is left out of the total although it is drawn.
             f.rowSymbol[0] = kPosition;
             f.height = "5";
             f.projectedZone = 'p';
             f.datumIdentifier = "D";
         },
         [&] { return 2 * g + sym(kPosition); }, [] { return 0.0; }, 2},
        {"empty grid", [](CToleranceFrameData&) {}, [] { return 0.0; }, [] { return 0.0; }, 0},
    };
    for (const LayoutCase& k : cases) {
        SCOPED_TRACE(k.name);
        CToleranceFrameData grid;
        k.fill(grid);
        CCurve c;
        MakeTolerance(c, CPoint2D(10.0, 20.0), 0.0, grid, PlainStyle());
        // The widths come from the texts alone; the insertion point does not enter them.
        const ToleranceFrameLayout lay = LayoutToleranceFrame(c, false);
        EXPECT_NEAR(lay.rowWidth[0], k.row1(), kTol);
        EXPECT_NEAR(lay.rowWidth[1], k.row2(), kTol);
        EXPECT_NEAR(lay.totalHeight, k.totalHeight * R, kTol);
        // A frame with nothing in row 1 has no top edge to measure.
        if (lay.rowWidth[0] > 0.0) {
            // The second segment of the outline is the first row's top edge.
            EXPECT_NEAR(GetMeasure(c), k.row1(), kTol);
        }
    }
}

TEST_F(ToleranceTest, OnlyARowOneSymbolMakesOneCellFrame)
{
    CToleranceFrameData grid;
    grid.rowSymbol[0] = kPosition;
    CCurve c;
    MakeTolerance(c, CPoint2D(0.0, 0.0), 0.0, grid, PlainStyle());
    const PathObj* p = c.GetPath(1);
    ASSERT_NE(p, nullptr);
    // One cell, so two gaps of 1.25 and the symbol: 2.5 plus its width.
    EXPECT_NEAR(p->box.xmax - p->box.xmin, 2 * g + SymbolWidth(kPosition), kTol);
    EXPECT_NEAR(p->box.ymax - p->box.ymin, 1.7 * h, kTol);
    // The insertion point is at half the height of row 1, so the frame reaches R / 2 = 2.125 above
    // it and as much below.
    EXPECT_NEAR(p->box.ymax, R / 2, kTol);
    const CToleranceData* d = GetToleranceData(c);
    ASSERT_EQ(d->GeneratedTexts->GetSize(), 1);
    // The text holds the bare code; it is the symbol face, checked next, that makes a symbol of
    // it.
    EXPECT_EQ(GetTextContent(*d->GeneratedTexts->GetAt(0)), "j");
    EXPECT_EQ(GetTextStyleRef(*d->GeneratedTexts->GetAt(0))->fontFace, kToleranceSymbolFace);
    EXPECT_EQ(GetTextAlignment(*d->GeneratedTexts->GetAt(0)), 10);
    // The text starts one gap to the right of the frame's left edge.
    EXPECT_NEAR(GetTextInsertionPoint(*d->GeneratedTexts->GetAt(0)).x, g, kTol);
}

// The direction handle lies the first row's length along the frame; dragged,
// it turns the frame about its insertion point, which stays fixed.
TEST_F(ToleranceTest, DirectionHandleTurnsTheFrame)
{
    CToleranceFrameData grid;
    grid.rowSymbol[0] = kPosition;
    CCurve c;
    MakeTolerance(c, CPoint2D(2.0, 3.0), 0.0, grid, PlainStyle());
    const double width = 2 * g + SymbolWidth(kPosition);
    // The call fills the curve's own grip list, so it must be made again after each change before
    // the list is read.
    c.GetSecondaryGripPoints(nullptr);
    ASSERT_EQ(c.GetGripPoints().GetSize(), 1);
    EXPECT_NEAR(c.GetGripPoints().GetAt(0)->x, 2.0 + width, kTol);
    EXPECT_NEAR(c.GetGripPoints().GetAt(0)->y, 3.0, kTol);

    CPoint2D anchor;
    GripMoveOutputs out;
    // The move reports the fixed point through this pointer, so anchor must live until the call is
    // over.
    out.anchor = &anchor;
    // (2, 10) lies straight above the insertion point (2, 3), which gives pi / 2. Only the
    // direction of the drag counts: its length of 7 does not stretch the frame, as the checks on
    // the width show.
    c.MoveSecondaryGripPoint(2.0, 10.0, 0, nullptr, out, nullptr);
    EXPECT_NEAR(GetToleranceAngle(c), std::numbers::pi / 2, kTol);
    EXPECT_NEAR(anchor.x, 2.0, kTol);
    EXPECT_NEAR(anchor.y, 3.0, kTol);
    // The outline turned with it: the frame now runs up from the point.
    EXPECT_NEAR(c.GetPath(1)->box.ymax - c.GetPath(1)->box.ymin, width, kTol);
    c.GetSecondaryGripPoints(nullptr);
    ASSERT_EQ(c.GetGripPoints().GetSize(), 1);
    EXPECT_NEAR(c.GetGripPoints().GetAt(0)->x, 2.0, kTol);
    EXPECT_NEAR(c.GetGripPoints().GetAt(0)->y, 3.0 + width, kTol);
    // Dropped on the insertion point it keeps its direction.
    c.MoveSecondaryGripPoint(2.0, 3.0, 0, nullptr, out, nullptr);
    EXPECT_NEAR(GetToleranceAngle(c), std::numbers::pi / 2, kTol);
}

// An empty row 1 takes no height. Row 2 moves up into its place and is centred on y = 7, from
// 4.875 to 9.125.
TEST_F(ToleranceTest, EmptyRowOneLetsRowTwoStandOnTheInsertionLine)
{
    CToleranceFrameData grid;
    grid.datum[1][0] = "A";
    CCurve c;
    MakeTolerance(c, CPoint2D(3.0, 7.0), 0.0, grid, PlainStyle());
    const CToleranceData* d = GetToleranceData(c);
    ASSERT_EQ(d->GeneratedTexts->GetSize(), 1);
    EXPECT_NEAR(GetTextInsertionPoint(*d->GeneratedTexts->GetAt(0)).y, 7.0, kTol);
    EXPECT_NEAR(c.GetPath(1)->box.ymax, 7.0 + R / 2, kTol);
    EXPECT_NEAR(c.GetPath(1)->box.ymin, 7.0 - R / 2, kTol);
}

TEST_F(ToleranceTest, IdentifierRowIsOutlinedBelowTheOthers)
{
    CToleranceFrameData grid;
    grid.rowSymbol[0] = kPosition;
    grid.datumIdentifier = "D";
    CCurve c;
    MakeTolerance(c, CPoint2D(0.0, 0.0), 0.0, grid, PlainStyle());
    const ToleranceFrameLayout lay = LayoutToleranceFrame(c, false);
    // The identifier row has its own height at index 3 but is not part of the total, so code that
    // needs the full extent of the frame must add it.
    EXPECT_NEAR(lay.totalHeight, R, kTol);
    EXPECT_NEAR(lay.rowHeight[3], R, kTol);
    // Down from the insertion line by half of row 1 and then one whole row: -2.125 - 4.25 =
    // -6.375.
    EXPECT_NEAR(c.GetPath(1)->box.ymin, -R / 2 - R, kTol);
    // Staircase: P, up, right along row 1, down, left to row 4's end, down, back.
    const CPointList v = Outline(c);
    // Eight vertices: 3 is the lower right corner of row 1, 4 the step back to the end of the
    // identifier row, 5 its lower right corner, 6 its lower left, and 7 closes the outline at the
    // insertion point.
    ASSERT_EQ(v.GetSize(), 8);
    EXPECT_NEAR(v.GetAt(4)->x, lay.rowWidth[3], kTol);
    EXPECT_NEAR(v.GetAt(5)->y, -R / 2 - R, kTol);
    EXPECT_NEAR(v.GetAt(7)->x, 0.0, kTol);
    EXPECT_NEAR(v.GetAt(7)->y, 0.0, kTol);
}

TEST_F(ToleranceTest, EmptyGridHasNoTextsAndAPointOutline)
{
    CCurve c;
    MakeTolerance(c, CPoint2D(4.0, 5.0), 0.3, CToleranceFrameData(), PlainStyle());
    EXPECT_EQ(GetToleranceData(c)->GeneratedTexts->GetSize(), 0);
    const CPointList v = Outline(c);
    // Without at least one vertex the loop below would pass with nothing checked. The angle of 0.3
    // must not move a point that lies on the insertion point.
    ASSERT_GE(v.GetSize(), 1);
    for (int i = 0; i < v.GetSize(); ++i) {
        EXPECT_NEAR(v.GetAt(i)->x, 4.0, kTol);
        EXPECT_NEAR(v.GetAt(i)->y, 5.0, kTol);
    }
    EXPECT_TRUE(CToleranceFrameData().IsEmpty());
}

// One frame is made flat and one turned. Every flat point is then turned by hand about the
// insertion point and must land on its partner, so both frames must list their parts in the same
// order.
TEST_F(ToleranceTest, RotationTurnsTextsOutlineAndSeparatorsAboutTheInsertionPoint)
{
    CToleranceFrameData grid;
    grid.rowSymbol[0] = kPosition;
    grid.toleranceValue[0][0] = "0.2";
    grid.datum[0][0] = "A";
    grid.rowSymbol[1] = kPosition;
    const CPoint2D p(5.0, -2.0);
    const double angle = 0.7;
    CCurve flat, turned;
    MakeTolerance(flat, p, 0.0, grid, PlainStyle());
    MakeTolerance(turned, p, angle, grid, PlainStyle());

    const CPointList a = Outline(flat);
    const CPointList b = Outline(turned);
    ASSERT_EQ(a.GetSize(), b.GetSize());
    for (int i = 0; i < a.GetSize(); ++i) {
        // RotatePointAbout changes its argument, so it works on a copy.
        CPoint2D q = *a.GetAt(i);
        RotatePointAbout(q, p, angle);
        EXPECT_NEAR(q.x, b.GetAt(i)->x, 1e-9);
        EXPECT_NEAR(q.y, b.GetAt(i)->y, 1e-9);
    }
    const CQVKCurves& ta = *GetToleranceData(flat)->GeneratedTexts;
    const CQVKCurves& tb = *GetToleranceData(turned)->GeneratedTexts;
    ASSERT_EQ(ta.GetSize(), tb.GetSize());
    for (int i = 0; i < ta.GetSize(); ++i) {
        CPoint2D q = GetTextInsertionPoint(*ta.GetAt(i));
        RotatePointAbout(q, p, angle);
        EXPECT_NEAR(q.x, GetTextInsertionPoint(*tb.GetAt(i)).x, 1e-9);
        EXPECT_NEAR(q.y, GetTextInsertionPoint(*tb.GetAt(i)).y, 1e-9);
        // It is not enough that the texts move to the right place; each must be turned itself.
        EXPECT_NEAR(GetTextAngle(*tb.GetAt(i)), angle, 1e-9);
    }

    CRecordingDevice device;
    CViewMapping mapping;
    CColorPalette palette;
    CDrawContext dc;
    // Building the frame lines needs a context with device, mapping and palette.
    dc.device = &device;
    dc.mapping = &mapping;
    dc.palette = &palette;
    // MakeTolerance leaves no frame lines behind, so they are built here before they are read.
    BuildToleranceFrameLines(flat, dc);
    BuildToleranceFrameLines(turned, dc);
    const auto& la = GetToleranceData(flat)->FrameLines->Items();
    const auto& lb = GetToleranceData(turned)->FrameLines->Items();
    // Outline, two separators inside row 1, the bottom edges of both rows.
    ASSERT_EQ(la.size(), static_cast<std::size_t>(a.GetSize() - 1 + 2 + 2));
    ASSERT_EQ(la.size(), lb.size());
    const CPoint2D oa = GetToleranceData(flat)->FrameLines->Origin();
    const CPoint2D ob = GetToleranceData(turned)->FrameLines->Origin();
    for (std::size_t i = 0; i < la.size(); ++i) {
        // The items hold start and end as offsets from the list's origin. The two lists may have
        // different origins, so the points are made absolute before they are turned and compared.
        CPoint2D s(oa.x + la[i].f1, oa.y + la[i].f2), e(oa.x + la[i].f3, oa.y + la[i].f4);
        RotatePointAbout(s, p, angle);
        RotatePointAbout(e, p, angle);
        EXPECT_NEAR(s.x, ob.x + lb[i].f1, 1e-4) << i;
        EXPECT_NEAR(s.y, ob.y + lb[i].f2, 1e-4) << i;
        EXPECT_NEAR(e.x, ob.x + lb[i].f3, 1e-4) << i;
        EXPECT_NEAR(e.y, ob.y + lb[i].f4, 1e-4) << i;
    }
}

// Fills every part of the grid for the stream and copy tests. The rows differ from each other, so
// that swapped rows would show. Row 2 has an empty datum between two filled ones, with a modifier
// of its own, so a gap that closes up would show too.
CToleranceFrameData FullGrid()
{
    CToleranceFrameData f;
    f.rowSymbol = {kPosition, 'r'};
    f.toleranceDiameter = {{{kDiameter, 0}, {0, kDiameter}}};
    // The %% code stays in the text as typed; the grid must come back with the same characters.
    f.toleranceValue = {{{"0.05", "0.1"}, {"0.2", "%%c0.3"}}};
    f.toleranceModifier = {{{kMaximum, 0}, {kLeast, kMaximum}}};
    f.datum = {{{"A", "B", "C"}, {"D", "", "F"}}};
    f.datumModifier = {{{kMaximum, 0, kLeast}, {0, kMaximum, 0}}};
    f.height = "12";
    f.datumIdentifier = "G";
    f.projectedZone = 'p';
    return f;
}

TEST_F(ToleranceTest, RecordWritesReadsAndWritesTheSameBytes)
{
    CCurve c;
    // Id and colour are set so that the byte comparison covers them with values of their own.
    c.id = 7;
    c.color = 3;
    MakeTolerance(c, CPoint2D(1.5, -2.5), 0.25, FullGrid(), PlainStyle());
    const std::vector<uint8_t> first = dim_test::EntityBytes(c);
    CCurve back;
    const std::vector<uint8_t> second = dim_test::ReadAndWriteAgain(first, back);
    EXPECT_EQ(first, second);
    ASSERT_NE(GetToleranceData(back), nullptr);
    // Equal bytes alone would not notice a part that is never written, so the grid is compared as
    // well.
    EXPECT_EQ(GetToleranceGrid(back), FullGrid());
    // 0.25 and 1.5 are exact in binary, so a stored double has to return them with no difference
    // at all.
    EXPECT_NEAR(GetToleranceAngle(back), 0.25, 0.0);
    EXPECT_NEAR(GetToleranceInsertionPoint(back).x, 1.5, 0.0);
}

// The reader may clear row 2's modifiers only where they repeat row 1's and the row is otherwise
// empty. Here the two pairs differ in every case, so each must come back as written, even on a row
// with nothing else in it.
TEST_F(ToleranceTest, GridStreamKeepsRowTwoModifiers)
{
    struct Case {
        const char* name;
        std::array<uint8_t, 2> row1;
        std::array<uint8_t, 2> row2;
        bool row2Content;
        std::array<uint8_t, 2> expected2;
    };
    const Case cases[] = {
        {"both rows with their own", {kMaximum, 0}, {kLeast, kMaximum}, true, {kLeast, kMaximum}},
        {"row 2 without modifiers", {kMaximum, kLeast}, {0, 0}, true, {0, 0}},
        {"row 2 modifiers on an otherwise empty row", {0, 0}, {kLeast, 0}, false, {kLeast, 0}},
        {"nothing in row 2", {kMaximum, kLeast}, {0, 0}, false, {0, 0}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CToleranceFrameData f;
        f.rowSymbol[0] = kPosition;
        f.toleranceValue[0][0] = "0.1";
        f.toleranceModifier[0] = k.row1;
        f.toleranceModifier[1] = k.row2;
        if (k.row2Content)
            f.toleranceValue[1][0] = "0.2";
        CMioMemFile out;
        f.Write(out);
        std::vector<uint8_t> bytes = out.Detach();
        // Symbols 2, diameters 4, then the two modifier pairs.
        EXPECT_EQ(bytes[6], k.row1[0]);
        EXPECT_EQ(bytes[8], k.row2[0]);
        EXPECT_EQ(bytes[9], k.row2[1]);
        CMioMemFile in(bytes, 0);
        CToleranceFrameData back;
        ASSERT_TRUE(back.Read(in));
        EXPECT_EQ(back.toleranceModifier[0], k.row1);
        EXPECT_EQ(back.toleranceModifier[1], k.expected2);
    }
}

TEST_F(ToleranceTest, OlderFilesWithRowOneCopyReadAsBefore)
{
    // Older writers repeated row 1's modifiers in the second pair.
    struct Case {
        const char* name;
        bool row2Content;
        std::array<uint8_t, 2> expected2;
    };
    // With row 2 empty, the repeated pair is taken for a copy and cleared; otherwise the frame
    // would gain a second row. With content in row 2 the bytes cannot tell a copy from modifiers
    // really given there, so they stay.
    const Case cases[] = {
        {"empty row 2 shows no modifiers", false, {0, 0}},
        {"row 2 with content shows row 1's copy", true, {kMaximum, kLeast}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CToleranceFrameData f;
        f.rowSymbol[0] = kPosition;
        f.toleranceModifier[0] = {kMaximum, kLeast};
        // The same pair in both rows gives the bytes such a file holds, so the present writer can
        // be used to make them.
        f.toleranceModifier[1] = {kMaximum, kLeast};
        if (k.row2Content)
            f.rowSymbol[1] = kPosition;
        CMioMemFile out;
        f.Write(out);
        CMioMemFile in(out.Detach(), 0);
        CToleranceFrameData back;
        ASSERT_TRUE(back.Read(in));
        EXPECT_EQ(back.toleranceModifier[1], k.expected2);
    }
}

TEST_F(ToleranceTest, CutRecordIsRefusedAndLeavesTheRecordAlone)
{
    CCurve c;
    MakeTolerance(c, CPoint2D(1.0, 2.0), 0.0, FullGrid(), PlainStyle());
    const std::vector<uint8_t> bytes = dim_test::EntityBytes(c);
    // Covers the whole entity record, cut at each length. The loop below then takes the tolerance
    // part by itself.
    dim_test::ExpectEveryCutRefused(bytes);

    // The record reader alone: a short stream leaves the record as it was.
    CMioMemFile body;
    GetToleranceData(c)->Write(body);
    std::vector<uint8_t> b = body.Detach();
    // Nothing at all, a cut near the start, one in the middle and one with just the last byte
    // gone.
    for (std::size_t n : {std::size_t{0}, std::size_t{20}, b.size() / 2, b.size() - 1}) {
        std::vector<uint8_t> cut(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n));
        CMioMemFile in(cut, 0);
        CToleranceData d;
        // Marker values that are not in the stream. They may be overwritten only when the whole
        // record has been read, so after a refusal both must still be there.
        d.InsertionPoint = CPoint2D(9.0, 9.0);
        d.Grid.height = "kept";
        EXPECT_FALSE(d.Read(in)) << n;
        EXPECT_EQ(d.InsertionPoint.x, 9.0);
        EXPECT_EQ(d.Grid.height, "kept");
    }
}

TEST_F(ToleranceTest, CopyTakesGridStyleAndTexts)
{
    CCurve c;
    c.id = 4;
    MakeTolerance(c, CPoint2D(1.0, 2.0), 0.5, FullGrid(), PlainStyle());
    CCurve copy(4);
    copy.Copy(c);
    const CToleranceData* d = GetToleranceData(copy);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Grid, FullGrid());
    EXPECT_EQ(d->GeneratedTexts->GetSize(), GetToleranceData(c)->GeneratedTexts->GetSize());
    // Nothing has been drawn yet, so the copy has no frame lines; drawing will make them.
    EXPECT_EQ(d->FrameLines, nullptr);
    // Equal records also cover the style and the other stored fields that have no check of their
    // own here.
    EXPECT_EQ(dim_test::EntityBytes(copy), dim_test::EntityBytes(c));
}

// The accessors can be called on a curve of any kind. For a line they answer with null, an empty
// grid and zeros, so a caller that needs to know the kind must test GetToleranceData.
TEST_F(ToleranceTest, AccessorsAnswerNeutrallyForOtherKinds)
{
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
    EXPECT_EQ(GetToleranceData(line), nullptr);
    EXPECT_TRUE(GetToleranceGrid(line).IsEmpty());
    EXPECT_EQ(GetToleranceAngle(line), 0.0);
    EXPECT_EQ(GetToleranceInsertionPoint(line).x, 0.0);
    CDrawContext dc;
    // The context was given no device, so the kind has to be checked before anything is drawn.
    EXPECT_FALSE(DrawTolerance(line, dc));
}

TEST_F(ToleranceTest, DrawingMakesFrameAndTexts)
{
    CToleranceFrameData grid;
    grid.rowSymbol[0] = kPosition;
    grid.toleranceValue[0][0] = "0.05";
    CCurve c;
    c.color = 1;
    MakeTolerance(c, CPoint2D(0.0, 0.0), 0.0, grid, PlainStyle());
    CRecordingDevice device;
    CViewMapping mapping;
    mapping.scaleX = 10.0;
    // The negative factor turns the y axis round: up in the model is towards smaller y on the
    // device.
    mapping.scaleY = -10.0;
    mapping.originX = -1.0;
    mapping.originY = 10.0;
    CColorPalette palette;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    dc.palette = &palette;
    // The drawing has to stand between Begin and End.
    dc.Begin();
    c.Draw(dc);
    dc.End();
    int lines = 0, texts = 0;
    for (const std::string& call : device.Calls()) {
        // A comparison adds 1 or 0. rfind with position 0 matches only at the start of the call's
        // text.
        lines += call.rfind("LineTo", 0) == 0;
        texts += call.rfind("TextOut", 0) == 0;
    }
    // Four outline sides, one separator, the bottom edge; two texts.
    EXPECT_GE(lines, 6);
    EXPECT_EQ(texts, 2);
    // Drawing has built the frame lines as a side effect and leaves them with the entity.
    EXPECT_NE(GetToleranceData(c)->FrameLines, nullptr);
}

}  // namespace

namespace {

struct ToleranceTransformCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table may capture nothing.
    void (*apply)(CCurve&);
    // The frame the transformed one must equal: insertion point, angle, style scale.
    CPoint2D point;
    double angle;
    double scale;
};

// A changed frame must equal one made from scratch at the expected point, angle and scale. That
// catches a change that moves the insertion point but leaves the outline behind.
TEST_F(ToleranceTest, WholeEntityChangesRemakeTheFrame)
{
    CToleranceFrameData grid;
    grid.rowSymbol[0] = kPosition;
    grid.toleranceValue[0][0] = "0.1";
    const CPoint2D p(4.0, 2.0);
    // The start is (4, 2) at angle 0.5. A quarter turn about the origin takes it to (-2, 4). The
    // mirror in the x axis gives (4, -2) and angle -0.5, which is kept as 2 pi - 0.5; the angles
    // are compared without folding, so that form is required.
    const ToleranceTransformCase cases[] = {
        {"move", [](CCurve& c) { c.MoveCurve(3.0, -1.0); }, CPoint2D(7.0, 1.0), 0.5, 1.0},
        {"rotate", [](CCurve& c) { c.Rotate(CPoint2D(0.0, 0.0), std::numbers::pi / 2); }, CPoint2D(-2.0, 4.0),
         0.5 + std::numbers::pi / 2, 1.0},
        {"scale", [](CCurve& c) { c.Scale(CPoint2D(0.0, 0.0), 2.0); }, CPoint2D(8.0, 4.0), 0.5, 2.0},
        {"mirror", [](CCurve& c) { c.Mirror(CPoint2D(0.0, 0.0), CPoint2D(1.0, 0.0)); }, CPoint2D(4.0, -2.0),
         2 * std::numbers::pi - 0.5, 1.0},
        {"grip",
         [](CCurve& c) {
             // Grip 2 moves the whole frame by the distance it is dragged: (1, 2) takes (4, 2) to
             // (5, 4). Grip 0 is the one that leaves the frame where it is, as the next case
             // shows.
             CPointList g;
             c.GetGripPoints(g, true);
             c.MoveGripPoint(g.GetAt(2)->x + 1.0, g.GetAt(2)->y + 2.0, 2);
         },
         CPoint2D(5.0, 4.0), 0.5, 1.0},
        {"grip 0 stays", [](CCurve& c) { c.MoveGripPoint(50.0, 50.0, 0); }, CPoint2D(4.0, 2.0), 0.5, 1.0},
    };
    for (const ToleranceTransformCase& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case starts from a new frame, so no change builds on the one before.
        CCurve c(1);
        MakeTolerance(c, p, 0.5, grid, PlainStyle());
        k.apply(c);
        CDimensionStyle style = PlainStyle();
        // Scaling the entity by 2 must do the same as doubling the feature scale of the style:
        // texts, gaps and rows all grow with it.
        style.featureScale = static_cast<float>(k.scale);
        CCurve expected(1);
        MakeTolerance(expected, k.point, k.angle, grid, style);
        EXPECT_NEAR(GetToleranceInsertionPoint(c).x, k.point.x, 1e-9);
        EXPECT_NEAR(GetToleranceInsertionPoint(c).y, k.point.y, 1e-9);
        EXPECT_NEAR(GetToleranceAngle(c), k.angle, 1e-9);
        const CPointList a = Outline(c);
        const CPointList b = Outline(expected);
        // The outlines are compared vertex by vertex, so they must have the same number and the
        // same starting point.
        ASSERT_EQ(a.GetSize(), b.GetSize());
        for (int i = 0; i < a.GetSize(); ++i) {
            EXPECT_NEAR(a.GetAt(i)->x, b.GetAt(i)->x, 1e-6) << i;
            EXPECT_NEAR(a.GetAt(i)->y, b.GetAt(i)->y, 1e-6) << i;
        }
    }
}

}  // namespace
