// A curve collection written as a DXF file: names cleaned in the file only,
// arrowhead blocks merged, the result read by ezdxf without complaint, and a
// failed write that keeps the old file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "core/geometry/CPointList.h"
#include "core/model/annotation/Arrowheads.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/drawing/ExternalReference.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfExport.h"
#include "exchange/dxf/DxfImport.h"
#include "exchange/dxf/DxfProgress.h"
#include "tests/core/model/DimensionTestSupport.h"
#include "tests/exchange/dxf/DxfTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace dxfx;

namespace {

// Climbs two folders from the test data folder (tests/data) to the source root, because the
// arrowhead drawing lies with the exchange code and not among the test data.
std::filesystem::path ArrowsFile()
{
    return TestDataFolder().parent_path().parent_path() / "exchange" / "dxf" / "data" / "DimArrows.dxf";
}

// Adds a layer and returns its index in the layer table, the value AddCurveWithStyle takes as its
// first argument. The tests add "0" before any other layer, so a literal 0 in their calls means
// that layer.
int16_t AddLayer(CQVKCurves& c, const std::string& name, int16_t pattern = -3)
{
    CLayer l(name);
    l.linePattern = pattern;
    return static_cast<int16_t>(c.GetLayerTable()->AddLayer(l, false));
}

// A drawing with the kinds the export writes: a layer whose name DXF cannot
// hold, a dashed pattern, a spline, an ellipse, a region with an island, a
// text and a block whose name DXF cannot hold.
void Fill(CQVKCurves& c)
{
    // The definition is a dash of 5 followed by a gap of 2.5, a period of 7.5. The derived values
    // are updated after the definition is set and before the pattern goes into the table.
    CLinePattern dashed("DASHED");
    dashed.solid = 0;
    dashed.SetFromDefinition("5,-2.5");
    dashed.UpdateDerived();
    const int16_t pattern = static_cast<int16_t>(c.GetLinePatternTable()->Add(dashed));
    AddLayer(c, "0");
    const int16_t part = AddLayer(c, "Part 1/A", pattern);
    // This layer already has the name that "Part 1/A" is cleaned to. The export must tell the two
    // apart, and it is the renamed layer that gets a suffix, although it comes first in the table.
    AddLayer(c, "Part_1_A");

    // The first three style arguments are layer, colour and line pattern. The order in which the
    // curves are added here is the order the tests expect in the file, so a new kind changes the
    // expected lists as well.
    CCurve* line = c.GetAt(c.AddCurveWithStyle(part, -1, pattern, -1, 1.0, nullptr));
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    CCurve* spline = c.GetAt(c.AddCurveWithStyle(0, 3, -1, 25, 1.0, nullptr));
    CPointList pts;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {2.0, 3.0}, {5.0, 1.0}, {8.0, 4.0}})
        pts.AddCopy(CPoint2D(x, y));
    // The ASSERT macros return from the function they stand in without a value, so a helper that
    // uses them must return void.
    ASSERT_TRUE(spline->MakeSplineThroughPoints(&pts));
    c.GetAt(c.AddCurveWithStyle(0, -2, -1, -1, 1.0, nullptr))->MakeEllipse(20, 20, 5, 2, 0.3);
    c.GetAt(c.AddCurveWithStyle(0, 5, -1, -1, 1.0, nullptr))->MakeCircle(-5, -5, 2);
    c.GetAt(c.AddCurveWithStyle(0, 5, -1, -1, 1.0, nullptr))
        ->MakeArcStartCenterEnd(CPoint2D(1, 0), CPoint2D(0, 0), CPoint2D(0, 1));

    // A square of side 10 from (30, 0). The last point repeats the first, so the outline is closed
    // by its points.
    CCurve outline(-1);
    outline.BeginPolyline(30, 0);
    for (const auto& [x, y] : {std::pair{40.0, 0.0}, {40.0, 10.0}, {30.0, 10.0}, {30.0, 0.0}})
        outline.AddPoint(x, y);
    CCurve* region = c.GetAt(c.AddCurveWithStyle(part, 1, -1, -1, 1.0, nullptr));
    ASSERT_NE(MakeRegion(*region, outline, true, false, false), 0);
    // The hole runs from (33, 3) to (36, 6), wholly inside the outline. The region must have been
    // made before an island can be added to it.
    CCurve hole(-1);
    hole.BeginPolyline(33, 3);
    for (const auto& [x, y] : {std::pair{36.0, 3.0}, {36.0, 6.0}, {33.0, 6.0}, {33.0, 3.0}})
        hole.AddPoint(x, y);
    AddIsland(*region, hole, true, false, false);

    CCurve* text = c.GetAt(c.AddCurveWithStyle(0, 7, -1, -1, 1.0, nullptr));
    auto data = std::make_unique<CTextData>();
    // The text is UTF-8 written as bytes. The literal is split before the final "e" because a hex
    // escape takes as many hex digits as follow: joined, the last escape would read as 9Fe and no
    // longer be the byte 9F.
    data->content = "Gr\xC3\xBC\xC3\x9F"
                    "e";
    data->insertPoint = CPoint2D(1, 1);
    // Alignment 11 has a justification word of its own (0x201 in the table of the next test), so
    // it can come back unchanged. A code whose word is 0 could not be told from the others that
    // share it.
    data->alignment = 11;
    data->style.name = "Standard";
    data->style.height = 3.0f;
    // The curve takes over the text data and the local pointer is null afterwards. The kind is set
    // by hand next to it, since no Make function does it here, and the two must agree.
    text->record = std::move(data);
    text->kind = CurveKind::Text;

    // The block is defined but never inserted, so it reaches the file through the block table
    // alone and adds nothing to the list of model-space entities.
    CBlockDef* bom = c.GetBlockTable()->Add(&c, "*BOM.1");
    ASSERT_NE(bom, nullptr);
    bom->name = "*BOM.1";
    bom->baseX = 1;
    CCurve* inner = bom->entities->GetAt(bom->entities->AddCurveWithStyle(0, 2, -1, -1, 1.0, nullptr));
    inner->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
}

}  // namespace

// Checks the helpers alone, without a file: name cleaning for layers and blocks, and the table
// between text alignment codes and DXF justification words.
TEST(DxfExport, NamesTextsAndWords)
{
    EXPECT_EQ(DxfCleanLayerName("Part 1/A"), "Part_1_A");
    // In a layer name the asterisk and the bar turn into hyphens; the other forbidden characters
    // here, like the space and slash above, turn into underscores.
    EXPECT_EQ(DxfCleanLayerName("a*b|c<d>e\\f:g;h?i,j=k`l"), "a-b-c_d_e_f_g_h_i_j_k_l");
    // A block name keeps its leading asterisk, which marks an anonymous block in DXF, while the
    // dot after it is replaced.
    EXPECT_EQ(DxfCleanBlockName("*BOM.1"), "*BOM_1");
    // The bar becomes an underscore here, not the hyphen it becomes in a layer name, so the two
    // cleaning functions cannot stand in for each other.
    EXPECT_EQ(DxfCleanBlockName("a b+c'd|e,f"), "a_b_c_d_e_f");
    // Codes 0, 1, 2, 6 and 16 share the word 0, so the table cannot be reversed for them. The
    // remaining codes have a word each.
    const std::pair<int32_t, uint16_t> words[] = {{0, 0},      {1, 0},      {6, 0},      {2, 0},      {3, 1},
                                                  {4, 4},      {5, 2},      {7, 0x300},  {8, 0x301},  {9, 0x302},
                                                  {10, 0x200}, {11, 0x201}, {12, 0x202}, {13, 0x100}, {14, 0x101},
                                                  {15, 0x102}, {16, 0}};
    for (const auto& [code, word] : words) {
        EXPECT_EQ(DxfJustificationOfAlignment(code), word) << code;
        // Reading back gives the same code wherever the word stands for one.
        if (word != 0) {
            EXPECT_EQ(DxfTextAlignmentCode(word), code) << code;
        }
    }
}

