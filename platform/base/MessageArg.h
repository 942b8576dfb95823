#pragma once
// One argument of a formatted message: text, an integer or a real. Shared by the
// string table, which formats messages, and the reporter, which shows them.

#include <string>
#include <variant>

using MessageArg = std::variant<std::string, long long, double>;
