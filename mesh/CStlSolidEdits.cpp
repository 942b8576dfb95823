// The whole-solid edits: the solid's mirrored copies, box and shell split,
// and the free box and simple offset beside them.

#include "mesh/SolidEdits.h"

#include "mesh/C3DVertexMap.h"
#include "mesh/CMeshNeighbours.h"
#include "mesh/CStlFile.h"
#include "mesh/CStlSolid.h"

#include "core/geometry/3d/CTransform3D.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

enum class MirrorAxis { X, Y, Z };

// Works for all three mirror methods. The copies are appended to the array being read, so the
// count is taken before the loop and copies are never mirrored again: 12 triangles become 24.
void AddMirroredCopy(CStlSolid& solid, MirrorAxis axis, bool keepOrientation)
{
    C3DTriangleArray& t = solid.triangles;
    const std::size_t n = t.size();
    t.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        C3DTriangle copy = *t[i];
        for (C3DPoint& v : copy.vertices)
            (axis == MirrorAxis::X ? v.x : (axis == MirrorAxis::Y ? v.y : v.z)) *= -1.0;
        // Negating one coordinate reverses the winding. For example (0,0,0), (1,0,0), (0,1,0) has
        // its normal along +z; negating x turns it to -z, and exchanging the last two corners
        // brings +z back.
        if (keepOrientation)
            std::swap(copy.vertices[1], copy.vertices[2]);
        // Anything the copy has cached from its source belongs to the unmirrored corners, so it is
        // dropped before the copy goes into the array.
        copy.ResetCaches();
        C3DTriangle* added = t.AddNewTriangle();
        *added = copy;
    }
    t.extents.Reset();
    solid.Reset();
}

}  // namespace

void CStlSolid::AddMirroredCopyX(bool keepOrientation)
{
    AddMirroredCopy(*this, MirrorAxis::X, keepOrientation);
}

void CStlSolid::AddMirroredCopyY(bool keepOrientation)
{
    AddMirroredCopy(*this, MirrorAxis::Y, keepOrientation);
}

void CStlSolid::AddMirroredCopyZ(bool keepOrientation)
{
    AddMirroredCopy(*this, MirrorAxis::Z, keepOrientation);
}

// Replaces the old triangles. The pairs below are the faces z = 0, z = dz, y = 0, y = dy, x = 0
// and x = dx. The corner order faces outward for positive sizes; a single negative size would turn
// the box inside out, which is why MakeBoxSolid passes absolute values.
void CStlSolid::MakeBox(double dx, double dy, double dz)
{
    C3DTriangleArray& t = triangles;
    t.ReleaseAll();
    const auto add = [&t](C3DPoint a, C3DPoint b, C3DPoint c) { t.AddTriangle(a, b, c); };
    add({0, 0, 0}, {dx, dy, 0}, {dx, 0, 0});
    add({0, 0, 0}, {0, dy, 0}, {dx, dy, 0});
    add({0, 0, dz}, {dx, 0, dz}, {dx, dy, dz});
    add({0, 0, dz}, {dx, dy, dz}, {0, dy, dz});
    add({0, 0, 0}, {dx, 0, 0}, {dx, 0, dz});
    add({0, 0, 0}, {dx, 0, dz}, {0, 0, dz});
    add({0, dy, 0}, {dx, dy, dz}, {dx, dy, 0});
    add({0, dy, 0}, {0, dy, dz}, {dx, dy, dz});
    add({0, 0, 0}, {0, 0, dz}, {0, dy, dz});
    add({0, 0, 0}, {0, dy, dz}, {0, dy, 0});
    add({dx, 0, 0}, {dx, dy, dz}, {dx, 0, dz});
    add({dx, 0, 0}, {dx, dy, 0}, {dx, dy, dz});
    t.extents.Reset();
    Reset();
}

// The corners may come in either order: x1 = 5 and x2 = 2 give a width of 3 built from 0, then
// moved by the smaller value, so the box spans 2 to 5.
bool MakeBoxSolid(CStlSolid& solid, double x1, double x2, double y1, double y2, double z1, double z2)
{
    solid.MakeBox(std::fabs(x2 - x1), std::fabs(y2 - y1), std::fabs(z2 - z1));
    CTransform3D move;
    move.Translate(std::min(x1, x2), std::min(y1, y2), std::min(z1, z2), 0);
    solid.Transform(move);
    solid.Reset();
    return true;
}

