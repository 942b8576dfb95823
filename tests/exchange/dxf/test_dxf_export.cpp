// A curve collection written as a DXF file: names cleaned in the file only,
// arrowhead blocks merged, the result read by ezdxf without complaint, and a
// failed write that keeps the old file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "core/geometry/CPointList.h"
#include "core/model/CBlockTable.h"
#include "core/model/CCurve.h"
#include "core/model/CCurveRecords.h"
#include "core/model/CLayerTable.h"
#include "core/model/CQVKCurves.h"
#include "core/model/CRegion.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfExport.h"
#include "exchange/dxf/DxfImport.h"
#include "tests/exchange/dxf/DxfTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace dxfx;

namespace {

std::filesystem::path ArrowsFile()
{
    return TestDataFolder().parent_path().parent_path() / "exchange" / "dxf" / "data" / "DimArrows.dxf";
}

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
    CLinePattern dashed("DASHED");
    dashed.solid = 0;
    dashed.SetFromDefinition("5,-2.5");
    dashed.UpdateDerived();
    const int16_t pattern = static_cast<int16_t>(c.GetLinePatternTable()->Add(dashed));
    AddLayer(c, "0");
    const int16_t part = AddLayer(c, "Part 1/A", pattern);
    AddLayer(c, "Part_1_A");

    CCurve* line = c.GetAt(c.AddCurveWithStyle(part, -1, pattern, -1, 1.0, nullptr));
    line->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    CCurve* spline = c.GetAt(c.AddCurveWithStyle(0, 3, -1, 25, 1.0, nullptr));
    CPointList pts;
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {2.0, 3.0}, {5.0, 1.0}, {8.0, 4.0}})
        pts.AddCopy(CPoint2D(x, y));
    ASSERT_TRUE(spline->MakeSplineThroughPoints(&pts));
    c.GetAt(c.AddCurveWithStyle(0, -2, -1, -1, 1.0, nullptr))->MakeEllipse(20, 20, 5, 2, 0.3);
    c.GetAt(c.AddCurveWithStyle(0, 5, -1, -1, 1.0, nullptr))->MakeCircle(-5, -5, 2);
    c.GetAt(c.AddCurveWithStyle(0, 5, -1, -1, 1.0, nullptr))
        ->MakeArcStartCenterEnd(CPoint2D(1, 0), CPoint2D(0, 0), CPoint2D(0, 1));

    CCurve outline(-1);
    outline.BeginPolyline(30, 0);
    for (const auto& [x, y] : {std::pair{40.0, 0.0}, {40.0, 10.0}, {30.0, 10.0}, {30.0, 0.0}})
        outline.AddPoint(x, y);
    CCurve* region = c.GetAt(c.AddCurveWithStyle(part, 1, -1, -1, 1.0, nullptr));
    ASSERT_NE(MakeRegion(*region, outline, true, false, false), 0);
    CCurve hole(-1);
    hole.BeginPolyline(33, 3);
    for (const auto& [x, y] : {std::pair{36.0, 3.0}, {36.0, 6.0}, {33.0, 6.0}, {33.0, 3.0}})
        hole.AddPoint(x, y);
    AddIsland(*region, hole, true, false, false);

    CCurve* text = c.GetAt(c.AddCurveWithStyle(0, 7, -1, -1, 1.0, nullptr));
    auto data = std::make_unique<CTextData>();
    data->content = "Gr\xC3\xBC\xC3\x9F"
                    "e";
    data->insertPoint = CPoint2D(1, 1);
    data->alignment = 11;
    data->style.name = "Standard";
    data->style.height = 3.0f;
    text->record = std::move(data);
    text->kind = CurveKind::Text;

    CBlockDef* bom = c.GetBlockTable()->Add(&c, "*BOM.1");
    ASSERT_NE(bom, nullptr);
    bom->name = "*BOM.1";
    bom->baseX = 1;
    CCurve* inner = bom->entities->GetAt(bom->entities->AddCurveWithStyle(0, 2, -1, -1, 1.0, nullptr));
    inner->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
}

}  // namespace

