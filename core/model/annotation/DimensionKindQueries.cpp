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

double CLinearDimKindOps::Measure(CCurve& c) const
{
    return DimensionMeasure(c);
}

double CArcLengthDimKindOps::Measure(CCurve& c) const
{
    return DimensionMeasure(c);
}

double COrdinateDimKindOps::Measure(CCurve& c) const
{
    return DimensionMeasure(c);
}

double CAngularDimKindOps::Measure(CCurve& c) const
{
    return DimensionMeasure(c);
}

double CRadialDimKindOps::Measure(CCurve& c) const
{
    return DimensionMeasure(c);
}

bool CLinearDimKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

bool CArcLengthDimKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

bool COrdinateDimKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

bool CAngularDimKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}

bool CRadialDimKindOps::IsClosed(CCurve&, PathObj*) const
{
    return false;
}
