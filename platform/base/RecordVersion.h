#pragma once
// The version text at the head of small records in memory files ("v1.00",
// "v1.01", ...). A reader knows the newest version it understands and refuses a
// record written by a newer program.

#include <string>
#include <string_view>

class CMemFile;

// Reads the version text of a record into version. False when the text is cut
// short (the file is then marked failed) or when it compares byte-wise greater
// than newest: the latter is reported to the user as message 64033 and leaves
// the file's failed mark alone.
bool ReadRecordVersion(CMemFile& file, std::string_view newest, std::string& version);

// Byte-wise comparison of two version texts, as the records compare them.
bool VersionIsNewer(std::string_view version, std::string_view than);
