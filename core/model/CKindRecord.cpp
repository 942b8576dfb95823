#include "core/model/CKindRecord.h"

#include <map>

namespace {
std::map<int16_t, KindRecordFactory>& Registry()
{
    static std::map<int16_t, KindRecordFactory> registry;
    return registry;
}
}  // namespace

void RegisterKindRecord(int16_t kind, KindRecordFactory factory)
{
    Registry()[kind] = std::move(factory);
}

std::unique_ptr<CKindRecord> MakeRegisteredKindRecord(int16_t kind)
{
    const auto it = Registry().find(kind);
    if (it == Registry().end() || !it->second)
        return nullptr;
    return it->second();
}
