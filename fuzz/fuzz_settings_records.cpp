// Records of drawing files that the settings layer reads: the line-weight table, the
// file-history record and the palette block. The first byte picks the reader.

#include "core/settings/CColorPalette.h"
#include "core/settings/CFileHistorySettings.h"
#include "core/settings/CLineweightTable.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Reporter.h"

#include <cstdint>
#include <vector>

namespace {

class SilentReporter final : public IReporter {
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentReporter silent;
    SetReporter(&silent);
    if (size == 0)
        return 0;
    CMioMemFile file(std::vector<uint8_t>(data + 1, data + size), 0);
    switch (data[0] % 3) {
    case 0: {
        CLineweightTable table;
        if (table.ReadTable(&file) == 1) {
            CMioMemFile out;
            table.WriteTable(&out);
        }
        break;
    }
    case 1: {
        CFileHistorySettings history;
        history.Read(file);
        break;
    }
    default: {
        CColorPalette palette;
        palette.ReadPalette(&file);
        break;
    }
    }
    return 0;
}
