/*
 * Splits planar polygons into triangles and merges contours into outlines, leaving the results in
 * triangles and outlines. Tessellate tries a fan around a reference triangle's centroid, then the
 * polygon's own Triangulate, and last GLU. RunGlu drives the GLU passes: it frees earlier results,
 * feeds the contours, and receives primitives through TessCallbacks, which EmitPrimitive turns
 * into triangles or closed loops. The fan path does not free anything and adds to what triangles
 * already holds. Polygons are expected closed, with the first point repeated at the end.
 */
#include "mesh/CPolygonTessellator.h"

#include "mesh/C3DEdgeMap.h"

#include "core/geometry/3d/Segment3D.h"
#include "platform/base/Reporter.h"

#include <GL/glu.h>

#include <memory>

namespace {

// Corners closer than this (Manhattan) are a polygon point on the reference triangle.
constexpr double kSameCorner = 1e-10;

struct TessDeleter {
    void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};
using TessPtr = std::unique_ptr<GLUtesselator, TessDeleter>;

}  // namespace

// GLU passes back the pointer given to gluTessBeginPolygon as data, which is how these static
// functions reach the object. For each primitive Begin stores the type, Vertex collects points in
// m_current, and End emits them and empties m_current for the next one.
struct TessCallbacks {
    static void GLAPIENTRY Begin(GLenum type, void* data) { static_cast<CPolygonTessellator*>(data)->m_type = type; }
    static void GLAPIENTRY Vertex(void* vertex, void* data)
    {
        const auto* v = static_cast<const double*>(vertex);
        static_cast<CPolygonTessellator*>(data)->m_current.AddPoint(v[0], v[1], v[2]);
    }
    static void GLAPIENTRY End(void* data)
    {
        auto* t = static_cast<CPolygonTessellator*>(data);
        t->EmitPrimitive(t->m_type, t->m_current);
        t->m_current.RemoveAllPoints();
    }
    static void GLAPIENTRY Error(GLenum, void* data) { ++static_cast<CPolygonTessellator*>(data)->m_errors; }
    // Called where edges cross or points merge and GLU needs a vertex that was not in the input.
    // GLU keeps the returned pointer until the polygon ends, so m_combined has to be a container
    // whose elements stay in place while it grows. The weights are ignored, as a vertex carries
    // nothing but its coordinates.
    static void GLAPIENTRY Combine(GLdouble coords[3], void* /*neighbours*/[4], GLfloat /*weights*/[4], void** out,
                                   void* data)
    {
        auto* t = static_cast<CPolygonTessellator*>(data);
        t->m_combined.push_back({coords[0], coords[1], coords[2]});
        *out = t->m_combined.back().data();
    }
};

// Clears the working vertices along with the results, so a new pass starts from nothing. Triangles
// and outlines of the previous pass have to be used or copied before the next one.
void CPolygonTessellator::FreeResults()
{
    m_combined.clear();
    m_vertices.clear();
    m_current.RemoveAllPoints();
    PtrArrayDeleteAll(triangles);
    triangles.extents.Reset();
    outlines.RemoveAllPolylines();
}

// Accepts a polygon that is the reference triangle with extra points on its sides. Both checks are
// needed: the first finds each corner among the points, the second rejects points off the sides.
// For the triangle (0,0), (4,0), (0,4) an additional (2,0) passes, but (1,1) does not.
bool CPolygonTessellator::IsFanFromReference(const C3DPolyline& polygon, const C3DTriangle& reference)
{
    for (const C3DPoint& corner : reference.vertices) {
        bool found = false;
        for (const auto& p : polygon)
            found = found || p->ManhattanDistance(corner) < kSameCorner;
        if (!found)
            return false;
    }
    for (const auto& p : polygon)
        if (!reference.IsPointOnEdge(*p))
            return false;
    return true;
}

bool CPolygonTessellator::HasStraightThroughVertex(const C3DPolyline& polygon)
{
    // The closing repetition of the first point is left out of the ring.
    const int32_t n = polygon.GetSize() - 1;
    if (n < 3)
        return false;
    const auto at = [&polygon, n](int32_t i) -> const C3DPoint& {
        // Adding n keeps the remainder from going negative: for i = -1 it yields the last point,
        // and for i = n the first.
        return *polygon[static_cast<std::size_t>((i + n) % n)];
    };
    for (int32_t i = 0; i < n; ++i)
        if (IsStraightMiddlePoint3D(at(i - 1), at(i), at(i + 1)))
            return true;
    return false;
}

// Makes one triangle per side of the ring, so five stored points (four distinct) give four
// triangles. The centroid lies inside the reference, off all of its sides, so points lined up
// along a side still get triangles with area. The winding follows the polygon.
bool CPolygonTessellator::FanFromReference(const C3DPolyline& polygon, const C3DTriangle& reference)
{
    C3DPoint c;
    reference.GetCentroid(c);
    for (std::size_t i = 0; i + 1 < polygon.size(); ++i)
        AppendTriangle(*polygon[i], *polygon[i + 1], c);
    return true;
}

bool CPolygonTessellator::Tessellate(C3DPolyline& polygon, const C3DTriangle* reference, bool forceConvexSplit)
{
    if (reference && IsFanFromReference(polygon, *reference))
        return FanFromReference(polygon, *reference);
    // A straight-through vertex could end up as the middle of a flat triangle, so such polygons go
    // to Triangulate first. If that returns false, GLU takes over, and RunGlu frees triangles
    // before it fills them.
    if ((forceConvexSplit || HasStraightThroughVertex(polygon)) && polygon.Triangulate(triangles))
        return true;
    return TessellateGlu(polygon, nullptr);
}

