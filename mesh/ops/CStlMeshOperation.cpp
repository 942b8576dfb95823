/*
 * Runs the boolean operations as a chain of steps over two working lists, gathering the surviving
 * triangles in kept. When the boxes of the solids overlap, triangles near the other solid are
 * copied to workingA and workingB, cut, re-triangulated, classified and filtered. The order is
 * fixed: cutting sets the coplanar and crossing counters, classification reads the first, and the
 * result step uses the second to choose between assembling kept and copying whole input solids. A
 * class found for one triangle spreads across shared edges, which saves point-in-solid tests. One
 * wrapper turns a false step or a standard exception into a reported failure.
 */
#include "mesh/ops/CStlMeshOperation.h"

#include "mesh/C3DEdgeMap.h"
#include "mesh/CStlSolid.h"
#include "mesh/MeshRepair.h"
#include "mesh/CMeshNeighbours.h"

#include "platform/base/Reporter.h"

#include <cmath>
#include <exception>

using namespace mesh_ops_tol;

namespace {

// Result pieces with fewer triangles than this are crumbs of the cutting.
constexpr std::size_t kMinResultTriangles = 4;

// Spreads the class of each listed triangle to its neighbours: freely from an
// uncut triangle, and from a piece only to pieces of the same face.
void FloodClassification(CutTriangleList& list, const CMeshNeighbours& map, std::vector<int32_t>& indices)
{
    // The list is both work queue and record of what was reached. It grows while the loop runs, so
    // its size is read again on each turn and its elements are taken by index. A triangle gets its
    // class before it is queued, so it cannot enter twice.
    for (std::size_t k = 0; k < indices.size(); ++k) {
        const std::size_t ti = static_cast<std::size_t>(indices[k]);
        const CStlCutTriangle& t = *list[ti];
        for (int e = 0; e < 3; ++e) {
            const int32_t ni = map.Across(ti, e);
            if (ni < 0)
                continue;
            CStlCutTriangle& n = *list[static_cast<std::size_t>(ni)];
            if (n.cls != CutClass::Unknown)
                continue;
            // A touched triangle may border on the cut, where the side changes, so its class must
            // not cross its edges freely. Pieces of group 5 still pass it among themselves, but
            // group -1 fails the test: such a piece can receive a class from an uncut neighbour
            // and hands none on.
            if (!t.touched || (t.pieceGroup > 0 && t.pieceGroup == n.pieceGroup)) {
                n.cls = t.cls;
                indices.push_back(ni);
            }
        }
    }
}

// Triangle i must have its class before the call. An Unknown seed would leave its neighbours
// Unknown and could queue them again without end.
void FloodFrom(CutTriangleList& list, const CMeshNeighbours& map, std::size_t i)
{
    std::vector<int32_t> indices{static_cast<int32_t>(i)};
    FloodClassification(list, map, indices);
}

// One short axis is enough: a plate of 10 x 10 x 5e-8 counts as thin because 5e-8 is below 1e-7.
bool IsThin(CStlSolid& solid)
{
    const C3DBox box = solid.GetExtents();
    return box.SizeX() < kThinSolid || box.SizeY() < kThinSolid || box.SizeZ() < kThinSolid;
}

// Deletes the first count solids of the list.
void DropFirst(CStlSolidArray& list, std::size_t count)
{
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(std::min(count, list.size())));
}

}  // namespace

// ---- entry points ----

bool CStlMeshOperation::Union(CStlSolid& a, CStlSolid& b, CStlSolidArray& results, bool single)
{
    return RunBoolean(MeshOperationType::Union, a, b, results, single);
}

bool CStlMeshOperation::Difference(CStlSolid& a, CStlSolid& b, CStlSolidArray& results, bool single)
{
    return RunBoolean(MeshOperationType::Difference, a, b, results, single);
}

bool CStlMeshOperation::Intersection(CStlSolid& a, CStlSolid& b, CStlSolidArray& results, bool single)
{
    return RunBoolean(MeshOperationType::Intersection, a, b, results, single);
}

void CStlMeshOperation::ReportFailure() const
{
    if (reportErrors)
        GetReporter().ShowMessage(IDS_STL_BOOLEAN_INTERNAL, kStlBooleanInternalText, MessageType::Error);
}

