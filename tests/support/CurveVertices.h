#pragma once
// The vertices of an entity's drawn path, in order, as plain points.

#include "core/model/entities/CCurve.h"

#include <vector>

inline std::vector<CPoint2D> CurveVertices(CCurve& c)
{
    CPointList list;
    c.GetVertices(list);
    std::vector<CPoint2D> out;
    out.reserve(static_cast<std::size_t>(list.GetSize()));
    for (int i = 0; i < list.GetSize(); ++i)
        out.push_back(*list.GetAt(i));
    return out;
}
