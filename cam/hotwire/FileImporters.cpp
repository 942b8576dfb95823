/*
 * Reads a chosen file into curves and reduces them to what a cut needs: one polyline, or a set of
 * closed parts. Each ImportFromFile empties the importer's drawings, lets ChooseAndRead pick a
 * reader by the file's extension, then extracts its geometry and passes vector results through
 * FilterIfNeeded. Dialogs, converter and tracing are reached through the shared ImportPorts, which
 * the program has to fill before the first import. The source drawing outlives the call, because a
 * manual-fix outcome returns 1 with the curves left there instead of a finished result.
 */
#include "cam/hotwire/FileImporters.h"

#include "cam/hotwire/HotwireMessages.h"
#include "core/settings/IniFilePath.h"
#include "exchange/dxf/DxfImport.h"
#include "exchange/hpgl/CHpglReader.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"
#include "core/model/collection/CQVKCurves.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <memory>

namespace {

namespace fs = std::filesystem;

// The order of the entries must match ImportFilter, since the dialog reports a position counted
// from 1. There are five entries here, so the first raster kind appended by FileFilter gets index
// 6, FirstRaster.
constexpr const char* kVectorFilter = "DXF file (*.dxf)|*.dxf|DXF R12 file (*.dxf)|*.dxf|DWG file (*.dwg)|*.dwg|"
                                      "VK1 Varnok file (*.vk1)|*.vk1|Plt-Hpgl file (*.plt;*.hpg;*.hpgl)|*.plt; "
                                      "*.hpg;*.hpgl||";
constexpr const char* kRasterFilter = "GIF file (*.gif)|*.gif|Bitmap file (*.bmp)|*.bmp|TIF file (*.tif)|*.tif|PCX "
                                      "file (*.pcx)|*.pcx|PNG file (*.png)|*.png|TGA file(*.tga)|*.tga|JPEG "
                                      "file(*.jpg)|*.jpg||";
// The image kinds that can be traced, by extension.
constexpr std::array<const char*, 9> kRasterExtensions = {".gif", ".bmp", ".tif", ".tiff", ".pcx",
                                                          ".png", ".tga", ".jpg", ".jpeg"};

// The result keeps its dot, so "A.DXF" gives ".dxf"; a name without extension gives an empty
// string, which no reader accepts. The unsigned char parameter matters because tolower is
// undefined for negative char values.
std::string LowerExtension(const fs::path& file)
{
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

bool IsRasterExtension(const std::string& ext)
{
    return std::find_if(kRasterExtensions.begin(), kRasterExtensions.end(), [&](const char* e) { return ext == e; }) !=
           kRasterExtensions.end();
}

void Inform(int id, const std::string& text)
{
    GetReporter().ShowMessage(id, text, MessageType::Information);
}

// Text beyond 159 characters is cut off, as snprintf keeps the last byte of the buffer for the
// terminator.
std::string WithCount(const char* format, long count)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, count);
    return buffer;
}

// Attaches an empty collection when the drawing has none, so callers can use the reference without
// a null check.
CQVKCurves& CurvesOf(CCadDrawing& drawing)
{
    if (drawing.GetCurves() == nullptr)
        drawing.Attach("", std::make_unique<CQVKCurves>());
    return *drawing.GetCurves();
}

}  // namespace

// The one instance is built on the first call and handed out by reference, so a port set through
// it is seen by the next import of either importer.
ImportPorts& GetImportPorts()
{
    static ImportPorts ports;
    return ports;
}

// Only the pointer to the section name is kept, so the text must outlive the importer; both
// derived classes pass a string constant.
CFileImporterBase::CFileImporterBase(const char* section) : m_section(section)
{
    CurvesOf(m_source);
}

std::string CFileImporterBase::FileFilter()
{
    std::string filter = kVectorFilter;
    filter.resize(filter.size() - 1);  // "||" becomes "|": the raster kinds follow
    return filter + kRasterFilter;
}

CQVKCurves& CFileImporterBase::SourceCurves()
{
    return CurvesOf(m_source);
}

bool CFileImporterBase::ReadDxf(const fs::path& file)
{
    std::string path = file.string();
    if (LoadDxfFile(m_source, path, true) == 0)
        return false;
    // The scaling turns inches into millimetres about the origin, so positions grow with sizes: a
    // point at x = 2 moves to x = 50.8.
    const ImportPorts& ports = GetImportPorts();
    // DXF files carry no dependable unit: they are taken to be in the user's.
    if (ports.inchMode && ports.inchMode())
        SourceCurves().ScaleAll(CPoint2D(0, 0), 25.4);
    return true;
}

