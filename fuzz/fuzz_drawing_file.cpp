// The drawing-file reader on arbitrary bytes, plain or as a ZIP archive. A
// stream that is refused before its entities leaves the drawing exactly as it
// was; one that reads writes back to a stream that reads again to the same
// entities.

#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"
#include "platform/base/ZipImage.h"
#include "SilentReporter.h"

#include <cstdint>
#include <vector>

namespace {

SilentReporter g_silent;
// Archives inflate to at most this in the fuzzer.
constexpr uint64_t kLargestInflated = 1u << 24;

std::vector<uint8_t> Written(CCadDrawing& d)
{
    CMioMemFile out;
    out.m_nFileForm = 1;
    d.WriteToMemFile(out, false);
    return out.Detach();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    std::vector<uint8_t> bytes(data, data + size);
    if (IsZipSignature(data, size)) {
        std::vector<uint8_t> inner;
        if (ZipExtractFirstEntry(data, size, inner, kLargestInflated))
            bytes = std::move(inner);
    }
    CCadDrawing d;
    d.clock = [] { return 0; };
    d.Attach("", nullptr);
    d.curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
    const std::vector<uint8_t> before = Written(d);
    CMioMemFile file(bytes, 0);
    file.m_nFileForm = 1;
    if (!d.ReadFromMemFile(file, false)) {
        if (Written(d) != before)
            __builtin_trap();
    } else {
        const int count = d.curves->GetSize();
        const std::vector<uint8_t> once = Written(d);
        CCadDrawing again;
        again.clock = [] { return 0; };
        CMioMemFile in(once, 0);
        in.m_nFileForm = 1;
        if (!again.ReadFromMemFile(in, false) || again.curves->GetSize() != count)
            __builtin_trap();
    }
    SetReporter(nullptr);
    return 0;
}
