// The side formats of the drawing window's Insert menu and its background
// image: DXF R12 import and export, the part library (a block per DXF file),
// single polylines as DAT point lists, the simple HPGL/PLT plot, the outside
// DWG/DXF converter, the importers of the cutting side, and the raster image
// under the drawing. A file the user chose is only ever read here; a failed
// read or write leaves the drawing and the files on disk as they were.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandStrings.h"
#include "cad/commands/region/RegionOffers.h"
#include "core/geometry/CSegment.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CRasterCalibration.h"
#include "core/settings/FileException.h"
#include "exchange/dxf/DxfExport.h"
#include "exchange/dxf/DxfImport.h"
#include "exchange/hpgl/CHpglReader.h"
#include "exchange/hpgl/CHpglWriter.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"
#include "platform/image/ImageDecoders.h"
#include "platform/image/ImageFormat.h"
#include "platform/image/PaletteImage.h"
#include "platform/image/TiffEncoder.h"

#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "ui/framework/CDialInputValue.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

namespace exchange_cmd {
// These are the case labels of RunExchangeCommand, so two equal values would not compile. A
// changed number must also change wherever the command is sent from.
constexpr int kImportDxfR12 = 34051;
constexpr int kExportDxfR12 = 33155;
constexpr int kPartLibrary = 34057;
constexpr int kImportDat = 34154;
constexpr int kExportDat = 34155;
constexpr int kImportHpgl = 34167;
constexpr int kExportHpgl = 34165;
constexpr int kImportDwg = 34201;
constexpr int kImportDxf = 34203;
constexpr int kExportDwg = 34205;
constexpr int kExportDxf = 34207;
constexpr int kExportBinaryDxf = 34209;
constexpr int kConverterSetup = 34202;
constexpr int kImportRegions = 34268;
constexpr int kImportPolylines = 34269;
constexpr int kLineColour = 33208;
constexpr int kAddImage = 34072;
constexpr int kRemoveImage = 34073;
}  // namespace exchange_cmd

// Each filter is a list of label|pattern pairs closed by "||"; several patterns of one pair are
// parted by semicolons, as in the HPGL filter.
constexpr const char* kDxfFilter = "DXF file (*.dxf)|*.dxf||";
constexpr const char* kDatFilter = "DAT file (*.dat)|*.dat||";
constexpr const char* kHpglFilter =
    "Hpgl file (*.hpg;*.hgl;*.hpgl;*.hp)|*.hpg;*.hgl;*.hpgl;*.hp|Plt file (*.plt)|*.plt||";
constexpr const char* kDwgFilter = "File DWG (*.dwg)|*.dwg||";
constexpr const char* kConverterDxfFilter = "File DXF (*.dxf)|*.dxf||";
constexpr const char* kNoObject = "Impossible to generate the object";
constexpr const char* kAskNormalise =
    "The X coordinates are normalized in the 0.0 -  1.0 range in a standard .dat files.\n"
    "Will you normalize this polyline?";
// The DAT import's smallest scale factor: a zero or negative one would flatten the profile.
constexpr double kSmallestDatScale = 0.00001;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kZoomMarginPercent = 5.0;

// The file name without folder and extension.
std::string BaseName(const std::string& path)
{
    // stem() drops the last extension only: "lib/part.v2.dxf" gives "part.v2".
    return fs::path(path).stem().string();
}

// Adds one line of a DAT file: x, a tab, y, each with seven decimals, then a Windows line break.
// The point (0.5, 0.25) becomes "0.5000000" and "0.2500000".
void AppendPoint(std::string& out, double x, double y)
{
    char line[96];
    std::snprintf(line, sizeof line, "%.7lf\t%.7lf\r\n", x, y);
    out += line;
}

