// What the kinds share for what layers above the model take of an entity:
// how a section loader makes open profiles and closed outlines of it. Each
// kind answers, and names its traced elements, in its home.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/KindOps.h"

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