// Writes the drawing made by Fill and examines the file three ways: as raw DXF records through
// CDxfDrawing, as entities through the importer, and through ezdxf where it is installed.
TEST(DxfExport, CollectionPassesEzdxfAuditAndKeepsItsNames)
{
    CQVKCurves c;
    Fill(c);
    const auto file = TestHome() / "export.dxf";
    DxfExportOptions options;
    options.arrows_file = ArrowsFile();
    // A missing arrowhead file does not make the export fail, as the next test shows. Stopping
    // here names the cause, where otherwise the search for _CLOSEDFILLED would fail further down.
    ASSERT_TRUE(std::filesystem::exists(options.arrows_file));
    ASSERT_TRUE(DxfExportCurves(c, file, options));
    // Renamed in the file only.
    EXPECT_NE(c.GetLayerTable()->FindLayer("Part 1/A"), nullptr);
    EXPECT_NE(c.GetBlockTable()->Find("*BOM.1"), nullptr);

    CDxfDrawing back;
    back.Create();
    ASSERT_TRUE(back.LoadDxf(file));
    DxfDatabase& db = *back.Database();
    EXPECT_NE(DxfLayerByName(db, "Part_1_A_1"), nullptr);  // Part_1_A is taken
    const DxfBlock* bom = DxfBlockByName(db, "*BOM_1");
    ASSERT_NE(bom, nullptr);
    // Bit 1 of a block's flags marks it as anonymous in DXF, which has to agree with the asterisk
    // kept in its name.
    EXPECT_EQ(bom->record.flags & 1, 1);
    EXPECT_EQ(bom->entities.entities.size(), 1u);
    // The arrowheads came in before the model space.
    EXPECT_NE(DxfBlockByName(db, "_CLOSEDFILLED"), nullptr);
    // The pattern's name needs no cleaning, so the line type is found under it. Its dashes are
    // compared exactly, which works because 5 and 2.5 have exact binary values.
    const DxfLineTypeRecord* dashed = DxfLineTypeByName(db, "DASHED");
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(dashed->dashes, (std::vector<double>{5.0, -2.5}));
    // Fill adds no such pattern; the export writes this line type of its own accord.
    EXPECT_NE(DxfLineTypeByName(db, "Continuous"), nullptr);

    // And back into entities: the same kinds where DXF keeps them.
    auto again = DxfImportDrawing(file, nullptr, false);
    ASSERT_NE(again, nullptr);
    std::vector<int16_t> kinds;
    for (int i = 0; i < again->GetSize(); ++i)
        kinds.push_back(again->GetAt(i)->GetKind());
    // The spline and the ellipse come back as polylines and the region as an insert of its block.
    // The other four kinds keep their own, in the order Fill added them.
    EXPECT_EQ(kinds, (std::vector<int16_t>{CurveKind::Line, CurveKind::Polyline, CurveKind::Polyline, CurveKind::Circle,
                                           CurveKind::Arc, CurveKind::Insert, CurveKind::Text}));
    EXPECT_EQ(again->GetLayerName(again->GetAt(0)->layer), "Part_1_A_1");
    // The line was given colour -1 and the spline 3, and both values must pass through the file
    // unchanged.
    EXPECT_EQ(again->GetAt(0)->color, -1);
    EXPECT_EQ(again->GetAt(1)->color, 3);
    // The text is the last of the seven entities, hence index 6. The kinds were compared with
    // EXPECT, so a wrong list does not stop the test and this pointer still needs its own check.
    const CTextData* t = again->GetAt(6)->GetTextData();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->alignment, 11);
    EXPECT_FLOAT_EQ(t->style.height, 2.4f);  // 3 / 1.5 in the file, then 1.2 times that
    ASSERT_NE(again->GetBlockTable()->Find("*BOM_1"), nullptr);

    // GTEST_SKIP returns at once, so the checks that need ezdxf come last. What failed before this
    // point is still reported as a failure.
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    std::string out;
    ASSERT_TRUE(run_python(quote(TestDataFolder() / "dxf" / "audit_written.py") + " " + quote(file), &out)) << out;
    // The first line of the script's output holds the audit counts. Fixes must be 0 too: ezdxf
    // repairs some faults quietly, and a repaired file would otherwise pass.
    EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
    EXPECT_NE(out.find(" Part_1_A_1"), std::string::npos) << out;
    EXPECT_NE(out.find("*BOM_1"), std::string::npos) << out;
    EXPECT_NE(out.find("_CLOSEDFILLED"), std::string::npos) << out;
    // The names are DXF's own, in file order. The INSERT stands for the region, the two POLYLINE
    // entries for the spline and the ellipse.
    EXPECT_NE(out.find("entities LINE POLYLINE POLYLINE CIRCLE ARC INSERT TEXT"), std::string::npos) << out;
}

// Runs several exports against one file with known contents. The refused and the cancelled one
// must leave its bytes alone, and the last one shows that a missing arrowhead file is reported
// without stopping the export.
TEST(DxfExport, FailedWriteKeepsTheOldFile)
{
    CQVKCurves c;
    Fill(c);
    const auto file = TestHome() / "kept.dxf";
    WriteBytes(file, "old contents");
    // Only the file is made read-only, not its folder. Renaming a finished file over it would need
    // just the folder's permission, so the refusal has to come from the mode of the file itself.
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    DxfExportOptions options;
    EXPECT_FALSE(DxfExportCurves(c, file, options));
    // Write permission is given back so that the exports below are not refused for this reason
    // again: the cancelled one must fail through its cancelling, and the last one must succeed.
    chmod(file.c_str(), 0644);
    EXPECT_EQ(ReadBytes(file), "old contents");
    // The export does not create a missing folder; it fails.
    EXPECT_FALSE(DxfExportCurves(c, TestHome() / "no such folder" / "x.dxf", options));
    // A save stopped in its progress window writes nothing over the file.
    class StopAtOnce final : public DxfProgressSink {
    public:
        void Progress(int) override {}
        // Asks to stop from the first question on, so the export is cancelled however early or
        // late it asks.
        bool Cancelled() override { return true; }
    } stop;
    // The options hold a plain pointer, so the sink must outlive each export that uses them. It is
    // taken out again below, or the last export would be cancelled too.
    options.progress = &stop;
    EXPECT_FALSE(DxfExportCurves(c, file, options));
    EXPECT_EQ(ReadBytes(file), "old contents");
    options.progress = nullptr;
    // A missing arrowhead file says so and the rest is written.
    options.arrows_file = TestHome() / "nowhere" / "DimArrows.dxf";
    // The reporter is shared and may hold messages from the failed exports above. It is emptied so
    // that message 0 belongs to the next export.
    TestReporter().messages.clear();
    EXPECT_TRUE(DxfExportCurves(c, file, options));
    // An ASSERT, because the next line reads element 0 and must not run on an empty list.
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages[0].text, "Impossible to open file " + options.arrows_file.string());
}

