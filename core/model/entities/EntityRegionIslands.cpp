// The islands of the model's own region kind, read from its record.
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
