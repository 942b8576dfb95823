#pragma once
// The hot-wire cutting path engine: turns the closed parts of a drawing into one
// continuous plane path that both towers of the machine follow. The parts become
// bubbles (one per outer contour or island, offset by half the kerf and placed on
// the foam block); a mode orders and joins them into the raw path; modes 1 and 2
// add the moves around the foam block in the final path. Writers and previews
// read the result only through GetPath.

#include "cam/hotwire/CAdvancedPathSettings.h"
#include "core/geometry/CPoint2D.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/CUndoHistory.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/Cancellation.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MachineProgram;
struct MachineLimits;
struct CheckedCutProgramText;

class CandidatePairIndex;
class PathElementIndex;
class ExitRouteMemo;
class CCadDrawing;
class CCurve;
class CDialCutFile;
class CDialGCode4Assi;
class CGCodeDialect;
struct CutProgram;
struct CutSettings;
class IniFilePath;
class IProgressView;

// Points of a machine program of a path at most: many times what a foam cutter's
// path holds within the cutting tolerance. More come only from arcs far beyond
// any machine (radii of kilometres flattened to hundredths of a millimetre), and
// their program is refused before it fills the memory.
inline constexpr std::size_t kMaxProgramPoints = 1000000;

// The role word of a path element (CCutAttributes::role). Zero and above: the
// cutting of a bubble contour; below zero: moves that do not cut.
namespace PathRole {
inline constexpr int32_t Cut = 0;
inline constexpr int32_t LeadIn = -1;
inline constexpr int32_t LeadOut = -2;
inline constexpr int32_t Descent = -4;
inline constexpr int32_t Ascent = -5;
inline constexpr int32_t SafeUp = -6;
inline constexpr int32_t SafeLeft = -7;
inline constexpr int32_t SafeRight = -8;
inline constexpr int32_t OtherMove = -9;
inline constexpr bool IsCut(int32_t role)
{
    return role >= 0;
}
}  // namespace PathRole

// The ways of building the path (setting "Modo").
namespace PathMode {
inline constexpr int Inline = 0;
inline constexpr int TopDown = 1;
inline constexpr int SmartGrid = 2;
}  // namespace PathMode

// Snapshots of a curve collection for the undo history of the raw path.
struct CurvesSnapshotTraits {
    using Object = CQVKCurves;
    using Snapshot = CQVKCurves;
    static bool Accepts(int32_t kind, const CQVKCurves& c) { return kind == 1 && c.GetSize() > 0; }
    static std::unique_ptr<CQVKCurves> Store(int32_t kind, int32_t count, const CQVKCurves& c);
    static void Restore(int32_t kind, int32_t count, const CQVKCurves& snapshot, CQVKCurves& c);
};
using CCurvesUndoHistory = CSnapshotUndoHistory<CurvesSnapshotTraits>;

// One region to cut: an outer contour or an island of a part.
class CCuttingBubble {
public:
    CCuttingBubble();
    virtual ~CCuttingBubble();
    CCuttingBubble(const CCuttingBubble&) = delete;
    CCuttingBubble& operator=(const CCuttingBubble&) = delete;

    // Candidate start points on the contour: its vertices and equal divisions.
    void CollectCandidatePoints(double cuttingTolerance);
    // Modes 1 and 2: candidates along the outer safe region, spaced by the
    // processing time (0 short, 1 medium, 2 long).
    void CollectSafeCandidates(int processingTime, double cuttingTolerance);
    // Entry candidates for the exit route search.
    void SelectEntryCandidates(CPointList& out, int connectionsType, int processingTime);

    int m_cut = 0;
    int m_ordered = 0;
    std::unique_ptr<CCurve> m_contour;
    CPointList m_candidates;
    CPointList m_reserved1;
    std::string m_name;
    int m_parent = -1;
    int m_islandCount = 0;
    int m_entryFixed = 0;
    CPoint2D m_fixedEntry;
    CPoint2D m_firstRoutePoint;
    int m_outer = 0;
    std::unique_ptr<CCurve> m_region;
    std::unique_ptr<CCurve> m_outerSafeRegion;
    std::unique_ptr<CCurve> m_innerSafeRegion;
    CPointList m_reserved2;
    CRect2D m_outerSafeExtents;
    CRect2D m_innerSafeExtents;
    CPointList m_exitRoutePoints;
    std::unique_ptr<CCurve> m_exitRoute;
    int m_direction = 0;
    int m_level = 0;
    int m_tag = 0;
};

