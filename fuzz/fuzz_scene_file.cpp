// The scene-file reader on arbitrary bytes: it must end without fault; a
// refused stream leaves the scene it was read into as it was, and a stream
// that was read writes out and reads back to the same number of groups.

#include "mesh/CDati3DView.h"
#include "mesh/SceneFile.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/CMioMemFile.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// The folder of this run's pictures and settings, removed when the run ends.
struct RunFolder {
    std::filesystem::path path;
    RunFolder() : path(std::filesystem::temp_directory_path() / ("scene-fuzz-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~RunFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

const std::filesystem::path& Folder()
{
    static const RunFolder folder;
    return folder.path;
}

std::string Written(CDati3DView& scene)
{
    CMioMemFile out;
    WriteScene(scene, out, false);
    return std::string(reinterpret_cast<const char*>(out.Data()), static_cast<std::size_t>(out.GetLength()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const IniFilePath settings(Folder() / "fuzz.ini");
    CDati3DView scene(settings);
    scene.groups.FindOrAdd("kept", true);
    const std::string before = Written(scene);
    CMemFile in;
    in.AttachView(data, size);
    if (!ReadScene(scene, in, {Folder(), "fuzz.plv"})) {
        if (Written(scene) != before)
            std::abort();
        return 0;
    }
    const int32_t groups = scene.groups.GetSize();
    const std::string again = Written(scene);
    CDati3DView back(settings);
    CMemFile in2;
    in2.AttachView(reinterpret_cast<const uint8_t*>(again.data()), again.size());
    if (!ReadScene(back, in2, {Folder(), "back.plv"}) || back.groups.GetSize() != groups)
        std::abort();
    return 0;
}
