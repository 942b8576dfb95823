#pragma once
// Horizontal section records of an STL part's solid. A record holds the
// closed outlines of the solid at one height, one convex region around all of
// them, each outline's convex hull, and the areas that judge a set of
// rotations: the hulls' total area against the area the wires leave standing.
//
// A record whose cut or evaluation failed says so in its state; its areas
// then count for nothing, so a failure can never look like the best result.
//
// Contours here are vertex rings in the horizontal plane (x, y), the last
// vertex repeating the first.

#include "core/geometry/CPointList.h"

#include <memory>
#include <optional>
#include <vector>

class CMeshHeightIndex;
class CStlSolid;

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

class CStlSliceSection {
public:
    CStlSliceSection() = default;
    virtual ~CStlSliceSection() = default;

    // Cuts the solid at height + offset and rebuilds the regions (closed
    // outlines only); false with no region when the cut yields none. An
    // index of the solid, when given, spares the walk of every triangle.
    bool Compute(const CStlSolid& solid, double offset, const CMeshHeightIndex* index = nullptr);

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

    int number = 0;
    double step = 0.0;
    double height = 0.0;
    StlContourList regions;
    StlContour mergedRegion;      // convex region around all regions
    StlContourList regionCopies;  // each region's convex hull
    double sectionArea = 0.0;
    StlContourList cutRegions;
    double cutRegionArea = 0.0;
    SectionState state = SectionState::NotComputed;
};

class CStlSectionArray {
public:
    CStlSectionArray() = default;
    CStlSectionArray(const CStlSectionArray&) = delete;
    CStlSectionArray& operator=(const CStlSectionArray&) = delete;

    int GetSize() const { return static_cast<int>(m_sections.size()); }
    CStlSliceSection& operator[](int i) { return *m_sections[static_cast<std::size_t>(i)]; }
    const CStlSliceSection& operator[](int i) const { return *m_sections[static_cast<std::size_t>(i)]; }
    CStlSliceSection* AddNew();
    void RemoveAll() { m_sections.clear(); }

    double totalSectionArea = 0.0;
    double totalCutRegionArea = 0.0;
    // Sections whose cut region could not be traced in the last evaluation:
    // their areas are left out of the total, which then judges nothing.
    int failedSections = 0;

private:
    std::vector<std::unique_ptr<CStlSliceSection>> m_sections;
};
