/*
 * Keeps one program-wide link pointer, which it never deletes; installing swaps it.
 */
#include "ui/views/previews/CadProgramPort.h"

#include <utility>

namespace {
ICadProgramLink* g_link = nullptr;
}  // namespace

ICadProgramLink* SetCadProgramLink(ICadProgramLink* link)
{
    return std::exchange(g_link, link);
}

ICadProgramLink* GetCadProgramLink()
{
    return g_link;
}
