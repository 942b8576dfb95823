#pragma once
// An STL part: a solid read from an STL file and cut on the rotary axis in a
// series of rotations. The solid is always kept in the part's own frame: the
// rotary axis is the Z axis and the bottom of the solid lies at z = 0 after
// every placement.
//
// Loading changes nothing until the new solid has passed every check: it is
// read into a solid of its own and swapped in only on success, so a refused
// file, or a defective mesh the user declines, leaves the part as it was.
//
// Horizontal sections of the solid are cached by height; every change of the
// solid empties the cache, and with it the index of the solid's triangles
// by height that lets each cut look only at the triangles near its plane. The quality test counts open section contours at
// twenty heights; a test that found no contour, or was stopped, gives no
// verdict and says why.

#include "cam/parts3d/CStlRotation.h"
#include "cam/parts3d/StlPartSections.h"
#include "mesh/CMeshPlaneSection.h"
#include "mesh/CStlSolid.h"

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CancellationToken;
class CPointList;
class CTransform3D;

enum StlPartStringId : int {
    IDS_STL_PART_READ_FAILED = 64774,
    IDS_STL_PART_SURFACES = 64775,
    IDS_STL_PART_MESH_ERRORS = 64776,
    IDS_STL_PART_TEST_PART = 64799,
    IDS_STL_PART_GOOD = 64802,
    IDS_STL_PART_BAD = 64803,
    IDS_STL_PART_TESTING = 64804,
    IDS_STL_PART_XY_SECTIONS = 64934,
    IDS_STL_PART_CANDIDATES = 64933,
    IDS_STL_PART_TWISTED_REGIONS = 64936,
    // The part dialog's texts.
    IDS_STL_PART_UNSAVED = 64773,
    IDS_STL_PART_ROTATION_CAPTION = 64777,
    IDS_STL_PART_TWISTED_CAPTION = 64937,
    IDS_STL_PART_FILE_FILTER = 64779,
    IDS_STL_PART_STL_FILTER = 64758,
    IDS_STL_PART_CUT_MILL = 64811,
    IDS_STL_PART_NEW_PART = 64783,
    IDS_STL_PART_CANNOT_WRITE = 62928,
    // The rotation dialogs' texts.
    IDS_STL_PART_ARE_YOU_SURE = 61449,
    IDS_STL_PART_TOO_FEW_ROTATIONS = 64929,
    IDS_STL_PART_EFFICIENCY_TOTAL = 64932,
    IDS_STL_PART_EFFICIENCY = 64935,
};

// The text of one of the ids above (the string table's when it has one).
std::string StlPartText(int id);

// What the quality test concluded.
enum class StlQualityVerdict {
    Good,        // every section contour closed
    Bad,         // some contour open: quality = closed / total
    NoContours,  // no test height cut the solid: nothing to judge
    Cancelled,   // stopped by the user before the last height
};

struct StlQualityResult {
    StlQualityVerdict verdict = StlQualityVerdict::NoContours;
    int contours = 0;
    int closed = 0;
    int heightsTested = 0;
    int qualityPercent = 0;  // closed / contours x 100, truncated
};

// One contour of a horizontal section with the height it was cut at.
struct StlSectionCurve {
    double z = 0.0;
    StlContour points;
    bool closed = false;
};

// The side of a closed outline (index of its first vertex) that a wire at
// rotation a runs along or nearest to: the outline turned by a, at its
// vertex of largest X, the neighbouring side nearer to parallel with the
// wire. -1 for an outline of fewer than three vertices.
int FindContourEdgeFacing(const CPointList& outline, double a);

// Deletes the "*.stl" files of a folder (the part dialog's scratch meshes),
// in name order; false once a deletion fails (the rest stay), true for a
// missing folder.
bool DeleteStlFilesIn(const std::filesystem::path& folder);

class CStlPart {
public:
    static constexpr const char* kFileExtension = ".pstl";
    static constexpr int kDefaultColour = 16711680;
    // Sections closer in height than this are taken from the cache.
    static constexpr double kSectionCacheGap = 0.01;
    // Section contours of a smaller area are neither returned nor cached.
    static constexpr double kMinSectionArea = 0.1;
    // The quality test cuts at i / 21 of the height, i = 1 .. 20.
    static constexpr int kQualityHeights = 20;
    // The cut-part mesh takes this many slices over the part's height
    // (a third of them for twisted rotations).
    static constexpr int kMeshSlicesPerHeight = 800;
    // The section series spans the solid less this much at both ends.
    static constexpr double kSectionEndInset = 1.0;
    // The section series ends below this height.
    static constexpr double kSectionSeriesFloor = 0.1;

    CStlPart() = default;
    virtual ~CStlPart() = default;
    CStlPart(const CStlPart&) = delete;
    CStlPart& operator=(const CStlPart&) = delete;

    // Parameters, the solid's triangles and the rotation definitions; no
    // derived data (height, flags, cut mesh, caches, candidates).
    void CopyFrom(const CStlPart& other);
    double GetHeight();

