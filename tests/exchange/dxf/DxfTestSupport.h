// Shared helpers of the DXF exchange tests: ezdxf through the system's
// Python, and a listing of a loaded drawing in the form the fixture script
// prints.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "exchange/dxf/DxfDatabase.h"

namespace dxfx {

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

inline bool have_ezdxf()
{
    std::string out;
    return std::filesystem::exists("/usr/bin/python3") && run_python("-c 'import ezdxf'", &out);
}

inline std::string quote(const std::filesystem::path& p)
{
    std::string s = "'";
    for (char c : p.string())
        s += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return s + "'";
}

// The text with every line end (CR LF, LF or CR) made the given one.
inline std::string WithLineEnds(const std::string& text, const char* end)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            out += end;
            ++i;
        } else if (text[i] == '\n' || text[i] == '\r') {
            out += end;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Folder of the fixtures ezdxf writes (r12, r2000, r2018 .dxf with a .txt
// listing each), made once per run and removed at its end.
const std::filesystem::path& Fixtures();
// Folder of the insert, dimension and leader drawings ezdxf writes
// (inserts_r12, inserts_r2000, inserts_r2018 .dxf with a .txt listing each).
const std::filesystem::path& InsertFixtures();
// Folder of the drawings of what an open must not lose in silence (layer
// states, many tables, bad numbers, unsupported kinds, damaged files; see
// passover_fixtures.py).
const std::filesystem::path& PassOverFixtures();

// One line per model-space entity, then the layers sorted by name.
std::string Listing(const DxfDatabase& db);
// Compares two listings token by token, numbers within 1e-9; empty when
// they agree, else the first difference. Every LAYER line of expected must
// be in actual (the reader also creates layers that entities name).
std::string CompareListings(const std::string& expected, const std::string& actual);

}  // namespace dxfx
