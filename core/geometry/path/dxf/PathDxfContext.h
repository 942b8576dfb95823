// The context of one open DXF file of the path library's DXF code, shared by
// the writer (text DXF) and the reader (text and binary DXF).
//
// Writing streams through the platform's atomic writer: a temporary file
// beside the target (the final target of a link), put in its place only when
// every write and the close succeeded, so a failed write leaves the old file
// as it was. Reading walks the stream (a file, or bytes in memory) and
// jumps back and forth with stream positions; it never loads the whole file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/geometry/path/dxf/PathDxfGroupStream.h"
#include "core/geometry/path/dxf/PathDxfRecords.h"
#include "core/geometry/path/base/PathList.h"
#include "platform/base/FileIO.h"

// Mode bits: low byte the format, then the direction.
constexpr uint32_t PATH_DXF_MODE_TEXT = 1;
constexpr uint32_t PATH_DXF_MODE_BINARY = 2;
constexpr uint32_t PATH_DXF_MODE_READ = 4;
constexpr uint32_t PATH_DXF_MODE_WRITE = 8;

// Sections, in file order.
constexpr int32_t PATH_DXF_HEADER = 0;
constexpr int32_t PATH_DXF_TABLES = 1;
constexpr int32_t PATH_DXF_BLOCKS = 2;
constexpr int32_t PATH_DXF_ENTITIES = 3;

// Section state. Writing: begun bits 0x01 << section, ended bits 0x10 <<
// section, a table or block open, a vertex or attribute sequence open.
// Reading: the begun bits mark that the section's position is known.
constexpr uint32_t PATH_DXF_STATE_BEGUN = 0x01;
constexpr uint32_t PATH_DXF_STATE_ENDED = 0x10;
constexpr uint32_t PATH_DXF_STATE_OPEN = 0x100;
constexpr uint32_t PATH_DXF_STATE_SEQUENCE = 0x1000;

// The sentinel that opens a binary DXF file (22 bytes, NUL included).
constexpr char PATH_DXF_BINARY_SENTINEL[] = "AutoCAD Binary DXF\r\n\x1a";
constexpr std::size_t PATH_DXF_SENTINEL_SIZE = 22;

// A stream position (byte offset from the start of the file).
using PathDxfPos = int64_t;

// One entry of the reader's block index.
struct PathDxfBlock {
    char name[PATH_DXF_SHORT_STRING];
    PathDxfPos position;  // just after the "BLOCK" line of the block's header
};

struct PathDxfFile {
    PathDxfGroupStream input;  // reading: a file or bytes in memory
    AtomicFileWriter out;      // writing
    uint32_t mode = 0;
    int32_t decimals = 6;  // most decimals written for a real
    int32_t release = PATH_DXF_RELEASE;
    PathDxfPos sections[4] = {0, 0, 0, 0};
    PathList* blocks = nullptr;  // PathDxfBlock entries
    uint32_t state = 0;
    int32_t spline_segments = 8;  // fit vertices per spline span
    char last_layer[PATH_DXF_SHORT_STRING] = {};
    PathList* applications = nullptr;  // registered extended-data templates: none in this system

    PathDxfPos data_start = 0;  // first byte after the binary sentinel (or a text file's byte-order mark)

    // Reading: the input was truncated or malformed. Writing: a write
    // failed, so the file will not be put in place.
    bool failed = false;
    // Reading: positioned in a named block, so ENDBLK ends the entity list;
    // elsewhere only ENDSEC does.
    bool in_block = false;
    // Reading: POLYLINE and INSERT records dropped because their sequence was
    // broken by another entity (the reading went on after them).
    int32_t dropped = 0;
};

// Opens a file. Reading (mode with PATH_DXF_MODE_READ): binary when the first
// 22 bytes are the sentinel, else text. Writing (PATH_DXF_MODE_WRITE with
// PATH_DXF_MODE_TEXT): the atomic writer opened on the target (refused
// for a folder or a read-only file). Null when the
// file cannot be opened or memory runs out.
PathDxfFile* path_dxf_open(const std::filesystem::path& file_name, uint32_t mode);
// A reading context over bytes the caller keeps alive until the close.
PathDxfFile* path_dxf_open_memory(const uint8_t* data, std::size_t size);
// Writing: puts the file in place as it stands (path_dxf_close completes the
// sections first); false (old file untouched) when a write or the commit
// failed. Reading: closes the stream. Frees the context in every case; null
// gives true.
bool path_dxf_context_close(PathDxfFile* file);
