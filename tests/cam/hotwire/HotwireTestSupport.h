#pragma once
// What the hot-wire tests share: the program-wide options and unit set back to
// their defaults before each test, and helpers to read written files.

#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/Folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

class HotwireTest : public testing::Test {
protected:
    void SetUp() override
    {
        GetOptions() = COpzioni();
        GetUnitOfMeasure().SetCode(0);
        std::filesystem::create_directories(GetDataFolder());
    }
    void TearDown() override
    {
        GetOptions() = COpzioni();
        GetUnitOfMeasure().SetCode(0);
    }
};

// The lines of a text, split at "\n" (a final empty piece is dropped).
inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char ch : text) {
        if (ch == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += ch;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}
