#pragma once
// Turning a drawing's entities into the foam parts that are cut: closed
// region entities with their islands. The conversions and clean-up steps are
// members of the curve collection; these are their named limits.

#include <cstdint>

// Inserts inside inserts are exploded this deep at most: a block that
// inserts itself would otherwise never end.
inline constexpr int kMaxInsertDepth = 50;
// Self-crossings closer than this (path parameter) to a path's ends are the
// meeting of its ends, not a crossing.
inline constexpr double kSplitCrossingMargin = 1e-7;
// Loops split off a figure-eight must each be larger than this.
inline constexpr double kMinSplitLoopArea = 1.0;
// Spiky contours are repaired by shrinking, growing and shrinking again by
// this much; the repair must keep the area within kMaxRepairAreaChange.
inline constexpr double kSpikeRepairOffset = 0.1;
inline constexpr double kMaxRepairAreaChange = 1.0;
// Boxes smaller than this many squared length tolerances are dropped.
inline constexpr double kTinyBoxFactor = 10.0;
// The tag word that marks a part taken over unchanged from the drawing.
inline constexpr int32_t kPartTakenOver = 1;
// What callers other than the CAD view's part commands pass.
inline constexpr double kDefaultPartTolerance = 0.05;
inline constexpr double kDefaultPathJoinTolerance = 0.1;

inline constexpr const char* kNoPartsMessage = "No valid Parts selected or created";
inline constexpr const char* kNoRegionsMessage = "No valid Parts selected";