// --- dimensions, inserts, hatches and drawn pieces ---------------------------------------------

namespace {

// Reads a written file with ezdxf and prints, after the audit's counts, one
// line per model-space entity with what places it; INSERT and DIMENSION
// lines say whether their block exists and list the kinds inside it.
const char* kEzdxfListing = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
a = doc.audit()
print("errors %d fixes %d" % (len(a.errors), len(a.fixes)))
for e in a.errors: print("error", e.message)
for f in a.fixes: print("fix", f.message)
def inside(name):
    b = doc.blocks.get(name)
    return "missing" if b is None else " ".join(sorted(set(x.dxftype() for x in b)))
for e in doc.modelspace():
    t = e.dxftype()
    if t == "INSERT":
        p = e.dxf.insert
        print("INSERT %s at %.4f %.4f scale %.4f %.4f rot %.4f layer %s [%s]" % (e.dxf.name, p.x, p.y,
              e.dxf.xscale, e.dxf.yscale, e.dxf.rotation, e.dxf.layer, inside(e.dxf.name)))
    elif t == "DIMENSION":
        d = e.dxf
        print("DIMENSION type %d style %s def %.4f %.4f p13 %.4f %.4f p14 %.4f %.4f text %.4f %.4f [%s]" % (
              d.dimtype, d.dimstyle, d.defpoint.x, d.defpoint.y, d.defpoint2.x, d.defpoint2.y,
              d.defpoint3.x, d.defpoint3.y, d.text_midpoint.x, d.text_midpoint.y, inside(d.geometry)))
    else:
        print(t, "layer", e.dxf.layer)
)";

// Writes the listing script into the test folder, runs it on the file and returns what it printed.
// A function that returns a value cannot use ASSERT, so a failed run is only recorded here; the
// caller's check of the first line then fails on the returned output as well.
std::string EzdxfListing(const std::filesystem::path& file)
{
    const auto script = TestHome() / "listing.py";
    WriteBytes(script, kEzdxfListing);
    std::string out;
    EXPECT_TRUE(run_python(quote(script) + " " + quote(file), &out)) << out;
    return out;
}

// Loads only if Create succeeded. The caller supplies the drawing because the tests go on using
// references and pointers into its database, so it must stay alive as long as they do.
bool ReadBack(const std::filesystem::path& file, CDxfDrawing& back)
{
    return back.Create() && back.LoadDxf(file);
}

// The block an INSERT names: found by handle, or by the name the reader kept
// when the block came later in the file.
std::string InsertedName(const DxfDatabase& db, const DxfEntity& insert)
{
    // std::get throws if the entity holds another kind of data, so callers must have checked that
    // the kind is Insert.
    const auto& d = std::get<DxfInsertData>(insert.data);
    const DxfBlock* b = DxfBlockByHandle(db, d.block);
    // The name kept in the insert is the fallback for a handle that leads to no block.
    return b ? b->record.name : d.block_name;
}

// The style most of the dimension tests share. Their expected numbers depend on it: the arrow size
// of 2.5 gives the corners of the filled arrow, and the names "Plain" and "Standard" must match
// the tables filled below.
CDimensionStyle PlainDimStyle()
{
    CDimensionStyle s;
    s.name = "Plain";
    s.textStyle.name = "Standard";
    s.featureScale = 1.0f;
    s.arrowSize = 2.5f;
    s.textHeight = 3.5f;
    // Kind 0 at both ends is the closed filled arrowhead, written as an insert of _CLOSEDFILLED,
    // or as a SOLID when blocks are off.
    s.arrow1Kind = s.arrow2Kind = 0;
    return s;
}

// The collection's styles the dimensions need: a text style and the
// dimension style naming it.
void AddDimensionStyles(CQVKCurves& c, const CDimensionStyle& style)
{
    // The text style goes in under the name that the dimension style refers to. A test that wants
    // a dimension without a known style leaves out this whole function.
    CTextStyle text;
    text.name = "Standard";
    c.GetTextStyleTable()->Add(text);
    c.GetDimensionStyleTable()->Add(style);
}

// Adds a linear dimension between a and b whose dimension line passes through the third point. The
// angle is in radians and is given only for the Rotated orientation.
CCurve& AddLinear(CQVKCurves& c, int16_t layer, CPoint2D a, CPoint2D b, CPoint2D through, int16_t orientation,
                  const CDimensionStyle& style, double angle = 0.0)
{
    CCurve& d = *c.GetAt(c.AddCurveWithStyle(layer, -1, -1, -1, 1.0, nullptr));
    LinearDimParams p;
    p.DefPoint1 = a;
    p.DefPoint2 = b;
    p.LinePoint = through;
    p.Orientation = orientation;
    p.Angle = angle;
    // The parameters hold a pointer to the caller's style, not to the copy in the drawing's table.
    // The link to the file's style is therefore made by name.
    p.Style = &style;
    MakeLinearDimensionFull(d, p);
    return d;
}

// Adds a square region with its lower left corner at (x, y), always in colour 3, which the colour
// counts of the hatch test rely on.
CCurve& AddSquareRegion(CQVKCurves& c, int16_t layer, double x, double y, double side)
{
    CCurve outline(-1);
    // The points run anticlockwise and end on the start. With x 0, y 10 and side 10 they are (0,
    // 10), (10, 10), (10, 20), (0, 20) and (0, 10) again.
    outline.BeginPolyline(x, y);
    for (const auto& [dx, dy] : {std::pair{side, 0.0}, {side, side}, {0.0, side}, {0.0, 0.0}})
        outline.AddPoint(x + dx, y + dy);
    CCurve& region = *c.GetAt(c.AddCurveWithStyle(layer, 3, -1, -1, 1.0, nullptr));
    // MakeRegion returns 0 on failure. This is an EXPECT because the function returns a reference,
    // which ASSERT does not allow.
    EXPECT_NE(MakeRegion(region, outline, true, false, false), 0);
    return region;
}

}  // namespace

