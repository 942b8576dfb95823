// Print sheets: the record and its stored form, the frame, the page tiles,
// drawing, and the collection-wide rules of the one active sheet.

#include "core/model/drawing/CPrintSheet.h"

#include "core/model/base/ProgramVariant.h"
#include "core/geometry/CPageTiling.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/SortedStringArrays.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/base/ModelIO.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <cstring>

namespace {

// Extents whose width and height both stay under this count as empty, and a sheet rotation smaller
// than this is not applied to the frame or the tiles.
constexpr double kTiny = 1e-7;
constexpr double kMmPerInch = 25.4;
// Side of the square that an automatic sheet takes when there are no extents to frame, so that its
// paper size does not become zero.
constexpr double kEmptyDrawingSide = 10.0;
constexpr int32_t kFramePenWidth = 4;
constexpr int16_t kTileColor = 1;

// Whether "Print driver problem" has been shown since a printer last worked,
// and whether a drawing pass met the problem without reporting it.
bool g_problemShown = false;
bool g_problemPending = false;

bool Sane(double v)
{
    return geometry_tol::IsStorableCoordinate(v);
}

// Reports a missing printer once per outage. With report false it only notes that a message is
// due, and only if none has been shown yet; with report true it shows the message unless it was
// already shown. GetPrinterPageSize clears both flags as soon as a printer answers, so the next
// outage is reported anew.
void NotePrinterProblem(bool report)
{
    if (!report) {
        g_problemPending = !g_problemShown;
        return;
    }
    g_problemPending = false;
    if (g_problemShown)
        return;
    // Set before the message goes out, so that a further call made while it is being reported
    // returns above instead of reporting again.
    g_problemShown = true;
    ReportMessage(IDS_PRINT_DRIVER_PROBLEM, {}, MessageType::Error);
}

// Expects four corners in order around the frame. The index runs 0, 1, 2, 3, 0, so the first
// corner is added again as the fifth point and closes the outline. The points are appended, which
// is why UpdatePrintSheet resets the path beforehand.
void AddClosedFrame(CCurve& c, const CPoint2D* corners)
{
    for (int i = 0; i < 5; ++i)
        c.AddPoint(corners[i % 4].x, corners[i % 4].y);
}

}  // namespace

// --- the record --------------------------------------------------------------------------------------

CPrintSheetData::CPrintSheetData() : pageTiles(std::make_unique<CQVKCurves>())
{
    // Without a printer service the device mode keeps its initial value; Copy and Read replace it
    // in any case.
    if (IPrinterService* service = GetPrinterService())
        deviceMode = service->DefaultDeviceMode();
}

CPrintSheetData::~CPrintSheetData() = default;

std::unique_ptr<CKindRecord> CPrintSheetData::Clone() const
{
    auto copy = std::make_unique<CPrintSheetData>();
    copy->Copy(*this);
    return copy;
}

// Drops only the page tiles, which are derived data: DrawPrintSheet builds them again in the next
// tiling pass that finds none.
void CPrintSheetData::FreeCache()
{
    pageTiles->RemoveAllCurves();
}

// Copies field by field, since the tiles are held by a unique pointer and need a collection of
// their own. Clone and Read both end here, so a new field left out of this list is lost in every
// cloned sheet and every loaded one, without any error.
void CPrintSheetData::Copy(const CPrintSheetData& s)
{
    // Copying onto itself has to stop here: the tile collection is replaced below before the
    // source's tiles are appended, so the tiles would be gone.
    if (this == &s)
        return;
    name = s.name;
    description = s.description;
    defaultLayout = s.defaultLayout;
    automatic = s.automatic;
    active = s.active;
    paperFormat = s.paperFormat;
    landscape = s.landscape;
    paperWidth = s.paperWidth;
    paperHeight = s.paperHeight;
    centre = s.centre;
    rotation = s.rotation;
    clipToArea = s.clipToArea;
    printCentred = s.printCentred;
    leftMargin = s.leftMargin;
    bottomMargin = s.bottomMargin;
    scale = s.scale;
    unitFactor = s.unitFactor;
    overlapX = s.overlapX;
    overlapY = s.overlapY;
    fanfold = s.fanfold;
    tileMarkers = s.tileMarkers;
    firstTileTopLeft = s.firstTileTopLeft;
    deviceMode = s.deviceMode;
    rasterOutput = s.rasterOutput;
    rasterFileName = s.rasterFileName;
    rasterFileType = s.rasterFileType;
    rasterColors = s.rasterColors;
    rasterResolution = s.rasterResolution;
    rasterMarginX = s.rasterMarginX;
    rasterMarginY = s.rasterMarginY;
    forceBlack = s.forceBlack;
    pageTiles = std::make_unique<CQVKCurves>();
    pageTiles->AppendCurves(*s.pageTiles, false, nullptr, false);
}

