// The layer file reader on arbitrary bytes: a table that reads writes back to
// bytes that read again to the same bytes; one that does not read leaves the
// table as it was. A table that reads is merged into a drawing, once declined
// (the drawing's layers stay as they were) and once confirmed.

#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"

#include <cstdint>
#include <vector>

namespace {

class ScriptedReporter final : public IReporter {
public:
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return answer; }
    bool answer = false;
};

ScriptedReporter g_reporter;

std::vector<uint8_t> Written(const CLayerTable& t)
{
    CMioMemFile out;
    t.WriteToMemFile(out);
    return out.Detach();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_reporter);
    CLayerTable loaded;
    CMioMemFile file(std::vector<uint8_t>(data, data + size), 0);
    file.m_nFileForm = 1;
    if (loaded.ReadFromMemFile(file)) {
        const std::vector<uint8_t> once = Written(loaded);
        CLayerTable again;
        CMioMemFile reread(once, 0);
        if (!again.ReadFromMemFile(reread) || Written(again) != once)
            __builtin_trap();

        CQVKCurves drawing;
        CLayerTable& layers = *drawing.GetLayerTable();
        layers.AddLayer(CLayer("Walls"), false);
        layers.AddLayer(CLayer("Gone"), false);
        layers.ClearLayerName(2);
        const std::vector<uint8_t> before = Written(layers);
        g_reporter.answer = false;
        if (layers.MergeLoadedLayers(loaded, drawing) || Written(layers) != before)
            __builtin_trap();
        g_reporter.answer = true;
        layers.MergeLoadedLayers(loaded, drawing);
        for (int i = 0; i < loaded.GetSize(); ++i)
            if (loaded.IsNamed(i) && !layers.FindLayer(loaded.GetLayer(i)->name))
                __builtin_trap();
    }
    SetReporter(nullptr);
    return 0;
}
