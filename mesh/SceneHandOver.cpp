#include "mesh/SceneHandOver.h"

#include "mesh/CDati3DView.h"
#include "mesh/SceneFile.h"

#include "core/settings/IniFilePath.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/ProcessStarter.h"
#include "platform/base/Reporter.h"
#include "platform/base/SharedMemoryBlock.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The scene stream grows in steps of this many bytes.
constexpr uint32_t kStreamGrowth = 100000;

SharedMemoryBlock& ViewerBlock()
{
    static SharedMemoryBlock block;
    return block;
}

std::string WithArgument(const char* format, const std::string& argument)
{
    std::string out(std::strlen(format) + argument.size(), '\0');
    const int n = std::snprintf(out.data(), out.size() + 1, format, argument.c_str());
    out.resize(static_cast<std::size_t>(n > 0 ? n : 0));
    return out;
}

}  // namespace

bool CopySceneToViewerMapping(CDati3DView& scene)
{
    CMioMemFile stream(kStreamGrowth);
    WriteScene(scene, stream, true);
    const uint64_t n = stream.GetLength();
    if (n + 8 > UINT32_MAX) {
        GetReporter().ShowMessage(IDS_VIEWER_BLOCK_FAILED,
                                  WithArgument(kViewerBlockFailedText, "the scene is too large"), MessageType::Error);
        return false;
    }
    std::vector<uint8_t> block(static_cast<std::size_t>(n) + 8, 0);
    const uint32_t head = static_cast<uint32_t>(n + 4);
    std::memcpy(block.data(), &head, 4);
    std::memcpy(block.data() + 4, stream.Data(), static_cast<std::size_t>(n));
    std::string error;
    if (!ViewerBlock().Create(kViewerBlockName, block.data(), block.size(), &error)) {
        GetReporter().ShowMessage(IDS_VIEWER_BLOCK_FAILED, WithArgument(kViewerBlockFailedText, error),
                                  MessageType::Error);
        return false;
    }
    return true;
}

void RemoveViewerMapping()
{
    ViewerBlock().Remove();
}

std::filesystem::path ViewerProgramPath(const IniFilePath& settings, const std::filesystem::path& programFolder)
{
    const std::string set = settings.IniReadString(kViewerSection, kViewerPathKey, "");
    return set.empty() ? programFolder / kViewerProgramName : std::filesystem::path(set);
}

bool StartViewerProcess(const std::filesystem::path& viewer)
{
    if (GetProcessStarter().StartDetached(viewer, {}))
        return true;
    GetReporter().ShowMessage(IDS_VIEWER_NOT_STARTED, WithArgument(kViewerNotStartedText, viewer.string()),
                              MessageType::Warning);
    return false;
}