// Returns false only when GLU cannot create a tessellator; errors during the pass are shown to the
// user and still count as success.
bool CPolygonTessellator::TessellateGlu(const C3DPolyline& outer, const C3DPolylineList* islands)
{
    if (!RunGlu(&outer, islands, false))
        return false;
    // GLU may leave needles (three corners on a line): flip them away.
    triangles.RepairNeedles<C3DEdgeMap>();
    return true;
}

// Results go to outlines, each loop closed by repeating its first point. Overlapping contours that
// run the same way become one outline, because a winding number of 2 is still non-zero.
bool CPolygonTessellator::Outline(const C3DPolylineList& contours)
{
    return RunGlu(nullptr, &contours, true);
}

bool CPolygonTessellator::RunGlu(const C3DPolyline* outer, const C3DPolylineList* contours, bool outline)
{
    FreeResults();
    m_errors = 0;
    TessPtr tess(gluNewTess());
    if (!tess)
        return false;
    // The _DATA variants are the ones that receive the object pointer. GLU takes every callback as
    // one generic function type, so the compiler does not check the signatures behind these casts;
    // they have to match what GLU calls.
    gluTessCallback(tess.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&TessCallbacks::Begin));
    gluTessCallback(tess.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&TessCallbacks::Vertex));
    gluTessCallback(tess.get(), GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&TessCallbacks::End));
    gluTessCallback(tess.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&TessCallbacks::Error));
    gluTessCallback(tess.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&TessCallbacks::Combine));
    // With the positive rule an outer contour counts 1 and an island running the opposite way
    // brings the inside down to 0, leaving a hole. An island running the same way would count 2
    // and be filled.
    gluTessProperty(tess.get(), GLU_TESS_WINDING_RULE, outline ? GLU_TESS_WINDING_NONZERO : GLU_TESS_WINDING_POSITIVE);
    if (outline)
        gluTessProperty(tess.get(), GLU_TESS_BOUNDARY_ONLY, GL_TRUE);
    gluTessBeginPolygon(tess.get(), this);
    if (outer)
        AddContour(tess.get(), *outer);
    if (contours)
        for (const auto& c : *contours)
            AddContour(tess.get(), *c);
    gluTessEndPolygon(tess.get());
    tess.reset();
    // GLU reads the vertex data up to gluTessEndPolygon, so the buffers can be emptied only after
    // it.
    m_combined.clear();
    m_vertices.clear();
    m_current.RemoveAllPoints();
    // One box for the pass, however many errors GLU reported; what it made is kept.
    if (m_errors > 0)
        GetReporter().ShowMessage(0, kTessellationErrorText, MessageType::Error);
    return true;
}

void CPolygonTessellator::AddContour(void* tess, const C3DPolyline& contour)
{
    auto* t = static_cast<GLUtesselator*>(tess);
    gluTessBeginContour(t);
    // GLU closes contours itself, so the repeated last point is left out. Writing the limit as i +
    // 1 keeps an empty contour from wrapping around below zero.
    for (std::size_t i = 0; i + 1 < contour.size(); ++i) {
        const C3DPoint& p = *contour[i];
        m_vertices.push_back({p.x, p.y, p.z});
        // The same address serves as coordinates for GLU and as the data given to the Vertex
        // callback. m_vertices must therefore not move its elements while later points are added.
        gluTessVertex(t, m_vertices.back().data(), m_vertices.back().data());
    }
    gluTessEndContour(t);
}

void CPolygonTessellator::AppendTriangle(const C3DPoint& a, const C3DPoint& b, const C3DPoint& c)
{
    const C3DTriangle t(C3DPoint(a.x, a.y, a.z), C3DPoint(b.x, b.y, b.z), C3DPoint(c.x, c.y, c.z));
    // Triangles with coinciding corners are skipped, so a primitive can yield fewer triangles than
    // its point count suggests.
    if (t.HasCoincidentVertices())
        return;
    triangles.AddTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
    triangles.extents.Reset();
}

void CPolygonTessellator::EmitPrimitive(int32_t type, const C3DPointArray& points)
{
    const int32_t n = points.GetSize();
    const auto p = [&points](int32_t i) -> const C3DPoint& { return *points[static_cast<std::size_t>(i)]; };
    // The type is the GLenum stored by Begin, so the values of Primitive have to equal the GL
    // constants.
    switch (static_cast<Primitive>(type)) {
    case Primitive::Triangles:
        for (int32_t k = 0; k < n / 3; ++k)
            AppendTriangle(p(3 * k), p(3 * k + 1), p(3 * k + 2));
        break;
    case Primitive::TriangleStrip:
        // Odd triangles of a strip run the other way round.
        for (int32_t i = 2; i < n; ++i)
            if (i % 2)
                AppendTriangle(p(i - 1), p(i - 2), p(i));
            else
                AppendTriangle(p(i - 2), p(i - 1), p(i));
        break;
    case Primitive::TriangleFan:
        for (int32_t i = 2; i < n; ++i)
            AppendTriangle(p(0), p(i - 1), p(i));
        break;
    case Primitive::LineLoop:
        // Fewer than three points enclose no area and add no outline. Four points are stored as
        // five, the closed form that AddContour expects as input.
        if (n > 2) {
            C3DPolyline* loop = outlines.AddNewPolyline();
            for (int32_t i = 0; i < n; ++i)
                loop->AddPoint(p(i).x, p(i).y, p(i).z);
            loop->AddPoint(p(0).x, p(0).y, p(0).z);
        }
        break;
    default: break;
    }
}
