// The drawing exchange's DXF reader on arbitrary bytes: a load into a fresh
// database and, when it succeeds, its import into a collection (tables,
// blocks, entities), a save of what was read and a load of that.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/model/collection/CQVKCurves.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfFile.h"
#include "platform/base/Reporter.h"

namespace {

// Answers the line-type question with yes, so tables after it are read too.
class YesReporter final : public IReporter {
public:
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static YesReporter reporter;
    SetReporter(&reporter);
    CDxfDrawing dxf;
    dxf.Create();
    DxfDatabase& db = *dxf.Database();
    if (DxfLoadMemory(db, 0, data, size)) {
        CQVKCurves curves;
        double ltscale = 0.0;
        dxf.ImportLineTypes(*curves.GetLinePatternTable(), ltscale, true);
        dxf.ImportTextStyles(*curves.GetTextStyleTable(), true);
        dxf.ImportDimStyles(*curves.GetDimensionStyleTable(), *curves.GetTextStyleTable(), true);
        dxf.ImportLayers(*curves.GetLinePatternTable(), *curves.GetLayerTable(), true);
        dxf.ImportBlocks(curves, true);
        dxf.ToCurves(curves);
        std::string text;
        if (DxfWriteText(db, text)) {
            DxfDatabase again;
            DxfLoadMemory(again, 0, reinterpret_cast<const uint8_t*>(text.data()), text.size());
        }
    }
    return 0;
}
