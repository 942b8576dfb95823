// The CAD document without a window: opening by extension, the name Save as
// proposes, saving that fails, the question before closing, new drawings and
// the backup that the view's timer starts.

#include "ui/views/CDocCad.h"
#include "core/settings/COpzioni.h"
#include "tests/ui/views/ViewFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <future>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A drawing file of the fixture at path, plain or compressed.
void WriteFixtureFile(const fs::path& path, bool compressed = false)
{
    CCadDrawing drawing;
    drawing.Attach("", MakeFixtureCurves());
    // A failed ASSERT returns only from this helper. The calling test is marked as failed but runs
    // on to its own open.
    ASSERT_TRUE(drawing.SaveFile(path.string(), compressed));
}

TEST(DocCadOpen, OpensByExtensionWithoutRegardToCase)
{
    const fs::path upper = TestHome() / "PART.VK1";
    WriteFixtureFile(upper);
    CDocCad doc;
    // OnOpenDocument may rewrite the string it is given, so every open in these tests passes a
    // named, writable copy of the path.
    std::string path = upper.string();
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(TestReporter().messages.empty());
    // The fixture holds five entities and no print sheet. Opening keeps that count, whereas
    // starting a new drawing from the same entities adds a sheet and makes it six.
    EXPECT_EQ(doc.GetDrawing()->GetCurves()->GetSize(), 5);
    EXPECT_EQ(doc.GetTitle(), "PART.VK1");
    EXPECT_EQ(doc.GetPathName(), upper.string());
    EXPECT_EQ(GetCadProgramState().currentFileName, upper.string());
}

