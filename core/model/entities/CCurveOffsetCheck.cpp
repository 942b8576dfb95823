// Which kinds can be offset, asked of the kind's operations object: apart from
// CCurve.cpp, which the operations objects' own code builds on.
#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"

bool CCurve::CanOffset() const
{
    return GetKindOps(kind).CanOffset();
}
