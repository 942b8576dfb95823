#include "core/model/KindOps.h"

#include <map>

namespace {
std::map<int16_t, std::unique_ptr<CKindOps>>& OpsRegistry()
{
    static std::map<int16_t, std::unique_ptr<CKindOps>> registry;
    return registry;
}
}  // namespace

CKindOps& GetKindOps(int16_t kind)
{
    static CKindOps defaults;
    const auto it = OpsRegistry().find(kind);
    return it != OpsRegistry().end() && it->second ? *it->second : defaults;
}

std::unique_ptr<CKindOps> RegisterKindOps(int16_t kind, std::unique_ptr<CKindOps> ops)
{
    std::unique_ptr<CKindOps> previous = std::move(OpsRegistry()[kind]);
    OpsRegistry()[kind] = std::move(ops);
    return previous;
}
