#pragma once
// The printing entries of the CAD view: Print, Print Preview and the
// calibration of the background image, through the drawing's active print
// sheet.

#include "ui/views/CViewCad.h"
#include "core/model/drawing/CPrintSheet.h"
#include "platform/gdi/PrinterService.h"

class CCurve;
class IRenderDevice;

// What a print of the sheet goes to: the printer its settings name, or a PDF
// file (the PDF file printer, or no printer on the system for a sheet that
// names none), and the page it prints on.
struct PrintJob {
    PrinterDeviceMode deviceMode{};
    PrintPageSize paper;
    bool toPdf = false;
};

// True when id is one of them (it has then run).
bool RunPrintCommand(CViewCad& view, int id);
CViewCad::CommandUi PrintCommandUi(const CViewCad& view, int id);

// The drawing's active sheet; one is made when it has none.
CCurve* EnsureActivePrintSheet(CViewCad& view);
// Prints the active sheet: into its raster file, or on its printer.
void OnFilePrint(CViewCad& view);
void OnFilePrintPreview(CViewCad& view);
// Whether the sheet's printer can be used; otherwise says so and opens LAYOUT.
bool ImpostaStampante(CViewCad& view, CCurve& sheet);
// The sheet refreshed, and the page of its printer.
PrintPageSize PrintPaper(CViewCad& view, CCurve& sheet);
// The sheet refreshed, and where and on which page it prints.
PrintJob PlanPrintJob(CViewCad& view, CCurve& sheet);
// Draws page (1-based) of the sheet onto device, with its markers.
void DrawQVK_Stampa(CViewCad& view, IRenderDevice& device, CCurve& sheet, const PrintPageSize& paper, int page,
                    double dpi, bool banded);
bool PrintToRasterFile(CViewCad& view, CCurve& sheet);
