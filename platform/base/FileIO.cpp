#include "platform/base/FileIO.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

namespace {

// Writes are gathered into pieces of this size before they reach the file.
constexpr std::size_t kWriteBufferSize = 64 * 1024;
// Links followed before a chain counts as a loop (the kernel's own limit).
constexpr int kMaxLinkDepth = 40;
// Appended to the temporary file's name; mkstemp fills the X's.
constexpr const char* kTempSuffix = ".XXXXXX";
// Tries at a temporary file before a save gives up on it.
constexpr int kOpenAttempts = 8;

void SetError(std::string* error, const std::string& what)
{
    if (error != nullptr)
        *error = what;
}

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

std::filesystem::path FolderOf(const std::filesystem::path& path)
{
    return path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
}

std::size_t MaxNameBytes(const std::filesystem::path& folder)
{
    errno = 0;
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (limit > 0 && limit < NAME_MAX)
        return static_cast<std::size_t>(limit);
    return NAME_MAX;
}

bool WriteAll(int fd, const uint8_t* p, std::size_t size, int& err)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            err = errno;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Whether the one who saves may not change the file. The owner bit counts even
// for a user who could override it: a file made read-only stays so for everyone.
bool IsReadOnly(const std::filesystem::path& path, const struct stat& st)
{
    const uid_t me = ::geteuid();
    if ((me == 0 || me == st.st_uid) && (st.st_mode & S_IWUSR) == 0)
        return true;
    return ::access(path.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS);
}

// Refuses a target that a save must not replace; empty when it may go ahead.
std::string CheckTarget(const std::filesystem::path& target, struct stat* found)
{
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return {};
        return ErrnoText(errno);
    }
    if (found != nullptr)
        *found = st;
    if (S_ISDIR(st.st_mode))
        return ErrnoText(EISDIR);
    if (!S_ISREG(st.st_mode))
        return "not a regular file";
    if (IsReadOnly(target, st))
        return "the file is read-only";
    return {};
}

// Whether fd is still the file named path: a temporary that a sweep (see
// RemoveStaleTemporaries) took away, or one that another writer's commit renamed
// between our open and our lock, is not ours to write.
bool StillNamed(int fd, const std::filesystem::path& path)
{
    struct stat open {};
    struct stat named {};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
           open.st_ino == named.st_ino;
}

// Takes the writer's lock on its open temporary; false when another writer holds
// it. A file system without locks gives no lock and no refusal: the save goes on,
// and sweeps there leave every temporary alone (they cannot lock it either).
bool LockTemporary(int fd, int& err)
{
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        err = errno;
        return errno != EWOULDBLOCK;
    }
    return true;
}

