/*
 * Keeps the factory in one static pointer, null at first, so a list asked for before installation
 * is reported on stderr and ends in abort.
 */
#include "core/model/entities/RegionIslandList.h"

#include <cstdio>
#include <cstdlib>

namespace {
RegionIslandListFactory g_islandListFactory = nullptr;
}  // namespace

void SetRegionIslandListFactory(RegionIslandListFactory factory)
{
    g_islandListFactory = factory;
}

std::unique_ptr<CRegionIslandList> MakeRegionIslandList()
{
    if (!g_islandListFactory) {
        std::fputs("no island list factory installed for regions\n", stderr);
        std::abort();
    }
    return g_islandListFactory();
}