// The bubbles of an engine, owned.
class CCuttingBubbleArray {
public:
    int GetSize() const { return static_cast<int>(m_bubbles.size()); }
    CCuttingBubble* GetAt(int i) const
    {
        return i >= 0 && i < GetSize() ? m_bubbles[static_cast<std::size_t>(i)].get() : nullptr;
    }
    CCuttingBubble* AddNew();
    void DeleteAll() { m_bubbles.clear(); }
    void DeleteAt(int index);

    struct FreeCandidate {
        CPoint2D point;      // the candidate slid towards a
        CPoint2D candidate;  // the candidate as listed
        double distance = 0.0;
        int bubble = -1;
    };
    // The candidate of a bubble not yet cut nearest to a (first strictly
    // nearer in list order), skipping candidates within the used-point
    // distance of a used point, then slid along its contour segment towards
    // a. The distance is that of the unrefined candidate.
    std::optional<FreeCandidate> FindNearestFreeCandidate(const CPoint2D& a, const CPointList& used) const;
    bool FindNearestCandidate(const CPoint2D& a, CPoint2D& b, double& distance, int& bubbleIndex,
                              int& pointIndex) const;

private:
    std::vector<std::unique_ptr<CCuttingBubble>> m_bubbles;
};

// Points placed along one contour at most: the finest spacing of the safe
// outlines (2 mm) along 10 m of outline, more than the largest foam block's
// rim. A longer contour gets its points spaced wider, so that the route walks
// over them (quadratic in their number) stay finite in time and memory.
inline constexpr int kMaxContourPoints = 5000;
// A count of points to place along a contour, worked out in doubles, as an
// int: truncated, at most kMaxContourPoints, and 0 when it is no number (a
// contour whose length overflows the doubles).
int ContourPointCount(double count);

// B slides along its own segment of the entity towards A; true when it moved.
bool RefineNearestPoint(CCurve& entity, const CPoint2D& a, CPoint2D& b);

// How the engine searches in mode 0 and in the inline steps of modes 1 and 2:
// plain scans of every candidate pair, path element and dwell candidate (the
// reference), or indexes that give the same answers (the bench and the tests
// compare both).
enum class InlineSearch { Scan, SpatialIndex };

// The user's settings of the engine. ReadSettings and WriteSettings keep those with
// a key (in the comments); the contour directions and the rapid links are the
// caller's to give.
struct CuttingPathOptions {
    int mode = PathMode::Inline;  // Modo
    int outerClockwise = 0;
    int islandsClockwise = 1;
    int optimisedDirection = 1;
    // Every non-cutting move is written as a rapid move.
    int rapidLinks = 0;
    int processingTime = 1;            // TipoTempoElab
    int connectionsType = 2;           // TipoStartPoint
    int shortenRoutes = 1;             // AccorciaBubble
    int groupRoutes = 1;               // RaggruppaBubble
    int connectBubbles = 1;            // ConnettiBubble
    int fastSafeUp = 1;                // FastSafeUp
    int fastSafeLeft = 1;              // FastSafeSx
    int fastSafeRight = 1;             // FastSafeDx
    double safeDistance = 4.0;         // MoreOffsetAroundDesiredMM
    double safeUp = 10.0;              // SafeUpMM
    double safeLeft = 10.0;            // SafeSxMM
    double safeRight = 10.0;           // SafeDxMM
    double minConnectDistance = 30.0;  // MinDistConnettiBubbleMM
    int cutBottomSlice = 0;            // TagliaSotto
    int cutRightSlice = 0;             // TagliaDx
    int applyHomeIn = 1;               // ApplyHomeIn
    int applyHomeOut = 1;              // ApplyHomeOut
};

class CCuttingPath {
public:
    // Section of the document's engine while the cut dialogs are not there.
    static constexpr const char* kSimpleCutSection = "DialSimpleCut";

    CCuttingPath();
    virtual ~CCuttingPath();
    CCuttingPath(const CCuttingPath&) = delete;
    CCuttingPath& operator=(const CCuttingPath&) = delete;

    // --- settings -----------------------------------------------------------------------
    void ReadSettings(const IniFilePath& store, const std::string& section);
    void WriteSettings(const IniFilePath& store, const std::string& section) const;
    // Modes 1 and 2 only: the host's settings dialog; false while no host is set.
    bool EditSettings();
    void SetEditSettingsHost(std::function<bool(CCuttingPath&)> host) { m_editSettingsHost = std::move(host); }

