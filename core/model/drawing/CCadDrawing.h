#pragma once
// One drawing as the editor holds it: its entity collection and what belongs
// to the drawing beside it (file path, raster background, symbols, palette,
// lineweights, named views, precision, categories, file history, limits,
// file information), its undo history with the step being recorded, the
// modification counters behind saving and auto-save, and the gate that keeps
// the auto-save thread and the user-interface thread apart.

#include "core/geometry/CDrawingBasePoint.h"
#include "core/geometry/CNamedObjectMap.h"
#include "core/geometry/CRect2D.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/styles/CLayerCategory.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/CFileHistorySettings.h"
#include "core/settings/CLineweightTable.h"

#include "platform/gdi/RenderDevice.h"
#include "platform/gdi/RgbaBitmap.h"
#include "platform/image/RasterPage.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class CReleasableFileBytes;
class CMemFile;
class CLayerTable;

// Seconds since 1970, UTC. Tests give drawings a fixed clock.
using DrawingClock = std::function<int32_t()>;
int32_t SystemClockSeconds();

// The program's folder for temporary files (created on demand).
std::filesystem::path GetTempFolder();
void SetTempFolder(const std::filesystem::path& folder);

// The file name a save writes into: the drawing format's own bytes, or the
// ZIP archive that holds them as its one entry "a.dat".
enum class DrawingFileForm { Plain, Compressed };

// What a drawing asks of the view that shows it.
class ICadDrawingView {
public:
    virtual ~ICadDrawingView() = default;
    // The world rectangle the view shows now, when it has one.
    virtual std::optional<CRect2D> CurrentWorldWindow() const { return std::nullopt; }
};

class CCadDrawing {
public:
    static constexpr const char* kFormatVersion = "V0.03";
    static constexpr int kDefaultUndoDepth = 10;

    CCadDrawing();
    virtual ~CCadDrawing();
    CCadDrawing(const CCadDrawing&) = delete;
    CCadDrawing& operator=(const CCadDrawing&) = delete;

    // --- life -------------------------------------------------------------------------------
    // Adopts collection (an empty one when null).
    void Attach(const std::string& path, std::unique_ptr<CQVKCurves> collection);
    // Opens the drawing: nonzero on success, and the drawing's precision is
    // then the program-wide length tolerance; the collection is empty after a
    // failure, and the tolerance as it was.
    int LoadFile(const std::string& path);
    // The same with the guards of referenced drawings: a file already being
    // loaded further out (a circular reference) and loads nested deeper than
    // kMaxReferenceDepth are refused with a message, the drawing as it was.
    // clearGuards starts a new top-level load; xrefsRelativeToFile resolves the
    // file's own references against its folder.
    int LoadFile(const std::string& path, bool clearGuards, bool xrefsRelativeToFile);
    static constexpr int kMaxReferenceDepth = 50;
    CQVKCurves* GetCurves() const { return curves.get(); }
    // Takes a collection out (the drawing then has none); for list entries.
    std::unique_ptr<CQVKCurves> TakeCurves() { return std::move(curves); }

    // --- drawing file -----------------------------------------------------------------------
    static void WriteHeader(CMemFile& file);
    // version receives the format version. "Unknown file format" or the
    // version message (with path) and false when refused.
    static bool ReadHeader(CMemFile& file, std::string& version, const std::string& path);
    void WriteExtentsBlock(CMemFile& file);
    // The stored extents; they change no program-wide value.
    static CRect2D ReadExtentsBlock(CMemFile& file);
    bool WriteRasterBlock(CMemFile& file);
    bool ReadRasterBlock(CMemFile& file);
    void WriteLimitsBlock(CMemFile& file) const;
    bool ReadLimitsBlock(CMemFile& file);
    void WriteFileInfo(CMemFile& file, int32_t now) const;
    bool ReadFileInfo(CMemFile& file);
    // The whole stream. A backup form leaves the in-memory erase marks out and
    // changes nothing in the drawing (it runs on the auto-save thread).
    bool WriteToMemFile(CMemFile& file, bool showProgress);
    // Reads the whole stream into this drawing. A stream that is refused,
    // damaged or cut short anywhere fails with a message (the format message
    // when no part has said why) and changes nothing; an older version that
    // lacks a later block by its version reads.
    bool ReadFromMemFile(CMemFile& file, bool xrefsRelativeToFile, const std::string& path = {});
    // Writes beside the target and renames over it; the counter of unsaved
    // changes drops only by what the file holds. False (reported) on failure,
    // the old file untouched.
    bool SaveFile(const std::string& path, bool compressed);
    // The user's save (save, save as, save on close): SaveFile and, when it
    // succeeds, path becomes the drawing's path, both inside the gate, so that
    // the auto-save never serialises the drawing while the save changes it
    // nor reads a path half set.
    bool SaveFileAndTakePath(const std::string& path, bool compressed);
    int ReadFile(const std::string& path, bool xrefsRelativeToFile);
    bool ReadFileExtents(const std::string& path, CRect2D& out);
    bool ReadUnitsFromFile(const std::string& path);
    bool ReadTablesFromFile(const std::string& path);
    // The stream bytes of a file, unpacked from a ZIP archive when it is one.
    // False when it cannot be opened (with the file-open message when
    // reportOpenFailure) or holds no drawing ("Unknown file format"). Only
    // regular files are read, and only after their first bytes are a
    // drawing's or an archive's; of a plain file no more than
    // plainBytesNeeded bytes are read. With plainOut, a whole plain file goes
    // there (memory handed back as it is read) and out stays empty.
    static bool ReadStreamBytes(const std::string& path, std::vector<uint8_t>& out, bool reportOpenFailure,
                                uint64_t plainBytesNeeded = UINT64_MAX, CReleasableFileBytes* plainOut = nullptr);

