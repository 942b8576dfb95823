#pragma once
// The paired cutting path of tapered parts: two point lists of equal length,
// list 0 for the left face and list 1 for the right face, point k of each
// being the two ends of the wire at the same moment. The lists pass through
// matching synchro points together, visit every contour once and join the
// contours by straight moves.

#include "cam/hotwire/CutRegionRecord.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/CUndoHistory.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

class CCurve;
class CDati3DView;
class CMemFile;

// Roles of the points of a path list (the flag byte).
enum class PathPointRole : uint8_t {
    OnContour = 0,
    Departure = 1,  // the wire leaves for the next contour; also the first point
    Entry = 2,
    Closing = 3,  // back at the entry vertex
    Return = 4,   // back at the departure point; also the last point
};

// How the nearest contour vertex is looked for while the lists are built:
// every vertex of every contour left scanned for each list point, or a k-d
// tree of the vertices that gives the same pick (the first strictly nearer).
enum class VertexSearch { Scan, Tree };

class CTaperedPath {
public:
    static constexpr const char* kVersion = "v1.00";
    static constexpr int32_t kUndoDepth = 50;

    CTaperedPath();
    virtual ~CTaperedPath();
    CTaperedPath(const CTaperedPath&) = delete;
    CTaperedPath& operator=(const CTaperedPath&) = delete;

    // The contours of a region face, outline first, each turned the way its
    // direction flag asks (synchro points turned with it) and appended to the
    // side's region list. False for an entity that is no region.
    bool AddSideRegion(CCurve& region, int side);
    // Pairs the contours of the two sides record by record; false unless both
    // sides hold as many records and every pair could be divided.
    bool PairRegions(double step);
    // The two lists from the paired records, nearest contour first; false when
    // the sides differ, no start vertex is found, or the user cancelled (the
    // region lists and point lists are then emptied).
    bool BuildPoints();
    void SetVertexSearch(VertexSearch search) { m_search = search; }
    // Inserts the loop of record r, entered at point v, after point d of both
    // lists (d = -1 for an empty list); the record is removed.
    bool InsertRegionLoop(int d, int r, int v);
    bool InsertSideLoop(int d, int r, int v, int side);

    void SetStartPoint(const CPoint2D& p) { m_start = p; }
    CPoint2D GetStartPoint() const { return m_start; }
    void SetActiveSide(int side) { m_activeSide = side == 0 ? 0 : 1; }
    int GetActiveSide() const { return m_activeSide; }
    CPointList& GetSidePoints(int side) { return m_lists[side == 0 ? 0 : 1]; }
    const CPointList& GetSidePoints(int side) const { return m_lists[side == 0 ? 0 : 1]; }
    CCutRegionArray& GetSideRegions(int side) { return m_regions[side == 0 ? 0 : 1]; }

    // The user moved the entry of a loop: the loop entered at the old entry
    // position is re-entered at the marker nearest the click (it must lie
    // within step), on both lists. False, nothing changed, when no marker is
    // near or the points are not found.
    bool MoveEntryPoint(const CPoint2D& oldEntry, const CPoint2D& click, const CPointList& markers, double step,
                        int pathType, int placementType);

    // Over the paired points of the active side, the highest / leftmost (the
    // first found wins a tie); false without records.
    bool FindTopmostPoint(CPoint2D& out) const;
    bool FindLeftmostPoint(CPoint2D& out) const;
    void ClearRegions();
    // The contour points (role 0) of the active side's list in that region.
    void GetRegionPoints(int region, CPointList& out) const;

    void PushUndo();
    bool Undo();
    bool Redo();
    void ClearUndo();
    bool CanUndo() const;
    bool CanRedo() const;

    bool IsModified() const { return m_modified; }

    // A polyline "Path" (colour 255) in the scene's group "Cutting Path": for
    // each pair the right point at depth, then the left one at depth 0.
    void AddToScene(CDati3DView& scene, double depth) const;

