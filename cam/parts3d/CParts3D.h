#pragma once
// The cutting project of tapered parts: the parts cut from one foam block, how
// they are placed on it, the kerfs and path settings, the machine (carriage
// distance and runs, block position between the towers), the paired cutting
// paths and every point list the machine files are built from. The project
// sheet edits it page by page; its file (".p3ds") keeps the part bodies and
// the values below, its settings section the user's defaults.
//
// Point lists of the machine side, left carriage first:
//   final lists     the wire's crossings with the block faces, machine coordinates
//   carriage lists  the same wire positions extended to the two carriage planes
//   output lists    the carriage lists through the advanced path settings, with
//                   the optional home moves; the files are written from these
// Flag 1 marks a point reached by a rapid move, 0 one reached while cutting.

#include "cam/hotwire/CAdvancedPathSettings.h"
#include "cam/hotwire/WriteCutProgram.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/CTaperedPath.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/CRect2D.h"
#include "core/model/entities/CCurve.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CDati3DView;
class CMemFile;
class CDialCutFile;
class CDialGCode4Assi;
class CGCodeStrategy;
class IniFilePath;

// How the parts are laid on the block (the file stores the number): rows from
// the bottom, the top or centred; columns from the left, the right or centred.
enum class PartsPlacement : int32_t {
    RowBottom = 0,
    RowTop = 1,
    RowCentre = 2,
    ColumnLeft = 3,
    ColumnRight = 4,
    ColumnCentre = 5
};
// What the parts page does to the selected parts.
enum class PartTransform { SwapSides, InvertSides, MirrorVertical, MirrorHorizontal, Rotate, Scale };

// A point of a cutting path that the path page lets the user drag: the
// home point (end Home), or an end of a connecting move, where it leaves a
// contour (Departure) or arrives at the next (Arrival).
enum class PathMarkerEnd : int32_t { Home = -1, Departure = 1, Arrival = 2 };
struct PathMarker {
    CPoint2D at;
    int path = -1;  // -1 for the home point
    PathMarkerEnd end = PathMarkerEnd::Home;
    int region = -1;
    CPoint2D otherEnd;  // the far end of its connection
};

// One path through every part from and back to the home point, or one path
// per part entered from outside the block (the file stores the number).
enum class PartsPathType : int32_t { Single = 0, PerPart = 1 };

// Every value of the project that its file keeps or the user sets; the
// project copies the whole record when a read succeeds. Lengths in millimetres.
struct CParts3DValues {
    int32_t m_placementType = 0;  // PartsPlacement
    double m_partToPart = 10.0;
    double m_partToBorder = 10.0;
    int32_t m_safePlacement = 1;  // 0: each part slid towards the previous one
    double m_blockX = 0.0;        // block length
    double m_blockY = 0.0;        // block height
    double m_blockZ = 0.0;        // block width: between its faces along the wire
    double m_minimalX = 0.0;
    double m_minimalY = 0.0;
    TaperedKerfSettings m_kerf;
    CPoint2D m_home{0.0, 0.0, 1};
    double m_safeDistance = 10.0;
    double m_pathStep = 1.0;
    int32_t m_outerClockwise = 0;
    int32_t m_islandClockwise = 1;
    int32_t m_pathType = 0;    // PartsPathType
    int32_t m_activeSide = 1;  // 1: the right face decides order and entries
    int32_t m_gridOn = 0;
    double m_gridBlockX = 0.0;
    double m_gridBlockY = 0.0;
    double m_gridNeededX = 0.0;
    double m_gridNeededY = 0.0;
    int32_t m_gridColumns = 3;
    int32_t m_gridRows = 2;
    double m_gridSpacingX = 10.0;
    double m_gridSpacingY = 10.0;
    double m_gridSafeDistance = 10.0;  // kept and shown; the grid uses m_safeDistance
    int32_t m_gridBackToHome = 1;
    double m_carriageDistance = 200.0;
    double m_carriageRunX = 600.0;
    double m_carriageRunY = 200.0;
    double m_leftGap = 0.0;   // left carriage plane to the block's left face
    double m_rightGap = 0.0;  // block's right face to the right carriage plane
    double m_blockOffsetX = 10.0;
    double m_blockOffsetY = 0.0;
    int32_t m_dxfType = 1;
    CAdvancedPathSettings m_advanced;
};

