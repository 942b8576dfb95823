#include "core/model/collection/KindCollectionOps.h"

#include <map>

namespace {
std::map<int16_t, std::unique_ptr<CKindCollectionOps>>& CollectionOpsRegistry()
{
    // Filled when the program starts (KindRegistration.cpp).
    static std::map<int16_t, std::unique_ptr<CKindCollectionOps>> registry;
    return registry;
}
}  // namespace

CKindCollectionOps& GetKindCollectionOps(int16_t kind)
{
    static CKindCollectionOps defaults;
    const auto it = CollectionOpsRegistry().find(kind);
    return it != CollectionOpsRegistry().end() && it->second ? *it->second : defaults;
}

std::unique_ptr<CKindCollectionOps> RegisterKindCollectionOps(int16_t kind, std::unique_ptr<CKindCollectionOps> ops)
{
    std::unique_ptr<CKindCollectionOps> previous = std::move(CollectionOpsRegistry()[kind]);
    CollectionOpsRegistry()[kind] = std::move(ops);
    return previous;
}

// Kinds without edges of their own add none and let the export go on.
bool CKindCollectionOps::AddToEdgeGraph(CCurve&, CEdgeGraph&, bool&) const
{
    return true;
}

// Kinds the part builder does not know are left out of the parts.
bool CKindCollectionOps::ConvertForParts(CCurve&, CQVKCurves&, CQVKCurves&, bool) const
{
    return false;
}
