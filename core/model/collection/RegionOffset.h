#pragma once
// The measures and the acceptance test of region offsets: a result is taken
// when its area changed about as much as the loops' lengths and the distance
// lead one to expect.

struct PathChain;
struct PathList;
struct PathRegion;

// |sum of the signed areas of the closed loops|.
double RegionLoopArea(const PathRegion* region);
// |sum of the lengths of the closed loops|, a polyline edge (a run of an
// offset's result) adding its segments' one by one as the edges it stands
// for would.
double RegionLoopPerimeter(const PathRegion* region);
// Over a list of result regions: |sum of their loop areas|, sum of their perimeters.
double ResultListArea(const PathList* regions);
double ResultListPerimeter(const PathList* regions);
// Length x |d|, plus pi d^2 when growing (d > 0), minus it otherwise.
double LoopOffsetAreaChange(const PathChain* loop, double d);
// Over the source's loops: the first by d, every further one by -d.
double ExpectedOffsetAreaChange(const PathRegion* source, double d);
// Growing: a non-empty result whose area lies between the source's and the
// source's plus 1.05 times the expected change. Shrinking: nothing left of a
// region narrower than twice the distance, or an area between the source's
// less 1.05 times the expected change and the source's.
bool OffsetResultPlausible(const PathRegion* source, const PathList* result, double d);
