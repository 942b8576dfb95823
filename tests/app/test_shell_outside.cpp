// Outside programs: the converter gets its arguments as a list (folders with
// blanks stay whole), a hung converter is stopped at its time-out while the event
// loop keeps running, and a missing second program gets its error box.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "tests/app/CopyingConverter.h"
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/OutsidePrograms.h"
#include "app/ShellFaults.h"
#include "app/ShellFolders.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"

#include <QElapsedTimer>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QUrl>
#include <QMessageBox>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

// A stand-in converter: writes its arguments, one a line, and makes the DXF
// (named like the input) in the output folder; or, with hang, never ends.
fs::path WriteFakeConverter(const fs::path& folder, bool hang)
{
    // The blank in the program's own name is deliberate: a start that passed one command string
    // would break the name in two, so each test that uses this script also checks that the path
    // stays whole.
    const fs::path program = folder / "Fake Converter";
    std::string script = "#!/bin/sh\n";
    // With exec the sleep takes the shell's place, so the process that was started is the one that
    // hangs. Killing it ends everything; without exec, a sleep child could outlive its killed
    // shell.
    if (hang)
        script += "exec sleep 60\n";
    else
        script += "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (folder / "arguments.txt").string() +
                  "\"\n"
                  "name=$(basename \"$7\")\n"
                  "printf '0\\nEOF\\n' > \"$2/${name%.*}.dxf\"\n";
    // In the script $2 is the output folder and $7 the bare input name. ${name%.*} cuts the last
    // extension, so part.dwg gives part.dxf in that folder. The file must exist before chmod can
    // make it executable.
    WriteBytes(program, script);
    ::chmod(program.c_str(), 0755);
    return program;
}

TEST(ShellConverter, ImportGivesTheArgumentListAndTheDxf)
{
    const fs::path folder = TestHome() / "with blank";
    const fs::path source = folder / "part.dwg";
    WriteBytes(source, "dwg bytes");
    const fs::path temp = TestHome() / "Temp" / "1";
    CDwgDxfConverter converter(temp);
    converter.SetConverterProgram(WriteFakeConverter(TestHome(), false).string());
    // No window is passed, so this conversion has nothing to disable while it waits. The time-out
    // test below passes one and checks that.
    const auto dxf = converter.ConvertToDxf(source, nullptr);
    ASSERT_TRUE(dxf.has_value());
    EXPECT_EQ(*dxf, temp / "ConvertTo" / "part.dxf");
    // The seven arguments in order: input folder, output folder, version, type, two zeros and the
    // bare file name. The script writes one argument a line, so a folder split at its blank would
    // show as an extra line.
    const std::string expected =
        folder.string() + "\n" + (temp / "ConvertTo").string() + "\nACAD12\nDXF\n0\n0\npart.dwg\n";
    EXPECT_EQ(ReadBytes(TestHome() / "arguments.txt"), expected);
}

enum class OpenWay { CtrlO, Drop };

// The File menu's Ctrl+O and a drop on the frame, as the user does them.
void OpenThe(CMainFrame& frame, OpenWay way, const fs::path& file)
{
    if (way == OpenWay::CtrlO) {
        // The frame asks this function for the file name, so no file dialog opens. The lambda
        // copies the path and does not depend on the caller's variable.
        frame.chooseOpenFile = [file] { return file.string(); };
        frame.activateWindow();
        // Qt gives shortcuts only to the active window, so the key must wait for the activation. A
        // failed ASSERT leaves this helper only; the calling test goes on and its own checks fail
        // after it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
        QTest::keyClick(&frame, Qt::Key_O, Qt::ControlModifier);
    } else {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
        // The events are sent directly, without Qt's drag loop, so the helper keeps the order
        // itself: enter first, and the drop only if the enter was accepted. Both events hold just
        // a pointer to the data, which may live on the stack because sendEvent returns after the
        // handling is done.
        QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&frame, &drop);
    }
    // Runs whatever the opening left in the event queue, so that the callers can look at the
    // finished windows.
    QApplication::processEvents();
}