// The end points of the pieces of an arc within the tolerance; its own end
// point when the approximation gives none.
void AppendArcPoints(std::string& out, const CSegment& s, double tolerance)
{
    CSegment arc = s;
    // The arc is rebuilt from three points, so its middle point has to be brought up to date
    // first; this is done on a copy because s is const.
    arc.UpdateMidPoint();
    PathObjPtr path(path_arc_new_3pt({arc.sx, arc.sy}, {arc.mx, arc.my}, {arc.ex, arc.ey}));
    PathObjPtr flat(path ? PathToPolylinePath(path.get(), tolerance) : nullptr);
    std::vector<CSegment> pieces;
    CCurve scratch(-1);
    if (flat) {
        // release() ends flat's ownership, so the path must not be reached through flat after this
        // line.
        scratch.SetPath(flat.release(), false, CurveKind::Polyline);
        scratch.GetSegments(pieces, false);
    }
    // Reached when the path could not be built or flattened, or gave no segments. The arc then
    // becomes a straight line to its end point, so the point list stays connected.
    if (pieces.empty()) {
        AppendPoint(out, s.ex, s.ey);
        return;
    }
    // Only end points are written: the start of the first piece is the last point already in the
    // list, and repeating it would double that point.
    for (const CSegment& p : pieces)
        AppendPoint(out, p.ex, p.ey);
}

// The two numbers of a DAT line, or nothing.
std::optional<CPoint2D> ReadDatPoint(std::string line)
{
    std::replace(line.begin(), line.end(), '\t', ' ');
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
        line.pop_back();
    std::size_t first = 0;
    while (first < line.size() && std::isspace(static_cast<unsigned char>(line[first])))
        ++first;
    double x = 0.0, y = 0.0;
    // A line counts when it begins with two numbers: "0.5 0.25 note" gives (0.5, 0.25), while
    // "profile" or "0.5" alone gives nothing. sscanf also accepts "inf" and "nan", which the
    // finite test turns away before they can spoil the extents.
    if (std::sscanf(line.c_str() + first, "%lf %lf", &x, &y) != 2 || !std::isfinite(x) || !std::isfinite(y))
        return std::nullopt;
    return CPoint2D(x, y);
}

// Block name of a library file: no leading "*" or "_"; its description:
// the name with every "-" and "_" a blank.
std::string LibraryBlockName(const std::string& base)
{
    // The whole leading run is skipped: "*_A-1" gives "A-1". A name of nothing but these
    // characters gives an empty string, and ImportPartLibraryFiles passes over that file.
    const std::size_t start = base.find_first_not_of("*_");
    return start == std::string::npos ? std::string() : base.substr(start);
}

std::string LibraryDescription(std::string base)
{
    std::replace(base.begin(), base.end(), '-', ' ');
    std::replace(base.begin(), base.end(), '_', ' ');
    return base;
}

}  // namespace