    // --- placement (each empties the section cache) ------------------------------------------
    void CenterOnAxis();
    void CenterOnVolume() { CenterOnAxis(); }
    void SetAxisFromX();
    void SetAxisFromY();
    void InvertAxis();
    void TransformSolid(CTransform3D t);
    void MoveAxisTo(double dx, double dy);
    // The centroid of the largest outline at the bottom section is moved onto
    // the axis; false (solid unchanged) when the cut finds no outline.
    bool CenterOnBottomSection();

    // Reads an STL file of exactly one solid. Failures are reported (64774,
    // 64775); with checkMesh a defective mesh asks 64776 and No refuses it.
    // The part changes only on success.
    bool LoadStl(const std::filesystem::path& path, bool checkMesh);

    // --- horizontal sections ---------------------------------------------------------------
    // The contours of the solid at height z appended to out, from the cache
    // when a section within kSectionCacheGap was cut before. With close each
    // closed contour repeats its first vertex; with dropNested contours inside
    // an earlier (larger) one are dropped. False when the cut fails.
    bool GetSectionContours(std::vector<StlSectionCurve>& out, double z, bool close, bool dropNested);
    // The same from the chained curves of the cut (repeated segments
    // dropped, ends joined within the curve gap): nested contours are dropped
    // before the slivers, and both kinds share the cache.
    bool GetSectionRegions(std::vector<StlSectionCurve>& out, double z, bool close, bool dropNested);
    void CountSectionContours(double z, int& count, int& closed);
    // The quality test; the verdict is shown (64802, 64803, or why there is
    // none). partName goes into the progress text; stop, when given, is the
    // progress window's cancel.
    StlQualityResult TestStlQuality(const std::string& partName, CancellationToken* stop = nullptr);
    int GetSectionCacheSize() const { return static_cast<int>(m_sectionCache.size()); }
    int GetSectionCutCount() const { return m_sectionCuts; }
    void ClearSectionCache()
    {
        m_sectionCache.clear();
        m_sectionIndex.reset();
    }
    // The height index of the solid for horizontal cuts, built on first
    // request after the cache was emptied (or when the solid's triangles were
    // replaced behind the cache's back).
    const CMeshHeightIndex& SectionIndex();

    // Slices of the cut-part mesh for the current height and cut-out offsets.
    int GetMeshSliceCount();
    // The triangles of the part as the rotations cut it, from horizontal
    // sections of the cut part stitched together. refresh (when given) is
    // called every kMeshRefreshSlices slices with false and once at the end
    // with true; stop ends the slicing early, keeping what was built.
    bool BuildFinalSolid(const std::function<void(bool final)>& refresh = {}, CancellationToken* stop = nullptr);
    static constexpr int kMeshRefreshSlices = 10;

    // --- sections of the rotation choice -------------------------------------------------------
    // n (at least 3) sections from the top down, the top lowered and the
    // bottom raised by kSectionEndInset; each section's regions and the total
    // hull area. False when the series holds fewer than three sections.
    bool MakeSections(CSlicesStlArray& sections, int n);
    // The section's regions, merged convex region and region hulls; the
    // section area is the sum of every hull's area; then the cut region.
    bool ComputeSectionRegions(CSliceStl& s, bool useCutPath = false);
    // 0.6 x (X size + Y size) of the solid.
    double GetPreviewRadius();

    // The lines every rotation's wire leaves in the section, and the frame
    // (the solid's extents grown by percent) when asked.
    bool BuildCutLines(const CSliceStl& s, std::vector<StlLine>& lines, double R, bool frame, double percent,
                       bool interpolated, bool useCutPath);
    // The lines the wire of one rotation leaves in the section (where its
    // half profile, or its cut path, crosses the section's height).
    void AppendRotationWireLines(const CSliceStl& s, int rotation, double R, bool useCutPath,
                                 std::vector<StlLine>& lines);
    // The cut region around each region copy: what all wires leave standing.
    // False, with the section marked failed, when a region cannot be traced.
    bool EvaluateSection(CSliceStl& s, bool interpolated, bool useCutPath);
    // Every section; the total counts only sections that were traced.
    bool EvaluateSections(CSlicesStlArray& sections, bool interpolated);
    // The section of the part as the rotations' wires cut it, from the
    // support line of the section's crossing points in every direction.
    bool ComputeSectionTangentCut(CSliceStl& s);

    // --- contours and cut paths ------------------------------------------------------------------
    // Even rotations unless customised, every contour, then ComputeCuts.
    bool Compute();
    // Profiles and cut paths from the contours.
    bool ComputeCuts();
    double GetMaxRadius() const;
    // The lead move at end which (0 start, 1 end) of a copy of a cut path,
    // scaled by (sx, sy): inserted first or appended last. False for an
    // empty path; no change for a safe offset of (about) 0.
    bool AddSafePoint(CPointList& path, int which, double sx, double sy) const;
    // Outlines traced from the solid since construction (the mirrored half of
    // an even list takes none).
    int GetContoursTraced() const { return m_contoursTraced; }
    void CountContourTraced() { ++m_contoursTraced; }

