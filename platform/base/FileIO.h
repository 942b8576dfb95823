#pragma once
// Whole-file reading and safe writing.
//
// Every file the programs save goes through AtomicFileWriter (or WriteFileAtomic,
// its one-call form), so that a save either puts the whole new file in place or
// leaves the old one as it was:
// - a symbolic link is followed: the new file replaces the link's final target and
//   the link stays a link;
// - a read-only target is refused ("the file is read-only") and left untouched;
// - the bytes go to a temporary file in the target's folder whose name stays within
//   the folder's name length limit however long the target's name is; the writer
//   holds an exclusive lock (flock) on it from its creation to its rename;
// - temporaries that a killed save left for the same target (its temporary name
//   pattern, owned by this user, held by no live writer) are removed when the next
//   save of that target opens;
// - the target's permissions are kept (a new file gets 0644);
// - the file is flushed to disk, renamed over the target, and the folder is flushed
//   so the rename itself survives a power cut;
// - on any failure the temporary file is removed.
// A write past the file-size limit fails with "File too large" only when the
// program ignores SIGXFSZ (IgnoreFileSizeSignal); otherwise the signal ends it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// Streaming form: open on the target, write in pieces, then Commit or Discard.
//
//     AtomicFileWriter out;
//     if (!out.Open(path, &error)) ...            // refused or no temporary file
//     out.Write(bytes, n); out.Write(more, m);    // buffered; failures are kept
//     if (!out.Commit(&error)) ...                // old file untouched, temp removed
//
// Pieces of any size may be written: short ones (a line of a text format) are
// gathered in the writer's own buffer, so a caller needs no stdio stream or buffer
// of its own; a caller that wrote through fwrite calls Write instead and Commit in
// place of fclose and rename.
// Write never reports a failure it cannot: after the first failed write the
// writer stays failed, later writes do nothing, and Commit returns false with
// the first error. Destroying an open writer without Commit discards it. A
// writer can be moved (for instance into a context object) but not copied.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter& operator=(AtomicFileWriter&& other) noexcept;
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Resolves links, refuses a read-only target or a folder, and creates the
    // temporary file. False (and error) when the save cannot start; nothing on
    // disk has changed then. A writer already open is discarded first.
    bool Open(const std::filesystem::path& path, std::string* error = nullptr);
    // As Open, but the temporary file has a fixed name (no folder part) in the
    // target's folder, for files whose temporary name is a known convention. A
    // stale one left by an interrupted save is overwritten; while another
    // writer holds it (an exclusive lock on the open file) this save is refused.
    bool Open(const std::filesystem::path& path, const std::string& tempName, std::string* error = nullptr);

    // Appends bytes; false once any write has failed.
    bool Write(const void* data, std::size_t size);
    bool Write(const std::string& text) { return Write(text.data(), text.size()); }

    // Flushes, keeps the permissions, syncs, renames over the target and syncs the
    // folder. False (and error) when any step up to the rename failed, the writer
    // was never opened or a write failed; the old file is then untouched and the
    // temporary file removed. The writer is closed afterwards in every case.
    bool Commit(std::string* error = nullptr);

    // Drops what was written: the temporary file is removed, the target untouched.
    void Discard();

    bool IsOpen() const { return m_fd >= 0; }
    bool Failed() const { return !m_error.empty(); }
    // The first failure, empty while all went well.
    const std::string& GetError() const { return m_error; }
    // The file that Commit replaces: the path given, or the final target of its link.
    const std::filesystem::path& GetTarget() const { return m_target; }

private:
    bool FlushBuffer();
    void Fail(const std::string& what);
    void Close();
    // The first step of either Open: the writer still open is dropped and the
    // target resolved; false (refused) when it cannot be written.
    bool BeginOpen(const std::filesystem::path& path, std::string* error);
    // Keeps why the save cannot start; always false.
    bool Refuse(const std::string& why, std::string* error);
    // The temporary file is open: writes go to it.
    void Opened(int fd, std::filesystem::path temp);

    int m_fd = -1;
    std::filesystem::path m_target;
    std::filesystem::path m_temp;
    std::vector<uint8_t> m_buffer;
    std::string m_error;
};