// Reads into a local record and copies it over only at the end, so a stream that is cut short or
// holds unusable numbers leaves this sheet as it was. The order and width of the values must match
// Write exactly. Tiles are not stored: after a successful read the sheet has none until a tiling
// pass builds them.
bool CPrintSheetData::Read(CMemFile& file)
{
    CPrintSheetData r;
    ReadStringFromMemFile(file, r.name);
    ReadStringFromMemFile(file, r.description);
    r.defaultLayout = ReadValue<uint8_t>(file);
    r.automatic = ReadValue<uint8_t>(file);
    r.active = ReadValue<uint8_t>(file);
    ReadStringFromMemFile(file, r.paperFormat);
    r.landscape = ReadValue<uint8_t>(file);
    r.paperWidth = ReadValue<double>(file);
    r.paperHeight = ReadValue<double>(file);
    r.centre.x = ReadValue<double>(file);
    r.centre.y = ReadValue<double>(file);
    r.rotation = ReadValue<double>(file);
    r.clipToArea = ReadValue<uint8_t>(file);
    r.printCentred = ReadValue<uint8_t>(file);
    r.leftMargin = ReadValue<double>(file);
    r.bottomMargin = ReadValue<double>(file);
    r.scale = ReadValue<double>(file);
    r.unitFactor = ReadValue<double>(file);
    r.overlapX = ReadValue<double>(file);
    r.overlapY = ReadValue<double>(file);
    r.fanfold = ReadValue<uint8_t>(file);
    r.tileMarkers = ReadValue<uint8_t>(file);
    r.firstTileTopLeft = ReadValue<uint8_t>(file);
    // The device mode is stored as raw bytes with no length in front, so reader and writer must
    // agree on its size.
    if (!file.ReadExact(r.deviceMode.data(), r.deviceMode.size()))
        return false;
    r.rasterOutput = ReadValue<uint8_t>(file);
    ReadStringFromMemFile(file, r.rasterFileName);
    ReadStringFromMemFile(file, r.rasterFileType);
    r.rasterColors = ReadValue<int16_t>(file);
    r.rasterResolution = ReadValue<int16_t>(file);
    r.rasterMarginX = ReadValue<double>(file);
    r.rasterMarginY = ReadValue<double>(file);
    r.forceBlack = ReadValue<uint8_t>(file);
    // The single reads above are not checked one by one; a failure among them shows here, before
    // anything is taken over.
    if (file.Failed() || !r.IsStorable())
        return false;
    Copy(r);
    return true;
}

// Covers the floating-point fields only. One value that fails the coordinate test rejects the
// whole sheet in Read, so that it cannot reach the frame and tile geometry. A new double field
// that is stored belongs in this list too.
bool CPrintSheetData::IsStorable() const
{
    for (double v : {paperWidth, paperHeight, centre.x, centre.y, rotation, leftMargin, bottomMargin, scale, unitFactor,
                     overlapX, overlapY, rasterMarginX, rasterMarginY})
        if (!Sane(v))
            return false;
    return true;
}

