#include "core/model/parts/KindPartsOps.h"

#include <map>

namespace {
std::map<int16_t, std::unique_ptr<CKindPartsOps>>& PartsOpsRegistry()
{
    // Filled when the program starts (KindRegistration.cpp).
    static std::map<int16_t, std::unique_ptr<CKindPartsOps>> registry;
    return registry;
}
}  // namespace

CKindPartsOps& GetKindPartsOps(int16_t kind)
{
    static CKindPartsOps defaults;
    const auto it = PartsOpsRegistry().find(kind);
    return it != PartsOpsRegistry().end() && it->second ? *it->second : defaults;
}

std::unique_ptr<CKindPartsOps> RegisterKindPartsOps(int16_t kind, std::unique_ptr<CKindPartsOps> ops)
{
    std::unique_ptr<CKindPartsOps> previous = std::move(PartsOpsRegistry()[kind]);
    PartsOpsRegistry()[kind] = std::move(ops);
    return previous;
}

// Kinds the part builder does not know are left out of the parts.
bool CKindPartsOps::ConvertForParts(CCurve&, CQVKCurves&, CQVKCurves&, bool) const
{
    return false;
}

// Kinds without edges of their own add none and let the export go on.
bool CKindPartsOps::AddToEdgeGraph(CCurve&, CEdgeGraph&, bool&) const
{
    return true;
}
