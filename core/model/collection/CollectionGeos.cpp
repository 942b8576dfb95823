// GEOS unions and buffers over collections.

#include "core/geometry/CGeosGeometryArray.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/base/UnionBox.h"
#include "core/model/collection/GeosConversion.h"

#include <geos_c.h>

#include <cmath>
#include <vector>

namespace {

// UnionRegions uses this mask both to collect its inputs and to measure their box; the two must
// select by the same filter.
constexpr int32_t kRegionFilterBit = 2048;
constexpr int kGeosCollectionType = 7;
// GEOS numbers point, line string, linear ring and polygon 0 to 3, and the multi types and the
// mixed collection 4 to 7, so one comparison tells a single geometry from one with parts.
constexpr int kGeosMultiPoint = 4;

// Destroys the array's geometries on this thread's context and empties it.
void DestroyGeometries(CGeosGeometryArray& array)
{
    for (int i = 0; i < array.GetSize(); ++i)
        DestroyGeos(array.GetAt(i));
    array.RemoveAll();
}

}  // namespace

// Adds one entity for a single geometry, or one for each part of a multi geometry. The geometry
// stays the caller's. A part that fails does not stop the rest: the result is false, but the
// entities of the other parts remain.
bool CQVKCurves::AddGeos(const GEOSGeom_t* geometry)
{
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!geometry || !h)
        return false;
    const int type = GEOSGeomTypeId_r(h, geometry);
    if (type < 0 || type > kGeosCollectionType)
        return false;
    const auto addOne = [&](const GEOSGeometry* part) {
        // The entity is created in the collection first and filled afterwards, so a failed
        // conversion must take it out again or an empty entity would stay behind.
        CCurve* c = AddNewCurve(nullptr);
        if (!c->FromGeos(part)) {
            RemoveLastCurve();
            return false;
        }
        return true;
    };
    if (type < kGeosMultiPoint)
        return addOne(geometry);
    bool ok = true;
    const int n = GEOSGetNumGeometries_r(h, geometry);
    for (int i = 0; i < n; ++i) {
        const GEOSGeometry* part = GEOSGetGeometryN_r(h, geometry, i);
        if (!part || !addOne(part))
            ok = false;
    }
    // A multi geometry without parts also ends here with true although nothing was added, so
    // UnaryUnion checks the size as well.
    return ok;
}

std::unique_ptr<CQVKCurves> CQVKCurves::NewCollectionFromGeos(const GEOSGeom_t* geometry)
{
    if (!geometry)
        return nullptr;
    auto c = std::make_unique<CQVKCurves>();
    // One failed part discards the whole new collection, unlike AddGeos, which keeps what it could
    // convert.
    if (!c->AddGeos(geometry))
        return nullptr;
    return c;
}

// Refills the array with new geometries of the entities that pass; a mask of 0 takes every kind.
// The array's previous geometries are destroyed first, and the caller must destroy the new ones.
void CQVKCurves::CollectGeos(CGeosGeometryArray& array, bool selectedOnly, int32_t mask)
{
    DestroyGeometries(array);
    GEOSContextHandle_t h = ThreadGeosContext();
    for (CCurve* c : m_curves) {
        if (c->IsErased() || (selectedOnly && !c->IsSelected()) || (mask != 0 && !MatchesFilter(*c, mask)))
            continue;
        GEOSGeometry* g = c->ToGeos();
        if (!g)
            continue;
        // GEOS answers 2 when the test itself fails, so comparing with 0 drops those geometries
        // along with the empty ones. They never reach the array and must be freed here.
        if (GEOSisEmpty_r(h, g) != 0) {
            GEOSGeom_destroy_r(h, g);
            continue;
        }
        array.Add(g);
    }
}

// Merges the geometries pairwise until a whole pass changes nothing, then turns what is left into
// entities. Each change empties one slot, so the passes must end. They repeat because a merged
// shape can reach one it missed before: if A and B lie apart and C bridges them, the first pass
// makes A with C in slot 0, and the second adds B.
void CQVKCurves::UnionGeometries(CGeosGeometryArray& array)
{
    RemoveAllCurves();
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!h)
        return;
    // The array hands out its slots through GetData; a merged slot is nulled.
    auto** slots = const_cast<GEOSGeom_t**>(array.GetData());
    const int n = array.GetSize();
    bool changed = true;
    while (changed) {
        changed = false;
        for (int i = 0; i < n; ++i) {
            for (int j = i + 1; j < n && slots[i]; ++j) {
                if (!slots[j])
                    continue;
                // The cover tests come first: a shape inside another is dropped without computing
                // a union. Comparing with 1 keeps a GEOS error, answered as 2, from counting as
                // yes.
                if (GEOSCovers_r(h, slots[i], slots[j]) == 1) {
                    GEOSGeom_destroy_r(h, slots[j]);
                    slots[j] = nullptr;
                    changed = true;
                } else if (GEOSCovers_r(h, slots[j], slots[i]) == 1) {
                    GEOSGeom_destroy_r(h, slots[i]);
                    slots[i] = nullptr;
                    changed = true;
                } else if (GEOSIntersects_r(h, slots[i], slots[j]) == 1) {
                    GEOSGeometry* u = GEOSUnion_r(h, slots[i], slots[j]);
                    if (u && GEOSisEmpty_r(h, u) == 0) {
                        GEOSGeom_destroy_r(h, slots[i]);
                        GEOSGeom_destroy_r(h, slots[j]);
                        slots[i] = u;
                        slots[j] = nullptr;
                        // Set just for a usable union. If it fails or comes out empty, both inputs
                        // stay in their slots and the pair does not force another pass.
                        changed = true;
                    } else if (u) {
                        GEOSGeom_destroy_r(h, u);
                    }
                }
            }
        }
    }
    AddGeometries(array);
}