    // --- part file ------------------------------------------------------------------------------
    // A ZIP archive of "Main.ini" (parameters and rotations), "Solid.sstl"
    // (the solid's binary body) and "ContComp<i>.cur" (rotation i's contour).
    // Saving goes through the safe file writing: a failure leaves the file on
    // disk as it was. Loading reads into a new part and takes it over only
    // when everything was read and computed; otherwise the part is unchanged
    // and a message says why.
    bool SaveFile(const std::filesystem::path& path);
    bool LoadFile(const std::filesystem::path& path);
    static std::string GetContourName(int i);

    // --- rotation choice ----------------------------------------------------------------------
    // Candidates every 8 degrees (section accuracy 0 or 1) or every 4.
    double GetCandidateCount() const;
    // The candidate rotations with their cut paths, made once; false when
    // stopped (what was made stays until the optimisation drops it).
    bool PrepareCandidateRotations(CancellationToken* stop = nullptr);
    // The section's outlines made clockwise: sides (length, index of the
    // side's first vertex) longest first, and the vertices. Vertices on a
    // straight line between their neighbours are left out, so that a side
    // cut into pieces by the mesh counts once.
    bool GetSectionSides(const CSliceStl& s, CPointList& sides, CPointList& vertices) const;
    int ChooseReferenceSection(const CSlicesStlArray& sections, int& wanted, int pass) const;
    void AddTwistPointsFromSection(const CSliceStl& s, int n);
    // Twisted rotations following the long sides of the sections from the
    // reference section (or the one chosen, for reference < 0) up and down.
    bool OptimizeTwistedRotations(const CSlicesStlArray& sections, int reference);
    // Rounding rotations between consecutive twisted rotations, up to the
    // part's rounding rotations number between two: each pair's share grows
    // with the sides between the faces the two follow, weighed by how far
    // the outline turns and how long that stretch is, over all sections.
    void AddRoundingRotations(const CSlicesStlArray& sections);
    // The wires of the rotations placed tangent to the section's merged
    // region, and the corners of the polygon they make.
    bool BuildWirePolygon(CSliceStl& s, CPointList& corners, double R);
    // n rotations (at least 3) for one section: a start set refined by a
    // rotation where the wires leave the widest gap to the section.
    bool OptimizeRotationsOnSection(CSliceStl& s, int n, bool geometric);
    // The per-section choice that leaves the least cut-region area over all
    // sections; a choice under which some section cannot be evaluated is
    // never taken. False when no choice could be judged, or when stopped
    // while the candidates were made.
    bool OptimizeRotations(CSlicesStlArray& sections, int n, bool geometric, CancellationToken* stop = nullptr);
    // A suggested number of main rotations.
    int CountTwistedFaces(const CSlicesStlArray& sections) const;

    // --- parameters ------------------------------------------------------------------------
    std::array<double, 2> cutoutOffset{0.0, 0.0};     // bottom, top
    std::array<double, 2> minAxisDistance{0.0, 0.0};  // bottom, top
    std::array<double, 2> safeOffset{0.0, 0.0};       // start, end
    std::array<double, 2> safeAngle{0.0, 0.0};        // start, end (radians)
    int applyFullMinAxisDistance = 0;
    double fullMinAxisDistance = 10.0;
    int rotationsNumber = 16;
    int mainRotationsNumber = -1;
    int roundingRotationsNumber = 3;
    int sectionAccuracy = 1;
    CStlRotationArray rotations;
    int colour = kDefaultColour;
    double wireMillingStep = 0.5;
    double heightCache = -1.0;
    int cutMeshBuilt = 1;
    CStlSolid solid;
    CStlSolid cutMesh;
    int allProfilesMonotone = 1;
    CStlRotationArray candidates;

private:
    bool ComputeCutSection(CSliceStl& s);
    bool StitchSections(const CSliceStl& previous, const CSliceStl& current, bool first, bool last);
    bool WriteIni(const std::filesystem::path& ini) const;
    void ReadIni(const std::filesystem::path& ini);
    // Exchanges everything with other (the part file's take-over).
    void SwapWith(CStlPart& other);
    void ApplyToSolid(const CTransform3D& t);

    // Appends the cached contours within kSectionCacheGap of z; false when there are none.
    bool TakeCachedSection(std::vector<StlSectionCurve>& out, double z, bool close) const;

    std::vector<StlSectionCurve> m_sectionCache;
    std::unique_ptr<CMeshHeightIndex> m_sectionIndex;
    const C3DTriangle* m_indexedTriangles = nullptr;  // the block and size the index was built from
    std::size_t m_indexedCount = 0;
    int m_sectionCuts = 0;  // cuts made since construction (the cache's misses)
    int m_contoursTraced = 0;
};
