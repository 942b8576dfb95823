#pragma once
// Placing a solid by one transform, as the Boolean and the move, rotate and
// scale tools do: absolute positions and angles, moves and turns by steps,
// scaling by factors, reset, undo and redo. The solid's triangles are never
// touched; the transform says where it stands. After every change, and after
// undo and redo, the shown position and angles are read back from the
// transform, so an absolute setting always starts from where the solid is.

#include "mesh/CStlUndoHistory.h"

#include "core/geometry/3d/CTransform3D.h"

#include <array>
#include <cstdint>

enum class StlAxis { X = 0, Y = 1, Z = 2 };
// The six step buttons of a row: "<<<", "<<", "<", ">", ">>", ">>>".
enum class StlStep { BackLarge = 0, BackMedium = 1, Back = 2, Forward = 3, ForwardMedium = 4, ForwardLarge = 5 };

inline constexpr std::array<int, 6> kStlMoveFactors = {-25, -5, -1, 1, 5, 25};
inline constexpr std::array<int, 6> kStlTurnFactors = {-36, -6, -1, 1, 6, 36};
inline constexpr double kStlRadiansPerDegree = 0.017453292519943295;
inline constexpr double kStlDegreesPerRadian = 57.29577951308232;

// The values of the placing controls. Lengths in millimetres, angles in radians.
struct StlPlacementControls {
    // Move steps of 1 mm, or 0.01 inch when the program works in inches;
    // turning steps of 2.5 degrees; factors of 1.
    StlPlacementControls();

    std::array<double, 3> position{};
    std::array<double, 3> angles{};
    std::array<double, 3> moveStep{};
    std::array<double, 3> rotationStep{};
    std::array<double, 3> scale{1.0, 1.0, 1.0};
    bool uniformScaling = true;
    // Moves and turns by steps in the solid's own axes (before the transform).
    bool applyBeforeRotations = false;
    // Scaling about the origin before the transform.
    bool scaleBeforeRotations = true;

    void SetFromTransform(const CTransform3D& transform);
};

// One elementary step and where it goes: after the transform (0, world axes)
// or before it (1, the solid's own axes).
struct StlComposition {
    CTransform3D step;
    int32_t before = 0;

    void ApplyTo(CTransform3D& transform) const { transform.Multiply(step, before); }
};

StlComposition MoveByStep(const StlPlacementControls& controls, StlAxis axis, StlStep step);
// About the axis through the shown position after the transform, or through
// the origin before it.
StlComposition TurnByStep(const StlPlacementControls& controls, StlAxis axis, StlStep step);
// The pressed axis's factor (the X factor on all three with uniform scaling).
StlComposition ScaleByFactors(const StlPlacementControls& controls, StlAxis axis);
// Along the axis by to - from, after the transform.
StlComposition MoveAlong(StlAxis axis, double by);
// About the axis through centre by angle, after the transform.
StlComposition TurnAbout(StlAxis axis, double angle, const std::array<double, 3>& centre);

// What the placing controls act on: one placed solid, or several files
// each with its own transform. After each call the controls show where the
// (selected) solid stands.
class IStlPlacing {
public:
    virtual ~IStlPlacing() = default;
    virtual StlPlacementControls& Controls() = 0;
    virtual void Reset() = 0;
    virtual void MoveBy(StlAxis axis, StlStep step) = 0;
    virtual void TurnBy(StlAxis axis, StlStep step) = 0;
    virtual void ScaleBy(StlAxis axis) = 0;
    virtual void SetPosition(StlAxis axis, double value) = 0;
    virtual void SetAngle(StlAxis axis, double angle) = 0;
    virtual bool CanUndo() const = 0;
    virtual bool CanRedo() const = 0;
    // False when there is no step to take.
    virtual bool Undo() = 0;
    virtual bool Redo() = 0;
};

// One placed solid: its transform, the controls that show it and its history.
class CStlPlacement : public IStlPlacing {
public:
    static constexpr int32_t kConstructionUndoDepth = 10;
    static constexpr int32_t kUndoDepth = 50;

    // The identity, shown, as the history's only state (depth 50).
    void Start();
    StlPlacementControls& Controls() override { return controls; }
    // "Reset all to origin".
    void Reset() override;
    void MoveBy(StlAxis axis, StlStep step) override;
    void TurnBy(StlAxis axis, StlStep step) override;
    void ScaleBy(StlAxis axis) override;
    // Absolute settings: the solid's origin to value on the axis; its angle
    // about the axis to angle (radians), turning about the axis through the position.
    void SetPosition(StlAxis axis, double value) override;
    void SetAngle(StlAxis axis, double angle) override;
    bool CanUndo() const override { return history.CanUndo(); }
    bool CanRedo() const override { return history.CanRedo(); }
    bool Undo() override;
    bool Redo() override;

    StlPlacementControls controls;
    CTransform3D transform;
    CStlUndoHistory history{kConstructionUndoDepth};

protected:
    // After every change: the controls read back from the transform, the
    // transform recorded, then the owner's own step.
    void Changed();
    virtual void OnTransformChanged() {}
    virtual void OnTransformRestored(int /*direction*/) {}
};
