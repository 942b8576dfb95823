#pragma once
// The sliced part the sliced-part tests start from: a 40 x 40 box of the
// given height centred on the Z axis, in 10 mm slices with their sections.

#include "cam/parts3d/CPartStlSlice.h"

namespace slice_test {

inline void MakeSlicedBox(CPartStlSlice& part, double height = 30.0)
{
    part.solid.MakeBox(40.0, 40.0, height);
    part.solid.Reset();
    part.PlaceSolid();
    part.SlicesThicknessMM = 10.0;
    part.CreateSlices();
    part.UpdateSliceLevels();
    part.ComputeAllSections();
}

}  // namespace slice_test