// Writes the bytes through an AtomicFileWriter. On any failure path is left as it
// was, the temporary file is removed, error (when given) says why, and the result
// is false.
bool WriteFileAtomic(const std::filesystem::path& path, const void* data, std::size_t size,
                     std::string* error = nullptr);

// The file a save onto path replaces: path itself, or the final target of the
// chain of symbolic links it names (which may not exist yet).
std::filesystem::path ResolveWriteTarget(const std::filesystem::path& path);

// A name for a temporary file beside a file named fileName, of the form
// "." + fileName + suffix, with fileName cut (at a character boundary) so that the
// whole name fits in maxNameBytes.
std::string ShortTempName(const std::string& fileName, const std::string& suffix, std::size_t maxNameBytes);

// Removes the temporary files of the streaming Open for the target path (the file a
// save onto path replaces) that a save killed half-way left: files of this user
// named as Open names them for that target and locked by no live writer. Other
// files are never touched; a target whose name is cut for its temporaries shares
// them with the targets that begin alike. The number removed.
int RemoveStaleTemporaries(const std::filesystem::path& path);

// The longest file name (in bytes) the folder takes.
std::size_t MaxFileNameBytes(const std::filesystem::path& folder);

// Makes a write past the file-size limit fail with EFBIG instead of ending the
// program, so that savers report it and remove their temporary files. Called once
// at start-up by every program.
void IgnoreFileSizeSignal();

// Reads a whole regular file; false (and error) when it cannot be read, is not
// a regular file (a folder, a FIFO, a device) or is larger than maxSize. A FIFO
// is refused at once, never waited on; what is read is bounded by the file's
// length when it was opened.
bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string* error = nullptr,
                   uint64_t maxSize = UINT64_MAX);

// A whole regular file read as ReadWholeFile reads it, into memory of its own
// whose pages are handed back to the system from the start on as a reader
// moves through them (Release): the bytes already read are not held beside
// what was made of them.
class CReleasableFileBytes {
public:
    CReleasableFileBytes() = default;
    ~CReleasableFileBytes();
    CReleasableFileBytes(CReleasableFileBytes&& other) noexcept;
    CReleasableFileBytes& operator=(CReleasableFileBytes&& other) noexcept;
    CReleasableFileBytes(const CReleasableFileBytes&) = delete;
    CReleasableFileBytes& operator=(const CReleasableFileBytes&) = delete;

    // Refused as ReadWholeFile refuses; what was held before is dropped.
    bool Read(const std::filesystem::path& path, uint64_t maxSize, std::string* error = nullptr);
    const uint8_t* Data() const { return m_data; }
    uint64_t Size() const { return m_size; }
    // Hands back the whole pages below the offset, a step at a time; answers
    // the offset below which the bytes are gone (0 while none are).
    uint64_t Release(uint64_t offset);

    // The least a hand-back gives: each is a call to the system that empties
    // the address caches of every processor the program ran on, which at
    // some kilobytes a step costs a reader more than the bytes themselves.
    // A step of some megabytes keeps at most that much beside what the
    // reader made of the bytes, and a file smaller than one step is held
    // whole until the reader is done.
    static constexpr uint64_t kReleaseStep = uint64_t{8} << 20;

private:
    void Free();

    uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    std::size_t m_mapped = 0;
    uint64_t m_released = 0;
};

// The count bytes of a regular file from offset (fewer where it ends) and its
// length, refused as ReadWholeFile refuses: so that a reader can check a
// file's header, or an archive's end record, before it reads the whole file.
bool ReadFilePart(const std::filesystem::path& path, uint64_t offset, std::size_t count, std::vector<uint8_t>& out,
                  uint64_t* fileSize = nullptr, std::string* error = nullptr);
