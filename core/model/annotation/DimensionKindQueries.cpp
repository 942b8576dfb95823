// The geometry questions the dimension kinds answer through their operations
// objects: here, above the entity code that asks them, because the answers
// read the dimension records.
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/entities/KindOpsClasses.h"

namespace {

double DimensionMeasure(CCurve& c)
{
    bool angular = false;
    return GetDimensionMeasurement(c, angular);
}

}  // namespace

double CMeasuringDimKindOps::Measure(CCurve& c) const
{
    return DimensionMeasure(c);
}

bool CMeasuringDimKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}
