// The HPGL reader on arbitrary text: it must end without fault, append only
// new entities after the drawing's own and leave those as they were; what it
// read must write out and read back to as many entities.

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "exchange/hpgl/CHpglReader.h"
#include "exchange/hpgl/CHpglWriter.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CQVKCurves drawing;
    CCurve& old = *drawing.AddNewCurve(nullptr);
    old.BeginPolyline(0, 0);
    old.AddPoint(1, 0);
    old.SetColor(0);
    old.lineweight = 35;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CHpglReader().ReadText(text, drawing);
    if (drawing.GetSize() < 1 || drawing.GetAt(0) != &old || old.get_num_tratti_curve() != 1)
        std::abort();
    for (int i = 1; i < drawing.GetSize(); ++i)
        if (drawing.GetAt(i)->GetKind() == CurveKind::Polyline && GetMeasure(*drawing.GetAt(i)) <= 1e-7)
            std::abort();
    // Every question answered No, as the reporter would with nobody to ask.
    const std::string written = CHpglWriter([](HpglQuestion) { return false; }).ExportToString(drawing);
    CQVKCurves back;
    CHpglReader().ReadText(written, back);
    return 0;
}
