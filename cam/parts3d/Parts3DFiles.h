#pragma once
// The record files of the 3D parts (".p3d", ".p3ds"): read whole into memory
// and parsed there, written into memory and then to disk in one safe step, so
// that a failed read or write leaves the part and the file as they were.

#include <filesystem>
#include <functional>

class CMioMemFile;

// Reads path and hands it to read; a failure is reported with path (and, when
// read said nothing itself, as a damaged file that is not a kind).
bool ReadRecordFile(const std::filesystem::path& path, const std::function<bool(CMioMemFile&)>& read, const char* kind);
// Writes what write puts into a memory file to path, replacing it only when
// all was written; a failure is reported with path (what names the content).
bool WriteRecordFile(const std::filesystem::path& path, const std::function<bool(CMioMemFile&)>& write,
                     const char* what);
