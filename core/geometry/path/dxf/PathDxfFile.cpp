/*
 * Completes a writing context and then closes it, freeing it even when completing the sections
 * failed.
 */
#include "core/geometry/path/dxf/PathDxfFile.h"

#include "core/geometry/path/dxf/PathDxfWriter.h"

bool path_dxf_close(PathDxfFile* f)
{
    if (!f)
        return true;
    bool ok = true;
    if ((f->mode & PATH_DXF_MODE_WRITE) && !path_dxf_finish_file(f))
        ok = false;
    if (!path_dxf_context_close(f))
        ok = false;
    return ok;
}