// The sequence of these calls is the stored format: nothing marks where a field begins, so an
// added, dropped or moved field shifts all that follow it unless Read changes in step.
void CPrintSheetData::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, name);
    WriteStringToMemFile(file, description);
    WriteValue(file, defaultLayout);
    WriteValue(file, automatic);
    WriteValue(file, active);
    WriteStringToMemFile(file, paperFormat);
    WriteValue(file, landscape);
    WriteValue(file, paperWidth);
    WriteValue(file, paperHeight);
    WriteValue(file, centre.x);
    WriteValue(file, centre.y);
    WriteValue(file, rotation);
    WriteValue(file, clipToArea);
    WriteValue(file, printCentred);
    WriteValue(file, leftMargin);
    WriteValue(file, bottomMargin);
    WriteValue(file, scale);
    WriteValue(file, unitFactor);
    WriteValue(file, overlapX);
    WriteValue(file, overlapY);
    WriteValue(file, fanfold);
    WriteValue(file, tileMarkers);
    WriteValue(file, firstTileTopLeft);
    file.Write(deviceMode.data(), deviceMode.size());
    WriteValue(file, rasterOutput);
    WriteStringToMemFile(file, rasterFileName);
    WriteStringToMemFile(file, rasterFileType);
    WriteValue(file, rasterColors);
    WriteValue(file, rasterResolution);
    WriteValue(file, rasterMarginX);
    WriteValue(file, rasterMarginY);
    WriteValue(file, forceBlack);
}

bool CPrintSheetData::Draw(CCurve& owner, CDrawContext& dc)
{
    return DrawPrintSheet(owner, dc) != 0;
}

// Gives the size of one output page in millimetres, from one of three sources: the sheet's own
// paper for raster output, the printer's page for the stored device mode, or a fixed square when
// no printer answers. Raster output never asks the printer service and so cannot raise the printer
// message.
PrintPageSize CPrintSheetData::GetPrinterPageSize(bool reportProblem) const
{
    PrintPageSize out;
    if (rasterOutput != 0) {
        // A raster file is its own page: the paper of the sheet.
        out.width = paperWidth;
        out.height = paperHeight;
        out.landscape = paperWidth > paperHeight;
        return out;
    }
    IPrinterService* service = GetPrinterService();
    const std::optional<PrinterPage> page = service ? service->PageFor(deviceMode) : std::nullopt;
    if (!page) {
        // The caller still gets a size it can tile with; printerMissing is what tells this page
        // from a real one.
        out.width = out.height = kNoPrinterPageMM;
        out.landscape = true;
        out.printerMissing = true;
        NotePrinterProblem(reportProblem);
        return out;
    }
    g_problemShown = false;
    g_problemPending = false;
    out.width = page->widthMM;
    out.height = page->heightMM;
    out.landscape = page->landscape;
    return out;
}

// Converts millimetres to pixels at rasterResolution pixels per inch. Adding 0.5 before the cast
// rounds lengths that are not negative to the nearest pixel: at 300 per inch a width of 210 gives
// 2480.3 and so 2480, and a height of 297 gives 3507.9 and so 3508.
RasterPixelSizes CPrintSheetData::GetRasterPixelSizes() const
{
    const double f = rasterResolution / kMmPerInch;
    RasterPixelSizes out;
    out.width = static_cast<int32_t>(f * paperWidth + 0.5);
    out.height = static_cast<int32_t>(f * paperHeight + 0.5);
    out.marginX = static_cast<int32_t>(f * rasterMarginX + 0.5);
    out.marginY = static_cast<int32_t>(f * rasterMarginY + 0.5);
    return out;
}

// With unitFactor 25.4 and scale 2, a paper length of 254 becomes 254 / 25.4 * 2 = 20 drawing
// units, and DrawingToPaper turns 20 back into 254. The two undo each other as long as neither
// factor is practically zero; a divisor that small is left out instead of dividing by it.
double CPrintSheetData::PaperToDrawing(double length) const
{
    return std::fabs(unitFactor) > 1e-12 ? length / unitFactor * scale : length * scale;
}

