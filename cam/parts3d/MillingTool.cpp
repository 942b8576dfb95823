/*
 * Turns a tool diameter and an accuracy level into the numbers a milling run works with: samples
 * of the tool ball, passes, point spacing and raster size. The entry functions read both values
 * from the workingMilling of the owning stack, so PrepareMillingSettings has to fill that copy
 * first. An entry without an owner is treated as having a zero diameter and level 0.
 */
#include "cam/parts3d/MillingTool.h"

#include "cam/parts3d/CStackedParts.h"

#include <cmath>

std::array<MillingToolSample, kMillingToolSampleCount> MillingToolSamples(double toolDiameter)
{
    const double r = toolDiameter / 2.0;
    // Half-height of the ball at an axial offset, by Pythagoras: a 10 mm tool gives about 4.33 at
    // offset 2.5. The max keeps a negative difference away from sqrt.
    const auto height = [r](double offset) { return std::sqrt(std::max(0.0, r * r - offset * offset)); };
    return {{{0.0, r},
             {r, 0.0},
             {-r, 0.0},
             {r / 2.0, height(r / 2.0)},
             {-r / 2.0, height(r / 2.0)},
             {r / 4.0, height(r / 4.0)},
             {-r / 4.0, height(r / 4.0)},
             {3.0 * r / 4.0, height(3.0 * r / 4.0)},
             {-3.0 * r / 4.0, height(3.0 * r / 4.0)}}};
}

namespace {

int Column(int accuracy)
{
    // Out-of-range levels land in column 0, so a stored level of 7 still indexes inside the
    // tables.
    return accuracy >= 1 && accuracy <= kMillingMaxAccuracy ? accuracy : 0;
}

}  // namespace

int MillingPassCount(int accuracy)
{
    static constexpr std::array<int, kMillingMaxAccuracy + 1> kPasses = {1, 3, 3, 5, 5, 9};
    return kPasses[static_cast<std::size_t>(Column(accuracy))];
}

double MillingSpacingFactor(int accuracy)
{
    static constexpr std::array<double, kMillingMaxAccuracy + 1> kFactor = {1.0,       2.0 / 3.0, 1.0 / 3.0,
                                                                            1.0 / 6.0, 1.0 / 9.0, 1.0 / 18.0};
    return kFactor[static_cast<std::size_t>(Column(accuracy))];
}

int MillingRasterResolution(int accuracy)
{
    static constexpr std::array<int, kMillingMaxAccuracy + 1> kPixels = {300, 450, 600, 900, 1350, 1800};
    return kPixels[static_cast<std::size_t>(Column(accuracy))];
}

bool PrepareMillingSettings(CStackedParts& stack, bool keep)
{
    if (keep)
        return false;
    stack.workingMilling = stack.milling;
    // Computed from milling and not from the working copy, so a repeated call does not add the
    // radius twice: diameter 6 with safe distance 2 gives 5 each time.
    stack.workingMilling.SafeMM = stack.milling.ToolDiameterMM * 0.5 + stack.milling.SafeMM;
    return true;
}

namespace {

const StackedMillingSettings* Working(const CStackedPartEntry& entry)
{
    return entry.owner ? &entry.owner->workingMilling : nullptr;
}

}  // namespace

std::array<MillingToolSample, kMillingToolSampleCount> GetToolSamples(const CStackedPartEntry& entry)
{
    const StackedMillingSettings* s = Working(entry);
    return MillingToolSamples(s ? s->ToolDiameterMM : 0.0);
}

double GetAngularPointSpacing(const CStackedPartEntry& entry)
{
    const StackedMillingSettings* s = Working(entry);
    // A 6 mm tool at level 2 gives 3 * 1/3 = 1 mm between points.
    return s ? s->ToolDiameterMM / 2.0 * MillingSpacingFactor(s->Accuracy) : 0.0;
}

int GetRasterResolution(const CStackedPartEntry& entry)
{
    const StackedMillingSettings* s = Working(entry);
    return MillingRasterResolution(s ? s->Accuracy : 0);
}

double GetMinimumToolRadius(const CStackedPartEntry& entry)
{
    const StackedMillingSettings* s = Working(entry);
    return (s ? s->ToolDiameterMM / 2.0 : 0.0) + entry.millingZDeepLimitMM;
}
