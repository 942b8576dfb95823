// Memory the DXF reader needs for long vertex and attribute sequences, which
// it holds whole until the sequence ends: measured as the peak resident size
// of a child process that reads a file of a few megabytes, against the file's
// size. Under the address sanitizer, whose allocator pads every block and
// keeps shadow memory, the bound applies to the heap bytes the reading asks
// for, and the resident size gets the sanitizer's share on top.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/base/Sanitizers.h"
#ifdef OMBRIX_ASAN
// The sanitizer's count of heap bytes in use (its runtime has it; not every
// compiler ships the header).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "core/geometry/path/dxf/PathDxfReader.h"
#include "tests/core/geometry/path/dxf/test_dxf_support.h"
#include "tests/support/TestSupport.h"

using namespace dxftest;

namespace {

// Most bytes of memory per byte of file that a sequence may take.
constexpr double k_bytes_per_file_byte = 20.0;
// Size of the test files.
constexpr std::size_t k_file_bytes = std::size_t{4} << 20;
// Resident bytes per heap byte the address sanitizer may add for small blocks.
constexpr double k_sanitizer_overhead = 2.0;

int64_t heap_bytes()
{
#ifdef OMBRIX_ASAN
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    return 0;
#endif
}

struct Growth {
    int64_t resident = -1;  // peak resident size less the size before the reading
    int64_t heap = 0;       // heap bytes held after the reading (sanitizer builds)
    int64_t children = 0;
};

int64_t resident_bytes()
{
    long pages = 0;
    long resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return -1;
    const bool ok = std::fscanf(f, "%ld %ld", &pages, &resident) == 2;
    std::fclose(f);
    return ok ? static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE) : -1;
}

int64_t peak_resident_bytes()
{
    rusage usage{};
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return -1;
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;
}

// A file whose ENTITIES hold one parent record followed by copies of the
// child text up to about k_file_bytes, then the sequence end.
std::string sequence_file(const std::string& parent, const std::string& child, int32_t* count)
{
    std::string out = "0\nSECTION\n2\nENTITIES\n" + parent;
    out.reserve(k_file_bytes + 64);
    *count = 0;
    while (out.size() < k_file_bytes) {
        out += child;
        ++*count;
    }
    out += "0\nSEQEND\n0\nENDSEC\n0\nEOF\n";
    return out;
}

// Reads the file in a child process, keeping the first record (with its whole
// sequence) and, when asked, its path; resident -1 when that failed.
Growth reading_growth(const std::filesystem::path& file, bool paths)
{
    Growth result;
    int fds[2];
    if (pipe(fds) != 0)
        return result;
    const pid_t pid = fork();
    if (pid < 0)
        return result;
    if (pid == 0) {
        close(fds[0]);
        const int64_t heap_before = heap_bytes();
        const int64_t before = resident_bytes();
        PathDxfFile* f = path_dxf_open(file, PATH_DXF_MODE_READ);
        if (f && path_dxf_seek(f, nullptr, PATH_DXF_SEEK_ENTITIES)) {
            bool more = false;
            PathDxfEntity* rec = path_dxf_read_entity(f, &more);
            PathObj* path = paths ? path_dxf_path_of_entity(rec) : nullptr;
            const int64_t peak = peak_resident_bytes();
            if (rec && !path_dxf_read_failed(f) && (!paths || path) && before > 0 && peak > 0) {
                result.resident = peak - before;
                result.heap = heap_bytes() - heap_before;
                result.children = rec->children ? rec->children->count : 0;
            }
            path_free(path);
            path_dxf_entity_free(rec);
        }
        path_dxf_close(f);
        const ssize_t written = write(fds[1], &result, sizeof result);
        _exit(written == static_cast<ssize_t>(sizeof result) ? 0 : 1);
    }
    close(fds[1]);
    const ssize_t got = read(fds[0], &result, sizeof result);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != static_cast<ssize_t>(sizeof result) || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result.resident = -1;
    return result;
}

}  // namespace

TEST(DxfMemory, LongSequencesTakeMemoryInProportionToTheFile)
{
    struct Case {
        const char* name;
        std::string parent;
        std::string child;
        bool paths;
    } cases[] = {
        // The smallest records there are: nothing but their name.
        {"bare ATTRIB", "0\nINSERT\n2\nB\n66\n1\n", "0\nATTRIB\n", false},
        {"bare VERTEX", "0\nPOLYLINE\n66\n1\n", "0\nVERTEX\n", true},
        // One group each: a short and a long string, a coordinate.
        {"ATTRIB with a layer", "0\nINSERT\n2\nB\n66\n1\n", "0\nATTRIB\n8\nA\n", false},
        {"ATTRIB with a text", "0\nINSERT\n2\nB\n66\n1\n", "0\nATTRIB\n1\nA long value\n", false},
        {"VERTEX with x", "0\nPOLYLINE\n66\n1\n", "0\nVERTEX\n10\n1\n", true},
        // As a writer puts them, with a handle, a layer and a point.
        {"written ATTRIB", "0\nINSERT\n2\nB\n66\n1\n",
         "  0\nATTRIB\n  5\n1F\n  8\n0\n 10\n1.5\n 20\n2.5\n 30\n0.0\n 40\n2.5\n  1\nvalue\n  2\nTAG\n 70\n     0\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int32_t count = 0;
        const std::string bytes = sequence_file(c.parent, c.child, &count);
        const auto file = TestHome() / "sequence_memory.dxf";
        write_bytes(file, bytes);
        const Growth growth = reading_growth(file, c.paths);
        ASSERT_GT(growth.resident, -1);
        EXPECT_EQ(growth.children, count);
        const double size = static_cast<double>(bytes.size());
        const double resident = static_cast<double>(growth.resident) / size;
#ifdef OMBRIX_ASAN
        const double heap = static_cast<double>(growth.heap) / size;
        std::printf("  %-22s %8zu bytes of file: %.1f resident, %.1f heap bytes per byte\n", c.name, bytes.size(),
                    resident, heap);
        EXPECT_LE(heap, k_bytes_per_file_byte);
        EXPECT_LE(resident, k_bytes_per_file_byte * k_sanitizer_overhead);
#else
        std::printf("  %-22s %8zu bytes of file: %.1f resident bytes per byte\n", c.name, bytes.size(), resident);
        EXPECT_LE(resident, k_bytes_per_file_byte);
#endif
    }
}
