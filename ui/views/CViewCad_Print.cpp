// Printing the drawing through its active print sheet: on a printer, into a
// PDF file, into a raster file, and the multi-page preview.

#include "ui/views/CadViewPrint.h"

#include "cad/commands/print/PrintCommands.h"
#include "ui/views/CMultiPagePreview.h"
#include "ui/views/CPrinterList.h"
#include "ui/views/CadMenuCommands.h"
#include "ui/views/CadPrinting.h"
#include "ui/views/CadViewDialogs.h"
#include "ui/views/PrintMessages.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/COpzioni.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/qt/QPainterDevice.h"
#include "platform/qt/QtPrintPages.h"
#include "platform/qt/QtPrinterService.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

#include <filesystem>

namespace {

// Turns the active print sheet into pages. Printing and preview share one path: find the active
// sheet, check its printer, plan the paper and target, count the pages, then draw each page
// through DrawQVK_Stampa. A sheet with raster output leaves that path early when printing and goes
// to PrintToRasterFile, while the preview does nothing for it. Failed preconditions end a command
// quietly or with a message, and standard exceptions in print and preview are passed to the view's
// core for recovery.
constexpr int kPrint = 57607;
constexpr int kPrintPreview = 57609;
constexpr int kModifyLayout = 34046;
constexpr int kCalibrateImage = 34074;
// PDF pages are drawn at this many dots per inch: a tenth of a millimetre or finer.
constexpr int32_t kPdfDpi = 600;

// Full path offered for the PDF. A drawing at plans/house.dwg gives plans/house.pdf, next to the
// drawing; one without a path gets the untitled name in the documents folder.
std::string ProposedPdfName(const CCadDrawing* drawing)
{
    std::filesystem::path name = drawing && !drawing->filePath.empty()
                                     ? std::filesystem::path(drawing->filePath)
                                     : GetDocumentsFolder() / GetStringText(IDS_UNTITLED);
    name.replace_extension(".pdf");
    return name.string();
}

}  // namespace

// The result says whether the id belongs to this group, not whether anything was printed: a
// cancelled print still returns true. The layout id returns false here, although PrintCommandUi
// answers for it.
bool RunPrintCommand(CViewCad& view, int id)
{
    switch (id) {
    case kPrint: OnFilePrint(view); return true;
    case kPrintPreview: OnFilePrintPreview(view); return true;
    case kCalibrateImage: StartImageCalibration(view.GetCore()); return true;
    default: return false;
    }
}

// Only reads the drawing, so asking for a command's state never changes which sheet is active,
// unlike EnsureActivePrintSheet. Ids not listed keep the default CommandUi.
CViewCad::CommandUi PrintCommandUi(const CViewCad& view, int id)
{
    CViewCad::CommandUi ui;
    const CCadDrawing* drawing = view.GetDrawing();
    // A sheet that prints into a raster file has nothing to preview.
    const CPrintSheetData* d = nullptr;
    // The loop runs to the end, so if several live curves pass the test the last one decides. With
    // none, d stays null and the preview remains enabled for an open drawing.
    if (const CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr)
        for (int i = 0; i < curves->GetSize(); ++i)
            if (const CCurve* c = curves->GetAt(i); c && !c->IsErased() && IsActivePrintSheet(*c))
                d = GetPrintSheetData(*c);
    switch (id) {
    case kPrint: ui.enabled = drawing != nullptr; break;
    case kPrintPreview: ui.enabled = drawing != nullptr && (!d || d->rasterOutput == 0); break;
    case kModifyLayout: ui.enabled = drawing != nullptr; break;
    default: break;
    }
    return ui;
}

