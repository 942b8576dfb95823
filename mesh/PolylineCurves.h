#pragma once
// 3D polylines written into a drawing as 2D polyline entities (z dropped).

#include <cstdint>

class C3DPolyline;
class C3DPolylineList;
class CCurve;
class CQVKCurves;

// Makes the entity a polyline through the points' x and y. With fewer than two
// points the entity is left alone and the point count comes back; else 1.
int32_t PolylineToCurve(const C3DPolyline& polyline, CCurve& curve);
// One new entity per polyline of at least two points, appended to the collection.
void ExportPolylinesToCurves(const C3DPolylineList& polylines, CQVKCurves& curves);