TEST(ShellConverter, ADwgOpensThroughTheConverterFromTheFileMenuAndByDrop)
{
    const fs::path folder = TestHome() / "with blank";
    const fs::path source = folder / "part.dwg";
    WriteBytes(source, "dwg bytes");
    fs::create_directories(GetDataFolder());
    // The frame is handed no converter here. It has to find the program through this settings
    // entry, unlike the first test, which calls SetConverterProgram.
    IniFilePath().IniWriteString("DwgDxfConverter", "NomeFileExeConverter", WriteCopyingConverter(TestHome()).string());
    for (OpenWay way : {OpenWay::CtrlO, OpenWay::Drop}) {
        SCOPED_TRACE(way == OpenWay::CtrlO ? "Ctrl+O" : "drop");
        // The record of the earlier pass must go, or the drop could pass on the arguments that
        // Ctrl+O left behind. In the first pass there is no file yet, which fs::remove accepts.
        fs::remove(TestHome() / "arguments.txt");
        // A new frame for each way keeps the expected window count at 1 both times.
        CMainFrame frame("Ombrix");
        frame.convertFolder = TestHome() / "Temp" / "copy";
        frame.show();
        OpenThe(frame, way, source);
        const QList<QMdiSubWindow*> windows = frame.MdiArea()->subWindowList();
        ASSERT_EQ(windows.size(), 1);
        auto* child = dynamic_cast<CChildFrameCad*>(windows[0]);
        ASSERT_NE(child, nullptr);
        // The curves can only come from the converter's DXF, as the source holds nothing but the
        // text "dwg bytes". So the count proves that the result was read and not just that a
        // window opened.
        EXPECT_EQ(child->GetDocument()->GetDrawing()->GetCurves()->GetSize(), 2);
        // Saving goes beside the DWG, never into the work folder.
        EXPECT_EQ(child->GetDocument()->GetPathName(), (folder / "part.vk1").string());
        EXPECT_EQ(child->windowTitle(), "part.vk1");
        const fs::path out = frame.convertFolder / "ConvertTo";
        EXPECT_EQ(ReadBytes(TestHome() / "arguments.txt"),
                  folder.string() + "\n" + out.string() + "\nACAD12\nDXF\n0\n0\npart.dwg\n");
        EXPECT_FALSE(fs::exists(out / "part.dxf")) << "the work folder is emptied";
        EXPECT_EQ(ReadBytes(source), "dwg bytes");
        // The frame is disabled while the converter runs, as the starter test below shows, and
        // must be usable again afterwards.
        EXPECT_TRUE(frame.isEnabled());
    }
}

TEST(ShellConverter, ADwgWithoutAConverterOpensNothingAndSaysSo)
{
    const fs::path source = TestHome() / "part.dwg";
    WriteBytes(source, "dwg bytes");
    fs::create_directories(GetDataFolder());
    // The entry is set but names a file that does not exist, so the start itself has to fail.
    IniFilePath().IniWriteString("DwgDxfConverter", "NomeFileExeConverter", (TestHome() / "missing").string());
    for (OpenWay way : {OpenWay::CtrlO, OpenWay::Drop}) {
        CMainFrame frame("Ombrix");
        frame.show();
        // Declared inside the loop, so each pass begins with an empty text and cannot pass on the
        // message of the one before.
        QString told;
        // The handler must be in place before the file is opened: the box is modal and holds up
        // the opening until someone closes it. It is found by its object name, "Message" followed
        // by the message number.
        WhenModal(QString("Message%1").arg(CMainFrame::kMsgNoConverter), [&told](QWidget* box) {
            told = static_cast<QMessageBox*>(box)->text();
            static_cast<QMessageBox*>(box)->accept();
        });
        OpenThe(frame, way, source);
        EXPECT_EQ(told, "Impossible to find/run the ODA Converter");
        EXPECT_TRUE(frame.MdiArea()->subWindowList().isEmpty());
        EXPECT_EQ(ReadBytes(source), "dwg bytes");
    }
}

