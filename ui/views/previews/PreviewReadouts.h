#pragma once
// The texts the small CAD views show: cursor coordinates, the two-point
// measure, the angle read-outs of the cut previews and the cursor label of
// the editing dialogs' views. Lengths are millimetres inside; a view in
// inches shows them converted.

#include "core/geometry/CPoint2D.h"

#include <string>

namespace preview_text {

inline constexpr double kMmToInch = 0.03937007874015748;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

// With Shift held a measured point keeps the x of the start when it lies at
// least as far away vertically as horizontally, else its y.
CPoint2D OrthoPoint(const CPoint2D& start, const CPoint2D& point);

// "x = %.2f mm, y = %.2f mm" (inches: "in", converted).
std::string CoordinatesText(const CPoint2D& world, bool inches);
// "dx = .., dy = .., d = .., alpha = ..°" from start to current, 2 decimals.
std::string MeasureText(const CPoint2D& start, const CPoint2D& current, bool inches);
// The cut preview's angle mode: the angle about the origin grows clockwise
// and lies in (0, 360].
double ClockwiseAngleDegrees(const CPoint2D& world);
std::string AngleModeText(const CPoint2D& world, bool inches);
// alpha = x / angleScale (never converted), z = y / zScale.
std::string AngleZText(const CPoint2D& world, double angleScale, double zScale, bool inches);

// The editing dialogs' views: three decimals and the drawing's own unit text.
std::string ChildMeasureText(const CPoint2D& start, const CPoint2D& current, const std::string& unit);
std::string ChildCoordinatesText(const CPoint2D& world, const std::string& unit);

}  // namespace preview_text
