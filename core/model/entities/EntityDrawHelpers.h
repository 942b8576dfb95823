#pragma once
// The small device shapes that entity drawing shares: grip squares, the two
// triangles of a direction grip and the arrow marks of contour directions.

#include "platform/gdi/RenderDevice.h"

#include <cstdint>

// A square of the program's grip half-size about (x, y).
void DrawGrip(IRenderDevice& device, int32_t x, int32_t y);
void DrawGripSized(IRenderDevice& device, int32_t x, int32_t y, int32_t halfWidth, int32_t halfHeight);
// Two opposite triangles along the angle (radians, device y downward).
void DrawDirectionGrip(IRenderDevice& device, int32_t x, int32_t y, double angle);
// One filled triangle pointing along the angle, of size b.
void DrawArrowMark(IRenderDevice& device, int32_t x, int32_t y, double angle, double b);
