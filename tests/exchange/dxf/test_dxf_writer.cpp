// Writing the drawing database as a release-12 DXF file: the exact empty
// file, what ezdxf's audit says of a full drawing, reading our own files
// back, and a failed save that keeps the old file.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfFile.h"
#include "tests/exchange/dxf/DxfTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace dxfx;

namespace {

// A drawing with every kind the writer writes.
void Fill(CDxfDrawing& d)
{
    ASSERT_TRUE(d.Create());
    DxfLineTypeRecord dashed;
    dashed.name = "DASHED";
    dashed.description = "Dashed __ __";
    dashed.dash_count = 2;
    dashed.dashes = {5.0, -2.5};
    dashed.pattern_length = 7.5;
    ASSERT_NE(d.AddLineType(dashed), 0);
    DxfLayerRecord layer;
    layer.name = "Parts";
    layer.color = 3;
    layer.line_type = dashed.handle = DxfLineTypeByName(*d.Database(), "DASHED")->handle;
    ASSERT_NE(d.AddLayer(layer), 0);
    DxfTextStyleRecord style;
    style.name = "STANDARD";
    style.font = "txt";
    style.width_factor = 1.0;
    ASSERT_NE(d.AddTextStyle(style), 0);
    DxfDimStyleRecord dim_style;
    dim_style.name = "STANDARD";
    dim_style.text_style = DxfTextStyleByName(*d.Database(), "STANDARD")->handle;
    dim_style.vars.reals[1] = 2.5;
    ASSERT_NE(d.AddDimStyle(dim_style), 0);
    ASSERT_TRUE(d.SetCurrentLayer("Parts"));
    ASSERT_TRUE(d.SetCurrentTextStyle("STANDARD"));

    DxfBlockRecord block;
    block.name = "BOLT";
    const DxfHandle bolt = d.AddBlock(block);
    ASSERT_NE(bolt, 0);
    ASSERT_TRUE(d.SetCurrentBlock(bolt));
    d.AddCircle(0, 0, 1.5);
    ASSERT_TRUE(d.SetCurrentBlock(0));

    d.SetCurrentColor(3);
    d.AddLine(0, 0, 10, 5);
    d.SetCurrentColor(256);
    ASSERT_TRUE(d.SetCurrentLineType("DASHED"));
    d.AddCircle(5, 5, 2);
    ASSERT_TRUE(d.SetCurrentLineType(""));
    d.AddArc(1, 2, 3, 10, 200);
    d.AddPoint(7, 8);
    const DxfPoint3 corners[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    d.AddSolid(corners);
    d.AddText("Grüße", 1, 1, 0, 0, 2.5, 0, 0, 1.0);
    d.AddText("centred", 1, 3, 4, 3, 2.5, 0x0201, 15, 0);
    d.AddPolyline({{0, 0, 0, 0.5}, {4, 0, 0, 0}, {4, 3, 0, 0}}, 1, 0);
    DxfSplineData spline;
    spline.degree = 3;
    spline.flags = 8;
    spline.control = {{0, 0, 0}, {1, 2, 0}, {3, 3, 0}, {5, 2, 0}};
    spline.knots = {0, 0, 0, 0, 1, 1, 1, 1};
    d.AddSpline(spline);
    d.AddInsertByName("bolt", 20, 20, 1, 1, 45);

    DxfEntityHeader h;
    h.kind = DxfEntityKind::Dimension;
    h.layer = DxfLayerByName(*d.Database(), "Parts")->handle;
    DxfDimensionData dim;
    dim.style = DxfDimStyleByName(*d.Database(), "STANDARD")->handle;
    dim.style_name = "STANDARD";
    dim.definition = {0, 5, 0};
    dim.text_middle = {5, 5.5, 0};
    dim.def1 = {0, 0, 0};
    dim.def2 = {10, 0, 0};
    dim.overrides = DxfDimStyleByName(*d.Database(), "STANDARD")->vars;
    dim.overrides.dimclrd = -99;
    dim.overrides.ints[static_cast<std::size_t>(DxfDimIntIndex(371))] = -99 * 5;
    dim.overrides.ints[static_cast<std::size_t>(DxfDimIntIndex(372))] = -99 * 5;
    dim.overrides.reals[1] = 3.5;
    ASSERT_NE(d.AddEntity(0, h, DxfBoxed<DxfDimensionData>(dim)), 0);
}

}  // namespace

TEST(DxfWriter, EmptyDatabaseGivesTheMinimalFile)
{
    CDxfDrawing d;
    ASSERT_TRUE(d.Create());
    EXPECT_FALSE(d.Create());
    const auto file = TestHome() / "empty.dxf";
    ASSERT_TRUE(d.SaveDxf(file));
    // The header names only the code page of the names and texts.
    const std::string expected =
        "0\r\nSECTION\r\n2\r\nHEADER\r\n9\r\n$DWGCODEPAGE\r\n3\r\nANSI_1252\r\n0\r\nENDSEC\r\n"
        "0\r\nSECTION\r\n2\r\nTABLES\r\n"
        "0\r\nTABLE\r\n2\r\nLTYPE\r\n0\r\nENDTAB\r\n0\r\nTABLE\r\n2\r\nLAYER\r\n0\r\nENDTAB\r\n"
        "0\r\nTABLE\r\n2\r\nSTYLE\r\n0\r\nENDTAB\r\n0\r\nTABLE\r\n2\r\nDIMSTYLE\r\n0\r\nENDTAB\r\n"
        "0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nBLOCKS\r\n0\r\nENDSEC\r\n0\r\nSECTION\r\n2\r\nENTITIES\r\n"
        "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    EXPECT_EQ(expected.size(), 273u + 31u);
    EXPECT_EQ(ReadBytes(file), expected);
    // And it reads back as an empty drawing.
    CDxfDrawing again;
    ASSERT_TRUE(again.Create());
    EXPECT_TRUE(again.LoadDxf(file));
    EXPECT_TRUE(again.Database()->model_space.entities.empty());
}

TEST(DxfWriter, GroupsOfSingleEntities)
{
    CDxfDrawing d;
    Fill(d);
    std::string text;
    ASSERT_TRUE(DxfWriteText(*d.Database(), text));
    // A coloured LINE has its colour after the layer; one by layer has none.
    EXPECT_NE(text.find("0\r\nLINE\r\n8\r\nParts\r\n62\r\n3\r\n10\r\n0.000000\r\n"), std::string::npos);
    EXPECT_NE(text.find("0\r\nCIRCLE\r\n8\r\nParts\r\n6\r\nDASHED\r\n10\r\n5.000000\r\n"), std::string::npos);
    // Justified text has 72, 73 and its second point; plain text none.
    EXPECT_NE(text.find("72\r\n1\r\n73\r\n2\r\n11\r\n4.000000\r\n"), std::string::npos);
    // Vertex bulges only where there is one.
    EXPECT_NE(text.find("42\r\n0.500000\r\n"), std::string::npos);
    // The spline's subclass markers come before its extrusion.
    const auto spline =
        text.find("0\r\nSPLINE\r\n8\r\nParts\r\n100\r\nAcDbEntity\r\n100\r\nAcDbSpline\r\n210\r\n0\r\n");
    EXPECT_NE(spline, std::string::npos);
    // The dimension carries only the arrow size that differs from its style.
    EXPECT_NE(text.find("1000\r\nDSTYLE\r\n1002\r\n{\r\n1070\r\n41\r\n1040\r\n3.500000\r\n1002\r\n}\r\n"),
              std::string::npos);
    // Non-ASCII text is written in Windows-1252.
    EXPECT_NE(text.find("1\r\nGr\xFC\xDF"
                        "e\r\n"),
              std::string::npos);
}

TEST(DxfWriter, WrittenFilesPassEzdxfAuditAndReadBack)
{
    CDxfDrawing d;
    Fill(d);
    const auto file = TestHome() / "full.dxf";
    ASSERT_TRUE(d.SaveDxf(file));

    CDxfDrawing back;
    ASSERT_TRUE(back.Create());
    ASSERT_TRUE(back.LoadDxf(file));
    const auto& e = back.Database()->model_space.entities;
    ASSERT_EQ(e.size(), d.Database()->model_space.entities.size());
    for (std::size_t i = 0; i < e.size(); ++i)
        EXPECT_EQ(e[i].header.kind, d.Database()->model_space.entities[i].header.kind);
    EXPECT_EQ(std::get<DxfBoxed<DxfTextData>>(e[5].data)->text, "Grüße");
    const auto& poly = std::get<DxfPolylineData>(e[7].data);
    ASSERT_EQ(poly.vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(poly.vertices[2].bulge, 0.5);  // read back in the opposite order
    const auto& dim = *std::get<DxfBoxed<DxfDimensionData>>(e[10].data);
    EXPECT_DOUBLE_EQ(dim.overrides.reals[1], 3.5);
    EXPECT_EQ(DxfLineTypeByName(*back.Database(), "DASHED")->dashes.size(), 2u);

    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    std::string out;
    ASSERT_TRUE(run_python(quote(TestDataFolder() / "dxf" / "audit_written.py") + " " + quote(file), &out)) << out;
    EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
    EXPECT_NE(out.find("entities LINE CIRCLE ARC POINT SOLID TEXT TEXT POLYLINE SPLINE INSERT DIMENSION"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("BOLT"), std::string::npos) << out;
}

TEST(DxfWriter, FailedSaveKeepsTheOldFile)
{
    CDxfDrawing d;
    Fill(d);
    const auto file = TestHome() / "kept.dxf";
    WriteBytes(file, "old contents");
    ASSERT_EQ(chmod(file.c_str(), 0444), 0);
    TestReporter().messages.clear();
    EXPECT_FALSE(d.SaveDxf(file));
    EXPECT_EQ(ReadBytes(file), "old contents");
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    // The file error follows the name on a line of its own.
    const std::string& said = TestReporter().messages[0].text;
    EXPECT_EQ(said.substr(0, said.find('\n')), "Cannot write file  " + file.string());
    ASSERT_NE(said.find('\n'), std::string::npos);
    EXPECT_GT(said.size(), said.find('\n') + 1);
    EXPECT_FALSE(d.SaveDxf(TestHome() / "no such folder" / "x.dxf"));
    chmod(file.c_str(), 0644);

    // A save stopped by the user changes nothing either.
    class Stop final : public DxfProgressSink {
    public:
        void Progress(int) override {}
        bool Cancelled() override { return true; }
    } stop;
    EXPECT_FALSE(d.SaveDxf(file, &stop));
    EXPECT_EQ(ReadBytes(file), "old contents");
}

// Blocks are looked up through an index: every lookup answers as a walk of
// the table would, also in a copy of the database and after blocks were put
// in the table without DxfAddBlock.
TEST(DxfDatabase, BlockLookupsByNameAndHandleAnswerAsTheTableDoes)
{
    DxfDatabase db;
    std::vector<DxfHandle> handles;
    for (int i = 0; i < 500; ++i) {
        DxfBlockRecord b;
        b.name = "Part" + std::to_string(i);
        handles.push_back(DxfAddBlock(db, b));
        ASSERT_NE(handles.back(), 0);
    }
    DxfBlockRecord again;
    again.name = "PART7";
    EXPECT_EQ(DxfAddBlock(db, again), 0);  // the same name without case
    const auto check = [&](DxfDatabase& d, const char* where) {
        for (int i = 0; i < 500; i += 7) {
            const std::string name = "pArT" + std::to_string(i);
            DxfBlock* byName = DxfBlockByName(d, name);
            ASSERT_NE(byName, nullptr) << where << i;
            EXPECT_EQ(byName, &d.blocks[static_cast<std::size_t>(i)]) << where << i;
            EXPECT_EQ(DxfBlockByHandle(d, handles[static_cast<std::size_t>(i)]), byName) << where << i;
            EXPECT_EQ(DxfBlockByHandle(static_cast<const DxfDatabase&>(d), handles[static_cast<std::size_t>(i)]),
                      byName)
                << where << i;
        }
        EXPECT_EQ(DxfBlockByName(d, "Part500"), nullptr) << where;
        EXPECT_EQ(DxfBlockByName(d, ""), nullptr) << where;
        EXPECT_EQ(DxfBlockByHandle(d, 0), nullptr) << where;
        EXPECT_EQ(DxfBlockByHandle(d, handles.back() + 1000), nullptr) << where;
        // By name or handle: the first block that matches either way.
        DxfBlockRecord wanted;
        wanted.name = "PART40";
        wanted.handle = handles[10];
        EXPECT_EQ(DxfFindBlock(d, DXF_FIND_BY_NAME | DXF_FIND_BY_HANDLE, wanted), handles[10]) << where;
        EXPECT_EQ(wanted.name, "Part10") << where;
        EXPECT_EQ(d.block_cursor, 10u) << where;
        wanted.name = "part40";
        EXPECT_EQ(DxfFindBlock(d, DXF_FIND_BY_NAME, wanted), handles[40]) << where;
        EXPECT_EQ(d.block_cursor, 40u) << where;
    };
    check(db, "added: ");
    DxfDatabase copy = db;
    check(copy, "copied: ");
    // A block put in the table directly is found, and the next one added
    // through DxfAddBlock too.
    DxfBlock stray;
    stray.record.name = "Stray";
    stray.record.handle = db.NextHandle() + 50;
    db.blocks.push_back(stray);
    ASSERT_NE(DxfBlockByName(db, "STRAY"), nullptr);
    EXPECT_EQ(DxfBlockByName(db, "STRAY")->record.handle, stray.record.handle);
    EXPECT_EQ(DxfBlockByHandle(db, stray.record.handle), &db.blocks.back());
    EXPECT_EQ(DxfAddBlock(db, stray.record), 0);
    DxfBlockRecord late;
    late.name = "Late";
    const DxfHandle lateHandle = DxfAddBlock(db, late);
    ASSERT_NE(lateHandle, 0);
    EXPECT_EQ(DxfBlockByName(db, "late"), &db.blocks.back());
    EXPECT_EQ(DxfBlockByHandle(db, lateHandle), &db.blocks.back());
    EXPECT_EQ(DxfBlockByName(db, "stray"), &db.blocks[db.blocks.size() - 2]);
    check(db, "after a stray block: ");
}

TEST(DxfDatabase, HandlesCapacitiesAndWalks)
{
    DxfDatabase db;
    DxfLayerRecord walls;
    walls.name = "WALLS";
    EXPECT_EQ(DxfAddTableEntry(db, walls), 16);
    walls.name = "walls";
    EXPECT_EQ(DxfAddTableEntry(db, walls), 0);  // the same name without case
    DxfLayerRecord orphan;
    orphan.name = "ORPHAN";
    orphan.line_type = 999;
    EXPECT_EQ(DxfAddTableEntry(db, orphan), 0);
    // Tables grow as needed: far past the 128 entries they once held.
    for (int i = 1; i < 300; ++i) {
        DxfLayerRecord l;
        l.name = "L" + std::to_string(i);
        EXPECT_EQ(DxfAddTableEntry(db, l), 16 + i);
    }
    EXPECT_EQ(db.handle_counter, 16 + 299);
    for (int i = 0; i < 2100; ++i) {
        DxfBlockRecord b;
        b.name = "B" + std::to_string(i);
        EXPECT_EQ(DxfAddBlock(db, b), 16 + 300 + i);
    }
    EXPECT_EQ(db.blocks.size(), 2100u);

    // A dimension with a style gets the next anonymous block.
    DxfTextStyleRecord ts;
    ts.name = "STANDARD";
    DxfAddTableEntry(db, ts);
    DxfDimStyleRecord ds;
    ds.name = "STANDARD";
    ds.text_style = DxfTextStyleByName(db, "standard")->handle;
    ASSERT_NE(DxfAddTableEntry(db, ds), 0);
    DxfEntityHeader h;
    h.kind = DxfEntityKind::Dimension;
    DxfDimensionData dim;
    dim.style = DxfDimStyleByName(db, "STANDARD")->handle;
    ASSERT_NE(DxfAddEntity(db, 0, h, DxfBoxed<DxfDimensionData>(dim)), 0);
    ASSERT_NE(DxfAddEntity(db, 0, h, DxfBoxed<DxfDimensionData>(dim)), 0);
    EXPECT_NE(DxfBlockByName(db, "*D1"), nullptr);
    EXPECT_NE(DxfBlockByName(db, "*D2"), nullptr);
    dim.style = 12345;
    ASSERT_NE(DxfAddEntity(db, 0, h, DxfBoxed<DxfDimensionData>(dim)), 0);
    EXPECT_EQ(std::get<DxfBoxed<DxfDimensionData>>(db.model_space.entities.back().data)->block, 0);
    // Wrong data for the kind, a block that does not exist: refused.
    h.kind = DxfEntityKind::Line;
    EXPECT_EQ(DxfAddEntity(db, 0, h, DxfPointData{}), 0);
    EXPECT_EQ(DxfAddEntity(db, 99999, h, DxfLineData{}), 0);

    // A walk returns every entity once, in order.
    std::vector<DxfHandle> seen;
    for (const DxfEntity* e = DxfWalkEntities(db, "", DXF_FIND_FIRST); e; e = DxfWalkEntities(db, "", DXF_FIND_NEXT))
        seen.push_back(e->header.handle);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_LT(seen[0], seen[1]);
    EXPECT_EQ(DxfWalkEntities(db, "", DXF_FIND_PREVIOUS), nullptr);

    CDxfDrawing d;
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.MakeUniqueBlockName('U'), "*U");
    DxfBlockRecord u;
    u.name = "*U";
    d.AddBlock(u);
    EXPECT_EQ(d.MakeUniqueBlockName('U'), "*U1");
    u.name = "*U1";
    d.AddBlock(u);
    EXPECT_EQ(d.MakeUniqueBlockName('U'), "*U2");
}
