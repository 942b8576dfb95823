#include "cam/hotwire/FileImporters.h"
#include "exchange/hpgl/CHpglReader.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"

#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>

namespace fs = std::filesystem;

namespace {

// The drawings of tests/data/dxf/import_fixtures.py, made with ezdxf; empty
// when ezdxf is not installed.
fs::path MakeDxfFixtures()
{
    const fs::path dir = TestHome() / "import";
    fs::create_directories(dir);
    const std::string command = "/usr/bin/python3 '" + (TestDataFolder() / "dxf" / "import_fixtures.py").string() +
                                "' '" + dir.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? dir : fs::path();
}

// A drawing file with one line from (0, 0) to (1, 0) in a collection whose
// unit scale factor is factor.
fs::path MakeDrawingFile(double factor)
{
    CCadDrawing d;
    d.Attach("", std::make_unique<CQVKCurves>());
    d.GetCurves()->SetUnits("centimeter", "cm", factor);
    d.GetCurves()->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    const fs::path file = TestHome() / "unit.vk1";
    EXPECT_TRUE(d.SaveFile(file.string(), false));
    return file;
}

void WriteText(const fs::path& file, const std::string& text)
{
    std::ofstream(file, std::ios::binary) << text;
}

std::vector<int> MessageIds()
{
    std::vector<int> ids;
    for (const ReportedMessage& m : TestReporter().messages)
        ids.push_back(m.id);
    return ids;
}

class FileImporters : public HotwireTest {
protected:
    void SetUp() override
    {
        HotwireTest::SetUp();
        TestReporter().messages.clear();
        ImportPorts& p = GetImportPorts();
        p = ImportPorts();
        p.chooseFile = [this](const std::string& proposed, const std::string& filter, int index) {
            proposedPaths.push_back(proposed);
            filters.push_back(filter);
            shownIndexes.push_back(index);
            return choice;
        };
        p.filterElements = [this](CQVKCurves&, CQVKCurves& elements, bool regionMode, bool) {
            filterCalls.push_back({elements.GetSize(), regionMode});
            return filterAnswer;
        };
        p.inchMode = [this] { return inch; };
    }
    void TearDown() override
    {
        GetImportPorts() = ImportPorts();
        HotwireTest::TearDown();
    }
    void Choose(const fs::path& file, int index = 2) { choice = ImportFileChoice{file, index}; }

    std::optional<ImportFileChoice> choice;
    std::optional<ImportFilterAnswer> filterAnswer = ImportFilterAnswer{};
    bool inch = false;
    std::vector<std::string> proposedPaths, filters;
    std::vector<int> shownIndexes;
    std::vector<std::pair<int, bool>> filterCalls;
};

double LengthOf(CCurve& c)
{
    return GetMeasure(c);
}

}  // namespace