    // --- backups and side files -------------------------------------------------------------
    // Writes the backup beside the drawing file (auto-save thread).
    void SaveBackup();
    // The backup path of a drawing path; empty when its file name has no extension.
    // A name too long for the folder is cut (see DrawingBackup.cpp).
    static std::string GetBackupPath(const std::string& drawingPath);
    std::string GetClipboardFilePath(const std::string& name, bool makeValid) const;
    bool WriteClipboardFile(const std::string& name, double baseX, double baseY);
    bool ReadClipboardFile(const std::string& name, CPoint2D& base, CQVKCurves* target);
    int ListClipboardFiles(std::vector<std::string>& names) const;
    bool HasClipboardFiles() const;
    std::string GetSelectionSetPath(const std::string& name, bool makeValid) const;
    bool SaveSelectionSet(const std::string& name);
    bool RestoreSelectionSet(const std::string& name);
    int ListSelectionSets(std::vector<std::string>& names) const;
    bool HasSelectionSets() const;
    static std::string GetExchangeFilePath();
    static bool IsExchangeFileValid(const std::string& path);
    static bool FindExchangeFile(std::string& path);

    // --- undo -------------------------------------------------------------------------------
    // The step being recorded, typed for action; erasing actions get an
    // erase-step number. Never null while the drawing lives.
    CUndoStep* SetUndoAction(UndoAction type);
    CUndoStep* GetCurrentStep() const { return currentStep.get(); }
    void PushUndo();
    void Undo();
    void Redo();
    void ResetUndoStep();
    // Moves the drawing's own rectangles (extents, raster frames, named views)
    // with a whole-drawing move of its entities; undo and redo of such a move
    // move them back and again.
    void OffsetDrawingFrames(double dx, double dy);
    void SetModified();
    void SetUndoDepth(int depth);
    void SaveFullCurvesUndo();
    void SaveBlocksUndo();
    void ValidateStyleRefs();
    CDrawingUndoHistory& GetUndoHistory() { return undoHistory; }
    int DeleteSelected(bool includePrintAreas);
    void DeleteCurveAt(int index);
    void DeleteCurveById(int32_t curveId);
    void EraseBlockAt(int index);
    // A symbol file in the symbol folder from copies of the selected entities
    // placed relative to the base point; the drawing is not changed. False
    // (reported) when the file cannot be written.
    bool CreateSymbolFromSelection(double baseX, double baseY, const std::string& name,
                                   const std::filesystem::path& symbolFolder);

    // --- queries ----------------------------------------------------------------------------
    CRect2D& GetExtents(CRect2D& out);
    void GetZoomExtents(CRect2D& inOut);
    // Sizes the path library's tolerances for this drawing: its extents and
    // its precision (the length tolerance when it has none). Called for the
    // drawing in hand: after it is opened, after each undo step, and when its
    // window becomes active. User-interface thread only.
    void ResizeTolerances();
    // Makes the drawing's precision the program-wide length tolerance (never
    // below its floor): for the drawing the user works on.
    void ApplyLengthTolerance() const;
    void SaveNamedView(const std::string& name, const CRect2D& rect);
    // The view of the owning document that shows this drawing (the one in
    // the active window, else the last); null without a document or view.
    ICadDrawingView* FindView() const { return findView ? findView() : nullptr; }
    // Draws the collection with the drawing's own symbols, styles, palette and
    // scales; nothing when hidden, empty or outside the context's visible box.
    void Draw(CDrawContext& dc);

    // --- gate -------------------------------------------------------------------------------
    void BeginRead();
    void EndRead();
    void BeginWrite();
    void EndWrite();
    // BeginRead for a scope: EndRead when it ends.
    class ReadScope {
    public:
        explicit ReadScope(CCadDrawing& d) : m_d(d) { m_d.BeginRead(); }
        ~ReadScope() { m_d.EndRead(); }
        ReadScope(const ReadScope&) = delete;
        ReadScope& operator=(const ReadScope&) = delete;

    private:
        CCadDrawing& m_d;
    };

    // --- list entries -----------------------------------------------------------------------
    bool WriteLinkRecord(CMemFile& file);
    bool ReadLinkRecord(CMemFile& file, const std::string& listPath);
    bool HasExtents();
    int LoadIfNeeded(bool force);
    double GetUnitFactor();
    void CaptureLayerStates();
    void ApplyLayerStates();

