#pragma once
// An STL file and the solids it carries. Text files (beginning with "solid")
// give one solid per "solid" ... "endsolid" block; binary files one solid
// named after the file, with any further parts appended to it when the user
// agrees. Written as binary: 80 blanks, then one body holding every solid.

#include "mesh/CStlSolid.h"

#include "core/geometry/3d/CTransform3D.h"

#include <filesystem>
#include <string>
#include <string_view>

class CStlFile {
public:
    CStlFile() = default;
    virtual ~CStlFile() = default;
    CStlFile(const CStlFile&) = delete;
    CStlFile& operator=(const CStlFile&) = delete;

    // Replaces the solids with those of the file. False, with no solid, when
    // the file cannot be read or holds no readable solid (after the file
    // message).
    bool Read(const std::filesystem::path& path);
    // The same over bytes in memory; title names a binary solid, fileName the
    // file in the message.
    bool ReadBytes(std::string_view bytes, const std::string& title, const std::string& fileName);
    // False when the file cannot be written (after the file message); the
    // file on disk is then as it was.
    bool WriteBinary(const std::filesystem::path& path) const;
    // The bytes WriteBinary writes.
    std::string BinaryBytes() const;

    CStlSolidArray solids;
    std::string name;
    CTransform3D placement;
};
