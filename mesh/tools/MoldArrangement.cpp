/*
 * Fills two named groups of the 3D scene: one with a part and the plate, the other with the two
 * molds. Part and mold solids pass through AddShared, whose meshes use the solids' own triangles,
 * while the plate gets a separate copy. ShowPlate only looks for the group that ShowPart creates,
 * so ShowPart has to run first. The molds are laid out with mesh transforms alone, so the
 * coordinates in their files stay as they were built.
 */
#include "mesh/tools/MoldArrangement.h"

#include "mesh/CDati3DView.h"
#include "mesh/CStlFile.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/MoldTexts.h"

#include "core/geometry/3d/C3DBox.h"

#include <numbers>
#include <string>

namespace mold_scene {

namespace {

C3DMeshObject* AddShared(C3DObjectGroup& group, const std::string& name, uint32_t colour, C3DTriangleArray& triangles,
                         const CStlSettings& settings, int32_t alpha)
{
    C3DMeshObject* mesh = group.AddMesh();
    mesh->name = name;
    mesh->color = colour;
    mesh->mirror = 0;
    mesh->sharpEdges = settings.drawSharpEdges;
    mesh->smoothNormals = settings.smoothing;
    mesh->SetMesh(triangles, true, settings.drawSharpEdges != 0);
    mesh->UpdateColors(alpha);
    return mesh;
}

std::string MoldName(char letter, std::size_t index, std::size_t count)
{
    std::string name = mold_texts::kMoldName;
    // The text must contain "%c": without it find gives npos and replace throws std::out_of_range.
    name.replace(name.find("%c"), 2, 1, letter);
    // A single solid gets the bare name; with two, the indices 0 and 1 give " - 1" and " - 2".
    if (count > 1)
        name += " - " + std::to_string(index + 1);
    return name;
}

// The extents of what the scene holds, also as the camera frames them.
void FitExtents(CDati3DView& scene)
{
    scene.ComputeExtents();
    const C3DSceneExtents e = scene.extents;
    scene.SetExtents(e.minX, e.maxX, e.minY, e.maxY, e.minZ, e.maxZ);
}

}  // namespace

C3DObjectGroup* ShowPart(CDati3DView& scene, CStlFile& part, int32_t alpha)
{
    if (part.solids.size() != 1)
        return nullptr;
    C3DObjectGroup* group = scene.groups.FindOrAdd(mold_texts::kPartGroup, true);
    if (group == nullptr)
        return nullptr;
    const CStlSettings settings;
    CStlSolid& solid = *part.solids[0];
    AddShared(*group, solid.name, kColourA, solid.triangles, settings, alpha);
    FitExtents(scene);
    return group;
}

bool ShowPlate(CDati3DView& scene, const CStlSolid& plate, int32_t alpha)
{
    C3DObjectGroup* group = scene.groups.FindOrAdd(mold_texts::kPartGroup, false);
    if (group == nullptr)
        return false;
    // Mesh 0 is the part. Whatever follows it is an earlier plate and goes before the new one is
    // added.
    if (group->meshes.size() > 1)
        group->meshes.erase(group->meshes.begin() + 1, group->meshes.end());
    C3DMeshObject* mesh = group->AddMesh();
    mesh->name = mold_texts::kPlateName;
    mesh->color = kPlateColour;
    mesh->mirror = 0;
    mesh->sharpEdges = 1;
    mesh->smoothNormals = 0;
    // This copy ends with the function, so SetMesh gets false here where AddShared passes true for
    // triangles that live on in a file.
    C3DTriangleArray copy;
    copy.CopyFrom(plate.triangles);
    mesh->SetMesh(copy, false, true);
    mesh->UpdateColors(alpha);
    FitExtents(scene);
    return true;
}

C3DObjectGroup* ShowMolds(CDati3DView& scene, CStlFile& moldA, CStlFile& moldB, MoldType type, int32_t alpha)
{
    C3DObjectGroup* group = scene.groups.FindOrAdd(mold_texts::kPreviewGroup, true);
    if (group == nullptr)
        return nullptr;
    group->meshes.clear();
    const CStlSettings settings;
    // The box spans the whole file, so several solids of one mold turn about the same centre and
    // keep their places relative to each other.
    const C3DBox boxA = moldA.solids.GetExtents();
    const C3DBox boxB = moldB.solids.GetExtents();
    const bool negative = type == MoldType::Negative;
    constexpr double kHalfTurn = std::numbers::pi;
    for (std::size_t i = 0; i < moldA.solids.size(); ++i) {
        CStlSolid& solid = *moldA.solids[i];
        C3DMeshObject* mesh =
            AddShared(*group, MoldName('A', i, moldA.solids.size()), kColourA, solid.triangles, settings, alpha);
        // JustSplit takes this branch too. A half turn about the box centre maps the box onto
        // itself, so boxA.minZ still holds for the move down to Z = 0.
        if (!negative) {
            // The part half points up.
            mesh->transform.RotateXAbout(kHalfTurn, boxA.GetCenter(), 0);
            mesh->transform.Translate(0.0, 0.0, -boxA.minZ, 0);
        }
    }
    for (std::size_t i = 0; i < moldB.solids.size(); ++i) {
        CStlSolid& solid = *moldB.solids[i];
        C3DMeshObject* mesh =
            AddShared(*group, MoldName('B', i, moldB.solids.size()), kColourB, solid.triangles, settings, alpha);
        if (negative)
            mesh->transform.RotateXAbout(kHalfTurn, boxB.GetCenter(), 0);
        // A mold B spanning Y 0 to 80 and Z 30 to 60 ends up at Y -90 to -10 and Z 0 to 30.
        mesh->transform.Translate(0.0, -boxB.maxY - kGap, -boxB.minZ, 0);
    }
    const double dxA = boxA.maxX - boxA.minX;
    const double dyA = boxA.maxY - boxA.minY;
    const double dzA = boxA.maxZ - boxA.minZ;
    // The ranges start at 0 because the builder leaves mold A at the origin. With dyA = 80, Y runs
    // from -90 to 80.
    scene.SetExtents(0.0, dxA, -dyA - kGap, dyA, 0.0, dzA);
    return group;
}

bool ClearMolds(CDati3DView& scene)
{
    C3DObjectGroup* group = scene.groups.FindOrAdd(mold_texts::kPreviewGroup, false);
    if (group == nullptr || group->meshes.empty())
        return false;
    group->meshes.clear();
    return true;
}

}  // namespace mold_scene