// The extension decides the reader; the filter index only matters for telling the two DXF entries
// apart. lastPath is both the proposed path and the answer, and it is updated before reading, so a
// file that fails to load is still proposed next time.
CFileImporterBase::ReadResult CFileImporterBase::ChooseAndRead(bool interactive, bool polylineMode,
                                                               std::string& lastPath, CQVKCurves& traceTarget)
{
    const ImportPorts& ports = GetImportPorts();
    const IniFilePath store;
    const int index = store.IniReadInt(m_section, kIndFilterKey, 1);
    if (!ports.chooseFile)
        return ReadResult::Failed;
    const std::optional<ImportFileChoice> choice = ports.chooseFile(lastPath, FileFilter(), index);
    if (!choice)
        return ReadResult::Failed;
    store.IniWriteInt(m_section, kIndFilterKey, choice->filterIndex);
    lastPath = choice->path.string();
    if (choice->path.empty())
        return ReadResult::Failed;

    WaitCursorScope wait;
    const fs::path& file = choice->path;
    const std::string ext = LowerExtension(file);
    if (ext == ".dxf") {
        fs::path read = file;
        // Only the plain DXF entry tries the converter. Without a converted file the original is
        // read as it is, after a message; the R12 entry goes straight to reading.
        if (choice->filterIndex == static_cast<int>(ImportFilter::Dxf)) {
            if (auto converted = ports.convertToR12 ? ports.convertToR12(file) : std::nullopt)
                read = *converted;
            else
                Inform(import_msg::kNoConverter,
                       std::string(import_msg::kNoConverterText) + "\n" + import_msg::kReadAsR12Text);
        }
        return ReadDxf(read) ? ReadResult::Vector : ReadResult::Failed;
    }
    if (ext == ".dwg") {
        // Unlike DXF there is no fallback here: ReadDxf cannot take the DWG itself, so a failed
        // conversion ends the import.
        const auto converted = ports.convertToR12 ? ports.convertToR12(file) : std::nullopt;
        if (!converted) {
            GetReporter().ShowMessage(import_msg::kNoConverter, import_msg::kNoConverterText, MessageType::Error);
            return ReadResult::Failed;
        }
        return ReadDxf(*converted) ? ReadResult::Vector : ReadResult::Failed;
    }
    if (ext == ".vk1") {
        if (m_source.LoadFile(file.string()) == 0)
            return ReadResult::Failed;
        CQVKCurves& curves = SourceCurves();
        // The factor is taken before the units are reset to millimetres with factor 1, then
        // applied to the geometry. With a factor of 25.4 a length of 2 becomes 50.8.
        const double factor = curves.unitFactor;
        curves.SetUnits("millimeter", "mm", 1.0);
        curves.ScaleAll(CPoint2D(0, 0), factor);
        curves.RecalcExtents(false);
        m_source.extents = curves.GetExtentsRect();
        return ReadResult::Vector;
    }
    if (ext == ".plt" || ext == ".hpg" || ext == ".hpgl") {
        CHpglReader reader;
        return reader.ReadFile(file, SourceCurves()) ? ReadResult::Vector : ReadResult::Failed;
    }
    // Anything else is an image to trace, or not for us at all.
    if (!IsRasterExtension(ext) || !ports.trace)
        return ReadResult::Failed;
    const bool showDialog = ports.showTraceDialog && ports.showTraceDialog();
    // The tracing dialog waits for the user, so the wait cursor is ended before it opens; silent
    // tracing keeps it.
    if (showDialog)
        wait.End();
    const std::optional<ImportTraceAnswer> traced =
        ports.trace(file, polylineMode, interactive, showDialog, traceTarget);
    if (!traced)
        return ReadResult::Failed;
    if (showDialog && traced->manualFix) {
        m_manualFix = 1;
        // Fixing by hand opens the source drawing: it must hold what was traced.
        if (&traceTarget != &SourceCurves())
            SourceCurves().AppendCurves(traceTarget, false, nullptr, false);
        return ReadResult::ManualFix;
    }
    return ReadResult::Raster;
}

