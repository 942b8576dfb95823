// What an open of a DXF file passes over is said once, by reason (layers
// off or frozen, kinds not read, inserts of empty blocks, numbers that do not
// read); a layer that does not plot is read; tables grow as the file needs;
// a damaged file says what failed and where; names and texts outside
// Windows-1252 go out in a code page the header names, and come back.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/styles/CLayerTable.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfExport.h"
#include "exchange/dxf/DxfFile.h"
#include "exchange/dxf/DxfImport.h"
#include "tests/exchange/dxf/DxfTestSupport.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

using namespace dxfx;

namespace {

namespace fs = std::filesystem;

fs::path Fixture(const char* name)
{
    return PassOverFixtures() / name;
}

std::string LayerOf(const CQVKCurves& c, const CCurve& e)
{
    const CLayer* l = const_cast<CQVKCurves&>(c).GetLayerTable()->GetLayer(e.GetLayer());
    return l ? l->name : "?";
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

CPoint2D End(const CCurve& e, int which)
{
    CPoint2D p;
    const_cast<CCurve&>(e).GetEndPoint(which, p);
    return p;
}

bool LoadBytes(DxfDatabase& db, const std::string& bytes, std::string* why)
{
    return DxfLoadMemory(db, 0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), nullptr, why);
}

}  // namespace

TEST(DxfPassedOver, LayerStatesAndTheReport)
{
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    DxfDatabase db;
    ASSERT_TRUE(DxfLoadFile(db, 0, Fixture("layer_states.dxf")));
    // The plot flag (290) is no on flag: only the colour's sign turns a layer off.
    const struct {
        const char* name;
        int on;
        int frozen;
    } layers[] = {{"NORMAL", 1, 0}, {"OFF", 0, 0}, {"FROZEN", 1, 1}, {"NOPLOT", 1, 0}};
    for (const auto& l : layers) {
        SCOPED_TRACE(l.name);
        const DxfLayerRecord* r = DxfLayerByName(db, l.name);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->on, l.on);
        EXPECT_EQ(r->flags & 1, l.frozen);
    }

    TestReporter().messages.clear();
    auto curves = DxfImportDrawing(Fixture("layer_states.dxf"), nullptr, false);
    ASSERT_NE(curves, nullptr);
    std::vector<std::string> on;
    for (int i = 0; i < curves->GetSize(); ++i)
        on.push_back(LayerOf(*curves, *curves->GetAt(i)));
    EXPECT_EQ(on, (std::vector<std::string>{"NORMAL", "NOPLOT"}));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_DXF_PASSED_OVER);
    EXPECT_EQ(Lines(TestReporter().messages[0].text),
              (std::vector<std::string>{"The drawing is open, but 2 of its entities were passed over:",
                                        "1 on layers that are off", "1 on frozen layers"}));
}