// Runs the command with this id and returns true when the id is one of those handled here, even if
// the command was cancelled or failed; the handlers' own results are dropped. False means that the
// id is unknown here and the caller may look elsewhere.
bool CViewCad::RunExchangeCommand(int id)
{
    using namespace exchange_cmd;
    // Runs a handler and turns anything it throws into a call of RecoverFromException, with place
    // naming the command. Without it an exception could travel up into Qt's event handling, which
    // does not support that.
    const auto guarded = [this](const char* place, auto&& body) {
        try {
            body();
        } catch (const std::exception& e) {
            RecoverFromException(place, e.what());
        } catch (...) {
            RecoverFromException(place, "unknown error");
        }
    };
    switch (id) {
    case kImportDxfR12: guarded("CViewCad::OnFileImportadxf", [this] { ImportDxfR12(); }); return true;
    case kExportDxfR12: guarded("CViewCad::OnFileEsportasudxf", [this] { ExportDxfR12(); }); return true;
    case kPartLibrary: ImportPartLibrary(); return true;
    case kImportDat:
        guarded("CViewCad::OnFileImportpolylinefromdatfile", [this] { ImportPolylineFromDat(); });
        return true;
    case kExportDat: guarded("CViewCad::OnFileExportpolylinetodatfile", [this] { ExportPolylineToDat(); }); return true;
    case kImportHpgl: guarded("CViewCad::OnFileImportpolylinefromdatfile", [this] { ImportHpgl(); }); return true;
    case kExportHpgl: guarded("CViewCad::OnFileExportExporttosimplehpglplt", [this] { ExportHpgl(); }); return true;
    case kImportDwg:
    case kImportDxf: {
        // The two ids differ only in the pattern and filter of the file dialog; after that both go
        // the same way, and the converter gets just the path.
        const bool dwg = id == kImportDwg;
        const std::string path =
            GetReporter().ChooseFileToOpen(dwg ? "*.dwg" : "*.dxf", dwg ? kDwgFilter : kConverterDxfFilter);
        if (!path.empty())
            ImportThroughConverter(path);
        return true;
    }
    case kExportDwg: guarded("CViewCad::OnFileExportExporttodwg", [this] { ExportThroughConverter(0); }); return true;
    case kExportDxf:
    case kExportBinaryDxf:
        guarded("CViewCad::OnFileExportExporttodxf", [this, id] { ExportThroughConverter(id == kExportDxf ? 1 : 2); });
        return true;
    case kConverterSetup:
        // The setup dialog is an optional hook. When none is installed, the command line reports
        // that the command cannot be applied.
        if (CadViewDialogs& d = GetCadViewDialogs(); d.converterSetup)
            d.converterSetup(*this);
        else
            m_core->Print(kCannotApplyCommand);
        return true;
    case kImportRegions: guarded("CViewCad::ImportaRegioniDaRaster", [this] { ImportRegionsFromFile(); }); return true;
    case kImportPolylines:
        guarded("CViewCad::ImportaPolilineeDaRaster", [this] { ImportPolylinesFromFile(); });
        return true;
    case kLineColour: SetBackgroundLineColour(); return true;
    case kAddImage: AddBackgroundImage(); return true;
    case kRemoveImage:
        if (CCadDrawing* d = GetDrawing())
            d->ClearRaster();
        RefreshView(true);
        return true;
    default: return false;
    }
}

// --- DXF R12 and the part library ------------------------------------------------------------------

int CViewCad::ImportDxfR12()
{
    CCadDrawing* drawing = GetDrawing();
    if (!drawing)
        return 0;
    std::string path = GetReporter().ChooseFileToOpen("*.dxf", kDxfFilter);
    if (path.empty())
        return 0;
    // The file goes into this drawing: its name stays the document's.
    const std::string ownName = drawing->filePath;
    const int loaded = LoadDxfFile(*drawing, path, false);
    // Put back before the result is tested, so that the document's name also survives a load that
    // fails.
    drawing->filePath = ownName;
    if (!loaded)
        return 0;
    // Regions are offered before ResetUndoStep, so whatever the offer adds is already in the
    // drawing when the undo step is reset. The other imports of geometry that offer regions keep
    // the same order.
    OfferRegionsAfterImport(*m_core);
    drawing->ResetUndoStep();
    if (m_document)
        m_document->SetModifiedFlag(true);
    // Cleared before ZoomExtents so that the zoom starts from the same state after every import,
    // whatever the view showed before.
    m_showsExtents = false;
    ZoomExtents();
    RefreshView(true);
    return 1;
}

int CViewCad::ExportDxfR12()
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    if (!curves)
        return 0;
    // The document's path comes first and the drawing's own path is the fallback; when both are
    // empty, a fixed name is proposed.
    std::string own = m_document ? m_document->GetPathName() : std::string();
    if (own.empty())
        own = drawing->filePath;
    // replace_extension keeps the folder, so "parts/plate.dwg" proposes "parts/plate.dxf" next to
    // it.
    const std::string proposed =
        own.empty() ? std::string("file.dxf") : fs::path(own).replace_extension(".dxf").string();
    const std::string path = GetReporter().ChooseFileToSave(proposed, kDxfFilter, "*.dxf");
    if (path.empty())
        return 0;
    DxfExportOptions options;
    options.arrows_file = DxfDefaultArrowsFile();
    options.context = &m_dc;
    // The exporter answers with a bool only, so no closer cause than the generic one can be
    // reported.
    if (!DxfExportCurves(*curves, path, options)) {
        ReportFileException(path, FileErrorCause::generic);
        return 0;
    }
    return 1;
}

