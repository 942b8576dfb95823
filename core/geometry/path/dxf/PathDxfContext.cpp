/*
 * Creates and destroys the context for reading or writing a DXF file. Opening for reading, from a
 * file or from memory, sets the read mode and then probes the first bytes, which adds the text or
 * binary flag and leaves the input at the first byte of data. Opening for writing is for text
 * only. Closing decides the fate of the output and then frees the context.
 */
#include "core/geometry/path/dxf/PathDxfContext.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>

#include "core/geometry/path/base/PathObj.h"

namespace {

void free_block_entry(PathDxfBlock* block)
{
    path_mem_free(block);
}

void free_context(PathDxfFile* f)
{
    // The lists are reached through the context, so they go before it.
    path_list_free(f->blocks, free_block_entry);
    path_list_delete(f->applications);
    delete f;
}

// Reads the first bytes to tell binary from text; positions after the
// sentinel (binary) or at the first byte of text (past a UTF-8 byte-order mark).
void detect_format(PathDxfFile* f)
{
    unsigned char head[PATH_DXF_SENTINEL_SIZE] = {};
    std::size_t got = 0;
    // A file shorter than the sentinel ends the loop early; it is then taken as text, since the
    // comparison needs all the bytes.
    while (got < sizeof head) {
        const int c = f->input.Get();
        if (c == EOF)
            break;
        head[got++] = static_cast<unsigned char>(c);
    }
    if (got == PATH_DXF_SENTINEL_SIZE && std::memcmp(head, PATH_DXF_BINARY_SENTINEL, PATH_DXF_SENTINEL_SIZE) == 0) {
        f->mode |= PATH_DXF_MODE_BINARY;
        f->data_start = static_cast<PathDxfPos>(PATH_DXF_SENTINEL_SIZE);
    } else {
        f->mode |= PATH_DXF_MODE_TEXT;
        f->data_start = (got >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) ? 3 : 0;
    }
    // The probe has consumed bytes, so the input goes back to data_start; the encoding is detected
    // from there, past any byte-order mark.
    f->input.Seek(f->data_start);
    if (f->mode & PATH_DXF_MODE_TEXT)
        f->input.DetectEncoding();
}

}  // namespace

PathDxfFile* path_dxf_open(const std::filesystem::path& file_name, uint32_t mode)
{
    try {
        // Reading wins when both read and write are asked for. Writing with the binary flag, or
        // neither mode, falls through to null.
        if (mode & PATH_DXF_MODE_READ) {
            std::unique_ptr<PathDxfFile> owned(new (std::nothrow) PathDxfFile);
            if (!owned || !owned->input.OpenFile(file_name))
                return nullptr;
            PathDxfFile* f = owned.release();
            f->mode = PATH_DXF_MODE_READ;
            detect_format(f);
            return f;
        }
        if ((mode & PATH_DXF_MODE_WRITE) && !(mode & PATH_DXF_MODE_BINARY)) {
            std::unique_ptr<PathDxfFile> f(new (std::nothrow) PathDxfFile);
            if (!f)
                return nullptr;
            if (!f->out.Open(file_name))
                return nullptr;
            f->mode = PATH_DXF_MODE_WRITE | PATH_DXF_MODE_TEXT;
            return f.release();
        }
    } catch (const std::exception&) {
        // Out of memory while building names: no context.
    }
    return nullptr;
}

PathDxfFile* path_dxf_open_memory(const uint8_t* data, std::size_t size)
{
    auto* f = new (std::nothrow) PathDxfFile;
    if (!f)
        return nullptr;
    f->input.OpenMemory(data, size);
    f->mode = PATH_DXF_MODE_READ;
    detect_format(f);
    return f;
}

bool path_dxf_context_close(PathDxfFile* f)
{
    if (!f)
        return true;
    bool ok = true;
    if (f->mode & PATH_DXF_MODE_WRITE) {
        // A failed write is discarded, not committed, and a commit that fails also gives false.
        // The context is freed in either case, so the pointer must not be used again, even to
        // retry.
        if (f->failed) {
            f->out.Discard();
            ok = false;
        } else if (!f->out.Commit()) {
            ok = false;
        }
    } else {
        f->input.Close();
    }
    free_context(f);
    return ok;
}
