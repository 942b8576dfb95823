// The islands of the model's own region kind, the first entry of the island
// registry: apart from the registry, which sits below the region kind.
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"

std::vector<CCurve*> RegionIslands(CCurve& entity)
{
    std::vector<CCurve*> islands;
    if (const CRegionData* d = GetRegionData(entity))
        for (int i = 0; i < d->GetIslandCount(); ++i)
            islands.push_back(d->GetIsland(i));
    return islands;
}
