#pragma once
// GEOS start-up and the array into which entities are converted before a GEOS
// operation. GEOS is reached through its re-entrant C API with one process-wide
// context; its types stay opaque here.

#include <cstddef>
#include <functional>
#include <vector>

struct GEOSContextHandle_HS;
struct GEOSGeom_t;

// Makes the process-wide GEOS context with the handlers below; once at start-up.
// A second call keeps the context that exists.
void GeosStartup();
// Ends the context; once at exit.
void GeosShutdown();
// The context between start-up and shut-down, null outside.
GEOSContextHandle_HS* GeosContext();

// GEOS notices and errors are dropped: the caller goes on with the result of
// the GEOS call, and the user never sees them.
void GeosNoticeHandler(const char* format, ...);
void GeosErrorHandler(const char* format, ...);

// Converts one entity into a new two-dimensional GEOS geometry (null for none).
using GeosCurveConversion = std::function<GEOSGeom_t*(GEOSContextHandle_HS* context, const void* entity)>;

// Geometry handles that the array does not own: whoever fills it destroys them
// with DestroyAll or hands them to a GEOS call that takes them over.
class CGeosGeometryArray {
public:
    explicit CGeosGeometryArray(GeosCurveConversion convert = {}) : m_convert(std::move(convert)) {}
    // Frees the array's storage only; no geometry is destroyed.
    virtual ~CGeosGeometryArray() = default;

    CGeosGeometryArray(const CGeosGeometryArray&) = delete;
    CGeosGeometryArray& operator=(const CGeosGeometryArray&) = delete;

    // Converts the entity and appends its geometry: the index, or -1 for a null
    // entity, a failed or empty conversion (the empty geometry is destroyed), and
    // before GEOS start-up.
    int AddCurve(const void* entity);
    // Appends a handle as it is (null included); its index.
    int Add(GEOSGeom_t* geometry);
    // Destroys every non-null geometry in index order, then empties the array.
    void DestroyAll();
    // Empties the array and leaves the geometries alone.
    void RemoveAll() { std::vector<GEOSGeom_t*>().swap(m_geometries); }

    int GetSize() const { return static_cast<int>(m_geometries.size()); }
    GEOSGeom_t* GetAt(int index) const;
    GEOSGeom_t* const* GetData() const { return m_geometries.data(); }

private:
    GeosCurveConversion m_convert;
    std::vector<GEOSGeom_t*> m_geometries;
};