    // The pseudo-random generator of the route trials (0 to 32767).
    void SetSeed(uint32_t seed) { m_randomState = seed; }
    int NextRandom();

    // Progress and cancel of the long steps; the token is the caller's.
    void SetCancellation(CancellationToken* token) { m_cancel = token; }

    // --- inputs -------------------------------------------------------------------------
    void Reset();
    void SetKerf(double kerf) { m_kerf = kerf; }
    double GetKerf() const { return m_kerf; }
    void SetHomePoint(const CPoint2D& p) { m_homePoint = p; }
    void GetHomePoint(CPoint2D& p) const { p = m_homePoint; }
    const CPoint2D& GetHomePoint() const { return m_homePoint; }
    void SetPartsOffset(double dx, double dy);
    void SetFoamBlock(const CRect2D& rect, int given);
    bool AddParts(CQVKCurves& entities, int applyKerf, int showProgress);
    bool AddRegion(CCurve& entity, int applyKerf);
    void CollectInputs(CQVKCurves& entities);
    void CollectCornerPoints(CCurve& entity, double dx, double dy);
    void SetSinglePath(CCurve& entity);

    // --- creation and results ----------------------------------------------------------
    bool CreatePath();
    const CQVKCurves& GetPath() const;
    CQVKCurves& GetPath();
    bool MakeFoamBlockEntity(CCurve& entity) const;
    double GetBlockMargin() const;
    double GetPartsOriginX() const { return GetBlockMargin() + m_partsOffsetX; }
    double GetPartsOriginY() const { return GetBlockMargin() + m_partsOffsetY; }
    bool IsEdited() const { return m_edited != 0; }
    void BuildDwellPoints();
    void UpdateHomeFromPath();

    // Mode 0.
    bool CreatePathInline();
    // A junction of the inline path: from p on the path to q on the contour of
    // the bubble; q was slid from the free candidate `candidate`.
    struct InlineJunction {
        CPoint2D p;
        CPoint2D q;
        CPoint2D candidate;
        int bubble = -1;
    };
    std::optional<InlineJunction> FindNextBubbleInline();
    // Leaves the path as it was when the junction cannot be made.
    bool InsertBubbleInline(CPoint2D p, CPoint2D q, int index);
    // Joins the bubbles left to the path, nearest junction first, counting the
    // steps from `step` on.
    void InsertBubblesInline(long long step, long long total);
    void AddLinkLine(const CPoint2D& start, const CPoint2D& end, int32_t role, int insertIndex);
    bool FindPathElementAt(const CPoint2D& a, int& element, int& segment, double& param);
    void SetInlineSearch(InlineSearch search) { m_inlineSearch = search; }

    // Modes 1 and 2.
    bool CreatePathTopDown();
    bool CreatePathSmartGrid();
    int PrepareSafeRegions();
    int BuildSafeRegions();
    void SetLevelsTopDown();
    bool SetLevelsSmartGrid();
    void AssignLevels();
    // The column lines of a level, the block's sides included; false when the
    // level is too wide to scan (its parts are then ordered as in mode 1).
    bool GetColumnsOfLevel(std::vector<double>& xs, int level);
    bool FindRowObstacle(double y, double& bottom) const;
    bool FindColumnObstacle(double x, double& right, int level) const;
    bool SegmentHitsInnerRegions(const CPoint2D& a, const CPoint2D& b, int level);
    bool SegmentHitsInnerRegion(const CPoint2D& a, const CPoint2D& b, int bubble);
    CRect2D GetBubblesExtents() const;
    CRect2D GetSafeRegionsExtents() const;
    CRect2D GetLevelExtents(int level) const;
    bool FindExitRoutes();
    bool FindExitRoute(int bubble);
    bool TryExitRoutes(int bubble, const CPoint2D& entry, CPointList& route);
    bool WalkExitRoute(int bubble, const CPoint2D& entry, bool random, CPointList& route);
    bool WalkRouteStep(int bubble, const CPoint2D& p, bool random, CPointList& route, int& nextBubble);
    void KeepBetterRoute(CPointList& best, const CPointList& route, bool& done);
    bool RouteIsClear(const CPointList& route);
    void ShortenRoute(CPointList& route);
    void RemoveCollinearRoutePoints(CPointList& route);
    bool OrderBubbles();
    bool AppendBubbleTopDown(int bubble);
    bool AppendContourAt(int bubble, const CPoint2D& point);
    bool BuildFinalPath();
    bool GroupConnections(CQVKCurves& path);
    bool ConnectBubbles(CQVKCurves& path);
    void AlignRouteRuns(CQVKCurves& path);
    bool AddSafeMoves();
    bool AddFinalElement(const CPoint2D& start, const CPoint2D& end, int32_t role, int32_t bubble, int insertIndex);

