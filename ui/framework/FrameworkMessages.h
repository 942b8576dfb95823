#pragma once
// The messages of the framework's own dialogs and lists, by the ids the reporter is
// given with them.

#include "platform/base/Reporter.h"

#include <string>

enum class FrameworkMessage : int {
    LayerNameRequired = 63296,
    LayerNameExists = 63297,
    AliasIsCommand = 63324,
    AliasOfOtherCommand = 63325,
    EmptyTextRefused = 64015,
};

// The English text; "%s" stands for the argument.
std::string FrameworkMessageText(FrameworkMessage id);
// Shows it through the program's reporter, the argument in place of "%s".
void ShowFrameworkMessage(FrameworkMessage id, MessageType type, const std::string& argument = {});
