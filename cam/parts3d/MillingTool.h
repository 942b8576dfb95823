#pragma once
// What every step of the lathe-type milling computation shares: the ball-nose
// tool as a few (axial offset, radius) samples of its ball, the accuracy
// tables (passes, point spacing, raster size) and the working copy of the
// stack's milling settings the computation runs with.
//
// A milling path point is a C3DPoint: x the axial position, y the lateral
// offset, z the distance of the tool centre from the axis, w the rotation of
// the part (radians); mark is set on follow-mode points whose predecessor could
// not be reached.

#include "core/geometry/3d/C3DPoint.h"

#include <array>
#include <vector>

class CStackedParts;
class CStackedPartEntry;

// One slice's path, in slice order within an entry.
using MillingPath = std::vector<C3DPoint>;

// A sample of the tool ball: the section at (axial position + offset) grown by
// radius is space the tool centre keeps out of.
struct MillingToolSample {
    double offset = 0.0;
    double radius = 0.0;
};

inline constexpr int kMillingToolSampleCount = 9;
// The accuracy levels with tables of their own; any other uses the first column.
inline constexpr int kMillingMaxAccuracy = 5;

// The nine samples of a tool of diameter d: the centre, both ends, then pairs
// at half, a quarter and three quarters of the radius.
std::array<MillingToolSample, kMillingToolSampleCount> MillingToolSamples(double toolDiameter);
// Passes (samples used per slice) of an accuracy level: 1, 3, 3, 5, 5, 9.
int MillingPassCount(int accuracy);
// Point spacing along a slice path, as a factor of the tool radius.
double MillingSpacingFactor(int accuracy);
// Pixels of the rasters the raster method draws slices into.
int MillingRasterResolution(int accuracy);

// Copies the stack's milling settings into the working ones (the safe distance
// becomes the safe radius: tool radius + safe distance); with keep set nothing
// changes and false comes back.
bool PrepareMillingSettings(CStackedParts& stack, bool keep);

// The entry's values for the stack's working settings.
std::array<MillingToolSample, kMillingToolSampleCount> GetToolSamples(const CStackedPartEntry& entry);
double GetAngularPointSpacing(const CStackedPartEntry& entry);
int GetRasterResolution(const CStackedPartEntry& entry);
// Tool radius + the entry's depth limit: the tool centre's nearest approach to the axis.
double GetMinimumToolRadius(const CStackedPartEntry& entry);