bool CStlMeshOperation::RunSteps(CStlSolidArray& results, std::size_t entry, const std::function<bool()>& steps)
{
    bool done = false;
    // Exceptions not derived from std::exception pass through to the caller, without a report and
    // without the list being cut back.
    try {
        done = steps();
    } catch (const std::exception&) {
        done = false;
    }
    // A step may already have shortened the list, so the smaller of the two sizes is used below
    // and resize never lengthens it.
    if (!done) {
        ReportFailure();
        // Nothing of a failed operation stays in the list.
        results.resize(std::min(results.size(), entry));
    }
    return done;
}

bool CStlMeshOperation::RunBoolean(MeshOperationType type, CStlSolid& a, CStlSolid& b, CStlSolidArray& results,
                                   bool single)
{
    const std::size_t entry = results.size();
    return RunSteps(results, entry, [&] {
        a.InvalidateCache();
        b.InvalidateCache();
        const C3DBox boxA = a.GetExtents();
        const C3DBox boxB = b.GetExtents();
        // Solids with separate boxes cannot meet. Union adds copies of both, difference a copy of
        // A, and intersection adds nothing yet still succeeds. This path ends before CopyInputs,
        // so neither the inputs nor the copies are rounded.
        if (!boxA.Overlaps(boxB)) {
            if (type != MeshOperationType::Intersection)
                results.AddSolidCopy(a);
            if (type == MeshOperationType::Union)
                results.AddSolidCopy(b);
            return true;
        }
        m_a = &a;
        m_b = &b;
        m_results = &results;
        m_single = single;
        m_type = type;
        return PrepareBoolean() && Classify() && BuildResult();
    });
}

// ---- preparation ----

bool CStlMeshOperation::PrepareBoolean()
{
    // All pairs are intersected before either list is re-triangulated, because the cuts are
    // recorded on the whole triangles and both lists must still hold them.
    return CopyInputs() && IntersectAllPairs() && Retriangulate(workingA) && Retriangulate(workingB);
}

bool CStlMeshOperation::CopyInputs()
{
    // Rounding changes the caller's solids themselves. It precedes the copying so that the working
    // triangles and the solids asked later for inside tests share the same coordinates.
    if (roundInputs) {
        m_a->triangles.RoundCoordinates(inputDecimals);
        m_b->triangles.RoundCoordinates(inputDecimals);
        m_a->InvalidateCache();
        m_b->InvalidateCache();
    }
    workingA.clear();
    workingB.clear();
    kept.ReleaseAll();
    // Room for every input triangle and the pieces of a tenth of them cut in three.
    const std::size_t inputs = m_a->triangles.size() + m_b->triangles.size();
    // With 1000 inputs, 100 cut in three give 300 pieces for 100 triangles, a gain of 200, hence
    // the fifth. More pieces than that only cost a reallocation.
    kept.reserve(inputs + inputs / 5);
    const bool difference = m_type == MeshOperationType::Difference;
    const bool intersection = m_type == MeshOperationType::Intersection;
    // Far triangles lie outside the other solid. Union keeps them from both solids, difference
    // only from A, intersection from neither.
    CopySolidTriangles(*m_a, workingA, *m_b, !intersection, false);
    CopySolidTriangles(*m_b, workingB, *m_a, m_type == MeshOperationType::Union, difference);
    return true;
}

void CStlMeshOperation::CopySolidTriangles(CStlSolid& solid, CutTriangleList& list, CStlSolid& other, bool keepFar,
                                           bool reverse)
{
    const C3DBox otherBox = other.GetExtents();
    list.reserve(list.size() + solid.triangles.size());
    for (const C3DTriangle& t : solid.triangles.Triangles()) {
        // The test is against the box of the whole other solid, so a triangle that passes may
        // still be far from its surface; the later steps settle that.
        if (!t.GetExtents().Overlaps(otherBox)) {
            // Far from the other solid: it belongs to the result unchanged, or not at all.
            if (keepFar)
                kept.AddTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
            continue;
        }
        // In a difference the surface of B inside A becomes a wall of the result and must face the
        // other way. Far triangles need no such turn, since reverse is set only where keepFar is
        // false.
        if (reverse)
            list.push_back(std::make_unique<CStlCutTriangle>(t.vertices[2], t.vertices[1], t.vertices[0]));
        else
            list.push_back(std::make_unique<CStlCutTriangle>(t.vertices[0], t.vertices[1], t.vertices[2]));
    }
    kept.extents.Reset();
}

