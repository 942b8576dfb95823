#pragma once
// The memory file of all model serialisation, and the string record in it.

#include "platform/base/MemFile.h"

#include <memory>
#include <string>

class CMioMemFile : public CMemFile {
public:
    explicit CMioMemFile(uint32_t growBytes = 1024) : CMemFile(growBytes) {}
    CMioMemFile(std::vector<uint8_t> buffer, uint32_t growBytes) : CMemFile(std::move(buffer), growBytes) {}

    // 1 when the contents go to a disk file: records then leave out their
    // in-memory-only members (undo and clipboard transfers keep them at 0).
    int32_t m_nFileForm = 0;

    bool CarriesMemoryFields() const override { return m_nFileForm == 0; }
};

// Registered for creation by class name only; no members of its own.
class CMioMemFile2 : public CMemFile {
public:
    explicit CMioMemFile2(uint32_t growBytes = 1024) : CMemFile(growBytes) {}
};

// Creation by class name ("CMioMemFile", "CMioMemFile2"); null for other names.
std::unique_ptr<CMemFile> CreateMemFileByClassName(const std::string& className);

// A string is a 32-bit length and that many Windows-1252 characters, no terminator.
// The text is UTF-8 in memory.
void WriteStringToMemFile(CMemFile& file, const std::string& text);

// Reads a string record; the text is cut at its first zero byte. A length larger
// than the bytes left is a format error: the file is marked failed, the bytes
// that are there are consumed and returned, and nothing is allocated for the rest.
std::string ReadStringFromMemFile(CMemFile& file);
// The same, false on a format error.
bool ReadStringFromMemFile(CMemFile& file, std::string& text);