// Moves each corner by distance along the normalized sum of the normals around it; a negative
// distance moves it the other way. All normals are finished before the first corner moves, so no
// sum mixes old and new positions, and triangles sharing a position move it alike and stay joined.
bool CStlVertexOffsetter::Apply(CStlSolid& solid, double distance)
{
    solid.Reset();
    m_solid = &solid;
    C3DTriangleArray& triangles = solid.triangles;
    C3DVertexMap corners;
    corners.Build(triangles);
    const auto all = triangles.Triangles();
    std::vector<C3DPoint> normals(all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
        normals[i] = all[i].GetNormal();
    // Each corner's normal: the sum over the triangles at its position, counted per triangle.
    std::vector<C3DPoint> cornerNormal(all.size() * 3);
    for (std::size_t i = 0; i < all.size(); ++i)
        for (uint32_t c = 0; c < 3; ++c) {
            // The sum is not weighted by area or angle, so a face cut into two triangles at this
            // corner counts twice. At (dx, 0, 0) of a MakeBox box, unit normals add up to (2, -1,
            // -1), which leans towards the x face.
            C3DPoint sum;
            for (uint32_t code : corners.CornersAt(i, c)) {
                const C3DPoint& n = normals[C3DVertexMap::TriangleOf(code)];
                sum = C3DPoint(sum.x + n.x, sum.y + n.y, sum.z + n.z);
            }
            Normalize3D(sum);
            cornerNormal[i * 3 + c] = sum;
        }
    for (std::size_t i = 0; i < all.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            const C3DPoint& n = cornerNormal[i * 3 + static_cast<std::size_t>(c)];
            C3DPoint& v = all[i].vertices[c];
            v = C3DPoint(v.x + distance * n.x, v.y + distance * n.y, v.z + distance * n.z);
        }
    return true;
}

bool CStlSolid::SplitIntoShells(CStlFileArray& files, const std::filesystem::path& path)
{
    // The neighbour map is built once for the whole mesh, and the shells then come out in the
    // order of their lowest triangle number.
    CMeshNeighbours map;
    map.Build(triangles);
    const auto all = triangles.Triangles();
    const std::size_t firstNew = files.size();
    std::vector<char> taken(all.size(), 0);
    std::vector<int32_t> members;
    for (std::size_t seed = 0; seed < all.size(); ++seed) {
        if (taken[seed])
            continue;
        taken[seed] = 1;
        members.assign(1, static_cast<int32_t>(seed));
        // The list is both the queue and the result: it grows while it is walked, hence the index
        // instead of an iterator. Marking a triangle as taken when it is queued keeps it from
        // entering twice by different edges.
        for (std::size_t k = 0; k < members.size(); ++k) {
            const std::size_t m = static_cast<std::size_t>(members[k]);
            for (int e = 0; e < 3; ++e) {
                const int32_t n = map.Across(m, e);
                if (n >= 0 && !taken[static_cast<std::size_t>(n)]) {
                    taken[static_cast<std::size_t>(n)] = 1;
                    members.push_back(n);
                }
            }
        }
        CStlSolid* shell = files.AddNew()->solids.AddNewSolid();
        shell->triangles.reserve(members.size());
        for (int32_t m : members) {
            const C3DTriangle& t = all[static_cast<std::size_t>(m)];
            shell->triangles.AddTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
        }
        shell->triangles.extents.Reset();
        shell->Reset();
    }
    map.Clear();
    // The corners were read through a view of this array, so the originals can go only after the
    // last shell has been copied. An empty mesh adds no file and still returns true.
    triangles.ReleaseAll();
    Reset();
    if (!path.empty()) {
        const std::size_t made = files.size() - firstNew;
        const std::string title = path.stem().string();
        const std::string extension = path.extension().string();
        for (std::size_t k = 0; k < made; ++k) {
            // Files are found by position from firstNew, so those already in the list keep their
            // names. With two shells, "part.stl" gives "part#1.stl" and "part#2.stl".
            CStlFile& file = *files[firstNew + k];
            if (made == 1) {
                file.name = path.string();
                file.solids[0]->name = title + extension;
            } else {
                const std::string name = title + "#" + std::to_string(k + 1) + extension;
                file.name = (path.parent_path() / name).string();
                file.solids[0]->name = name;
            }
        }
    }
    return true;
}