// ---- classification ----

bool CStlMeshOperation::Classify()
{
    // [pass with X = A, with X = B][same, opposite][s, p]
    static constexpr int kUnion[2][2][2] = {{{2, 1}, {1, 1}}, {{1, 2}, {1, 1}}};
    // The digits are CutClass values: 1 Inside, 2 Outside. B was copied reversed, so equal normals
    // mean the solids lie on opposite sides of the shared face: {2, 2} keeps A's triangle, as A
    // keeps Outside, and drops B's, as B keeps Inside. Opposite normals give {1, 2}, which drops
    // both. The second pass makes the same choices with s and p exchanged.
    static constexpr int kDifference[2][2][2] = {{{2, 2}, {1, 2}}, {{2, 2}, {2, 1}}};
    // Both lists keep Inside here. Equal normals give {1, 2}, so the shared face survives once,
    // from A; opposite normals give {2, 2} and it vanishes, as the solids only touch there.
    static constexpr int kIntersection[2][2][2] = {{{1, 2}, {2, 2}}, {{2, 1}, {2, 2}}};
    // Coplanar triangles are settled first because their centroids lie on the other surface, where
    // an inside test has no clear answer. CollectKept then decides only what is still Unknown.
    switch (m_type) {
    case MeshOperationType::Union: ClassifyCoplanar(kUnion); break;
    case MeshOperationType::Difference: ClassifyCoplanar(kDifference); break;
    case MeshOperationType::Intersection: ClassifyCoplanar(kIntersection); break;
    default: return false;
    }
    CollectKept(workingA, *m_b, m_type != MeshOperationType::Intersection);
    CollectKept(workingB, *m_a, m_type == MeshOperationType::Union);
    return true;
}

void CStlMeshOperation::ClassifyCoplanar(const int (&table)[2][2][2])
{
    if (m_coplanar == 0)
        return;
    CMeshNeighbours maps[2];
    CutTriangleList* lists[2] = {&workingA, &workingB};
    for (int k = 0; k < 2; ++k) {
        CutTriangleList& list = *lists[k];
        // The map is built with the coplanar flag as its test, so that a class taken from the
        // table stays among coplanar triangles. The lists must keep their order while the maps are
        // in use, as both share the indices.
        maps[k].Build(
            list.size(), [&list](std::size_t i) -> C3DTriangle* { return list[i].get(); },
            [&list](std::size_t i) { return list[i]->coplanar; });
    }
    // The first pass looks up triangles of A among those of B, the second the reverse, for
    // triangles that the first left Unknown.
    for (int pass = 0; pass < 2; ++pass) {
        CutTriangleList& own = *lists[pass];
        CutTriangleList& other = *lists[1 - pass];
        std::vector<std::size_t> candidates;
        for (std::size_t j = 0; j < other.size(); ++j)
            if (other[j]->coplanar)
                candidates.push_back(j);
        for (std::size_t i = 0; i < own.size(); ++i) {
            CStlCutTriangle& s = *own[i];
            if (!s.coplanar || s.cls != CutClass::Unknown)
                continue;
            const C3DPoint c = s.GetCentroid();
            for (std::size_t j : candidates) {
                CStlCutTriangle& p = *other[j];
                if (!p.ContainsPoint(c) || !p.IsPointInPlane(c))
                    continue;
                // Between unit normals the distance is 0 when they agree and 2 when they are
                // opposed: (0,0,1) and (0,0,-1) differ by 2 in z, which gives orientation 1.
                // Anything between is no match, and the next candidate is tried.
                const double d = s.referenceNormal.Distance(p.referenceNormal);
                int orientation = -1;
                if (d < kSamePoint)
                    orientation = 0;
                else if (std::fabs(d - 2.0) < kSamePoint)
                    orientation = 1;
                if (orientation < 0)
                    continue;
                s.cls = static_cast<CutClass>(table[pass][orientation][0]);
                p.cls = static_cast<CutClass>(table[pass][orientation][1]);
                FloodFrom(own, maps[pass], i);
                FloodFrom(other, maps[1 - pass], j);
                break;
            }
        }
    }
}

