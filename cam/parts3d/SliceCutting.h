#pragma once
// The cutting outlines of every slice of a sliced part: the untapered
// outline (one vertical-walled piece covering the slice) and the tapered
// pairs with their tapered parts, built from the slices' sections with the
// part's cutting settings.
//
// Slices are listed top first: the slice above slice i is slice i - 1, and
// the first slice's top face is the part's top reference slice.

#include "cam/parts3d/SliceTapered.h"
#include "cam/parts3d/SliceUntapered.h"

class CPartStlSlice;
class CSliceStl;

UntaperedSettings UntaperedSettingsOf(const CPartStlSlice& part);
TaperedSettings TaperedSettingsOf(const CPartStlSlice& part, const CSliceStl& slice);

// The part's reference-hole regions from its hole settings.
void BuildReferenceHoles(CPartStlSlice& part);
// The slice's untapered outline from its section, the inner sections its
// thickness asks for and the section of the slice above (when given).
void BuildUntapered(CPartStlSlice& part, CSliceStl& slice, CSliceStl* above);
// The holes, then every slice from the top.
void BuildUntaperedSlices(CPartStlSlice& part);
// The slice's tapered outlines and parts, against the slice above (when
// given; otherwise the slice's own section is both faces).
void BuildTapered(CPartStlSlice& part, CSliceStl& slice, CSliceStl* above);
// The top reference slice's section, then every slice from the top with the
// part's tapered offset as its own.
void BuildTaperedSlices(CPartStlSlice& part);