    bool Write(CMemFile& file) const;
    // Only the known version is taken (else message 64033); a failed read
    // leaves the path as it was. The read lists become the undo base.
    bool Read(CMemFile& file);

    std::string m_name;
    int32_t m_outerClockwise = 0;
    int32_t m_islandClockwise = 1;

private:
    CPoint2D m_start{0.0, 0.0, 1};
    int32_t m_activeSide = 1;
    std::array<CCutRegionArray, 2> m_regions;
    std::array<CPointList, 2> m_lists;
    CUndoHistory m_undo{kUndoDepth};
    bool m_modified = false;
    VertexSearch m_search = VertexSearch::Tree;
};

// The pairing of one contour pair: pieces between matching synchro points,
// each pair divided into as many points.
bool PairContourPoints(CCutRegionRecord& left, CCutRegionRecord& right, double step);
// A piece of a contour: a stretch of it, or a single point where the stretch
// would be too short.
struct ContourPiece {
    std::unique_ptr<CCurve> curve;  // null for a point piece
    CPoint2D point;
};
// Divides both pieces into the same number of points (one per step of the
// longer, plus 2) and appends them; false when the lists differ in length.
bool PairPieces(ContourPiece& left, ContourPiece& right, CPointList& leftList, CPointList& rightList, double step);
// Re-enters the loop that runs from entry a to its closing point b at point
// n: inside the loop it is rotated to start there; outside it the loop is
// moved to hang from n, with n as departure and a copy of n as return. The
// length is kept. With path type 1 (one path per part) and a loop entered at
// index 1, the first and last points line up with point 1 (in y for column
// placements, above 2, else in x).
bool RerootLoop(CPointList& list, int a, int b, int n, int pathType, int placementType);
// The side surface between a matched contour pair: each pair of pieces (the
// whole contours without synchro points, else as the pairing cuts them)
// divided into n = (length of both pieces) x total / (length of both
// contours) + 2 points each, total points each without synchro points; a
// piece pair of no length gives its end points only. False when the synchro
// counts differ.
bool DivideContourPairForSurface(CCurve& left, CCurve& right, int total,
                                 std::vector<std::array<CPointList, 2>>& pieces);
// Drops pair k+1 while both its points lie within distance (|dx| + |dy|) of pair k.
bool RemovePairedDuplicates(CPointList& left, CPointList& right, double distance);

// An owning array of paths.
class CTaperedPathArray {
public:
    static constexpr const char* kVersion = "v1.00";

    int GetSize() const { return static_cast<int>(m_paths.size()); }
    CTaperedPath* GetAt(int index) const { return m_paths[static_cast<std::size_t>(index)].get(); }
    CTaperedPath* AddNew();
    void RemoveAll() { m_paths.clear(); }

    void Undo();
    void Redo();
    void PushUndo();
    // Asked of the first path; false for an empty array.
    bool CanUndo() const;
    bool CanRedo() const;

    bool Write(CMemFile& file) const;
    // The array is emptied, then filled; on failure it stays empty.
    bool Read(CMemFile& file);

private:
    std::vector<std::unique_ptr<CTaperedPath>> m_paths;
};

// Kerfs of the two stored faces of a tapered part.
enum class TaperedKerfType : int32_t { MeanWithWire = 0, LongerShorter = 1 };
struct TaperedKerfSettings {
    int32_t type = 0;
    double mean = 3.0;
    double wire = 1.0;
    double longer = 2.5;
    double shorter = 3.5;
};
// The kerfs of faces 0 and 1 whose measures are l0 and l1 (each taken as at
// least 1): type 0 gives face 0 the mean kerf and face 1 the mean kerf
// corrected by the wire diameter for its length; type 1 the longer kerf to the
// longer face; other types none.
std::array<double, 2> TaperedKerfs(const TaperedKerfSettings& settings, double l0, double l1);