// Entities whose numbers do not read are passed over and counted, never
// placed at the origin; kinds the reader does not take are counted by name;
// an insert of a block with nothing readable counts too.
TEST(DxfPassedOver, BadNumbersUnsupportedKindsAndEmptyBlocks)
{
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    const struct {
        const char* file;
        std::vector<std::string> kinds;  // the entities the drawing gets
        std::vector<std::string> report;
    } cases[] = {
        {"bad_numbers.dxf",
         {"line 1 1 2 2"},
         {"The drawing is open, but 3 of its entities were passed over:",
          "3 with a coordinate that is not a number, not finite or out of range"}},
        {"out_of_range.dxf",
         {"line 1 1 2 2"},
         {"The drawing is open, but 1 of its entities were passed over:",
          "1 with a coordinate that is not a number, not finite or out of range"}},
        {"unsupported.dxf",
         {"line 0 0 1 1", "insert TAGGED"},
         {"The drawing is open, but 8 of its entities were passed over:",
          "7 of kinds that are not read (ATTDEF 3, ATTRIB 2, WIPEOUT 2)", "1 inserts of blocks with nothing readable"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TestReporter().messages.clear();
        auto curves = DxfImportDrawing(Fixture(c.file), nullptr, false);
        ASSERT_NE(curves, nullptr);
        std::vector<std::string> kinds;
        for (int i = 0; i < curves->GetSize(); ++i) {
            const CCurve& e = *curves->GetAt(i);
            if (e.GetKind() == CurveKind::Line) {
                const CPoint2D a = End(e, 0), b = End(e, 1);
                std::ostringstream s;
                s << "line " << a.x << " " << a.y << " " << b.x << " " << b.y;
                kinds.push_back(s.str());
            } else if (const CInsertData* ins = GetInsertData(e)) {
                kinds.push_back("insert " + ins->blockName);
            } else {
                kinds.push_back("other");
            }
        }
        EXPECT_EQ(kinds, c.kinds);
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(Lines(TestReporter().messages[0].text), c.report);
    }
}

// Hand-written values: every real of an entity that does not read passes the
// entity over; the one after it is read.
TEST(DxfPassedOver, NumbersThatDoNotRead)
{
    const char* values[] = {"abc", "nan", "-nan", "inf", "1e400", "-1e400", "1e13", "-2e12", ""};
    for (const char* v : values) {
        SCOPED_TRACE(v);
        const std::string text = std::string("0\nSECTION\n2\nENTITIES\n0\nCIRCLE\n8\nA\n10\n") + v +
                                 "\n20\n0\n40\n1\n0\nLINE\n8\nA\n10\n1\n20\n2\n11\n3\n21\n4\n0\nENDSEC\n0\nEOF\n";
        DxfDatabase db;
        ASSERT_TRUE(LoadBytes(db, text, nullptr));
        ASSERT_EQ(db.model_space.entities.size(), 1u);
        EXPECT_EQ(db.model_space.entities[0].header.kind, DxfEntityKind::Line);
        EXPECT_EQ(db.passed_over.Of(DxfPassReason::BadNumber), 1);
    }
    // At the edge of the stored range the entity is read.
    DxfDatabase db;
    ASSERT_TRUE(LoadBytes(db, "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1e12\n20\n-1e12\n0\nENDSEC\n0\nEOF\n", nullptr));
    EXPECT_EQ(db.model_space.entities.size(), 1u);
    EXPECT_EQ(db.passed_over.Total(), 0);
}

// Drawings with more layers and blocks than any fixed table held: every
// entity on its own layer, every insert present, through open, a save as a
// drawing file, a second open and an export.
TEST(DxfTables, ManyLayersAndBlocksThroughOpenSaveReopenAndExport)
{
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    const fs::path dxf = TestHome() / "many_tables.dxf";
    fs::copy_file(Fixture("many_tables.dxf"), dxf, fs::copy_options::overwrite_existing);
    CCadDrawing drawing;
    std::string path = dxf.string();
    TestReporter().messages.clear();
    ASSERT_EQ(LoadDxfFile(drawing, path, true), 1);
    EXPECT_TRUE(TestReporter().messages.empty());

    auto check = [](const CQVKCurves& c) {
        int lines = 0, inserts = 0;
        std::set<std::string> blocks;
        for (int i = 0; i < c.GetSize(); ++i) {
            const CCurve& e = *c.GetAt(i);
            if (e.GetKind() == CurveKind::Line) {
                char name[8];
                std::snprintf(name, sizeof name, "L%03d", static_cast<int>(End(e, 0).x + 0.5));
                EXPECT_EQ(LayerOf(c, e), name);
                ++lines;
            } else if (const CInsertData* ins = GetInsertData(e)) {
                ++inserts;
                blocks.insert(ins->blockName);
                const CBlockDef* def = c.GetBlockTable()->Find(ins->blockName);
                ASSERT_NE(def, nullptr) << ins->blockName;
                EXPECT_EQ(def->entities->GetSize(), 1) << ins->blockName;
            }
        }
        EXPECT_EQ(lines, 300);
        EXPECT_EQ(inserts, 3000);
        EXPECT_EQ(blocks.size(), 3000u);
        EXPECT_EQ(c.GetSize(), 3300);
    };
    {
        SCOPED_TRACE("opened");
        check(*drawing.GetCurves());
    }
    const fs::path vk1 = TestHome() / "many_tables.vk1";
    ASSERT_TRUE(drawing.SaveFile(vk1.string(), false));
    CCadDrawing again;
    ASSERT_NE(again.LoadFile(vk1.string()), 0);
    {
        SCOPED_TRACE("reopened");
        check(*again.GetCurves());
    }

    const fs::path out = TestHome() / "many_tables_out.dxf";
    DxfExportOptions options;
    options.arrows_file = DxfDefaultArrowsFile();
    ASSERT_TRUE(DxfExportCurves(*again.GetCurves(), out, options));
    DxfDatabase back;
    ASSERT_TRUE(DxfLoadFile(back, 0, out));
    int lines = 0, inserts = 0;
    for (const DxfEntity& e : back.model_space.entities) {
        if (e.header.kind == DxfEntityKind::Line) {
            ++lines;
            const auto& d = std::get<DxfLineData>(e.data);
            char name[8];
            std::snprintf(name, sizeof name, "L%03d", static_cast<int>(d.start.x + 0.5));
            const DxfLayerRecord* l = DxfLayerByHandle(back, e.header.layer);
            ASSERT_NE(l, nullptr);
            EXPECT_EQ(l->name, name);
        } else if (e.header.kind == DxfEntityKind::Insert) {
            const auto& d = std::get<DxfInsertData>(e.data);
            const DxfBlock* b = DxfBlockByHandle(back, d.block);
            ASSERT_NE(b, nullptr) << d.block_name;
            EXPECT_EQ(b->entities.entities.size(), 1u) << d.block_name;
            ++inserts;
        }
    }
    EXPECT_EQ(lines, 300);
    EXPECT_EQ(inserts, 3000);
    EXPECT_GE(back.layers.size(), 300u);
    EXPECT_GE(back.blocks.size(), 3000u);
    std::string audit;
    EXPECT_TRUE(run_python(quote(TestDataFolder() / "dxf" / "audit_written.py") + " " + quote(out), &audit)) << audit;
    EXPECT_EQ(audit.substr(0, audit.find('\n')), "errors 0 fixes 0") << audit.substr(0, 2000);
}

// A damaged file keeps the old message and says on a second line what the
// reader expected and on which line of the file; binary DXF says it is not
// read. The drawing in memory stays as it was.
TEST(DxfDamaged, TheMessageSaysWhatFailedAndWhere)
{
    const struct {
        const char* what;
        std::string bytes;
        std::string why;
    } cases[] = {
        {"code that is no integer", "0\nSECTION\n2\nENTITIES\nX\nLINE\n0\nENDSEC\n0\nEOF\n",
         "Line 5: a group code (a whole number) expected."},
        {"no section name", "0\nSECTION\n8\nENTITIES\n0\nENDSEC\n0\nEOF\n",
         "Line 3: a section name (group 2) expected."},
        {"entities cut short", "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nA\n10\n1\n",
         "Line 11: the end of the ENTITIES section (ENDSEC) expected."},
        {"block cut short", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n",
         "Line 13: the end of the block (ENDBLK) expected."},
        {"no section", "0\nLINE\n0\nEOF\n", "Line 3: a section (0 SECTION) expected."},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0\0SECTION\0\2ENTITIES\0", 42),
         "Binary DXF is not read: save the drawing as text (ASCII) DXF."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Line ends of every kind count the same.
        for (const char* end : {"\n", "\r\n", "\r"}) {
            DxfDatabase db;
            std::string why;
            EXPECT_FALSE(LoadBytes(db, std::string(c.what) == "binary" ? c.bytes : WithLineEnds(c.bytes, end), &why));
            EXPECT_EQ(why, c.why);
            EXPECT_TRUE(db.model_space.entities.empty());
        }
    }
}

// A load the user stops fails with no reason of the file's.
TEST(DxfDamaged, AStopNamesNoFault)
{
    class Stop final : public DxfProgressSink {
    public:
        void Progress(int) override {}
        bool Cancelled() override { return true; }
    } stop;
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n1\n0\nPOINT\n10\n2\n20\n2\n"
                             "0\nENDSEC\n0\nEOF\n";
    DxfDatabase db;
    std::string why = "unset";
    EXPECT_FALSE(DxfLoadMemory(db, 0, reinterpret_cast<const uint8_t*>(text.data()), text.size(), &stop, &why));
    EXPECT_EQ(why, "");
    EXPECT_TRUE(db.model_space.entities.empty());
}

TEST(DxfDamaged, TruncatedAndBinaryFilesOpenNothing)
{
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    CCadDrawing drawing;
    auto curves = std::make_unique<CQVKCurves>();
    curves->AddNewCurve(nullptr)->MakeCircle(0, 0, 1);
    drawing.Attach("keep.vk1", std::move(curves));
    for (const char* name : {"truncated.dxf", "binary.dxf"}) {
        SCOPED_TRACE(name);
        TestReporter().messages.clear();
        std::string path = Fixture(name).string();
        EXPECT_EQ(LoadDxfFile(drawing, path, true), 0);
        EXPECT_EQ(path, Fixture(name).string());
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        const std::vector<std::string> lines = Lines(TestReporter().messages[0].text);
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], "Error while loading the DXF file!");
        if (std::string(name) == "binary.dxf")
            EXPECT_EQ(lines[1], "Binary DXF is not read: save the drawing as text (ASCII) DXF.");
        else
            EXPECT_EQ(lines[1].rfind("Line ", 0), 0u) << lines[1];
        ASSERT_EQ(drawing.GetCurves()->GetSize(), 1);
        EXPECT_EQ(drawing.GetCurves()->GetAt(0)->GetKind(), CurveKind::Circle);
    }
}