double CPrintSheetData::DrawingToPaper(double length) const
{
    return std::fabs(scale) > 1e-12 ? length * unitFactor / scale : length * unitFactor;
}

// To be called once painting is over: the drawing pass asks for the page size without reporting,
// and this shows the message that the pass left pending.
void ReportPendingPrinterProblem()
{
    if (g_problemPending)
        NotePrinterProblem(true);
}

// The static is initialised on the first call only, so repeated calls register the record factory
// just once.
void InstallPrintSheetKind()
{
    static const bool installed = [] {
        RegisterKindRecord(CurveKind::PrintSheet, [] { return std::make_unique<CPrintSheetData>(); });
        return true;
    }();
    (void)installed;
}

// --- entity operations -------------------------------------------------------------------------------

CPrintSheetData* GetPrintSheetData(const CCurve& c)
{
    // Null both for another kind of entity and for a sheet whose record is missing or of another
    // type, so callers need just this one test. The record comes back writable even from a const
    // entity.
    return c.kind == CurveKind::PrintSheet ? dynamic_cast<CPrintSheetData*>(c.record.get()) : nullptr;
}

bool IsActivePrintSheet(const CCurve& c)
{
    const CPrintSheetData* d = GetPrintSheetData(c);
    return d && d->active == 1;
}

// Changes this one sheet and leaves the others alone; keeping a single sheet active is up to
// SetActivePrintSheet, UpdatePrintSheets and the drawing pass.
void SetPrintSheetActive(CCurve& c, bool on)
{
    if (CPrintSheetData* d = GetPrintSheetData(c))
        d->active = on ? 1 : 0;
}

bool IsDefaultPrintSheet(const CCurve& c)
{
    const CPrintSheetData* d = GetPrintSheetData(c);
    return d && d->defaultLayout == 1;
}

namespace {
// Tests the record's type directly because the entity's kind may not be set yet, in which case
// GetPrintSheetData would answer null. A sheet record already present is reused, so fields the
// Make functions do not set, such as overlaps, fanfold and the raster settings, keep their earlier
// values.
CPrintSheetData& PrepareSheet(CCurve& c)
{
    c.FreePaths();
    if (!c.record || !dynamic_cast<CPrintSheetData*>(c.record.get()))
        c.record = std::make_unique<CPrintSheetData>();
    c.layer = -1;
    return *static_cast<CPrintSheetData*>(c.record.get());
}

void FinishSheet(CCurve& c, CQVKCurves& collection)
{
    // The kind has to come first: UpdatePrintSheet returns at once for an entity that is not a
    // print sheet, and no frame would be built.
    c.kind = CurveKind::PrintSheet;
    UpdatePrintSheet(c, &collection, nullptr);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}
}  // namespace

void MakeDefaultPrintSheet(CCurve& c, CQVKCurves& collection)
{
    CPrintSheetData& d = PrepareSheet(c);
    d.name = GetStringText(IDS_DEFAULT_LAYOUT_NAME);
    d.description = GetStringText(IDS_DEFAULT_LAYOUT_DESCRIPTION);
    d.defaultLayout = 1;
    d.automatic = 1;
    d.active = 1;
    d.paperFormat.clear();
    d.landscape = 0;
    // The zero size does not last: the sheet is automatic, so FinishSheet works out paper size and
    // centre from the collection's extents.
    d.paperWidth = d.paperHeight = 0.0;
    d.rotation = 0.0;
    d.printCentred = 1;
    d.leftMargin = d.bottomMargin = 0.0;
    d.scale = 1.0;
    d.unitFactor = collection.unitFactor;
    FinishSheet(c, collection);
}

