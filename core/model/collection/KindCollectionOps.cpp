/*
 * Looks up the object that answers for an entity kind in one map built on first use, falling back
 * to one shared default object.
 */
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
    // A null entry counts as missing, since putting back a null previous object leaves its key
    // behind.
    return it != CollectionOpsRegistry().end() && it->second ? *it->second : defaults;
}

std::unique_ptr<CKindCollectionOps> RegisterKindCollectionOps(int16_t kind, std::unique_ptr<CKindCollectionOps> ops)
{
    std::unique_ptr<CKindCollectionOps> previous = std::move(CollectionOpsRegistry()[kind]);
    CollectionOpsRegistry()[kind] = std::move(ops);
    return previous;
}
