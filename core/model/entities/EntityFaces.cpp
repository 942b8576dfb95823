// Triangulated faces and walls of closed contours for the 3D previews. The
// polygon tessellator of GLU needs no GL context; everything a build needs
// travels in the polygon data handed to its callbacks, so builds do not
// share state.

#include "core/model/entities/EntityFaces.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelTolerance.h"

#include "core/geometry/3d/C3DPolylineObject.h"
#include "platform/base/Reporter.h"

#include <GL/glu.h>

#include <array>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

namespace {

// Heights closer to zero than this make no walls.
constexpr double kFlatHeight = 1e-7;
// Consecutive points closer than this are passed once.
constexpr double kSamePoint = 1e-7;

// What one build hands to the tessellator's callbacks.
struct FaceBuild {
    // Receives faces and walls alike and owns them; it has to outlive the build.
    C3DPolylineObjectArray* out = nullptr;
    uint32_t faceColor = 0;
    C3DPoint normal;
    bool reverse = false;
    // The primitive now being filled, set by OnBegin and owned by out.
    C3DPolylineObject* current = nullptr;
    // The tessellator keeps pointers to the coordinates until the polygon
    // ends: deques never move what they hold.
    std::deque<std::array<double, 3>> vertices;
    // Points the tessellator makes where edges cross; they must live as long as the vertices.
    std::deque<std::array<double, 3>> crossings;
};

struct TessDeleter {
    void operator()(GLUtesselator* t) const { gluDeleteTess(t); }
};
using TessPtr = std::unique_ptr<GLUtesselator, TessDeleter>;

// Each primitive the tessellator starts becomes an object of its own, so one face may end up as
// several strips, fans and lists.
void GLAPIENTRY OnBegin(GLenum type, void* data)
{
    auto* b = static_cast<FaceBuild*>(data);
    C3DPolylineObject* o = b->out->AddNew();
    o->color = b->faceColor;
    o->primitive = type == GL_TRIANGLE_STRIP ? Polyline3DPrimitive::TriangleStrip
                   : type == GL_TRIANGLE_FAN ? Polyline3DPrimitive::TriangleFan
                                             : Polyline3DPrimitive::TriangleList;
    o->twoSided = 0;
    o->cullCounterClockwise = b->reverse ? 1 : 0;
    o->flipNormals = b->reverse ? 1 : 0;
    o->flatShaded = 1;
    o->flatNormal = b->normal;
    b->current = o;
}

// The vertex pointer is the one given to gluTessVertex or returned by OnCombine; both lead to
// three doubles.
void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    auto* b = static_cast<FaceBuild*>(data);
    const auto* v = static_cast<const double*>(vertex);
    if (b->current)
        b->current->points.AddPoint(v[0], v[1], v[2]);
}

void GLAPIENTRY OnEnd(void* /*data*/) {}

// Needed for contours that cross or touch themselves: without a combine callback the tessellator
// reports an error there. Only the position is kept, so the weights are not used.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weight*/[4], void** outData,
                          void* data)
{
    auto* b = static_cast<FaceBuild*>(data);
    b->crossings.push_back({coords[0], coords[1], coords[2]});
    *outData = b->crossings.back().data();
}

// The error is only shown; the build goes on and BuildPrismFaces still returns true.
void GLAPIENTRY OnError(GLenum code, void* /*data*/)
{
    const GLubyte* text = gluErrorString(code);
    GetReporter().ShowMessage(0,
                              std::string("The face of the part could not be triangulated: ") +
                                  (text ? reinterpret_cast<const char*>(text) : "unknown error") + ".",
                              MessageType::Error);
}

