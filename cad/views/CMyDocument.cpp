#include "cad/views/CMyDocument.h"

#include "core/settings/IniFilePath.h"

#include <atomic>

namespace {
std::atomic<int> g_created{0};
}  // namespace

CMyDocument::CMyDocument() : m_number(++g_created)
{
    printArea.SetEmpty();
    // Every document prints its tiles with the stored advanced settings.
    tiling = ReadTilingSettings(IniFilePath());
}

int CMyDocument::CreatedCount()
{
    return g_created;
}
