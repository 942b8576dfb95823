/*
 * Writes and reads ZIP archives held in memory, using minizip over a ZipMemStream. The writer
 * keeps one archive open from its constructor on: Add deflates entries into it, and Finish, which
 * Save calls, closes it and hands the bytes over, after which the writer is used up. The reader
 * walks the list of entries once in Open and remembers each entry's position; every Extract then
 * opens its own handle over the same bytes and jumps there. Extracted data passes through
 * ZipReadCurrentEntry, which enforces the size bound.
 */
#include "platform/base/ZipArchive.h"

#include <set>
#include <zip.h>

#include "platform/base/FileIO.h"
#include "platform/base/ZipMemIo.h"

// ".." is refused anywhere in the name, so "a..b" fails as well.
bool IsBareZipEntryName(const std::string& name)
{
    if (name.empty() || name.find("..") != std::string::npos)
        return false;
    // The cast matters for UTF-8 names: where char is signed, bytes from 0x80 up would be negative
    // and count as control characters. A zero byte is refused too; it would cut the name short
    // when Add passes it on as a C string.
    for (const char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            return false;
    return true;
}

// ---- writing ----

struct CZipArchiveWriter::Impl {
    std::vector<uint8_t> bytes;
    // Points at bytes, and funcs points at this stream in turn, so an Impl must stay at its
    // address while the archive is open.
    ZipMemStream stream;
    zlib_filefunc64_def funcs{};
    zipFile zf = nullptr;
    std::set<std::string> names;
    // Once set it stays set: later Adds are refused and Finish answers nothing.
    bool failed = false;
};

CZipArchiveWriter::CZipArchiveWriter() : m_impl(std::make_unique<Impl>())
{
    Impl& m = *m_impl;
    m.stream.bytes = &m.bytes;
    m.stream.writing = true;
    m.funcs = ZipMemFuncs(m.stream);
    m.zf = zipOpen2_64("memory", APPEND_STATUS_CREATE, nullptr, &m.funcs);
    m.failed = m.zf == nullptr;
}

CZipArchiveWriter::~CZipArchiveWriter()
{
    // Only an archive that was never finished is still open here; Finish clears zf, so it is not
    // closed twice.
    if (m_impl->zf != nullptr)
        zipClose(m_impl->zf, nullptr);
}

bool CZipArchiveWriter::Add(const std::string& name, const uint8_t* data, std::size_t size)
{
    Impl& m = *m_impl;
    // A refused name or a duplicate leaves the writer usable, since nothing has been written yet.
    if (m.failed || m.zf == nullptr || !IsBareZipEntryName(name) || m.names.count(name) != 0)
        return false;
    // Left zeroed, so the time of saving does not enter the archive.
    zip_fileinfo info{};
    bool ok = zipOpenNewFileInZip64(m.zf, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                    Z_DEFAULT_COMPRESSION, size >= 0xffffffffu ? 1 : 0) == ZIP_OK;
    // minizip takes the length as an unsigned int, so large data must go in pieces: 2.5 MiB is
    // written as 1, 1 and 0.5 MiB. Empty data skips the loop and gives an empty entry.
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t done = 0; ok && done < size;) {
        const std::size_t n = std::min(kChunk, size - done);
        ok = zipWriteInFileInZip(m.zf, data + done, static_cast<unsigned>(n)) == ZIP_OK;
        done += n;
    }
    if (ok)
        ok = zipCloseFileInZip(m.zf) == ZIP_OK;
    // A failure at this point may leave half an entry in the stream, so the whole archive is given
    // up, not just this entry.
    if (!ok || m.stream.error) {
        m.failed = true;
        return false;
    }
    m.names.insert(name);
    return true;
}

std::optional<std::vector<uint8_t>> CZipArchiveWriter::Finish()
{
    Impl& m = *m_impl;
    if (m.zf == nullptr)
        return std::nullopt;
    // Closing writes the list of entries and the end record, without which the bytes are no
    // readable archive. It is done even after a failed Add, to release the handle.
    const bool closed = zipClose(m.zf, nullptr) == ZIP_OK;
    m.zf = nullptr;
    if (!closed || m.failed || m.stream.error) {
        m.failed = true;
        return std::nullopt;
    }
    return std::move(m.bytes);
}

bool CZipArchiveWriter::Save(const std::filesystem::path& path, std::string* error)
{
    // Because this uses up the writer, a Save after Finish or after another Save fails.
    const std::optional<std::vector<uint8_t>> bytes = Finish();
    if (!bytes) {
        if (error != nullptr)
            *error = "the archive could not be built";
        return false;
    }
    return WriteFileAtomic(path, bytes->data(), bytes->size(), error);
}

// ---- reading ----

struct CZipArchiveReader::Impl {
    std::vector<uint8_t> bytes;
    std::vector<ZipEntryInfo> entries;
    // Runs parallel to entries: the same index means the same entry.
    std::vector<unz64_file_pos> positions;
};

