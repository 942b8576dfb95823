// The layer table's steps that read a collection: they take its line pattern
// table, so that the layer table sits below the collections.

#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"

void CLayerTable::ResolveLinePatterns(CQVKCurves& collection)
{
    ResolveLinePatterns(collection.GetLinePatternTable());
}

bool CLayerTable::MergeLoadedLayers(const CLayerTable& loaded, CQVKCurves& collection)
{
    return MergeLoadedLayers(loaded, collection.GetLinePatternTable());
}