// The shell's programs start through the platform's starter: a fake one sees the
// converter's program, argument list and folder, with the frame disabled meanwhile.
TEST(ShellConverter, StartsGoThroughTheProcessStarter)
{
    // One recorded start. The folder stays empty and behindEnabled stays true for detached starts,
    // where neither is measured.
    struct Call {
        std::filesystem::path program;
        std::vector<std::string> arguments;
        std::filesystem::path folder;
        bool behindEnabled = true;
    };
    class FakeStarter final : public IProcessStarter {
    public:
        // The window whose state is noted during a run. It must be set before the conversion: with
        // null, RunAndWait records false, and the check for a disabled frame would pass without
        // having looked at one.
        QWidget* behind = nullptr;
        std::vector<Call> calls;
        // Notes the call and reports success without starting anything, so no mail program opens
        // during the test.
        bool StartDetached(const fs::path& program, const std::vector<std::string>& arguments) override
        {
            calls.push_back({program, arguments, {}, true});
            return true;
        }
        // Plays the whole converter run in one call: notes the start, checks the time-out, leaves
        // a result and reports a finished run. It returns at once, so the frame's state is read
        // while the conversion is still under way.
        RunResult RunAndWait(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& folder,
                             int timeoutMs) override
        {
            calls.push_back({program, arguments, folder, behind && behind->isEnabled()});
            // The 30 seconds written to TimeoutSec below, in milliseconds.
            EXPECT_EQ(timeoutMs, 30000);
            // arguments[1] is the output folder. The fixed name part.dxf fits only a source called
            // part.dwg; with another source the import would not find its result.
            WriteBytes(fs::path(arguments[1]) / "part.dxf", kConvertedDxf);
            return {RunStatus::Finished, 0};
        }
    } fake;
    const fs::path program = TestHome() / "bin" / "Converter";
    // The content does not matter, since the fake notes the path and never runs the file.
    WriteBytes(program, "not run");
    fs::create_directories(GetDataFolder());
    IniFilePath().IniWriteString("DwgDxfConverter", "NomeFileExeConverter", program.string());
    IniFilePath().IniWriteInt("DwgDxfConverter", "TimeoutSec", 30);
    WriteBytes(TestHome() / "part.dwg", "dwg bytes");
    CMainFrame frame("Ombrix");
    frame.convertFolder = TestHome() / "Temp" / "copy";
    frame.show();
    fake.behind = &frame;
    // The starter is shared by the whole process and the fake is a local object. The former one
    // must be put back before this test ends, or later tests would call through a dangling
    // pointer. No ASSERT stands between here and the restoring call, so nothing in this body skips
    // it.
    IProcessStarter* previous = SetProcessStarter(&fake);
    OpenThe(frame, OpenWay::Drop, TestHome() / "part.dwg");
    // The error report's mail starts detached through the same starter.
    CShellFaultHandler faults(frame, TestHome() / "Temp");
    EXPECT_TRUE(faults.sendMail("subject", "note", "/tmp/log file.txt"));
    SetProcessStarter(previous);
    // Guards the access to calls[0]; the exact count is asserted further down, before calls[1] is
    // used.
    ASSERT_GE(fake.calls.size(), 1u);
    EXPECT_EQ(fake.calls[0].program, program);
    // The converter runs in its own program folder, not in the folder of the drawing.
    EXPECT_EQ(fake.calls[0].folder, program.parent_path());
    EXPECT_EQ(fake.calls[0].arguments[2], "ACAD12");
    EXPECT_FALSE(fake.calls[0].behindEnabled);
    EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 1);
    ASSERT_EQ(fake.calls.size(), 2u);
    EXPECT_EQ(fake.calls[1].program, "xdg-email");
    // The attachment's path has a blank and must still be a single argument. The address comes
    // last, after all the options.
    EXPECT_EQ(fake.calls[1].arguments, (std::vector<std::string>{"--subject", "subject", "--body", "note", "--attach",
                                                                 "/tmp/log file.txt", "support@ombrix.example"}));
}

TEST(ShellConverter, ExportVersionsAndTypes)
{
    // One choice in the save dialog and the version and type words it must give.
    struct Case {
        int type;
        int filter;  // 0-based filter of the save dialog
        const char* version;
        const char* typeWord;
    };
    // The filter number counts within its type, and the lists start at different versions: filter
    // 0 is ACAD12 for DWG, ACAD9 for DXF and ACAD10 for DXB. So ACAD14 is filter 2 for DWG but
    // filter 3 for DXB.
    const Case cases[] = {
        {0, 0, "ACAD12", "DWG"},   {0, 2, "ACAD14", "DWG"}, {0, 7, "ACAD2013", "DWG"}, {1, 0, "ACAD9", "DXF"},
        {1, 9, "ACAD2013", "DXF"}, {2, 0, "ACAD10", "DXB"}, {2, 3, "ACAD14", "DXB"},
    };
    CDwgDxfConverter converter(TestHome() / "Temp");
    ASSERT_TRUE(converter.PrepareWorkFolders());
    for (const Case& c : cases) {
        // Only the argument list is built here; no converter runs and /data/out need not exist.
        const QStringList args = converter.ExportArguments("/data/out/Wing.dwg", c.type,
                                                           CDwgDxfConverter::VersionIndexOfFilter(c.type, c.filter));
        ASSERT_EQ(args.size(), 7);
        // An export goes the other way from an import: the input folder is the work folder
        // ConvertFrom and the output folder is that of the target file. The input is therefore
        // Wing.dxf, whatever the target type.
        EXPECT_EQ(args[0].toStdString(), (TestHome() / "Temp" / "ConvertFrom").string());
        EXPECT_EQ(args[1], "/data/out");
        EXPECT_EQ(args[2], c.version) << c.type << "/" << c.filter;
        EXPECT_EQ(args[3], c.typeWord);
        EXPECT_EQ(args[6], "Wing.dxf");
    }
}

