// Writer of the path library's DXF code: paths into entity records, records
// into a release 11 text DXF file (CR LF lines, codes right-aligned in three
// columns, reals with the fewest decimals that hold them). HEADER, TABLES and
// BLOCKS are written empty; everything goes into ENTITIES.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "core/geometry/path/dxf/PathDxfContext.h"
#include "core/geometry/path/dxf/PathDxfRecords.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

void path_dxf_set_precision(PathDxfFile* file, int32_t decimals);

// Section state machine: each begin first completes what must precede it, so
// beginning ENTITIES on a fresh file writes the three empty sections first.
// False when out of order or when a write fails.
bool path_dxf_begin_section(PathDxfFile* file, int32_t section);
bool path_dxf_end_section(PathDxfFile* file, int32_t section);

// Writes one entity with its children (and their SEQEND). The entity goes to
// the stream whole or not at all: a record that cannot be written (a string
// with a line break, a value that is not a number) writes nothing. False on
// refusal or when the write fails.
bool path_dxf_write_entity(PathDxfFile* file, const PathDxfEntity* record);

// A new record representing the path (LINE, ARC, CIRCLE or POLYLINE), or null
// for kinds without an entity and when memory runs out.
PathDxfEntity* path_dxf_entity_of_path(PathDxfFile* file, const PathObj* path);

// Applies the attributes to a record; nothing when either is null.
void path_dxf_set_attributes(PathDxfFile* file, PathDxfEntity* record, const PathDxfAttributes* attributes);

// Writes a whole file of the paths (PathObj elements) of the list. A path
// without an entity makes the result false while the others are still
// written; the file is put in place unless a write to it failed.
bool path_dxf_write_paths(const std::filesystem::path& file_name, uint32_t mode, const PathList* paths,
                          const PathDxfAttributes* attributes);

// Formatting of one group's lines (without the entity around it), as the
// writer puts it into the file. False for a value that cannot be written.
bool path_dxf_format_real(double value, int32_t decimals, std::string* out);
bool path_dxf_format_group(const PathDxfFile* file, int32_t code, const void* value, std::string* out);

// Completes the sections and writes "EOF" (the close of a writing context);
// when that fails the context is marked failed, so the file is not put in place.
bool path_dxf_finish_file(PathDxfFile* file);
