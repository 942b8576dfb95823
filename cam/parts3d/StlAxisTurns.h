#pragma once
// The placings an STL part and a sliced STL part share: another axis of the
// solid turned onto Z (the axis they turn about or are sliced along), and the
// solid moved to stand on z 0 centred on that axis.

#include "core/geometry/3d/CTransform3D.h"

struct C3DBox;

enum class StlAxisTurn {
    XOntoZ,      // -90 degrees about Y
    YOntoZ,      // +90 degrees about X
    UpsideDown,  // 180 degrees about X
};

CTransform3D StlAxisTurnTransform(StlAxisTurn turn);
// The box's centre onto the Z axis and its bottom onto z 0.
CTransform3D StlStandOnAxisTransform(const C3DBox& box);