// Whether name is one of the temporary names that Open gives for a target whose
// temporaries start with prefix: the prefix and the six characters mkstemp picks.
bool IsTemporaryName(const std::string& name, const std::string& prefix)
{
    constexpr std::size_t kRandom = 6;
    if (name.size() != prefix.size() + kRandom || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::filesystem::path ResolveWriteTarget(const std::filesystem::path& path)
{
    std::filesystem::path current = path;
    for (int depth = 0; depth < kMaxLinkDepth; ++depth) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::error_code ec;
        const std::filesystem::path link = std::filesystem::read_symlink(current, ec);
        if (ec)
            return current;
        current = link.is_absolute() ? link : current.parent_path() / link;
    }
    // A loop: the rename onto it fails as the open through it would.
    return current;
}

std::string ShortTempName(const std::string& fileName, const std::string& suffix, std::size_t maxNameBytes)
{
    const std::size_t room = maxNameBytes > suffix.size() + 1 ? maxNameBytes - suffix.size() - 1 : 0;
    std::size_t keep = std::min(room, fileName.size());
    // Never end on half a UTF-8 character.
    while (keep > 0 && keep < fileName.size() && (static_cast<unsigned char>(fileName[keep]) & 0xC0) == 0x80)
        --keep;
    std::string name(1, '.');
    name.append(fileName, 0, keep).append(suffix);
    return name;
}

std::size_t MaxFileNameBytes(const std::filesystem::path& folder)
{
    return MaxNameBytes(folder);
}

int RemoveStaleTemporaries(const std::filesystem::path& path)
{
    const std::filesystem::path target = ResolveWriteTarget(path);
    const std::filesystem::path folder = FolderOf(target);
    std::string prefix = ShortTempName(target.filename().string(), kTempSuffix, MaxNameBytes(folder));
    prefix.resize(prefix.size() - std::strlen(kTempSuffix) + 1);  // up to the dot before the X's
    const uid_t me = ::geteuid();
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path found = it->path();
        if (!IsTemporaryName(found.filename().string(), prefix))
            continue;
        const int fd = ::open(found.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Only our own regular files, and only while nobody holds them: a
        // live save keeps its temporary locked until the rename.
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == me && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            StillNamed(fd, found) && ::unlink(found.c_str()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}

AtomicFileWriter::~AtomicFileWriter()
{
    Discard();
}

AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_target(std::move(other.m_target)), m_temp(std::move(other.m_temp)),
      m_buffer(std::move(other.m_buffer)), m_error(std::move(other.m_error))
{
}

AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&& other) noexcept
{
    if (this != &other) {
        Discard();
        m_fd = std::exchange(other.m_fd, -1);
        m_target = std::move(other.m_target);
        m_temp = std::move(other.m_temp);
        m_buffer = std::move(other.m_buffer);
        m_error = std::move(other.m_error);
    }
    return *this;
}

void AtomicFileWriter::Fail(const std::string& what)
{
    if (m_error.empty())
        m_error = what.empty() ? "write failed" : what;
}

void AtomicFileWriter::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_buffer.clear();
}

void AtomicFileWriter::Discard()
{
    const bool wasOpen = m_fd >= 0;
    Close();
    if (wasOpen && !m_temp.empty())
        ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool AtomicFileWriter::Refuse(const std::string& why, std::string* error)
{
    m_error = why;
    SetError(error, m_error);
    return false;
}

bool AtomicFileWriter::BeginOpen(const std::filesystem::path& path, std::string* error)
{
    Discard();
    m_error.clear();
    m_target = ResolveWriteTarget(path);
    const std::string refused = CheckTarget(m_target, nullptr);
    return refused.empty() || Refuse(refused, error);
}

void AtomicFileWriter::Opened(int fd, std::filesystem::path temp)
{
    m_fd = fd;
    m_temp = std::move(temp);
    m_buffer.reserve(kWriteBufferSize);
}

bool AtomicFileWriter::Open(const std::filesystem::path& path, std::string* error)
{
    if (!BeginOpen(path, error))
        return false;
    RemoveStaleTemporaries(m_target);
    const std::filesystem::path folder = FolderOf(m_target);
    const std::string name = ShortTempName(m_target.filename().string(), kTempSuffix, MaxNameBytes(folder));
    for (int attempt = 1;; ++attempt) {
        std::string tmpl = (folder / name).string();
        const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
        if (fd < 0)
            return Refuse(ErrnoText(errno), error);
        // Locked at once: a file of this name that nobody holds is a dead save's.
        int err = 0;
        if (LockTemporary(fd, err) && StillNamed(fd, tmpl)) {
            Opened(fd, tmpl);
            return true;
        }
        // Another save's sweep took it between our create and our lock; that
        // sweep removes it.
        ::close(fd);
        if (attempt == kOpenAttempts)
            return Refuse("the temporary file was taken away", error);
    }
}

bool AtomicFileWriter::Open(const std::filesystem::path& path, const std::string& tempName, std::string* error)
{
    if (!BeginOpen(path, error))
        return false;
    if (tempName.empty() || tempName.find('/') != std::string::npos || tempName == "." || tempName == ".." ||
        tempName == m_target.filename().string())
        return Refuse("invalid temporary file name", error);
    RemoveStaleTemporaries(m_target);
    std::filesystem::path temp = FolderOf(m_target) / tempName;
    for (int attempt = 1;; ++attempt) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0)
            return Refuse(ErrnoText(errno), error);
        int err = 0;
        if (!LockTemporary(fd, err)) {
            ::close(fd);
            return Refuse("the temporary file is in use", error);
        }
        // Another writer may have committed (renamed) the file we opened before
        // we got its lock: truncating it then would empty its target. Truncated
        // only once it is ours and still the temporary: another writer's file
        // stays whole.
        if (!StillNamed(fd, temp)) {
            ::close(fd);
            if (attempt == kOpenAttempts)
                return Refuse("the temporary file is in use", error);
            continue;
        }
        if (::ftruncate(fd, 0) != 0) {
            const std::string why = ErrnoText(errno);
            ::close(fd);
            return Refuse(why, error);
        }
        Opened(fd, std::move(temp));
        return true;
    }
}

