// Which kinds can be offset, asked of the kind's operations object: apart from
// CCurve.cpp, which the operations objects' own code builds on.
#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOpsClasses.h"

bool CKindOps::CanOffset() const
{
    return true;
}

bool CPointKindOps::CanOffset() const
{
    return false;
}

bool CMultilineTextKindOps::CanOffset() const
{
    return false;
}

bool CInsertKindOps::CanOffset() const
{
    return false;
}

bool CAttributeKindOps::CanOffset() const
{
    return false;
}

bool CXrefKindOps::CanOffset() const
{
    return false;
}

bool CCurve::CanOffset() const
{
    return GetKindOps(kind).CanOffset();
}
