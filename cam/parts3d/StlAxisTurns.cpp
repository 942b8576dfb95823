/*
 * Builds the two placing transforms from a turn or a box and only returns them; applying them is
 * left to the caller.
 */
#include "cam/parts3d/StlAxisTurns.h"

#include "core/geometry/3d/C3DBox.h"

#include <numbers>

CTransform3D StlAxisTurnTransform(StlAxisTurn turn)
{
    CTransform3D t;
    switch (turn) {
    case StlAxisTurn::XOntoZ: t.RotateY(-std::numbers::pi / 2.0, 0); break;
    case StlAxisTurn::YOntoZ: t.RotateX(std::numbers::pi / 2.0, 0); break;
    case StlAxisTurn::UpsideDown: t.RotateX(std::numbers::pi, 0); break;
    }
    return t;
}

CTransform3D StlStandOnAxisTransform(const C3DBox& box)
{
    const C3DPoint centre = box.GetCenter();
    CTransform3D t;
    // A box centred on x 10 with its bottom at z 5 moves by -10 in x and -5 in z.
    t.Translate(-centre.x, -centre.y, -box.minZ, 0);
    return t;
}
