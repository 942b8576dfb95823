#pragma once
// Stepping an STL part's solid across and around the rotary axis. The steps
// never touch the part: each one is composed into the owner's preview
// transform and shown there; the owner applies that transform to the solid
// when the user accepts the placement, or drops it.

#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/3d/CTransform3D.h"

class CStlSolid;

// What an owner of the move and rotate steps provides: its 3D preview with the
// transform of the solid shown there, the view presets and the projection.
class IStlPlacementOwner {
public:
    virtual ~IStlPlacementOwner() = default;
    // The transform the preview applies to the solid's mesh.
    virtual CTransform3D& PreviewTransform() = 0;
    // Shows the solid with the current preview transform.
    virtual void ApplyPreviewTransform() = 0;
    // The YZ-plane preset of the 3D preview.
    virtual void ShowFrontView() = 0;
    // The XZ-plane preset of the 3D preview.
    virtual void ShowLeftView() = 0;
    virtual bool IsOrthogonal() const = 0;
    // Switches the 3D preview between orthogonal and perspective projection.
    virtual void ToggleOrthogonal() = 0;
    // The solid placed; the rotations turn about the centre of its box.
    virtual CStlSolid& PlacedSolid() = 0;
};

// The radio choice of the move and rotate dialogs.
enum class StlPlacementChoice {
    AcrossY = 0,  // move along Y / rotate about X, front (YZ) view
    AlongX = 1,   // move along X / rotate about Y, left (XZ) view
};

class StlPlacementSteps {
public:
    // Steps shorter than this (mm or radians) change nothing.
    static constexpr double kMinStep = 1e-7;
    // The factors of the arrow buttons "<<<", "<<", "<", ">", ">>", ">>>".
    static constexpr double kFactors[6] = {-15.0, -5.0, -1.0, 1.0, 5.0, 15.0};
    static constexpr double kRadiansPerDegree = 0.017453292519943295;

    // owner: null gives steps that do nothing.
    explicit StlPlacementSteps(IStlPlacementOwner* owner) : m_owner(owner) {}

    bool HasOwner() const { return m_owner != nullptr; }
    IStlPlacementOwner* Owner() const { return m_owner; }

    // Resets the owner's preview transform, takes the rotation centre from the
    // solid's box and shows the front view.
    void Start();

    // Composes a move of stepMM x factor: +d along X (AlongX), -d along Y
    // (AcrossY). False when nothing moved.
    bool Move(double stepMM, double factor, StlPlacementChoice choice);
    // Composes a rotation of stepDegrees x factor about the axis parallel to X
    // (AcrossY) or Y (AlongX) through the rotation centre. False when nothing turned.
    bool Rotate(double stepDegrees, double factor, StlPlacementChoice choice);
    // The view that goes with a choice.
    void ShowView(StlPlacementChoice choice);

    const C3DPoint& Centre() const { return m_centre; }

private:
    IStlPlacementOwner* m_owner = nullptr;
    C3DPoint m_centre;
};