// Marks the new sheet active without clearing the others. Where two are active, UpdatePrintSheets
// keeps the earlier one in the collection, so a caller that wants the new sheet to win must follow
// with SetActivePrintSheet.
void MakePrintSheet(CCurve& c, CQVKCurves& collection, const PrintSheetValues& v)
{
    CPrintSheetData& d = PrepareSheet(c);
    d.name = v.name.empty() ? GetStringText(IDS_UNTITLED) : v.name;
    d.description = v.description;
    d.defaultLayout = 0;
    d.automatic = v.automatic ? 1 : 0;
    d.active = 1;
    d.paperFormat = v.paperFormat;
    d.landscape = v.landscape ? 1 : 0;
    d.paperWidth = v.paperWidth;
    d.paperHeight = v.paperHeight;
    d.centre = v.centre;
    d.rotation = v.rotation;
    d.printCentred = v.printCentred ? 1 : 0;
    d.leftMargin = v.leftMargin;
    d.bottomMargin = v.bottomMargin;
    d.scale = v.scale;
    d.unitFactor = collection.unitFactor;
    FinishSheet(c, collection);
}

void MakeAutomaticPrintSheet(CCurve& c, CQVKCurves& collection, double scale)
{
    PrintSheetValues v;
    v.automatic = true;
    v.scale = scale;
    MakePrintSheet(c, collection, v);
}

// Rebuilds the frame from the record and empties the tiles, which were laid out for the old
// geometry. An automatic sheet first takes its centre and paper size from the extents; any other
// keeps its paper size and converts it to drawing units. Without a collection the stored unit
// factor stays in use, and an automatic sheet ends up with no frame.
void UpdatePrintSheet(CCurve& c, CQVKCurves* collection, const CDrawContext* dc)
{
    CPrintSheetData* d = GetPrintSheetData(c);
    if (!d)
        return;
    c.layer = -1;
    c.path.reset();
    c.derivedPath.reset();
    d->Tiles().RemoveAllCurves();
    if (collection)
        d->unitFactor = collection->unitFactor;
    if (d->automatic == 1) {
        if (!collection)
            return;
        CRect2D box = collection->GetExtents(false);
        // Extra extents count only when they have some width or height. If the collection itself
        // is empty they replace its box, since a union would stretch the frame to wherever the
        // empty box lies.
        if (dc && (std::fabs(dc->extraExtents.Width()) > kTiny || std::fabs(dc->extraExtents.Height()) > kTiny)) {
            if (std::fabs(box.Width()) < kTiny && std::fabs(box.Height()) < kTiny)
                box = dc->extraExtents;
            else
                box.Union(box, dc->extraExtents);
        }
        if (std::fabs(box.Width()) < kTiny && std::fabs(box.Height()) < kTiny)
            box = CRect2D(0.0, kEmptyDrawingSide, kEmptyDrawingSide, 0.0);
        const CPoint2D middle = box.Center();
        d->centre.x = middle.x;
        d->centre.y = middle.y;
        // Worked out backwards from the box, so that the paper at the sheet's scale covers the
        // extents exactly.
        d->paperWidth = collection->ToPaperLength(box.Width(), d->scale);
        d->paperHeight = collection->ToPaperLength(box.Height(), d->scale);
        d->paperFormat.clear();
        const CPoint2D corners[4] = {CPoint2D(box.left, box.top), CPoint2D(box.right, box.top),
                                     CPoint2D(box.right, box.bottom), CPoint2D(box.left, box.bottom)};
        AddClosedFrame(c, corners);
        return;
    }
    // Half sizes, measured from the centre. Paper of 210 by 297 with unitFactor 1 and scale 50
    // gives w = 5250 and h = 7425, so the frame is 10500 by 14850 drawing units.
    const double w = d->PaperToDrawing(d->paperWidth) * 0.5;
    const double h = d->PaperToDrawing(d->paperHeight) * 0.5;
    const double cx = d->centre.x, cy = d->centre.y;
    const CPoint2D corners[4] = {CPoint2D(cx - w, cy + h), CPoint2D(cx + w, cy + h), CPoint2D(cx + w, cy - h),
                                 CPoint2D(cx - w, cy - h)};
    AddClosedFrame(c, corners);
    if (std::fabs(d->rotation) > kTiny)
        c.RotatePath(CPoint2D(cx, cy), d->rotation, c.GetPath(1));
}