// The polyline importer on files of each kind: what it keeps, what it says
// and whether the filter dialog opened.
TEST_F(FileImporters, PolylineImportByFileKind)
{
    const fs::path dxf = MakeDxfFixtures();
    if (dxf.empty())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    struct Case {
        const char* name;
        fs::path file;
        bool inch;
        bool interactive;
        int result;
        double length;  // of the polyline kept
        std::vector<int> messages;
        int filterShownWith;  // element count the filter dialog saw, -1 none
    };
    const Case cases[] = {
        {"millimetre line", dxf / "unit_line.dxf", false, true, 1, 1.0, {}, -1},
        {"inch line", dxf / "unit_line.dxf", true, true, 1, 25.4, {}, -1},
        {"50 lines", dxf / "lines_50.dxf", false, false, 1, 1.49, {}, -1},
        {"51 lines", dxf / "lines_51.dxf", false, false, 1, 1.5, {import_msg::kTooMany}, 51},
        {"two lengths", dxf / "two_lengths.dxf", false, true, 1, 120.0, {import_msg::kKeepLongest}, -1},
        {"two lengths, quiet", dxf / "two_lengths.dxf", false, false, 1, 120.0, {}, -1},
        {"truncated", dxf / "truncated.dxf", false, true, 0, 0.0, {0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReporter().messages.clear();
        filterCalls.clear();
        inch = c.inch;
        Choose(c.file);
        CPolylineImporter importer;
        EXPECT_EQ(importer.ImportFromFile(c.interactive, false), c.result);
        if (c.result != 0) {
            EXPECT_NEAR(LengthOf(importer.Result()), c.length, 1e-9);
        }
        EXPECT_EQ(MessageIds(), c.messages);
        if (c.filterShownWith < 0)
            EXPECT_TRUE(filterCalls.empty());
        else
            EXPECT_EQ(filterCalls, (std::vector<std::pair<int, bool>>{{c.filterShownWith, false}}));
    }
    // The reader says why the truncated file does not read.
    Choose(dxf / "truncated.dxf");
    TestReporter().messages.clear();
    CPolylineImporter importer;
    EXPECT_EQ(importer.ImportFromFile(true, false), 0);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_NE(TestReporter().messages[0].text.find("Error while loading the DXF file!"), std::string::npos);
}

TEST_F(FileImporters, RegionsImportByFileKind)
{
    const fs::path dxf = MakeDxfFixtures();
    if (dxf.empty())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    struct Case {
        const char* name;
        fs::path file;
        bool interactive;
        int result;
        std::vector<double> areas;  // of the parts, in their order
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"two squares, largest first", dxf / "squares.dxf", true, 1, {400, 100}, {}},
        {"open lines only", dxf / "two_lengths.dxf", true, 0, {}, {import_msg::kNoParts}},
        {"truncated", dxf / "truncated.dxf", true, 0, {}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestReporter().messages.clear();
        Choose(c.file);
        CRegionsImporter importer;
        EXPECT_EQ(importer.ImportFromFile(c.interactive, false), c.result);
        std::vector<double> areas;
        for (int i = 0; c.result != 0 && i < importer.ResultCurves().GetSize(); ++i) {
            CCurve& part = *importer.ResultCurves().GetAt(i);
            areas.push_back(std::round(std::fabs(CCurve::GetPathArea(part.GetPath(1), true))));
        }
        EXPECT_EQ(areas, c.areas);
        EXPECT_EQ(MessageIds(), c.messages);
    }
}

// A drawing file arrives in millimetres whatever its unit; HPGL plots in
// their plotter units; files of no known kind, and a file dialog cancelled,
// give nothing without a word.
TEST_F(FileImporters, DrawingFilesPlotsAndOtherKinds)
{
    Choose(MakeDrawingFile(10.0), 4);
    CPolylineImporter lines;
    ASSERT_EQ(lines.ImportFromFile(false, false), 1);
    EXPECT_NEAR(LengthOf(lines.Result()), 10.0, 1e-9);
    CQVKCurves& source = *lines.Source().GetCurves();
    EXPECT_EQ(source.unitFactor, 1.0);
    EXPECT_EQ(source.unitName, "millimeter");
    EXPECT_EQ(source.unitAbbrev, "mm");
    EXPECT_NEAR(lines.Source().extents.Width(), 10.0, 1e-9);

    const fs::path plot = "/usr/share/doc/hp2xx/hp-tests/miter.hp";
    if (fs::exists(plot)) {
        // Five pen-down runs in plotter units (40 a millimetre); the longest
        // goes from (4000, 3000) to (3500, 2500) and back to (4000, 2000).
        const fs::path copy = TestHome() / "miter.plt";
        fs::copy_file(plot, copy);
        Choose(copy, 5);
        TestReporter().messages.clear();
        ASSERT_EQ(lines.ImportFromFile(true, false), 1);
        EXPECT_NEAR(LengthOf(lines.Result()), 2 * std::hypot(12.5, 12.5), 1e-9);
        ASSERT_EQ(MessageIds(), std::vector<int>{import_msg::kKeepLongest});
        EXPECT_EQ(TestReporter().messages[0].text, "I found 5 Polylines, I keep only the longest one.");
    }

    struct Quiet {
        const char* name;
        const char* file;
        const char* text;
    };
    for (const Quiet& q : {Quiet{"text", "notes.txt", "hello"}, Quiet{"data", "points.dat", "1 2\n3 4\n"}}) {
        SCOPED_TRACE(q.name);
        WriteText(TestHome() / q.file, q.text);
        Choose(TestHome() / q.file, 1);
        TestReporter().messages.clear();
        CRegionsImporter regions;
        EXPECT_EQ(regions.ImportFromFile(true, false), 0);
        EXPECT_TRUE(TestReporter().messages.empty());
    }
}

// A plot cut short keeps what was read before the cut; one cut before any
// stroke has no polyline, and a plot that cannot be read is reported by the
// reader. Each gives 0.
TEST_F(FileImporters, BadPlotFiles)
{
    WriteText(TestHome() / "cut.plt", "IN;SP1;PU0,0;PD");
    fs::create_directories(TestHome() / "folder.plt");
    struct Case {
        const char* name;
        const char* file;
        std::vector<int> messages;
    };
    for (const Case& c :
         {Case{"cut before a stroke", "cut.plt", {import_msg::kNoPolylines}}, Case{"unreadable", "folder.plt", {}}}) {
        SCOPED_TRACE(c.name);
        Choose(TestHome() / c.file, 5);
        TestReporter().messages.clear();
        CPolylineImporter importer;
        EXPECT_EQ(importer.ImportFromFile(true, false), 0);
        if (c.messages.empty())
            EXPECT_EQ(TestReporter().messages.size(), 1u);  // the reader's own
        else
            EXPECT_EQ(MessageIds(), c.messages);
    }
}

// A DXF block that holds only an insert of itself is exploded down to the
// depth limit, not for ever: both importers end, and the longest polyline is
// the line drawn outside the block.
TEST_F(FileImporters, SelfInsertingBlockEnds)
{
    WriteText(TestHome() / "self.dxf", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nSELF\n10\n0\n20\n0\n"
                                       "0\nINSERT\n2\nSELF\n10\n1\n20\n0\n0\nENDBLK\n0\nENDSEC\n"
                                       "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n0\n20\n0\n11\n100\n21\n0\n"
                                       "0\nINSERT\n2\nSELF\n10\n0\n20\n10\n0\nENDSEC\n0\nEOF\n");
    Choose(TestHome() / "self.dxf", static_cast<int>(ImportFilter::DxfR12));
    CPolylineImporter lines;
    ASSERT_EQ(lines.ImportFromFile(false, false), 1);
    EXPECT_NEAR(LengthOf(lines.Result()), 100.0, 1e-9);
    CRegionsImporter regions;
    EXPECT_EQ(regions.ImportFromFile(false, false), 0);
}

// The filter index and the path chosen last (kept for the whole run) are
// proposed again; a cancelled
// dialog stores nothing. A DWG file without the converter says so and gives
// 0; a DXF under the "DXF file" filter is read as it is after saying so, and
// under "DXF R12 file" the converter is never asked.
TEST_F(FileImporters, FileDialogAndConverter)
{
    const IniFilePath store;
    CRegionsImporter importer;
    choice.reset();
    EXPECT_EQ(importer.ImportFromFile(true, false), 0);
    EXPECT_EQ(shownIndexes, std::vector<int>{1});
    EXPECT_EQ(store.IniReadInt(CRegionsImporter::kSection, "IndFilter", -1), -1);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0], std::string("DXF file (*.dxf)|*.dxf|DXF R12 file (*.dxf)|*.dxf|DWG file (*.dwg)|*.dwg|"
                                      "VK1 Varnok file (*.vk1)|*.vk1|Plt-Hpgl file (*.plt;*.hpg;*.hpgl)|*.plt; "
                                      "*.hpg;*.hpgl|GIF file (*.gif)|*.gif|Bitmap file (*.bmp)|*.bmp|TIF file "
                                      "(*.tif)|*.tif|PCX file (*.pcx)|*.pcx|PNG file (*.png)|*.png|TGA file(*.tga)|"
                                      "*.tga|JPEG file(*.jpg)|*.jpg||"));

    std::vector<fs::path> converted;
    GetImportPorts().convertToR12 = [&](const fs::path& f) -> std::optional<fs::path> {
        converted.push_back(f);
        return std::nullopt;
    };
    const fs::path dwg = TestHome() / "part.dwg";
    WriteText(dwg, "AC1032");
    Choose(dwg, 3);
    TestReporter().messages.clear();
    EXPECT_EQ(importer.ImportFromFile(true, false), 0);
    EXPECT_EQ(MessageIds(), std::vector<int>{import_msg::kNoConverter});
    EXPECT_EQ(TestReporter().messages[0].text, "Impossible to find/run the ODA Converter");
    EXPECT_EQ(store.IniReadInt(CRegionsImporter::kSection, "IndFilter", -1), 3);
    EXPECT_EQ(shownIndexes.back(), 1);

    const fs::path dxf = MakeDxfFixtures();
    if (dxf.empty())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    converted.clear();
    Choose(dxf / "squares.dxf", 2);
    TestReporter().messages.clear();
    EXPECT_EQ(importer.ImportFromFile(true, false), 1);
    EXPECT_TRUE(converted.empty());
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_EQ(proposedPaths.back(), dwg.string());
    EXPECT_EQ(shownIndexes.back(), 3);

    Choose(dxf / "squares.dxf", 1);
    EXPECT_EQ(importer.ImportFromFile(true, false), 1);
    EXPECT_EQ(converted, std::vector<fs::path>{dxf / "squares.dxf"});
    ASSERT_EQ(MessageIds(), std::vector<int>{import_msg::kNoConverter});
    EXPECT_EQ(TestReporter().messages[0].text,
              "Impossible to find/run the ODA Converter\nI'll try to read the DXF file as a R12 version");
    EXPECT_EQ(importer.ResultCurves().GetSize(), 2);
}

