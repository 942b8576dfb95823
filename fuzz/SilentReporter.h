#pragma once
// The reporter the fuzz targets hand to the code they drive: every message
// goes nowhere and every question is answered no.

#include "platform/base/Reporter.h"

#include <string>

class SilentReporter final : public IReporter {
public:
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
};
