// Closing a DXF file of the path library's DXF code. A writing context is
// completed first (the sections the writer has not ended, then "EOF"), so a
// file opened for writing and closed at once is a complete empty drawing.
#pragma once

#include "core/geometry/path/dxf/PathDxfContext.h"

// Writing: completes the sections, writes "EOF" and puts the file in place;
// false (old file untouched) when any of that failed. Reading: closes the
// stream. Frees the context in every case; null gives true.
bool path_dxf_close(PathDxfFile* file);