TessPtr NewTessellator()
{
    TessPtr t(gluNewTess());
    if (!t)
        return t;
    // The _DATA forms pass on the pointer given to gluTessBeginPolygon, which is how the callbacks
    // reach their FaceBuild.
    gluTessCallback(t.get(), GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(t.get(), GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(t.get(), GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessCallback(t.get(), GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(t.get(), GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    // Only areas with a winding above zero are filled. No normal is set, so the tessellator
    // orients its own to make the total area positive: the outline counts 1, and an island turned
    // the other way brings it to 0 and stays open.
    gluTessProperty(t.get(), GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_POSITIVE);
    return t;
}

C3DPoint Mapped(double x, double y, double z, int planeType)
{
    return MapPlaneCoordinates(x, y, z, planeType).value_or(C3DPoint());
}

// The points a contour passes through after its first: straight segments
// their end, arcs their approximation within half the length tolerance.
// False when an arc cannot be approximated (the contour ends there).
bool ContourPoints(CCurve& owner, const PathObj* p, std::vector<CPoint2D>& out)
{
    std::vector<CSegment> segs;
    if (!owner.GetSegments(segs, true, const_cast<PathObj*>(p)))
        return true;
    for (const CSegment& s : segs) {
        if (!s.arc) {
            out.emplace_back(s.ex, s.ey);
            continue;
        }
        // The arc is rebuilt as a temporary entity so that the common path flattening can be used
        // on it.
        CCurve arc(-1);
        const double start = std::atan2(s.sy - s.cy, s.sx - s.cx);
        if (!arc.MakeArcCenterRadiusAngles(CPoint2D(s.cx, s.cy), s.radius, start, s.sweep))
            return false;
        PathObjPtr flat(PathToPolylinePath(arc.GetPath(1), 0.5 * ModelLengthTolerance()));
        if (!flat || flat->kind != PATH_POLYLINE)
            return false;
        const std::vector<PathVertex> v = PolylineVertexList(flat.get());
        // Vertex 0 is the arc's start, already present as the end of the previous segment or the
        // contour's first point.
        for (std::size_t i = 1; i < v.size(); ++i) {
            // A bulge left on any vertex but the last means a piece is still curved, and a chord
            // would cut it off.
            if (std::fabs(v[i].bulge) > kModelGeomTolerance && i + 1 < v.size())
                return false;
            out.emplace_back(v[i].x, v[i].y);
        }
    }
    return true;
}

// One contour: the face's outline or hole, and its walls. The path is read
// from a copy turned the way the face needs: the entity's own stays as it is.
void TessellateContour(CCurve& owner, GLUtesselator* tess, const PathObj* path, bool outline, double z, int planeType,
                       double h, uint32_t wallColor, bool face, FaceBuild& build)
{
    if (!path || path->kind != PATH_POLYLINE)
        return;
    C3DPolylineObject* wall = nullptr;
    if (std::fabs(h) > kFlatHeight) {
        wall = build.out->AddNew();
        wall->color = wallColor;
    }
    // The outline runs clockwise, islands counter-clockwise.
    PathObjPtr turned;
    const bool counterClockwise = !CCurve::IsPathClockwise(path);
    // Turned when an outline runs counter-clockwise or an island clockwise. If the reversal fails,
    // the path is used as it runs.
    if (outline == counterClockwise) {
        turned.reset(ReversedPolylinePath(path));
        if (turned)
            path = turned.get();
    }
    std::vector<CPoint2D> pts;
    PathPoint first{};
    if (!path_first_point(path, &first))
        return;
    const bool complete = ContourPoints(owner, path, pts);
    (void)complete;
    if (face && tess)
        gluTessBeginContour(tess);
    // Sorting the heights gives the wall triangles the same order for either sign of h: z 10 with
    // h -4 makes walls from 6 to 10, while the face stays at 10.
    const double zLow = std::min(z, z + h);
    const double zHigh = std::max(z, z + h);
    CPoint2D prev(first.x, first.y);
    C3DPoint bottom = Mapped(prev.x, prev.y, zLow, planeType);
    C3DPoint top = Mapped(prev.x, prev.y, zHigh, planeType);
    const auto toFace = [&](const CPoint2D& p) {
        const C3DPoint m = Mapped(p.x, p.y, z, planeType);
        build.vertices.push_back({m.x, m.y, m.z});
        // The same address serves as the position to compute with and as the data OnVertex gets
        // back.
        gluTessVertex(tess, build.vertices.back().data(), build.vertices.back().data());
    };
    const auto pass = [&](const CPoint2D& p) {
        if (face && tess)
            toFace(p);
        if (wall) {
            const C3DPoint b2 = Mapped(p.x, p.y, zLow, planeType);
            const C3DPoint t2 = Mapped(p.x, p.y, zHigh, planeType);
            // Two triangles per contour edge, so a square makes four edges and 24 wall points.
            for (const C3DPoint& q : {bottom, top, t2, bottom, t2, b2})
                wall->points.AddPoint(q.x, q.y, q.z);
            bottom = b2;
            top = t2;
        }
    };
    // The closing point of a closed contour repeats the first: it makes a
    // wall but is not passed to the face twice.
    if (face && tess)
        toFace(prev);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        const CPoint2D& p = pts[i];
        // The previous point is kept, so a chain of tiny steps is measured from the last point
        // used and not lost.
        if (std::hypot(p.x - prev.x, p.y - prev.y) < kSamePoint)
            continue;
        const bool closing = i + 1 == pts.size() && std::hypot(p.x - first.x, p.y - first.y) < kSamePoint;
        if (closing) {
            // The pass lambda holds face by reference, so clearing it for this call leaves out the
            // face vertex while the wall is still made.
            const bool hadFace = face;
            face = false;
            pass(p);
            face = hadFace;
        } else {
            pass(p);
        }
        prev = p;
    }
    if (face && tess)
        gluTessEndContour(tess);
}

void TessellateContours(CCurve& c, GLUtesselator* tess, double z, int planeType, double h, uint32_t wallColor,
                        bool reverse, bool face, FaceBuild& build)
{
    // The previous polygon has ended by now, so the tessellator no longer holds these coordinates.
    build.vertices.clear();
    build.crossings.clear();
    build.reverse = reverse;
    if (face && tess)
        gluTessBeginPolygon(tess, &build);
    for (const CFaceContour& contour : GetKindOps(c.GetKind()).FaceContours(c)) {
        // A flattened copy lasts for this one contour only; its points are copied into the build
        // before it goes.
        PathObjPtr flat(contour.flatten ? PathToPolylinePath(contour.path, ModelLengthTolerance()) : nullptr);
        TessellateContour(*contour.owner, tess, contour.flatten ? flat.get() : contour.path, contour.outline, z,
                          planeType, h, wallColor, face, build);
    }
    // The triangles may come out only now, so all vertices must still be in place here.
    if (face && tess)
        gluTessEndPolygon(tess);
    build.current = nullptr;
}

}  // namespace

std::vector<CFaceContour> CKindOps::FaceContours(CCurve&) const
{
    return {};
}

// A kind has to override both this and FaceContours to get faces; by default it is refused.
bool CKindOps::CanTessellate(CCurve&) const
{
    return false;
}

// Places contour coordinates x, y and height z on the axes of the chosen plane. For example (1, 2,
// 3) becomes (3, 1, 2) with type 3. Types 1, 2 and 5 swap two axes and so mirror the shape; an
// unknown type gives no value.
std::optional<C3DPoint> MapPlaneCoordinates(double x, double y, double z, int planeType)
{
    switch (planeType) {
    case 0: return C3DPoint(x, y, z);
    case 1: return C3DPoint(x, z, y);
    case 2: return C3DPoint(y, x, z);
    case 3: return C3DPoint(z, x, y);
    case 4: return C3DPoint(y, z, x);
    case 5: return C3DPoint(z, y, x);
    default: return std::nullopt;
    }
}

// The normal is the axis on which MapPlaneCoordinates puts the height, so the two switches must
// change together.
C3DPoint GetPlaneNormal(int planeType)
{
    switch (planeType) {
    case 0:
    case 2: return C3DPoint(0, 0, 1);
    case 1:
    case 4: return C3DPoint(0, 1, 0);
    case 3:
    case 5: return C3DPoint(1, 0, 0);
    default: return C3DPoint(0, 0, 0);
    }
}

bool CanTessellate(CCurve& c)
{
    return GetKindOps(c.GetKind()).CanTessellate(c);
}

// Adds the faces at z0 and z0 + h, as asked for, and the walls between them to out. Returns false
// only when the entity cannot be tessellated; objects already in out stay.
bool BuildPrismFaces(CCurve& c, C3DPolylineObjectArray& out, double z0, double h, int planeType, uint32_t faceColor,
                     uint32_t wallColor, bool bottomFace, bool topFace)
{
    if (!CanTessellate(c))
        return false;
    FaceBuild build;
    build.out = &out;
    build.faceColor = faceColor;
    TessPtr tess;
    // Walls need no tessellator. If it cannot be created, the faces are left out and the walls
    // still made.
    if (bottomFace || topFace)
        tess = NewTessellator();
    build.normal = GetPlaneNormal(planeType);
    const bool flat = std::fabs(h) <= kFlatHeight;
    const bool negative = h < -kFlatHeight;
    // This pass alone makes the walls, as the one below gets height 0. The flags are opposite, so
    // the upper face is the reversed one for either sign: the second with h 20, the first with h
    // -20.
    if (bottomFace || !flat)
        TessellateContours(c, tess.get(), z0, planeType, h, wallColor, negative, bottomFace, build);
    if (topFace || !flat)
        TessellateContours(c, tess.get(), z0 + h, planeType, 0.0, wallColor, !negative, topFace, build);
    return true;
}