// An automatic sheet is rebuilt on every call because the extents it follows may have changed; any
// other sheet only when it has no frame yet.
void RefreshPrintSheet(CCurve& c, CQVKCurves& collection, CDrawContext& dc)
{
    const CPrintSheetData* d = GetPrintSheetData(c);
    if (d && (d->automatic == 1 || !c.GetPath(1)))
        UpdatePrintSheet(c, &collection, &dc);
}

// Returns 1 only when the frame was really drawn. The drawn and selected marks are cleared first,
// so a sheet that is skipped does not keep them from an earlier pass. Drawing may also change the
// record, because the rule of one active sheet is applied here.
int DrawPrintSheet(CCurve& c, CDrawContext& dc)
{
    CPrintSheetData* d = GetPrintSheetData(c);
    if (!d)
        return 0;
    c.SetDrawnInView(false);
    c.SetSelected(false, 1);
    if (!dc.printLayouts) {
        // Only the one-active rule runs: the first active sheet of the pass wins.
        if (d->active == 1) {
            // Relies on activeSheetId being 0 when the pass begins. With sheets 7 and 9 both
            // active, 7 is noted and stays, and 9 loses its mark.
            if (dc.activeSheetId == 0)
                dc.activeSheetId = c.id;
            else if (dc.activeSheetId != c.id)
                d->active = 0;
        }
        return 0;
    }
    if (dc.tiling) {
        // Tiles are kept from one pass to the next, so code that changes overlaps, margins or the
        // device mode must empty them, by FreeCache or UpdatePrintSheet, for the change to show.
        if (d->Tiles().GetSize() == 0)
            BuildPrintSheetTiles(c, &dc);
        // A collection pass leaves the print-layout switch off behind it.
        const bool layouts = dc.printLayouts;
        d->Tiles().DrawAll(dc);
        dc.printLayouts = layouts;
    } else {
        d->Tiles().RemoveAllCurves();
    }
    PathObj* frame = c.GetPath(1);
    if (!frame || !dc.device || !dc.mapping)
        return 0;
    // The frame is drawn twice: a wide solid red line, then white dots over it. The order matters,
    // as the red line would cover the dots.
    dc.SelectPen(PenStyle::Solid, kFramePenWidth, DeviceRgb(255, 0, 0));
    CCurve::DrawPath(*dc.device, *dc.mapping, frame);
    dc.SelectPen(PenStyle::Dot, 0, DeviceRgb(255, 255, 255));
    CCurve::DrawPath(*dc.device, *dc.mapping, frame);
    c.SetDrawnInView(true);
    if (dc.selectDrawnLayouts)
        c.SetSelected(true, 1);
    return 1;
}

// Lays one rectangle per printer page over the sheet's area. Area, page, overlaps and margins all
// pass through PaperToDrawing first, so the tiling works in drawing units throughout.
void BuildPrintSheetTiles(CCurve& c, CDrawContext* dc)
{
    (void)dc;
    CPrintSheetData* d = GetPrintSheetData(c);
    if (!d)
        return;
    CQVKCurves& tiles = d->Tiles();
    tiles.RemoveAllCurves();
    const double areaW = d->PaperToDrawing(d->paperWidth);
    const double areaH = d->PaperToDrawing(d->paperHeight);
    // Painting never shows a message: a missing printer is reported afterwards.
    const PrintPageSize page = d->GetPrinterPageSize(false);
    const double pageW = d->PaperToDrawing(page.width);
    const double pageH = d->PaperToDrawing(page.height);
    const CPoint2D centre(d->centre.x, d->centre.y);
    // Ombrix shifts the page grid left and down by the margins, TessaroTools right and up.
    const double marginSign = IsTessaroTools() ? 1.0 : -1.0;
    const CPageTiling tiling(centre, areaW, areaH, pageW, pageH, 0, d->PaperToDrawing(d->overlapX),
                             d->PaperToDrawing(d->overlapY), d->fanfold != 0, d->printCentred != 0,
                             marginSign * d->PaperToDrawing(d->leftMargin),
                             marginSign * d->PaperToDrawing(d->bottomMargin));
    CRect2D area;
    tiling.GetArea(area);
    for (int i = 0; i < tiling.PagesDown(); ++i) {
        for (int j = 0; j < tiling.PagesAcross(); ++j) {
            CCurve* tile = tiles.AddNewCurve(nullptr);
            // Pages run from the lower left corner, across and then up. With area.left -300, no
            // offset and a step of 200, the third page across (j = 2) starts at x = 100.
            const CPoint2D corner(area.left + tiling.OffsetX() + j * tiling.StepX(),
                                  area.bottom + tiling.OffsetY() + i * tiling.StepY());
            tile->MakeRectangle(corner, pageW, pageH, 0.0, 0.0);
            tile->SetColor(kTileColor);
            tile->SetSelected(true, 0);
            // Each page turns about the sheet's centre, not its own, so the grid keeps together
            // and turns as one.
            if (std::fabs(d->rotation) > kTiny)
                tile->Rotate(centre, d->rotation);
        }
    }
    tiles.RecalcExtents(false);
}

