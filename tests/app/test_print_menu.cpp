// File > Print and Print Preview chosen with the mouse in the main window: a
// print area on A4 into the PDF file printer, read back by independent PDF
// readers, and the multi-page preview's grid and zoom.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CMultiPagePreview.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"

#include "app/CMainFrame.h"
#include "tests/app/ShellTestSupport.h"
#include "platform/qt/QtPrinterService.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr int kPrint = 57607;
constexpr int kPreview = 57609;

// The PDF file printer on A4 upright.
PrinterDeviceMode PdfA4()
{
    PrinterDeviceMode mode{};
    SetDeviceModeName(mode, kPdfFilePrinterName);
    using namespace DeviceModeField;
    // The flags tell which values of the mode count; orientation and paper size are marked as set.
    // With them, orientation 1 is upright and paper 9 is A4, the numbers Windows uses in its
    // device modes.
    const uint32_t fields = kOrientationSet | kPaperSizeSet;
    // The mode is a plain block of bytes, so the flags are copied to their offset instead of being
    // written through a cast pointer.
    std::memcpy(mode.data() + kFields, &fields, sizeof fields);
    SetDeviceModeShort(mode, kOrientation, 1);
    SetDeviceModeShort(mode, kPaperSize, 9);
    return mode;
}

// A grey picture (P5) as pdftoppm writes it.
struct Grey {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    // Pixels lie row by row from the top. The widening comes before the multiplication so that the
    // index is not worked out in int. The caller must keep x and y inside the picture.
    uint8_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Takes the text header and then one byte for each pixel, as in a picture with at most 255 grey
// levels. A file that cannot be opened leaves the width at 0, which is what the tests check before
// they use the pixels.
Grey ReadPgm(const fs::path& file)
{
    Grey g;
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> g.width >> g.height >> maxValue;
    // Exactly one white space character parts the header from the data. Left in place, it would
    // become the first pixel and shift the whole picture by one.
    in.get();
    g.pixels.resize(static_cast<std::size_t>(g.width) * g.height);
    in.read(reinterpret_cast<char*>(g.pixels.data()), static_cast<std::streamsize>(g.pixels.size()));
    return g;
}

// Gives each test a shown frame with one new drawing, the Qt printer service and dialog hooks that
// answer without a window. A test adds lines and an active print area, picks a File command with
// the mouse and then looks at the file or the preview. The hooks and the service are program-wide
// and are put back afterwards.
class PrintMenu : public ::testing::Test {
protected:
    void SetUp() override
    {
        static QtPrinterService service;
        m_previousService = GetPrinterService();
        SetPrinterService(&service);
        // Without a default sheet, the FileNew below would stop at the dialog that asks for unit
        // and sheet.
        GetCadProgramState().defaultSheetWidth = 270;
        GetCadProgramState().defaultSheetHeight = 200;
        m_frame.show();
        m_child = m_frame.FileNew();
        ASSERT_NE(m_child, nullptr);
        CadViewDialogs& d = GetCadViewDialogs();
        // Copied before the hooks are replaced. The variable d refers to the program's own set, so
        // the assignments below take effect at once, while m_saved keeps the frame's hooks for
        // TearDown and for the test that wants the real print dialog.
        m_saved = d;
        d.choosePdfFile = [this](CViewCad&, const std::string& proposed) {
            m_proposed = proposed;
            return m_pdf.string();
        };
        // With no dialog hook, Print goes straight on to the output, so most tests need nobody to
        // confirm a page range.
        d.printDialog = nullptr;
        // Shows the preview without a modal loop, so the menu click returns and the test can work
        // the buttons afterwards.
        d.showPreview = [this](CViewCad&, QWidget* preview) {
            m_preview = static_cast<CMultiPagePreview*>(preview);
            preview->show();
        };
    }
    void TearDown() override
    {
        // The pointer clears itself if the preview was already deleted, so it is closed only while
        // it exists.
        if (m_preview)
            m_preview->close();
        GetCadViewDialogs() = m_saved;
        SetPrinterService(m_previousService);
    }
    CViewCad* View() const { return m_child->GetView(); }
    CQVKCurves& Curves() const { return *m_child->GetDocument()->GetDrawing()->GetCurves(); }