// The grid values that the machine paths work out.
struct CParts3DGrid {
    double cellX = 0.0;
    double cellY = 0.0;
    double shiftX = 0.0;
    double shiftY = 0.0;
    CRect2D united;         // union of the final points
    CRect2D shiftedUnited;  // the same moved by the shift
    double margin = 0.0;    // grid block height less the rows
    bool freeVertical = false;
    int32_t connectionSide = 0;  // 1: cells are joined on their right; -1: no connection
};

class CParts3D : public CParts3DValues {
public:
    static constexpr const char* kFileExtension = ".p3ds";
    static constexpr const char* kVersion = "v1.02";
    static constexpr const char* kSection = "CParts3D";

    // Reads the settings section.
    CParts3D();
    virtual ~CParts3D();
    CParts3D(const CParts3D&) = delete;
    CParts3D& operator=(const CParts3D&) = delete;

    void LoadSettings();
    void LoadSettings(const IniFilePath& store);
    // False when the settings file could not be written.
    bool SaveSettings() const;
    bool SaveSettings(const IniFilePath& store) const;

    // --- parts ---------------------------------------------------------------------------------
    int GetSize() const { return static_cast<int>(m_parts.size()); }
    CTaperedPart* GetAt(int i) const { return m_parts[static_cast<std::size_t>(i)].get(); }
    CTaperedPart* AddNewPart();
    // Takes a part the caller made; returns it.
    CTaperedPart* AddPart(std::unique_ptr<CTaperedPart> part);
    void RemoveAt(int i);
    void RemoveAll() { m_parts.clear(); }
    // Drops the parts from index first on (what one call appended).
    void RemovePartsFrom(int first);
    bool MovePartUp(int i);
    bool MovePartDown(int i);
    // Appends one part per ".p3d" file, converted to millimetres. On the first
    // file that cannot be read the parts this call appended are removed again
    // (those held before stay) and false is returned.
    bool AddPartFiles(const std::vector<std::filesystem::path>& files);
    // The parts at the indices (ascending, out-of-range ones skipped) swapped,
    // inverted, mirrored about the axes through the origin, rotated by value
    // degrees or scaled by value about the origin; the synchro points follow
    // the faces. False (nothing changed) for a scale below kMinScale.
    static constexpr double kMinScale = 1e-7;
    bool TransformParts(const std::vector<int>& indices, PartTransform kind, double value = 0.0);
    // n passes, each appending a copy of every part at the indices in their
    // order; false (nothing appended) when n is not positive.
    bool AddCopies(const std::vector<int>& indices, int n);
    // Removes the parts at the indices.
    void RemoveParts(const std::vector<int>& indices);

    // --- file ----------------------------------------------------------------------------------
    // A read that fails (unknown version: message 64033; damaged or short file:
    // a file message) leaves the project as it was.
    bool ReadFile(const std::filesystem::path& path);
    bool WriteFile(const std::filesystem::path& path);
    bool Read(CMemFile& file, const std::string& path = std::string());
    // The home point goes into the first path's start point first.
    bool Write(CMemFile& file);

    // --- placement and paths -------------------------------------------------------------------
    void PlaceParts(bool report);
    void SlidePartCloser(int i, double a, double b);
    bool IsGridOn() const { return m_gridOn != 0 && (m_gridColumns > 1 || m_gridRows > 1); }
    // Markers and kerf-compensated working faces of every part.
    bool PrepareWorkingSides();
    // Kerfs of stored faces 0 and 1 of part i.
    std::array<double, 2> GetKerfs(int i);
    // Message 64657 on failure.
    bool CreateCuttingPath();
    // The part's working sides into path (its reference side as side 0), turned as the project says.
    bool AddWorkingSides(CTaperedPath& path, CTaperedPart& part) const;
    bool CreateSinglePath();
    bool CreatePathPerPart();
    CTaperedPathArray& GetPaths() { return m_paths; }
    // The draggable points of the paths on the reference side the path
    // settings name (m_activeSide): the home point of a single path from
    // home, and both ends of every connecting move (the path's first point
    // only as an arrival).
    std::vector<PathMarker> CollectPathMarkers() const;
    // The home point dragged to: it opens and closes both lists of the one
    // path and becomes the project's home; false (nothing changed) unless the
    // project has one path from home.
    bool MoveHomeMarker(const CPoint2D& to);
    // An undo step of every path as it is now.
    void PushPathUndo();

