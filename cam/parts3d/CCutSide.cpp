/*
 * Copies a contour into each side and samples two sides together, accepting them only when their
 * point counts match.
 */
#include "cam/parts3d/CCutSide.h"

#include "cam/parts3d/CTaperedPath.h"

#include "core/model/entities/CCurve.h"

CCutSide::CCutSide(const CCurve& contour)
{
    m_record.contour.Copy(contour);
}

bool SampleSidePair(CCutSide& a, CCutSide& b, double step)
{
    if (!PairContourPoints(a.m_record, b.m_record, step))
        return false;
    return a.m_record.points.GetSize() == b.m_record.points.GetSize();
}
