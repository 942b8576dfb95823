#pragma once
// The mesh operation engine: union, difference and intersection of two closed
// triangle solids, and the cut of one solid by an axis-aligned plane. Every
// triangle of each solid that crosses the other is cut along the crossing and
// re-triangulated, every piece is classified inside or outside the other
// solid, and the kept triangles are assembled into result solids.
//
// One engine object serves one operation: construct it on the stack, change
// the settings if needed, call one entry point, read the results from the
// list passed in. The engine owns its working lists; the caller owns the
// input solids and the result list. False means the operation failed: the
// result list is then as it was on entry.

#include "mesh/ops/CStlCutTriangle.h"

#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CStlSolid;
class CStlSolidArray;
class CPolygonTessellator;

// Message of a mesh operation that failed inside.
inline constexpr int IDS_STL_BOOLEAN_INTERNAL = 64750;
inline constexpr const char* kStlBooleanInternalText = "Internal problem in Stl Boolean operation";

enum class MeshOperationType : int32_t {
    None = 0,
    Union = 1,
    Difference = 2,
    Intersection = 3,
    SplitZ = 4,
    SplitY = 5,
    SplitX = 6,
};

using CutTriangleList = std::vector<std::unique_ptr<CStlCutTriangle>>;

class CStlMeshOperation {
public:
    CStlMeshOperation() = default;
    virtual ~CStlMeshOperation() = default;
    CStlMeshOperation(const CStlMeshOperation&) = delete;
    CStlMeshOperation& operator=(const CStlMeshOperation&) = delete;

    // A minus B. With single set all kept triangles form one result solid,
    // otherwise one solid per edge-connected set. Inputs are rounded in place
    // when roundInputs is set.
    bool Union(CStlSolid& a, CStlSolid& b, CStlSolidArray& results, bool single);
    bool Difference(CStlSolid& a, CStlSolid& b, CStlSolidArray& results, bool single);
    bool Intersection(CStlSolid& a, CStlSolid& b, CStlSolidArray& results, bool single);

    // Keeps the part of the solid below the plane (side 0) or above it (any
    // other side); close caps the cut border; an extension above 1e-7 builds a
    // wall of that length from the border across the plane. False for a solid
    // without triangles (no message) or a failure inside.
    bool SplitAtZ(CStlSolid& solid, double c, CStlSolidArray& results, int32_t side, bool close, double extension);
    bool SplitAtY(CStlSolid& solid, double c, CStlSolidArray& results, int32_t side, bool close, double extension);
    bool SplitAtX(CStlSolid& solid, double c, CStlSolidArray& results, int32_t side, bool close, double extension);

    // Settings.
    bool roundInputs = true;
    int32_t inputDecimals = 12;
    bool roundResults = true;
    int32_t resultDecimals = 12;
    // After rounding, each result solid gets one hole-closing pass.
    bool repairResults = false;
    bool reportErrors = true;

    // Counters of the last operation.
    int32_t CrossingCount() const { return m_crossings; }
    int32_t CoplanarCount() const { return m_coplanar; }

    // The stages, public for the tests of each.
    bool IntersectAllPairs();
    bool IntersectCoplanarPair(CStlCutTriangle& p, CStlCutTriangle& q);
    static void ClipSegmentToTriangle(CStlCutTriangle& t, const C3DPoint& a, const C3DPoint& b);
    static void IntersectEdgeWithSegment(const C3DPoint& a, const C3DPoint& b, const C3DPoint& e0, const C3DPoint& e1,
                                         C3DPointArray& points);
    static bool Retriangulate(CutTriangleList& list);

    CutTriangleList workingA;
    CutTriangleList workingB;
    C3DTriangleArray kept;

private:
    bool RunBoolean(MeshOperationType type, CStlSolid& a, CStlSolid& b, CStlSolidArray& results, bool single);
    bool RunSplit(MeshOperationType type, CStlSolid& solid, double c, CStlSolidArray& results, int32_t side, bool close,
                  double extension);
    void ReportFailure() const;
    // Runs the steps of one operation: on a failed step or an exception the
    // failure is reported and the result list cut back to its entry size.
    bool RunSteps(CStlSolidArray& results, std::size_t entry, const std::function<bool()>& steps);

    bool PrepareBoolean();
    bool CopyInputs();
    void CopySolidTriangles(CStlSolid& solid, CutTriangleList& list, CStlSolid& other, bool keepFar, bool reverse);

    bool Classify();
    void ClassifyCoplanar(const int (&table)[2][2][2]);
    void CollectKept(CutTriangleList& list, CStlSolid& other, bool keepOutside);

    bool BuildResult();
    void AddContainmentResult();
    bool BuildSingleResult();
    bool BuildConnectedResults();
    void FinishResultSolid(CStlSolid& solid) const;
    void RemoveThinResults();

    bool PrepareSplit();
    bool CutByPlane();
    bool KeepSide();
    bool CloseCut();
    int Axis() const;
    double AxisValue(const C3DPoint& p) const;
    bool OnKeptSide(double k) const;

    CStlSolid* m_a = nullptr;
    CStlSolid* m_b = nullptr;
    CStlSolidArray* m_results = nullptr;
    MeshOperationType m_type = MeshOperationType::None;
    bool m_single = false;
    int32_t m_crossings = 0;
    int32_t m_coplanar = 0;
    int32_t m_side = 0;
    double m_c = 0.0;
    bool m_close = false;
    bool m_extend = false;
    C3DPoint m_extension;
};

// Fills the tessellator's triangles from closed contours in one plane: a fan
// when the one contour is the reference triangle with points on its sides;
// else, with a reference, the contours turning against its normal are
// dropped and the rest go to GLU together.
bool TessellateContours(CPolygonTessellator& tessellator, C3DPolylineList& contours, const C3DTriangle* reference);