bool AtomicFileWriter::FlushBuffer()
{
    if (m_buffer.empty())
        return true;
    int err = 0;
    const bool ok = WriteAll(m_fd, m_buffer.data(), m_buffer.size(), err);
    m_buffer.clear();
    if (!ok)
        Fail(ErrnoText(err));
    return ok;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size)
{
    if (m_fd < 0) {
        Fail("the file is not open for writing");
        return false;
    }
    if (Failed())
        return false;
    const auto* p = static_cast<const uint8_t*>(data);
    if (m_buffer.size() + size <= kWriteBufferSize) {
        m_buffer.insert(m_buffer.end(), p, p + size);
        return true;
    }
    if (!FlushBuffer())
        return false;
    if (size < kWriteBufferSize) {
        m_buffer.insert(m_buffer.end(), p, p + size);
        return true;
    }
    int err = 0;
    if (!WriteAll(m_fd, p, size, err)) {
        Fail(ErrnoText(err));
        return false;
    }
    return true;
}

bool AtomicFileWriter::Commit(std::string* error)
{
    // Removes the temporary file (closing it first when still open) and reports.
    auto fail = [&](const std::string& what) {
        Fail(what);
        Close();
        if (!m_temp.empty())
            ::unlink(m_temp.c_str());
        m_temp.clear();
        SetError(error, m_error);
        return false;
    };
    if (m_fd < 0)
        return fail("the file is not open for writing");
    if (Failed() || !FlushBuffer())
        return fail(m_error);
    // The target may have changed since Open: look again, and keep what it has now.
    struct stat st {};
    if (const std::string refused = CheckTarget(m_target, &st); !refused.empty())
        return fail(refused);
    if (st.st_mode != 0) {
        // Only a privileged saver can give the file back to its owner; the mode
        // set after it restores the bits a change of owner clears.
        [[maybe_unused]] const int owned = ::fchown(m_fd, st.st_uid, st.st_gid);
        ::fchmod(m_fd, st.st_mode & 07777);
    } else {
        ::fchmod(m_fd, 0644);
    }
    if (::fsync(m_fd) != 0)
        return fail(ErrnoText(errno));
    // The lock stays on the temporary until it has its final name: a sweep by
    // another save must never take a finished file just before the rename. A
    // second descriptor of the same open file keeps it while the first one is
    // closed (and reports what only the close reports).
    const int held = ::dup(m_fd);
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        const int closeError = errno;
        if (held >= 0)
            ::close(held);
        return fail(ErrnoText(closeError));
    }
    const bool renamed = ::rename(m_temp.c_str(), m_target.c_str()) == 0;
    const int renameError = errno;
    if (held >= 0)
        ::close(held);
    if (!renamed)
        return fail(ErrnoText(renameError));
    m_temp.clear();
    m_buffer.clear();
    // The new name must reach the disk too. Best effort: the file is in place
    // already, and some file systems cannot sync a folder.
    const int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool WriteFileAtomic(const std::filesystem::path& path, const void* data, std::size_t size, std::string* error)
{
    AtomicFileWriter out;
    if (!out.Open(path, error))
        return false;
    out.Write(data, size);
    return out.Commit(error);
}

namespace {

// Opens a file for reading when it is a regular file, without waiting on a
// FIFO that has no writer; -1 (and error) otherwise. size receives its length.
int OpenRegularFile(const std::filesystem::path& path, uint64_t& size, std::string* error)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        SetError(error, ErrnoText(errno));
        return -1;
    }
    struct stat st {};
    std::string refused;
    if (::fstat(fd, &st) != 0)
        refused = ErrnoText(errno);
    else if (S_ISDIR(st.st_mode))
        refused = ErrnoText(EISDIR);
    else if (!S_ISREG(st.st_mode))
        refused = "not a regular file";
    if (!refused.empty()) {
        ::close(fd);
        SetError(error, refused);
        return -1;
    }
    size = static_cast<uint64_t>(st.st_size);
    return fd;
}

