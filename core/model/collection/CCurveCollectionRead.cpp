// Reading one entity in the record layout of the collection that holds it:
// the only part of the record format that needs the collection, kept apart so
// the format itself sits below the collection.
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"

#include <string>

bool CCurve::ReadFromMemFile(CMemFile& file, const CQVKCurves* collection, bool /*reload*/)
{
    const std::string version = collection ? collection->GetVersion() : std::string(CQVKCurves::kCurrentVersion);
    return ReadRecord(file, version) == RecordStatus::Ok;
}