// The drawing of the acceptance check: a layer "Part 1/A" drawn in dashes, a
// dimension, a hatch, a spline and a block "*BOM.1" placed by an insert.
TEST(DxfExport, DashesDimensionHatchSplineAndBlockPassTheAudit)
{
    // Declared first, so it covers the making and the writing of the dimension and is destroyed
    // after everything declared below it.
    dim_test::ExactFontsScope fonts;
    CQVKCurves c;
    CLinePattern dashed("DASHED");
    dashed.solid = 0;
    dashed.SetFromDefinition("5,-2.5");
    dashed.UpdateDerived();
    const int16_t pattern = static_cast<int16_t>(c.GetLinePatternTable()->Add(dashed));
    AddLayer(c, "0");
    const int16_t part = AddLayer(c, "Part 1/A", pattern);
    const CDimensionStyle style = PlainDimStyle();
    AddDimensionStyles(c, style);
    CHatchStyle hatch;
    hatch.name = "Lines";
    CHatchLine family;
    family.deltaY = 2.0;
    family.colour = 5;
    hatch.lines.push_back(family);
    c.GetHatchStyleTable()->Add(hatch);

    c.GetAt(c.AddCurveWithStyle(part, -1, -1, -1, 1.0, nullptr))
        ->MakeSegment(CPoint2D(0, 0), CPoint2D(40, 0), CurveKind::Line);
    // The dimension line passes through (20, -10) and measures horizontally, so it lies at y =
    // -10. Its definition point, under the second measured point (40, 0), is (40, -10), as the
    // listing below expects.
    AddLinear(c, part, CPoint2D(0, 0), CPoint2D(40, 0), CPoint2D(20, -10), LinearOrientation::Horizontal, style);
    SetHatchStyle(AddSquareRegion(c, part, 0, 10, 10), 0);
    CCurve* spline = c.GetAt(c.AddCurveWithStyle(0, 3, -1, -1, 1.0, nullptr));
    CPointList pts;
    for (const auto& [x, y] : {std::pair{0.0, 30.0}, {5.0, 35.0}, {10.0, 30.0}, {15.0, 35.0}})
        pts.AddCopy(CPoint2D(x, y));
    ASSERT_TRUE(spline->MakeSplineThroughPoints(&pts));
    CBlockDef* bom = c.GetBlockTable()->Add(&c, "*BOM.1");
    ASSERT_NE(bom, nullptr);
    bom->name = "*BOM.1";
    bom->baseX = 1;
    bom->baseY = 2;
    bom->entities->GetAt(bom->entities->AddCurveWithStyle(0, 2, -1, -1, 1.0, nullptr))
        ->MakeSegment(CPoint2D(1, 2), CPoint2D(3, 2), CurveKind::Line);
    // Placed at (50, 50), scaled 2 by 3 and turned by 0.5 radians. DXF stores degrees, so the
    // listing shows 0.5 * 180 / pi = 28.6479.
    MakeInsert(*c.GetAt(c.AddCurveWithStyle(0, -1, -1, -1, 1.0, nullptr)), *bom, false, c, CPoint2D(50, 50), 0, 0, 2, 3,
               0.5, false);

    const auto file = TestHome() / "fixture.dxf";
    DxfExportOptions options;
    options.arrows_file = ArrowsFile();
    ASSERT_TRUE(DxfExportCurves(c, file, options));
    EXPECT_NE(c.GetLayerTable()->FindLayer("Part 1/A"), nullptr);
    // The cleaned name must not leak back into the drawing. In this drawing no other layer holds
    // it, so the file uses Part_1_A without a suffix.
    EXPECT_EQ(c.GetLayerTable()->FindLayer("Part_1_A"), nullptr);

    // Our reader: the dimension's block holds its lines, arrowhead inserts,
    // definition points and the insert of its text block.
    CDxfDrawing back;
    ASSERT_TRUE(ReadBack(file, back));
    DxfDatabase& db = *back.Database();
    std::vector<DxfEntityKind> kinds;
    const DxfDimensionData* dim = nullptr;
    for (const DxfEntity& e : db.model_space.entities) {
        kinds.push_back(e.header.kind);
        // The data sits behind a box, hence the dereference before taking the address. The pointer
        // leads into the database and is good only while the reader above lives.
        if (e.header.kind == DxfEntityKind::Dimension)
            dim = &*std::get<DxfBoxed<DxfDimensionData>>(e.data);
    }
    // One entity for each curve, in the order they were added: the region became the first insert,
    // the spline the polyline, and the insert of the block comes last.
    EXPECT_EQ(kinds, (std::vector<DxfEntityKind>{DxfEntityKind::Line, DxfEntityKind::Dimension, DxfEntityKind::Insert,
                                                 DxfEntityKind::Polyline, DxfEntityKind::Insert}));
    ASSERT_NE(dim, nullptr);
    // Type 0 is DXF's linear dimension, horizontal, vertical or turned; the kinds are told apart
    // by the rotation angle.
    EXPECT_EQ(dim->type, 0);
    EXPECT_EQ(dim->style_name, "Plain");
    const DxfBlock* dim_block = DxfBlockByName(db, dim->block_name);
    ASSERT_NE(dim_block, nullptr);
    // The multiset counts how often a kind occurs. The set of names counts both arrowheads once,
    // since they insert the same block.
    std::multiset<DxfEntityKind> inside;
    std::set<std::string> inserted;
    for (const DxfEntity& e : dim_block->entities.entities) {
        inside.insert(e.header.kind);
        if (e.header.kind == DxfEntityKind::Insert)
            inserted.insert(InsertedName(db, e));
    }
    EXPECT_GE(inside.count(DxfEntityKind::Line), 3u);  // two extension lines and the dimension line
    EXPECT_EQ(inside.count(DxfEntityKind::Point), 2u);
    EXPECT_EQ(inserted.count("_CLOSEDFILLED"), 1u);
    EXPECT_EQ(inserted.size(), 2u);  // the arrowheads' block and the text block
    // The region's block: its outline, then hatch lines 2 apart across it.
    const DxfBlock* region = DxfBlockByName(db, "*R");
    ASSERT_NE(region, nullptr);
    // Four sides and at least four hatch lines: with a spacing of 2 across a side of 10, four
    // lines fit strictly inside even when the pattern starts exactly on an edge.
    EXPECT_GE(region->entities.entities.size(), 4u + 4u);
    // The outline in the region's colour, the hatch lines in their family's.
    std::map<int16_t, int> colours;
    for (const DxfEntity& e : region->entities.entities)
        ++colours[e.header.color];
    // The outline is written as four separate lines, one for each side, not as a polyline.
    EXPECT_EQ(colours[3], 4);
    EXPECT_GE(colours[5], 4);
    // A third colour would mean that a piece took neither the region's nor the family's. Reading
    // the map above adds a missing colour with count 0, but then the check there has already
    // failed.
    EXPECT_EQ(colours.size(), 2u);

    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    const std::string out = EzdxfListing(file);
    EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
    EXPECT_NE(out.find("LINE layer Part_1_A"), std::string::npos) << out;
    EXPECT_NE(out.find("DIMENSION type 0 style Plain def 40.0000 -10.0000 p13 0.0000 0.0000 p14 40.0000 0.0000"),
              std::string::npos)
        << out;
    // The block is placed at the centre of the square, (5, 15) for corners (0, 10) and (10, 20),
    // unlike a dimension's block, which is drawn at the origin.
    EXPECT_NE(out.find("INSERT *R at 5.0000 15.0000 scale 1.0000 1.0000 rot 0.0000 layer Part_1_A [LINE]"),
              std::string::npos)
        << out;
    // The script prints each kind once and in alphabetical order, so this is the full set of kinds
    // in the dimension's block, not their number.
    EXPECT_NE(out.find("[INSERT LINE POINT]"), std::string::npos) << out;
    // The block's base (1, 2) lands on (50, 50), scaled 2 by 3 and turned 0.5 rad.
    EXPECT_NE(out.find("INSERT *BOM_1 at 50.0000 50.0000 scale 2.0000 3.0000 rot 28.6479 layer 0 [LINE]"),
              std::string::npos)
        << out;
    // The script prints "missing" where an INSERT or a DIMENSION names a block the file does not
    // have.
    EXPECT_EQ(out.find("missing"), std::string::npos) << out;
}