// The filter dialog cancelled gives 0; its manual-fix answer hands the kept
// elements back in the source drawing, drawn to stand out.
TEST_F(FileImporters, FilterDialogAnswers)
{
    const fs::path dxf = MakeDxfFixtures();
    if (dxf.empty())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    GetImportPorts().alwaysFilter = [] { return true; };
    Choose(dxf / "squares.dxf");
    CRegionsImporter importer;
    filterAnswer.reset();
    EXPECT_EQ(importer.ImportFromFile(true, false), 0);
    EXPECT_EQ(filterCalls, (std::vector<std::pair<int, bool>>{{2, true}}));
    EXPECT_TRUE(TestReporter().messages.empty());  // the option shows it without a word

    filterAnswer = ImportFilterAnswer{true, 2.0};
    EXPECT_EQ(importer.ImportFromFile(true, false), 1);
    EXPECT_TRUE(importer.ManualFix());
    CQVKCurves& source = *importer.Source().GetCurves();
    ASSERT_EQ(source.GetSize(), 4);
    // The file's two squares scaled by the dialog's factor, then the kept two.
    EXPECT_NEAR(source.GetAt(1)->GetExtents().Width(), 40.0, 1e-9);
    for (int i = 2; i < 4; ++i) {
        CCurve& kept = *source.GetAt(i);
        EXPECT_EQ(kept.color, CFileImporterBase::kManualFixColour);
        EXPECT_EQ(kept.linePattern, CFileImporterBase::kManualFixPattern);
        EXPECT_EQ(kept.lineweight, CFileImporterBase::kManualFixLineweight);
    }
}

