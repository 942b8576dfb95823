/*
 * Composes small moves and turns into the owner's preview transform and shows each result with its
 * matching view. Start has to run before the first Rotate, as it supplies the turning centre;
 * steps then accumulate in the one transform until Start resets it.
 */
#include "cam/parts3d/StlPlacementSteps.h"

#include "mesh/CStlSolid.h"

#include <cmath>

void StlPlacementSteps::Start()
{
    if (m_owner == nullptr)
        return;
    m_owner->PreviewTransform().SetIdentity();
    // Read once from the solid's own box, so later steps leave the centre unchanged.
    m_centre = m_owner->PlacedSolid().GetExtents().GetCenter();
    m_owner->ShowFrontView();
}

void StlPlacementSteps::ShowView(StlPlacementChoice choice)
{
    if (m_owner == nullptr)
        return;
    if (choice == StlPlacementChoice::AlongX)
        m_owner->ShowLeftView();
    else
        m_owner->ShowFrontView();
}

bool StlPlacementSteps::Move(double stepMM, double factor, StlPlacementChoice choice)
{
    const double d = stepMM * factor;
    // The product is tested, so a zero factor also stops here; 2 mm times -5 gives -10 and passes.
    if (m_owner == nullptr || std::fabs(d) < kMinStep)
        return false;
    CTransform3D& t = m_owner->PreviewTransform();
    if (choice == StlPlacementChoice::AlongX)
        t.Translate(d, 0, 0, 0);
    else
        t.Translate(0, -d, 0, 0);
    m_owner->ApplyPreviewTransform();
    ShowView(choice);
    return true;
}

bool StlPlacementSteps::Rotate(double stepDegrees, double factor, StlPlacementChoice choice)
{
    const double a = stepDegrees * factor * kRadiansPerDegree;
    if (m_owner == nullptr || std::fabs(a) < kMinStep)
        return false;
    CTransform3D& t = m_owner->PreviewTransform();
    if (choice == StlPlacementChoice::AlongX)
        t.RotateYAbout(a, m_centre, 0);
    else
        t.RotateXAbout(a, m_centre, 0);
    m_owner->ApplyPreviewTransform();
    ShowView(choice);
    return true;
}