// Collects the paths, from the chooseOpenFiles hook when one is set and from Qt's dialog
// otherwise. A cancelled dialog gives an empty list, for which ImportPartLibraryFiles makes
// nothing and returns 0.
int CViewCad::ImportPartLibrary()
{
    std::vector<std::string> paths;
    if (chooseOpenFiles) {
        paths = chooseOpenFiles(kDxfFilter);
    } else {
        const QStringList chosen = QFileDialog::getOpenFileNames(this, QString(), "*.dxf", "DXF file (*.dxf)");
        for (const QString& p : chosen)
            paths.push_back(p.toStdString());
    }
    return ImportPartLibraryFiles(paths);
}

// Loads each file into a scratch drawing and appends its entities to a block of the current
// drawing. A file that cannot be loaded, is empty or has no usable name is passed over without a
// message and the rest go on. The result is 1 as soon as one block was made, so it does not show
// that every file was taken.
int CViewCad::ImportPartLibraryFiles(const std::vector<std::string>& paths)
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    CBlockTable* blocks = curves ? curves->GetBlockTable() : nullptr;
    if (!blocks)
        return 0;
    int made = 0;
    for (const std::string& chosen : paths) {
        CCadDrawing library;
        // The scratch drawing gets an empty curve list to load into. It lives for one turn of the
        // loop, and source below points into it, so nothing may keep that pointer beyond the turn.
        library.Attach("", std::make_unique<CQVKCurves>());
        // The loader gets a copy; the block name further down is still taken from the path as
        // chosen.
        std::string path = chosen;
        if (!LoadDxfFile(library, path, true))
            continue;
        const CQVKCurves* source = library.GetCurves();
        if (!source)
            continue;
        // A file of blocks only gives the entities of its first block.
        if (source->GetSize() == 0) {
            const CBlockTable* own = source->GetBlockTable();
            const CBlockDef* first = own ? own->GetAt(0) : nullptr;
            // The block table, the first block and its entities may each be absent; source is then
            // null and the next test drops the file.
            source = first ? first->entities.get() : nullptr;
        }
        if (!source || source->GetSize() == 0)
            continue;
        const std::string base = BaseName(chosen);
        const std::string name = LibraryBlockName(base);
        if (name.empty())
            continue;
        CBlockDef* def = blocks->Add(curves, name);
        if (!def)
            continue;
        def->name = name;
        def->text1 = LibraryDescription(base);
        def->entities->AppendCurves(*source, false, nullptr, false);
        ++made;
    }
    if (made > 0 && m_document)
        m_document->SetModifiedFlag(true);
    return made > 0 ? 1 : 0;
}

// --- DAT point lists --------------------------------------------------------------------------------

int CViewCad::ExportPolylineToDat()
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    CCurve* first = curves ? curves->GetFirstSelected() : nullptr;
    if (!first || first->GetKind() != CurveKind::Polyline)
        return 0;
    const std::string path = GetReporter().ChooseFileToSave("Polyline.dat", kDatFilter, "dat");
    if (path.empty())
        return 0;
    // Normalising moves and scales the curve, so it is done on a copy and the drawing's polyline
    // keeps its place and size.
    CCurve copy(-1);
    copy.Copy(*first);
    const CRect2D r = copy.GetExtents();
    const double w = r.Width();
    double tolerance = GetOptions().TollUnits;
    // The question comes up only when it makes sense: a width near zero cannot be divided by, and
    // a width of 1 is already normalised.
    if (w > geometry_tol::kLength && std::fabs(w - 1.0) > geometry_tol::kLength &&
        GetReporter().AskYesNo(0, kAskNormalise)) {
        // The move comes before the scaling because the scaling is about the origin. With x from
        // 10 to 210 and y from 0 to 40, the curve moves by (-10, -20) and shrinks by 200: x then
        // runs from 0 to 1 and y from -0.1 to 0.1. Both axes share one factor, so the shape keeps
        // its proportions.
        copy.MoveCurve(-r.left, -(r.top + r.bottom) / 2.0);
        copy.Scale(CPoint2D(0, 0), 1.0 / w);
        // The tolerance shrinks with the curve, so arcs split as finely as at full size: 0.01 at a
        // width of 200 becomes 0.00005.
        tolerance /= w;
    }
    std::vector<CSegment> segments;
    if (!copy.GetSegments(segments, true) || segments.empty())
        return 0;
    // ImportPolylineFromDat drops the first line as the title and skips the blank one, so a file
    // written here can be read back.
    std::string text = BaseName(path) + "\r\n\r\n";
    // The start is written once; from here on each segment adds only where it ends.
    AppendPoint(text, segments.front().sx, segments.front().sy);
    for (const CSegment& s : segments) {
        if (s.arc)
            AppendArcPoints(text, s, tolerance);
        else
            AppendPoint(text, s.ex, s.ey);
    }
    std::string error;
    if (!WriteFileAtomic(path, text.data(), text.size(), &error)) {
        ReportFileException(path, FileErrorCauseFromErrno(errno));
        return 0;
    }
    return 1;
}