CZipArchiveReader::CZipArchiveReader(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// The destructor and the moves are defaulted here because unique_ptr needs the complete Impl to
// delete it. A moved-from reader has no Impl and may only be assigned to or destroyed.
CZipArchiveReader::~CZipArchiveReader() = default;
CZipArchiveReader::CZipArchiveReader(CZipArchiveReader&& other) noexcept = default;
CZipArchiveReader& CZipArchiveReader::operator=(CZipArchiveReader&& other) noexcept = default;

namespace {

// An open minizip handle over bytes in memory, closed on leaving.
class CUnzipHandle {
public:
    // Borrows the bytes: the vector must outlive the handle and must not change meanwhile. Get
    // answers null when minizip finds no archive in them.
    CUnzipHandle(const std::vector<uint8_t>& bytes)
    {
        m_stream.data = bytes.data();
        m_stream.size = bytes.size();
        m_funcs = ZipMemFuncs(m_stream);
        m_uf = unzOpen2_64("memory", &m_funcs);
    }
    ~CUnzipHandle()
    {
        if (m_uf != nullptr)
            unzClose(m_uf);
    }
    // A copy would close m_uf twice, and its m_funcs would still point at the other object's
    // m_stream.
    CUnzipHandle(const CUnzipHandle&) = delete;
    CUnzipHandle& operator=(const CUnzipHandle&) = delete;
    unzFile Get() const { return m_uf; }

private:
    ZipMemStream m_stream;
    zlib_filefunc64_def m_funcs{};
    unzFile m_uf = nullptr;
};

// Longer names are not bare names of any file this program reads.
constexpr std::size_t kMaxEntryName = 1024;

}  // namespace

std::optional<CZipArchiveReader> CZipArchiveReader::Open(std::vector<uint8_t> bytes)
{
    auto impl = std::make_unique<Impl>();
    // Moved to their final place before the handle takes a pointer to them.
    impl->bytes = std::move(bytes);
    CUnzipHandle handle(impl->bytes);
    unzFile uf = handle.Get();
    if (uf == nullptr)
        return std::nullopt;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(uf, &global) != UNZ_OK)
        return std::nullopt;
    int status = unzGoToFirstFile(uf);
    // An empty archive has no first entry; any other failure is damage.
    if (global.number_entry == 0 && status == UNZ_END_OF_LIST_OF_FILE)
        return CZipArchiveReader(std::move(impl));
    while (status == UNZ_OK) {
        unz_file_info64 info{};
        // One byte more than the longest name kept, so that a name of exactly kMaxEntryName bytes
        // still fits with its terminating zero.
        std::vector<char> name(kMaxEntryName + 1, '\0');
        if (unzGetCurrentFileInfo64(uf, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0) !=
            UNZ_OK)
            return std::nullopt;
        unz64_file_pos pos{};
        if (unzGetFilePos64(uf, &pos) != UNZ_OK)
            return std::nullopt;
        ZipEntryInfo entry;
        const std::size_t length = std::min<std::size_t>(info.size_filename, kMaxEntryName);
        entry.name.assign(name.data(), length);
        // A cut name is kept unusable: it cannot be asked for by its full name.
        if (info.size_filename > kMaxEntryName)
            entry.name += '/';
        entry.size = info.uncompressed_size;
        entry.storedSize = info.compressed_size;
        impl->entries.push_back(std::move(entry));
        impl->positions.push_back(pos);
        status = unzGoToNextFile(uf);
    }
    // The walk must end at the end of the list and have met as many entries as the archive states;
    // otherwise the list is damaged.
    if (status != UNZ_END_OF_LIST_OF_FILE || impl->entries.size() != global.number_entry)
        return std::nullopt;
    return CZipArchiveReader(std::move(impl));
}

std::optional<CZipArchiveReader> CZipArchiveReader::OpenFile(const std::filesystem::path& path, uint64_t maxFileSize,
                                                             std::string* error)
{
    std::vector<uint8_t> bytes;
    // ReadWholeFile reports its own failure through error; the text below covers only bytes that
    // were read but do not open.
    if (!ReadWholeFile(path, bytes, error, maxFileSize))
        return std::nullopt;
    std::optional<CZipArchiveReader> reader = Open(std::move(bytes));
    if (!reader && error != nullptr)
        *error = "not a ZIP archive or a damaged one";
    return reader;
}

const std::vector<ZipEntryInfo>& CZipArchiveReader::Entries() const
{
    return m_impl->entries;
}

// Compares exactly, case included. It can be true for a name such as "dir/a", which Extract
// refuses.
bool CZipArchiveReader::Contains(const std::string& name) const
{
    for (const ZipEntryInfo& entry : m_impl->entries)
        if (entry.name == name)
            return true;
    return false;
}

std::optional<std::vector<uint8_t>> CZipArchiveReader::Extract(const std::string& name, uint64_t maxSize) const
{
    if (!IsBareZipEntryName(name))
        return std::nullopt;
    // The first match wins when an archive lists a name twice.
    std::size_t index = 0;
    while (index < m_impl->entries.size() && m_impl->entries[index].name != name)
        ++index;
    if (index == m_impl->entries.size())
        return std::nullopt;
    // A handle for each call keeps minizip's current position out of the reader, so one extraction
    // does not disturb another.
    CUnzipHandle handle(m_impl->bytes);
    unzFile uf = handle.Get();
    if (uf == nullptr)
        return std::nullopt;
    unz64_file_pos pos = m_impl->positions[index];
    if (unzGoToFilePos64(uf, &pos) != UNZ_OK)
        return std::nullopt;
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(uf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return std::nullopt;
    std::vector<uint8_t> out;
    if (!ZipReadCurrentEntry(uf, info, maxSize, out))
        return std::nullopt;
    return out;
}

bool CZipArchiveReader::ExtractTo(const std::string& name, const std::filesystem::path& folder, uint64_t maxSize,
                                  std::string* error) const
{
    // Must come before the path is joined: it refuses names with folder parts, so folder / name
    // cannot lead out of folder.
    const std::optional<std::vector<uint8_t>> bytes = Extract(name, maxSize);
    if (!bytes) {
        if (error != nullptr)
            *error = "entry \"" + name + "\" missing, refused or damaged";
        return false;
    }
    return WriteFileAtomic(folder / name, bytes->data(), bytes->size(), error);
}
