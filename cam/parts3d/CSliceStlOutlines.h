#pragma once
// The section and the outlines of one slice of a sliced STL part, kept by
// its slice record (CSliceStl::Outlines) apart from the record itself, so
// that the rotary part's many section records carry none of it.

#include "cam/parts3d/CParts3D.h"
#include "core/model/collection/CQVKCurves.h"

// The 2D geometry of one slice of a sliced part, each collection owning its
// entities.
struct CSliceOutlines {
    CQVKCurves section;             // closed contours at the level
    CQVKCurves sectionRegions;      // the section as regions with islands
    CQVKCurves unitedOutline;       // union of the contours that bound the slice
    CQVKCurves offsetOutline;       // united outline offset outward
    CQVKCurves markedOutline;       // offset outline with its marker circles
    CQVKCurves untaperedOutline;    // marked outline less the reference holes
    CQVKCurves topFaceContours;     // section of the slice above (its own for the first)
    CQVKCurves bottomFaceContours;  // this slice's section
    CQVKCurves taperedTop;          // top outline of each tapered pair
    CQVKCurves taperedBottom;       // bottom outline of each pair, same order
    int united = 0;                 // 1: the tapered outlines are one united outline
    CParts3D taperedParts;          // one tapered part per pair
};