// Resolves the active sheet's id, marks that sheet active and returns its curve. The result is
// null without a drawing, without curves, or when the id leads to no curve with print sheet data;
// callers must test it, and may then rely on GetPrintSheetData.
CCurve* EnsureActivePrintSheet(CViewCad& view)
{
    CCadDrawing* d = view.GetDrawing();
    if (!d || !d->GetCurves())
        return nullptr;
    const int32_t id = GetActivePrintSheet(*d->GetCurves(), d);
    SetActivePrintSheet(*d->GetCurves(), id);
    CCurve* sheet = d->GetCurves()->FindCurveById(id);
    return sheet && GetPrintSheetData(*sheet) ? sheet : nullptr;
}

// Tells whether printing may go on with the sheet's printer. Raster sheets are refused without a
// message, so OnFilePrint must divert them before calling this. A named printer that isn't in the
// list brings a warning and then the LAYOUT command, and the caller has to stop.
bool ImpostaStampante(CViewCad& view, CCurve& sheet)
{
    const CPrintSheetData* d = GetPrintSheetData(sheet);
    if (!d || d->rasterOutput != 0)
        return false;
    const std::string name = DeviceModeName(d->deviceMode);
    // No printer named: the default one, whose absence the page size reports.
    if (name.empty() || CPrinterList().FindPrinter(name) >= 0)
        return true;
    GetReporter().ShowMessage(print_msg::kPrinterNotActivated, print_msg::PrinterNotActivated(name),
                              MessageType::Warning);
    view.GetCore().RunCommandString("LAYOUT");
    return false;
}

// The sheet is updated from the drawing's curves before its data is read, so the page size
// reflects that update. A sheet without data yields a default PrintPageSize.
PrintPageSize PrintPaper(CViewCad& view, CCurve& sheet)
{
    CCadDrawing* d = view.GetDrawing();
    if (d && d->GetCurves())
        UpdatePrintSheet(sheet, d->GetCurves(), &view.ScreenContext());
    const CPrintSheetData* data = GetPrintSheetData(sheet);
    return data ? data->GetPrinterPageSize(true) : PrintPageSize{};
}

// Decides paper and target together so that print and preview agree on both. A sheet without data
// gives a default job.
PrintJob PlanPrintJob(CViewCad& view, CCurve& sheet)
{
    PrintJob job;
    const CPrintSheetData* d = GetPrintSheetData(sheet);
    if (!d)
        return job;
    job.deviceMode = d->deviceMode;
    IPrinterService* service = GetPrinterService();
    // A sheet that names no printer on a system without one: its pages go to a
    // PDF file on the sheet's paper instead of to no printer at all.
    if (!IsPdfFilePrinter(d->deviceMode) && DeviceModeName(d->deviceMode).empty() && service &&
        !service->PageFor(d->deviceMode)) {
        // The PDF name goes into a copy: the sheet keeps its own device mode, and only this job is
        // redirected. If the service has no page for the PDF printer either, the ordinary path
        // below still applies.
        PrinterDeviceMode pdf = d->deviceMode;
        SetDeviceModeName(pdf, kPdfFilePrinterName);
        if (const std::optional<PrinterPage> page = service->PageFor(pdf)) {
            CCadDrawing* drawing = view.GetDrawing();
            if (drawing && drawing->GetCurves())
                UpdatePrintSheet(sheet, drawing->GetCurves(), &view.ScreenContext());
            job.deviceMode = pdf;
            job.paper.width = page->widthMM;
            job.paper.height = page->heightMM;
            job.paper.landscape = page->landscape;
            job.toPdf = true;
            return job;
        }
    }
    job.paper = PrintPaper(view, sheet);
    job.toPdf = IsPdfFilePrinter(d->deviceMode);
    return job;
}

