#pragma once
// Horizontal section records of a solid: the slices of a sliced STL part and
// the sections of an STL part cut on the rotary axis share one record.
//
// A record holds the closed outlines of the solid at its level. A slice of a
// sliced part also keeps its thickness and cutting settings, the section as
// contour entities and as regions (outlines with islands), and the outlines
// its cutting builds. The rotary part keeps one convex region around all the
// outlines, each outline's convex hull, and the areas that judge a set of
// rotations: the hulls' total area against the area the wires leave standing.
//
// A record whose cut or evaluation failed says so in its state; its areas
// then count for nothing, so a failure can never look like the best result.
//
// Contours here are vertex rings in the horizontal plane (x, y), the last
// vertex repeating the first.

#include "core/geometry/CPointList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <optional>
#include <vector>

class CMeshHeightIndex;
class CStlSolid;
class IniBatch;
// The 2D geometry of a slice of a sliced part (CSliceStlOutlines.h).
struct CSliceOutlines;

using StlContour = CPointList;
using StlContourList = std::vector<StlContour>;

// Points of a path closer than this (Manhattan) are one.
inline constexpr double kStlSamePoint = 1e-7;
// Ends of section segments closer than this (Manhattan) are one point.
inline constexpr double kStlSectionPointGap = 0.001;

// Signed area of a ring (positive counter-clockwise, X right and Y up); the
// closing vertex may or may not be repeated.
double ContourSignedArea(const StlContour& c);
bool IsContourClosed(const StlContour& c);
// Appends the first vertex again unless it is repeated already.
void CloseContour(StlContour& c);
// Convex hull of the vertices, counter-clockwise, closed.
StlContour ContourConvexHull(const StlContour& c);
// Even-odd test of a point against a ring.
bool ContourContainsPoint(const StlContour& c, double x, double y);
CPoint2D ContourCentroid(const StlContour& c);

// Where a probe segment crosses a path: the point and its place along the
// path (segment index plus the fraction along it), in path order; a crossing
// at a vertex counts once.
struct PathHit {
    CPoint2D point;
    double param = 0.0;
};
std::vector<PathHit> IntersectPath(const CPointList& path, const CPoint2D& a, const CPoint2D& b);

// A straight line piece of a cut: the wire of one rotation, or a frame side.
struct StlLine {
    CPoint2D a;
    CPoint2D b;
};

// The cell of the lines that holds centre: the walk goes down the first
// line right of the centre and then always takes the sharpest right turn, so
// that it runs clockwise around the cell. Every step removes a piece, so the
// walk ends; nothing when it finds no closed cell.
std::optional<StlContour> TraceRegionAroundPoint(const CPoint2D& centre, const std::vector<StlLine>& lines);

enum class SectionState {
    NotComputed,
    Computed,  // regions and areas valid
    NoRegion,  // the cut found no closed outline
    Failed,    // the evaluation of the cut region failed
};

// What a cut keeps: the outline rings alone (the rotary part's many cuts), or
// also the cleaned contour entities and their regions (the slices).
enum class SectionOutput {
    Rings,
    Regions,
    // The regions of a cut inside an untapered slice, cleaned more lightly:
    // contours are not joined, thinned with kInnerCollinearTolerance, and one
    // that is then no simple closed curve is dropped without a repair; no
    // region is dropped for its size and none falls back to traced faces.
    InnerRegions,
};

class CSliceStl {
public:
    // A new slice's thickness and its "no own offset" value.
    static constexpr double kNewThickness = 2.0;
    static constexpr double kNoLocalOffset = -1.0;
    // Section contours whose ends meet this close are joined.
    static constexpr double kJoinGap = 0.1;
    // Vertices this close to a straight line through their neighbours are dropped.
    static constexpr double kCollinearTolerance = 0.5;
    // The same for the inner sections of an untapered slice.
    static constexpr double kInnerCollinearTolerance = 0.1;
    // Tolerance of the faces traced around the middle of a section that
    // closed no contour.
    static constexpr double kFaceTolerance = 0.01;
    // Regions and islands of a smaller area are dropped from the section regions.
    static constexpr double kMinRegionArea = 1.0;
    // The section regions are filled with this colour and transparency.
    static constexpr int16_t kSectionFillColour = 4;
    static constexpr uint8_t kSectionTransparency = 80;

    CSliceStl();
    virtual ~CSliceStl();
    CSliceStl(const CSliceStl&) = delete;
    CSliceStl& operator=(const CSliceStl&) = delete;