TEST(DxfExport, NamesTextsAndWords)
{
    EXPECT_EQ(DxfCleanLayerName("Part 1/A"), "Part_1_A");
    EXPECT_EQ(DxfCleanLayerName("a*b|c<d>e\\f:g;h?i,j=k`l"), "a-b-c_d_e_f_g_h_i_j_k_l");
    EXPECT_EQ(DxfCleanBlockName("*BOM.1"), "*BOM_1");
    EXPECT_EQ(DxfCleanBlockName("a b+c'd|e,f"), "a_b_c_d_e_f");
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

TEST(DxfExport, CollectionPassesEzdxfAuditAndKeepsItsNames)
{
    CQVKCurves c;
    Fill(c);
    const auto file = TestHome() / "export.dxf";
    DxfExportOptions options;
    options.arrows_file = ArrowsFile();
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
    EXPECT_EQ(bom->record.flags & 1, 1);
    EXPECT_EQ(bom->entities.entities.size(), 1u);
    // The arrowheads came in before the model space.
    EXPECT_NE(DxfBlockByName(db, "_CLOSEDFILLED"), nullptr);
    const DxfLineTypeRecord* dashed = DxfLineTypeByName(db, "DASHED");
    ASSERT_NE(dashed, nullptr);
    EXPECT_EQ(dashed->dashes, (std::vector<double>{5.0, -2.5}));
    EXPECT_NE(DxfLineTypeByName(db, "Continuous"), nullptr);

    // And back into entities: the same kinds where DXF keeps them.
    auto again = DxfImportDrawing(file, nullptr, false);
    ASSERT_NE(again, nullptr);
    std::vector<int16_t> kinds;
    for (int i = 0; i < again->GetSize(); ++i)
        kinds.push_back(again->GetAt(i)->GetKind());
    EXPECT_EQ(kinds, (std::vector<int16_t>{CurveKind::Line, CurveKind::Polyline, CurveKind::Polyline, CurveKind::Circle,
                                           CurveKind::Polyline, CurveKind::Text}));
    EXPECT_EQ(again->GetLayerName(again->GetAt(0)->layer), "Part_1_A_1");
    EXPECT_EQ(again->GetAt(0)->color, -1);
    EXPECT_EQ(again->GetAt(1)->color, 3);
    const CTextData* t = again->GetAt(5)->GetTextData();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->alignment, 11);
    EXPECT_FLOAT_EQ(t->style.height, 2.4f);  // 3 / 1.5 in the file, then 1.2 times that
    ASSERT_NE(again->GetBlockTable()->Find("*BOM_1"), nullptr);

    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    std::string out;
    ASSERT_TRUE(run_python(quote(TestDataFolder() / "dxf" / "audit_written.py") + " " + quote(file), &out)) << out;
    EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
    EXPECT_NE(out.find(" Part_1_A_1"), std::string::npos) << out;
    EXPECT_NE(out.find("*BOM_1"), std::string::npos) << out;
    EXPECT_NE(out.find("_CLOSEDFILLED"), std::string::npos) << out;
    EXPECT_NE(out.find("entities LINE POLYLINE POLYLINE CIRCLE POLYLINE INSERT TEXT"), std::string::npos) << out;
}

TEST(DxfExport, FailedWriteKeepsTheOldFile)
{
    CQVKCurves c;
    Fill(c);
    const auto file = TestHome() / "kept.dxf";
    WriteBytes(file, "old contents");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    DxfExportOptions options;
    EXPECT_FALSE(DxfExportCurves(c, file, options));
    chmod(file.c_str(), 0644);
    EXPECT_EQ(ReadBytes(file), "old contents");
    EXPECT_FALSE(DxfExportCurves(c, TestHome() / "no such folder" / "x.dxf", options));
    // A missing arrowhead file says so and the rest is written.
    options.arrows_file = TestHome() / "nowhere" / "DimArrows.dxf";
    TestReporter().messages.clear();
    EXPECT_TRUE(DxfExportCurves(c, file, options));
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages[0].text, "Impossible to open file " + options.arrows_file.string());
}