// An ENDSEC inside ENTITIES that another entity follows is no end: the read
// goes on to the section's real end.
TEST(DxfReader, StrayEndOfSectionReadsOn)
{
    const std::string text = "0\nSECTION\n2\nENTITIES\n0\nPOINT\n10\n1\n20\n1\n0\nENDSEC\n0\nPOINT\n10\n2\n20\n2\n"
                             "0\nENDSEC\n0\nSECTION\n2\nOBJECTS\n0\nENDSEC\n0\nEOF\n";
    DxfDatabase db;
    ASSERT_TRUE(LoadBytes(db, text, nullptr));
    EXPECT_EQ(db.model_space.entities.size(), 2u);
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    DxfDatabase file;
    ASSERT_TRUE(DxfLoadFile(file, 0, Fixture("stray_endsec.dxf")));
    EXPECT_EQ(file.model_space.entities.size(), 3u);
}

// Names and texts outside Windows-1252: the export names its code page in
// the header and writes what the page lacks as "\U+XXXX"; ezdxf reads the
// file (not in its recover mode) with the same names and texts, and our
// reader does too. Names that differ only in such characters stay apart.
TEST(DxfCodePage, NamesAndTextsOutsideWindows1252GoOutAndComeBack)
{
    const struct {
        const char* what;
        std::vector<std::string> layers;
        std::vector<std::string> texts;
        const char* code_page;
        bool audit_clean;  // every name in the code page itself
    } cases[] = {
        {"Korean", {"레이어", "도면층1", "도면층2", "치수"}, {"한국어 텍스트", "도면 번호 1"}, "ANSI_949", true},
        {"Chinese", {"图层", "中文层1", "中文层2", "尺寸"}, {"中文文本", "图纸编号 1"}, "ANSI_936", true},
        {"Korean and Chinese", {"레이어", "图层", "中文", "치수"}, {"한국어", "中文文本"}, "ANSI_949", false},
        {"Western", {"Straße", "Œuvre"}, {"Größe ± 0,5 €", "a\\U+0041 stays"}, "ANSI_1252", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CQVKCurves curves;
        curves.GetLayerTable()->AddLayer(CLayer("0"), false);
        int y = 0;
        for (const std::string& name : c.layers) {
            const int16_t layer = static_cast<int16_t>(curves.GetLayerTable()->AddLayer(CLayer(name), false));
            curves.GetAt(curves.AddCurveWithStyle(layer, -1, -1, -1, 1.0, nullptr))
                ->MakeSegment(CPoint2D(0, y), CPoint2D(10, y), CurveKind::Line);
            ++y;
        }
        for (const std::string& t : c.texts) {
            CCurve* text = curves.GetAt(curves.AddCurveWithStyle(0, 7, -1, -1, 1.0, nullptr));
            auto data = std::make_unique<CTextData>();
            data->content = t;
            data->insertPoint = CPoint2D(0, y++);
            data->style.name = "Standard";
            data->style.height = 3.0f;
            text->record = std::move(data);
            text->kind = CurveKind::Text;
        }
        const fs::path out = TestHome() / "names.dxf";
        ASSERT_TRUE(DxfExportCurves(curves, out, DxfExportOptions()));
        const std::string bytes = ReadBytes(out);
        EXPECT_NE(bytes.find(std::string("$DWGCODEPAGE\r\n3\r\n") + c.code_page + "\r\n"), std::string::npos);

        // Our reader: the same names and texts.
        DxfDatabase back;
        ASSERT_TRUE(DxfLoadFile(back, 0, out));
        std::set<std::string> layers;
        for (const DxfLayerRecord& l : back.layers)
            layers.insert(l.name);
        for (const std::string& name : c.layers)
            EXPECT_TRUE(layers.count(name)) << name;
        std::vector<std::string> texts;
        for (const DxfEntity& e : back.model_space.entities)
            if (e.header.kind == DxfEntityKind::Text)
                texts.push_back(std::get<DxfBoxed<DxfTextData>>(e.data)->text);
        EXPECT_EQ(texts, c.texts);

        if (!have_ezdxf())
            continue;
        std::string listing;
        ASSERT_TRUE(run_python(quote(TestDataFolder() / "dxf" / "names_written.py") + " " + quote(out), &listing))
            << listing;
        const std::vector<std::string> lines = Lines(listing);
        ASSERT_GE(lines.size(), 2u) << listing;
        EXPECT_EQ(lines[0], std::string("codepage ") + c.code_page);
        if (c.audit_clean) {
            EXPECT_EQ(lines[1], "errors 0") << listing;
        }
        for (const std::string& name : c.layers)
            EXPECT_NE(std::find(lines.begin(), lines.end(), "layer " + name), lines.end()) << name << "\n" << listing;
        std::vector<std::string> ez_texts;
        for (const std::string& l : lines)
            if (l.rfind("text ", 0) == 0)
                ez_texts.push_back(l.substr(5));
        EXPECT_EQ(ez_texts, c.texts) << listing;
    }
}

// A file of a release before 2007 is read in the code page its header names;
// "\U+XXXX" escapes are decoded in names and texts (a pair of surrogate codes
// gives one character, a lone one stays as written).
TEST(DxfCodePage, FilesReadInTheCodePageTheirHeaderNames)
{
    const struct {
        const char* what;
        std::string header;
        std::string name;  // the file's bytes
        std::string text;
        std::string want_name;
        std::string want_text;
    } cases[] = {
        {"Chinese", "9\n$DWGCODEPAGE\n3\nANSI_936\n", "\xCD\xBC\xB2\xE3", "\xD6\xD0\xCE\xC4", "图层", "中文"},
        {"Korean", "9\n$DWGCODEPAGE\n3\nANSI_949\n", "\xB7\xB9\xC0\xCC\xBE\xEE", "abc", "레이어", "abc"},
        {"Western", "9\n$DWGCODEPAGE\n3\nANSI_1252\n", "Gr\xFC\xDF", "\x80 5", "Grüß", "€ 5"},
        {"no code page", "", "Gr\xFC\xDF", "x", "Grüß", "x"},
        {"escapes", "9\n$DWGCODEPAGE\n3\nANSI_1252\n", "\\U+B808\\U+C774\\U+C5B4",
         "\\U+4E2D\\U+D83D\\U+DE00 \\U+D800 \\U+005CU+0041", "레이어", "中😀 \\U+D800 \\U+0041"},
        {"release 2007", "9\n$ACADVER\n1\nAC1021\n9\n$DWGCODEPAGE\n3\nANSI_1252\n", "图层", "中文", "图层", "中文"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "0\nSECTION\n2\nHEADER\n" + c.header +
                                 "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nTEXT\n8\n" + c.name +
                                 "\n10\n0\n20\n0\n40\n1\n1\n" + c.text + "\n0\nENDSEC\n0\nEOF\n";
        DxfDatabase db;
        ASSERT_TRUE(LoadBytes(db, text, nullptr));
        ASSERT_EQ(db.model_space.entities.size(), 1u);
        const DxfLayerRecord* layer = DxfLayerByHandle(db, db.model_space.entities[0].header.layer);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->name, c.want_name);
        EXPECT_EQ(std::get<DxfBoxed<DxfTextData>>(db.model_space.entities[0].data)->text, c.want_text);
    }
}
