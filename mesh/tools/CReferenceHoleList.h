#pragma once
// The reference holes of a mold in the mold frame: the list the user edits,
// the check that throws out holes outside the mold or on top of each other,
// the automatic placing along the mold outline, and the drilling of them all.

#include "mesh/tools/CReferenceHole.h"
#include "mesh/tools/MoldBuilder.h"

#include <vector>

class CCurve;
class CStlFile;

// What a check changed.
struct ReferenceHoleCheck {
    int outside = 0;      // deleted: the centre is not inside the outline
    int overlapping = 0;  // deleted or merged: on top of another hole
    int corrected = 0;    // a depth set to 0
    int Total() const { return outside + overlapping + corrected; }
};

class CReferenceHoleList {
public:
    // Deletes the holes whose centre is outside the outline, then compares
    // each pair in list order with the length tolerance: of two holes closer
    // than the sum of their diameters the first goes; coaxial holes of one
    // diameter, or of one pair of depths, become one hole (the larger sizes);
    // coaxial holes of different diameters sharing one depth leave the
    // smaller one no depth on that side.
    ReferenceHoleCheck Check(CCurve& outline);

    // Replaces the holes by count holes at distance inside the outline, each
    // like model but for its place: a box outline with 4, 6 or 8 holes gets
    // them at the inset corners and edge middles; any other case at equal
    // spacing along the outline shrunk by the distance. False, with the list
    // unchanged, when the shrunk outline cannot be made.
    bool PlaceAutomatically(CCurve& outline, MoldShape shape, int count, double distance, const CReferenceHole& model);

    // Drills every hole in list order into the molds (parting plane at
    // height plane); the indices of those that could not be drilled.
    std::vector<int> DrillAll(CStlFile& moldA, CStlFile& moldB, double plane) const;

    std::vector<CReferenceHole> holes;
};
