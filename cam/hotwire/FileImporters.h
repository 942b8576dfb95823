#pragma once
// Geometry for a cut taken from a file instead of the drawing: one polyline
// (the longest found) or the closed parts. The file is read whatever its kind
// (DXF, DWG through the outside converter, the program's drawing file,
// HPGL/PLT, or a raster image traced into curves). The dialogs an import
// needs (file, element filter, tracing) and the converter are ports that the
// program fills; a port left empty acts as a cancelled dialog, a converter
// that is not there, or a tracing that finds nothing.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace import_msg {
inline constexpr int kNoConverter = 64685;
inline constexpr const char* kNoConverterText = "Impossible to find/run the ODA Converter";
inline constexpr int kReadAsR12 = 64686;
inline constexpr const char* kReadAsR12Text = "I'll try to read the DXF file as a R12 version";
inline constexpr int kNoPolylines = 64687;
inline constexpr const char* kNoPolylinesText = "No valid Polylines found";
inline constexpr int kKeepLongest = 64688;
inline constexpr const char* kKeepLongestText = "I found %li Polylines, I keep only the longest one.";
inline constexpr int kNoParts = 64689;
inline constexpr const char* kNoPartsText = "No valid Parts created";
inline constexpr int kTooMany = 64761;
inline constexpr const char* kTooManyText = "I found too many elements (%i), I run the selection dialog...";
}  // namespace import_msg

// The kinds of file the file dialog offers, by the index of its filter (from 1).
enum class ImportFilter : int {
    Dxf = 1,
    DxfR12 = 2,
    Dwg = 3,
    Drawing = 4,
    Hpgl = 5,
    FirstRaster = 6,
};

struct ImportFileChoice {
    std::filesystem::path path;
    int filterIndex = 1;
};

// What the element filter dialog answered on OK.
struct ImportFilterAnswer {
    bool manualFix = false;
    // The factor of the last rescale made in the dialog (1 when none).
    double rescale = 1.0;
};

// What the tracing of a raster file gave.
struct ImportTraceAnswer {
    bool manualFix = false;
};

struct ImportPorts {
    // The file-open dialog: proposed path, filter ("A|*.a||"), filter index.
    // nullopt when cancelled.
    std::function<std::optional<ImportFileChoice>(const std::string& proposed, const std::string& filter, int index)>
        chooseFile;
    // Converts a DXF or DWG file to an R12 DXF file; nullopt when the
    // converter cannot be found or run.
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& file)> convertToR12;
    // The element filter dialog on the source and the found elements (region
    // mode for parts); on OK elements holds what the user kept. nullopt when
    // cancelled.
    std::function<std::optional<ImportFilterAnswer>(CQVKCurves& source, CQVKCurves& elements, bool regionMode,
                                                    bool interactive)>
        filterElements;
    // The tracing of an image into target (replaced when it succeeds), shown
    // as a dialog or silent; nullopt when nothing was traced or cancelled.
    std::function<std::optional<ImportTraceAnswer>(const std::filesystem::path& image, bool polylineMode,
                                                   bool interactive, bool showDialog, CQVKCurves& target)>
        trace;
    // The program's options: show the element filter dialog for every vector
    // import, show the tracing dialog instead of tracing silently.
    std::function<bool()> alwaysFilter;
    std::function<bool()> showTraceDialog;
    // Whether lengths of DXF files are inches (the program's unit is inches).
    std::function<bool()> inchMode;
};

// The ports the program installed at start-up (empty ones before).
ImportPorts& GetImportPorts();

// The common part of both importers: the file chosen and read into the source.
class CFileImporterBase {
public:
    static constexpr const char* kIndFilterKey = "IndFilter";
    static constexpr double kJoinTolerance = 0.1;
    // More found elements than this open the element filter dialog.
    static constexpr int kMaxElementsWithoutFilter = 50;
    static constexpr int kManualFixColour = 1;
    static constexpr int kManualFixPattern = -3;
    static constexpr int kManualFixLineweight = 200;

    virtual ~CFileImporterBase() = default;

    // The drawing the file was read into; the caller opens it for fixing when
    // ManualFix() is set.
    CCadDrawing& Source() { return m_source; }
    bool ManualFix() const { return m_manualFix != 0; }

    // The file dialog's filter with the raster kinds.
    static std::string FileFilter();

protected:
    explicit CFileImporterBase(const char* section);
    enum class ReadResult { Failed, Vector, Raster, ManualFix };
    // Steps common to both: file dialog, settings, reading by extension.
    // traceTarget receives the traced curves of a raster file.
    ReadResult ChooseAndRead(bool interactive, bool polylineMode, std::string& lastPath, CQVKCurves& traceTarget);
    CQVKCurves& SourceCurves();
    // The filter dialog when the count asks for it (or always by option);
    // false when cancelled. On a manual-fix answer, the kept elements are
    // appended to the source, styled to stand out.
    enum class FilterResult { Kept, Cancelled, ManualFix };
    FilterResult FilterIfNeeded(CQVKCurves& elements, bool regionMode, bool interactive);

    CCadDrawing m_source;
    int32_t m_manualFix = 0;

private:
    bool ReadDxf(const std::filesystem::path& file);
    const char* m_section;
};

class CPolylineImporter : public CFileImporterBase {
public:
    static constexpr const char* kSection = "ImportaPolilinea";
    CPolylineImporter();
    ~CPolylineImporter() override = default;

    // Nonzero when Result() holds the longest polyline of the file, or when
    // the user asked to fix the elements by hand; 0 when cancelled or nothing
    // usable was found. joinMode goes to the joining of curves.
    int ImportFromFile(bool interactive, bool joinMode);
    CCurve& Result() { return m_result; }
    CQVKCurves& Found() { return m_found; }

private:
    CCurve m_result{-1};
    CQVKCurves m_found;
};

class CRegionsImporter : public CFileImporterBase {
public:
    static constexpr const char* kSection = "ImportaRegioni";
    CRegionsImporter();
    ~CRegionsImporter() override = default;

    // Nonzero when Result()'s collection holds the parts of the file (largest
    // first when interactive), or when the user asked to fix the elements by
    // hand; 0 otherwise.
    int ImportFromFile(bool interactive, bool joinMode);
    CCadDrawing& Result() { return m_result; }
    CQVKCurves& ResultCurves();

private:
    CCadDrawing m_result;
};