// A plot's closed pen runs are parts; quiet imports do not sort them.
TEST_F(FileImporters, PlotOfSquaresGivesParts)
{
    WriteText(TestHome() / "squares.plt",
              "IN;SP1;PU0,0;PD400,0,400,400,0,400,0,0;PU800,0;PD1600,0,1600,800,800,800,800,0;PU;\n");
    Choose(TestHome() / "squares.plt", 5);
    CRegionsImporter importer;
    ASSERT_EQ(importer.ImportFromFile(false, false), 1);
    ASSERT_EQ(importer.ResultCurves().GetSize(), 2);
    std::multiset<double> widths;
    for (int i = 0; i < 2; ++i)
        widths.insert(importer.ResultCurves().GetAt(i)->GetExtents().Width());
    EXPECT_EQ(widths, (std::multiset<double>{10.0, 20.0}));
    EXPECT_TRUE(TestReporter().messages.empty());
}

// A scan the user chose to fix by hand: both importers leave the traced
// curves in the source drawing, which is what the fixing opens.
TEST_F(FileImporters, ScanFixedByHandLeavesTheTracedCurvesInTheSource)
{
    Choose(TestHome() / "scan.png", 10);
    ImportPorts& p = GetImportPorts();
    p.showTraceDialog = [] { return true; };
    p.trace = [](const fs::path&, bool, bool, bool showDialog, CQVKCurves& target) {
        EXPECT_TRUE(showDialog);
        target.RemoveAllCurves();
        target.AddNewCurve(nullptr)->MakeCircle(0, 0, 5);
        return std::optional<ImportTraceAnswer>(ImportTraceAnswer{true});
    };
    CPolylineImporter polyline;
    EXPECT_EQ(polyline.ImportFromFile(true, false), 1);
    EXPECT_TRUE(polyline.ManualFix());
    EXPECT_EQ(polyline.Source().GetCurves()->GetSize(), 1);
    CRegionsImporter regions;
    EXPECT_EQ(regions.ImportFromFile(true, false), 1);
    EXPECT_TRUE(regions.ManualFix());
    EXPECT_EQ(regions.Source().GetCurves()->GetSize(), 1);
    EXPECT_TRUE(filterCalls.empty());
}

// A plot with a label of 100 KiB: the reader cuts it to its bound and says so, so
// that the import turns no more than that many letters into parts.
TEST_F(FileImporters, PlotWithAHugeLabelIsCutAndSaidSo)
{
    WriteText(TestHome() / "label.plt", "IN;SP1;PU100,100;LB" + std::string(100 * 1024, 'I') + "\x03;\n");
    Choose(TestHome() / "label.plt", 5);
    CRegionsImporter importer;
    importer.ImportFromFile(false, false);
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages[0].text,
              "1 label(s) of the plot file were longer than 256 characters and were cut there.");
    EXPECT_LE(importer.ResultCurves().GetSize(), static_cast<int>(CHpglReader::kMaxLabelLength));
}
