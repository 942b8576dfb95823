#pragma once
// A solid cut by a plane: the segments where the plane crosses its triangles,
// delivered as bare crossing points, as polyline entities of a collection, or
// chained into 3D polylines. A short-lived object: construct, call one
// output, drop it.

#include "core/geometry/3d/C3DPoint.h"

#include <cstdint>
#include <functional>
#include <span>
#include <utility>
#include <vector>

class C3DPolyline;
class C3DPolylineList;
class CPointList;
class CQVKCurves;
class CStlSolid;
class SegmentEndGrid;

// How cut segments join into 3D polylines.
enum class SectionChaining {
    General,  // duplicates dropped, both ends of the chain grown, ends within 0.001
    Simple,   // only the back grown, ends within 0.01, no duplicate check
    Nearest,  // duplicates either way dropped, the nearest end taken at any gap, closed loops only
};

// The triangles of a solid filed by the bands of height (z) they span, so
// that a horizontal cut looks only at the triangles of the band its plane
// lies in. Built in one walk of the solid for the many cuts of a solid that
// does not change while the index lives (a quality test, a set of sections).
// Each band keeps its triangles in the solid's order, so a cut through the
// index finds the same segments in the same order as a walk of the solid.
class CMeshHeightIndex {
public:
    // Bands at most: an index stays small however thin the triangles.
    static constexpr std::size_t kMaxBands = std::size_t{1} << 16;

    explicit CMeshHeightIndex(const CStlSolid& solid);

    const CStlSolid& Solid() const { return *m_solid; }
    int BandCount() const { return static_cast<int>(m_starts.size()) - 1; }
    // Positions in the solid of every triangle that may meet the plane at
    // height z (a superset: each is still tested), in increasing order.
    // Triangles without finite extents are always listed.
    std::span<const std::uint32_t> Candidates(double z) const;

private:
    int Band(double z) const;

    const CStlSolid* m_solid;
    double m_low = 0.0;
    double m_high = 0.0;
    double m_width = 1.0;
    std::vector<std::uint32_t> m_starts{0};  // band b is m_entries[m_starts[b], m_starts[b + 1])
    std::vector<std::uint32_t> m_entries;
    std::vector<std::uint32_t> m_unbounded;  // triangles whose extents are not finite
};

class CMeshPlaneSection {
public:
    // Ends of segments this close chain (general chaining and curves).
    static constexpr double kChainGap = 0.001;
    static constexpr double kSimpleChainGap = 0.01;
    // Curve output: a later segment this close at both ends repeats an earlier one.
    static constexpr double kDuplicateGap = 0.0001;
    // Curve output: a start point this close to one listed already is not listed again.
    static constexpr double kListedPointGap = 0.1;
    // A cut needs more segments than this.
    static constexpr std::size_t kMinSegments = 2;
    // Nearest chaining: ends this close (Manhattan) are one point.
    static constexpr double kSamePoint = 1e-7;

    CMeshPlaneSection() = default;
    // Horizontal cuts of the index's solid take only the triangles of their
    // band; other cuts walk every triangle. The index must outlive the object.
    explicit CMeshPlaneSection(const CMeshHeightIndex* index) : m_index(index) {}
    virtual ~CMeshPlaneSection() = default;

    // Horizontal cuts through point. False (outputs untouched) for a failed cut.
    bool SectionToPoints(const CStlSolid& solid, C3DPoint point, CPointList& out);
    bool SectionToCurves(const CStlSolid& solid, C3DPoint point, CQVKCurves& out, CPointList* points);
    bool SectionToPolylines(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out, bool close,
                            SectionChaining chaining);
    // Any plane; out is emptied first and stays empty on a failed cut.
    bool CutToPolylines(const CStlSolid& solid, C3DPoint point, C3DPoint normal, C3DPolylineList& out, bool close,
                        SectionChaining chaining);

    // The closed outlines of the solid in the axis plane through point (nearest
    // chaining): false, with out empty, when the plane meets two triangles or fewer.
    bool SectionAtZ(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out);
    bool SectionAtY(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out);
    bool SectionAtX(const CStlSolid& solid, C3DPoint point, C3DPolylineList& out);

    // The cut segments of the last output, start and end.
    const std::vector<std::pair<C3DPoint, C3DPoint>>& Segments() const { return m_segments; }

private:
    bool ComputeSegments();
    void RemoveDuplicateSegments();
    void ChainToCurves(CQVKCurves& out);
    // Starts a chain at the first segment left and lets extend add to it
    // until it closes (ends within geometry_tol::kLength) or extend finds
    // nothing; with close, a chain left open gets its first point again.
    void ChainWith(bool close, const std::function<bool(C3DPolyline&)>& extend);
    void ChainSegments(bool close);
    // ChainSegments' look-ups through a grid of the segment ends.
    void ChainSegmentsByGrid(bool close, SegmentEndGrid& grid);
    void ChainSegmentsSimple(bool close);
    void ChainSegmentsNearest();
    // Drops every later copy of a segment, in either direction (ends within kSamePoint).
    void RemoveRepeatedSegments();
    void RemoveSegment(std::size_t index) { m_segments.erase(m_segments.begin() + static_cast<std::ptrdiff_t>(index)); }

    const CMeshHeightIndex* m_index = nullptr;
    const CStlSolid* m_solid = nullptr;
    C3DPolylineList* m_output = nullptr;
    C3DPoint m_point;
    C3DPoint m_normal;
    std::vector<std::pair<C3DPoint, C3DPoint>> m_segments;
};
