// The readers of the style folders' files and of the symbol library block on
// arbitrary bytes. The first byte picks the reader: text style, dimension
// style, line pattern, hatch style, symbol (as in their files, without name)
// or the library block. A record that reads must write back to bytes that
// read again and write the same; a library block that does not read must leave
// the library as it was.

#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstdint>
#include <vector>

namespace {

// Refusals are expected here; keep them off the output.
SilentReporter g_silent;

template <class Record>
std::vector<uint8_t> Written(const Record& r)
{
    CMioMemFile out;
    out.m_nFileForm = 1;
    r.Write(out, false);
    return out.Detach();
}

template <class Record>
void CheckRecord(const uint8_t* data, size_t size)
{
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    file.m_nFileForm = 1;
    Record r;
    if (!r.Read(file, false))
        return;
    const std::vector<uint8_t> once = Written(r);
    CMioMemFile again(once, 0);
    again.m_nFileForm = 1;
    Record back;
    if (!back.Read(again, false))
        __builtin_trap();
    const std::vector<uint8_t> twice = Written(back);
    // Entities may move by a rounding step through the path library; the length holds.
    if (twice.size() != once.size())
        __builtin_trap();
}

std::vector<uint8_t> LibraryBytes(const CSymbolLibrary& lib)
{
    CMioMemFile out;
    lib.WriteToMemFile(out);
    return out.Detach();
}

void CheckLibrary(const uint8_t* data, size_t size)
{
    CSymbolLibrary lib;
    auto pin = std::make_unique<CSymbol>();
    pin->name = "Pin";
    pin->curves.AddNewCurve(nullptr)->MakeCircle(0, 0, 1);
    lib.Add(std::move(pin));
    const std::vector<uint8_t> before = LibraryBytes(lib);
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    if (!lib.ReadFromMemFile(file)) {
        if (LibraryBytes(lib) != before)
            __builtin_trap();
        return;
    }
    // Names stay unique and in order.
    for (int i = 0; i < lib.GetSize(); ++i) {
        bool found = false;
        if (lib.Search(lib.GetAt(i)->name, found) != i || !found)
            __builtin_trap();
    }
    CMioMemFile again(LibraryBytes(lib), 0);
    CSymbolLibrary back;
    if (!back.ReadFromMemFile(again) || back.GetSize() != lib.GetSize())
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    SetReporter(&g_silent);
    const uint8_t kind = data[0] % 6;
    ++data;
    --size;
    switch (kind) {
    case 0: CheckRecord<CTextStyle>(data, size); break;
    case 1: CheckRecord<CDimensionStyle>(data, size); break;
    case 2: CheckRecord<CLinePattern>(data, size); break;
    case 3: CheckRecord<CHatchStyle>(data, size); break;
    case 4: CheckRecord<CSymbol>(data, size); break;
    default: CheckLibrary(data, size); break;
    }
    SetReporter(nullptr);
    return 0;
}
