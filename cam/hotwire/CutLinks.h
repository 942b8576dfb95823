#pragma once
// Straight path elements that the Grid and Laminated cuts lay between the
// parts and around the foam block: a cut, or a move that the writers emit as
// a rapid move (the engine's rapid links switched on).

#include "core/geometry/CPoint2D.h"

#include <cstdint>

class CQVKCurves;

namespace cut_link {
inline constexpr int32_t kCutRole = 1;
inline constexpr int32_t kMoveRole = -1;
inline constexpr int kCutColour = 1;
inline constexpr int kMoveColour = 3;
// The dotted screen pen of the moves.
inline constexpr int32_t kMovePen = 2;
}  // namespace cut_link

// Appends a polyline from a to b to path; nothing when the two points are
// closer than the model's length tolerance. True when an element was added.
bool AddCutLink(CQVKCurves& path, const CPoint2D& a, const CPoint2D& b, bool cut);

// The end point of path's last element; whenEmpty when there is none.
CPoint2D LastPathPoint(const CQVKCurves& path, const CPoint2D& whenEmpty);