// Draws one page, numbered from 1, for both print and preview. The same dpi serves both axes, and
// the view's own raster and object switches decide what appears.
void DrawQVK_Stampa(CViewCad& view, IRenderDevice& device, CCurve& sheet, const PrintPageSize& paper, int page,
                    double dpi, bool banded)
{
    CCadDrawing* drawing = view.GetDrawing();
    const CPrintSheetData* d = GetPrintSheetData(sheet);
    if (!drawing || !d)
        return;
    const PrintPagePlan plan = PlanPrintPage(*d, paper, page, dpi, dpi);
    PrintPageView pageView = MakePageView(plan, *d);
    pageView.showRaster = view.m_showRaster;
    pageView.showObjects = view.m_showObjects;
    // Bands need the pixel size of the whole page, taken from the right and bottom of the planned
    // device page.
    if (banded)
        RenderPrintedPageInBands(device, plan.devicePage.right, plan.devicePage.bottom, *drawing, view.GetDrawingList(),
                                 view.ScreenContext(), pageView);
    else
        RenderPrintedPage(device, *drawing, view.GetDrawingList(), view.ScreenContext(), pageView);
    // Drawn last, after the page content in either mode.
    DrawPrintMarkers(device, plan);
}

void OnFilePrint(CViewCad& view)
{
    try {
        CCurve* sheet = EnsureActivePrintSheet(view);
        if (!sheet)
            return;
        CPrintSheetData* d = GetPrintSheetData(*sheet);
        // Must come before ImpostaStampante, which returns false for raster sheets and would end
        // the command.
        if (d->rasterOutput != 0) {
            PrintToRasterFile(view, *sheet);
            return;
        }
        if (!ImpostaStampante(view, *sheet))
            return;
        const PrintJob job = PlanPrintJob(view, *sheet);
        const PrintPageSize& paper = job.paper;
        const int pages = PrintPageCount(*d, paper);
        int from = 1, to = pages;
        CadViewDialogs& dialogs = GetCadViewDialogs();
        // Without a dialog port the full range 1 to pages is printed.
        if (dialogs.printDialog && !dialogs.printDialog(view, DeviceModeName(job.deviceMode), pages, from, to))
            return;
        // Brings the dialog's answer into range, with the start taking precedence. Of 5 pages, 0
        // to 9 becomes 1 to 5, and 4 to 2 becomes page 4 alone, because the end is clamped against
        // the corrected start.
        from = std::clamp(from, 1, pages);
        to = std::clamp(to, from, pages);
        std::unique_ptr<IPrintPages> out;
        if (job.toPdf) {
            const std::string proposed = ProposedPdfName(view.GetDrawing());
            // With no file chooser the proposed path is used directly; an empty answer cancels the
            // print.
            const std::string file = dialogs.choosePdfFile ? dialogs.choosePdfFile(view, proposed) : proposed;
            if (file.empty())
                return;
            out = OpenPdfPages(file, paper.width, paper.height, kPdfDpi);
            if (!out) {
                print_msg::ReportCannotWrite(file);
                return;
            }
        } else {
            if (paper.printerMissing)
                return;
            // The sheet's device mode equals the job's here, since the only substitution in
            // PlanPrintJob also sets toPdf.
            out = OpenPrinterPages(d->deviceMode, 1);
            if (!out) {
                ReportMessage(IDS_PRINT_DRIVER_PROBLEM, {}, MessageType::Error);
                return;
            }
        }
        // Starts after the dialogs, so the wait cursor covers only the drawing of the pages.
        WaitCursorScope wait;
        // Bands are used only for non-vector output, and the option can switch them off there too.
        const bool banded = !out->IsVector() && GetOptions().BANDING_DISABLED == 0;
        for (int page = from; page <= to; ++page) {
            // The first page needs no NewPage call. If a later one fails the loop stops, but
            // Finish still runs for the pages already drawn.
            if (page > from && !out->NewPage())
                break;
            DrawQVK_Stampa(view, out->Device(), *sheet, paper, page, out->Dpi(), banded);
        }
        out->Finish();
        view.RefreshView(false);
    } catch (const std::exception& e) {
        view.GetCore().RecoverFromException("CViewCad::OnFilePrint", e.what());
    }
}

