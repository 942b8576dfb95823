#pragma once
// The keywords the engine knows: the starter table, the keywords of later
// commands and the built-in actions.
#include "cad/commands/CommandKeywords.h"
#include <string>
#include <vector>
inline std::vector<std::string> RegisteredKeywords()
{
    std::vector<std::string> k;
    for (const auto& r : KeywordStarters())
        k.push_back(r.keyword);
    for (const auto& r : LaterKeywords())
        k.push_back(r.keyword);
    for (const char* s :
         {"HELP",  "AI_SELNONE", "AI_SELLAST",  "AI_SELINV", "AI_SELALL", "AI_SELALL_AL", "U",
          "REDO",  "DELXLINE",   "SELMODE0",    "SELMODE1",  "REGEN",     "MULTIPLE",     "ENDP",
          "VER",   "MID",        "INT",         "CEN",       "QUA",       "TAN",          "PER",
          "NEA",   "NON",        "APPINT",      "EXTE",      "PAR",       "TT",           "GRID",
          "ORTHO", "POLAR",      "SMART_POLAR", "RAS",       "MIRRTEXT",  "QTEXT",        "FULL_UNDO_SCRIPT"})
        k.push_back(s);
    return k;
}
inline bool FindCommand(const std::string& kw)
{
    for (const auto& k : RegisteredKeywords())
        if (k == kw)
            return true;
    return false;
}
