// Cut, copy and paste through the transfer file: between two views of one
// process, between processes, across drawing units, and the files that must
// paste nothing (missing, cut short, damaged, foreign) or stop a cut.

#include "ModifyTestSupport.h"

#include "cad/commands/edit/TransferFile.h"
#include "core/model/collection/UndoHistory.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace {

// Drawing A holds three selected lines whose extents' lower-left corner is (10, 20).
struct TwoDrawings {
    // The tests copy or cut in a and paste into b; the two drawings share nothing set up here but
    // the transfer file on disk.
    ModifyFixture a;
    ModifyFixture b;
    TwoDrawings()
    {
        // Drops a transfer file left by an earlier test, so a paste finds only what the current
        // test has written.
        std::filesystem::remove(TransferFilePath());
        a.AddLine(10, 20, 30, 20, true);
        a.AddLine(30, 20, 30, 40, true);
        a.AddLine(12, 25, 18, 35, true);
        a.AddLine(90, 90, 95, 95);  // not selected: not copied
    }
};

// Gives an empty vector when the file can't be opened. The callers below index into the result, so
// they need the file that COPYCLIP has just written.
std::vector<uint8_t> ReadBytes(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Replaces the whole content, so writing fewer bytes leaves a shorter file; the cut-short cases
// depend on that.
void WriteBytes(const std::filesystem::path& p, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Recalculates before reading, so the rectangle covers the entities as they are now and not as
// they were before a paste.
CRect2D LiveExtents(ModifyFixture& f)
{
    f.Curves().RecalcExtents(false);
    return f.Curves().GetExtentsRect();
}

TEST(ClipboardCommands, CopyThenPasteAtClickPutsTheLowerLeftCornerThere)
{
    TwoDrawings t;
    t.a.Run("COPYCLIP");
    EXPECT_TRUE(t.a.PaneHas("Copied 3 objects"));
    EXPECT_EQ(t.a.Live().size(), 4u);  // a copy changes nothing
    t.b.Run("PASTECLIP");
    // The command stays open at this step until a point is given; nothing is placed yet.
    EXPECT_EQ(t.b.core->GetStep(), 161);
    t.b.core->MouseMove(CPoint2D(70, 70));  // the pasted entities follow the cursor
    // Only the click counts, not the cursor move before it. The copied box (10, 20)-(30, 40)
    // shifts by (40, 40) and must end at (50, 60)-(70, 80).
    t.b.Click(50, 60);
    ASSERT_EQ(t.b.Live().size(), 3u);
    const CRect2D box = LiveExtents(t.b);
    EXPECT_NEAR(box.left, 50, 1e-9);
    EXPECT_NEAR(box.bottom, 60, 1e-9);
    EXPECT_NEAR(box.right, 70, 1e-9);
    EXPECT_NEAR(box.top, 80, 1e-9);
    EXPECT_TRUE(t.b.PaneHas("Pasted 3 objects"));
    EXPECT_EQ(t.b.Caption(), "Pasting of 3 objects");
    EXPECT_EQ(t.b.core->GetCommandId(), 0);
    // The lines were selected when they were copied, but they must arrive deselected.
    for (CCurve* c : t.b.Live())
        EXPECT_FALSE(c->IsSelected());
}

TEST(ClipboardCommands, CopyWithBasePointPutsTheBasePointAtTheClick)
{
    TwoDrawings t;
    t.a.Run("COPYBASE");
    EXPECT_EQ(t.a.core->GetStep(), 162);
    t.a.Click(30, 40);  // the upper-right corner of the three lines
    t.b.Run("PASTECLIP");
    // The base (30, 40) lands on (0, 0), a shift of (-30, -40): the right edge goes from 30 to 0,
    // the top from 40 to 0 and the left edge from 10 to -20.
    t.b.Click(0, 0);
    const CRect2D box = LiveExtents(t.b);
    EXPECT_NEAR(box.right, 0, 1e-9);
    EXPECT_NEAR(box.top, 0, 1e-9);
    EXPECT_NEAR(box.left, -20, 1e-9);
}

TEST(ClipboardCommands, PasteAtStoredPlaceScalesByTheUnitRatioAboutTheStoredBase)
{
    struct Case {
        const char* name;
        double unitA;
        double unitB;
        // The expected scale, unitA / unitB: the source's unit over the target's.
        double factor;
    };
    for (const Case& c : {Case{"inches into millimetres", 25.4, 1.0, 25.4}, Case{"same units", 1.0, 1.0, 1.0},
                          Case{"millimetres into inches", 1.0, 25.4, 1.0 / 25.4}}) {
        SCOPED_TRACE(c.name);
        TwoDrawings t;
        t.a.Curves().unitFactor = c.unitA;
        t.b.Curves().unitFactor = c.unitB;
        t.a.Run("COPYCLIP");
        // Needs no click: the place comes from the file.
        t.b.Run("PASTEORIG");
        ASSERT_EQ(t.b.Live().size(), 3u);
        const CRect2D box = LiveExtents(t.b);
        // The base is scaled along with the shapes. With factor 25.4 the corner (10, 20) lands at
        // (254, 508) and (30, 40) at (762, 1016); scaling the shapes alone would leave the corner
        // at (10, 20).
        EXPECT_NEAR(box.left, 10 * c.factor, 1e-9);
        EXPECT_NEAR(box.bottom, 20 * c.factor, 1e-9);
        EXPECT_NEAR(box.right, 30 * c.factor, 1e-9);
        EXPECT_NEAR(box.top, 40 * c.factor, 1e-9);
        EXPECT_EQ(t.b.Caption(), "Pasting of 3 objects");
    }
}

TEST(ClipboardCommands, CutErasesAsOneUndoStepAndPastesBack)
{
    TwoDrawings t;
    t.a.Run("CUTCLIP");
    EXPECT_EQ(t.a.Live().size(), 1u);
    EXPECT_TRUE(t.a.PaneHas("Cut 3 objects"));
    EXPECT_EQ(t.a.Caption(), "Cutting of 3 objects");
    t.a.Run("PASTEORIG");
    EXPECT_EQ(t.a.Live().size(), 4u);
    // The first U takes the paste back, leaving one line; the second must restore all three cut
    // lines at once. A cut split over several undo steps would end below four.
    t.a.Run("U");
    t.a.Run("U");
    EXPECT_EQ(t.a.Live().size(), 4u);  // the cut undone
}

TEST(ClipboardCommands, UnusableTransferFilePastesNothingAndLeavesTheDrawingAsItWas)
{
    using Spoil = std::function<void(const std::filesystem::path&)>;
    struct Case {
        const char* name;
        Spoil spoil;
    };
    const Case cases[] = {
        {"missing", [](const std::filesystem::path& p) { std::filesystem::remove(p); }},
        {"cut short in the entities",
         [](const std::filesystem::path& p) {
             std::vector<uint8_t> b = ReadBytes(p);
             b.resize(b.size() / 2);
             WriteBytes(p, b);
         }},
        {"cut short in the base",
         [](const std::filesystem::path& p) {
             std::vector<uint8_t> b = ReadBytes(p);
             // Only the tail is lost, so a reader that added entities before reading to the end of
             // the file would leave some in the drawing.
             b.erase(b.end() - 10, b.end());
             WriteBytes(p, b);
         }},
        {"foreign check word",
         [](const std::filesystem::path& p) {
             std::vector<uint8_t> b = ReadBytes(p);
             // Flipping bits changes the byte whatever it was, where a fixed value could happen to
             // match.
             b[0] ^= 0x5a;
             WriteBytes(p, b);
         }},
        {"entity count beyond the bytes",
         [](const std::filesystem::path& p) {
             std::vector<uint8_t> b = ReadBytes(p);
             // The garbage of a damaged file: everything after the check word.
             for (std::size_t i = 4; i < b.size(); ++i)
                 b[i] = 0xff;
             WriteBytes(p, b);
         }},
        {"four bytes only",
         [](const std::filesystem::path& p) {
             WriteBytes(p, {4, 0, 0, 0});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoDrawings t;
        // Gives the target a line of its own, so the checks show that existing content survives
        // and not just that an empty drawing stays empty.
        t.b.AddLine(0, 0, 5, 5);
        t.a.Run("COPYCLIP");
        // Has to run between the copy, which writes the file, and the pastes, which read it.
        c.spoil(TransferFilePath());
        const std::vector<char> before = t.b.FileBytes();
        for (const char* keyword : {"PASTEORIG", "PASTECLIP"}) {
            t.b.core->Pane().OnInitialUpdate();
            t.b.Run(keyword);
            // PASTECLIP may refuse at once or only after a point is given, so the click is sent
            // only while a command is still open.
            if (t.b.core->GetCommandId() != 0)
                t.b.Click(40, 40);
            EXPECT_TRUE(t.b.PaneHas("Action cannot be completed")) << keyword;
            EXPECT_EQ(t.b.Live().size(), 1u) << keyword;
        }
        // Compared after both keywords, so neither paste may leave a trace in the saved form.
        EXPECT_EQ(t.b.FileBytes(), before);
    }
}

TEST(ClipboardCommands, CutIntoAnUnwritableSharedFolderErasesNothing)
{
    TwoDrawings t;
    const std::filesystem::path shared = std::filesystem::path(TransferFilePath()).parent_path();
    std::filesystem::remove_all(shared);
    // A plain file where the folder should be: nothing can be written into it.
    WriteBytes(shared, {1, 2, 3});
    const std::vector<char> before = t.a.FileBytes();
    t.a.Run("CUTCLIP");
    EXPECT_EQ(t.a.Live().size(), 4u);
    // The message has to name the path that could not be written.
    EXPECT_TRUE(t.a.PaneHas(TransferFilePath()));
    EXPECT_EQ(t.a.FileBytes(), before);
    // Frees the path for later tests, which need a folder there. The checks above are EXPECTs,
    // which do not return on failure, so this line is still reached.
    std::filesystem::remove(shared);
}

TEST(ClipboardCommands, TransferFileWrittenByAnotherProcessPastes)
{
    TwoDrawings t;
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ModifyFixture other;
        other.Curves().unitFactor = 25.4;
        other.AddLine(1, 2, 3, 4, true);
        other.Run("COPYCLIP");
        // Leaves without running the parent's test reporting or static destructors a second time.
        // The exit code is all the parent learns from the child.
        _exit(std::filesystem::exists(TransferFilePath()) ? 0 : 1);
    }
    int status = 0;
    // The child must have ended before the paste, or the file might not be complete yet.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    t.b.Run("PASTEORIG");
    ASSERT_EQ(t.b.Live().size(), 1u);
    // The child's factor of 25.4 scales (1, 2) to (25.4, 50.8) and (3, 4) to (76.2, 101.6), with b
    // left at its default unit.
    EXPECT_TRUE(Near(EndOf(*t.b.Live()[0], 0), 25.4, 50.8));
    EXPECT_TRUE(Near(EndOf(*t.b.Live()[0], 1), 76.2, 101.6));
}

}  // namespace
