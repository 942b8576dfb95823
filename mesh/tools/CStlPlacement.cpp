/*
 * Builds small transform steps from the placement controls and applies them to one transform that
 * has an undo history. Each edit composes a step, applies it, and then goes through a shared
 * ending that refreshes the controls, records the result and notifies the derived class. Later
 * edits read position and angles from the controls, so these must match the transform before the
 * next step is built. Undo and redo refresh the controls too, but record nothing.
 */
#include "mesh/tools/CStlPlacement.h"

#include "core/settings/CUnitOfMeasure.h"

namespace {

constexpr double kDefaultMoveStepMM = 1.0;
constexpr double kDefaultMoveStepInch = 0.01;
constexpr double kDefaultRotationStepDegrees = 2.5;

std::size_t Index(StlAxis axis)
{
    return static_cast<std::size_t>(axis);
}

std::size_t Index(StlStep step)
{
    return static_cast<std::size_t>(step);
}

void TurnAboutOrigin(CTransform3D& t, StlAxis axis, double angle)
{
    switch (axis) {
    case StlAxis::X: t.RotateX(angle, 0); break;
    case StlAxis::Y: t.RotateY(angle, 0); break;
    case StlAxis::Z: t.RotateZ(angle, 0); break;
    }
}

}  // namespace

// Steps are held in millimetres and radians whatever the unit shown: 0.01 inch becomes 0.254 mm,
// and 2.5 degrees about 0.0436.
StlPlacementControls::StlPlacementControls()
{
    const double move =
        GetUnitOfMeasure().IsInch() ? kDefaultMoveStepInch * CUnitOfMeasure::kMMPerInch : kDefaultMoveStepMM;
    moveStep = {move, move, move};
    const double turn = kDefaultRotationStepDegrees * kStlRadiansPerDegree;
    rotationStep = {turn, turn, turn};
}

// Overwrites position and angles only; step sizes, scale factors and the options stay as the user
// set them.
void StlPlacementControls::SetFromTransform(const CTransform3D& transform)
{
    transform.GetPositionAndAngles(position[0], position[1], position[2], angles[0], angles[1], angles[2]);
}

StlComposition MoveAlong(StlAxis axis, double by)
{
    StlComposition c;
    double d[3] = {0, 0, 0};
    d[Index(axis)] = by;
    c.step.Translate(d[0], d[1], d[2], 0);
    return c;
}

// Moves the centre to the origin, turns, and moves back, so the centre stays fixed. With centre
// (10, 0, 0) and a quarter turn about Z, (11, 0, 0) goes to (1, 0, 0), (0, 1, 0) and then (10, 1,
// 0).
StlComposition TurnAbout(StlAxis axis, double angle, const std::array<double, 3>& centre)
{
    StlComposition c;
    c.step.Translate(-centre[0], -centre[1], -centre[2], 0);
    TurnAboutOrigin(c.step, axis, angle);
    c.step.Translate(centre[0], centre[1], centre[2], 0);
    return c;
}

StlComposition MoveByStep(const StlPlacementControls& controls, StlAxis axis, StlStep step)
{
    StlComposition c = MoveAlong(axis, kStlMoveFactors[Index(step)] * controls.moveStep[Index(axis)]);
    c.before = controls.applyBeforeRotations ? 1 : 0;
    return c;
}

StlComposition TurnByStep(const StlPlacementControls& controls, StlAxis axis, StlStep step)
{
    const double angle = kStlTurnFactors[Index(step)] * controls.rotationStep[Index(axis)];
    // A turn applied before the others takes the origin as its centre; otherwise it goes about the
    // current position, which therefore does not shift.
    if (controls.applyBeforeRotations) {
        StlComposition c = TurnAbout(axis, angle, {0, 0, 0});
        c.before = 1;
        return c;
    }
    return TurnAbout(axis, angle, controls.position);
}

// Uniform scaling reads the first factor whichever axis is passed. With a factor of 2, Z alone
// gives (1, 1, 2) and uniform gives (2, 2, 2).
StlComposition ScaleByFactors(const StlPlacementControls& controls, StlAxis axis)
{
    std::array<double, 3> f = {1.0, 1.0, 1.0};
    if (controls.uniformScaling)
        f = {controls.scale[0], controls.scale[0], controls.scale[0]};
    else
        f[Index(axis)] = controls.scale[Index(axis)];
    StlComposition c;
    if (controls.scaleBeforeRotations) {
        c.step.Scale(f[0], f[1], f[2], 0);
        c.before = 1;
    } else {
        const auto& p = controls.position;
        c.step.ScaleAbout(f[0], f[1], f[2], C3DPoint(p[0], p[1], p[2]), 0);
    }
    return c;
}

void CStlPlacement::Start()
{
    transform.SetIdentity();
    controls.SetFromTransform(transform);
    history.SetDepth(kUndoDepth);
    history.Clear();
    // The identity is recorded as the first entry, so undoing the first change has a state to
    // return to.
    history.PushTransform(&transform);
}

// Call it once the transform is final. The controls are refreshed first, so OnTransformChanged
// already finds them up to date.
void CStlPlacement::Changed()
{
    controls.SetFromTransform(transform);
    history.PushTransform(&transform);
    OnTransformChanged();
}

// Recorded like other edits and so can be undone, unlike Start, which clears the history.
void CStlPlacement::Reset()
{
    transform.SetIdentity();
    Changed();
}

void CStlPlacement::MoveBy(StlAxis axis, StlStep step)
{
    MoveByStep(controls, axis, step).ApplyTo(transform);
    Changed();
}

void CStlPlacement::TurnBy(StlAxis axis, StlStep step)
{
    TurnByStep(controls, axis, step).ApplyTo(transform);
    Changed();
}

void CStlPlacement::ScaleBy(StlAxis axis)
{
    ScaleByFactors(controls, axis).ApplyTo(transform);
    Changed();
}

void CStlPlacement::SetPosition(StlAxis axis, double value)
{
    // Moves by the difference: from 10 to a value of 15 is a step of 5.
    MoveAlong(axis, value - controls.position[Index(axis)]).ApplyTo(transform);
    Changed();
}

void CStlPlacement::SetAngle(StlAxis axis, double angle)
{
    TurnAbout(axis, angle - controls.angles[Index(axis)], controls.position).ApplyTo(transform);
    Changed();
}

bool CStlPlacement::Undo()
{
    if (!history.CanUndo())
        return false;
    history.Undo(transform);
    controls.SetFromTransform(transform);
    OnTransformRestored(-1);
    return true;
}

bool CStlPlacement::Redo()
{
    if (!history.CanRedo())
        return false;
    history.Redo(transform);
    controls.SetFromTransform(transform);
    OnTransformRestored(1);
    return true;
}
