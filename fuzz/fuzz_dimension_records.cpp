// The linear, ordinate and radial dimension record readers on arbitrary bytes
// (the first byte chooses which). A record that reads must write back to
// bytes that read again and write the same; one that does not read leaves the
// record as it was. A record that reads is then laid out, built, picked and
// transformed as an entity, which must end.

#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "platform/base/CMioMemFile.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

template <class Record>
std::vector<uint8_t> Bytes(const Record& r)
{
    CMioMemFile out;
    r.Write(out);
    return out.Detach();
}

template <class Record>
void Check(int16_t kind, const uint8_t* data, size_t size)
{
    Record r;
    const std::vector<uint8_t> before = Bytes(r);
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    if (!r.Read(file)) {
        if (Bytes(r) != before)
            __builtin_trap();
        return;
    }
    const std::vector<uint8_t> first = Bytes(r);
    Record again;
    CMioMemFile back(first, 0);
    if (!again.Read(back) || Bytes(again) != first)
        __builtin_trap();

    CCurve entity(1);
    entity.kind = kind;
    auto owned = std::make_unique<Record>();
    CMioMemFile copy(first, 0);
    if (!owned->Read(copy))
        __builtin_trap();
    Record* record = owned.get();
    entity.record = std::move(owned);
    record->Layout(entity);
    record->BuildCache(entity, nullptr);
    entity.GetExtents();
    entity.IsPointOnCurve(0.0, 0.0, 0.1);
    entity.Rotate(CPoint2D(0.0, 0.0), 0.5);
    entity.Mirror(CPoint2D(0.0, 0.0), CPoint2D(1.0, 1.0));
    entity.ScaleXY(CPoint2D(0.0, 0.0), 2.0, 0.5, nullptr, nullptr, 1);
    record->BuildCache(entity, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 3) {
    case 0: Check<CLinearDimData>(CurveKind::LinearDim, data + 1, size - 1); break;
    case 1: Check<COrdinateDimData>(CurveKind::OrdinateDim, data + 1, size - 1); break;
    default: Check<CRadialDimData>(CurveKind::RadialDim, data + 1, size - 1); break;
    }
    return 0;
}
