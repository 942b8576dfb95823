// Reader of the path library's DXF code: text and binary DXF of the release
// 11/12 generation, entity by entity into the template-driven records, and
// the geometric records into paths.
//
// The input is outside data: every value is read into a bounded buffer
// (511 characters of a text line, 512 bytes of a binary string), every loop
// consumes input, and a file that ends early or holds garbage stops the
// reading with path_dxf_read_failed() set.
#pragma once

#include <cstdint>
#include <filesystem>

#include "core/geometry/path/dxf/PathDxfContext.h"
#include "core/geometry/path/dxf/PathDxfRecords.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

// Kinds of path_dxf_seek.
constexpr int32_t PATH_DXF_SEEK_ENTITIES = 0;  // a named block when a name is given
constexpr int32_t PATH_DXF_SEEK_BLOCKS = 1;
constexpr int32_t PATH_DXF_SEEK_TABLE = 2;  // TABLES, then the named table, past its group 70
constexpr int32_t PATH_DXF_SEEK_POSITION = 3;
constexpr int32_t PATH_DXF_SEEK_HEADER = 4;

// Positions the stream; true on success. A section or block that cannot be
// found leaves the stream where it was.
bool path_dxf_seek(PathDxfFile* file, const char* name, int32_t kind, PathDxfPos position = 0);

// Scans forward for a group with the code (and the string value, when one is
// given). On success the stream is after the value, or before it when no
// value was sought and the code has string class. At "EOF" or the end of the
// input the stream goes back to where the scan began and the answer is false.
// `position` receives the position of the found group's code.
bool path_dxf_find_group(PathDxfFile* file, int32_t code, const char* value, PathDxfPos* position);
// A group (code a, value a) followed at once by (code b, value b); positioned
// after the second value.
bool path_dxf_find_group_pair(PathDxfFile* file, int32_t code_a, const char* value_a, int32_t code_b,
                              const char* value_b, PathDxfPos* position);

// The next entity record, or null. *more turns false when the section (or,
// positioned in a named block, the block) has ended or reading must stop. An
// unknown entity, an end record that ends nothing here (a SEQEND outside a
// sequence, an ENDBLK in ENTITIES) and a POLYLINE or INSERT whose sequence
// another entity breaks give null with *more still true: the entities after
// them are still read.
PathDxfEntity* path_dxf_read_entity(PathDxfFile* file, bool* more);
// The next record that passes the filter (null: every record); null at the
// end. The caller frees it with path_dxf_entity_free.
PathDxfEntity* path_dxf_read_next(PathDxfFile* file, const PathDxfFilter* filter);
// A new path for the record, or null for types without one.
PathObj* path_dxf_path_of_entity(const PathDxfEntity* record);
// The next path of an entity that passes the filter (null: the geometric
// types, any layer, any colour); null at the end.
PathObj* path_dxf_read_next_path(PathDxfFile* file, const PathDxfFilter* filter);
// Every path of the named block (or of ENTITIES) appended to the list (a new
// one when null). Null when the file cannot be opened or positioned, a path
// cannot be appended, or the file is truncated or malformed; the paths
// appended by this call are then freed and taken off the list again.
PathList* path_dxf_read_paths(const std::filesystem::path& file_name, const char* block_name,
                              const PathDxfFilter* filter, PathList* paths);

// True once reading stopped on a truncated or malformed input.
bool path_dxf_read_failed(const PathDxfFile* file);
// POLYLINE and INSERT records left out so far because another entity broke
// their vertex or attribute sequence.
int32_t path_dxf_read_dropped(const PathDxfFile* file);
// The current stream position.
PathDxfPos path_dxf_tell(const PathDxfFile* file);
