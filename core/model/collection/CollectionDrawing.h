#pragma once
// Object-snap markers of the CAD view: shapes of a marker drawing, one layer
// per snap type or marker name, fitted into a square about the point, and the
// dotted guides of the snap types that relate a point to other geometry.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CViewMapping.h"
#include "platform/gdi/RenderDevice.h"

#include <array>
#include <cstdint>
#include <string>

class CQVKCurves;

// The guide of one reference: from its point to the snap point, along the arc
// about the centre when arc is set, else straight.
struct SnapGuide {
    bool arc = false;
    CPoint2D reference;
    CPoint2D centre;
};

struct SnapMarker {
    CPoint2D point;
    int32_t type = 0;
    std::array<SnapGuide, 2> guides{};
};

// Snap types whose marker shows its guides.
inline constexpr int32_t kGuidedSnapTypes[] = {256, 512, 8192};

void DrawSnapMarker(CQVKCurves& markers, IRenderDevice& device, const CViewMapping& mapping, const SnapMarker& snap,
                    int32_t halfSize, ColorRef colour);
void DrawNamedMarker(CQVKCurves& markers, IRenderDevice& device, const CViewMapping& mapping, const CPoint2D& point,
                     const std::string& name, int32_t halfSize, ColorRef colour);
// The shorter arc about the centre from one point's angle to the other's.
void DrawArcBetween(IRenderDevice& device, const CViewMapping& mapping, const CPoint2D& from, const CPoint2D& to,
                    const CPoint2D& centre);
