// Script files read by the line scanner in both languages: functions, their
// parameters and the composed run text.

#include "core/settings/CScriptFile.h"

#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (int language : {0, 1}) {
        CScriptFile file;
        file.SetText(text, language);
        std::vector<std::string> params;
        for (int i = 0; i < file.GetFunctionCount(); ++i) {
            file.GetFunctionParams(i, params);
            (void)file.GetFunctionHeader(i);
            (void)file.FindFunction(file.GetFunctionName(i));
        }
        (void)file.ComposeRunText(file.GetFunctionName(0), "1, , 3");
    }
    return 0;
}
