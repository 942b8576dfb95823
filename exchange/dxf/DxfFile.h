// Reading and writing text DXF files through the drawing database.
//
// The reader takes text DXF of any release (names and texts in the code page
// the header names, "\U+XXXX" escapes decoded): the sections HEADER ($LTSCALE,
// $DIMASZ), TABLES (LAYER, LTYPE, STYLE, DIMSTYLE), BLOCKS and ENTITIES, and
// the entities LINE, POINT, CIRCLE, ELLIPSE, TEXT, MTEXT, ARC, SOLID, INSERT,
// POLYLINE, LWPOLYLINE, 3DFACE, SPLINE, LEADER and DIMENSION; everything else
// is passed over. A load either succeeds whole or leaves the database as it
// was: a file without sections, a line where a group code belongs that holds
// no integer (binary DXF, garbage), an end of the input inside a section, a
// refused line-type question or a stop asked through the progress sink all
// fail.
//
// The writer writes a minimal release-12 file (the header names only its code
// page) beside
// the target and puts it in place only when every byte was written; on
// failure the old file stays and the save reports false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "exchange/dxf/DxfDatabase.h"
#include "exchange/dxf/DxfProgress.h"

// Loads a file: its ENTITIES go to the target block (0: the model space).
// On failure, why (when given): what the reader expected and the line of the
// file where it stopped, or that binary DXF is not read.
bool DxfLoadFile(DxfDatabase& db, DxfHandle target_block, const std::filesystem::path& file_name,
                 DxfProgressSink* progress = nullptr, std::string* why = nullptr);
// The same on bytes in memory.
bool DxfLoadMemory(DxfDatabase& db, DxfHandle target_block, const uint8_t* data, std::size_t size,
                   DxfProgressSink* progress = nullptr, std::string* why = nullptr);

// Writes the database as a DXF file (CR LF line ends).
bool DxfSaveFile(const DxfDatabase& db, const std::filesystem::path& file_name, DxfProgressSink* progress = nullptr);
// The text DxfSaveFile writes; false when the progress sink stopped it.
bool DxfWriteText(const DxfDatabase& db, std::string& out, DxfProgressSink* progress = nullptr);
