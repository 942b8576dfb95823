// The path library's DXF reader on arbitrary bytes: sections, blocks, tables,
// every entity record and every path, as the cutting-part code and the
// collection's object import read them.

#include "core/geometry/path/dxf/PathDxfFile.h"
#include "core/geometry/path/dxf/PathDxfReader.h"
#include "core/geometry/path/base/PathObj.h"

#include <cstdint>
#include <cstddef>

namespace {

void read_records(PathDxfFile* f, const PathDxfFilter* filter)
{
    while (PathDxfEntity* rec = path_dxf_read_next(f, filter)) {
        path_free(path_dxf_path_of_entity(rec));
        path_dxf_entity_layer(rec);
        path_dxf_entity_colour(rec);
        path_dxf_get_string(rec, 1);
        // A record read keeps only its changed fields; changing it later
        // gives it a block of its own.
        if (path_dxf_entity_own_data(rec))
            path_dxf_set_string(rec, 1, path_dxf_get_string(rec, 8));
        path_dxf_entity_free(rec);
    }
    path_dxf_read_dropped(f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    PathDxfFile* f = path_dxf_open_memory(data, size);
    if (!f)
        return 0;
    PathDxfFilter* everything = path_dxf_filter_new(0x1ffff, "", 15);
    if (path_dxf_seek(f, nullptr, PATH_DXF_SEEK_ENTITIES))
        read_records(f, everything);
    if (path_dxf_seek(f, "A", PATH_DXF_SEEK_ENTITIES)) {
        while (PathObj* p = path_dxf_read_next_path(f, nullptr))
            path_free(p);
    }
    if (path_dxf_seek(f, nullptr, PATH_DXF_SEEK_BLOCKS))
        read_records(f, everything);
    path_dxf_seek(f, "LAYER", PATH_DXF_SEEK_TABLE);
    path_dxf_seek(f, nullptr, PATH_DXF_SEEK_HEADER);
    path_dxf_filter_free(everything);
    path_dxf_close(f);
    return 0;
}
