/*
 * Publishes bytes under a shared memory name and reads them back by that name. Create makes the
 * block, sets its mode and size, copies the data in through a short-lived mapping and closes the
 * descriptor; the block itself lives on under its name until it is unlinked. m_name is set only
 * after full success, so Remove unlinks only a block this object finished.
 */
#include "platform/base/SharedMemoryBlock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads errno, so it must run before any other system call can change it.
std::string Reason(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

SharedMemoryBlock::~SharedMemoryBlock() = default;

void SharedMemoryBlock::Remove()
{
    if (!m_name.empty())
        shm_unlink(m_name.c_str());
    m_name.clear();
}

bool SharedMemoryBlock::Create(const std::string& name, const void* data, std::size_t size, std::string* error)
{
    // The object's earlier block goes first, even if making the new one then fails.
    Remove();
    // Whoever made a block of this name before, the new one is ours and of our size.
    shm_unlink(name.c_str());
    const int fd = shm_open(name.c_str(), O_CREAT | O_EXCL | O_RDWR, S_IRUSR | S_IWUSR);
    if (fd < 0) {
        if (error)
            *error = Reason("shm_open");
        return false;
    }
    // Takes the reason before close and shm_unlink, then leaves no half-made block behind.
    const auto fail = [&](const char* what) {
        if (error)
            *error = Reason(what);
        close(fd);
        shm_unlink(name.c_str());
        return false;
    };
    // The mode asked for is narrowed by the umask; set it as it must be.
    if (fchmod(fd, S_IRUSR | S_IWUSR) != 0)
        return fail("fchmod");
    if (ftruncate(fd, static_cast<off_t>(size)) != 0)
        return fail("ftruncate");
    // mmap refuses a length of 0, so an empty block is made without mapping.
    if (size > 0) {
        void* view = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED)
            return fail("mmap");
        std::memcpy(view, data, size);
        munmap(view, size);
    }
    close(fd);
    m_name = name;
    return true;
}

bool ReadSharedMemoryBlock(const std::string& name, std::string& bytes, uint32_t* mode)
{
    const int fd = shm_open(name.c_str(), O_RDONLY, 0);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return false;
    }
    if (mode)
        *mode = st.st_mode & 0777;
    // Sized before mapping: if mmap fails, bytes holds zeros, so only a true result makes it
    // meaningful.
    bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
    if (st.st_size > 0) {
        void* view = mmap(nullptr, bytes.size(), PROT_READ, MAP_SHARED, fd, 0);
        if (view == MAP_FAILED) {
            close(fd);
            return false;
        }
        std::memcpy(bytes.data(), view, bytes.size());
        munmap(view, bytes.size());
    }
    close(fd);
    return true;
}