TEST(DocCadOpen, ADxfFileOpensUnderTheDrawingExtension)
{
    // Two lines in the smallest DXF a reader accepts.
    const fs::path dxf = TestHome() / "lines.dxf";
    {
        // The inner block closes the stream, so the bytes are on disk before the file is read back
        // or opened.
        std::ofstream out(dxf, std::ios::binary);
        // DXF is made of pairs, a group code and then its value: 10 and 20 give the start of a
        // line, 11 and 21 its end. The lines run from (0,0) to (10,0) and from (10,0) to (10,5),
        // so the right limit checked below is 10.
        out << "0\r\nSECTION\r\n2\r\nENTITIES\r\n"
               "0\r\nLINE\r\n8\r\n0\r\n10\r\n0\r\n20\r\n0\r\n11\r\n10\r\n21\r\n0\r\n"
               "0\r\nLINE\r\n8\r\n0\r\n10\r\n10\r\n20\r\n0\r\n11\r\n10\r\n21\r\n5\r\n"
               "0\r\nENDSEC\r\n0\r\nEOF\r\n";
    }
    // The bytes are taken before the open, so the comparison at the end covers both opening and
    // saving.
    const std::string original = [&] {
        std::ifstream in(dxf, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    CDocCad doc;
    std::string path = dxf.string();
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_EQ(doc.GetDrawing()->GetCurves()->GetSize(), 2);
    const fs::path vk1 = TestHome() / "lines.vk1";
    // The caller's string comes back with the new name too: lines.dxf went in and lines.vk1 comes
    // out. The document and its drawing carry the same name, so a later save can't reach the DXF
    // file.
    EXPECT_EQ(path, vk1.string());
    EXPECT_EQ(doc.GetPathName(), vk1.string());
    EXPECT_EQ(doc.GetDrawing()->filePath, vk1.string());
    EXPECT_NEAR(doc.GetDrawing()->limits.right, 10.0, 1e-9);
    // Saving writes the drawing file beside the DXF file, which stays as it was.
    ASSERT_TRUE(doc.FileSave());
    EXPECT_TRUE(fs::exists(vk1));
    std::ifstream in(dxf, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
}

struct RefusedOpen {
    const char* name;
    std::string content;
    bool formatMessage;  // "Invalid file format", else the reader's own message
};

TEST(DocCadOpen, RefusedFilesGiveAMessageAndNoDrawing)
{
    // Drawing files cut short, in the entities or in the blocks after them,
    // and files that begin like one with garbage after.
    const fs::path whole = TestHome() / "whole.vk1";
    WriteFixtureFile(whole);
    const std::string bytes = ReadBytes(whole);
    const fs::path packed = TestHome() / "packed.vk1";
    WriteFixtureFile(packed, true);
    const std::string packedBytes = ReadBytes(packed);
    // The literal has eight characters. The length 9 takes in its terminating zero byte as well,
    // so the garbage in the cases below starts after that byte.
    const std::string header("vk1V0.03", 9);
    // The name is judged before the content: "noextension" holds the bytes of a complete drawing
    // and still gets the format message. The .vk1 cases pass that check and fail in the reader,
    // even the empty file.
    const RefusedOpen cases[] = {
        {"x.txt", "text", true},
        {"cut.vk1", bytes.substr(0, bytes.size() / 3), false},
        {"header.vk1", bytes.substr(0, 8), false},
        {"empty.vk1", "", false},
        {"noextension", bytes, true},
        {"cut-at-the-end.vk1", bytes.substr(0, bytes.size() - 3), false},
        {"cut-in-the-blocks.vk1", bytes.substr(0, bytes.size() - 1100), false},
        {"cut-compressed.vk1", packedBytes.substr(0, packedBytes.size() - 1), false},
        {"garbage.vk1", header + std::string(2000, '\x5a'), false},
        {"zeros.vk1", header + std::string(2000, '\0'), false},
        {"archive-garbage.vk1", "PK\3\4" + std::string(2000, '\x5a'), false},
    };
    for (const RefusedOpen& c : cases) {
        // The reporter is shared by all cases. Without clearing it, front() could return the
        // message of an earlier case.
        TestReporter().messages.clear();
        const fs::path file = TestHome() / c.name;
        WriteBytes(file, c.content);
        CDocCad doc;
        std::string path = file.string();
        EXPECT_FALSE(doc.OnOpenDocument(path)) << c.name;
        EXPECT_EQ(doc.GetOpenResult(), 0) << c.name;
        ASSERT_FALSE(TestReporter().messages.empty()) << c.name;
        const ReportedMessage& m = TestReporter().messages.front();
        if (c.formatMessage) {
            EXPECT_EQ(m.text, "Invalid file format") << c.name;
            EXPECT_EQ(m.id, CDocCad::kMsgInvalidFileFormat) << c.name;
        } else {
            EXPECT_EQ(m.text, "Unknown file format") << c.name;
        }
        // A refused open may leave no collection or an empty one, and both count as no drawing.
        // Entities read before the damage was met must not remain, which matters for the files cut
        // near their end.
        const CQVKCurves* curves = doc.GetDrawing()->GetCurves();
        EXPECT_TRUE(!curves || curves->GetSize() == 0) << c.name;
        // The file is left as it was.
        EXPECT_EQ(ReadBytes(file), c.content) << c.name;
    }
}

TEST(DocCadOpen, TinyStoredToleranceGivesTheSmallestUnitTolerance)
{
    const fs::path file = TestHome() / "zero.vk1";
    {
        CCadDrawing drawing;
        drawing.Attach("", MakeFixtureCurves());
        drawing.precision.m_precision = 0.0;
        ASSERT_TRUE(drawing.SaveFile(file.string(), false));
    }
    // A value far from the expected one is set first, so the check below can pass only if opening
    // wrote the option. The stored tolerance of 0 is raised to the minimum, not taken over.
    GetOptions().TollUnits = 0.5;
    CDocCad doc;
    std::string path = file.string();
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_DOUBLE_EQ(GetOptions().TollUnits, CDocCad::kMinUnitTolerance);
    // The options are global and outlive the document, so the default is put back from a freshly
    // constructed COpzioni.
    GetOptions().TollUnits = COpzioni().TollUnits;
}

TEST(DocCadSave, ProposedNameStopsAtTheFirstUnsafeCharacter)
{
    // The title is cut at the first space, #, %, ; or slash of either kind, and then .vk1 is
    // added. "A B#C" ends at the space and gives "A.vk1", while " lead" is cut at its first
    // character, which leaves the bare extension.
    const std::pair<const char*, const char*> cases[] = {
        {"Untitled", "Untitled.vk1"}, {"A B#C", "A.vk1"}, {"a#b", "a.vk1"},  {"50%", "50.vk1"}, {"x;y", "x.vk1"},
        {"dir/name", "dir.vk1"},      {"c\\d", "c.vk1"},  {" lead", ".vk1"},
    };
    for (const auto& [title, expected] : cases)
        EXPECT_EQ(CDocCad::ProposedFileName(title), expected) << title;
}

TEST(DocCadSave, SaveAsProposesTheTitleAndSavesUnderTheChosenName)
{
    CDocCad doc;
    // With a default sheet size set, OnNewDocument succeeds without a newDrawingDialog callback.
    GetCadProgramState().defaultSheetWidth = 270;
    GetCadProgramState().defaultSheetHeight = 200;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetTitle("A B#C");
    std::string proposed;
    const fs::path chosen = TestHome() / "chosen.vk1";
    doc.chooseSaveFile = [&](const std::string& name, const std::string& filter) {
        proposed = name;
        EXPECT_EQ(filter, "Varnok Cad file VK1 (*.vk1)|*.vk1||");
        return chosen.string();
    };
    ASSERT_TRUE(doc.FileSaveAs());
    EXPECT_EQ(proposed, "A.vk1");
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_EQ(doc.GetPathName(), chosen.string());
    EXPECT_FALSE(doc.IsModified());
    // Save now writes under the name without asking.
    proposed.clear();
    // The chooser would fill the cleared string again if it were called, so an empty string
    // afterwards shows that the path from Save as was used.
    ASSERT_TRUE(doc.FileSave());
    EXPECT_TRUE(proposed.empty());
    // The program state is shared between tests, and a size left here would keep a later new
    // drawing from going to its dialog.
    GetCadProgramState().defaultSheetWidth = GetCadProgramState().defaultSheetHeight = 0;
}

// A view without a window: a world rectangle and whether its frame is active.
class FakeView : public CDocCadView {
public:
    // World rectangles are given as left, top, right, bottom with y growing upward, so top is
    // larger than bottom.
    FakeView(const CRect2D& window, bool active) : m_window(window), m_active(active) {}
    void RefreshView(bool) override {}
    std::optional<CRect2D> CurrentWorldWindow() const override { return m_window; }
    bool IsInActiveFrame() const override { return m_active; }

private:
    CRect2D m_window;
    bool m_active;
};

TEST(DocCadSave, TheFileRemembersWhatTheActiveViewShows)
{
    CDocCad doc;
    GetCadProgramState().defaultSheetWidth = 270;
    GetCadProgramState().defaultSheetHeight = 200;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetDrawing()->FindView(), nullptr);
    FakeView inactive(CRect2D(0, 10, 10, 0), false), active(CRect2D(-5, 50, 80, -20), true);
    FakeView last(CRect2D(1, 2, 3, 1), false);
    doc.AddView(&active);
    doc.AddView(&last);
    // The active view is found even though another one was added after it.
    EXPECT_EQ(doc.GetDrawing()->FindView(), &active);
    doc.RemoveView(&active);
    doc.AddView(&inactive);
    EXPECT_EQ(doc.GetDrawing()->FindView(), &inactive);  // none active: the last one
    // Adding the active view again makes its rectangle the one to be saved. The other two have
    // different numbers, so a wrong choice would show in the extents read back.
    doc.AddView(&active);
    const fs::path path = TestHome() / "remembers.vk1";
    ASSERT_TRUE(doc.OnSaveDocument(path.string()));
    // A separate drawing reads the file, so the values compared come from disk and not from the
    // document's memory. LoadFile returns 1 on success.
    CCadDrawing reader;
    ASSERT_EQ(reader.LoadFile(path.string()), 1);
    const CRect2D stored = reader.extents;
    EXPECT_DOUBLE_EQ(stored.left, -5);
    EXPECT_DOUBLE_EQ(stored.top, 50);
    EXPECT_DOUBLE_EQ(stored.right, 80);
    EXPECT_DOUBLE_EQ(stored.bottom, -20);
    // The views are locals declared after the document and are destroyed before it. Taking them
    // out first keeps the document from holding pointers to dead views.
    doc.RemoveView(&active);
    doc.RemoveView(&inactive);
    doc.RemoveView(&last);
    GetCadProgramState().defaultSheetWidth = GetCadProgramState().defaultSheetHeight = 0;
}

TEST(DocCadSave, CancelledDialogSavesNothing)
{
    CDocCad doc;
    // An empty name from the chooser stands for a cancelled dialog.
    doc.chooseSaveFile = [](const std::string&, const std::string&) { return std::string(); };
    EXPECT_FALSE(doc.FileSaveAs());
    EXPECT_TRUE(doc.GetPathName().empty());
}

TEST(DocCadSave, FailedSaveDeletesNothingAndKeepsTheDocumentModified)
{
    // A read-only file of that name: the save is refused and the old file stays.
    const fs::path target = TestHome() / "kept.vk1";
    WriteBytes(target, "the user's file");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    CDocCad doc;
    std::string opened = (TestHome() / "first.vk1").string();
    WriteFixtureFile(opened);
    ASSERT_TRUE(doc.OnOpenDocument(opened));
    // The document was just opened and has no changes of its own. The flag is set so that the
    // later check can tell whether the failed save cleared it.
    doc.SetModifiedFlag(true);
    doc.chooseSaveFile = [&](const std::string&, const std::string&) { return target.string(); };
    EXPECT_FALSE(doc.FileSaveAs());
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(ReadBytes(target), "the user's file");
    EXPECT_TRUE(doc.IsModified());
    // The chosen name is taken over only after a successful save, so the document still points at
    // the file it was opened from.
    EXPECT_EQ(doc.GetPathName(), opened);
    ::chmod(target.c_str(), 0644);
}

TEST(DocCadClose, SaveModifiedFollowsTheAnswer)
{
    struct Case {
        SaveChangesAnswer answer;
        bool chooserGivesName;
        bool goesOn;
        bool saved;
    };
    // Going on and saving are separate results. Yes with a cancelled file dialog stops the close,
    // since going on would lose the changes. No goes on and writes nothing, although the chooser
    // would have given a name.
    const Case cases[] = {
        {SaveChangesAnswer::Yes, true, true, true},
        {SaveChangesAnswer::Yes, false, false, false},
        {SaveChangesAnswer::No, true, true, false},
        {SaveChangesAnswer::Cancel, true, false, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        CDocCad doc;
        doc.SetTitle("Untitled");
        // The drawing is attached without a path, so a Yes has to go through the file chooser.
        doc.GetDrawing()->Attach("", MakeFixtureCurves());
        doc.GetDrawing()->SetModified();
        // Each case has its own file name, so a file saved by one case can't pass for the result
        // of the next.
        const fs::path file = TestHome() / ("answer" + std::to_string(n++) + ".vk1");
        std::string question;
        doc.askSaveChanges = [&](const std::string& text) {
            question = text;
            return c.answer;
        };
        doc.chooseSaveFile = [&](const std::string&, const std::string&) {
            return c.chooserGivesName ? file.string() : std::string();
        };
        EXPECT_EQ(doc.SaveModified(), c.goesOn) << n;
        EXPECT_EQ(question, "Save changes to Untitled?") << n;
        EXPECT_EQ(fs::exists(file), c.saved) << n;
    }
    // Nothing changed: no question at all.
    CDocCad clean;
    bool asked = false;
    clean.askSaveChanges = [&](const std::string&) {
        asked = true;
        // Cancel would make SaveModified return false, so a question asked by mistake would fail
        // both checks below.
        return SaveChangesAnswer::Cancel;
    };
    EXPECT_TRUE(clean.SaveModified());
    EXPECT_FALSE(asked);
}

TEST(DocCadClose, RunningScriptKeepsTheDocumentOpen)
{
    CDocCad doc;
    doc.SetScriptRunning(true);
    EXPECT_TRUE(doc.IsScriptRunning());
    // Closing is refused with a message and the document stays usable: once the script has ended,
    // the same call succeeds.
    EXPECT_FALSE(doc.OnCloseDocument());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, CDocCad::kMsgScriptRunning);
    doc.SetScriptRunning(false);
    EXPECT_TRUE(doc.OnCloseDocument());
}

TEST(DocCadNew, DefaultSheetBranchNeedsNoDialog)
{
    GetCadProgramState().defaultSheetWidth = 270;
    GetCadProgramState().defaultSheetHeight = 200;
    CDocCad doc;
    bool dialog = false;
    // The assignment records the call and also returns true, as a confirmed dialog would.
    doc.newDrawingDialog = [&](CCadDrawing&) { return dialog = true; };
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_FALSE(dialog);
    EXPECT_EQ(doc.GetTitle(), "Untitled");
    EXPECT_TRUE(doc.GetPathName().empty());
    const CRect2D& limits = doc.GetDrawing()->limits;
    EXPECT_DOUBLE_EQ(limits.left, 0);
    EXPECT_DOUBLE_EQ(limits.bottom, 0);
    EXPECT_DOUBLE_EQ(limits.right, 270);
    EXPECT_DOUBLE_EQ(limits.top, 200);
    // Nothing drawn yet but the print sheet every new drawing gets.
    ASSERT_EQ(doc.GetDrawing()->GetCurves()->GetSize(), 1);
    EXPECT_EQ(doc.GetDrawing()->GetCurves()->GetAt(0)->kind, CurveKind::PrintSheet);
    GetCadProgramState().defaultSheetWidth = GetCadProgramState().defaultSheetHeight = 0;
}

TEST(DocCadNew, WithoutDefaultSheetTheDialogDecides)
{
    // With no default sheet and no dialog callback there is nothing to give the size, so creation
    // fails just as it does when the dialog is cancelled.
    CDocCad none;
    EXPECT_FALSE(none.OnNewDocument());
    CDocCad cancelled;
    cancelled.newDrawingDialog = [](CCadDrawing&) { return false; };
    EXPECT_FALSE(cancelled.OnNewDocument());
    CDocCad confirmed;
    // The callback receives the new drawing itself, and the limits it sets there are kept.
    confirmed.newDrawingDialog = [](CCadDrawing& d) {
        d.limits = CRect2D(0, 297, 420, 0);
        return true;
    };
    ASSERT_TRUE(confirmed.OnNewDocument());
    EXPECT_DOUBLE_EQ(confirmed.GetDrawing()->limits.right, 420);
}

TEST(DocCadNew, HandedOverCollectionTakesThePendingName)
{
    CadProgramState& program = GetCadProgramState();
    program.pendingCollection = MakeFixtureCurves();
    program.pendingFileName = "traced.vk1";
    CDocCad doc;
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.GetTitle(), "traced.vk1");
    EXPECT_EQ(doc.GetPathName(), "traced.vk1");
    // The handed-over entities and the print sheet it lacked.
    ASSERT_EQ(doc.GetDrawing()->GetCurves()->GetSize(), 6);
    EXPECT_EQ(doc.GetDrawing()->GetCurves()->GetAt(5)->kind, CurveKind::PrintSheet);
    // The collection is moved into the document and the pending slot emptied, so the next new
    // document doesn't take it again.
    EXPECT_EQ(program.pendingCollection, nullptr);
}

TEST(DocCadFiles, SwitchToFileMakesAListedDrawingCurrent)
{
    const fs::path other = TestHome() / "other.vk1";
    WriteFixtureFile(other);
    CDocCad doc;
    doc.GetDrawing()->Attach((TestHome() / "first.vk1").string(), std::make_unique<CQVKCurves>());
    doc.SetPathName((TestHome() / "first.vk1").string());
    ASSERT_GE(doc.GetDrawingList()->AddFile(other.string()), 0);
    // The list has one entry, so index 5 is out of range. The call fails and the current drawing
    // stays.
    EXPECT_FALSE(doc.SwitchToFile(5));
    EXPECT_EQ(doc.GetTitle(), "first.vk1");
    // Switching is an exchange: the listed drawing becomes current and the former one goes into
    // the list, so the size stays 1.
    ASSERT_TRUE(doc.SwitchToFile(0));
    EXPECT_EQ(doc.GetTitle(), "other.vk1");
    EXPECT_EQ(doc.GetPathName(), other.string());
    EXPECT_EQ(doc.GetDrawing()->GetCurves()->GetSize(), 5);
    // The drawing that was current waits in the list.
    ASSERT_EQ(doc.GetDrawingList()->GetSize(), 1);
    EXPECT_EQ(doc.GetDrawingList()->GetAt(0)->filePath, (TestHome() / "first.vk1").string());
}

// A drawing whose clock the test sets, with changes to back up.
struct BackupFixture {
    // Atomic because a started backup runs beside the test and may read the clock while the test
    // moves it. It is declared before doc and so destroyed after it, which keeps the clock valid
    // for as long as the document lives.
    std::atomic<int32_t> now{1000000};
    CDocCad doc;
    fs::path file;

    explicit BackupFixture(const std::string& name = "drawing.vk1") : file(TestHome() / name)
    {
        CCadDrawing& d = *doc.GetDrawing();
        d.clock = [this] { return now.load(); };
        d.Attach(file.string(), MakeFixtureCurves());
        doc.SetPathName(file.string());
        d.SetModified();
    }
};

TEST(DocCadBackup, StartsOnlyWhenTheIntervalHasPassed)
{
    struct Case {
        bool enabled;
        int32_t age;
        bool starts;
    };
    // The age must exceed the interval: with 120 seconds, 121 starts a backup and exactly 120 does
    // not. When backups are switched off, no age starts one.
    const Case cases[] = {{true, 121, true}, {true, 120, false}, {true, 5, false}, {false, 121, false}};
    int n = 0;
    for (const Case& c : cases) {
        BackupFixture f("case" + std::to_string(n++) + ".vk1");
        f.doc.GetDrawing()->lastBackupTime = f.now - c.age;
        EXPECT_EQ(f.doc.StartAutoSaveIfDue(c.enabled, 120), c.starts) << c.age;
        // Closing waits for a running backup, so the file check that follows doesn't race with the
        // writing.
        EXPECT_TRUE(f.doc.OnCloseDocument());
        EXPECT_EQ(fs::exists(CCadDrawing::GetBackupPath(f.file.string())), c.starts) << c.age;
    }
}

TEST(DocCadBackup, OneBackupAtATimeAndCloseWaitsForIt)
{
    BackupFixture f;
    CCadDrawing& d = *f.doc.GetDrawing();
    d.lastBackupTime = f.now - 121;
    // The user-interface side holds the drawing: the backup waits at the gate.
    d.BeginRead();
    ASSERT_TRUE(f.doc.StartAutoSaveIfDue(true, 120));
    for (int tick = 0; tick < 5; ++tick)
        EXPECT_FALSE(f.doc.StartAutoSaveIfDue(true, 120)) << tick;
    EXPECT_EQ(f.doc.AutoSavesStarted(), 1);
    // Closing blocks until the backup is done, so it runs on another thread while this one still
    // holds the drawing.
    std::future<bool> closed = std::async(std::launch::async, [&] { return f.doc.OnCloseDocument(); });
    // This must not be an ASSERT. Returning here would skip EndRead, and the destructor of a
    // future from std::async waits for its task, which would then never finish.
    EXPECT_EQ(closed.wait_for(400ms), std::future_status::timeout);
    d.EndRead();
    ASSERT_EQ(closed.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(closed.get());
    const fs::path backup = CCadDrawing::GetBackupPath(f.file.string());
    EXPECT_TRUE(fs::exists(backup));
    // Written through a temporary file that is gone now.
    for (const auto& entry : fs::directory_iterator(TestHome()))
        EXPECT_EQ(entry.path().filename().string().find(".bck1."), std::string::npos) << entry.path();
    // The time is set: the next backup waits a whole interval again.
    EXPECT_EQ(d.lastBackupTime.load(), f.now.load());
    EXPECT_FALSE(f.doc.StartAutoSaveIfDue(true, 120));
    // The clock moves 121 seconds past the time of the last backup, one more than the interval.
    f.now += 121;
    EXPECT_TRUE(f.doc.StartAutoSaveIfDue(true, 120));
    EXPECT_EQ(f.doc.AutoSavesStarted(), 2);
}

TEST(DocCadBackup, NoBackupWhileAScriptRuns)
{
    BackupFixture f;
    f.doc.SetScriptRunning(true);
    // AutoSave does its work in the call itself, so the file can be checked right after it, with
    // no close to wait for.
    f.doc.AutoSave();
    EXPECT_FALSE(fs::exists(CCadDrawing::GetBackupPath(f.file.string())));
    f.doc.SetScriptRunning(false);
    f.doc.AutoSave();
    EXPECT_TRUE(fs::exists(CCadDrawing::GetBackupPath(f.file.string())));
}

}  // namespace