// Reads the points into a polyline outside the drawing, shows its size, asks for a scale factor
// and then inserts it through the core's preview curve. Cancelling either dialog, or a file with
// fewer than two points, ends the import before the drawing is touched.
int CViewCad::ImportPolylineFromDat()
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    if (!curves)
        return 0;
    const std::string path = GetReporter().ChooseFileToOpen("*.dat", kDatFilter);
    if (path.empty())
        return 0;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, &error)) {
        ReportFileException(path, FileErrorCause::fileNotFound);
        return 0;
    }
    std::istringstream in(std::string(bytes.begin(), bytes.end()));
    std::string line;
    // The first line is taken as the title even when it holds two numbers, so points are looked
    // for from the second line on.
    std::getline(in, line);  // the title
    CCurve polyline(-1);
    int points = 0;
    while (std::getline(in, line)) {
        const std::optional<CPoint2D> p = ReadDatPoint(line);
        // Blank lines and remarks between the points are skipped and do not end the list.
        if (!p)
            continue;
        // The first point opens the polyline and the later ones extend it; AddPoint has to follow
        // BeginPolyline.
        if (points++ == 0)
            polyline.BeginPolyline(p->x, p->y);
        else
            polyline.AddPoint(p->x, p->y);
    }
    if (points < 2) {
        // Nothing to scale or insert: the drawing stays as it was.
        m_core->Print(kNoObject);
        return 0;
    }
    const CRect2D size = polyline.GetExtents();
    CDialInputReal dialog(this);
    dialog.setObjectName("DatScaleDialog");
    dialog.m_note = QString::asprintf("Original size (dx, dy) = %.4lf, %.4lf", size.Width(), size.Height());
    dialog.m_prompt = tr("Apply the desired scale factor to the Polyline:");
    dialog.m_value = 1.0;
    dialog.m_decimals = 5;
    if (dialog.exec() != QDialog::Accepted)
        return 0;
    const double factor = std::max(dialog.m_value, kSmallestDatScale);
    // Scaling is about the origin, so a profile that does not start there also moves: with factor
    // 2, a point at (10, 0) lands at (20, 0). An entered 0 or -2 is raised to 0.00001 before this.
    polyline.Scale(CPoint2D(0, 0), factor);
    // The count is kept to catch an insertion that reports success but adds no curve.
    const int before = curves->GetSize();
    // InsertPreviewCurve is not handed a curve: it works on the core's CurvaDin1, so the polyline
    // must be copied there first.
    m_core->CurvaDin1.Copy(polyline);
    if (!m_core->InsertPreviewCurve("New polyline inserted", "Inserting a new polyline", 1, 1) ||
        curves->GetSize() == before)
        return 0;
    m_core->UnselectAll(0);
    // The new curve is taken to be the last of the list; the count test above has ruled out an
    // unchanged list.
    CCurve* added = curves->GetAt(curves->GetSize() - 1);
    added->SetSelected(true, 1);
    // The extents are taken before the regions are offered, since that step may change the curve
    // list; added is not used after it.
    CRect2D grown = added->GetExtents();
    grown.InflatePercent(kZoomMarginPercent);
    OfferRegionsAfterImport(*m_core);
    drawing->ResetUndoStep();
    m_showsExtents = false;
    ZoomExtents();
    // This zoom comes last, so the view ends on the new polyline with its margin and not on the
    // whole drawing.
    ZoomToRect(grown);
    RefreshView(true);
    return 1;
}