    // Cuts the solid at height + offset and rebuilds the outline rings
    // (closed outlines only); false with no region when the cut yields none.
    // An index of the solid, when given, spares the walk of every triangle.
    // With SectionOutput::Regions (or InnerRegions) it also rebuilds the
    // section (the cleaned contours as entities) and the section regions; the
    // result is then whether any region was made.
    bool Compute(const CStlSolid& solid, double offset, const CMeshHeightIndex* index = nullptr,
                 SectionOutput output = SectionOutput::Rings);

    // Pairs the contours of two sections by nearest centroid, in the order of
    // a; false when the counts differ or a section is empty.
    static bool MatchContours(const StlContourList& a, const StlContourList& b, StlContourList& outA,
                              StlContourList& outB);
    // Both contours counter-clockwise.
    static void OrientPair(StlContour& a, StlContour& b);
    // The vertices of a and b closest to each other (indices into each ring,
    // without the closing vertex); false for an empty ring.
    static bool FindStartPoints(const StlContour& a, const StlContour& b, int& startA, int& startB);
    // The ring restarted at vertex i (closing vertex rebuilt).
    static StlContour RestartAt(const StlContour& c, int i);

    // How many further sections inside a slice of this thickness shape its
    // untapered outline: one per 20 mm (kind 1), 10 mm (2) or 3 mm (3) of
    // thickness, whole ones only; none for any other kind.
    static int InnerSectionCount(double thickness, int kind);

    // The slice's section of the part file: "SliceStl#<i>".
    static std::string SectionName(int i);
    // The three stored settings of the slice at position i; keys that are
    // missing keep this record's values.
    bool Load(const IniBatch& ini, int i);
    bool Save(IniBatch& ini, int i) const;
    // Whether the file holds any key of slice i.
    static bool IsStored(const IniBatch& ini, int i);

    // The band of a slice runs from height (its level, the Z of its bottom
    // plane) up to height + ThicknessMM.
    double ThicknessMM = kNewThickness;
    double OffsetMoreTaperedLocalMM = kNoLocalOffset;
    int ForceToUntapered = 0;

    int number = -1;  // position in its list when appended
    double step = 0.0;
    double height = 0.0;  // the level
    StlContourList regions;

    // The section and outlines of a slice of a sliced part, made on first use
    // (the rotary part's many records never need them).
    CSliceOutlines& Outlines();
    const CSliceOutlines* FindOutlines() const { return m_outlines.get(); }

    // The rotary part's evaluation of the section.
    StlContour mergedRegion;      // convex region around all regions
    StlContourList regionCopies;  // each region's convex hull
    double sectionArea = 0.0;
    StlContourList cutRegions;
    double cutRegionArea = 0.0;
    SectionState state = SectionState::NotComputed;

private:
    std::unique_ptr<CSliceOutlines> m_outlines;

    void BuildSectionCurves(const std::vector<StlContour>& chains, SectionOutput output);
    bool BuildSectionRegions(SectionOutput output);
};

// An owning list of slice records, top slice first for a sliced part, with
// the two area totals of the rotary part's evaluation.
class CSlicesStlArray {
public:
    // Past this many slices a part file is refused as damaged.
    static constexpr int kMaxStoredSlices = 100000;

    CSlicesStlArray() = default;
    virtual ~CSlicesStlArray() = default;
    CSlicesStlArray(const CSlicesStlArray&) = delete;
    CSlicesStlArray& operator=(const CSlicesStlArray&) = delete;

    int GetSize() const { return static_cast<int>(m_sections.size()); }
    bool IsEmpty() const { return m_sections.empty(); }
    CSliceStl& operator[](int i) { return *m_sections[static_cast<std::size_t>(i)]; }
    const CSliceStl& operator[](int i) const { return *m_sections[static_cast<std::size_t>(i)]; }
    // A new record at the end, numbered with its position.
    CSliceStl* AddNew();
    // A new record at position i (0 .. size).
    CSliceStl* InsertNewAt(int i);
    void RemoveAt(int i);
    void RemoveAll() { m_sections.clear(); }
    void Swap(CSlicesStlArray& other);

    // "SlicesStl" "Num" and a section per slice. Load replaces the list; it
    // refuses (false, list unchanged) a count that is negative, past
    // kMaxStoredSlices, or larger than the slice sections the file holds.
    bool Load(const IniBatch& ini);
    bool Save(IniBatch& ini) const;
    // Every slice's section and regions at its level.
    void ComputeAllSections(const CStlSolid& solid, const CMeshHeightIndex* index = nullptr);

    double totalSectionArea = 0.0;
    double totalCutRegionArea = 0.0;
    // Sections whose cut region could not be traced in the last evaluation:
    // their areas are left out of the total, which then judges nothing.
    int failedSections = 0;

private:
    std::vector<std::unique_ptr<CSliceStl>> m_sections;
};
