#pragma once
// Printing a drawing through a print sheet onto render devices: the pages of
// a printer or a PDF file, and the bitmap of a raster file.

#include "ui/views/PrintLayout.h"
#include "platform/gdi/RenderDevice.h"

#include <filesystem>
#include <optional>
#include <string>

class CCadDrawing;
class CCadDrawingList;
struct CDrawContext;

// How the drawing lands on one page or bitmap.
struct PrintPageView {
    CViewMapping mapping;
    std::optional<CDeviceRect> clip;
    CRect2D visibleExtents;
    bool rotated = false;
    double rotationCentreX = 0.0;
    double rotationCentreY = 0.0;
    double rotationAngle = 0.0;
    bool forceBlack = false;
    bool showRaster = true;
    bool showObjects = true;
};
PrintPageView MakePageView(const PrintPagePlan& plan, const CPrintSheetData& sheet);
PrintPageView MakePageView(const RasterPagePlan& plan, const CPrintSheetData& sheet);

// Draws the drawing (the other drawings of the list first) onto device as the
// view says, with every entity unselected first. dc supplies the styles; its
// device, mapping and printing switches are restored afterwards.
void RenderPrintedPage(IRenderDevice& device, CCadDrawing& drawing, CCadDrawingList* list, CDrawContext& dc,
                       const PrintPageView& view);
// Draws the page through an off-screen bitmap in horizontal bands (the
// drawing straight onto the device when no band bitmap can be made).
void RenderPrintedPageInBands(IRenderDevice& device, int32_t width, int32_t height, CCadDrawing& drawing,
                              CCadDrawingList* list, CDrawContext& dc, const PrintPageView& view);
// Dotted black crosses at the plan's registration markers.
void DrawPrintMarkers(IRenderDevice& device, const PrintPagePlan& plan);

// Renders the printing area of the sheet into a raster file of its type,
// resolution and colours. An empty string when written, else the reason
// (the file is then left as it was).
enum class RasterPrintResult { Written, CannotWrite, TooBig, UnknownType };
RasterPrintResult PrintRasterFile(CCadDrawing& drawing, CCadDrawingList* list, CDrawContext& dc,
                                  const CPrintSheetData& sheet, const std::filesystem::path& file);