void CStlMeshOperation::CollectKept(CutTriangleList& list, CStlSolid& other, bool keepOutside)
{
    CMeshNeighbours map;
    map.Build(
        list.size(), [&list](std::size_t i) -> C3DTriangle* { return list[i].get(); },
        [](std::size_t) { return true; });
    // The centroid speaks for the whole triangle, since after the cutting a piece should lie on
    // one side only. The test uses the input solid, not its working list.
    const auto decide = [&](std::size_t i) {
        CStlCutTriangle& t = *list[i];
        t.cls = other.IsPointInside(t.GetCentroid()) ? CutClass::Inside : CutClass::Outside;
        FloodFrom(list, map, i);
    };
    // Untouched triangles come first because their class floods freely, so one inside test can
    // settle a large area.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CStlCutTriangle& t = *list[i];
        if (!t.touched && t.cls == CutClass::Unknown && !t.IsDegenerate())
            decide(i);
    }
    // What the floods did not reach gets its own test: pieces and touched triangles. Degenerate
    // triangles that no flood reached stay Unknown and are therefore not kept.
    for (std::size_t i = 0; i < list.size(); ++i) {
        const CStlCutTriangle& t = *list[i];
        if (t.cls == CutClass::Unknown && !t.IsDegenerate())
            decide(i);
    }
    const CutClass keep = keepOutside ? CutClass::Outside : CutClass::Inside;
    for (const auto& t : list)
        if (t->cls == keep)
            kept.AddTriangle(t->vertices[0], t->vertices[1], t->vertices[2]);
    kept.extents.Reset();
    list.clear();
}

// ---- results ----

bool CStlMeshOperation::BuildResult()
{
    // The old length is remembered because the containment copies are appended first and the
    // earlier entries dropped afterwards, once the input solids have been read.
    const std::size_t entry = m_results->size();
    // Shared coplanar faces count as crossings too, so solids that meet only in a face are also
    // assembled from kept.
    if (m_crossings != 0) {
        m_results->clear();
        return m_single ? BuildSingleResult() : BuildConnectedResults();
    }
    AddContainmentResult();
    DropFirst(*m_results, entry);
    return true;
}

void CStlMeshOperation::AddContainmentResult()
{
    CStlSolidArray& out = *m_results;
    CStlSolid& a = *m_a;
    if (m_type == MeshOperationType::SplitZ || m_type == MeshOperationType::SplitY ||
        m_type == MeshOperationType::SplitX) {
        // No triangle crosses the plane, so the centroid of the first one decides for the whole
        // solid. The split types return here, before m_b is dereferenced.
        if (!a.triangles.empty() && OnKeptSide(AxisValue(a.triangles[0]->GetCentroid())))
            out.AddSolidCopy(a);
        return;
    }
    CStlSolid& b = *m_b;
    const bool emptyA = a.triangles.empty();
    const bool emptyB = b.triangles.empty();
    // The surfaces never cross: one holds the other, or they lie apart.
    const auto aInB = [&] { return b.IsPointInside(a.triangles[0]->vertices[0]); };
    // One vertex stands for the whole surface, because a surface that crosses nothing cannot be
    // partly inside. Both tests read the first triangle, so they may run only after the empty
    // cases are ruled out.
    const auto bInA = [&] { return a.IsPointInside(b.triangles[0]->vertices[0]); };
    switch (m_type) {
    case MeshOperationType::Union:
        if (emptyA) {
            if (!emptyB)
                out.AddSolidCopy(b);
        } else if (emptyB) {
            out.AddSolidCopy(a);
        } else if (aInB()) {
            out.AddSolidCopy(b);
        } else if (bInA()) {
            out.AddSolidCopy(a);
        } else {
            out.AddSolidCopy(a);
            out.AddSolidCopy(b);
        }
        break;
    case MeshOperationType::Difference:
        if (emptyA)
            break;
        if (emptyB) {
            out.AddSolidCopy(a);
        } else if (aInB()) {
            // Nothing of A is left.
        } else if (bInA()) {
            // A with a cavity: A's surface and B's turned inside out, in one solid.
            CStlSolid* hollow = out.AddSolidCopy(a);
            // Exchanging the last two vertices reverses the turning direction, so the cavity wall
            // faces into the cavity.
            for (const C3DTriangle& t : b.triangles.Triangles())
                hollow->triangles.AddTriangle(t.vertices[0], t.vertices[2], t.vertices[1]);
            hollow->Reset();
        } else {
            out.AddSolidCopy(a);
        }
        break;
    case MeshOperationType::Intersection:
        if (emptyA || emptyB)
            break;
        if (aInB())
            out.AddSolidCopy(a);
        else if (bInA())
            out.AddSolidCopy(b);
        break;
    default: break;
    }
}

