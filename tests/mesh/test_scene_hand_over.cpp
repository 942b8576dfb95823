// Handing a scene to the outside viewer: the block's bytes and mode, a block
// made anew at its size over an older one, and the viewer start with its
// message when the program is missing.

#include "mesh/CDati3DView.h"
#include "mesh/SceneHandOver.h"

#include "core/model/base/ProgramVariant.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/ProcessStarter.h"
#include "platform/base/SharedMemoryBlock.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

uint32_t U32At(const std::string& bytes, std::size_t at)
{
    uint32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

class FakeStarter final : public IProcessStarter {
public:
    bool StartDetached(const fs::path& program, const std::vector<std::string>& arguments) override
    {
        started.push_back(program);
        argumentCounts.push_back(arguments.size());
        return fs::exists(program);
    }
    std::vector<fs::path> started;
    std::vector<std::size_t> argumentCounts;
};

// The block removed when the test ends, whatever it checked.
struct BlockGuard {
    ~BlockGuard() { RemoveViewerMapping(); }
};

}  // namespace

TEST(SceneHandOver, EmptySceneBlockAndItsReplacement)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    BlockGuard guard;
    // An older, smaller block of the name left by someone else.
    SharedMemoryBlock older;
    ASSERT_TRUE(older.Create(kViewerBlockName, "old", 3));

    CDati3DView scene(IniFilePath(TestHome() / "scene.ini"));
    scene.ComputeExtents();
    ASSERT_TRUE(CopySceneToViewerMapping(scene));
    std::string bytes;
    uint32_t mode = 0;
    ASSERT_TRUE(ReadSharedMemoryBlock(kViewerBlockName, bytes, &mode));
    ASSERT_EQ(bytes.size(), 74u);
    EXPECT_EQ(U32At(bytes, 0), 70u);
    EXPECT_EQ(bytes.substr(4, 9), std::string("\x05\0\0\0v2.00", 9));
    EXPECT_EQ(U32At(bytes, 70), 0u);
    EXPECT_EQ(mode, 0600u);

    // The next hand-over makes the block anew with the new stream.
    scene.groups.FindOrAdd("g", true);
    ASSERT_TRUE(CopySceneToViewerMapping(scene));
    ASSERT_TRUE(ReadSharedMemoryBlock(kViewerBlockName, bytes));
    EXPECT_GT(bytes.size(), 74u);
    EXPECT_EQ(U32At(bytes, 0), bytes.size() - 4);
    EXPECT_EQ(U32At(bytes, bytes.size() - 4), 0u);
}

TEST(SceneHandOver, ViewerStartsWithoutArgumentsOrSaysItCannot)
{
    FakeStarter starter;
    IProcessStarter* previous = SetProcessStarter(&starter);
    const IniFilePath settings(TestHome() / "t.ini");
    const fs::path viewer = ViewerProgramPath(settings, TestHome());
    EXPECT_EQ(viewer, TestHome() / "Pellucor");
    EXPECT_FALSE(StartViewerProcess(viewer));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_VIEWER_NOT_STARTED);
    EXPECT_NE(TestReporter().messages[0].text.find(viewer.string()), std::string::npos);
    WriteBytes(viewer, "x");
    EXPECT_TRUE(StartViewerProcess(viewer));
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(starter.argumentCounts, (std::vector<std::size_t>{0, 0}));
    SetProcessStarter(previous);
}
