// Backups written on a second thread while the user-interface thread edits,
// undoes and removes entities of the same drawing, as the auto-save does.

#include "core/model/drawing/CCadDrawing.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

namespace {

CCurve* AddLine(CQVKCurves& c, double x0, double y0, double x1, double y1)
{
    CCurve* e = c.AddNewCurve(nullptr);
    e->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
    return e;
}

// One user-interface command: inside the gate, as the command engine runs it.
template <class Fn>
void Command(CCadDrawing& d, Fn&& fn)
{
    d.BeginRead();
    fn();
    d.EndRead();
}

TEST(BackupThreads, BackupsWhileEditingUndoingAndRemoving)
{
    SetTempFolder(TestHome() / "Temp");
    CCadDrawing d;
    d.filePath = (TestHome() / "busy.vk1").string();
    d.Attach("", nullptr);
    std::atomic<bool> stop{false};
    std::atomic<int> backups{0};
    std::thread autoSave([&] {
        while (!stop.load()) {
            d.SaveBackup();
            backups.fetch_add(1);
        }
    });
    for (int round = 0; round < 150; ++round) {
        Command(d, [&] {
            d.SetUndoAction(UndoAction::Created);
            for (int i = 0; i < 5; ++i)
                AddLine(*d.curves, round, i, round + 1, i + 1);
            d.PushUndo();
        });
        Command(d, [&] {
            d.curves->GetAt(0)->SetSelected(true, 0);
            d.DeleteSelected(false);
            d.PushUndo();
        });
        if (round % 3 == 0)
            Command(d, [&] { d.Undo(); });
        if (round % 5 == 0)
            Command(d, [&] { d.curves->RemoveCurveAt(d.curves->GetSize() - 1); });
    }
    // Wait for at least one backup after the last change.
    const int seen = backups.load();
    while (backups.load() < seen + 2)
        std::this_thread::yield();
    stop = true;
    autoSave.join();
    EXPECT_EQ(d.changesSinceBackup, 0);
    CCadDrawing r;
    ASSERT_EQ(r.LoadFile((TestHome() / "busy.bck1").string()), 1);
    EXPECT_EQ(r.curves->CountLive(), d.curves->CountLive());
}

// The user's saves (save as to a new name and back, each time changing the
// drawing first) beside an auto-save that keeps writing backups, with the
// view's painting asking for the extents outside the gate as it does.
TEST(BackupThreads, SavesBesideTheAutoSave)
{
    SetTempFolder(TestHome() / "Temp");
    const std::filesystem::path names[2] = {TestHome() / "first.vk1", TestHome() / "second.vk1"};
    CCadDrawing d;
    d.Attach("", nullptr);
    d.filePath = names[0].string();
    std::atomic<bool> stop{false};
    std::atomic<int> backups{0};
    std::thread autoSave([&] {
        while (!stop.load()) {
            d.SaveBackup();
            backups.fetch_add(1);
        }
    });
    constexpr int kRounds = 200;
    int failedSaves = 0;
    for (int round = 0; round < kRounds; ++round) {
        Command(d, [&] {
            d.SetUndoAction(UndoAction::Created);
            AddLine(*d.curves, round, 0, round + 1, 1);
            d.PushUndo();
            // A command's extents of an empty selection leave the cache
            // empty: the next reader on either thread fills it.
            d.curves->RecalcExtents(true);
        });
        // Painting: the extents, filled lazily, outside the gate.
        CRect2D shown;
        d.GetExtents(shown);
        failedSaves += d.SaveFileAndTakePath(names[round % 2].string(), round % 4 == 3) ? 0 : 1;
    }
    EXPECT_EQ(failedSaves, 0);
    EXPECT_EQ(d.changesSinceSave, 0);
    // One change more, so that a backup goes beside the drawing's last name.
    Command(d, [&] {
        d.SetUndoAction(UndoAction::Created);
        AddLine(*d.curves, 0, 5, 1, 5);
        d.PushUndo();
    });
    const int seen = backups.load();
    while (backups.load() < seen + 2)
        std::this_thread::yield();
    stop = true;
    autoSave.join();
    EXPECT_EQ(d.filePath, names[(kRounds - 1) % 2].string());
    for (const std::filesystem::path& name : names) {
        CCadDrawing r;
        ASSERT_EQ(r.LoadFile(name.string()), 1) << name;
        EXPECT_GE(r.curves->CountLive(), kRounds - 1) << name;
    }
    // The last backup went beside the drawing's last name and holds it whole.
    CCadDrawing r;
    ASSERT_EQ(r.LoadFile(CCadDrawing::GetBackupPath(d.filePath)), 1);
    EXPECT_EQ(r.curves->CountLive(), kRounds + 1);
}

TEST(BackupThreads, GateKeepsWriterAndUsersApart)
{
    CCadDrawing d;
    std::atomic<int> inside{0};
    std::atomic<bool> clash{false};
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            d.BeginWrite();
            if (inside.fetch_add(100) % 100 != 0)
                clash = true;
            inside.fetch_sub(100);
            d.EndWrite();
        }
    });
    for (int i = 0; i < 2000; ++i) {
        d.BeginRead();
        if (inside.fetch_add(1) >= 100)
            clash = true;
        inside.fetch_sub(1);
        d.EndRead();
    }
    writer.join();
    EXPECT_FALSE(clash);
}

}  // namespace