TEST(ShellConverter, AHungConverterIsStoppedAtItsTimeOutWithTimersRunning)
{
    fs::create_directories(GetDataFolder());
    {
        // The inner block ends this converter's life before the last check, so the 5 seconds read
        // there by a new object must come from the stored settings.
        CDwgDxfConverter converter(TestHome() / "Temp");
        converter.SetConverterProgram(WriteFakeConverter(TestHome(), true).string());
        // Far below the script's 60 seconds of sleep, so within the limits checked below only the
        // time-out can end the run.
        converter.SetTimeoutSeconds(5);
        QString told;
        // Takes the place of the message to the user, so the text can be checked without a box to
        // close.
        converter.reportTimeout = [&told](const QString& text) { told = text; };
        QWidget window;
        window.show();
        int ticks = 0;
        QTimer ticker;
        // A tick can arrive only if the wait runs an event loop, and no loop runs between the
        // timer's start and the conversion. So each tick falls inside the wait, where the window
        // has to be disabled.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            ++ticks;
            EXPECT_FALSE(window.isEnabled());
        });
        ticker.start(100);
        WriteBytes(TestHome() / "part.dwg", "x");
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(converter.ConvertToDxf(TestHome() / "part.dwg", &window).has_value());
        const qint64 elapsed = clock.elapsed();
        // Not stopped early, and stopped within one second after the limit.
        EXPECT_GE(elapsed, 5000);
        EXPECT_LT(elapsed, 6000);
        // At one tick each 100 ms, five seconds give about 50. Asking for more than 30 leaves room
        // for a busy machine but still fails if the loop stood still for long.
        EXPECT_GT(ticks, 30);
        EXPECT_TRUE(window.isEnabled());
        EXPECT_TRUE(told.startsWith("ODA Converter running time exceeded 5 seconds.")) << told.toStdString();
    }
    // The settings are kept for the next conversion.
    EXPECT_EQ(CDwgDxfConverter(TestHome() / "Temp").TimeoutSeconds(), 5);
}

TEST(ShellOutsidePrograms, AMissingSecondProgramGetsItsErrorBox)
{
    QString text;
    // Set before the start, because the error box is modal and StartStlTools cannot return until
    // it is closed.
    WhenModal("StlToolsMissing", [&text](QWidget* box) {
        text = static_cast<QMessageBox*>(box)->text();
        static_cast<QMessageBox*>(box)->accept();
    });
    EXPECT_FALSE(StartStlTools(TestHome() / "nowhere", false, nullptr));
    // The message has to name both the folder that was searched and the program, so that the user
    // can see what is missing.
    EXPECT_TRUE(text.contains(QString::fromStdString((TestHome() / "nowhere").string())));
    EXPECT_TRUE(text.contains("TessaroTools"));
}

TEST(ShellOutsidePrograms, ArgumentsWithBlanksAndQuotesArriveWhole)
{
    const fs::path script = TestHome() / "echo args";
    // Puts each argument in brackets, so its limits can be seen: "a b" split at the blank would
    // print [a][b]. The output goes beside the script, found through $0, which is quoted because
    // the script's own name has a blank.
    WriteBytes(script, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > \"$(dirname \"$0\")/out.txt\"\n");
    ::chmod(script.c_str(), 0755);
    // The quotation marks belong to the second argument and must arrive as characters. A start
    // through a shell or a joined command line would remove them.
    const RunResult result = RunProgramAndWait(QString::fromStdString(script.string()),
                                               {"a b", "\"q\"", "MODO_CAD_DIALOG"}, {}, 10000, nullptr);
    EXPECT_EQ(result.status, RunStatus::Finished);
    EXPECT_EQ(ReadBytes(TestHome() / "out.txt"), "[a b][\"q\"][MODO_CAD_DIALOG]");
}

