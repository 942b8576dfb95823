#pragma once
// ZIP archives of several named entries: part files and other bundles of a few
// files saved as one. Entry names are bare file names (no folder part); a
// writer refuses any other name and a reader never extracts one, so that an
// archive from outside cannot place a file beyond the folder it is extracted to.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// True for a bare file name: not empty, no "..", no separator ('/', '\\'), no
// drive (':') and no control character; so never absolute either.
bool IsBareZipEntryName(const std::string& name);

// Builds an archive in memory, entry by entry, then saves it whole.
class CZipArchiveWriter {
public:
    CZipArchiveWriter();
    ~CZipArchiveWriter();
    CZipArchiveWriter(const CZipArchiveWriter&) = delete;
    CZipArchiveWriter& operator=(const CZipArchiveWriter&) = delete;

    // Adds the bytes (deflated) as the entry name; false for a name that is not
    // bare, one already added, or a failure of the writer (which then stays
    // failed).
    bool Add(const std::string& name, const uint8_t* data, std::size_t size);
    bool Add(const std::string& name, const std::vector<uint8_t>& data) { return Add(name, data.data(), data.size()); }
    bool Add(const std::string& name, const std::string& text)
    {
        return Add(name, reinterpret_cast<const uint8_t*>(text.data()), text.size());
    }

    // Closes the archive and answers its bytes; nothing after a failure. The
    // writer takes no more entries afterwards.
    std::optional<std::vector<uint8_t>> Finish();
    // Finish, then writes the archive to path through the safe file writing
    // (a temporary file renamed over the target). False (and error) on any
    // failure; path is then left as it was.
    bool Save(const std::filesystem::path& path, std::string* error = nullptr);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// One entry as the archive lists it.
struct ZipEntryInfo {
    std::string name;   // as stored, bare or not
    uint64_t size = 0;  // inflated, as its header states
    uint64_t storedSize = 0;
};

// Reads an archive held in memory (its own copy of the bytes).
class CZipArchiveReader {
public:
    ~CZipArchiveReader();
    CZipArchiveReader(CZipArchiveReader&& other) noexcept;
    CZipArchiveReader& operator=(CZipArchiveReader&& other) noexcept;
    CZipArchiveReader(const CZipArchiveReader&) = delete;
    CZipArchiveReader& operator=(const CZipArchiveReader&) = delete;

    // Nothing when the bytes are no archive or its list of entries is damaged.
    static std::optional<CZipArchiveReader> Open(std::vector<uint8_t> bytes);
    // Reads the file first: nothing when it cannot be read, is larger than
    // maxFileSize, or is no archive (error says which).
    static std::optional<CZipArchiveReader> OpenFile(const std::filesystem::path& path, uint64_t maxFileSize,
                                                     std::string* error = nullptr);

    // Every entry in the archive's order, whatever its name.
    const std::vector<ZipEntryInfo>& Entries() const;
    bool Contains(const std::string& name) const;

    // The inflated bytes of the first entry called name; nothing for a name that
    // is not bare, no such entry, an entry that states or inflates to more than
    // maxSize bytes, or damaged data (bad CRC, truncated).
    std::optional<std::vector<uint8_t>> Extract(const std::string& name, uint64_t maxSize) const;
    // Extract, then writes the bytes to folder / name through the safe file
    // writing. False (and error) on any failure; nothing is written then.
    bool ExtractTo(const std::string& name, const std::filesystem::path& folder, uint64_t maxSize,
                   std::string* error = nullptr) const;

private:
    struct Impl;
    explicit CZipArchiveReader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};
