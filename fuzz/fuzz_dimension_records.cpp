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
#include "RecordFuzzCheck.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Read and written back as every record, then used as an entity's record.
template <class Record>
void Check(int16_t kind, const uint8_t* data, size_t size)
{
    const std::optional<std::vector<uint8_t>> first = CheckRecordReader<Record>(data, size);
    if (!first)
        return;

    CCurve entity(1);
    entity.kind = kind;
    auto owned = std::make_unique<Record>();
    CMioMemFile copy(*first, 0);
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
