#pragma once
// Hand-editing the two sides of a tapered part of a sliced part: the sides go
// out as a curve collection to be edited in the drawing program, and the
// edited set comes back as the part's new sides. The regions may be changed
// but not deleted or added.

class CPartStlSlice;
class CQVKCurves;
class CSliceStl;
class CTaperedPart;

// The sides handed out for editing: the first side, and the second unless
// the slice is forced untapered (its part has one outline as both sides).
void CollectSidesForEditing(const CSliceStl& slice, CTaperedPart& part, CQVKCurves& out);

// Takes the edited sides back into the part. A slice forced untapered takes
// exactly one region as both sides; any other slice exactly two regions (the
// bottom, then the top), whose islands are paired before the part is made
// again from them with the slice's tapered settings. False, the part
// unchanged, for any other count or kind.
bool TakeEditedSides(const CPartStlSlice& owner, const CSliceStl& slice, CTaperedPart& part, CQVKCurves& edited);
