#pragma once
// Print sheets (kind 28, printing layouts to the user): a named paper area
// placed on the drawing at a scale, with the printer settings, the tiling of
// a large area over several pages and the settings of printing into a raster
// file. The frame (the entity's main path) shows where the printed area
// lies; exactly one sheet of a collection is the active one.

#include "core/geometry/CPoint2D.h"
#include "core/model/entities/CKindRecord.h"
#include "platform/gdi/PrinterService.h"

#include <cstdint>
#include <memory>
#include <string>

class CCadDrawing;
class CCurve;
class CMemFile;
class CQVKCurves;
struct CDrawContext;

// The page that tiling works with, in millimetres.
struct PrintPageSize {
    double width = 0.0;
    double height = 0.0;
    bool landscape = false;
    // No printer could be used: the size is the 100 x 100 stand-in.
    bool printerMissing = false;
};

struct RasterPixelSizes {
    int32_t width = 0;
    int32_t height = 0;
    int32_t marginX = 0;
    int32_t marginY = 0;
};

class CPrintSheetData final : public CKindRecord {
public:
    // Stand-in page when no printer can be used.
    static constexpr double kNoPrinterPageMM = 100.0;

    CPrintSheetData();
    ~CPrintSheetData() override;
    CPrintSheetData(const CPrintSheetData&) = delete;
    CPrintSheetData& operator=(const CPrintSheetData&) = delete;

    std::unique_ptr<CKindRecord> Clone() const override;
    // Drops the page tiles.
    void FreeCache() override;
    // A record cut short is refused and leaves this one as it was.
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;
    bool IsStorable() const override;
    bool Draw(CCurve& owner, CDrawContext& dc) override;

    void Copy(const CPrintSheetData& source);
    // The page of this sheet's printer; with raster output the raster page
    // (the paper). reportProblem shows "Print driver problem" when no printer
    // can be used, once until a printer is found again; drawing passes false
    // and the problem is reported by ReportPendingPrinterProblem afterwards.
    PrintPageSize GetPrinterPageSize(bool reportProblem) const;
    RasterPixelSizes GetRasterPixelSizes() const;
    double PaperToDrawing(double length) const;
    double DrawingToPaper(double length) const;
    CQVKCurves& Tiles() const { return *pageTiles; }

    std::string name;
    std::string description;
    uint8_t defaultLayout = 0;
    uint8_t automatic = 0;
    uint8_t active = 1;
    std::string paperFormat;
    uint8_t landscape = 0;
    double paperWidth = 0.0;
    double paperHeight = 0.0;
    CPoint2D centre{0.0, 0.0, 1};
    double rotation = 0.0;
    uint8_t clipToArea = 1;
    uint8_t printCentred = 1;
    double leftMargin = 0.0;
    double bottomMargin = 0.0;
    double scale = 1.0;
    double unitFactor = 1.0;
    double overlapX = 10.0;
    double overlapY = 10.0;
    uint8_t fanfold = 0;
    uint8_t tileMarkers = 1;
    uint8_t firstTileTopLeft = 1;
    PrinterDeviceMode deviceMode{};
    uint8_t rasterOutput = 0;
    std::string rasterFileName;
    std::string rasterFileType = "tif";
    int16_t rasterColors = 3;
    int16_t rasterResolution = 150;
    double rasterMarginX = 10.0;
    double rasterMarginY = 10.0;
    uint8_t forceBlack = 0;

private:
    std::unique_ptr<CQVKCurves> pageTiles;
};

// Shows "Print driver problem" once when a drawing pass met a sheet without a
// usable printer; call outside painting.
void ReportPendingPrinterProblem();

// The values of a fixed sheet.
struct PrintSheetValues {
    std::string name;
    std::string description;
    bool automatic = false;
    std::string paperFormat;
    bool landscape = false;
    double paperWidth = 0.0;
    double paperHeight = 0.0;
    CPoint2D centre{0.0, 0.0, 1};
    double rotation = 0.0;
    bool printCentred = true;
    double leftMargin = 0.0;
    double bottomMargin = 0.0;
    double scale = 1.0;
};

// Gives the model the print sheet kind: its record reader and the
// collection's print sheet hooks.
void InstallPrintSheetKind();

CPrintSheetData* GetPrintSheetData(const CCurve& c);
bool IsActivePrintSheet(const CCurve& c);
void SetPrintSheetActive(CCurve& c, bool on);
bool IsDefaultPrintSheet(const CCurve& c);
void MakeDefaultPrintSheet(CCurve& c, CQVKCurves& collection);
void MakePrintSheet(CCurve& c, CQVKCurves& collection, const PrintSheetValues& values);
void MakeAutomaticPrintSheet(CCurve& c, CQVKCurves& collection, double scale);
// Rebuilds the frame: an automatic sheet covers the collection's extents
// (required then), a fixed one its paper at its scale about its centre.
void UpdatePrintSheet(CCurve& c, CQVKCurves* collection, const CDrawContext* dc);
void RefreshPrintSheet(CCurve& c, CQVKCurves& collection, CDrawContext& dc);
int DrawPrintSheet(CCurve& c, CDrawContext& dc);
void BuildPrintSheetTiles(CCurve& c, CDrawContext* dc);

// The id of the active sheet (the last active one, else the first); a
// collection without sheets gets the default one, and the drawing's undo step
// starts again.
int32_t GetActivePrintSheet(CQVKCurves& collection, CCadDrawing* drawing);
void SetActivePrintSheet(CQVKCurves& collection, int32_t id);
// Rebuilds every sheet; the first active stays active, later ones are not,
// and with none active the first becomes active.
void UpdatePrintSheets(CQVKCurves& collection, const CDrawContext* dc);
std::string MakeUniquePrintSheetName(const CQVKCurves& collection, const std::string& base);
