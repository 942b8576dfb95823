#pragma once
// Lightening holes of foam parts: a free four-corner hole fitted between a
// part's edges, a rectangle or an ellipse, optionally crossed by bars of a
// given thickness and repeated mirrored about the part's centre lines. A hole
// turns its description into closed regions; the array of a dialog's holes
// finally adds them to the part regions as islands, or cuts them out.

#include "core/geometry/CPoint2D.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class HoleKind : int32_t { Free = 0, Rectangle = 1, Ellipse = 2 };

// Bar patterns across a free hole (the type list's order).
namespace HoleBars {
inline constexpr int32_t Simple = 0;
inline constexpr int32_t Diagonal45 = 1;
inline constexpr int32_t Diagonal135 = 2;
inline constexpr int32_t Horizontal = 3;
inline constexpr int32_t Vertical = 4;
inline constexpr int32_t CrossedAngled = 5;
inline constexpr int32_t Crossed = 6;
inline constexpr int32_t CrossedFull = 7;
inline constexpr int32_t Diamond = 8;
}  // namespace HoleBars

// Symmetry of a free hole's outline.
namespace HoleSymmetry {
inline constexpr int32_t None = 0;
inline constexpr int32_t Horizontal = 1;
inline constexpr int32_t Vertical = 2;
inline constexpr int32_t Both = 3;
}  // namespace HoleSymmetry

// Each pass of the fit pulls the hole's short side in to this share of its edges.
inline constexpr double kHoleFitShrink = 0.66;
// Corners are rounded only from this distance on; each retry shrinks it.
inline constexpr double kHoleMinRounding = 1.0;
inline constexpr double kHoleRoundingShrink = 0.66;
// Generated hole regions: filled opaque in colour 255.
inline constexpr int16_t kHoleFillColor = 255;

class CLighteningHole {
public:
    CLighteningHole();
    virtual ~CLighteningHole();
    CLighteningHole(const CLighteningHole&) = delete;
    CLighteningHole& operator=(const CLighteningHole&) = delete;

    // Every field; outline, curves and regions deep-copied.
    void CopyFrom(const CLighteningHole& other);

    // Makes this a free hole fitted to the corners (lower left, lower right,
    // upper right, upper left): while one side is lower than half the
    // thickness the hole shrinks towards its taller side. 1 when it gave
    // regions; 0 when it became narrower than the thickness.
    int FitFreeHole(CPoint2D c0, CPoint2D c1, CPoint2D c2, CPoint2D c3, double t, int32_t barType);
    // A rectangle (drawn by its frame) or an ellipse of that size and angle
    // about the centre; generated; 1.
    int SetRectangle(const CPoint2D& centre, double w, double h, double rotation);
    int SetEllipse(const CPoint2D& centre, double w, double h, double rotation);
    // Free holes only (0 otherwise): a new symmetry fits the hole again on the
    // axis-parallel rectangle of its size about its centre.
    int SetSymmetry(int32_t s);
    // Centre and size (and for rectangles and ellipses the angle) read back
    // from the outline after it was edited.
    void SyncFromOutline();
    // Curves, regions, saved area and the valid flag built again.
    void Generate();

    HoleKind kind = HoleKind::Free;
    CPoint2D centre;
    double thickness = 0.0;
    double width = 10.0;
    double height = 10.0;
    double angle = 0.0;
    int32_t type = HoleBars::Simple;
    // A smart shape for a free hole, an ellipse for the other kinds.
    CCurve outline;
    // A rectangle's outline is an ellipse drawn as its frame rectangle.
    bool outlineAsFrame = false;
    bool mirrorX = false;
    bool mirrorY = false;
    CPoint2D mirrorCentre;
    int32_t symmetry = HoleSymmetry::None;
    bool valid = false;
    // One closed polyline per region: drawn, and added to parts as islands.
    CQVKCurves curves;
    // Cut out of the parts that take no island.
    CQVKCurves regions;
    double savedArea = 0.0;

private:
    // The outline an ellipse of that size and angle about the centre.
    int SetOutlineEllipse(HoleKind k, const CPoint2D& c, double w, double h, double rotation);
    void CollectBars(CQVKCurves& bars);
    void CutOutBars(const CQVKCurves& bars);
};

// Rounds the corners of a region: shrunk by d and grown back (the largest
// piece), with d cut by kHoleRoundingShrink while nothing is left of the
// shrunk region. Below kHoleMinRounding nothing changes. True when the region
// changed.
bool RoundRegionCorners(CCurve& region, double d);

class CLighteningHoleArray {
public:
    CLighteningHoleArray() = default;
    CLighteningHoleArray(const CLighteningHoleArray&) = delete;
    CLighteningHoleArray& operator=(const CLighteningHoleArray&) = delete;

    int GetSize() const { return static_cast<int>(m_holes.size()); }
    CLighteningHole* GetAt(int i) const;
    // The new hole, appended.
    CLighteningHole* AddNew();
    void RemoveAt(int i);
    void RemoveAll() { m_holes.clear(); }
    // Copies of every hole of the other array replace this array's holes.
    void CopyFrom(const CLighteningHoleArray& other);
    // Each valid hole's curves become islands of the first part region that
    // takes them; the regions of those no part takes are cut out of the
    // parts. Every part region then gets the fill colour and fitted arcs.
    void ApplyToParts(CQVKCurves& parts, int16_t fillColor, bool showProgress);

private:
    std::vector<std::unique_ptr<CLighteningHole>> m_holes;
};
