/*
 * Copies a symbol and moves it to and from a memory file as a version string, its entities and, on
 * request, its name.
 */
#include "core/model/styles/CSymbol.h"

#include "core/geometry/CMioMemFile.h"
#include "core/geometry/RecordVersion.h"

namespace {
constexpr const char* kSymbolVersion = "v1.00";
}  // namespace

void CSymbol::Copy(const CSymbol& other)
{
    if (this == &other)
        return;
    name = other.name;
    // The stored form is the one deep copy that takes the tables along.
    CMioMemFile buffer;
    other.curves.WriteToMemFile(buffer, false, false);
    // Writing leaves the position at the end of the buffer, so it has to go back before the
    // entities can be read.
    buffer.SeekToBegin();
    curves.ReadFromMemFile(buffer, false, true, false, false);
}

bool CSymbol::Read(CMemFile& file, bool withName)
{
    std::string version;
    if (!ReadRecordVersion(file, kSymbolVersion, version))
        return false;
    // Entities come before the name, as Write stores them; if this fails, the old name is still in
    // place.
    if (!curves.ReadFromMemFile(file, true, true, false, false))
        return false;
    if (withName && !ReadStringFromMemFile(file, name))
        return false;
    return true;
}

bool CSymbol::Write(CMemFile& file, bool withName) const
{
    WriteStringToMemFile(file, kSymbolVersion);
    curves.WriteToMemFile(file, false, false);
    if (withName)
        WriteStringToMemFile(file, name);
    return true;
}