// Every measuring kind becomes a DIMENSION of the type and points a reader
// measures again; arc lengths and leaders, which DXF has no DIMENSION for, an
// insert of their block.
TEST(DxfExport, DimensionKindsAsDimensionsOrInserts)
{
    dim_test::ExactFontsScope fonts;
    CQVKCurves c;
    AddLayer(c, "0");
    const CDimensionStyle style = PlainDimStyle();
    AddDimensionStyles(c, style);
    // The third point fixes the dimension line: y = 20 for the horizontal one and x = 20 for the
    // vertical one below. Their definition points, level with the second measured point (10, 5),
    // are therefore (10, 20) and (20, 5).
    AddLinear(c, 0, {0, 0}, {10, 5}, {5, 20}, LinearOrientation::Horizontal, style);
    AddLinear(c, 0, {0, 0}, {10, 5}, {20, 2}, LinearOrientation::Vertical, style);
    // This reference and the next are kept because their dimension line ends are read again for
    // the table of expected values, after more curves have been added.
    const CCurve& aligned = AddLinear(c, 0, {0, 0}, {10, 10}, {0, 10}, LinearOrientation::Aligned, style);
    const CCurve& rotated = AddLinear(c, 0, {0, 0}, {10, 0}, {0, 10}, LinearOrientation::Rotated, style, 0.5);
    // Appends an empty curve on layer "0" for a Make function to fill. The order of these calls is
    // the order of the rows in the expected table.
    auto add = [&]() -> CCurve& { return *c.GetAt(c.AddCurveWithStyle(0, -1, -1, -1, 1.0, nullptr)); };
    CCurve& angular = add();
    AngularDimParams ap;
    ap.vertex = CPoint2D(0, 0);
    ap.first = CPoint2D(10, 0);
    ap.second = CPoint2D(0, 10);
    // The arc passes through (5, 5), inside the quarter between the two axes, so the right angle
    // is measured and not the 270 degrees around the other side.
    ap.arcLocation = CPoint2D(5, 5);
    ap.style = &style;
    MakeAngularDimensionFull(angular, ap);
    std::vector<const CCurve*> radial;
    // The radius comes first and the diameter second, both on the circle of radius 5 around (50,
    // 0) with the text outside it at (60, 5).
    for (uint8_t diameter : {0, 1}) {
        radial.push_back(&add());
        RadialDimParams rp;
        rp.Centre = CPoint2D(50, 0);
        rp.CirclePoint = CPoint2D(55, 0);
        rp.TextPos = CPoint2D(60, 5);
        rp.Style = &style;
        rp.Diameter = diameter;
        MakeRadialDimensionFull(*const_cast<CCurve*>(radial.back()), rp);
    }
    for (int16_t axis : {OrdinateAxis::X, OrdinateAxis::Y}) {
        OrdinateDimParams op;
        op.Origin = CPoint2D(0, 0);
        op.FeaturePoint = CPoint2D(10, 5);
        // The leader runs straight up from the feature point for x and straight to the right for
        // y. One coordinate of its end is thus fixed, 10 or 5, and the table can check that one.
        op.LeaderEnd = axis == OrdinateAxis::X ? CPoint2D(10, 20) : CPoint2D(25, 5);
        op.Axis = axis;
        op.Style = &style;
        MakeOrdinateDimensionFull(add(), op);
    }
    ArcLengthDimParams lp;
    lp.centre = CPoint2D(0, 0);
    lp.radius = 10;
    lp.endAngle = 1.5707963267948966;
    // (9, 9) is about 12.7 from the centre, so the dimension arc lies outside the measured arc of
    // radius 10.
    lp.arcLocation = CPoint2D(9, 9);
    lp.style = &style;
    MakeArcLengthDimensionFull(add(), lp);
    CPointList leader;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {10.0, 10.0}, {20.0, 10.0}})
        leader.AddCopy(CPoint2D(x, y));
    MakeLeaderWithText(add(), leader, 0, style, CLeaderSettings(), {"NOTE"});

    const auto file = TestHome() / "dimensions.dxf";
    DxfExportOptions options;
    options.arrows_file = ArrowsFile();
    ASSERT_TRUE(DxfExportCurves(c, file, options));
    CDxfDrawing back;
    ASSERT_TRUE(ReadBack(file, back));
    DxfDatabase& db = *back.Database();

    struct Expected {
        const char* what;
        int32_t type;  // -1: an INSERT
        double rotation;
        CPoint2D definition, def1, def2, def3;
    };
    // Stands for a point the kind does not use. It is still compared, so such a point must come
    // back with these default coordinates.
    const CPoint2D none;
    // Where the radial line meets the circle, and the point opposite.
    const CPoint2D on = GetRadialDimPoint(*radial[0]);
    // The point on the circle is asked from the dimension rather than assumed to be (55, 0), since
    // that point was given for the circle's size. It must at least lie 5 from the centre.
    EXPECT_NEAR(std::hypot(on.x - 50, on.y), 5.0, 1e-9);
    // Mirrors the point through the centre (50, 0): x becomes 2 * 50 - x and y becomes -y, so (55,
    // 0) would give (45, 0).
    const CPoint2D opposite(100 - on.x, -on.y);
    // The leader's end is where its path ends: only the side it runs on is fixed.
    const double any = std::nan("");
    // The rows follow the order in which the dimensions were added. DXF's type is a base number
    // plus flags: 128 marks text placed by the user, so 132 and 131 are radius 4 and diameter 3
    // with it, and 64 marks an ordinate that measures x, so 70 is 6 with it.
    const Expected expected[] = {
        {"horizontal", 0, 0.0, {10, 20}, {0, 0}, {10, 5}, none},
        {"vertical", 0, 90.0, {20, 5}, {0, 0}, {10, 5}, none},
        {"aligned", 1, 45.0, GetLinearDimData(aligned)->DimLineEnd, {0, 0}, {10, 10}, none},
        {"rotated", 0, 0.5 * 57.29577951308232, GetLinearDimData(rotated)->DimLineEnd, {0, 0}, {10, 0}, none},
        {"angular", 5, 0.0, GetAngularDimArcPoint(angular), {10, 0}, {0, 10}, {0, 0}},
        {"radius", 132, 0.0, {50, 0}, none, none, on},
        {"diameter", 131, 0.0, opposite, none, none, on},
        {"ordinate x", 70, 0.0, {0, 0}, {10, 5}, {10, any}, none},
        {"ordinate y", 6, 0.0, {0, 0}, {10, 5}, {any, 5}, none},
        {"arc length", -1, 0.0, none, none, none, none},
        {"leader", -1, 0.0, none, none, none, none},
    };
    // The loop indexes the entities by row, so a different count must stop the test here.
    ASSERT_EQ(db.model_space.entities.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expected& k = expected[i];
        const DxfEntity& e = db.model_space.entities[i];
        if (k.type < 0) {
            ASSERT_EQ(e.header.kind, DxfEntityKind::Insert) << k.what;
            const DxfBlock* b = DxfBlockByHandle(db, std::get<DxfInsertData>(e.data).block);
            ASSERT_NE(b, nullptr) << k.what;
            EXPECT_FALSE(b->entities.entities.empty()) << k.what;
            // An insert holds no dimension data, and reading it below would throw.
            continue;
        }
        ASSERT_EQ(e.header.kind, DxfEntityKind::Dimension) << k.what;
        const DxfDimensionData& d = *std::get<DxfBoxed<DxfDimensionData>>(e.data);
        EXPECT_EQ(d.type, k.type) << k.what;
        EXPECT_NEAR(d.rotation, k.rotation, 1e-5) << k.what;
        // Compares the coordinates that are numbers. A NaN in the table means that any value will
        // do; it has to be tested for first, because a comparison with NaN never succeeds.
        auto near = [&](const DxfPoint3& got, const CPoint2D& want, const char* which) {
            if (!std::isnan(want.x)) {
                EXPECT_NEAR(got.x, want.x, 1e-5) << k.what << " " << which;
            }
            if (!std::isnan(want.y)) {
                EXPECT_NEAR(got.y, want.y, 1e-5) << k.what << " " << which;
            }
        };
        near(d.definition, k.definition, "10");
        near(d.def1, k.def1, "13");
        near(d.def2, k.def2, "14");
        near(d.def3, k.def3, "15");
        // The DIMENSION carries its block's name and not a handle, so the lookup goes by name.
        const DxfBlock* b = DxfBlockByName(db, d.block_name);
        ASSERT_NE(b, nullptr) << k.what;
        EXPECT_EQ(b->record.base.x, 0.0) << k.what;  // drawn at the origin
        EXPECT_EQ(b->record.base.y, 0.0) << k.what;
    }

    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    const std::string out = EzdxfListing(file);
    EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
    EXPECT_EQ(out.find("missing"), std::string::npos) << out;
    // The space after each number keeps "type 1" from matching the lines of types 131 and 132.
    for (const char* type : {"type 0 ", "type 1 ", "type 5 ", "type 132 ", "type 131 ", "type 70 ", "type 6 "})
        EXPECT_NE(out.find(std::string("DIMENSION ") + type), std::string::npos) << type << out;
}

