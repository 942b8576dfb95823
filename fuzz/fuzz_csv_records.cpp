// Comma-separated records as the units, shortcut and font-factor files hold them.

#include "core/settings/CsvRecordParser.h"
#include "platform/base/Reporter.h"

#include <cstdint>
#include <string>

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
    const CsvRecordParser quoted;
    const CsvRecordParser plain(',', 0);
    std::string record(reinterpret_cast<const char*>(data), size);
    // The added newline ends the last record even when the input has none, and gives empty input
    // one parse.
    record.push_back('\n');
    for (int guard = 0; guard < 10000 && !record.empty(); ++guard) {
        const std::size_t before = record.size();
        std::string text;
        double d = 0;
        int32_t n = 0;
        // The parsers take the record by reference and eat it from the front, so the four ways of
        // reading take turns on successive fields of one record.
        switch (guard % 4) {
        case 0: quoted.Parse(record, text); break;
        case 1: quoted.ParseDouble(record, d); break;
        case 2: quoted.ParseLong(record, n); break;
        default: plain.Parse(record, text); break;
        }
        // A parse that took nothing ends the run, since the record would no longer shrink.
        if (record.size() == before)
            break;
    }
    return 0;
}