// --- collection level --------------------------------------------------------------------------------

int32_t GetActivePrintSheet(CQVKCurves& collection, CCadDrawing* drawing)
{
    // The last active sheet wins, then the first one not erased; that one is returned without
    // being marked active. If there is none, a default sheet is added, so merely asking can change
    // the collection.
    int32_t first = 0, lastActive = 0;
    for (int i = 0; i < collection.GetSize(); ++i) {
        const CCurve* c = collection.GetAt(i);
        if (c->kind != CurveKind::PrintSheet || c->IsErased())
            continue;
        if (first == 0)
            first = c->id;
        if (IsActivePrintSheet(*c))
            lastActive = c->id;
    }
    if (lastActive != 0)
        return lastActive;
    if (first != 0)
        return first;
    CCurve* sheet = collection.AddNewCurve(nullptr);
    MakeDefaultPrintSheet(*sheet, collection);
    // Starts the step being recorded afresh, so that the sheet added here does not count as
    // something the user's next action created.
    if (drawing)
        drawing->ResetUndoStep();
    return sheet->id;
}

// An id that belongs to no sheet leaves none active; UpdatePrintSheets then gives the mark to the
// first sheet.
void SetActivePrintSheet(CQVKCurves& collection, int32_t id)
{
    for (int i = 0; i < collection.GetSize(); ++i) {
        CCurve* c = collection.GetAt(i);
        if (c->kind == CurveKind::PrintSheet)
            SetPrintSheetActive(*c, c->id == id);
    }
}

// Rebuilds each sheet and restores the rule of one active sheet in the same pass: the first active
// one keeps its mark, later ones lose it, and if none had it the first sheet receives it.
void UpdatePrintSheets(CQVKCurves& collection, const CDrawContext* dc)
{
    CCurve* firstSheet = nullptr;
    bool activeSeen = false;
    for (int i = 0; i < collection.GetSize(); ++i) {
        CCurve* c = collection.GetAt(i);
        if (c->kind != CurveKind::PrintSheet || !GetPrintSheetData(*c))
            continue;
        UpdatePrintSheet(*c, &collection, dc);
        if (!firstSheet)
            firstSheet = c;
        if (IsActivePrintSheet(*c)) {
            if (activeSeen)
                SetPrintSheetActive(*c, false);
            activeSeen = true;
        }
    }
    if (!activeSeen && firstSheet)
        SetPrintSheetActive(*firstSheet, true);
}

// Erased sheets count as well, so a sheet brought back by undo does not meet its own name handed
// out in the meantime.
std::string MakeUniquePrintSheetName(const CQVKCurves& collection, const std::string& base)
{
    CSortedStringArray names;
    for (int i = 0; i < collection.GetSize(); ++i)
        if (const CPrintSheetData* d = GetPrintSheetData(*collection.GetAt(i)))
            names.AddUnique(d->name);
    return names.MakeUniqueName(base);
}
