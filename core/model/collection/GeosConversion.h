#pragma once
// Entities to GEOS geometries and back, on the calling thread's own GEOS
// context. GEOS types stay opaque here.

#include "core/model/collection/KindCollectionOps.h"

#include <memory>

struct GEOSContextHandle_HS;
struct GEOSGeom_t;
class CCurve;

// The calling thread's GEOS context, made on first use with handlers that
// note errors instead of printing them; null when GEOS cannot start.
GEOSContextHandle_HS* ThreadGeosContext();
// Whether GEOS reported an error on this thread since the last clear.
bool GeosErrorRaised();
void ClearGeosError();

// Frees a geometry of the thread's context; null is accepted.
void DestroyGeos(GEOSGeom_t* geometry);
struct GeosGeometryDeleter {
    void operator()(GEOSGeom_t* g) const { DestroyGeos(g); }
};
using GeosGeometryPtr = std::unique_ptr<GEOSGeom_t, GeosGeometryDeleter>;

// A new entity (id -1) built from the geometry; null for a null or empty
// geometry or when the conversion fails.
std::unique_ptr<CCurve> NewCurveFromGeos(const GEOSGeom_t* geometry);