void CStlMeshOperation::FinishResultSolid(CStlSolid& solid) const
{
    // Rounding can collapse small triangles. They are removed before the edge map is built, so the
    // hole pass works on the triangles that remain.
    if (roundResults) {
        solid.triangles.RoundCoordinates(resultDecimals);
        solid.triangles.RemoveDegenerate();
    }
    if (repairResults) {
        C3DEdgeMap map;
        map.Build(solid.triangles, 0);
        CloseHolesPass(solid.triangles, map);
    }
    solid.Reset();
}

void CStlMeshOperation::RemoveThinResults()
{
    CStlSolidArray& out = *m_results;
    // Going backwards, an erase moves only entries already visited. The decrement inside the
    // condition lets the unsigned index reach 0 and stop.
    for (std::size_t i = out.size(); i-- > 0;)
        if (IsThin(*out[i]))
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
}

bool CStlMeshOperation::BuildSingleResult()
{
    CStlSolid* solid = m_results->AddNewSolid();
    solid->triangles = std::move(kept);
    // A fresh array gives the moved-from member a defined, empty state again.
    kept = C3DTriangleArray();
    solid->triangles.extents.Reset();
    FinishResultSolid(*solid);
    RemoveThinResults();
    return true;
}

bool CStlMeshOperation::BuildConnectedResults()
{
    CMeshNeighbours map;
    map.Build(kept);
    const auto all = kept.Triangles();
    std::vector<char> taken(all.size(), 0);
    std::vector<int32_t> members;
    const std::size_t first = m_results->size();
    for (std::size_t seed = 0; seed < all.size(); ++seed) {
        if (taken[seed])
            continue;
        members.assign(1, static_cast<int32_t>(seed));
        taken[seed] = 1;
        for (std::size_t k = 0; k < members.size(); ++k)
            for (int e = 0; e < 3; ++e) {
                const std::size_t mk = static_cast<std::size_t>(members[k]);
                const int32_t n = map.Across(mk, e);
                if (n >= 0 && !taken[static_cast<std::size_t>(n)]) {
                    // Marking at the time of queuing, not of visiting, keeps a triangle reachable
                    // over two edges from entering the set twice.
                    taken[static_cast<std::size_t>(n)] = 1;
                    members.push_back(n);
                }
            }
        CStlSolid* solid = m_results->AddNewSolid();
        solid->triangles.reserve(members.size());
        for (int32_t m : members) {
            const C3DTriangle& t = all[static_cast<std::size_t>(m)];
            solid->triangles.AddTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
        }
        solid->triangles.extents.Reset();
    }
    // The neighbour map and the view of kept are needed until the last set is copied, so both are
    // released only here.
    map.Clear();
    kept.ReleaseAll();
    CStlSolidArray& out = *m_results;
    // A closed surface needs at least four triangles, as in a tetrahedron. Smaller sets go before
    // finishing, so no rounding or repair is spent on them.
    for (std::size_t i = out.size(); i-- > first;)
        if (out[i]->triangles.size() < kMinResultTriangles)
            out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
    for (std::size_t i = first; i < out.size(); ++i)
        FinishResultSolid(*out[i]);
    RemoveThinResults();
    return true;
}