    // --- hand edits ---------------------------------------------------------------------
    bool MoveInlineStart(const CPoint2D& from, const CPoint2D& to, int moveHome, int applyMode);
    bool MoveEntryPoint(const CPoint2D& from, const CPoint2D& to, int applyMode);
    bool MoveContourStart(const CPoint2D& from, CPoint2D& to);
    void StretchLinkLines(const CPoint2D& from, const CPoint2D& to);
    bool ReorderPath();
    bool SetEntryPoint(int bubble, const CPoint2D& from, const CPoint2D& to);
    int FindBubbleAtPoint(const CPoint2D& p) const;
    bool GetDescentEnd(int bubble, CPoint2D& p) const;
    bool GetLeadInEnd(int bubble, CPoint2D& p) const;
    int CountLeadIns(int bubble) const;
    bool CanUndo() const { return m_history.CanUndo(); }
    bool CanRedo() const { return m_history.CanRedo(); }
    bool Undo();
    bool Redo();

    // Bubbles that a creation left out of the path (their names).
    std::vector<std::string> UncutBubbleNames() const;

    // --- settings and state -------------------------------------------------------------
    const CuttingPathOptions& Options() const { return m_options; }
    // Leaves the working safe distance as it is (see ResetWorkingSafeDistance).
    void SetOptions(const CuttingPathOptions& options) { m_options = options; }
    int GetMode() const { return m_options.mode; }
    void SetMode(int mode) { m_options.mode = mode; }
    void SetRapidLinks(int rapidLinks) { m_options.rapidLinks = rapidLinks; }
    // The safe distance that the creation of modes 1 and 2 actually uses: it starts
    // from the stored one and is lowered while parts lie too close together.
    double GetWorkingSafeDistance() const { return m_workingSafeDistance; }
    void ResetWorkingSafeDistance() { m_workingSafeDistance = m_options.safeDistance; }

    const std::string& GetPathName() const { return m_pathName; }
    void SetPathName(const std::string& name) { m_pathName = name; }
    // Exchange values of the machine-file headers: the material's lower-left corner
    // and size (negative: taken from the path's extents).
    double GetMaterialOriginX() const { return m_materialOriginX; }
    double GetMaterialOriginY() const { return m_materialOriginY; }
    void SetMaterialOrigin(double x, double y)
    {
        m_materialOriginX = x;
        m_materialOriginY = y;
    }
    double GetMaterialWidth() const { return m_materialWidth; }
    double GetMaterialHeight() const { return m_materialHeight; }
    void SetMaterialSize(double width, double height)
    {
        m_materialWidth = width;
        m_materialHeight = height;
    }
    const CAdvancedPathSettings& GetAdvancedSettings() const { return m_advancedSettings; }
    void SetAdvancedSettings(const CAdvancedPathSettings& settings) { m_advancedSettings = settings; }

    // What a creation left behind, for previews, writers and checks.
    const CCuttingBubbleArray& GetBubbles() const { return m_bubbles; }
    const CQVKCurves& GetInputs() const { return m_inputs; }
    const CQVKCurves& GetRawPath() const { return m_rawPath; }
    const CQVKCurves& GetFinalPath() const { return m_finalPath; }
    const CPointList& GetCornerPoints() const { return m_cornerPoints; }
    const CPointList& GetLevels() const { return m_levels; }
    const CRect2D& GetBlock() const { return m_block; }
    double GetBlockWidth() const { return m_blockWidth; }
    double GetSafeHeight() const { return m_safeHeight; }
    double GetPartsOffsetX() const { return m_partsOffsetX; }
    double GetPartsOffsetY() const { return m_partsOffsetY; }
    bool HasDuplicates() const { return m_duplicatesPresent != 0; }
    // Points where the writers may pause the wire; the block cuts lay their own.
    const CPointList& GetDwellPoints() const { return m_dwellPoints; }
    void SetDwellPoints(const CPointList& points);
    // The hand edits count as kept (the caller stored or dropped them knowingly).
    void ClearEdited() { m_edited = 0; }
    // A bubble made by hand, outside a creation (the route searches are checked so).
    CCuttingBubble& AddBubble() { return *m_bubbles.AddNew(); }

