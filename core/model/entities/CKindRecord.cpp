/*
 * Keeps one record factory per kind number in a map shared by registration and lookup.
 */
#include "core/model/entities/CKindRecord.h"

#include <map>

namespace {
// The local static is built on first use, so registrations made during program start find it ready
// in whatever order they run.
std::map<int16_t, KindRecordFactory>& Registry()
{
    // Filled when the program starts (KindRegistration.cpp).
    static std::map<int16_t, KindRecordFactory> registry;
    return registry;
}

}  // namespace

KindRecordFactory RegisterKindRecord(int16_t kind, KindRecordFactory factory)
{
    KindRecordFactory previous = std::move(Registry()[kind]);
    Registry()[kind] = std::move(factory);
    return previous;
}

std::unique_ptr<CKindRecord> MakeRegisteredKindRecord(int16_t kind)
{
    const auto it = Registry().find(kind);
    if (it == Registry().end() || !it->second)
        return nullptr;
    return it->second();
}