    CCurve& AddLine(double x1, double y1, double x2, double y2)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
        c->SetColor(7);
        Curves().RecalcExtents(false);
        return *c;
    }
    // A print area of w x h millimetres about (cx, cy) at 1 : 1 on the PDF file printer, made active.
    CPrintSheetData& AddSheet(double w, double h, double cx, double cy)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        PrintSheetValues v;
        v.paperWidth = w;
        v.paperHeight = h;
        v.centre = CPoint2D(cx, cy);
        MakePrintSheet(*c, Curves(), v);
        // The curve has print data only once MakePrintSheet has turned it into a print area, hence
        // the order. The data is returned by reference, so a test can still change the settings
        // before it prints.
        CPrintSheetData& d = *GetPrintSheetData(*c);
        d.deviceMode = PdfA4();
        // The sheet added last becomes the active one, which is the one that Print uses.
        SetActivePrintSheet(Curves(), c->id);
        return d;
    }
    // Opens File with the mouse and clicks the item.
    void Choose(int id) { shell_test::ChooseCommand(m_frame, {"FileMenu"}, id, {.mustBeEnabled = true}); }
    void Click(const char* button)
    {
        auto* b = m_preview->findChild<QToolButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }

    IPrinterService* m_previousService = nullptr;
    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
    CadViewDialogs m_saved;
    fs::path m_pdf = TestHome() / "printed.pdf";
    std::string m_proposed;
    QPointer<CMultiPagePreview> m_preview;
};

TEST_F(PrintMenu, A500By300AreaPrintsSixA4PagesIntoThePdfFile)
{
    AddLine(0, 0, 500, 300);
    // The area reaches from 0 to 500 and from 0 to 300 around its centre. Even a full sheet of 210
    // x 297 needs three columns for 500 mm and two rows for 300 mm, so 3 x 2 = 6 pages.
    AddSheet(500, 300, 250, 150);
    Choose(kPrint);
    ASSERT_TRUE(fs::exists(m_pdf));
    EXPECT_EQ(fs::path(m_proposed).extension(), ".pdf");
    ASSERT_NO_FATAL_FAILURE(shell_test::ExpectPdfPages(m_pdf, 6, 595.0, 842.0));
}

TEST_F(PrintMenu, ACentredLineLandsOnTheMillimetreAndNothingStaysSelected)
{
    CCurve& line = AddLine(0, 0, 100, 0);
    // Selected on purpose, to see that printing leaves the line unselected.
    line.SetSelected(true, 1);
    AddSheet(100, 100, 50, 0);
    Choose(kPrint);
    ASSERT_TRUE(fs::exists(m_pdf));
    EXPECT_FALSE(line.IsSelected());
    const fs::path stem = TestHome() / "page";
    // Smoothing is switched off so that the edges stay sharp enough to measure. The tool adds the
    // page number to the stem, which gives page-1.pgm.
    CommandOutput("pdftoppm -r 254 -gray -aa no -aaVector no '" + m_pdf.string() + "' '" + stem.string() + "'");
    const Grey g = ReadPgm(stem.string() + "-1.pgm");
    ASSERT_GT(g.width, 0);
    // 254 dots per inch: ten a millimetre.
    int left = g.width, right = -1, top = g.height, bottom = -1;
    // Finds the box around the dark pixels. The limits start the wrong way round, so the first
    // dark pixel sets all four, and right stays at -1 when nothing was drawn.
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            if (g.At(x, y) < 128) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0) << "nothing drawn";
    // The area's centre, x = 50, falls on the page's centre at 210 / 2 = 105 mm. The line from 0
    // to 100 therefore runs from 55 to 155 mm, or from pixel 550 to 1550.
    EXPECT_NEAR(left / 10.0, 55.0, 0.5);
    // The last dark pixel is counted in, so its far edge lies one further: 1549 + 1 gives 155.0
    // mm.
    EXPECT_NEAR((right + 1) / 10.0, 155.0, 0.5);
    // The line and nothing else: no registration marks on a one-page job.
    EXPECT_NEAR(top / 10.0, 148.5, 0.5);
    // Half the page height, 297 / 2. With both edges held within half a millimetre of it, a mark
    // elsewhere on the page would fail one of the two checks.
    EXPECT_NEAR((bottom + 1) / 10.0, 148.5, 0.5);
}

TEST_F(PrintMenu, TheFirstPageIsTheTopLeftTile)
{
    // A short line near the top-left corner of a 3 x 2 area: on page 1 only with the switch.
    AddLine(10, 280, 20, 280);
    for (const uint8_t topLeft : {1, 0}) {
        // Each round adds a sheet of its own, and the newest is the active one. The area covers y
        // from 0 to 300, so the line at 280 lies 20 mm below its top and 10 mm from its left edge.
        CPrintSheetData& d = AddSheet(500, 300, 250, 150);
        d.firstTileTopLeft = topLeft;
        // Markers would put dark pixels on the first page whichever tile it shows.
        d.tileMarkers = 0;
        // Removed so that the second round cannot read the PDF of the first.
        fs::remove(m_pdf);
        Choose(kPrint);
        const fs::path stem = TestHome() / ("tile" + std::to_string(topLeft));
        // At 25.4 dots per inch one pixel is one millimetre. Only the first page is drawn, and the
        // stem differs in each round to keep the pictures apart.
        CommandOutput("pdftoppm -r 25.4 -gray -f 1 -l 1 '" + m_pdf.string() + "' '" + stem.string() + "'");
        const Grey g = ReadPgm(stem.string() + "-1.pgm");
        ASSERT_GT(g.width, 0);
        int dark = 0;
        // The limit is lighter than the 128 used above, because smoothing is on here and a thin
        // line becomes pale at one pixel per millimetre.
        for (uint8_t v : g.pixels)
            dark += v < 200 ? 1 : 0;
        EXPECT_EQ(dark > 0, topLeft == 1) << int(topLeft);
    }
}