// Without blocks a dimension's pieces go straight into the drawing, its
// arrowheads drawn as entities.
TEST(DxfExport, DimensionPiecesWithoutBlocks)
{
    dim_test::ExactFontsScope fonts;
    CQVKCurves c;
    AddLayer(c, "0");
    CDimensionStyle style = PlainDimStyle();
    // The ends get different arrowheads, so that one run covers both a filled shape and a stroke.
    style.arrow2Kind = static_cast<int16_t>(ArrowheadKind::Oblique);
    AddDimensionStyles(c, style);
    AddLinear(c, 0, {0, 0}, {40, 0}, {20, -10}, LinearOrientation::Horizontal, style);
    const auto file = TestHome() / "pieces.dxf";
    DxfExportOptions options;
    options.arrows_file = ArrowsFile();
    // With blocks off, neither the dimension's own block nor an arrowhead block may be inserted;
    // each piece becomes an entity of the model space.
    options.blocks = false;
    ASSERT_TRUE(DxfExportCurves(c, file, options));
    CDxfDrawing back;
    ASSERT_TRUE(ReadBack(file, back));
    std::multiset<DxfEntityKind> kinds;
    std::vector<DxfPoint3> solid;
    for (const DxfEntity& e : back.Database()->model_space.entities) {
        kinds.insert(e.header.kind);
        // Gathers the corners of all solids into one list. A SOLID has four, so a size of exactly
        // 4 also proves that there is a single solid.
        if (e.header.kind == DxfEntityKind::Solid)
            for (const DxfPoint3& p : std::get<DxfSolidData>(e.data).corners)
                solid.push_back(p);
    }
    EXPECT_EQ(kinds.count(DxfEntityKind::Insert), 0u);
    EXPECT_EQ(kinds.count(DxfEntityKind::Dimension), 0u);
    EXPECT_EQ(kinds.count(DxfEntityKind::Point), 2u);
    EXPECT_EQ(kinds.count(DxfEntityKind::Text), 1u);
    // The closed filled arrow at the first end, pointing back at x = 0 from
    // inside; the oblique stroke at the other end is a line.
    ASSERT_EQ(solid.size(), 4u);
    EXPECT_NEAR(solid[0].x, 0.0, 1e-6);
    EXPECT_NEAR(solid[0].y, -10.0, 1e-6);
    // The arrow is 2.5 long with its tip at (0, -10), so its base lies at x = 2.5. The half width
    // is a sixth of the length: 2.5 / 6 = 0.4167, which puts this corner at y = -10.4167.
    EXPECT_NEAR(solid[1].x, 2.5, 1e-6);
    EXPECT_NEAR(solid[1].y, -10.0 - 2.5 / 6.0, 1e-6);
    // Two extension lines, the dimension line and the oblique stroke make four.
    EXPECT_GE(kinds.count(DxfEntityKind::Line), 4u);
    // An if instead of a skip: without ezdxf the test ends here with the result of the checks
    // above.
    if (have_ezdxf()) {
        const std::string out = EzdxfListing(file);
        EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
    }
}

// Inserts name their block as the file does: a block that sorts after the
// one inserting it is found, names that clean to one another's stay apart,
// and a block that inserts itself is written without that insert.
TEST(DxfExport, InsertsOfNestedCleanedAndSelfInsertingBlocks)
{
    CQVKCurves c;
    AddLayer(c, "0");
    // Makes a block with a single line in it, so that each block has something to write even when
    // its insert is left out.
    auto block = [&](const std::string& name) -> CBlockDef& {
        CBlockDef* def = c.GetBlockTable()->Add(&c, name);
        EXPECT_NE(def, nullptr) << name;
        def->name = name;
        def->entities->GetAt(def->entities->AddCurveWithStyle(0, -1, -1, -1, 1.0, nullptr))
            ->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
        return *def;
    };
    // The target is a parameter because inserts go both into the drawing and into the blocks' own
    // collections.
    auto insert = [&](CQVKCurves& into, const CBlockDef& def, CPoint2D at) {
        MakeInsert(*into.GetAt(into.AddCurveWithStyle(0, -1, -1, -1, 1.0, nullptr)), def, false, into, at, 0, 0, 1, 1,
                   0, false);
    };
    CBlockDef& outer = block("A");
    CBlockDef& inner = block("B");
    CBlockDef& dotted = block("K.1");
    CBlockDef& plain = block("K_1");
    CBlockDef& self = block("S");
    // A sorts before B, so A's insert names a block that the export has not yet come to when it
    // works in order of name.
    insert(*outer.entities, inner, CPoint2D(5, 0));
    // Written as it stands, this would make a block that contains itself. The export must drop
    // this insert and keep the block's line and the insert of S in the drawing.
    insert(*self.entities, self, CPoint2D(1, 1));
    insert(c, outer, CPoint2D(10, 10));
    insert(c, dotted, CPoint2D(20, 0));
    insert(c, plain, CPoint2D(30, 0));
    insert(c, self, CPoint2D(40, 0));

    const auto file = TestHome() / "inserts.dxf";
    // No arrowhead file is named here, as the drawing holds no dimensions.
    ASSERT_TRUE(DxfExportCurves(c, file, DxfExportOptions()));
    CDxfDrawing back;
    ASSERT_TRUE(ReadBack(file, back));
    DxfDatabase& db = *back.Database();
    auto kinds_in = [&](const char* name) {
        std::vector<DxfEntityKind> kinds;
        const DxfBlock* b = DxfBlockByName(db, name);
        EXPECT_NE(b, nullptr) << name;
        // The loop tests the pointer as well, so an unknown name gives an empty list after the
        // recorded failure instead of a crash.
        for (std::size_t i = 0; b && i < b->entities.entities.size(); ++i)
            kinds.push_back(b->entities.entities[i].header.kind);
        return kinds;
    };
    EXPECT_EQ(kinds_in("A"), (std::vector<DxfEntityKind>{DxfEntityKind::Line, DxfEntityKind::Insert}));
    EXPECT_EQ(kinds_in("S"), (std::vector<DxfEntityKind>{DxfEntityKind::Line}));
    std::vector<std::pair<std::string, double>> placed;
    for (const DxfEntity& e : db.model_space.entities) {
        ASSERT_EQ(e.header.kind, DxfEntityKind::Insert);
        const auto& d = std::get<DxfInsertData>(e.data);
        placed.emplace_back(DxfBlockByHandle(db, d.block)->record.name, d.point.x);
    }
    // The x values tell which insert is which. K.1 at 20 cleans to K_1, a name another block
    // already has, so it is written as K_1_1, while the block really called K_1 keeps its name at
    // 30.
    EXPECT_EQ(placed,
              (std::vector<std::pair<std::string, double>>{{"A", 10.0}, {"K_1_1", 20.0}, {"K_1", 30.0}, {"S", 40.0}}));

    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    const std::string out = EzdxfListing(file);
    EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
    // The brackets list what is inside A: its line and the nested insert of B.
    EXPECT_NE(out.find("INSERT A at 10.0000 10.0000 scale 1.0000 1.0000 rot 0.0000 layer 0 [INSERT LINE]"),
              std::string::npos)
        << out;
}

