#pragma once
// Helpers shared by the tests of the path library's DXF reader and writer.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/geometry/path/dxf/PathDxfFile.h"
#include "core/geometry/path/dxf/PathDxfReader.h"
#include "core/geometry/path/dxf/PathDxfRecords.h"
#include "core/geometry/path/base/PathList.h"
#include "core/geometry/path/base/PathObj.h"

namespace dxftest {

inline std::string read_bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The lines of a file written with CR LF; false when a line ends otherwise.
inline bool crlf_lines(const std::string& bytes, std::vector<std::string>* lines)
{
    lines->clear();
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t cr = bytes.find("\r\n", pos);
        if (cr == std::string::npos)
            return false;
        const std::string line = bytes.substr(pos, cr - pos);
        if (line.find('\n') != std::string::npos || line.find('\r') != std::string::npos)
            return false;
        lines->push_back(line);
        pos = cr + 2;
    }
    return true;
}

// A text DXF built from (code, value) pairs, LF line ends.
inline std::string groups(std::initializer_list<std::pair<int, std::string>> list)
{
    std::string out;
    for (const auto& g : list) {
        char code[16];
        std::snprintf(code, sizeof code, "%3d", g.first);
        out += code;
        out += "\n";
        out += g.second;
        out += "\n";
    }
    return out;
}

struct EntityDeleter {
    void operator()(PathDxfEntity* e) const { path_dxf_entity_free(e); }
};
using EntityPtr = std::unique_ptr<PathDxfEntity, EntityDeleter>;

struct FilterDeleter {
    void operator()(PathDxfFilter* f) const { path_dxf_filter_free(f); }
};
using FilterPtr = std::unique_ptr<PathDxfFilter, FilterDeleter>;

struct FileCloser {
    void operator()(PathDxfFile* f) const { path_dxf_close(f); }
};
using FilePtr = std::unique_ptr<PathDxfFile, FileCloser>;

// A reading context over a string the caller keeps alive.
inline FilePtr open_text(const std::string& bytes)
{
    return FilePtr(path_dxf_open_memory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}
// The bytes must outlive the context.
FilePtr open_text(std::string&&) = delete;

// A list of paths that frees them.
struct PathListOwner {
    PathList* list = nullptr;
    PathListOwner() = default;
    explicit PathListOwner(PathList* l) : list(l) {}
    PathListOwner(const PathListOwner&) = delete;
    PathListOwner& operator=(const PathListOwner&) = delete;
    ~PathListOwner() { path_list_free(list, path_free); }
    std::vector<PathObj*> paths() const
    {
        std::vector<PathObj*> out;
        for (PathNode* n = path_list_first(list); n; n = path_node_next(n))
            out.push_back(static_cast<PathObj*>(path_node_data(n)));
        return out;
    }
};

// Every path of the ENTITIES section of bytes in memory, read with the filter;
// `failed` tells whether the reading stopped on bad input.
inline std::vector<PathObjPtr> read_all_paths(const std::string& bytes, const PathDxfFilter* filter, bool* failed,
                                              const char* block = nullptr)
{
    std::vector<PathObjPtr> out;
    FilePtr f = open_text(bytes);
    if (!f || !path_dxf_seek(f.get(), block, PATH_DXF_SEEK_ENTITIES)) {
        if (failed)
            *failed = true;
        return out;
    }
    while (PathObj* p = path_dxf_read_next_path(f.get(), filter))
        out.emplace_back(p);
    if (failed)
        *failed = path_dxf_read_failed(f.get());
    return out;
}

// Runs /usr/bin/python3 with the arguments; its standard output, and whether
// it ran and exited 0.
inline bool run_python(const std::string& args, std::string* output)
{
    FILE* pipe = popen(("/usr/bin/python3 " + args + " 2>&1").c_str(), "r");
    if (!pipe)
        return false;
    char buf[4096];
    output->clear();
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        output->append(buf, n);
    return pclose(pipe) == 0;
}

// True when /usr/bin/python3 with ezdxf is there.
inline bool have_ezdxf()
{
    if (!std::filesystem::exists("/usr/bin/python3"))
        return false;
    std::string out;
    return run_python("-c 'import ezdxf'", &out);
}

inline std::string quote(const std::filesystem::path& p)
{
    std::string s = "'";
    for (char c : p.string()) {
        if (c == '\'')
            s += "'\\''";
        else
            s += c;
    }
    return s + "'";
}

}  // namespace dxftest
