// The side formats and the background image through the real view: the
// entries chosen in the Insert menu, the file dialogs answered by the test
// reporter, the scale dialog by its own widgets. Written files are checked by
// independent readers (python3-ezdxf, hp2xx) where they are installed.

#include "ui/views/CadMenus.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/CRasterCalibration.h"
#include "exchange/dxf/DxfExport.h"
#include "platform/base/Folders.h"
#include "platform/image/TiffEncoder.h"
#include "tests/ui/views/OpenViewFixture.h"

#include "ui/framework/CDialInputValue.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The shell's exit status is the answer: zero only when the interpreter starts and the import
// succeeds. Both output streams are discarded, so a machine without the package gives no noise in
// the test log.
bool HaveEzdxf()
{
    return std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") == 0;
}

// Each test puts its answers in place first (file names on the reporter, dialog ports, the scale
// timer) and then calls Choose, which runs the command to its end. The results can be checked on
// the next line.
class ViewExchange : public OpenViewTest {
protected:
    // The dialog ports belong to a shared object that outlives the test, and the lambdas put there
    // capture test locals by reference. Left in place, they would dangle in the next test.
    void TearDown() override
    {
        CadViewDialogs& d = GetCadViewDialogs();
        d.backgroundImage = nullptr;
        d.importRegions = nullptr;
        d.importPolyline = nullptr;
    }
    // Chooses the entry from the real menu bar.
    void Choose(const char* text)
    {
        // The bar is built anew for each choice and dies with this call, so the entry must be
        // triggered and its events handled before the function returns.
        QMenuBar bar;
        BuildCadMenus(&bar, [this] { return m_view.get(); });
        QAction* entry = FindAction(bar.actions(), text);
        // A failed ASSERT in this helper leaves only Choose, not the calling test, which then goes
        // on to its own checks.
        ASSERT_NE(entry, nullptr) << text;
        ASSERT_TRUE(entry->isEnabled()) << text;
        entry->trigger();
        QApplication::processEvents();
    }
    CQVKCurves& Curves() { return *m_doc.GetDrawing()->GetCurves(); }
    // GetSize also counts curves that are marked erased but still held in the collection, so tests
    // that mean the visible drawing count with Live.
    int Live()
    {
        int n = 0;
        for (int i = 0; i < Curves().GetSize(); ++i)
            n += Curves().GetAt(i)->IsErased() ? 0 : 1;
        return n;
    }
    // Answers the next scale dialog with value (nothing typed: OK on the default).
    void AnswerScale(const char* value)
    {
        // The timer is queued before the dialog exists and fires once the dialog's own event loop
        // runs, while Choose is still waiting for the command. AnswerScale therefore has to come
        // before Choose. If no dialog opens, the timer fires on an empty screen and the assertion
        // reports it.
        QTimer::singleShot(0, [value] {
            auto* dialog = qobject_cast<CDialInputReal*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (value) {
                // Selecting the default text first makes the typed digits replace it instead of
                // joining it.
                dialog->ValueEdit()->selectAll();
                QTest::keyClicks(dialog->ValueEdit(), value);
            }
            QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
        });
    }
};

// Builds one open polyline of straight pieces: n points give n - 1 segments. The list must not be
// empty, as points[0] is read without a check.
std::unique_ptr<CQVKCurves> OnePolyline(const std::vector<CPoint2D>& points)
{
    auto curves = std::make_unique<CQVKCurves>();
    CCurve* c = curves->AddNewCurve(nullptr);
    c->BeginPolyline(points[0].x, points[0].y);
    for (std::size_t i = 1; i < points.size(); ++i)
        c->AddPoint(points[i].x, points[i].y);
    return curves;
}

// --- DAT ------------------------------------------------------------------------------------------

