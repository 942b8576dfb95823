#include "platform/base/FileIO.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void SetError(std::string* error, const std::string& what)
{
    if (error != nullptr)
        *error = what;
}

std::string ErrnoText(int err)
{
    return std::strerror(err);
}

}  // namespace

bool WriteFileAtomic(const std::filesystem::path& path, const void* data, std::size_t size, std::string* error)
{
    std::string tmpl = (path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path()).string() + "/." +
                       path.filename().string() + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        SetError(error, ErrnoText(errno));
        return false;
    }
    const std::string tmp(name.data());
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        SetError(error, ErrnoText(err));
        return false;
    };
    const auto* p = static_cast<const uint8_t*>(data);
    std::size_t left = size;
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return fail(errno);
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0)
        return fail(errno);
    // Keep the permissions an existing file had.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else
        ::fchmod(fd, 0644);
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        SetError(error, ErrnoText(err));
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        SetError(error, ErrnoText(err));
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string* error, uint64_t maxSize)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        SetError(error, ErrnoText(errno));
        return false;
    }
    out.clear();
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        if (n > 0) {
            if (out.size() + n > maxSize) {
                SetError(error, "file too large");
                ok = false;
                break;
            }
            out.insert(out.end(), chunk, chunk + n);
        }
        if (n < sizeof chunk) {
            if (std::ferror(f)) {
                SetError(error, ErrnoText(errno));
                ok = false;
            }
            break;
        }
    }
    std::fclose(f);
    return ok;
}