    // --- machine and exchange files --------------------------------------------------------
    // Every export proposes LastOutputFolder() + the path name + the extension in a save
    // dialog, does nothing for an empty path and returns 1 when a file was written, else
    // 0; a file that cannot be written is reported and the old one stays.
    // Move flag of a point: 0 cutting (and safe moves whose fast switch is off), 2 fast
    // safe moves, 1 every other move.
    int GetMoveFlag(int32_t role) const;
    // The path's points in millimetres with their move flags: each element flattened
    // within tolerance, points closer than tolerance to the last kept one removed.
    // With applyAdvanced the points pass the left tower's mapping and the home points
    // are added.
    // False, and the list empty, when the points would be more than maxPoints.
    bool BuildPointList(const CQVKCurves& elements, CPointList& list, double tolerance, bool applyAdvanced,
                        std::size_t maxPoints = std::numeric_limits<std::size_t>::max()) const;

    // G-code: the path becomes a cut program once, and WriteCutProgram writes it in a
    // dialect. The program's positions are both towers' (the advanced settings'
    // mapping, home moves added), its points flattened within the settings' tolerance.
    CutProgram BuildCutProgram(const CutSettings& settings) const;
    // The same, or nothing when the path flattens to more than maxPoints points.
    std::optional<CutProgram> BuildCutProgram(const CutSettings& settings, std::size_t maxPoints) const;
    // The G-code text in a dialect, with the settings as stored now.
    std::string BuildGCode(const CGCodeDialect& dialect) const;
    // What the G-code file of the path in a dialect would hold with these settings
    // and limits: its text, or why it may not be written.
    CheckedCutProgramText BuildCheckedGCode(const CGCodeDialect& dialect, const CutSettings& settings,
                                            const MachineLimits& limits) const;
    // The G-code file in a dialect, the settings read once as stored now.
    int WriteGCodeFile(const std::filesystem::path& fileName, const CGCodeDialect& dialect) const;
    // The save dialog (the path's name with ".nc"), then the file in a dialect.
    int ExportGCode(const CGCodeDialect& dialect);
    // Four-axis G-code: form 0 writes the axis-name parameter lines, 1 the material
    // ones, any other none.
    int WriteGCode4Axes(const std::filesystem::path& fileName, const CDialGCode4Assi& formatter, int headerForm) const;
    int ExportGCode4Axes();
    // The controller hand-over dialects; nothing for an empty path.
    int WriteControllerGCode(const std::filesystem::path& fileName) const;
    int WritePlanetCncGCode(const std::filesystem::path& fileName) const;
    int WriteGCode2Axes(const std::filesystem::path& fileName) const;
    int ExportGCode2Axes();

    std::string BuildPathDat(const std::string& title) const;
    std::string BuildPathHpgl() const;
    // The DXF entities of the path in the given form (0 .. 5), inches applied.
    void BuildPathDxf(CQVKCurves& out, int form) const;
    int WritePathDat(const std::filesystem::path& fileName) const;
    int WritePathHpgl(const std::filesystem::path& fileName) const;
    int WritePathDxf(const std::filesystem::path& fileName) const;
    int ExportPathDxf();
    int ExportPathDat();
    int ExportPathHpgl();

    // Asks the header values (the host's cut-file dialog), then the file name.
    int ExportGmfcCutFile();
    void SetCutFileDialogHost(std::function<bool(CDialCutFile&)> host) { m_cutFileDialogHost = std::move(host); }

    // The picture of the cut for the CAD editor: the parts (moved like the bubbles) and
    // the foam block on the locked layer "NoEdit", and the whole path as one polyline in
    // colour 1 on the current layer. An empty path gives the parts and the block only.
    static constexpr const char* kPictureLockedLayer = "NoEdit";
    static constexpr const char* kPictureFileName = "Picture";
    bool BuildPicture(CCadDrawing& drawing, const CQVKCurves& parts) const;
    int WritePicture(const std::filesystem::path& fileName, const CQVKCurves& parts) const;
    // Asks the file name ("Picture.vk1" in the last output folder), then writes it.
    int ExportPicture(const CQVKCurves& parts);