TEST_F(ViewExchange, DatExportNormalisesOnYesAndAsksNothingAtWidthOne)
{
    struct Case {
        const char* name;
        std::vector<CPoint2D> points;
        bool asked;
        std::string body;  // the point lines after the title and the empty line
    };
    // In the first case x runs from 10 to 30, a width of 20. The start x is taken off and
    // everything is divided by 20: x becomes 0 and 1, y becomes -2/20 = -0.1 and 2/20 = 0.1, so y
    // is scaled but not shifted. The second case already has width 1 and passes through unchanged.
    const std::vector<Case> cases{
        {"width 20", {{10, -2}, {30, 2}}, true, "0.0000000\t-0.1000000\r\n1.0000000\t0.1000000\r\n"},
        {"width 1", {{0, 0}, {1, 0.5}}, false, "0.0000000\t0.0000000\r\n1.0000000\t0.5000000\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(OnePolyline(c.points));
        // The command works on the selection, so the polyline has to be selected before the entry
        // is chosen.
        Curves().GetAt(0)->SetSelected(true, 1);
        const fs::path file = TestHome() / "Profile A.dat";
        TestReporter().chosenSaveFile = file.string();
        // The reporter keeps its messages from one case to the next. Clearing them lets the size
        // below count this case's question alone.
        TestReporter().messages.clear();
        TestReporter().answer = true;
        Choose("Export selected Polyline to DAT file");
        // The title line is the chosen file's name without its extension, here with a blank in it,
        // and not the proposed name.
        EXPECT_EQ(ReadBytes(file), "Profile A\r\n\r\n" + c.body);
        EXPECT_EQ(TestReporter().messages.size(), c.asked ? 1u : 0u);
        EXPECT_EQ(TestReporter().proposedSaveFiles.back(), "Polyline.dat");
        // The drawing keeps its own coordinates.
        CPoint2D start;
        // Normalising must work on a copy of the points: the curve in the drawing still starts at
        // x = 10 in the first case.
        ASSERT_TRUE(Curves().GetAt(0)->GetEndPoint(0, start));
        EXPECT_EQ(start.x, c.points[0].x);
    }
}

TEST_F(ViewExchange, DatExportWritesAnArcAsSeveralPoints)
{
    auto curves = std::make_unique<CQVKCurves>();
    CCurve* c = curves->AddNewCurve(nullptr);
    c->BeginPolyline(0, 0);
    // The three points lie on a circle of radius 10 about (10, 0), and the first equals the
    // polyline's start, so the arc joins on without a gap.
    c->AddArc3(CPoint2D(0, 0), CPoint2D(10, 10), CPoint2D(20, 0));
    Open(std::move(curves));
    Curves().GetAt(0)->SetSelected(true, 1);
    const fs::path file = TestHome() / "arc.dat";
    TestReporter().chosenSaveFile = file.string();
    // Answering no keeps the drawing's coordinates, which is why the end is looked for below as 20
    // and not as 1.
    TestReporter().answer = false;
    Choose("Export selected Polyline to DAT file");
    const std::string text = ReadBytes(file);
    int lines = 0;
    // Counting line ends counts lines. The check below needs at least six: title, empty line and
    // four points. Writing only the arc's two ends would give four.
    for (char ch : text)
        lines += ch == '\n' ? 1 : 0;
    // Title, empty line, the start and more than one point along the arc.
    EXPECT_GT(lines, 2 + 1 + 2) << text;
    EXPECT_NE(text.find("20.0000000\t0.0000000\r\n"), std::string::npos) << text;
}

TEST_F(ViewExchange, DatExportCancelledWritesNothing)
{
    Open(OnePolyline({{0, 0}, {5, 5}}));
    Curves().GetAt(0)->SetSelected(true, 1);
    // An empty file name is how the reporter plays a cancelled save dialog.
    TestReporter().chosenSaveFile.clear();
    Choose("Export selected Polyline to DAT file");
    EXPECT_TRUE(fs::is_empty(TestHome()) || !fs::exists(TestHome() / "Polyline.dat"));
}

TEST_F(ViewExchange, DatImportReadsNumbersAndSkipsTheRest)
{
    struct Case {
        const char* name;
        std::string file;
        const char* scale;  // typed into the scale dialog
        int points;
        double width;  // of the new polyline
    };
    // A profile as xfoil SAVEs it: the name, then x y with blanks.
    const std::string xfoil = "NACA 0012\n     1.000000     0.001260\n     0.500000     0.052940\n"
                              "     0.000000     0.000000\n     0.500000    -0.052940\n     1.000000    -0.001260\n";
    // Widths follow from the x range times the scale. The first file runs from 0.5 to 1.5 with the
    // default left alone, giving 1.0, so the default is 1. The profile runs from 0 to 1 and 200
    // gives 200. A typed 0 does not collapse the curve: the width 0.00001 shows that a tiny factor
    // takes its place.
    const std::vector<Case> cases{
        {"tabs and words", "Wing\r\n\r\n0.5\t0.25\r\nnot numbers\r\n1.5\t0.25\r\n", nullptr, 2, 1.0},
        {"xfoil profile scaled", xfoil, "200", 5, 200.0},
        {"scale 0", "t\n\n0 0\n1 0\n", "0", 2, 0.00001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new empty drawing for each case keeps the count of live curves below at exactly one.
        Open(std::make_unique<CQVKCurves>());
        const fs::path file = TestHome() / "in.dat";
        WriteBytes(file, c.file);
        TestReporter().chosenFile = file.string();
        AnswerScale(c.scale);
        Choose("Import Polyline from DAT file");
        ASSERT_EQ(Live(), 1) << Core().Pane().GetText();
        // The imported polyline is appended, so it is the last entry of the collection.
        CCurve* p = Curves().GetAt(Curves().GetSize() - 1);
        EXPECT_EQ(p->GetKind(), CurveKind::Polyline);
        std::vector<CSegment> segments;
        ASSERT_TRUE(p->GetSegments(segments, false));
        // Segments lie between points, so five points read from the profile show up as four
        // segments.
        EXPECT_EQ(static_cast<int>(segments.size()) + 1, c.points);
        EXPECT_NEAR(p->GetExtents().Width(), c.width, 1e-9);
        EXPECT_TRUE(p->IsSelected());
        EXPECT_NE(Core().Pane().GetText().find("New polyline inserted"), std::string::npos);
        EXPECT_EQ(ReadBytes(file), c.file);
    }
}

TEST_F(ViewExchange, DatImportWithoutPointsAddsNothing)
{
    Open(std::make_unique<CQVKCurves>());
    const fs::path file = TestHome() / "empty.dat";
    WriteBytes(file, "title only\n\nno numbers here\n");
    TestReporter().chosenFile = file.string();
    // AnswerScale is not called here: the file is found to hold no points before the scale is
    // asked. A dialog that did open would have nobody to close it.
    Choose("Import Polyline from DAT file");
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_NE(Core().Pane().GetText().find("Impossible to generate the object"), std::string::npos);
}

// --- regions and polylines read by the import dialogs --------------------------------------------

TEST_F(ViewExchange, ImportedRegionsAndPolylinesTakeTheCurrentLookInOneStep)
{
    Open(std::make_unique<CQVKCurves>());
    // The current settings are given values that all differ from each other, so a field copied
    // into the wrong place shows up. The first five are checked on the region, the last three on
    // the polyline.
    CDrawContext& dc = m_view->ScreenContext();
    dc.currentFillColor = 5;
    dc.currentFillTransparency = 30;
    dc.currentHatchStyle = -1;
    dc.currentHatchAngle = 0.5;
    dc.currentHatchScale = 2.0;
    dc.currentColor = 3;
    dc.currentLinePattern = -2;
    dc.currentLineweight = 25;
    // Plays the result of an import dialog: it fills the collection handed to it and never touches
    // the drawing. The outline is only a local pattern for the region or the copy.
    const auto rectangle = [](CQVKCurves& out, bool region) {
        CCurve outline(0);
        outline.MakeRectangle(CPoint2D(0, 0), 20, 10, 0, 0);
        CCurve* c = out.AddNewCurve(nullptr);
        if (region)
            c->MakeRegionFromCurve(outline);
        else
            c->Copy(outline);
    };
    CadViewDialogs& d = GetCadViewDialogs();

    // Without their dialogs, or cancelled, nothing is added.
    Choose("Import Regions from many file types...");
    EXPECT_NE(Core().Pane().GetText().find("Impossible to apply the command"), std::string::npos);
    // A port that returns false stands for a cancelled dialog.
    d.importRegions = [](CViewCad&, CQVKCurves&) { return false; };
    d.importPolyline = [](CViewCad&, CQVKCurves&) { return false; };
    Choose("Import Regions from many file types...");
    Choose("Import Polylines from many file trypes...");
    // GetSize and not Live is used here, so that not even an erased leftover of a cancelled import
    // passes.
    EXPECT_EQ(Curves().GetSize(), 0);
    EXPECT_FALSE(m_doc.IsModified());

    d.importRegions = [&](CViewCad&, CQVKCurves& out) {
        rectangle(out, true);
        return true;
    };
    Choose("Import Regions from many file types...");
    ASSERT_EQ(Live(), 1);
    EXPECT_TRUE(m_doc.IsModified());
    const CCurve* region = nullptr;
    // The region is searched for by its erased flag and not by a fixed index, since the collection
    // may also hold erased curves.
    for (int i = 0; i < Curves().GetSize(); ++i)
        if (!Curves().GetAt(i)->IsErased())
            region = Curves().GetAt(i);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(GetFillColor(*region), 5);
    EXPECT_EQ(GetFillTransparency(*region), 30);
    EXPECT_EQ(GetHatchStyle(*region), -1);
    EXPECT_DOUBLE_EQ(GetHatchAngle(*region), 0.5);
    EXPECT_DOUBLE_EQ(GetHatchScale(*region), 2.0);

    // Taken after the region import, so that the polyline must be exactly one more entry and sits
    // at this index.
    const int before = Curves().GetSize();
    d.importPolyline = [&](CViewCad&, CQVKCurves& out) {
        rectangle(out, false);
        return true;
    };
    Choose("Import Polylines from many file trypes...");
    ASSERT_EQ(Curves().GetSize(), before + 1);
    const CCurve* polyline = Curves().GetAt(before);
    EXPECT_EQ(polyline->color, 3);
    EXPECT_EQ(polyline->linePattern, -2);
    EXPECT_EQ(polyline->lineweight, 25);
}

// --- DXF R12 and the part library ----------------------------------------------------------------

TEST_F(ViewExchange, DxfR12ExportPassesTheAuditAndCancelWritesNothing)
{
    Open(MakeFixtureCurves());
    const fs::path file = TestHome() / "out.dxf";
    // The same entry is chosen twice, first with the dialog cancelled and then with a name, so the
    // missing file in between proves that the cancel was honoured.
    TestReporter().chosenSaveFile.clear();
    Choose("Export to DXF  r12");
    EXPECT_FALSE(fs::exists(file));
    TestReporter().chosenSaveFile = file.string();
    Choose("Export to DXF  r12");
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(TestReporter().proposedSaveFiles.back(), "file.dxf");
    // All checks that need only the program itself come before this point. The skip leaves the
    // test here, so nothing placed after it runs without the reader.
    if (!HaveEzdxf())
        GTEST_SKIP() << "python3 with ezdxf is not installed";
    // Both paths are put in single quotes because the command goes through a shell and the folders
    // may contain blanks.
    const std::string out = CommandOutput(
        "/usr/bin/python3 '" + (TestDataFolder() / "dxf" / "audit_written.py").string() + "' '" + file.string() + "'");
    EXPECT_EQ(out.substr(0, out.find('\n')), "errors 0 fixes 0") << out;
    // The entity list is compared in order, so the export also has to keep the order of the
    // fixture's curves.
    EXPECT_NE(out.find("entities LINE LINE CIRCLE ARC POLYLINE"), std::string::npos) << out;
}

TEST_F(ViewExchange, DxfR12ImportOfABrokenFileChangesNothing)
{
    Open(std::make_unique<CQVKCurves>());
    const fs::path file = TestHome() / "broken.dxf";
    // The file breaks off inside the LINE: group code 10 should be followed by a coordinate, and
    // the section is never closed. The reader has already begun an entity when it fails, and that
    // half-read line must not reach the drawing.
    WriteBytes(file, "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n");
    TestReporter().chosenFile = file.string();
    Choose("Import from DXF r12");
    EXPECT_EQ(Live(), 0);
    EXPECT_EQ(ReadBytes(file), "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\nnot a number\n");
}

TEST_F(ViewExchange, DxfR12ImportAddsTheFileAndKeepsTheDocumentName)
{
    // The input is written by the export function directly, without a view, so this test depends
    // on the menu for the import only.
    auto written = MakeFixtureCurves();
    const fs::path file = TestHome() / "five.dxf";
    ASSERT_TRUE(DxfExportCurves(*written, file, DxfExportOptions{}));
    Open(std::make_unique<CQVKCurves>());
    // A name is set beforehand so that an import which took over the name of the DXF file would be
    // noticed.
    m_doc.SetPathName((TestHome() / "mine.vk1").string());
    TestReporter().chosenFile = file.string();
    Choose("Import from DXF r12");
    EXPECT_EQ(Live(), 5);
    EXPECT_EQ(m_doc.GetPathName(), (TestHome() / "mine.vk1").string());
}

TEST_F(ViewExchange, PartLibraryMakesABlockOfEveryFile)
{
    // The part has two entities, a line and a circle, which is the count expected in each block
    // definition below.
    auto part = std::make_unique<CQVKCurves>();
    part->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    part->AddNewCurve(nullptr)->MakeCircle(5, 5, 2);
    // The block name drops a leading underscore but keeps inner signs: _Bolt-M6 becomes Bolt-M6,
    // and Plate_2 stays. The description turns each underscore and hyphen into a blank, the
    // leading one included, hence " Bolt M6".
    const std::vector<fs::path> files{TestHome() / "_Bolt-M6.dxf", TestHome() / "Plate_2.dxf"};
    for (const fs::path& f : files)
        ASSERT_TRUE(DxfExportCurves(*part, f, DxfExportOptions{}));
    Open(std::make_unique<CQVKCurves>());
    std::vector<std::string> chosen;
    for (const fs::path& f : files)
        chosen.push_back(f.string());
    // The view's file chooser is replaced by one that returns both paths at once, as a multiple
    // selection would.
    m_view->chooseOpenFiles = [&chosen](const std::string&) { return chosen; };
    Choose("Importa Part library");
    const CBlockTable* blocks = Curves().GetBlockTable();
    ASSERT_NE(blocks, nullptr);
    struct Expected {
        const char* name;
        const char* description;
    };
    for (const Expected& e : {Expected{"Bolt-M6", " Bolt M6"}, Expected{"Plate_2", "Plate 2"}}) {
        SCOPED_TRACE(e.name);
        const CBlockDef* def = blocks->Find(e.name);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(def->name, e.name);
        EXPECT_EQ(def->text1, e.description);
        EXPECT_EQ(def->entities->GetSize(), 2);
    }
    // The library only defines blocks. Nothing is placed in the drawing itself.
    EXPECT_EQ(Live(), 0);
}

// --- HPGL ---------------------------------------------------------------------------------------

TEST_F(ViewExchange, HpglExportDrawsInTheIndependentReaderAndReadsBack)
{
    Open(MakeFixtureCurves());
    const fs::path dir = TestHome() / "plot";
    // The plot gets a folder of its own because the outside reader writes its picture and its log
    // next to the input.
    fs::create_directories(dir);
    TestReporter().chosenSaveFile = (dir / "in.plt").string();
    TestReporter().answer = false;
    Choose("Export to simple Hpgl/Plt");
    ASSERT_TRUE(fs::exists(dir / "in.plt"));

    // Reading back into an empty drawing makes sure that the curves counted below come from the
    // file and not from the export's source.
    Open(std::make_unique<CQVKCurves>());
    TestReporter().chosenFile = (dir / "in.plt").string();
    Choose("Import from simple Hpgl/Plt");
    // Only a lower limit is set, since one entity may come back as several curves.
    EXPECT_GE(Live(), 5);

    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "hp2xx is not installed";
    // After the change of folder the plain names are enough. Error output goes into the same log,
    // so a failure can print what the reader said.
    const std::string cmd = "cd '" + dir.string() + "' && hp2xx -m svg -f out.svg in.plt > log.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadBytes(dir / "log.txt");
    EXPECT_NE(ReadBytes(dir / "log.txt").find("HPGL command(s) ignored: 0"), std::string::npos)
        << ReadBytes(dir / "log.txt");
    EXPECT_NE(ReadBytes(dir / "out.svg").find("<svg"), std::string::npos);
}

// --- the background image -------------------------------------------------------------------------

// A 4 x 3 image in colours (true colour) or in two colours, written as a TIFF of dpi.
fs::path WriteImage(const fs::path& file, double dpi, bool colour)
{
    std::optional<CRgbaBitmap> bitmap = CRgbaBitmap::Create(4, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t v = (x + y) % 2 ? 255 : 0;
            bitmap->Set(x, y,
                        colour ? RgbaPixel{static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), 200, 255}
                               : RgbaPixel{v, v, v, 255});
        }
    // The palette indices are given row by row, 0 for black and 1 for white. They form the same
    // chequered pattern that the loop works out from (x + y) % 2: row 0 is 0 1 0 1 and row 1 is 1
    // 0 1 0.
    const std::vector<uint8_t> bytes =
        colour ? EncodeTiff(*bitmap, dpi)
               : EncodePaletteTiff({0, 1, 0, 1, 1, 0, 1, 0, 0, 1, 0, 1}, 4, 3, {0x000000, 0xffffff}, dpi);
    WriteBytes(file, std::string(bytes.begin(), bytes.end()));
    return file;
}

TEST_F(ViewExchange, BackgroundImageKeepsTheFileAndStoresItsPixelSize)
{
    struct Case {
        const char* name;
        bool colour;
        int sizeChoice;
        double width;  // millimetres, for choice 2
        double pixel;  // the expected millimetres per pixel
    };
    // With size choice 0 the resolution in the file decides: 25.4 mm / 300 = about 0.0847 mm per
    // pixel. With choice 2 the given width is shared among the pixels: 40 mm / 4 = 10 mm.
    const std::vector<Case> cases{
        {"two colours, 300 dpi", false, 0, 0.0, 25.4 / 300},
        {"true colour, 300 dpi", true, 0, 0.0, 25.4 / 300},
        {"width given", true, 2, 40.0, 10.0},
    };
    // The pixel sizes are kept in the data folder's calibration file.
    fs::create_directories(GetDataFolder());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(std::make_unique<CQVKCurves>());
        // Every case writes a file with a different name. The calibration is looked up by path, so
        // a shared name could return the pixel size stored by the case before.
        const fs::path file = WriteImage(TestHome() / (std::string(c.name) + ".tif"), 300, c.colour);
        const std::string before = ReadBytes(file);
        GetCadViewDialogs().backgroundImage = [&](CViewCad&, BackgroundImageChoice& choice) {
            choice.file = file.string();
            choice.sizeChoice = c.sizeChoice;
            choice.width = c.width;
            return true;
        };
        Choose("Add background Image");
        const CCadDrawing& d = *m_doc.GetDrawing();
        EXPECT_EQ(ReadBytes(file), before);
        EXPECT_TRUE(d.rasterImage.has_value());
        EXPECT_FALSE(d.rasterBytes.empty());
        EXPECT_FALSE(d.rasterPalette.empty()) << "stored with a palette of 8 bits at most";
        EXPECT_EQ(d.rasterWidth, 4);
        EXPECT_NEAR(CRasterCalibration().GetPixelDimension(file.string(), -1.0), c.pixel, 1e-8);
        // The frame's width is pixels times pixel size: 4 x 10 = 40 mm in the last case, about
        // 0.339 mm in the others.
        EXPECT_NEAR(d.rasterFrame.right - d.rasterFrame.left, 4 * c.pixel, 1e-6);
        // The intermediate file in the temporary folder must be gone once the image is stored.
        EXPECT_FALSE(fs::exists(GetTempFolder() / "raster.tif"));
    }
}

TEST_F(ViewExchange, BackgroundImageWithoutItsDialogOrOfAnUnreadableFileChangesNothing)
{
    Open(std::make_unique<CQVKCurves>());
    // The port is still empty here, so the entry has no dialog to run and answers in the pane
    // instead.
    Choose("Add background Image");
    EXPECT_NE(Core().Pane().GetText().find("Impossible to apply the command"), std::string::npos);
    const fs::path file = TestHome() / "not an image.png";
    WriteBytes(file, "plain text");
    GetCadViewDialogs().backgroundImage = [&](CViewCad&, BackgroundImageChoice& choice) {
        choice.file = file.string();
        return true;
    };
    Choose("Add background Image");
    // Neither the picture nor its file name may be left behind. A name without an image would be a
    // half-made background.
    EXPECT_FALSE(m_doc.GetDrawing()->rasterImage.has_value());
    EXPECT_TRUE(m_doc.GetDrawing()->rasterFile.empty());
    EXPECT_EQ(ReadBytes(file), "plain text");
}

}  // namespace
