/*
 * Keeps one process-wide GEOS context and collects geometry handles converted with it. GeosStartup
 * has to come before AddCurve, which otherwise returns -1. DestroyAll has to come before
 * GeosShutdown, because without a context it only drops the handles.
 */
#include "core/geometry/CGeosGeometryArray.h"

#include <geos_c.h>

#include <cstdarg>

namespace {
GEOSContextHandle_t g_geosContext = nullptr;
}  // namespace

void GeosNoticeHandler(const char* /*format*/, ...) {}

void GeosErrorHandler(const char* /*format*/, ...) {}

void GeosStartup()
{
    if (g_geosContext != nullptr)
        return;
    g_geosContext = GEOS_init_r();
    if (g_geosContext == nullptr)
        return;
    GEOSContext_setNoticeHandler_r(g_geosContext, GeosNoticeHandler);
    GEOSContext_setErrorHandler_r(g_geosContext, GeosErrorHandler);
}

void GeosShutdown()
{
    if (g_geosContext == nullptr)
        return;
    GEOS_finish_r(g_geosContext);
    // Cleared so that GeosContext reports null and a later GeosStartup makes a new context instead
    // of returning early.
    g_geosContext = nullptr;
}

GEOSContextHandle_HS* GeosContext()
{
    return g_geosContext;
}

int CGeosGeometryArray::AddCurve(const void* entity)
{
    if (entity == nullptr || !m_convert || g_geosContext == nullptr)
        return -1;
    GEOSGeometry* geometry = m_convert(g_geosContext, entity);
    if (geometry == nullptr)
        return -1;
    // GEOSisEmpty_r answers 2 on an exception: such a geometry is no use either.
    if (GEOSisEmpty_r(g_geosContext, geometry) != 0) {
        // This geometry never enters the array, so DestroyAll would not reach it.
        GEOSGeom_destroy_r(g_geosContext, geometry);
        return -1;
    }
    return Add(geometry);
}

int CGeosGeometryArray::Add(GEOSGeom_t* geometry)
{
    m_geometries.push_back(geometry);
    return GetSize() - 1;
}

void CGeosGeometryArray::DestroyAll()
{
    // Null entries are possible because Add stores handles unchecked; the array is emptied
    // afterwards so that a second call cannot destroy a geometry twice.
    for (GEOSGeometry* g : m_geometries) {
        if (g != nullptr && g_geosContext != nullptr)
            GEOSGeom_destroy_r(g_geosContext, g);
    }
    RemoveAll();
}

GEOSGeom_t* CGeosGeometryArray::GetAt(int index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_geometries[static_cast<std::size_t>(index)];
}
