// Feeds every file of the given folders to a fuzz target once. The first folder is the
// seed corpus and must hold inputs: a replay that replays nothing would pass unseen.
// The folders after it (inputs that once crashed) may be empty or missing.

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s corpus-folder [crash-folder...]\n", argv[0]);
        return 2;
    }
    // As in the programs: a write past the file-size limit fails instead of ending the run.
    std::signal(SIGXFSZ, SIG_IGN);
    int count = 0;
    for (int i = 1; i < argc; ++i) {
        std::error_code ec;
        if (!std::filesystem::is_directory(argv[i], ec)) {
            if (i == 1) {
                std::fprintf(stderr, "seed corpus %s is missing\n", argv[i]);
                return 1;
            }
            continue;
        }
        for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
            ++count;
        }
        if (i == 1 && count == 0) {
            std::fprintf(stderr, "seed corpus %s holds no input\n", argv[i]);
            return 1;
        }
    }
    std::printf("%d inputs replayed\n", count);
    return 0;
}
