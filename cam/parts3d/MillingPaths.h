#pragma once
// Lathe-type milling paths of a stack. Each milled entry is cut into slices
// along the axis; for every slice the part's sections at the tool samples'
// positions are placed like the part (radial scale, turn), grown by the
// samples' radii, and the tool centre is kept outside them:
//  - radially (lateral offset 0): a ray from the axis at each rotation angle
//    finds the farthest grown outline, points thinned to the accuracy's spacing;
//  - following (STL parts with the lateral axis on): the grown outlines are
//    united and bridged into one, followed clockwise, each point touched from
//    the least tilted direction that clears the rest of the slice.
// Parts whose sections are not clean closed contours (a bad mesh, or so the
// entry's STL management decides) are sliced on a raster instead: the plain
// contours, open ones too, are stroked with pens as wide as the tool samples,
// and rays find the first drawn pixel, or the drawn area is traced back into
// the tool-centre outline and followed.
// The slices of an entry are unwrapped so that the rotation never jumps by
// more than half a turn, and the paths of the stack are linked into one run
// (a retract to the safe radius where the path turns or jumps). A progress
// window with Cancel runs between slices; a slice that cannot be computed asks
// whether to go on.
//
// Outlines are plain rings in the section plane (origin on the axis); the
// stack model keeps the settings, this job keeps the paths.

#include "cam/parts3d/MillingTool.h"
#include "core/geometry/CPoint2D.h"

#include <optional>
#include <string>
#include <vector>

class CStackedParts;
class CStackedPartEntry;

// A closed outline (the last point does not repeat the first).
using MillingRing = std::vector<CPoint2D>;

// Slice outlines within this of one another (position, radius) are the same.
inline constexpr double kMillingSame = 1e-7;
// Segments per quarter circle of the grown outlines: the flattening stays
// below 0.25 % of the radius.
inline constexpr int kMillingBufferSegments = 16;
// Half width of the bridges that join separate outlines.
inline constexpr double kMillingBridgeHalfWidth = 1.0;

// Message ids of the computation.
inline constexpr int kMillingCannotComputeSection = 64812;
inline constexpr int kMillingCannotRegenerate = 64813;

// A slice outline kept for display, with the slice index it belongs to.
struct MillingSliceOutline {
    int slice = 0;
    MillingRing ring;
};

// What one entry computed.
struct MillingEntryPaths {
    std::vector<MillingPath> paths;
    std::vector<MillingSliceOutline> sliceOutlines;    // the followed outline of each slice
    std::vector<MillingSliceOutline> sectionOutlines;  // the placed section (sample 0)
};

// How slices are computed from the sections.
enum class MillingSliceMethod { Outlines = 0, Raster = 1 };

// The largest distance of the box's corners from the origin.
double MaxCornerDistance(double minX, double minY, double maxX, double maxY);
// Outlines of rings grown by distance (GEOS buffer), each grown ring's outer
// boundary; a ring that cannot be grown gives nothing.
std::vector<MillingRing> GrowRings(const std::vector<MillingRing>& rings, double distance);
// The outer boundaries of the union of rings.
std::vector<MillingRing> UniteRings(const std::vector<MillingRing>& rings);

class CMillingJob {
public:
    explicit CMillingJob(CStackedParts& stack);

    CStackedParts& Stack() const { return m_stack; }
    // Every milled entry's paths (see the top of this file); keep set (the
    // working settings not refreshed) computes nothing. False when stopped:
    // later entries keep their old paths. Also stored as the stack's
    // paths-valid flag.
    bool ComputeMillingPaths(bool keep = false);
    // One entry; false when stopped or the part could not be prepared (said).
    bool ComputeEntryPaths(int index);

    // The method the entry's settings choose for the slice at axial position
    // z, and that one slice by a given method (the working settings refreshed
    // first); the entry's computed paths stay as they are. None when the
    // method gives no path.
    MillingSliceMethod ChooseSliceMethod(int index, double z);
    std::optional<MillingPath> ComputeSlicePath(int index, MillingSliceMethod method, bool follow, double z);

    const MillingEntryPaths* GetEntryPaths(int index) const;
    MillingEntryPaths* GetEntryPaths(int index);

    // --- the run, point by point (x moved to the entry's place in the stack) -------------------------
    bool RewindPathPoints();
    bool GetNextPathPoint(C3DPoint& out);
    int CountPathPoints();

private:
    struct Slicing;
    bool SkipEmptyEntries();
    MillingEntryPaths& Ensure(int index);
    void UnwrapAngles();
    void LinkPaths();

    CStackedParts& m_stack;
    std::vector<MillingEntryPaths> m_entries;
    std::size_t m_entry = 0, m_path = 0, m_point = 0;
};

// The follow frame of a path point: the polar angle of the touched point and
// the tilt of the tool from the radial direction; axial position apart.
struct MillingFollowFrame {
    double x = 0.0, y = 0.0;  // the tool centre in the section plane
    double polar = 0.0;
    double tilt = 0.0;
};
MillingFollowFrame ToFollowFrame(const C3DPoint& point, double* axial = nullptr);

// The tool centre of a slice path in the frame of the turning part, as a
// polyline (curve) with the path's points and those put in between so that
// turns follow the part (points: x axial, y lateral, z radial, w angle).
void PathPointsToCurve(const MillingPath& path, std::vector<CPoint2D>& curve, std::vector<C3DPoint>& points);
