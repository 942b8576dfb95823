#pragma once
// Pieces the entity transforms share between their files.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"

#include <optional>
#include <vector>

// The placement fields of a single-line text or an attribute.
struct TextFields {
    CPoint2D* insertPoint;
    double* angle;
    double* width;
    int32_t* alignment;
    CTextStyle* style;
};
std::optional<TextFields> TextFieldsOf(CCurve& c);

// Recomputes a text's box and reference points after its record changed.
void RebuildTextGeometry(CCurve& c);

// Makes a construction line or ray again through two points, keeping its
// selection and erase state.
void RemakeTwoPoint(CCurve& c, const CPoint2D& s, const CPoint2D& e);

// Appends to the collection the pieces of a polyline's segments, in the
// source's style: each run of straight segments one polyline, each arc its
// own arc entity. Answers the index of the first piece.
int AppendPolylinePieces(const CCurve& source, const std::vector<CSegment>& segments, CQVKCurves& target);

// The islands of a region, in order (nothing for other kinds): they follow
// every transform of their outline.
template <typename Op>
void ForEachIsland(CCurve& c, Op op)
{
    if (CRegionData* d = GetRegionData(c))
        for (int i = 0; i < d->GetIslandCount(); ++i)
            if (CCurve* island = d->GetIsland(i))
                op(*island);
}

// Reverses a polyline or line main path in place.
void ReversePolylinePath(CCurve& c);

struct CircleGeometry {
    CPoint2D centre;
    double radius = 0.0;
};
std::optional<CircleGeometry> CircleOf(CCurve& c);

using EllipseGeometry = EllipseValues;
std::optional<EllipseGeometry> EllipseOfCurve(CCurve& c);
