/*
 * Gives each document the next number from a counter that constructors only raise.
 */
#include "ui/views/CMyDocument.h"

#include <atomic>

namespace {
// Raised before use, so the first number is 1; atomic, so no two documents share one.
std::atomic<int> g_created{0};
}  // namespace

CMyDocument::CMyDocument() : m_number(++g_created)
{
    printArea.SetEmpty();
}

int CMyDocument::CreatedCount()
{
    return g_created;
}
