// What layers above the model take of an entity by its kind: how a section
// loader makes open profiles and closed outlines of it, and the name a list
// of traced elements gives it. The line and the region answer in their homes.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOpsClasses.h"

namespace {
// An open profile from the entity while it is open, a closed outline while it
// is closed.
ProfileTake WhileOpen(CCurve& c, ProfileTake take)
{
    return c.IsClosed() ? ProfileTake::None : take;
}

ProfileTake WhileClosed(CCurve& c, ProfileTake take)
{
    return c.IsClosed() ? take : ProfileTake::None;
}
}  // namespace

// --- open profiles and closed outlines of a section ----------------------------------------------

ProfileTake CArcKindOps::OpenProfileTake(CCurve& c) const
{
    return WhileOpen(c, ProfileTake::ArcAsPolyline);
}

ProfileTake CPolylineKindOps::OpenProfileTake(CCurve& c) const
{
    return WhileOpen(c, ProfileTake::Copy);
}

ProfileTake CPolylineKindOps::ClosedOutlineTake(CCurve& c) const
{
    return WhileClosed(c, ProfileTake::Copy);
}

ProfileTake CSplineKindOps::OpenProfileTake(CCurve& c) const
{
    return WhileOpen(c, ProfileTake::CopyExploded);
}

ProfileTake CSplineKindOps::ClosedOutlineTake(CCurve& c) const
{
    return WhileClosed(c, ProfileTake::CopyExploded);
}

ProfileTake CEllipticalArcKindOps::OpenProfileTake(CCurve& c) const
{
    return WhileOpen(c, ProfileTake::CopyExploded);
}

// Whole curves are outlines however they were drawn.
ProfileTake CCircleKindOps::ClosedOutlineTake(CCurve&) const
{
    return ProfileTake::CopyExploded;
}

ProfileTake CEllipseKindOps::ClosedOutlineTake(CCurve&) const
{
    return ProfileTake::CopyExploded;
}

// --- names of traced elements ----------------------------------------------------------------------

const char* CArcKindOps::TracedElementName(CCurve&) const
{
    return "Arc";
}

const char* CCircleKindOps::TracedElementName(CCurve&) const
{
    return "Circle";
}

const char* CPolylineKindOps::TracedElementName(CCurve& c) const
{
    return c.IsClosed() ? "Closed Polyline" : "Polyline";
}

const char* CSplineKindOps::TracedElementName(CCurve& c) const
{
    return c.IsClosed() ? "Closed Spline" : "Spline";
}

const char* CEllipseKindOps::TracedElementName(CCurve&) const
{
    return "Ellipse";
}