void CQVKCurves::AddGeometries(CGeosGeometryArray& array)
{
    RemoveAllCurves();
    GEOSContextHandle_t h = ThreadGeosContext();
    for (int i = 0; i < array.GetSize(); ++i) {
        const GEOSGeometry* g = array.GetAt(i);
        if (!g)
            continue;
        // GEOS counts a single geometry as one part and returns the geometry itself as part 0, so
        // this branch also unwraps a multi geometry with one member.
        if (GEOSGetNumGeometries_r(h, g) == 1) {
            if (std::unique_ptr<CCurve> c = NewCurveFromGeos(GEOSGetGeometryN_r(h, g, 0)))
                InsertCurveCopy(c.get(), nullptr, CQVKCurves::kCurrentLayer);
        } else if (std::unique_ptr<CQVKCurves> parts = NewCollectionFromGeos(g)) {
            AppendCurves(*parts, false, nullptr, false);
        }
    }
}

// With clearFirst the source must be another collection, because this one is emptied before the
// source is read.
bool CQVKCurves::UnionRegions(CQVKCurves* source, bool selectedOnly, bool clearFirst)
{
    if (!source)
        return false;
    if (clearFirst)
        RemoveAllCurves();
    // Entities from this index on are the result; those already here stay out of the size and box
    // checks.
    const int first = GetSize();
    CGeosGeometryArray array;
    source->CollectGeos(array, selectedOnly, kRegionFilterBit);
    // The box of the united inputs, not of the whole source: other
    // entities of the source must not make a good union fail.
    CRect2D inputs;
    for (CCurve* c : source->m_curves)
        if (!c->IsErased() && (!selectedOnly || c->IsSelected()) && MatchesFilter(*c, kRegionFilterBit))
            GrowBox(inputs, c->GetExtents());
    if (array.GetSize() > 0) {
        CQVKCurves united;
        united.UnionGeometries(array);
        AppendCurves(united, false, nullptr, false);
    }
    DestroyGeometries(array);
    RecalcExtents(false);
    // A union fills the same box as its inputs: regions spanning x 0 to 4 and 3 to 10 unite to 0
    // to 10. A different size means something was lost. The new entities stay in the collection
    // even when this returns false.
    return GetSize() > first && SameBoxSize(GetExtentsFrom(first), inputs);
}

bool CQVKCurves::UnaryUnion(CQVKCurves* source, bool clearFirst)
{
    if (!source)
        return false;
    // Nothing to unite counts as success and leaves this collection as it was, even with
    // clearFirst.
    if (source->GetSize() == 0)
        return true;
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!h)
        return false;
    if (clearFirst)
        RemoveAllCurves();
    const int first = GetSize();
    std::vector<GEOSGeometry*> parts;
    CRect2D inputs;
    for (CCurve* c : source->m_curves) {
        if (c->IsErased())
            continue;
        if (GEOSGeometry* g = c->ToGeos()) {
            parts.push_back(g);
            GrowBox(inputs, c->GetExtents());
        }
    }
    if (parts.empty())
        return false;
    // Once created, the collection owns the parts and frees them with itself; the vector merely
    // lends its array of pointers.
    GeosGeometryPtr all(
        GEOSGeom_createCollection_r(h, kGeosCollectionType, parts.data(), static_cast<unsigned>(parts.size())));
    if (!all) {
        for (GEOSGeometry* g : parts)
            GEOSGeom_destroy_r(h, g);
        return false;
    }
    GeosGeometryPtr united(GEOSUnaryUnion_r(h, all.get()));
    if (!united)
        return false;
    const bool added = AddGeos(united.get());
    RecalcExtents(false);
    return added && GetSize() > first && SameBoxSize(GetExtentsFrom(first), inputs);
}

// Replaces or extends the collection with the outline at the given distance round the entity.
// quadrantSegments is the number of chords per quarter circle, so 8 gives 32 for a full one. With
// clearFirst the entity must not belong to this collection, since the clearing comes before the
// entity is read.
bool CQVKCurves::BufferCurve(CCurve& entity, double width, int quadrantSegments, bool clearFirst)
{
    if (clearFirst)
        RemoveAllCurves();
    GEOSContextHandle_t h = ThreadGeosContext();
    if (!h || !std::isfinite(width) || quadrantSegments < 1)
        return false;
    GeosGeometryPtr g(entity.ToGeos());
    if (!g)
        return false;
    GeosGeometryPtr buffered(GEOSBuffer_r(h, g.get(), width, quadrantSegments));
    // A negative width shrinks an area and can leave nothing of it; that empty result counts as
    // failure.
    if (!buffered || GEOSisEmpty_r(h, buffered.get()) != 0)
        return false;
    return AddGeos(buffered.get());
}
