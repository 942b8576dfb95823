// Shared helpers of the DXF exchange tests: ezdxf through the system's
// Python, and a listing of a loaded drawing in the form the fixture script
// prints.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

#include "exchange/dxf/DxfDatabase.h"
#include "tests/core/geometry/path/dxf/test_dxf_support.h"

namespace dxfx {

// Python, ezdxf and quoting as the path library's DXF tests have them.
using dxftest::have_ezdxf;
using dxftest::quote;
using dxftest::run_python;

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
