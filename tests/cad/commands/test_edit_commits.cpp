// The edit commands that change the drawing, run through the engine to their
// change: one undo step with its caption, and that one undo gives back the
// drawing as it was saved before the command.

#include "ModifyTestSupport.h"

#include "cad/commands/CommandDialogs.h"
#include "cad/commands/edit/TransferFile.h"
#include "core/model/collection/UndoHistory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct EditCommitCase {
    const char* name;
    std::function<void(ModifyFixture&)> setup;  // after three selected lines and one other
    std::function<void(ModifyFixture&)> run;
    const char* caption;
};

// The drawing's file with its extents made afresh: an undo leaves the old
// ones in the header.
template <class Fixture>
std::string Saved(Fixture& f, const std::filesystem::path& path)
{
    f.Curves().RecalcExtents(false);
    return f.SavedBytes(path);
}

TEST(EditCommits, EachCommandIsOneUndoStepThatGivesTheDrawingBack)
{
    const auto nothing = [](ModifyFixture&) {};
    const auto copy = [](ModifyFixture& f) { f.Run("COPYCLIP"); };
    const std::vector<EditCommitCase> cases{
        {"cut", nothing, [](ModifyFixture& f) { f.Run("CUTCLIP"); }, "Cutting of 3 objects"},
        {"paste at a click", copy,
         [](ModifyFixture& f) {
             f.Run("PASTECLIP");
             f.Click(50, 60);
         },
         "Pasting of 3 objects"},
        {"paste at the stored place", copy, [](ModifyFixture& f) { f.Run("PASTEORIG"); }, "Pasting of 3 objects"},
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ombrix_edit_commits";
    std::filesystem::create_directories(folder);
    for (const EditCommitCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(TransferFilePath());
        ModifyFixture f;
        f.AddLine(10, 20, 30, 20, true);
        f.AddLine(30, 20, 30, 40, true);
        f.AddLine(12, 25, 18, 35, true);
        f.AddLine(90, 90, 95, 95);
        c.setup(f);
        f.drawing.ResetUndoStep();
        const std::string before = Saved(f, folder / "before.vk1");
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        c.run(f);
        EXPECT_EQ(f.core->GetCommandId(), 0) << f.Text();
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps + 1) << f.Text();
        EXPECT_EQ(f.Caption(), c.caption);
        EXPECT_TRUE(Saved(f, folder / "changed.vk1") != before);
        f.drawing.Undo();
        EXPECT_TRUE(Saved(f, folder / "after.vk1") == before) << "the undone drawing saves differently";
    }
    std::filesystem::remove(TransferFilePath());
    std::filesystem::remove_all(folder);
}

// The edit, settings and print-layout changes that a dialog or a whole-drawing
// move makes close one transaction: a fault just before it closes takes the
// change back (the saved drawing byte for byte as it was, no undo step), and
// a change refused, cancelled or that changes nothing leaves no undo step
// and the same bytes.
TEST(EditCommits, AFaultARefusalOrNoChangeLeavesNoStepAndTheSameBytes)
{
    struct Case {
        const char* name;
        std::function<bool(CadViewCore&)> properties;  // the dialog's answer, where PROPERTY runs
        std::vector<const char*> typed;
        bool fault;  // forced before the commit closes; otherwise nothing is to change
    };
    const auto recolour = [](CadViewCore& core) {
        for (int i = 0; i < core.GetCurves()->GetSize(); ++i)
            if (CCurve* c = core.GetCurves()->GetAt(i); c->IsSelected())
                c->SetColor(5);
        return true;
    };
    const std::vector<Case> cases{
        {"cut", nullptr, {"CUTCLIP"}, true},
        {"properties", recolour, {"PROPERTY"}, true},
        {"properties cancelled after a change",
         [&](CadViewCore& core) { return !recolour(core); },
         {"PROPERTY"},
         false},
        {"properties without a change", [](CadViewCore&) { return true; }, {"PROPERTY"}, false},
        {"new origin", nullptr, {"MOVE_UCS_ORIGIN", "10,5"}, true},
        {"new origin at the origin", nullptr, {"MOVE_UCS_ORIGIN", "0,0"}, false},
        {"new origin beyond the range", nullptr, {"MOVE_UCS_ORIGIN", "-999999999950,0"}, false},
    };
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "ombrix_edit_faults";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(TransferFilePath());
        GetCommandDialogs().properties = c.properties;
        ModifyFixture f;
        f.AddLine(10, 20, 30, 20, true);
        f.AddLine(90, 90, 95, 95);
        f.drawing.PushUndo();
        const std::string before = Saved(f, folder / "before.vk1");
        const std::size_t steps = f.drawing.GetUndoHistory().UndoCount();
        f.host.faultBeforeCommit = c.fault;
        try {
            for (const char* entry : c.typed)
                f.Run(entry);
        } catch (const std::runtime_error&) {
        }
        f.host.faultBeforeCommit = false;
        EXPECT_EQ(f.host.faults, c.fault ? 1 : 0);
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), steps) << f.Text();
        EXPECT_TRUE(Saved(f, folder / "after.vk1") == before) << "the drawing saves differently";
    }
    GetCommandDialogs() = CommandDialogs{};
    std::filesystem::remove(TransferFilePath());
    std::filesystem::remove_all(folder);
}

}  // namespace
