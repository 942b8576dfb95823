/*
 * Changes one loaded solid in place, by offsetting its surface or by mirroring its vertices. Both
 * operations work on the first solid of the file, return false when there is none, and discard the
 * extents after moving vertices so that the next size or centre is measured afresh. Changes add up
 * until the file is loaded again, and saving writes the solid as it then stands.
 */
#include "mesh/tools/CStlOffsetMirror.h"

#include "mesh/SolidEdits.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/StlToolTexts.h"

#include "core/geometry/3d/C3DPoint.h"
#include "platform/base/WaitCursor.h"

#include <utility>

bool CStlOffsetMirror::LoadFile(const std::filesystem::path& source)
{
    // Stored before reading, so Reload can try the same file again after a failed load.
    path = source.string();
    file.solids.clear();
    return CStlSettings().LoadStlFile(file, source, true);
}

bool CStlOffsetMirror::LoadFileFromChooser()
{
    const std::string chosen = ChooseStlFileToOpen();
    return !chosen.empty() && LoadFile(chosen);
}

bool CStlOffsetMirror::ApplyOffset(StlOffsetType type, double distance)
{
    if (file.solids.empty())
        return false;
    CStlSolid& solid = *file.solids[0];
    WaitCursorScope wait;
    if (type == StlOffsetType::RealOffset) {
        CStlVertexOffsetter offsetter;
        const bool done = offsetter.Apply(solid, distance);
        solid.triangles.extents.Reset();
        solid.Reset();
        return done;
    }
    const C3DBox box = solid.GetExtents();
    const double sizes[3] = {box.SizeX(), box.SizeY(), box.SizeZ()};
    // The test also protects the divisions below from a zero size. With a size of 10 and a
    // distance of -4.96, 0.08 would remain, so the offset is refused before anything has changed.
    for (double size : sizes) {
        // A flat or vanishing solid is no solid: refused before and after.
        if (size < kMinSimulatedSize || size + 2 * distance < kMinSimulatedSize) {
            stl_tools::Show(stl_tools::IDS_STL_SIZE_TOO_SMALL, {}, MessageType::Error);
            return false;
        }
    }
    CTransform3D scale;
    // Each axis gets its own factor so that both sides move by the distance. For a distance of 1,
    // a size of 10 scales by 1.2 to 12 and a size of 40 by 1.05 to 42.
    scale.ScaleAbout(2 * distance / sizes[0] + 1, 2 * distance / sizes[1] + 1, 2 * distance / sizes[2] + 1,
                     box.GetCenter(), 0);
    solid.Transform(scale);
    solid.triangles.extents.Reset();
    solid.Reset();
    return true;
}

bool CStlOffsetMirror::ApplyMirror(StlMirrorPlane plane, StlMirrorReference reference)
{
    if (file.solids.empty())
        return false;
    CStlSolid& solid = *file.solids[0];
    WaitCursorScope wait;
    // Measured once, before any move, so the way back uses exactly the same offset as the way
    // there.
    const C3DPoint c = solid.GetExtents().GetCenter();
    if (reference == StlMirrorReference::SolidCentre) {
        CTransform3D there;
        there.Translate(-c.x, -c.y, -c.z, 0);
        solid.Transform(there);
    }
    for (C3DTriangle& t : solid.triangles.Triangles()) {
        for (C3DPoint& v : t.vertices) {
            switch (plane) {
            case StlMirrorPlane::XY: v.z = -v.z; break;
            case StlMirrorPlane::XZ: v.y = -v.y; break;
            case StlMirrorPlane::YZ: v.x = -v.x; break;
            }
        }
        // Mirroring reverses the winding of a triangle. Swapping two vertices restores it, so the
        // faces do not turn inside out.
        std::swap(t.vertices[1], t.vertices[2]);
    }
    if (reference == StlMirrorReference::SolidCentre) {
        CTransform3D back;
        back.Translate(c.x, c.y, c.z, 0);
        solid.Transform(back);
    }
    solid.triangles.extents.Reset();
    solid.Reset();
    return true;
}

bool CStlOffsetMirror::Save()
{
    return CStlSettings().SaveStlFile(file, path);
}

bool CStlOffsetMirror::SaveAs()
{
    return CStlSettings().SaveStlFileAs(file, "");
}
