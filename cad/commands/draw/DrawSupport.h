#pragma once
// What the drawing commands share: typed values that keep their default when
// they cannot be read, the size read-outs of their previews, and their end.

#include "cad/commands/CadViewCore.h"
#include "core/settings/COpzioni.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <numbers>
#include <string>

namespace draw {

inline constexpr const char* kImpossibleToGenerate = "Impossible to generate the object";
inline constexpr double kDegrees = 180.0 / std::numbers::pi;
inline constexpr double kRadians = std::numbers::pi / 180.0;
// Where the first point of a degenerate construction is (points closer than
// this are one point).
inline constexpr double kSamePoint = 1e-7;

// Lengths at or below this are nothing to the commands (the unit tolerance).
inline double UnitTolerance(CadViewCore& core)
{
    const double t = core.Options().TollUnits;
    return t < 1e-6 ? 1e-6 : t;
}

// A typed length into value; an empty or unreadable entry keeps it (false).
inline bool ReadLength(CadViewCore& core, const std::string& text, double& value)
{
    return !text.empty() && core.ParseLength(text, value);
}

// A typed angle in degrees into value (radians); an empty or unreadable entry keeps it.
inline bool ReadAngle(CadViewCore& core, const std::string& text, double& radians)
{
    double degrees = 0.0;
    if (text.empty() || !core.ParseAngle(text, degrees))
        return false;
    radians = degrees * kRadians;
    return true;
}

inline void SetArcStatus(CadViewCore& core, double radius, double sweep, double chord)
{
    core.SetPreviewStatus(FormatText(
        " - Arc: radius = %.2f, angle = %.2f\xC2\xB0, chord %.2f, length %.2f",
        {MessageArg{radius}, MessageArg{sweep * kDegrees}, MessageArg{chord}, MessageArg{std::fabs(radius * sweep)}}));
}

inline void SetCircleStatus(CadViewCore& core, double radius)
{
    core.SetPreviewStatus(FormatText(" - Circle: radius = %.2f, circumference %.2f",
                                     {MessageArg{radius}, MessageArg{2.0 * std::numbers::pi * radius}}));
}

// The status of an arc (radius, sweep and chord from its path); none for
// anything else.
void SetArcStatusOf(CadViewCore& core, CCurve& arc);
// The same for the arc in CurvaDin1.
inline void SetArcStatusFromPreview(CadViewCore& core)
{
    SetArcStatusOf(core, core.CurvaDin1);
}

// The command is done: it ends, and starts again under MULTIPLE.
inline void EndAndRepeat(CadViewCore& core)
{
    core.ResetCommand(1, 1, 0, 1);
    core.RepeatIfMultiple();
}

inline double Direction(const CPoint2D& from, const CPoint2D& to)
{
    return std::atan2(to.y - from.y, to.x - from.x);
}

}  // namespace draw
