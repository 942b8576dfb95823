/*
 * Mirrors the entries of a stack as scene groups, tied to them by a name built from the part id
 * rather than by stored pointers. AddPartPreview only fills a group; PlacePartsPreview has to
 * follow to set the transforms and the extents and to refresh the scene. RebuildPartsPreview and
 * RemovePartPreview end with that call themselves, while a colour change needs no placing.
 */
#include "cam/parts3d/StackedPartsScene.h"

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/CStlPart.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"
#include "mesh/CStlSolid.h"

std::string FormatPartPreviewGroupName(int partId)
{
    return "PartId" + std::to_string(partId);
}

C3DObjectGroup* CStackedPartsScene::GetPartPreviewGroup(int partId)
{
    return m_scene.groups.FindOrAdd(FormatPartPreviewGroupName(partId), true);
}

C3DMeshObject* CStackedPartsScene::GetPartPreviewMesh(int partId)
{
    // This lookup makes a missing group, so asking for an id without a preview returns null but
    // leaves an empty group in the scene.
    C3DObjectGroup* group = GetPartPreviewGroup(partId);
    return group && !group->meshes.empty() ? group->meshes.front().get() : nullptr;
}

// The mesh is appended without emptying the group, and the other methods use the first mesh only,
// so the group should hold none when this is called.
void CStackedPartsScene::AddPartPreview(int partId)
{
    const CStackedPartEntry* entry = m_stack.FindPart(partId);
    C3DObjectGroup* group = GetPartPreviewGroup(partId);
    if (!entry || !group)
        return;
    C3DMeshObject& mesh = *group->AddMesh();
    mesh.name = "Stl";
    const bool final = options.shown == StackedStlShown::Final;
    CStlSolid* solid = entry->GetPartSolid(final);
    mesh.color = static_cast<uint32_t>(entry->GetColour());
    // Twisted parts are smoothed as a revolution, STL parts by their normals and only while the
    // original solid is shown. Entries of another kind, or without a solid, get just the axis mark
    // below.
    if (entry->kind == StackedPartKind::TwistRot && solid) {
        mesh.smoothNormals = 0;
        mesh.smoothRevolution = options.smoothing ? 1 : 0;
        mesh.SetMesh(solid->triangles, false, true);
    } else if (entry->kind == StackedPartKind::Stl && solid) {
        // The mesh shows the part's own solid; it follows the part's edits.
        mesh.smoothNormals = options.smoothing && !final ? 1 : 0;
        mesh.smoothRevolution = 0;
        mesh.SetMesh(solid->triangles, true, true);
    }
    const C3DBox box = entry->GetPartExtents();
    // A part from z 0 to 100 is marked from -20 to 120. The mark belongs to the mesh, so it moves
    // with the part's transform.
    const double reach = kStackAxisMarkShare * box.SizeZ();
    mesh.lineStarts.AddPoint(0.0, 0.0, box.minZ - reach);
    mesh.lineEnds.AddPoint(0.0, 0.0, box.maxZ + reach);
}

void CStackedPartsScene::RemovePartPreview(int partId)
{
    m_scene.groups.RemoveByName(FormatPartPreviewGroupName(partId));
    // The extents come from the stack, so they shrink only if the entry has already been taken out
    // of it.
    PlacePartsPreview();
}

void CStackedPartsScene::UpdatePartPreviewColour(const CStackedPartEntry* entry)
{
    if (!entry)
        return;
    // Recolouring does not make a group; an entry without a preview is skipped.
    C3DObjectGroup* group = m_scene.groups.FindOrAdd(FormatPartPreviewGroupName(entry->partId), false);
    if (!group || group->meshes.empty())
        return;
    C3DMeshObject& mesh = *group->meshes.front();
    mesh.color = static_cast<uint32_t>(entry->GetColour());
    mesh.UpdateColors(255);
}

void CStackedPartsScene::PlacePartsPreview()
{
    for (int i = 0; i < m_stack.GetSize(); ++i) {
        const CStackedPartEntry& e = *m_stack.GetAt(i);
        C3DObjectGroup* group = m_scene.groups.FindOrAdd(FormatPartPreviewGroupName(e.partId), false);
        if (group && !group->meshes.empty())
            group->meshes.front()->transform = e.GetPreviewTransform();
    }
    if (m_stack.GetSize() > 0) {
        const C3DBox b = m_stack.GetExtents();
        m_scene.SetExtents(b.minX, b.maxX, b.minY, b.maxY, b.minZ, b.maxZ);
    } else {
        m_scene.SetExtents(-kEmptyStackHalfWidth, kEmptyStackHalfWidth, -kEmptyStackHalfWidth, kEmptyStackHalfWidth,
                           0.0, kEmptyStackHeight);
    }
    m_scene.Refresh();
}

void CStackedPartsScene::RebuildPartsPreview()
{
    m_scene.bottomLeftText.clear();
    // This empties the whole scene, including groups that do not belong to the stack.
    m_scene.groups.RemoveAll();
    for (int i = 0; i < m_stack.GetSize(); ++i)
        AddPartPreview(m_stack.GetAt(i)->partId);
    PlacePartsPreview();
}
