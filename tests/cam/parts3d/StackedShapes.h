#pragma once
// Small rotary parts and stacks of them for the stacked parts tests.

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"

#include <gtest/gtest.h>

#include <memory>

namespace stacked_test {

// A TwistRot part of the given rotations and levels (height / level step).
inline std::unique_ptr<CTwistRotPart> MakeTwistRot(int rotations = 8, double height = 40.0, double step = 2.0)
{
    auto part = std::make_unique<CTwistRotPart>();
    part->params.rotationsNumber = rotations;
    part->params.height = height;
    part->params.levelStep = step;
    EXPECT_TRUE(part->Generate());
    return part;
}

// An STL part: a box w x d x h on the axis, cut in n rotations.
inline std::unique_ptr<CStlPart> MakeStlPart(int n = 4, double w = 40.0, double d = 30.0, double h = 20.0)
{
    auto part = std::make_unique<CStlPart>();
    part->solid.MakeBox(w, d, h);
    part->solid.Reset();
    part->CenterOnAxis();
    part->sectionAccuracy = 0;
    part->rotationsNumber = n;
    part->safeOffset = {5.0, 5.0};
    part->safeAngle = {0.0, 0.0};
    EXPECT_TRUE(part->Compute());
    return part;
}

// A TwistRot part then an STL part 10 mm above it.
inline void MakeTwoPartStack(CStackedParts& stack)
{
    stack.AddTwistRotPart(-1, MakeTwistRot(), "Twist");
    CStackedPartEntry* stl = stack.AddStlPart(-1, MakeStlPart(), "Box");
    stl->dz_mm = 10.0;
    stack.UpdateLayout();
}

}  // namespace stacked_test
