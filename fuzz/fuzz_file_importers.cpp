// The cut's file importers on arbitrary files: the first byte picks the kind
// of file (DXF, drawing, HPGL) and the answers of the dialogs, the rest is
// the file. Whatever the file holds, an import ends with a result or with
// nothing: the longest polyline of a polyline import is one of those found,
// and a parts import that succeeds hands over at least one part.

#include "ArchiveFuzzCheck.h"
#include "cam/hotwire/FileImporters.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

archive_fuzz::SilentReporter g_reporter;

const fs::path& Folder()
{
    static const fs::path folder = [] {
        const fs::path& f = archive_fuzz::RunFolder("fuzz_file_importers.");
        // The importers keep the chosen filter in the settings: never in a real home.
        setenv("OMBRIX_HOME", f.c_str(), 1);
        return f;
    }();
    return folder;
}

struct Kind {
    const char* extension;
    ImportFilter filter;
};
constexpr Kind kKinds[] = {
    {".dxf", ImportFilter::DxfR12},
    {".vk1", ImportFilter::Drawing},
    {".plt", ImportFilter::Hpgl},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    SetReporter(&g_reporter);
    const uint8_t mode = data[0];
    const Kind& kind = kKinds[(mode & 3) % std::size(kKinds)];
    const bool regions = (mode & 4) != 0;
    const bool join = (mode & 8) != 0;
    const bool interactive = (mode & 16) != 0;
    const bool alwaysFilter = (mode & 32) != 0;
    const bool manualFix = (mode & 64) != 0;

    const fs::path file = Folder() / (std::string("input") + kind.extension);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    ImportPorts& ports = GetImportPorts();
    ports = ImportPorts{};
    ports.chooseFile = [&](const std::string&, const std::string&, int) {
        return std::optional<ImportFileChoice>(ImportFileChoice{file, static_cast<int>(kind.filter)});
    };
    ports.filterElements = [&](CQVKCurves&, CQVKCurves&, bool, bool) {
        return std::optional<ImportFilterAnswer>(ImportFilterAnswer{manualFix, 1.0});
    };
    ports.alwaysFilter = [&] { return alwaysFilter; };
    ports.inchMode = [&] { return (mode & 128) != 0; };

    if (regions) {
        CRegionsImporter importer;
        if (importer.ImportFromFile(interactive, join) != 0 && !importer.ManualFix() &&
            importer.ResultCurves().GetSize() == 0)
            __builtin_trap();
    } else {
        CPolylineImporter importer;
        if (importer.ImportFromFile(interactive, join) != 0 && !importer.ManualFix() && importer.Found().GetSize() == 0)
            __builtin_trap();
    }
    ports = ImportPorts{};
    SetReporter(nullptr);
    return 0;
}
