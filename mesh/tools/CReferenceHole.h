#pragma once
// A reference hole of a two-part mold: a round hole at a point of the parting
// plane, going a given depth down into mold A and a given depth up into mold B,
// so that pins can line the two halves up. A hole is a cylinder taken away
// from the first solid of each mold it enters.

#include "core/geometry/3d/C3DBox.h"

class CStlFile;
class CStlSolidArray;

class CReferenceHole {
public:
    // A hole whose end would fall within the STL tolerance of a mold's outer
    // face, or that has no depth on one side, reaches this much further.
    static constexpr double kThroughLength = 10.0;

    // The heights the cylinder runs between.
    struct Span {
        double bottom = 0.0;
        double top = 0.0;
    };
    // The cylinder's span for molds with these boxes, the parting plane at
    // height plane and the STL tolerance: a hole ending on mold A's bottom or
    // mold B's top goes through it, and a side without depth still gets a
    // cylinder past the plane, so that it never ends on a face.
    Span CylinderSpan(const C3DBox& boxA, const C3DBox& boxB, double plane, double tolerance) const;
    // Appends the hole's cylinder to list (segmented within the tolerance); false when it cannot be built.
    bool AddCylinderTo(CStlSolidArray& list, const C3DBox& boxA, const C3DBox& boxB, double plane,
                       double tolerance) const;

    // Drills the hole into the molds (the STL tolerance read from the settings).
    // True when it was drilled or there was nothing to do (both depths within
    // the length tolerance, or a mold without solids). False when the cylinder
    // could not be built or a cut failed: a mold whose cut failed is kept as it
    // was; the other may be drilled.
    bool Apply(CStlFile& moldA, CStlFile& moldB, double plane) const;

    double x = 0.0;
    double y = 0.0;
    double diameter = 6.0;
    double depthA = 6.0;  // below the parting plane, into mold A
    double depthB = 6.0;  // above it, into mold B
};