// --- HPGL/PLT ---------------------------------------------------------------------------------------

int CViewCad::ExportHpgl()
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    if (!curves)
        return 0;
    const std::string path = GetReporter().ChooseFileToSave("*.hpg", kHpglFilter, "hpg");
    if (path.empty())
        return 0;
    // Started only after the file dialog has closed, so the wait cursor covers the writing and not
    // the user's choice.
    WaitCursorScope wait;
    CHpglWriter writer;
    // The writer is given pointers to the drawing's own tables. They must be set before Export,
    // and the drawing has to outlive the writer.
    writer.SetPalette(&drawing->palette);
    writer.SetLineweights(&drawing->lineweights);
    std::string error;
    if (!writer.Export(path, *curves, &error)) {
        ReportFileException(path, FileErrorCause::generic);
        return 0;
    }
    return 1;
}

int CViewCad::ImportHpgl()
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    if (!curves)
        return 0;
    const std::string path = GetReporter().ChooseFileToOpen("", kHpglFilter);
    if (path.empty())
        return 0;
    std::string error;
    {
        // The inner block ends the wait cursor before the regions are offered, a step that may
        // need the user.
        WaitCursorScope wait;
        CHpglReader reader;
        // The curves are read straight into the drawing's own list, unlike the cutting side's
        // importers, which fill a separate list first.
        if (!reader.ReadFile(path, *curves, &error)) {
            ReportFileException(path, FileErrorCause::fileNotFound);
            return 0;
        }
    }
    OfferRegionsAfterImport(*m_core);
    drawing->ResetUndoStep();
    if (m_document)
        m_document->SetModifiedFlag(true);
    m_showsExtents = false;
    ZoomExtents();
    RefreshView(true);
    return 1;
}

// --- the outside converter ------------------------------------------------------------------------

int CViewCad::ImportThroughConverter(const std::string& path)
{
    CadViewDialogs& dialogs = GetCadViewDialogs();
    CCadDrawing* drawing = GetDrawing();
    if (!drawing)
        return 0;
    if (!dialogs.importThroughConverter) {
        m_core->Print(kCannotApplyCommand);
        return 0;
    }
    // The view and the drawing are captured as pointers and no local variable by reference, so
    // load may outlast this call, but only while the view and the drawing exist.
    const auto load = [this, drawing](const fs::path& dxf) -> int {
        // Exceptions are caught here because RunExchangeCommand calls this import without its
        // guard, and because load is called from inside the hook, which need not expect them.
        try {
            std::string converted = dxf.string();
            if (!LoadDxfFile(*drawing, converted, true))
                return 0;
            fs::path named = dxf;
            // Unlike ImportDxfR12, this import renames the document: a converted "plate.dxf" gives
            // its folder and base name, with the drawing extension in place of ".dxf".
            named.replace_extension(CDocCad::kDrawingExtension);
            if (m_document)
                m_document->SetPathName(named.string());
            drawing->filePath = named.string();
            // Told only after the document and the drawing both carry the new name, so the
            // listener finds them in agreement.
            if (GetCadViewDialogs().documentRenamed)
                GetCadViewDialogs().documentRenamed(*this, named.string());
            OfferRegionsAfterImport(*m_core);
            drawing->ResetUndoStep();
            m_showsExtents = false;
            ZoomExtents();
            RefreshView(true);
            return 1;
        } catch (const std::exception& e) {
            RecoverFromException("CViewCad::ImportThroughConverter", e.what());
        } catch (...) {
            RecoverFromException("CViewCad::ImportThroughConverter", "unknown error");
        }
        return 0;
    };
    return dialogs.importThroughConverter(*this, fs::path(path), load);
}

