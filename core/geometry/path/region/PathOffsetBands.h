// The offset of a closed chain whose edges have distances of their own, made
// as the outline of the bands of its edges: each edge's band at its own
// distance (a line's a rectangle, an arc's a ring's sector), with round ends
// at the joints (the larger of the two distances meeting there), or, where
// two straight edges of different distances meet at a corner of a quarter
// turn or more that the offset turns out of, the corner rounded by the
// smaller distance that the joins of pieces make there. An offset that grows
// the chain's inside is the outline of that inside and the bands, one that
// shrinks it the outline of the inside less the bands.
//
// The joins of the pieces of different distances meet two at a time, which
// cannot follow an outline that runs over the round ends of several pieces
// in a row (the end of a slot drawn as short chords, each at a distance of
// its own); the chain offset driver turns to this where they fail.
#pragma once

#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/region/PathRegion.h"

// The closed chains of the offset of the closed chain by `distance` (its
// sign the side, positive to the right) with the round corners and the
// distances per edge of `options`, oriented as the chain offset orients its
// results (the outlines as the chain turns, their holes the other way), in
// a new list. Null where its edges all lie at the chain's distance, and
// where the bands cannot make it: an open chain, a chain of more than 512
// edges, corners other than round, an edge other than a line or an arc, an
// arc no larger than its distance, or a Boolean that fails.
PathList* path_offset_by_bands(const PathChain* chain, double distance, const OffsetSpec* options);

// The bands themselves (regions, counter-clockwise, in edge order: each
// edge's band, then the round end or the corner at its joint with the next
// edge), in a new list, under the same conditions: the offset by bands is
// the outline of the chain's inside with them, or less them.
PathList* path_offset_bands(const PathChain* chain, double distance, const OffsetSpec* options);