// A line pattern with symbols has no line type in the file: the entity's
// drawn runs go out as lines (in a block with an insert, or straight in), and
// a text along a path as one TEXT per character.
TEST(DxfExport, SymbolPatternsAndTextsAlongPathsAsTheirDrawnPieces)
{
    dim_test::ExactFontsScope fonts;
    // Both ways of writing the pieces must give the same lines and letters; they differ only in
    // the number of inserts, checked at the end of the pass.
    for (bool blocks : {true, false}) {
        CQVKCurves c;
        AddLayer(c, "0");
        CLinePattern symbols("TICKS");
        symbols.solid = 0;
        symbols.SetFromDefinition("5,-2.5");
        // A reference into the pattern's list of symbols, good until another symbol is added. The
        // symbol is completed before UpdateDerived, so the derived values take it into account.
        CLinePatternSymbol& tick = symbols.symbols.emplace_back();
        tick.symbol->curves.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, -1), CPoint2D(0, 1), CurveKind::Line);
        tick.spacing = 10.0;
        symbols.UpdateDerived();
        const int16_t pattern = static_cast<int16_t>(c.GetLinePatternTable()->Add(symbols));
        c.GetAt(c.AddCurveWithStyle(0, 5, pattern, -1, 1.0, nullptr))
            ->MakeSegment(CPoint2D(0, 0), CPoint2D(30, 0), CurveKind::Line);
        // The path is a curve of its own outside the collection, so it does not appear in the
        // file. At 100 long it has ample room for three characters of height 6.
        CCurve base(-1);
        base.MakeSegment(CPoint2D(0, 10), CPoint2D(100, 10), CurveKind::Line);
        CTextStyle style;
        style.name = "Standard";
        c.GetTextStyleTable()->Add(style);
        CurvedTextParams tp;
        tp.content = "ABC";
        tp.height = 6.0;
        tp.style = &style;
        tp.base = &base;
        ASSERT_TRUE(MakeCurvedText(*c.GetAt(c.AddCurveWithStyle(0, -1, -1, -1, 1.0, nullptr)), tp));

        const auto file = TestHome() / "pieces.dxf";
        DxfExportOptions options;
        options.blocks = blocks;
        ASSERT_TRUE(DxfExportCurves(c, file, options));
        CDxfDrawing back;
        ASSERT_TRUE(ReadBack(file, back));
        DxfDatabase& db = *back.Database();
        // Every entity of the model space, those of inserted blocks in their place.
        std::multiset<DxfEntityKind> kinds;
        std::string letters;
        std::set<std::string> line_types;
        // A lambda cannot name itself, so it is handed itself as a parameter to descend into
        // inserted blocks. The return type is spelled out because of the recursion, and void lets
        // it use ASSERT, which leaves just the current call.
        auto walk = [&](const DxfEntityList& list, auto& self) -> void {
            for (const DxfEntity& e : list.entities) {
                if (e.header.kind == DxfEntityKind::Insert) {
                    const DxfBlock* b = DxfBlockByHandle(db, std::get<DxfInsertData>(e.data).block);
                    ASSERT_NE(b, nullptr);
                    self(b->entities, self);
                    continue;
                }
                kinds.insert(e.header.kind);
                // Letters are joined in the order they are met, so the comparison with "ABC"
                // checks their order as well as their number.
                if (e.header.kind == DxfEntityKind::Text)
                    letters += std::get<DxfBoxed<DxfTextData>>(e.data)->text;
                // The lookup may find no line type for a handle; such entities add no name.
                if (const DxfLineTypeRecord* lt = DxfLineTypeByHandle(db, e.header.line_type))
                    line_types.insert(lt->name);
            }
        };
        walk(db.model_space, walk);
        // A dash and a gap take 7.5 together, so the line of 30 holds 30 / 7.5 = 4 dashes, and the
        // strokes of the symbols come on top of those.
        EXPECT_GE(kinds.count(DxfEntityKind::Line), 4u) << blocks;  // 30 long in dashes of 5
        EXPECT_EQ(letters, "ABC") << blocks;
        EXPECT_EQ(line_types.count("TICKS"), 0u) << blocks;
        std::size_t inserts = 0;
        for (const DxfEntity& e : db.model_space.entities)
            inserts += e.header.kind == DxfEntityKind::Insert;
        // With blocks, one insert for the patterned line and one for the text; without them, none.
        EXPECT_EQ(inserts, blocks ? 2u : 0u);
        // A skip here would return during the first pass and leave out the pass without blocks.
        if (have_ezdxf()) {
            const std::string out = EzdxfListing(file);
            EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
        }
    }
}

// The arrowhead blocks are in the file before the drawing's blocks are
// filled, so a dimension inside a block has its arrowheads too.
TEST(DxfExport, DimensionInsideABlockHasItsArrowheads)
{
    dim_test::ExactFontsScope fonts;
    CQVKCurves c;
    AddLayer(c, "0");
    const CDimensionStyle style = PlainDimStyle();
    AddDimensionStyles(c, style);
    CBlockDef* def = c.GetBlockTable()->Add(&c, "TITLE");
    ASSERT_NE(def, nullptr);
    def->name = "TITLE";
    // The dimension goes into the block's own collection, while the styles it needs were added to
    // the drawing's tables.
    AddLinear(*def->entities, 0, {0, 0}, {40, 0}, {20, -10}, LinearOrientation::Horizontal, style);
    const auto file = TestHome() / "block.dxf";
    DxfExportOptions options;
    options.arrows_file = ArrowsFile();
    ASSERT_TRUE(DxfExportCurves(c, file, options));
    CDxfDrawing back;
    ASSERT_TRUE(ReadBack(file, back));
    DxfDatabase& db = *back.Database();
    const DxfBlock* title = DxfBlockByName(db, "TITLE");
    ASSERT_NE(title, nullptr);
    // The dimension is the block's one entity; its drawn pieces live in a block of their own.
    ASSERT_EQ(title->entities.entities.size(), 1u);
    ASSERT_EQ(title->entities.entities[0].header.kind, DxfEntityKind::Dimension);
    // The pieces' block comes after the block holding the DIMENSION.
    const DxfBlock* pieces = DxfBlockByName(db, "*B");
    ASSERT_NE(pieces, nullptr);
    int arrows = 0;
    // The name is taken through InsertedName, which works whether or not the reader could resolve
    // the insert's handle.
    for (const DxfEntity& e : pieces->entities.entities)
        if (e.header.kind == DxfEntityKind::Insert && InsertedName(db, e) == "_CLOSEDFILLED")
            ++arrows;
    EXPECT_EQ(arrows, 2);
}

