#pragma once
// Some cutting computations are easier on pixels than on curves: the area
// swept by a tool of a given width, or the union of many outlines. The mask
// covers a world rectangle with square cells in a two-colour picture (index 0
// black, 1 white, all white at first); callers stroke outlines with pens as
// wide as the tool or fill regions black, ask where a segment first meets a
// filled cell, and trace the filled areas back into closed curves with the
// tracing engine's pixel map.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/CViewMapping.h"
#include "platform/gdi/RenderDevice.h"
#include "platform/image/BitImage.h"
#include "platform/image/BitImageDevice.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CCurve;
class CQVKCurves;
struct PathObj;

class CRegionRasterMask {
public:
    // The arc step is never coarser than this (radians) ...
    static constexpr double kMaxArcStep = 0.3925;
    // ... nor finer than this part of the sweep.
    static constexpr double kMinArcStepOfSweep = 0.001;
    // The vectorising filter drops curves of fewer segments, narrower or lower
    // extents, or a smaller area (drawing units) than these.
    static constexpr int kFilterMinSegments = 3;
    static constexpr double kFilterMinSide = 1.0;
    static constexpr double kFilterMinArea = 1.0;
    // Traced curves whose ends meet within this many cells are joined.
    static constexpr double kJoinCells = 2.0;

    CRegionRasterMask() = default;
    ~CRegionRasterMask();
    CRegionRasterMask(const CRegionRasterMask&) = delete;
    CRegionRasterMask& operator=(const CRegionRasterMask&) = delete;

    // Drops any previous picture and covers the rectangle with about
    // resolution x resolution cells: cell = sqrt(w x h) / resolution, the
    // picture trunc(w / cell) + 1 by trunc(h / cell) + 1 pixels. False (not
    // ready) for a resolution below 1, an empty or unbounded rectangle, or a
    // picture too large to hold.
    bool Create(int32_t resolution, const CRect2D& area);
    // Frees the picture and its device; not ready afterwards.
    void Release();

    bool IsReady() const { return m_image.has_value(); }
    // The device that draws into the picture when ready, else null. Callers
    // set their own pens on it; the mask's strokes use its pen's width.
    IRenderDevice* GetDC();
    double GetCellSize() const { return m_cell; }
    int32_t GetResolution() const { return m_resolution; }
    const CRect2D& GetArea() const { return m_area; }
    // (0, 0, W, H) and the same shrunk by one pixel on each side.
    CDeviceRect GetPixelRect() const { return m_pixelRect; }
    CDeviceRect GetInnerRect() const { return m_innerRect; }
    const CViewMapping& GetMapping() const { return m_mapping; }
    // The picture when ready, else null.
    const CBitImage* GetImage() const { return m_image ? &*m_image : nullptr; }
    // A black pixel (false outside the picture or when not ready).
    bool IsFilled(int32_t column, int32_t row) const;

    // Draws a polyline path as lines and arcs with the device's pen; other
    // paths draw nothing. Null means the entity's own path.
    void TracePath(CCurve& entity, PathObj* path = nullptr);
    // An arc from angle a0 through the signed sweep (radians) about the world
    // centre; moveFirst moves to its start instead of drawing to it.
    void TraceArc(const CPoint2D& centre, double radius, double a0, double sweep, bool moveFirst);
    // The angle step of an arc of that radius in pixels: the chord leaves the
    // arc by half a pixel, capped at kMaxArcStep, at least kMinArcStepOfSweep
    // of the sweep.
    static double ArcStep(double radiusPixels, double sweep);

    // Strokes the entity (and a region's islands) with the device's pen and
    // fills what its outline encloses, less a region's islands, black. False
    // when not ready or when the entity has no closed outline to fill.
    bool FillCurve(CCurve& entity);
    // Each entity in turn; the result of the last one (false for none).
    bool FillCurves(const std::vector<CCurve*>& entities);

    // The first black pixel inside the inner rectangle met on the way from the
    // pixel of a to that of b, as a world point; none when the way ends at b
    // without one (or when not ready).
    std::optional<CPoint2D> FindFilledPoint(const CPoint2D& a, const CPoint2D& b) const;

    // Traces the black areas into closed curves copied into output on the
    // current layer: grown by growPasses pixels first, reduced to their
    // boundary pixels, traced from every boundary pixel of the inner
    // rectangle, and joined where ends meet within kJoinCells cells. With the
    // filter on, specks and slivers are left out. True when anything was
    // traced (the picture itself is left as it was).
    bool Vectorise(CQVKCurves& output, int32_t growPasses, bool filter);

private:
    DevicePoint ToPixel(const CPoint2D& p) const;
    int32_t PenWidth() const;
    // Draws from the current position with the pen's width.
    void DrawTo(DevicePoint to);
    void MoveTo(DevicePoint to);
    // Fills one polygon ring set: rows of pixel centres inside the outline and
    // outside every island.
    void FillRings(const std::vector<std::vector<CPoint2D>>& outline,
                   const std::vector<std::vector<CPoint2D>>& islands);
    // The closed outline of the path in exact pixel coordinates; empty when
    // the path is not a closed figure of at least three points.
    std::vector<CPoint2D> PixelRing(CCurve& entity, PathObj* path) const;

    int32_t m_resolution = 0;
    CRect2D m_area;
    double m_cell = 1.0;
    CDeviceRect m_pixelRect;
    CDeviceRect m_innerRect;
    CViewMapping m_mapping;
    std::optional<CBitImage> m_image;
    std::unique_ptr<CBitImageDevice> m_device;
    DevicePoint m_at;
};
