// Macro texts as users write them: read and run by the interpreter, with a
// host that ends every run after a bounded number of statements.

#include "platform/base/Reporter.h"
#include "scripting/CVbScript.h"

#include <cstdint>
#include <string>

namespace {

class BoundedHost final : public IVbHost {
public:
    long steps = 0;
    void MsgBox(const std::string&) override {}
    bool ShouldStop() override { return ++steps > 20000; }
};

class SilentReporter final : public IReporter {
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static SilentReporter silent;
    SetReporter(&silent);
    BoundedHost host;
    CVbScript script(host);
    script.SetFileFolder("/nonexistent-macro-folder");
    (void)script.Execute(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
