#pragma once
// The in-memory byte streams that minizip reads and writes through, and the
// bounded inflation of the entry it has open; shared by the one-entry images
// and the archives of several entries.

#include <cstddef>
#include <cstdint>
#include <vector>

#include <ioapi.h>
#include <unzip.h>

// A growable byte stream (writing) or a fixed block of bytes (reading).
struct ZipMemStream {
    std::vector<uint8_t>* bytes = nullptr;  // writing
    const uint8_t* data = nullptr;          // reading
    std::size_t size = 0;
    std::size_t pos = 0;
    bool writing = false;
    bool error = false;

    std::size_t Size() const { return writing ? bytes->size() : size; }
};

// The minizip I/O hooks over the stream, which must outlive the archive handle.
zlib_filefunc64_def ZipMemFuncs(ZipMemStream& stream);

// Inflates the entry open in uf (unzOpenCurrentFile not yet called) when its
// header states at most bound bytes; inflation stops as soon as the entry
// passes the size its header states, and a CRC mismatch fails. out changes
// only on success.
bool ZipReadCurrentEntry(unzFile uf, const unz_file_info64& info, uint64_t bound, std::vector<uint8_t>& out);
