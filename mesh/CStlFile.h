#pragma once
// An STL file and the solids it carries. Text files (beginning with "solid")
// give one solid per "solid" ... "endsolid" block; binary files one solid
// named after the file, with any further parts appended to it when the user
// agrees. Written as binary: 80 blanks, then one body holding every solid;
// or one file per solid, numbered.

#include "mesh/CStlSolid.h"
#include "mesh/CStlUndoHistory.h"

#include "core/geometry/3d/CTransform3D.h"
#include "core/geometry/PtrArray.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

// The text of the box shown when a file with an undo history is assigned.
inline constexpr const char* kStlAssignHistoryText = "CStlFile::operator = : non copia dati usati per array!";

class CStlFile {
public:
    // Steps kept by the undo history of a numbered file.
    static constexpr int32_t kUndoDepth = 10;

    CStlFile() = default;
    // A file of an open-file list: its number and an undo history.
    explicit CStlFile(int32_t number);
    virtual ~CStlFile() = default;
    CStlFile(const CStlFile&) = delete;
    // Copies of the source's solids replace this file's; nothing else is
    // copied. A source with an undo history first says so in a warning box.
    CStlFile& operator=(const CStlFile& source);

    // Replaces the solids with those of the file. False, with no solid, when
    // the file cannot be read or holds no readable solid (after the file
    // message); ReadFailure then says why.
    bool Read(const std::filesystem::path& path);
    // The same over bytes in memory; title names a binary solid, fileName the
    // file in the message.
    bool ReadBytes(std::string_view bytes, const std::string& title, const std::string& fileName);
    // False when the file cannot be written (after the file message); the
    // file on disk is then as it was.
    bool WriteBinary(const std::filesystem::path& path) const;
    // The bytes WriteBinary writes.
    std::string BinaryBytes() const;
    // With fewer than two solids WriteBinary. Otherwise, after the information
    // box of messageId (none for 0) with the count and the path, one binary
    // file per solid: "name#1.ext", "name#2.ext", ... beside the path. A file
    // that cannot be written is reported and the next one tried; false when
    // any failed.
    bool WriteBinaryPerSolid(const std::filesystem::path& path, int messageId);
    // The path of solid index (from 0) of WriteBinaryPerSolid.
    static std::filesystem::path NumberedPath(const std::filesystem::path& path, int32_t index);

    // Why the last Read or ReadBytes failed (empty after a success): the line
    // of a text file, the count or the record of a binary one.
    const std::string& ReadFailure() const { return m_readFailure; }

    CStlSolidArray solids;
    std::string name;
    CTransform3D placement;
    // Binary files: only the first count-and-records block is read, without
    // asking about further parts.
    bool firstPartOnly = false;
    int32_t fileNumber = 0;
    std::unique_ptr<CStlUndoHistory> undoHistory;

private:
    std::string m_readFailure;
};

// The files open in a tool, numbered from 1 as they are added.
class CStlFileArray : public OwningPtrArray<CStlFile> {
public:
    // A new file numbered one more than the last added.
    CStlFile* AddNew();
    // Deletes every file; numbering starts again.
    void RemoveAll();
    // Deletes the last file; nothing for an empty list.
    void RemoveLast();
    int32_t RunningNumber() const { return m_runningNumber; }

private:
    int32_t m_runningNumber = 0;
};