// A reference shows another drawing: its entities, already in place, go
// into a block inserted at the origin, on the reference's layer.
TEST(DxfExport, ReferencedDrawingInABlockOnTheReferencesLayer)
{
    // The referenced drawing is saved to a file first, because the reference is made from a path.
    CCadDrawing part;
    part.Attach("", nullptr);
    CLayer walls("WALLS");
    part.curves->GetLayerTable()->AddLayer(walls, false);
    part.curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(4, 0), CurveKind::Line);
    const auto saved = TestHome() / "part.vk1";
    ASSERT_TRUE(part.SaveFile(saved.string(), false));

    CQVKCurves c;
    AddLayer(c, "0");
    const int16_t refs = AddLayer(c, "REFS");
    CCurve& ref = *c.GetAt(c.AddCurveWithStyle(refs, -1, -1, -1, 1.0, nullptr));
    // The placement shifts the referenced drawing by (10, 5).
    MakeXref(ref, saved.string(), XrefPathType::Full, XrefType::Attachment, XrefPlacement{{10, 5}}, "");
    // Makes sure the referenced file was really loaded; otherwise the export would have nothing to
    // write and the checks below would fail for the wrong reason.
    ASSERT_EQ(GetXrefCurves(ref)->GetSize(), 1);

    const auto file = TestHome() / "reference.dxf";
    ASSERT_TRUE(DxfExportCurves(c, file, DxfExportOptions()));
    CDxfDrawing back;
    ASSERT_TRUE(ReadBack(file, back));
    DxfDatabase& db = *back.Database();
    ASSERT_EQ(db.model_space.entities.size(), 1u);
    const DxfEntity& insert = db.model_space.entities[0];
    ASSERT_EQ(insert.header.kind, DxfEntityKind::Insert);
    // The shift is already in the block's entities, so the insert must stay at the origin or it
    // would be applied twice.
    EXPECT_EQ(std::get<DxfInsertData>(insert.data).point.x, 0.0);
    const DxfBlock* b = DxfBlockByHandle(db, std::get<DxfInsertData>(insert.data).block);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->record.name, "*X");
    ASSERT_EQ(b->entities.entities.size(), 1u);
    const DxfEntity& line = b->entities.entities[0];
    ASSERT_EQ(line.header.kind, DxfEntityKind::Line);
    const auto& d = std::get<DxfLineData>(line.data);
    // The line from (0, 0) to (4, 0), moved by (10, 5), runs from (10, 5) to (14, 5).
    EXPECT_EQ(std::vector<double>({d.start.x, d.start.y, d.end.x, d.end.y}), std::vector<double>({10, 5, 14, 5}));
    // The line inside the block is on the reference's layer too, not just the insert.
    EXPECT_EQ(DxfLayerByHandle(db, line.header.layer)->name, "REFS");

    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    const std::string out = EzdxfListing(file);
    EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
    EXPECT_NE(out.find("INSERT *X at 0.0000 0.0000 scale 1.0000 1.0000 rot 0.0000 layer REFS [LINE]"),
              std::string::npos)
        << out;
}

// A DIMENSION must name a style of the file: a dimension whose style is not
// among the drawing's styles is inserted as its block instead.
TEST(DxfExport, DimensionWhoseStyleTheFileLacksIsInserted)
{
    dim_test::ExactFontsScope fonts;
    CQVKCurves c;
    AddLayer(c, "0");
    // AddDimensionStyles is left out on purpose: the dimension has its style, but the drawing's
    // table does not know the name "Own".
    CDimensionStyle own = PlainDimStyle();
    own.name = "Own";
    AddLinear(c, 0, {0, 0}, {40, 0}, {20, -10}, LinearOrientation::Horizontal, own);
    const auto file = TestHome() / "unstyled.dxf";
    DxfExportOptions options;
    options.arrows_file = ArrowsFile();
    ASSERT_TRUE(DxfExportCurves(c, file, options));
    CDxfDrawing back;
    ASSERT_TRUE(ReadBack(file, back));
    ASSERT_EQ(back.Database()->model_space.entities.size(), 1u);
    // A DIMENSION naming a style the file lacks would not pass the audit, so the dimension goes
    // out as a plain insert and keeps its look but not its measuring.
    EXPECT_EQ(back.Database()->model_space.entities[0].header.kind, DxfEntityKind::Insert);

    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    const std::string out = EzdxfListing(file);
    EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
    // The block holds the same kinds of pieces as a real dimension's block, arrowhead and text
    // inserts included.
    EXPECT_NE(out.find("[INSERT LINE POINT]"), std::string::npos) << out;
}

// The file's block table has no fixed size: beside thousands of user blocks
// a region still goes into an anonymous block of its own with an insert, and
// the arrowhead blocks push none of the user's out.
TEST(DxfExport, ManyBlocksAllGoOutBesideTheAnonymousAndArrowheadBlocks)
{
    CQVKCurves c;
    AddLayer(c, "0");
    // Names run from B1000 to B3099. Starting at 1000 gives them all four digits, so sorting by
    // name and by number gives the same order.
    for (int i = 0; i < 2100; ++i) {
        const std::string name = "B" + std::to_string(1000 + i);
        CBlockDef* def = c.GetBlockTable()->Add(&c, name);
        def->name = name;
        def->entities->GetAt(def->entities->AddCurveWithStyle(0, 2, -1, -1, 1.0, nullptr))
            ->MakeSegment(CPoint2D(0, 0), CPoint2D(1, i), CurveKind::Line);
    }
    // Needs an anonymous block beside the 2100 named ones.
    AddSquareRegion(c, 0, 0, 0, 10);
    const auto file = TestHome() / "full.dxf";
    DxfExportOptions options;
    options.arrows_file = ArrowsFile();
    ASSERT_TRUE(DxfExportCurves(c, file, options));
    CDxfDrawing back;
    ASSERT_TRUE(ReadBack(file, back));
    for (int i = 0; i < 2100; ++i) {
        const DxfBlock* b = DxfBlockByName(*back.Database(), "B" + std::to_string(1000 + i));
        // Stops at the first block that is lost rather than reporting up to 2100 of them, and
        // guards the access below.
        ASSERT_NE(b, nullptr) << i;
        EXPECT_EQ(b->entities.entities.size(), 1u) << i;
    }
    EXPECT_NE(DxfBlockByName(*back.Database(), "_CLOSEDFILLED"), nullptr);
    // None of the named blocks is inserted, so the single entity is the insert of the region's
    // block.
    ASSERT_EQ(back.Database()->model_space.entities.size(), 1u);
    EXPECT_EQ(back.Database()->model_space.entities[0].header.kind, DxfEntityKind::Insert);
}