// Hands the curves and the current drawing settings to the export hook. RunExchangeCommand passes
// mode 0 for DWG, 1 for DXF and 2 for binary DXF.
int CViewCad::ExportThroughConverter(int mode)
{
    CadViewDialogs& dialogs = GetCadViewDialogs();
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    if (!curves)
        return 0;
    if (!dialogs.exportThroughConverter) {
        m_core->Print(kCannotApplyCommand);
        return 0;
    }
    return dialogs.exportThroughConverter(*this, *curves, m_dc, mode) ? 1 : 0;
}

// --- the importers of the cutting side -----------------------------------------------------------

int CViewCad::ImportStyledFromFile(const std::function<bool(CViewCad&, CQVKCurves&)>& port,
                                   const std::function<void(CCurve&)>& style)
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    if (!curves)
        return 0;
    if (!port) {
        m_core->Print(kCannotApplyCommand);
        return 0;
    }
    // The importer fills a list of its own, so one that fails or is cancelled leaves the drawing
    // untouched.
    CQVKCurves imported;
    if (!port(*this, imported))
        return 0;
    // Marks where the new curves begin: with 12 curves before and 3 imported, style runs on
    // indexes 12 to 14 and the older curves keep their look.
    const int first = curves->GetSize();
    curves->AppendCurves(imported, false, nullptr, false);
    for (int i = first; i < curves->GetSize(); ++i)
        style(*curves->GetAt(i));
    drawing->ResetUndoStep();
    if (m_document)
        m_document->SetModifiedFlag(true);
    m_showsExtents = false;
    ZoomExtents();
    RefreshView(true);
    return 1;
}

// Regions take the current fill and hatch.
int CViewCad::ImportRegionsFromFile()
{
    return ImportStyledFromFile(GetCadViewDialogs().importRegions, [this](CCurve& c) {
        SetFillColor(c, m_dc.currentFillColor);
        SetFillTransparency(c, m_dc.currentFillTransparency);
        SetHatchStyle(c, m_dc.currentHatchStyle);
        SetHatchAngle(c, m_dc.currentHatchAngle);
        SetHatchScale(c, m_dc.currentHatchScale);
    });
}

// Polylines take the current colour, line pattern and lineweight.
int CViewCad::ImportPolylinesFromFile()
{
    return ImportStyledFromFile(GetCadViewDialogs().importPolyline, [this](CCurve& c) {
        c.SetColor(m_dc.currentColor);
        c.linePattern = m_dc.currentLinePattern;
        c.lineweight = m_dc.currentLineweight;
    });
}

// --- the background image ------------------------------------------------------------------------

void CViewCad::SetBackgroundLineColour()
{
    CCadDrawing* drawing = GetDrawing();
    if (!drawing)
        return;
    // An optional, because black is the value 0 and could not be told from "nothing chosen" in a
    // plain number.
    std::optional<uint32_t> colour;
    if (chooseColour) {
        colour = chooseColour(drawing->rasterTint);
    } else {
        const uint32_t c = drawing->rasterTint;
        // Red is the low byte: 0xFF8000 opens the dialog with red 0, green 128 and blue 255. The
        // result is packed in the same order below.
        const QColor chosen = QColorDialog::getColor(QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff), this);
        // A cancelled dialog gives an invalid colour; colour then stays empty and the image keeps
        // its tint.
        if (chosen.isValid())
            colour = static_cast<uint32_t>(chosen.red()) | (static_cast<uint32_t>(chosen.green()) << 8) |
                     (static_cast<uint32_t>(chosen.blue()) << 16);
    }
    if (!colour)
        return;
    drawing->TintRaster(*colour);
    if (m_document)
        m_document->SetModifiedFlag(true);
    RefreshView(true);
}