TEST_F(PrintMenu, ThePreviewShowsTheGridAndZooms)
{
    AddLine(0, 0, 500, 300);
    AddSheet(500, 300, 250, 150);
    Choose(kPreview);
    ASSERT_TRUE(m_preview);
    EXPECT_EQ(m_preview->PageRects().size(), 1u);
    // Stands in for the popup menu, which would wait for the user. It returns the number stored
    // with the chosen entry, or 0 if there is no such entry.
    m_preview->runPagesMenu = [](QMenu* menu, QPoint) {
        for (QAction* a : menu->actions())
            if (a->text() == "30 pages")
                return a->data().toInt();
        return 0;
    };
    Click("PreviewPagesNumber");
    EXPECT_EQ(m_preview->Grid().Columns(), 6);
    EXPECT_EQ(m_preview->Grid().Rows(), 5);
    // The grid has 6 x 5 = 30 places, but the job fills only six of them.
    EXPECT_EQ(m_preview->PageRects().size(), 6u);
    // Eight steps lead from zoom state 0 to the highest, 8, where the button must turn itself off.
    for (int i = 0; i < 8; ++i)
        Click("PreviewZoomIn");
    EXPECT_EQ(m_preview->Grid().ZoomState(), 8);
    EXPECT_FALSE(m_preview->findChild<QToolButton*>("PreviewZoomIn")->isEnabled());
    const auto rects = m_preview->PageRects();
    ASSERT_EQ(rects.size(), 1u);
    // Zoomed in, the page can reach beyond the view, so the click goes to the middle of its
    // visible part. Clicking a page at this state returns to the unzoomed grid.
    QTest::mouseClick(m_preview->PageArea(), Qt::LeftButton, Qt::NoModifier,
                      rects[0].second.intersected(m_preview->PageArea()->rect()).center());
    EXPECT_EQ(m_preview->Grid().ZoomState(), 0);
    // One page shown: Last shows the job's last page and disables itself.
    m_preview->runPagesMenu = [](QMenu* menu, QPoint) { return menu->actions().at(0)->data().toInt(); };
    Click("PreviewPagesNumber");
    Click("PreviewLast");
    EXPECT_EQ(m_preview->Grid().CurrentPage(), 6);
    EXPECT_FALSE(m_preview->findChild<QToolButton*>("PreviewLast")->isEnabled());
}

TEST_F(PrintMenu, AnUnknownPrinterIsReportedAndNothingIsWritten)
{
    AddLine(0, 0, 100, 0);
    CPrintSheetData& d = AddSheet(100, 100, 50, 0);
    // Changed through the reference after the sheet was made active, so Print meets a printer name
    // that the system does not know.
    SetDeviceModeName(d.deviceMode, "No such printer anywhere");
    const std::string before = ReadBytes(m_child->GetDocument()->GetDrawing()->filePath.empty()
                                             ? std::string()
                                             : m_child->GetDocument()->GetDrawing()->filePath);
    // Cleared so that the first message found below comes from this print.
    TestReporter().messages.clear();
    // LAYOUT follows the message with the print settings sheet: cancelled here.
    bool sheetShown = false;
    // The settings sheet comes up inside Choose() and blocks it, so a repeating timer looks for it
    // every 20 ms and cancels it. The flag proves that it was really shown.
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (sheet && sheet->objectName() == "PrintSheet") {
            sheetShown = true;
            sheet->reject();
        }
    });
    answer.start(20);
    Choose(kPrint);
    answer.stop();
    EXPECT_TRUE(sheetShown);
    // Cancelling the sheet must keep the unknown name and not put another printer in its place.
    EXPECT_EQ(DeviceModeName(d.deviceMode), "No such printer anywhere");
    EXPECT_FALSE(fs::exists(m_pdf));
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.front().id, 63887);
    EXPECT_NE(TestReporter().messages.front().text.find("No such printer anywhere"), std::string::npos);
    (void)before;
}

// A system without printers: only the PDF file printer gives a page.
class NoSystemPrinter final : public IPrinterService {
public:
    PrinterDeviceMode DefaultDeviceMode() override { return {}; }
    std::optional<PrinterPage> PageFor(const PrinterDeviceMode& mode) override
    {
        // Pages of the PDF file printer come from the real service; any other printer gets no
        // page, as if it did not exist.
        return IsPdfFilePrinter(mode) ? m_real.PageFor(mode) : std::nullopt;
    }
    std::vector<PrinterListEntry> ListPrinters() override { return {{kPdfFilePrinterName, {}, {}, {}}}; }

private:
    QtPrinterService m_real;
};