    // --- raster background ------------------------------------------------------------------
    // 1 when the image of rasterFile loaded; 0 and no raster otherwise.
    int LoadRaster(bool placeAtOrigin);
    // LoadRaster(false) for a drawing read from source's stream (the same
    // image bytes, name and frame): a palette page is shared with source, not
    // decoded again. 1 when the image loaded.
    int LoadRasterOf(const CCadDrawing& source);
    // The palette index of every pixel of a palette image; empty otherwise.
    std::span<const uint8_t> RasterIndexes() const;
    // After an image loaded: no saved palette, the screen form, the frame
    // copies and extents, and the tint.
    void PlaceLoadedRaster();
    void ClearRaster();
    // Tints the screen form of a palette image: 0 gives grey by luminance,
    // white gives white. The image's own palette never changes; an image
    // without palette is never tinted.
    void TintRaster(uint32_t colour);
    // A two-colour palette with the darker colour first is swapped so that
    // index 0 is the lighter one.
    void NormalizeBilevelPalette();
    // Draws the screen form of the image into the device rectangle; a
    // rectangle that reaches 32000 device units goes in tiles.
    void DrawRaster(IRenderDevice& device, const DeviceRect& target, int greyLevel);
    struct RasterTile {
        DeviceRect source;
        DeviceRect target;
    };
    // The tiles of a large device rectangle: each starts at the device place
    // of its first pixel and reaches one pixel beyond its share.
    static std::vector<RasterTile> ComputeRasterTiles(int32_t pixelWidth, int32_t pixelHeight,
                                                      const DeviceRect& target);

    // --- fields -----------------------------------------------------------------------------
    std::string filePath;
    std::unique_ptr<CQVKCurves> curves;
    CRect2D extents;
    std::string rasterFile;
    std::vector<uint8_t> rasterBytes;  // the stored image as a TIFF file
    int32_t rasterWidth = 0;
    int32_t rasterHeight = 0;
    double rasterDpi = 0.0;
    double rasterUnitsPerPixel = 0.0;
    CRect2D rasterFrame;
    CRect2D rasterFrameCopy;
    uint32_t rasterTint = 0;
    std::optional<CRasterPage> rasterImage;  // the decoded image, opaque
    std::vector<uint32_t> rasterPalette;     // the image's palette, 0x00RRGGBB
    std::vector<uint32_t> savedPalette;
    int32_t paletteSaved = 0;
    // The screen form, tinted: a palette image's indexes through the tinted
    // palette, its RGBA made when first drawn.
    std::optional<CRasterPage> rasterBitmap;
    int32_t rasterGreyLevel = -1;
    CSymbolLibrary symbols;
    CColorPalette palette;
    CLineweightTable lineweights;
    CNamedObjectMap namedViews;
    CDrawingBasePoint precision;
    CLayerCategoryList categories;
    CFileHistorySettings fileHistory;
    int32_t snapEnabled = 1;
    int32_t shown = 1;
    CRect2D fileExtents;
    int32_t fileExtentsRead = 0;
    int32_t limitsOn = 0;
    CRect2D limits;
    std::string createdBy;
    std::string savedBy;
    int32_t created = 0;
    int32_t modified = 0;
    std::unique_ptr<CLayerTable> layerStates;
    std::atomic<int32_t> changesSinceSave{0};
    std::atomic<int32_t> changesSinceBackup{0};
    std::atomic<bool> backupRunning{false};
    std::atomic<int32_t> lastBackupTime{0};
    int16_t eraseStepCounter = 0;
    // Serial number of the owning document: names its selection-set folder.
    long documentSerial = 1;
    // Set by the owning document: its view search.
    std::function<ICadDrawingView*()> findView;
    DrawingClock clock = SystemClockSeconds;
    // A part of the foam-cutting wizard: its name, the scale and the rotation
    // (radians, the negative of the angle the user types in degrees) applied
    // when it is nested, and how many copies are nested.
    std::string partName;
    double partScale = 1.0;
    double partRotation = 0.0;
    int32_t partQuantity = 1;

private:
    void ReplaceStep();
    int ReadDocumentFile(const std::string& path);
    // The stream with the given times; backup leaves the drawing untouched.
    bool WriteStream(CMemFile& file, int32_t now, bool showProgress);
    bool ReadStream(CMemFile& file, bool xrefsRelativeToFile, const std::string& path);
    // The blocks after the collection.
    bool ReadRest(CMemFile& file, const std::string& version, const std::string& path);

    CDrawingUndoHistory undoHistory{kDefaultUndoDepth};
    std::unique_ptr<CUndoStep> currentStep;

    std::mutex m_gateMutex;
    std::condition_variable m_gateChanged;
    int32_t m_userCount = 0;
    bool m_writerActive = false;
};

// Empties the names of the drawings being loaded and of those reported as
// circular references.
void ClearXrefLoadLists();

// Text for messages: the program's title and version.
const std::string& GetProgramTitleText();
