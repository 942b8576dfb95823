/*
 * Decides how a chain turns where one edge ends and the next begins, and can put a corner edge
 * into the edge list at a convex turn. The tangents at the joint are made into units and judged by
 * their cross and dot products; where the chain turns back on itself that gives no answer, and the
 * signed curvatures of the two edges decide instead. The verdict is stored on the first edge. A
 * caller walking a chain in order can pass a carry, which hands the second edge's start tangent to
 * the next joint so that it need not be worked out again.
 */
#include "core/geometry/path/region/PathCorner.h"

#include <cmath>
#include <cstring>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathLineArc.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/base/PathVector.h"

namespace {

bool is_corner_edge(const PathEdge* edge)
{
    return edge && edge->path && edge->path->kind == PATH_CORNER;
}

// Corner decided by curvature where the two edges leave in opposite
// directions (the chain turns back on itself).
int32_t cusp_convexity(const PathEdge* edge1, const PathEdge* edge2)
{
    PathParam end1{};
    PathParam start2{};
    path_edge_end_param(edge1, &end1);
    path_edge_start_param(edge2, &start2);
    double k1 = 0.0;
    double k2 = 0.0;
    int32_t c1 = 0;
    int32_t c2 = 0;
    path_edge_curvature_sign(edge1, end1, &k1, &c1);
    path_edge_curvature_sign(edge2, start2, &k2, &c2);
    // The signs already follow each edge's direction. With k1 = -0.5 and k2 = 0.2 the first edge
    // bends harder and the cusp is convex; with -0.2 and 0.5 it is concave.
    if (c1 == -1) {
        if (c2 != 1)
            return PATH_CORNER_CONVEX;
        return std::fabs(k1) >= std::fabs(k2) ? PATH_CORNER_CONVEX : PATH_CORNER_CONCAVE;
    }
    // Two straight edges folding back have both signs 0 and end here as concave. Equal and
    // opposite curvatures give convex in both branches, whichever edge holds the negative one.
    if (c2 != -1)
        return PATH_CORNER_CONCAVE;
    return std::fabs(k1) <= std::fabs(k2) ? PATH_CORNER_CONVEX : PATH_CORNER_CONCAVE;
}

bool same_bits(const PathPoint& a, const PathPoint& b)
{
    // Comparing bits is stricter than comparing values: 0.0 and -0.0 differ here, which costs only
    // a fresh computation of the unit.
    return std::memcmp(&a, &b, sizeof(PathPoint)) == 0;
}

// The tangent of an edge at its start or end as path_edge_start_tangent and
// path_edge_end_tangent read it ({0, 0} when they cannot); a line's straight
// from its body, the same at both ends.
PathPoint edge_tangent(const PathEdge* edge, bool at_end)
{
    PathPoint t{0.0, 0.0};
    if (path_edge_usable(edge) && edge->path->kind == PATH_LINE)
        return path_corner_line_tangent(*path_line_body_of(edge->path), edge->direction);
    if (at_end)
        path_edge_end_tangent(edge, &t);
    else
        path_edge_start_tangent(edge, &t);
    return t;
}

int32_t convexity(PathEdge* edge1, PathEdge* edge2, PathPoint* tangent1, PathPoint* tangent2, PathCornerCarry* carry,
                  PathCornerTangents* tangents)
{
    // Cleared before any early exit, so null edges or a corner edge cannot leave a true value from
    // an earlier call.
    if (tangents)
        tangents->units = false;
    if (!edge1 || !edge2)
        return PATH_CORNER_UNKNOWN;
    int32_t result = PATH_CORNER_TANGENT;
    // A joint that touches a corner edge counts as tangent, so no second corner is put beside it;
    // the tangent outputs and the carry are then left untouched.
    if (!is_corner_edge(edge1) && !is_corner_edge(edge2)) {
        // The unit is a function of the tangent alone: one read before to
        // the last bit has it already.
        // A line's tangent is the same at both ends: the one read at the
        // start of this corner's first edge, by the corner before, stands.
        const bool same_line =
            carry && carry->valid && carry->edge == edge1 && path_edge_usable(edge1) && edge1->path->kind == PATH_LINE;
        const PathPoint r1 = same_line ? carry->tangent : edge_tangent(edge1, true);
        const PathPoint r2 = edge_tangent(edge2, false);
        const bool carried = same_line || (carry && carry->valid && same_bits(carry->tangent, r1));
        bool unit1 = carried && carry->is_unit;
        // This copies the unit out of the carry, which must happen before the carry is overwritten
        // below with the second edge's values.
        const PathPoint t1 = carried ? carry->unit : path_corner_unit(r1, &unit1);
        bool unit2 = false;
        const PathPoint t2 = path_corner_unit(r2, &unit2);
        if (carry)
            *carry = PathCornerCarry{r2, t2, edge2, unit2, true};
        if (tangent1)
            *tangent1 = t1;
        if (tangent2)
            *tangent2 = t2;
        if (tangents)
            *tangents = PathCornerTangents{t1, t2, unit1 && unit2};
        result = path_corner_judge(t1, t2);
        // Only the fold-back case reaches the curvature test, since the judge settles the other
        // turns from the tangents.
        if (result == PATH_CORNER_UNKNOWN)
            result = cusp_convexity(edge1, edge2);
    }
    // Only the first edge is marked; the second gets its own value when it is the first edge of
    // the next joint.
    edge1->convexity = result;
    return result;
}

}  // namespace

