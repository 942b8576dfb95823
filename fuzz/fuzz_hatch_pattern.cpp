// The import of hatch pattern files on arbitrary text: every style it adds
// has at least one line family, writes and reads back through the table
// block, and draws its previews in bounded time.

#include "core/model/styles/CHatchStyle.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <cstdint>
#include <string>

namespace {

SilentReporter g_silent;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    const std::string text(reinterpret_cast<const char*>(data), size);
    CHatchStyleTable table;
    const int added = table.ImportPatFileText(text, "Fuzz");
    if (added != table.GetSize())
        __builtin_trap();
    for (int i = 0; i < table.GetSize(); ++i) {
        const CHatchStyle* s = table.GetAt(i);
        if (s->lines.empty() || !(s->scale > 0.0))
            __builtin_trap();
        CPreviewBitmap preview;
        if (!s->MakePreviewBitmap(preview, 40, 40, 0, 3, true))
            __builtin_trap();
    }
    CMioMemFile block;
    table.WriteToMemFile(block);
    block.SeekToBegin();
    CHatchStyleTable back;
    if (!back.ReadFromMemFile(block) || back.GetSize() != table.GetSize())
        __builtin_trap();
    SetReporter(nullptr);
    return 0;
}