    // The simulator preview: the controller G-code in the Temp folder, then the simulator.
    // Returns the file written (empty when nothing was).
    std::filesystem::path RunCutPreview(double originX, double originY, double width, double height);

private:
    void PlaceFoamBlock();
    double CuttingTolerance() const;
    CancellationToken* CancelToken() { return m_cancel != nullptr ? m_cancel : &m_ownCancel; }
    bool Cancelled() const { return (m_cancel != nullptr ? m_cancel : &m_ownCancel)->IsCancelled(); }
    // Progress of the current step, when a view is open.
    void Progress(long long done, long long total);
    bool CheckAllCut();
    void ResetHistory();
    // Brings the kept search of FindNextBubbleInline up to the bubbles cut, the
    // junctions used and the path candidates added since its last step.
    void SyncInlineIndex();
    // Brings the path's element index up to a step that changed the path from
    // element `first` on: the `replaced` elements there and those it inserted
    // (the path held sizeBefore elements).
    void SyncPathIndex(int first, int replaced, int sizeBefore);
    // FindExitRoute's search, with the memo of the walks when there is one.
    bool SearchExitRoute(int bubble);

    std::string m_pathName;
    double m_materialOriginX = 0.0;
    double m_materialOriginY = 0.0;
    double m_materialWidth = -1.0;
    double m_materialHeight = -1.0;
    CuttingPathOptions m_options;
    CAdvancedPathSettings m_advancedSettings;
    CQVKCurves m_inputs;
    int m_duplicatesPresent = 0;
    CPoint2D m_homePoint{0.0, 0.0};
    double m_kerf = 0.0;
    double m_partsOffsetX = 0.0;
    double m_partsOffsetY = 0.0;
    CCuttingBubbleArray m_bubbles;
    CQVKCurves m_rawPath;
    CQVKCurves m_finalPath;
    CPointList m_candidatePoints;
    CPointList m_dwellPoints;
    CPointList m_cornerPoints;
    CPointList m_usedPoints;
    CCurvesUndoHistory m_history{50};
    int m_edited = 0;
    int m_blockGiven = 0;
    int m_stepCounter = 0;
    double m_workingSafeDistance = 4.0;  // never stored
    double m_safeHeight = 0.0;
    int m_blockNeedsSizing = 1;
    double m_blockWidth = -1.0;
    double m_blockHeight = -1.0;
    CRect2D m_block;
    std::vector<int32_t> m_order;
    CPointList m_levels;
    int m_reserved = 0;
    std::function<bool(CCuttingPath&)> m_editSettingsHost;
    CancellationToken* m_cancel = nullptr;
    CancellationToken m_ownCancel;
    std::unique_ptr<IProgressView> m_progress;
    uint32_t m_randomState = 1;
    InlineSearch m_inlineSearch = InlineSearch::SpatialIndex;
    // Built at the first step of a search and kept to its end (CreatePathInline
    // and OrderBubbles drop it when they start over).
    std::unique_ptr<CandidatePairIndex> m_inlineIndex;
    // The raw path's elements, made at the first junction that
    // InsertBubblesInline looks up and kept to its end.
    bool m_pathIndexWanted = false;
    std::unique_ptr<PathElementIndex> m_pathIndex;
    // The indexed search's memo of the exit-route walks, kept while
    // FindExitRoutes (or one FindExitRoute) runs.
    std::unique_ptr<ExitRouteMemo> m_routeMemo;
    std::function<bool(CDialCutFile&)> m_cutFileDialogHost;
};

// The engines of the foam-cutting wizard, one per foam block.
class CCuttingPathArray {
public:
    int GetSize() const { return static_cast<int>(m_paths.size()); }
    CCuttingPath* GetAt(int i) const
    {
        return i >= 0 && i < GetSize() ? m_paths[static_cast<std::size_t>(i)].get() : nullptr;
    }
    CCuttingPath* AddNew();

private:
    std::vector<std::unique_ptr<CCuttingPath>> m_paths;
};

// The DAT text of a point list: the title and an empty line, then "x<TAB>y"
// per point with 7 decimals in the user's unit.
std::string PointListDatText(const std::string& title, const CPointList& points);
// The positions a path file places (mm), for CheckMachineProgram.
MachineProgram PointListProgram(const CPointList& points);