PathPoint path_corner_line_tangent(const PathLineBody& body, int32_t direction)
{
    PathPoint t{0.0, 0.0};
    path_line_eval(body, 0.0, nullptr, &t);
    return direction == -1 ? PathPoint{-t.x, -t.y} : t;
}

int32_t path_corner_judge(const PathPoint& t1, const PathPoint& t2)
{
    // For units (1, 0) then (0, 1) the cross is 1, convex; (1, 0) then (0, -1) gives -1, concave;
    // (1, 0) then (-1, 0) gives cross 0 and dot -1, which is unknown.
    const double s = path_vec_cross(t1, t2);
    const double c = path_vec_dot(t1, t2);
    if (s > PATH_CORNER_ANGLE_TOL)
        return PATH_CORNER_CONVEX;
    // A cross exactly at plus or minus the tolerance counts as tangent, whatever the dot; so do
    // two zero tangents, whose dot is 0.
    if (std::fabs(s) >= PATH_CORNER_ANGLE_TOL || c >= 0.0)
        return s < -PATH_CORNER_ANGLE_TOL ? PATH_CORNER_CONCAVE : PATH_CORNER_TANGENT;
    return PATH_CORNER_UNKNOWN;
}

int32_t path_corner_cusp(const PathEdge* edge1, const PathEdge* edge2)
{
    return cusp_convexity(edge1, edge2);
}

PathCornerBody path_corner_body_between(const PathPoint& p1, const PathPoint& p2, const PathPoint& tangent1,
                                        const PathPoint& tangent2)
{
    // The midpoint shares out evenly a small gap between the two edge ends.
    PathPoint corner{};
    path_point_mid(p1, p2, &corner);
    return PathCornerBody{corner, tangent1, tangent2};
}

int32_t path_corner_flags(int32_t flags1, int32_t flags2)
{
    // Side 1 needs both edges and is tested first, while side 2 needs just one; side 1 on a single
    // edge, with no side 2, gives 0.
    if ((flags1 & PATH_EDGE_SIDE_1) && (flags2 & PATH_EDGE_SIDE_1))
        return PATH_EDGE_SIDE_1;
    if ((flags1 & PATH_EDGE_SIDE_2) || (flags2 & PATH_EDGE_SIDE_2))
        return PATH_EDGE_SIDE_2;
    return 0;
}

int32_t path_edge_convexity(PathEdge* edge1, PathEdge* edge2, PathPoint* tangent1, PathPoint* tangent2)
{
    return convexity(edge1, edge2, tangent1, tangent2, nullptr, nullptr);
}

bool path_edge_curvature_sign(const PathEdge* edge, const PathParam& param, double* curvature, int32_t* sign)
{
    double k = 0.0;
    // A failed read counts as straight, and the function still returns true.
    if (edge && edge->path && !path_curvature(edge->path, param, &k))
        k = 0.0;
    int32_t s = 0;
    // Within the tolerance the sign is 0 although the small curvature itself is still reported.
    if (std::fabs(k) > path_tol_point())
        s = k > 0.0 ? 1 : -1;
    if (edge && edge->direction == -1) {
        k = -k;
        s = -s;
    }
    if (curvature)
        *curvature = k;
    if (sign)
        *sign = s;
    return true;
}

PathEdge* path_corner_edge_new(const PathEdge* edge1, const PathEdge* edge2, const PathPoint& tangent1,
                               const PathPoint& tangent2)
{
    if (!edge1 || !edge2)
        return nullptr;
    PathPoint p1{0.0, 0.0};
    PathPoint p2{0.0, 0.0};
    path_edge_end_point(edge1, &p1);
    path_edge_start_point(edge2, &p2);
    const PathCornerBody b = path_corner_body_between(p1, p2, tangent1, tangent2);
    PathObj* path = path_corner_new(b.point, b.dir0, b.dir1);
    if (!path)
        return nullptr;
    // The new edge belongs to the first edge's chain and takes over the path; only when it cannot
    // be made is the path freed here.
    PathEdge* edge = path_edge_new(edge1->chain, path, 1);
    if (!edge) {
        path_free(path);
        return nullptr;
    }
    edge->convexity = PATH_CORNER_TANGENT;
    edge->flags = path_corner_flags(edge1->flags, edge2->flags);
    return edge;
}

int32_t path_corner_classify(PathEdge* edge1, PathEdge* edge2, PathNode* node, PathList* edges, bool insert,
                             PathEdge** inserted)
{
    return path_corner_classify(edge1, edge2, node, edges, insert, inserted, nullptr);
}

int32_t path_corner_classify(PathEdge* edge1, PathEdge* edge2, PathNode* node, PathList* edges, bool insert,
                             PathEdge** inserted, PathCornerCarry* carry, PathCornerTangents* tangents)
{
    if (inserted)
        *inserted = nullptr;
    PathPoint t1{0.0, 0.0};
    PathPoint t2{0.0, 0.0};
    const int32_t result = convexity(edge1, edge2, &t1, &t2, carry, tangents);
    // The classification is returned the same whether or not a corner goes in, so a caller learns
    // of an insertion only through `inserted`.
    if (result != PATH_CORNER_CONVEX || !insert || !edges)
        return result;
    PathEdge* corner = path_corner_edge_new(edge1, edge2, t1, t2);
    if (!corner)
        return result;
    // Until the list accepts the corner it is owned here, so a refused insertion frees it.
    if (!path_list_insert_before(edges, node, corner)) {
        path_edge_free(corner);
        return result;
    }
    if (inserted)
        *inserted = corner;
    return result;
}