TEST(ShellFolders, EachCopyHasItsOwnTempAndLeftOversOfEndedCopiesGo)
{
    const fs::path root = TestHome() / "Temp";
    // An ended copy's folder (its lock file free), one with a link to a file outside.
    WriteBytes(root / "4242" / kCopyLockName, "");
    WriteBytes(TestHome() / "outside" / "keep.txt", "keep");
    fs::create_symlink(TestHome() / "outside" / "keep.txt", root / "4242" / "link");
    // The link itself is a left-over and has to go, but the removal must not follow it: keep.txt,
    // reached through this link and the one above, is checked afterwards.
    fs::create_directory_symlink(TestHome() / "outside", root / "toOutside");
    // A plain file directly in the root is not a copy's folder and must survive the clearing.
    WriteBytes(root / "log.txt", "previous log");

    CCopyTempFolder running;
    ASSERT_TRUE(running.Open(root));
    EXPECT_FALSE(fs::exists(root / "4242"));
    EXPECT_FALSE(fs::exists(root / "toOutside"));
    EXPECT_EQ(ReadBytes(TestHome() / "outside" / "keep.txt"), "keep");
    EXPECT_EQ(ReadBytes(root / "log.txt"), "previous log");
    WriteBytes(running.Path() / "work.dxf", "x");

    // A folder another live copy holds is not removed by a later start.
    WriteBytes(root / "777" / kCopyLockName, "");
    // A flock lock belongs to the open file description, not to the process. A second open of the
    // same file in this process is therefore refused the lock, which lets the test itself play the
    // other live copy.
    const int fd = ::open((root / "777" / kCopyLockName).c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    CCopyTempFolder later;
    running.Remove();
    ASSERT_TRUE(later.Open(root));
    // The descriptor must stay open up to this check. Closing it frees the lock, and 777 would
    // then count as the folder of an ended copy.
    EXPECT_TRUE(fs::exists(root / "777"));
    ::close(fd);
    later.Remove();
    // Path() still names the folder after Remove, so its absence can be checked.
    EXPECT_FALSE(fs::exists(later.Path()));
}

TEST(ShellFolders, InstallingDataFiles)
{
    // One starting state of the data folder and what the installation must make of it.
    struct Case {
        const char* existing;  // null: no file in the data folder
        // Whether a differing file gives way to the installed one. If false, any existing file is
        // kept; if true, it is backed up first, unless both are equal.
        bool always;
        InstallResult result;
        const char* after;
        const char* backup;  // null: none made
    };
    const Case cases[] = {
        {nullptr, false, InstallResult::Copied, "installed", nullptr},
        {nullptr, true, InstallResult::Copied, "installed", nullptr},
        {"edited", false, InstallResult::KeptExisting, "edited", nullptr},
        {"installed", true, InstallResult::Unchanged, "installed", nullptr},
        {"edited", true, InstallResult::BackedUpAndCopied, "installed", "edited"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const fs::path program = TestHome() / ("program" + std::to_string(n));
        // The number rises here, after both folder names are built, so each case has folders of
        // its own and the messages below count from 1: the case with program0 and data0 reports as
        // 1.
        const fs::path data = TestHome() / ("data" + std::to_string(n++));
        WriteBytes(program / "CadComm.cmd", "installed");
        fs::create_directories(data);
        if (c.existing)
            WriteBytes(data / "CadComm.cmd", c.existing);
        // Stays empty unless a backup is made, which is how the cases without one are checked.
        fs::path backup;
        EXPECT_EQ(InstallDataFile(program, data, "CadComm.cmd", c.always, &backup), c.result) << n;
        EXPECT_EQ(ReadBytes(data / "CadComm.cmd"), c.after) << n;
        if (c.backup)
            EXPECT_EQ(ReadBytes(backup), c.backup) << n;
        else
            EXPECT_TRUE(backup.empty()) << n;
    }
    // The source is looked for first: without an installed file the result is Missing, even with
    // the always flag set.
    EXPECT_EQ(InstallDataFile(TestHome() / "none", TestHome(), "CadComm.cmd", true), InstallResult::Missing);
}

}  // namespace