TEST_F(PrintMenu, WithoutAPrinterThePrintDialogOffersAPdfFileAndWritesIt)
{
    NoSystemPrinter none;
    SetPrinterService(&none);
    AddLine(0, 0, 100, 0);
    // A sheet on the default printer (no name), A4 upright.
    CPrintSheetData& d = AddSheet(100, 100, 50, 0);
    SetDeviceModeName(d.deviceMode, "");
    // The frame's own Print dialog, answered with the mouse.
    GetCadViewDialogs().printDialog = m_saved.printDialog;
    ASSERT_TRUE(GetCadViewDialogs().printDialog);
    QString printer;
    // Armed before Choose(), which blocks while the dialog is open. The printer's label is read
    // first, as the click on OK closes the dialog.
    shell_test::WhenModal("PrintRange", [&printer](QWidget* dialog) {
        if (auto* label = dialog->findChild<QLabel*>("PrintRangePrinter"))
            printer = label->text();
        auto* box = dialog->findChild<QDialogButtonBox*>();
        ASSERT_NE(box, nullptr);
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    TestReporter().messages.clear();
    Choose(kPrint);
    EXPECT_TRUE(printer.contains("PDF file")) << printer.toStdString();
    // The sheet keeps naming the default printer for a system that gets one.
    EXPECT_EQ(DeviceModeName(d.deviceMode), "");
    ASSERT_TRUE(fs::exists(m_pdf));
    // Printing without a system printer must be silent, so each message is listed as a failure
    // with its number and text.
    for (const ReportedMessage& m : TestReporter().messages)
        ADD_FAILURE() << m.id << " " << m.text;
    ASSERT_NO_FATAL_FAILURE(shell_test::ExpectPdfPages(m_pdf, 1, 595.0, 842.0));
}

TEST_F(PrintMenu, AnUnwritableRasterFileIsReportedWithItsName)
{
    AddLine(0, 0, 100, 0);
    CPrintSheetData& d = AddSheet(100, 100, 50, 0);
    d.rasterOutput = 1;
    // The folder does not exist, so the file cannot be created; the message must then name the
    // full path.
    d.rasterFileName = (TestHome() / "no such folder" / "out.tif").string();
    TestReporter().messages.clear();
    Choose(kPrint);
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.front().text, "Cannot write file  \n" + d.rasterFileName);
    EXPECT_FALSE(fs::exists(d.rasterFileName));
}

TEST_F(PrintMenu, ARasterFileIsAnRgbTiffAtItsResolution)
{
    AddLine(0, 0, 100, 0);
    CPrintSheetData& d = AddSheet(100, 50, 50, 0);
    d.rasterOutput = 1;
    d.rasterResolution = 150;
    // Three selects the RGB picture checked below; the value 2 set later selects the palette
    // picture.
    d.rasterColors = 3;
    d.rasterFileName = (TestHome() / "out.tif").string();
    Choose(kPrint);
    ASSERT_TRUE(fs::exists(d.rasterFileName));
    const std::string info = CommandOutput("tiffinfo '" + d.rasterFileName + "' 2>&1");
    // At 150 pixels per inch, 709 x 413 pixels are about 120 x 70 mm: the area of 100 x 50 mm and
    // 20 mm more in each direction.
    EXPECT_NE(info.find("Image Width: 709 Image Length: 413"), std::string::npos) << info;
    EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
    EXPECT_NE(info.find("RGB color"), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 150, 150 pixels/inch"), std::string::npos) << info;
    // 256 colours: the drawing's palette, entry by entry.
    d.rasterColors = 2;
    d.rasterFileName = (TestHome() / "palette.tif").string();
    Choose(kPrint);
    const std::string map = CommandOutput("tiffinfo -c '" + d.rasterFileName + "' 2>&1");
    const CColorPalette& palette = m_child->GetDocument()->GetDrawing()->palette;
    for (int i : {1, 2, 3, 5, 200}) {
        const uint32_t c = palette.GetPaletteColor(i);
        std::ostringstream entry;
        // Rebuilds a line of the tool's colour map listing. TIFF palettes hold 16 bits a channel,
        // so an 8-bit value is multiplied by 257, which takes 255 to 65535. The width applies only
        // to the next value written and is therefore repeated.
        entry << std::setw(5) << i << ": " << std::setw(5) << RedOf(c) * 257 << " " << std::setw(5) << GreenOf(c) * 257
              << " " << std::setw(5) << BlueOf(c) * 257;
        EXPECT_NE(map.find(entry.str()), std::string::npos) << entry.str();
    }
}

}  // namespace
