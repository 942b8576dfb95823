/*
 * Runs the script through node, captures what it prints and picks the named fields out by text
 * search, with no JSON library. Fields that are not found leave their defaults, and a result
 * without lines is turned into an unread entry, so a failed run shows up in the same place as
 * unread code.
 */
#pragma once
// The independent G-code readers (npm gcode-parser and gcode-toolpath, run by
// tests/data/gcode/replay.js): what they read of a written file.

#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// What the independent G-code readers found in a file.
struct Replay {
    int lines = 0;
    std::vector<std::string> unread;
    std::vector<std::pair<double, double>> left, right;
};

// Reads the little JSON that replay.js prints: numbers, strings and arrays only.
inline Replay ReadReplay(const std::filesystem::path& file, const std::string& axes = "X Y A Z")
{
    // Error output is merged in, so that a message from node or the shell reaches the unread entry
    // below.
    const std::string out = CommandOutput("node '" + (TestDataFolder() / "gcode" / "replay.js").string() + "' '" +
                                          file.string() + "' " + axes + " 2>&1");
    Replay r;
    const auto field = [&](const std::string& name) {
        const std::size_t at = out.find("\"" + name + "\":");
        // Skips two quotes and the colon: for "lines" found at 0 the value starts at 5 + 3 = 8.
        return at == std::string::npos ? std::string::npos : at + name.size() + 3;
    };
    if (const std::size_t at = field("lines"); at != std::string::npos)
        r.lines = std::stoi(out.substr(at));
    if (const std::size_t at = field("unread"); at != std::string::npos && out[at + 1] != ']')
        r.unread.push_back(out.substr(at, out.find(']', at) - at));
    for (auto [name, list] : {std::pair{"left", &r.left}, std::pair{"right", &r.right}}) {
        std::size_t at = field(name);
        if (at == std::string::npos)
            continue;
        const std::size_t end = out.find("]]", at);
        std::string body = out.substr(at, end == std::string::npos ? 0 : end - at + 2);
        // Brackets and commas become spaces, so [[1,2],[3,4]] reads as the pairs (1, 2) and (3,
        // 4).
        for (char& ch : body)
            if (ch == '[' || ch == ']' || ch == ',')
                ch = ' ';
        std::istringstream in(body);
        double x = 0, y = 0;
        while (in >> x >> y)
            list->push_back({x, y});
    }
    if (r.lines == 0)
        r.unread.push_back(out);
    return r;
}

inline bool HaveGCodeReaders()
{
    return std::system("command -v node >/dev/null 2>&1") == 0 &&
           std::filesystem::exists(TestDataFolder() / "gcode" / "node_modules" / "gcode-toolpath");
}