    // --- machine paths -------------------------------------------------------------------------
    bool BuildMachinePaths();
    // The machine paths with the block at the machine's zero, which also
    // works out the grid and the block it needs; the offsets stay as they were.
    bool ComputeGrid();
    bool BuildFinalSidePoints(int side);
    void SnapMarkersToPath(int side);
    void ComputeGridCell(int side);
    bool ReplicateGrid(int side);
    bool ProjectToCarriages();
    bool PrepareOutputs();
    // The problems found, each "label: text"; true when none.
    bool TestPathLimits(std::vector<std::string>& problems) const;
    static std::string GetTestMessage(const std::vector<std::string>& problems);

    // The block between the towers as the carriage page places it on entering:
    // a carriage distance not above the block width becomes width + 20, and
    // both gaps share what is left.
    void FitBlockBetweenTowers();
    // A gap typed by the user; the other gap takes the rest so that left gap +
    // block width + right gap = carriage distance, neither below 0.
    void SetLeftGap(double gap);
    void SetRightGap(double gap);
    // Offsets that keep both carriage paths 5 mm from the machine's zero, whole
    // millimetres, never negative; false (offsets left at 0) when the paths
    // cannot be built.
    bool OptimizePlacement();

    // --- previews ------------------------------------------------------------------------------
    // Every part (right faces at the block width) and, when asked, every
    // cutting path into the scene, then the scene's extents; false when a
    // part's faces could not be matched (the rest is still there).
    bool BuildPreviewScene(CDati3DView& scene, bool withPaths);

    // --- output files --------------------------------------------------------------------------
    // Each needs the output lists (PrepareOutputs). A refused or unwritable
    // file is reported and an old file stays. The G-code writers take the
    // cutting speed and the strategy as stored now.
    // The header's "param, " lines are the formatter's Parameters: the
    // simulator's (AxisNames), the controller's (Material) or none.
    bool WriteGCode(const std::filesystem::path& path, const CDialGCode4Assi& formatter);
    // The program WriteGCode writes, with the speed and strategy given; the
    // error is set when the output lists cannot make one.
    CutProgramText BuildGCode(const CDialGCode4Assi& formatter, const CutSettings& settings,
                              const CGCodeStrategy& strategy);
    bool WriteGCodeFile(const std::filesystem::path& path);
    bool WriteGCodeForSimulator(const std::filesystem::path& path);
    bool WriteGCodeForController(const std::filesystem::path& path);
    // The simulator's G-code into a new exchange file of the temporary folder,
    // then the simulator started on it; the file, or empty when not written.
    std::filesystem::path StartSimulation();
    bool WriteCutFile(const std::filesystem::path& path, const CDialCutFile& cutFile);
    bool WriteSideDxf(const std::filesystem::path& path, int side);
    bool WriteSideDat(const std::filesystem::path& path, int side);
    bool WriteSideHpgl(const std::filesystem::path& path, int side);
    // "Report2_ita.thtm" (language 0) or "Report2_eng.thtm" from the template
    // folder, filled into report; false when the template is missing or the
    // report cannot be written.
    bool WriteBlockReport(const std::filesystem::path& templateFolder, int language,
                          const std::filesystem::path& report) const;

    // --- lists ---------------------------------------------------------------------------------
    std::array<CPointList, 2> m_final;
    std::array<CPointList, 2> m_carriage;
    std::array<CPointList, 2> m_output;
    std::array<CRect2D, 2> m_carriageExtents;
    std::array<CPointList, 2> m_markers;
    std::array<CPointList, 2> m_snappedMarkers;
    std::array<CPointList, 2> m_machineMarkers;
    CParts3DGrid m_grid;
    std::array<CCurve, 2> m_gridTestCurves;

private:
    void ZeroComputedValues();
    bool ReadBody(CMemFile& file, const std::string& path);
    void AdoptFrom(CParts3D& read);

    std::vector<std::unique_ptr<CTaperedPart>> m_parts;
    CTaperedPathArray m_paths;
};

// The wire line through the left face point (axis position a) and the right
// one (axis position b) extended to the left carriage plane (0) and the right
// one (distance); the flag of each point is kept.
std::array<CPoint2D, 2> ExtendWireLine(const CPoint2D& left, const CPoint2D& right, double a, double b,
                                       double distance);
