// What layers above the model take of an entity by its kind: how a section
// loader makes open profiles and closed outlines of it, and the name a list
// of traced elements gives it. The line and the region answer in their homes.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/KindOpsClasses.h"

ProfileTake WhileClosed(CCurve& c, ProfileTake take)
{
    return c.IsClosed() ? take : ProfileTake::None;
}

// An open profile from the entity while it is open, a closed outline while it
// is closed.
ProfileTake WhileOpen(CCurve& c, ProfileTake take)
{
    return c.IsClosed() ? ProfileTake::None : take;
}

// --- open profiles and closed outlines of a section ----------------------------------------------

ProfileTake CSmartShapeKindOps::ClosedOutlineTake(CCurve&) const
{
    return ProfileTake::CopyExploded;
}

// --- names of traced elements ----------------------------------------------------------------------