// Reads the chosen image, settles the size of a pixel, turns the picture into an 8-bit palette
// TIFF and stores those bytes in the drawing. The steps that depend on the file come before the
// old image is removed. Returns 1 when the new image is loaded and shown.
int CViewCad::AddBackgroundImage()
{
    CCadDrawing* drawing = GetDrawing();
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    CadViewDialogs& dialogs = GetCadViewDialogs();
    if (!curves)
        return 0;
    if (!dialogs.backgroundImage) {
        m_core->Print(kCannotApplyCommand);
        return 0;
    }
    BackgroundImageChoice choice;
    // The dialog gets the drawing's unit with the empty choice and fills in the file and the
    // wanted size.
    choice.unitFactor = curves->unitFactor;
    choice.unitAbbrev = curves->unitAbbrev;
    if (!dialogs.backgroundImage(*this, choice) || choice.file.empty())
        return 0;
    WaitCursorScope wait;
    // The chosen file is only read: the drawing keeps its own copy.
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(choice.file, bytes, &error)) {
        ReportFileException(choice.file, FileErrorCause::fileNotFound);
        return 0;
    }
    // The content decides the format and the extension is asked only when the content is not
    // recognised, so a PNG named ".jpg" is still decoded as a PNG.
    ImageFormat format = SniffImageFormat(bytes);
    if (format == ImageFormat::Unknown)
        format = ImageFormatFromExtension(choice.file);
    DecodedImage image = DecodeImage(bytes, format);
    // Ok() is tested first, so the bitmap is not touched after a failed decode.
    if (!image.Ok() || image.bitmap->IsEmpty()) {
        GetReporter().ShowMessage(0, "Impossible to load the image " + choice.file, MessageType::Warning);
        return 0;
    }
    const CRasterCalibration calibration;
    // f is the size of one pixel: 254 dots per inch give 0.1 mm. An image without a resolution
    // starts at 1.0.
    double f = image.dpi > 0.0 ? kMillimetresPerInch / image.dpi : 1.0;
    // The value from the image goes in and the one to use for this file comes out; the final f is
    // stored under the same file name further down.
    f = calibration.GetPixelDimension(choice.file, f);
    const int32_t w = std::max(image.bitmap->Width(), 1), h = std::max(image.bitmap->Height(), 1);
    // A chosen width or height overrides the pixel size. A width of 250 over 1000 pixels gives
    // 0.25, and because f serves both directions the picture is not stretched. A size of zero or
    // less is ignored.
    if (choice.sizeChoice == 2 && choice.width > 0.0)
        f = choice.width / w;
    else if (choice.sizeChoice == 3 && choice.height > 0.0)
        f = choice.height / h;
    // The TIFF gets whole dots per inch: with f = 0.25, 101.6 becomes 101. The exact f is not
    // lost, as it goes to the calibration below.
    const double resolution = std::trunc(kMillimetresPerInch / f);
    // A palette image is stored with its palette; a true-colour one as 8 bits per pixel.
    PaletteImage stored;
    stored.palette = image.palette;
    if (!stored.palette.empty())
        stored.indexes = PaletteIndexes(*image.bitmap, stored.palette);
    // Also catches an image that has a palette but for which PaletteIndexes gave nothing; it is
    // then reduced like a true-colour one.
    if (stored.palette.empty() || stored.indexes.empty())
        stored = ReduceToEightBits(*image.bitmap);
    std::vector<uint8_t> tiff = EncodePaletteTiff(stored.indexes, w, h, stored.palette, resolution);
    if (tiff.empty()) {
        GetReporter().ShowMessage(0, "Impossible to load the image " + choice.file, MessageType::Warning);
        return 0;
    }
    calibration.SetPixelDimension(choice.file, f);
    // The old image goes only now, with the new bytes ready; a failed read, decode or encode above
    // has already returned and left it in place.
    drawing->ClearRaster();
    drawing->rasterFile = choice.file;
    drawing->rasterBytes = std::move(tiff);
    if (!drawing->LoadRaster(true)) {
        RefreshView(true);
        return 0;
    }
    // Turned on so that the new image is seen even if the user had hidden the previous one.
    m_showRaster = true;
    ++drawing->changesSinceSave;
    ++drawing->changesSinceBackup;
    if (m_document)
        m_document->SetModifiedFlag(true);
    m_showsExtents = false;
    ZoomExtents();
    RefreshView(true);
    // Size choice 1 goes on with a further command of this view, sent only once the image is
    // loaded and the view redrawn.
    if (choice.sizeChoice == 1)
        OnCommand(34074);
    return 1;
}
