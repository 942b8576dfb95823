// Which kinds can be offset, asked of the kind's operations object: apart from
// CCurve.cpp, which the operations objects' own code builds on.
#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"

bool CanOffset(const CCurve& c)
{
    return GetKindOps(c.GetKind()).CanOffset();
}
