#pragma once
// The offset and mirror tool without its window: one solid changed in place,
// grown or shrunk by an offset (along the vertex normals, or simulated by
// scaling about the box centre) and mirrored across a plane through the
// origin or through its centre. Reloading reads the file again.

#include "mesh/CStlFile.h"

#include <filesystem>
#include <string>

enum class StlOffsetType { RealOffset = 0, SimulatedByScaling = 1 };
// The plane mirrored across: XY flips Z, XZ flips Y, YZ flips X.
enum class StlMirrorPlane { XY = 0, XZ = 1, YZ = 2 };
enum class StlMirrorReference { Origin = 0, SolidCentre = 1 };

class CStlOffsetMirror {
public:
    // The smallest box size the simulated offset accepts, before and after.
    static constexpr double kMinSimulatedSize = 0.1;
    static constexpr double kDefaultOffset = 1.0;

    // Keeps the path and reads the file's first solid.
    bool LoadFile(const std::filesystem::path& path);
    bool LoadFileFromChooser();
    bool Reload() { return LoadFile(path); }
    bool HasOneSolid() const { return file.solids.size() == 1; }

    // False when nothing changed: no solid, or (simulated) a size of the
    // box that is or would become smaller than 0.1 mm, reported with 64705.
    bool ApplyOffset(StlOffsetType type, double distance);
    bool ApplyMirror(StlMirrorPlane plane, StlMirrorReference reference);

    bool Save();
    bool SaveAs();

    CStlFile file;
    std::string path;
};