// A count of 50 passes without a dialog and 51 opens it, unless the option asks for it every time.
// An empty filterElements port counts as a cancel, which makes the whole import return 0.
CFileImporterBase::FilterResult CFileImporterBase::FilterIfNeeded(CQVKCurves& elements, bool regionMode,
                                                                  bool interactive)
{
    const ImportPorts& ports = GetImportPorts();
    const bool always = ports.alwaysFilter && ports.alwaysFilter();
    const int count = elements.GetSize();
    if (!always && count <= kMaxElementsWithoutFilter)
        return FilterResult::Kept;
    if (!always)
        Inform(import_msg::kTooMany, WithCount(import_msg::kTooManyText, count));
    // The callers still hold a WaitCursorScope at this point, so the cursor is switched back for
    // the dialog.
    GetReporter().SetWaitCursor(false);
    const std::optional<ImportFilterAnswer> answer =
        ports.filterElements ? ports.filterElements(SourceCurves(), elements, regionMode, interactive) : std::nullopt;
    if (!answer)
        return FilterResult::Cancelled;
    m_manualFix = answer->manualFix ? 1 : 0;
    if (!answer->manualFix)
        return FilterResult::Kept;
    CQVKCurves& source = SourceCurves();
    // The source is in the rescaled size the kept elements have now.
    if (regionMode)
        source.ScaleAll(CPoint2D(0, 0), answer->rescale);
    for (int i = 0; i < elements.GetSize(); ++i) {
        const int at = source.InsertCurveCopy(elements.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
        // A negative index means that no copy was inserted, and that element is skipped.
        if (CCurve* c = at >= 0 ? source.GetAt(at) : nullptr) {
            c->SetColor(kManualFixColour);
            c->linePattern = kManualFixPattern;
            c->lineweight = kManualFixLineweight;
        }
    }
    return FilterResult::ManualFix;
}

CPolylineImporter::CPolylineImporter() : CFileImporterBase(kSection) {}

int CPolylineImporter::ImportFromFile(bool interactive, bool joinMode)
{
    static std::string lastPath;
    SourceCurves().RemoveAllCurves();
    m_result.Clear(false, true);
    m_found.RemoveAllCurves();
    m_manualFix = 0;
    // Traced curves go into the source itself, because they still have to be joined by
    // ConvertToPaths like those of a vector file.
    const ReadResult read = ChooseAndRead(interactive, true, lastPath, SourceCurves());
    if (read == ReadResult::Failed)
        return 0;
    // Result() is still empty here, so a caller must check ManualFix() before using it.
    if (read == ReadResult::ManualFix)
        return 1;
    WaitCursorScope wait;
    if (!SourceCurves().ConvertToPaths(m_found, kJoinTolerance, false, joinMode) || m_found.GetSize() == 0) {
        Inform(import_msg::kNoPolylines, import_msg::kNoPolylinesText);
        return 0;
    }
    if (read == ReadResult::Vector) {
        const FilterResult filtered = FilterIfNeeded(m_found, false, interactive);
        if (filtered == FilterResult::Cancelled)
            return 0;
        if (filtered == FilterResult::ManualFix)
            return 1;
    }
    // Checked again because the filter dialog may have left no element, and the code below takes
    // the last one.
    if (m_found.GetSize() == 0) {
        Inform(import_msg::kNoPolylines, import_msg::kNoPolylinesText);
        return 0;
    }
    if (m_found.GetSize() > 1 && interactive)
        Inform(import_msg::kKeepLongest, WithCount(import_msg::kKeepLongestText, m_found.GetSize()));
    m_found.SortByLength(true);
    // The sort puts the longest polyline last, hence the index size - 1. It is copied, so Found()
    // keeps the full set.
    m_result.Copy(*m_found.GetAt(m_found.GetSize() - 1));
    return 1;
}

CRegionsImporter::CRegionsImporter() : CFileImporterBase(kSection)
{
    CurvesOf(m_result);
}

CQVKCurves& CRegionsImporter::ResultCurves()
{
    return CurvesOf(m_result);
}

int CRegionsImporter::ImportFromFile(bool interactive, bool joinMode)
{
    static std::string lastPath;
    SourceCurves().RemoveAllCurves();
    ResultCurves().RemoveAllCurves();
    m_manualFix = 0;
    // Tracing fills the result directly, so a raster file skips both the part extraction and the
    // element filter below.
    const ReadResult read = ChooseAndRead(interactive, false, lastPath, ResultCurves());
    if (read == ReadResult::Failed)
        return 0;
    if (read == ReadResult::ManualFix)
        return 1;
    WaitCursorScope wait;
    if (read == ReadResult::Vector) {
        if (!SourceCurves().ExtractParts(ResultCurves(), false, kJoinTolerance, false, joinMode)) {
            Inform(import_msg::kNoParts, import_msg::kNoPartsText);
            return 0;
        }
        const FilterResult filtered = FilterIfNeeded(ResultCurves(), true, interactive);
        if (filtered == FilterResult::Cancelled)
            return 0;
        if (filtered == FilterResult::ManualFix)
            return 1;
    }
    // Catches an empty trace as well as a filter dialog that kept nothing.
    if (ResultCurves().GetSize() == 0) {
        Inform(import_msg::kNoParts, import_msg::kNoPartsText);
        return 0;
    }
    if (interactive)
        ResultCurves().SortClosedByArea(false);
    return 1;
}
