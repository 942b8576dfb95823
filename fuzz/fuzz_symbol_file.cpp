// The marker and symbol drawing loader on arbitrary bytes: a file that does
// not read leaves the collection as it was; one that reads gives only lines,
// circles, arcs and polylines, each with a path, on layers of the table, that
// the drawing file can store. What it could not store is left out with one
// warning, the only message a load that reads may give.

#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

class QuietReporter final : public IReporter {
public:
    void ShowMessage(int id, const std::string&, MessageType type) override
    {
        ++messages;
        if (id == IDS_OBJECTS_OUT_OF_RANGE && type == MessageType::Warning)
            ++dropped;
    }
    bool AskYesNo(int, const std::string&) override { return false; }
    int messages = 0;
    int dropped = 0;
};

std::filesystem::path ScratchFile()
{
    return std::filesystem::temp_directory_path() / ("fuzz_symbol_file_" + std::to_string(getpid()) + ".dxf");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuietReporter reporter;
    IReporter* previous = SetReporter(&reporter);
    const std::filesystem::path file = ScratchFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    CQVKCurves curves;
    CCurve* kept = curves.GetAt(curves.AppendEmptyCurve());
    kept->MakeSegment(CPoint2D(1, 2), CPoint2D(3, 4), CurveKind::Line);
    if (curves.LoadSymbolFile(file)) {
        if (reporter.messages != reporter.dropped || reporter.dropped > 1)
            __builtin_trap();
        for (int i = 0; i < curves.GetSize(); ++i) {
            CCurve* c = curves.GetAt(i);
            const int16_t k = c->GetKind();
            if (!c->GetPath(1) ||
                (k != CurveKind::Line && k != CurveKind::Circle && k != CurveKind::Arc && k != CurveKind::Polyline))
                __builtin_trap();
            if (c->GetLayer() < 0 || c->GetLayer() >= curves.GetLayerTable()->GetSize())
                __builtin_trap();
            if (!IsStorable(*c))
                __builtin_trap();
        }
    } else if (reporter.messages != 1 || curves.GetSize() != 1 || curves.GetAt(0)->GetKind() != CurveKind::Line) {
        __builtin_trap();
    }
    std::error_code ec;
    std::filesystem::remove(file, ec);
    SetReporter(previous);
    return 0;
}
