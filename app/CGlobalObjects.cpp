/*
 * Registers the first holder constructed in a file-local pointer, which only that holder's
 * destructor clears, so a second never replaces it.
 */
#include "app/CGlobalObjects.h"

#include <cassert>

namespace {
CGlobalObjects* g_globalObjects = nullptr;
}  // namespace

CGlobalObjects::CGlobalObjects()
{
    assert(g_globalObjects == nullptr);
    if (g_globalObjects == nullptr)
        g_globalObjects = this;
}

CGlobalObjects::~CGlobalObjects()
{
    if (g_globalObjects == this)
        g_globalObjects = nullptr;
}

CGlobalObjects* GetGlobalObjects()
{
    return g_globalObjects;
}