// Reads up to n bytes from the file's current position; false (and error) on
// a read error. out receives what was there.
bool ReadUpTo(int fd, uint64_t n, std::vector<uint8_t>& out, std::string* error)
{
    out.resize(static_cast<std::size_t>(n));
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t got = ::read(fd, out.data() + done, out.size() - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            SetError(error, ErrnoText(errno));
            out.clear();
            return false;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    out.resize(done);
    return true;
}

// A regular file opened for a whole read of at most maxSize bytes; its
// length now is in size. The length the file has now bounds what is read: a
// file that grows while it is read cannot make the read grow with it. -1 when
// refused (error says why).
int OpenBoundedRegularFile(const std::filesystem::path& path, uint64_t maxSize, uint64_t& size, std::string* error)
{
    const int fd = OpenRegularFile(path, size, error);
    if (fd < 0)
        return -1;
    if (size > maxSize || size > std::numeric_limits<std::size_t>::max() / 2) {
        ::close(fd);
        SetError(error, "file too large");
        return -1;
    }
    return fd;
}

}  // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string* error, uint64_t maxSize)
{
    uint64_t size = 0;
    const int fd = OpenBoundedRegularFile(path, maxSize, size, error);
    if (fd < 0)
        return false;
    std::vector<uint8_t> bytes;
    const bool ok = ReadUpTo(fd, size, bytes, error);
    ::close(fd);
    if (ok)
        out = std::move(bytes);
    return ok;
}

CReleasableFileBytes::~CReleasableFileBytes()
{
    Free();
}

CReleasableFileBytes::CReleasableFileBytes(CReleasableFileBytes&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)), m_size(std::exchange(other.m_size, 0)),
      m_mapped(std::exchange(other.m_mapped, 0)), m_released(std::exchange(other.m_released, 0))
{
}

CReleasableFileBytes& CReleasableFileBytes::operator=(CReleasableFileBytes&& other) noexcept
{
    if (this != &other) {
        Free();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
        m_released = std::exchange(other.m_released, 0);
    }
    return *this;
}

void CReleasableFileBytes::Free()
{
    if (m_data)
        ::munmap(m_data, m_mapped);
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
    m_released = 0;
}

bool CReleasableFileBytes::Read(const std::filesystem::path& path, uint64_t maxSize, std::string* error)
{
    Free();
    uint64_t size = 0;
    const int fd = OpenBoundedRegularFile(path, maxSize, size, error);
    if (fd < 0)
        return false;
    if (size == 0) {
        ::close(fd);
        return true;
    }
    // Memory of its own (not a mapping of the file, which another program
    // could cut short under the reader), so that its pages can go back early.
    void* memory =
        ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        SetError(error, ErrnoText(errno));
        ::close(fd);
        return false;
    }
    // Large pages where the system gives them, all placed before the read:
    // a fault at every small page costs a file of some megabytes more than
    // reading it. Either advice may be refused; the memory is the same.
    ::madvise(memory, static_cast<std::size_t>(size), MADV_HUGEPAGE);
    ::madvise(memory, static_cast<std::size_t>(size), MADV_POPULATE_WRITE);
    auto* bytes = static_cast<uint8_t*>(memory);
    std::size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t got = ::read(fd, bytes + done, static_cast<std::size_t>(size) - done);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            SetError(error, ErrnoText(errno));
            ok = false;
            break;
        }
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    m_data = bytes;
    m_mapped = static_cast<std::size_t>(size);
    m_size = done;
    if (!ok)
        Free();
    return ok;
}

uint64_t CReleasableFileBytes::Release(uint64_t offset)
{
    static const uint64_t page = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
    const uint64_t end = std::min(offset, m_size) / page * page;
    if (!m_data || end < m_released + kReleaseStep)
        return m_released;
    if (::madvise(m_data + m_released, static_cast<std::size_t>(end - m_released), MADV_DONTNEED) == 0)
        m_released = end;
    return m_released;
}

bool ReadFilePart(const std::filesystem::path& path, uint64_t offset, std::size_t count, std::vector<uint8_t>& out,
                  uint64_t* fileSize, std::string* error)
{
    uint64_t size = 0;
    const int fd = OpenRegularFile(path, size, error);
    if (fd < 0)
        return false;
    const uint64_t from = std::min(offset, size);
    std::vector<uint8_t> bytes;
    bool ok = ::lseek(fd, static_cast<off_t>(from), SEEK_SET) >= 0;
    if (!ok)
        SetError(error, ErrnoText(errno));
    else
        ok = ReadUpTo(fd, std::min<uint64_t>(count, size - from), bytes, error);
    ::close(fd);
    if (!ok)
        return false;
    out = std::move(bytes);
    if (fileSize != nullptr)
        *fileSize = size;
    return true;
}