void OnFilePrintPreview(CViewCad& view)
{
    try {
        CCurve* sheet = EnsureActivePrintSheet(view);
        if (!sheet || GetPrintSheetData(*sheet)->rasterOutput != 0 || !ImpostaStampante(view, *sheet))
            return;
        // The pages as the print will write them, on the PDF file's paper when there is no printer.
        const PrintPageSize paper = PlanPrintJob(view, *sheet).paper;
        const int pages = PrintPageCount(*GetPrintSheetData(*sheet), paper);
        // The painter keeps the id rather than the curve pointer, because the sheet can be erased
        // or removed while the preview is open. The view is held through a QPointer, which becomes
        // null when the view is destroyed.
        const int32_t sheetId = sheet->id;
        QPointer<CViewCad> owner(&view);
        auto painter = [owner, sheetId, paper](int page, QSize size) {
            CCadDrawing* drawing = owner ? owner->GetDrawing() : nullptr;
            CCurve* s = drawing && drawing->GetCurves() ? drawing->GetCurves()->FindCurveById(sheetId) : nullptr;
            // An empty image is returned when the view, drawing or sheet is gone. The width test
            // also protects the division below.
            if (!s || s->IsErased() || size.isEmpty() || paper.width <= 0.0)
                return QImage();
            // Pixels divided by the paper width in inches: 827 pixels across 210 mm is 827 /
            // 8.268, about 100 dpi. The image device gets the whole number, the drawing the exact
            // value.
            const double dpi = size.width() / (paper.width / 25.4);
            CQImageDevice image(size.width(), size.height(), static_cast<int32_t>(dpi));
            DrawQVK_Stampa(*owner, image, *s, paper, page, dpi, false);
            // A deep copy, so the returned image shares no pixels with the local device that ends
            // here.
            return image.Image().copy();
        };
        auto* preview = new CMultiPagePreview(
            pages, QSizeF(paper.width, paper.height), painter,
            [owner] {
                if (owner)
                    OnFilePrint(*owner);
            },
            &view);
        // The preview frees itself on closing; the view as parent covers the case where it goes
        // first.
        preview->setAttribute(Qt::WA_DeleteOnClose);
        if (GetCadViewDialogs().showPreview)
            GetCadViewDialogs().showPreview(view, preview);
        else
            preview->show();
    } catch (const std::exception& e) {
        view.GetCore().RecoverFromException("CViewCad::OnFilePrintPreview", e.what());
    }
}

// Returns true only when the file was written; other outcomes are reported to the user here.
bool PrintToRasterFile(CViewCad& view, CCurve& sheet)
{
    const CPrintSheetData* d = GetPrintSheetData(sheet);
    CCadDrawing* drawing = view.GetDrawing();
    if (!d || !drawing)
        return false;
    if (drawing->GetCurves())
        UpdatePrintSheet(sheet, drawing->GetCurves(), &view.ScreenContext());
    const std::string file = d->rasterFileName;
    // Starting from failure lets an empty file name reach the cannot-write report without a
    // rendering attempt.
    RasterPrintResult result = RasterPrintResult::CannotWrite;
    if (!file.empty()) {
        // The scope ends before the switch, so the wait cursor is gone when a message appears.
        WaitCursorScope wait;
        result = PrintRasterFile(*drawing, view.GetDrawingList(), view.ScreenContext(), *d, file);
    }
    switch (result) {
    case RasterPrintResult::Written: view.RefreshView(false); return true;
    case RasterPrintResult::TooBig: {
        const int bits = RasterBitsPerPixel(d->rasterColors);
        // The hint suggests the next step down in colour depth: 24 bits advises fewer colours, 8
        // bits black and white, and other depths add nothing. LAYOUT then opens so the sheet can
        // be changed.
        const std::string hint = bits == 24  ? print_msg::kFewerColoursText
                                 : bits == 8 ? print_msg::kBlackWhiteText
                                             : "";
        GetReporter().ShowMessage(print_msg::kRasterTestKo, print_msg::kRasterTestKoText + hint, MessageType::Warning);
        view.GetCore().RunCommandString("LAYOUT");
        return false;
    }
    default: print_msg::ReportCannotWrite(file); return false;
    }
}
