// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/ProgramTitleText.h"
#include "core/model/entities/CCurve.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "core/settings/ShellUtils.h"
#include "meshtools/shell/CDialSelectCadSection.h"
#include "meshtools/shell/CDialStlStartup.h"
#include "meshtools/shell/CTessaroToolsApp.h"

#include "app/ShellDialogs.h"
#include "app/ShellFaults.h"
#include "app/ShellFolders.h"
#include "meshtools/CTessaroCadViewers.h"
#include "meshtools/app/TessaroVersion.h"
#include "platform/base/CaughtException.h"
#include "platform/base/ProcessStarter.h"
#include "ui/framework/CContextPropertySheet.h"
#include "ui/framework/LabelsAndSplitter.h"
#include "platform/base/Folders.h"
#include "platform/base/RegistryFile.h"
#include "ui/dialogs/CDialCadFileInfo.h"
#include "meshtools/app/install/TessaroInstall.h"
#include "tests/mesh/tools/ToolFixtures.h"
#include "tests/meshtools/app/TessaroTestHome.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QCursor>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The reporter of the test, asked for files by the tools: it notes the filter of
// each question and leaves the rest to the test's reporter.
class FileChoiceRecorder {
public:
    // Members are initialised in declaration order, so m_reporter already exists when its address
    // is handed over. SetReporter gives back the reporter it replaces, and the destructor puts
    // that one back.
    FileChoiceRecorder() : m_previous(SetReporter(&m_reporter)) {}
    ~FileChoiceRecorder() { SetReporter(m_previous); }

    struct Reporter final : IReporter {
        void ShowMessage(int id, const std::string& text, MessageType type) override
        {
            TestReporter().ShowMessage(id, text, type);
        }
        bool AskYesNo(int id, const std::string& text) override { return TestReporter().AskYesNo(id, text); }
        std::string ChooseFileToOpen(const std::string& path, const std::string& filter) override
        {
            // The filter is noted before the question is passed on. The answer still comes from
            // the test's reporter, so what a test puts in TestReporter().chosenFile decides here
            // too, and an empty name means the choice is cancelled.
            filters.push_back(filter);
            return TestReporter().ChooseFileToOpen(path, filter);
        }
        std::vector<std::string> filters;
    };
    // Handed out by reference so that a test can empty the list between two clicks and judge each
    // click alone.
    std::vector<std::string>& Filters() { return m_reporter.filters; }

private:
    Reporter m_reporter;
    IReporter* m_previous;
};

// The local zone UTC while it lives; the zone before it afterwards.
class UtcZone {
public:
    UtcZone()
    {
        // The value is copied before setenv runs, because the text getenv points to may change
        // with the next setenv. An empty optional means that TZ was not set at all, which is not
        // the same as TZ set to an empty string.
        if (const char* zone = std::getenv("TZ"))
            m_previous = zone;
        setenv("TZ", "UTC", 1);
        // The C library takes over a changed TZ for certain only when tzset is called;
        // localtime_r, for one, need not look at the variable itself.
        tzset();
    }
    ~UtcZone()
    {
        // A variable that was unset has to be unset again: an empty TZ would mean UTC, while no TZ
        // means the zone of the system.
        if (m_previous)
            setenv("TZ", m_previous->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    UtcZone(const UtcZone&) = delete;
    UtcZone& operator=(const UtcZone&) = delete;

private:
    std::optional<std::string> m_previous;
};

// Shows of windows while the program runs.
class WindowShows : public QObject {
public:
    // A filter on the application object sees the events of all widgets, so no window has to be
    // known beforehand. The QApplication must exist before this object and outlive it.
    WindowShows() { qApp->installEventFilter(this); }
    ~WindowShows() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Child widgets get Show events as well; isWindow() keeps the top-level ones. A window
        // without an object name is noted as an empty string, so an empty list still means that no
        // window was shown.
        if (event->type() == QEvent::Show)
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->isWindow())
                shown.push_back(widget->objectName().toStdString());
        // False lets the event go on to its receiver; true would swallow it and change what the
        // program does.
        return false;
    }
    std::vector<std::string> shown;
};

// A program folder with the five configuration files of a first start.
fs::path ProgramFolder()
{
    // Each call writes the five files afresh and leaves anything else in the folder alone, so a
    // test may add cshelp.txt before Options() calls this again. Every file names itself, as in
    // "[x]\r\nfrom=CadFun.ini\r\n", which lets the install test recognise the shipped copy.
    const fs::path program = TestHome() / "program";
    for (const char* name : {"TessaroTools.ini", "CadFun.ini", "CadComm.cmd", "TessaroTools.uni", "PSize.ini"})
        WriteBytes(program / name, std::string("[x]\r\nfrom=") + name + "\r\n");
    return program;
}

// Has a side effect: it writes the program folder under the test home, so the tests call it once
// their TessaroTestHome is in place.
TessaroStartOptions Options(std::vector<std::string> arguments)
{
    TessaroStartOptions options;
    options.programFolder = ProgramFolder();
    options.arguments = std::move(arguments);
    options.splash = false;
    return options;
}

// Runs the program's start; onPanel gets the panel once it is shown and must close it.
void RunWithPanel(CTessaroToolsApp& program, const std::function<void(CDialStlStartup&)>& onPanel)
{
    bool seen = false;
    // InitInstance does not return while the panel's modal loop runs, so the work is queued before
    // it and done by the first pass of that loop. A failed ASSERT leaves only this lambda; seen
    // then stays false and the check at the end reports it as well.
    QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<CDialStlStartup*>(QApplication::activeModalWidget());
        ASSERT_NE(panel, nullptr);
        seen = true;
        onPanel(*panel);
        // A callback that closed the panel itself, for instance by clicking Close, has hidden it
        // already, and it is not rejected a second time. Otherwise it is closed here, as
        // InitInstance would not return.
        if (panel->isVisible())
            panel->reject();
    });
    program.InitInstance();
    EXPECT_TRUE(seen);
}

// Buttons are found by object name, "Button" followed by the control number: 2357 gives
// "Button2357". The result is null when the panel has no such button.
QPushButton* Button(CDialStlStartup& panel, int id)
{
    return panel.findChild<QPushButton*>(QString("Button%1").arg(id));
}

// Clicks a panel button; a dialog the click opens is noted and closed.
std::string ClickClosingWhatOpens(CDialStlStartup& panel, int id)
{
    // The click does not return while a dialog it opened is running, so the timer has to be
    // started first and do its work inside that dialog's own loop. If several dialogs open one
    // after the other, the name of the last one is returned; an empty result means that none was
    // seen.
    std::string opened;
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The panel is a modal dialog too and is the active one whenever nothing lies over it, so
        // it has to be left out or the first tick would close it.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog != &panel) {
            // The class name stands in for a missing object name, so that a dialog without a name
            // is not taken for no dialog.
            opened = dialog->objectName().isEmpty() ? std::string(dialog->metaObject()->className())
                                                    : dialog->objectName().toStdString();
            dialog->reject();
        }
    });
    closer.start();
    QPushButton* button = Button(panel, id);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // string. A missing button is reported with its number and the click is left out.
    EXPECT_NE(button, nullptr) << id;
    if (button)
        QTest::mouseClick(button, Qt::LeftButton);
    closer.stop();
    return opened;
}

}  // namespace

// Buttons and groups are gathered while the panel is up and compared as a whole after it has
// closed, so a missing, additional or reworded button fails the comparison. The blanks at the end
// of some texts belong to what is expected.
TEST(TessaroToolsProgram, PanelHasItsSixteenControlsAndCloseEndsTheProgram)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    CTessaroToolsApp program(Options({}));
    std::map<int, std::string> texts;
    std::set<std::string> groups;
    RunWithPanel(program, [&](CDialStlStartup& panel) {
        EXPECT_EQ(panel.windowTitle(), "tessaro Tools Startup");
        EXPECT_EQ(panel.TemplateId(), 547);
        for (QPushButton* button : panel.findChildren<QPushButton*>())
            texts[CContextDialog::ControlId(button)] = button->text().toStdString();
        for (QGroupBox* box : panel.findChildren<QGroupBox*>())
            groups.insert(box->title().toStdString());
        // Close ends the panel's modal loop, so it is already hidden when RunWithPanel looks at it
        // and InitInstance returns.
        QTest::mouseClick(Button(panel, CDialStlStartup::kClose), Qt::LeftButton);
        EXPECT_FALSE(panel.isVisible());
    });
    program.ExitInstance();
    const std::map<int, std::string> expected = {
        {2360, "Stl Doctor - Preview, check and (try to) fix a Stl file"},
        {2421, "Apply Simple Offset and Mirror to a Stl file"},
        {2420, "Move, Rotate and Scale a Stl file"},
        {2422, "Move, Rotate and Scale a Stl file - Multiple files"},
        {2423, "Split a Stl file in more parts"},
        {2424, "Automatically divide a Stl file in more smaller parts"},
        {2357, "Stl Boolean operations"},
        {2361, "Create a new regular solid"},
        {2362, "Create a new solid from a .p3d file of a ombrix Pro 3D part "},
        {2363, "Create a new custom Rotation solid from a specified section"},
        {2358, "Create positive or negative molds from a STL file"},
        {2359, "Stl settings"},
        {2171, "Measurement units"},
        {2, "Close "},
        {2411, "About..."},
        {9, "&Help"},
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(groups, (std::set<std::string>{
                          "Stl editing features: ", "New Solids creation:  ", "Mold features: ", "Settings: "}));
    // A number outside the tools opens the panel too; closing it ends the program with 0.
    bool panelShown = false;
    // RunTessaroTools makes its own program object, so RunWithPanel cannot be used and the same
    // zero timer is set by hand. In "13m" the number 13 names no tool and the letter m asks for
    // millimetres.
    QTimer::singleShot(0, [&] {
        auto* panel = qobject_cast<CDialStlStartup*>(QApplication::activeModalWidget());
        ASSERT_NE(panel, nullptr);
        panelShown = true;
        QTest::mouseClick(Button(*panel, CDialStlStartup::kClose), Qt::LeftButton);
    });
    EXPECT_EQ(RunTessaroTools(Options({"13m"})), 0);
    EXPECT_TRUE(panelShown);
}

TEST(TessaroToolsProgram, EachButtonReachesItsToolAndTheToolReturnsToThePanel)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    FileChoiceRecorder files;
    TestReporter().chosenFile.clear();  // every file choice is cancelled
    CTessaroToolsApp program(Options({}));
    // Tools that ask for an STL file first; the others open their dialog at once.
    const std::set<int> stlTools = {2, 3, 4, 5, 6, 7, 8, 9};
    // Each button must end in one of three ways: a message that the tool is not available, a
    // single question for an STL file, which is cancelled, or a dialog. Whichever it is, the panel
    // must be the active modal window again afterwards.
    RunWithPanel(program, [&](CDialStlStartup& panel) {
        for (const CDialStlStartup::ToolButton& tool : CDialStlStartup::ToolButtons()) {
            SCOPED_TRACE(tool.text);
            // Both records are emptied before each click, so that what is found afterwards comes
            // from this button and not from an earlier one.
            files.Filters().clear();
            TestReporter().messages.clear();
            const std::string opened = ClickClosingWhatOpens(panel, tool.controlId);
            const bool untold = TestReporter().messages.empty();
            // untold is tested first because back() must not be called on an empty list.
            const bool notBuilt = !untold && TestReporter().messages.back().text == CTessaroToolsApp::kToolNotAvailable;
            if (notBuilt) {
                EXPECT_TRUE(opened.empty());
            } else if (stlTools.count(tool.toolNumber)) {
                // Exactly one question is expected, and the ASSERT also guards the index below.
                // When it fails it leaves the callback, and RunWithPanel still closes the panel.
                ASSERT_EQ(files.Filters().size(), 1u);
                // The filter is a list of label and pattern pairs split by bars and ended by two
                // of them: here the label "STL file (*.stl)" with the pattern "*.stl".
                EXPECT_EQ(files.Filters()[0], "STL file (*.stl)|*.stl||");
                EXPECT_TRUE(opened.empty()) << opened;
            } else {
                // Tools 11 and 12 may ask for a file and still have to open a dialog; the other
                // tools of this branch must open theirs without asking.
                EXPECT_TRUE(files.Filters().empty() || tool.toolNumber == 11 || tool.toolNumber == 12);
                EXPECT_FALSE(opened.empty()) << "tool " << tool.toolNumber << " opened no dialog";
            }
            // Back on the panel, which still runs.
            EXPECT_EQ(QApplication::activeModalWidget(), &panel);
            EXPECT_TRUE(panel.isVisible());
        }
        // Tools built here are never "not available".
        for (int control : {2360, 2421, 2420, 2357, 2358, 2359, 2361}) {
            // The loop above also accepts a tool that says it is not available. This second pass
            // rules that out for the seven controls listed, looking at every message of the click
            // and not just the last.
            TestReporter().messages.clear();
            ClickClosingWhatOpens(panel, control);
            for (const ReportedMessage& message : TestReporter().messages)
                EXPECT_NE(message.text, CTessaroToolsApp::kToolNotAvailable) << control;
        }
        // The unit dialog and the About box run over the panel as well.
        EXPECT_FALSE(ClickClosingWhatOpens(panel, CDialStlStartup::kMeasurementUnits).empty());
        EXPECT_FALSE(ClickClosingWhatOpens(panel, CDialStlStartup::kAbout).empty());
        EXPECT_EQ(QApplication::activeModalWidget(), &panel);
    });
    program.ExitInstance();
}

TEST(TessaroToolsProgram, DamagedStlFromThePanelIsToldAndThePanelStays)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    // With the input unit set to 2, millimetres, the tool has no reason to ask for the unit, so
    // the empty result of the click below means that no dialog came up at all.
    IniFilePath().IniWriteString("StlSettings", "InputUnitType", "2");
    // A binary STL file has an 80 byte header, a 4 byte little-endian triangle count and 50 bytes
    // for each triangle. Byte 80 is the low byte of the count, so 12 triangles are announced,
    // which takes 84 + 12 * 50 = 684 bytes. The file has only 300, room for 4 whole triangles.
    std::string truncated(300, '\0');
    truncated[80] = 12;  // promises 12 triangles
    WriteBytes(TestHome() / "damaged.stl", truncated);
    TestReporter().chosenFile = (TestHome() / "damaged.stl").string();
    CTessaroToolsApp program(Options({}));
    RunWithPanel(program, [&](CDialStlStartup& panel) {
        // Messages from the start of the program are dropped, so that the one examined below comes
        // from the click.
        TestReporter().messages.clear();
        EXPECT_TRUE(ClickClosingWhatOpens(panel, 2357).empty());
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(TestReporter().messages.back().id, 64678);
        EXPECT_EQ(QApplication::activeModalWidget(), &panel);
    });
    program.ExitInstance();
}

TEST(TessaroToolsProgram, ToolByNumberCancelledShowsNoWindowAndInstallsNothing)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    TestReporter().chosenFile.clear();
    // Made before the start, so that a window shown only briefly is noted too; looking for open
    // windows afterwards would miss it.
    WindowShows windows;
    EXPECT_EQ(RunTessaroTools(Options({"9"})), 0);
    // The text after << is evaluated only when the check fails, and the list is not empty then, so
    // front() is valid.
    EXPECT_TRUE(windows.shown.empty()) << windows.shown.front();
    // A start with a tool number copies no settings file and makes no shared folder, unlike a
    // start that goes to the panel.
    EXPECT_FALSE(fs::exists(GetDataFolder() / "TessaroTools.ini"));
    EXPECT_FALSE(fs::exists(GetDataFolder().parent_path() / "TessaroToolsShared"));
    // Every start says where the program is.
    EXPECT_EQ(IniFilePath(GetRegistryFile()).IniReadString("Installazione", "Path", ""),
              (TestHome() / "program").string() + "/");
}

TEST(TessaroToolsProgram, FirstStartInstallsAndTheEndRemovesOnlyThisCopysTemp)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    // Another copy runs meanwhile with its own Temp folder, locked as long as it runs.
    const fs::path other = GetDocumentsFolder() / "Temp" / "4000000";
    WriteBytes(other / "work.vk1", "x");
    WriteBytes(other / kCopyLockName, "");
    // flock belongs to the open file and not to the process, so this lock stands in the way of a
    // second open of the same file even within the test, just as that of another running copy
    // would. The descriptor must stay open until the program has ended, since closing it gives the
    // lock up.
    const int otherLock = ::open((other / kCopyLockName).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(otherLock, 0);
    // LOCK_NB makes a lock that is already taken fail at once instead of holding up the test.
    ASSERT_EQ(::flock(otherLock, LOCK_EX | LOCK_NB), 0);
    // And one left by a copy that has ended.
    WriteBytes(GetDocumentsFolder() / "Temp" / "4000001" / kCopyLockName, "");

    CTessaroToolsApp program(Options({"0i"}));
    fs::path mine;
    // The folder is asked for while the program runs. The scratch file goes into a subfolder, so
    // the end has to remove the folder with all it contains and not just an empty one.
    RunWithPanel(program, [&](CDialStlStartup&) {
        mine = program.TempFolder();
        WriteBytes(mine / "sub" / "scratch.stl", "x");
    });
    program.ExitInstance();
    // An empty path does not exist either, so without this check the next line would pass even if
    // the program had no Temp folder.
    ASSERT_FALSE(mine.empty());
    EXPECT_FALSE(fs::exists(mine));
    // The folder whose lock is held keeps its work file, while 4000001, whose lock file nobody
    // holds, is cleared away along with the program's own folder.
    EXPECT_TRUE(fs::exists(other / "work.vk1"));
    EXPECT_FALSE(fs::exists(GetDocumentsFolder() / "Temp" / "4000001"));
    for (const char* name : {"TessaroTools.ini", "CadFun.ini", "CadComm.cmd", "TessaroTools.uni", "PSize.ini"})
        EXPECT_TRUE(fs::exists(GetDataFolder() / name)) << name;
    EXPECT_TRUE(fs::is_directory(GetDataFolder().parent_path() / "TessaroToolsShared"));
    // The i in "0i" asks for inches, which are stored as code 1; millimetres would be code 0.
    EXPECT_EQ(IniFilePath().IniReadInt("UnitaMisura", "Codice", -1), 1);
    // The options went back in TessaroTools' form.
    EXPECT_EQ(IniFilePath().IniReadInt("Options", "CAD_BACKUP", -1), 0);
    // -1 is only the default passed to the call, so getting it back stands for a key that was not
    // written. For CAD_BACKUP the 0 shows that the key is there.
    EXPECT_EQ(IniFilePath().IniReadInt("Options", "NO_G0", -1), -1);
    ::close(otherLock);
}

// --- the start as its command line and the home ask it -------------------------------------

namespace {

// Closes every modal dialog the program shows, noting the template of each and the
// program's unit while it was up.
class ModalCloser {
public:
    ModalCloser()
    {
        // The timer fires inside the modal loop of whatever dialog is up, so one closer serves a
        // whole run with several dialogs in turn. It has to be made before the program starts,
        // because the start blocks.
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Only visible dialogs derived from CContextDialog are noted and closed; other modal
            // windows are left alone.
            auto* dialog = qobject_cast<CContextDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return;
            // Template and unit are noted together and before the dialog is closed, so the same
            // index in both lists means the same dialog, and the unit is the one in force while it
            // was up.
            templates.push_back(dialog->TemplateId());
            inches.push_back(GetUnitOfMeasure().IsInch());
            dialog->reject();
        });
        m_timer.start();
    }
    std::vector<int> templates;
    std::vector<bool> inches;

private:
    // Declared last and so destroyed first: the lists its slot writes to are still there when the
    // timer goes.
    QTimer m_timer;
};

// Reads the value with the crudini command and not with the program's own ini code, so that a
// mistake made alike in writing and reading would still show. Only the path is quoted: section and
// key must be single words. Since error output is dropped, a missing key gives an empty string.
std::string Crudini(const fs::path& ini, const std::string& section, const std::string& key)
{
    std::string out = CommandOutput("crudini --get '" + ini.string() + "' " + section + " " + key + " 2>/dev/null");
    // The command ends its answer with a line feed, and a carriage return may remain from a file
    // with CRLF lines; both are cut so that the value can be compared directly.
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

// The names made in a folder (created or moved there), in the order the system saw them.
class MadeNames {
public:
    // The folder must exist when the watch is set, and only what happens afterwards is seen.
    // IN_MOVED_TO is needed beside IN_CREATE for files that are written under another name and
    // then renamed. IN_NONBLOCK lets FirstOf stop when nothing more is waiting instead of hanging.
    explicit MadeNames(const fs::path& folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
            ::close(m_fd);
            // -1 marks a watch that could not be set, as it does a failed inotify_init1.
            // Watching() reports both, and a test must ask it first, because without a watch the
            // list of names is simply empty.
            m_fd = -1;
        }
    }
    ~MadeNames()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MadeNames(const MadeNames&) = delete;
    MadeNames& operator=(const MadeNames&) = delete;

    bool Watching() const { return m_fd >= 0; }
    // The first appearance of each of names, in order of appearance.
    std::vector<std::string> FirstOf(const std::set<std::string>& names)
    {
        // The bytes are read as inotify_event records, so the buffer needs their alignment. read
        // returns whole records only, and the loop ends when the queue is empty and read gives -1.
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                // len is 0 for an event on the watched folder itself, which carries no name.
                if (event->len > 0)
                    m_seen.emplace_back(event->name);
                // len counts the padding after the name, so the next record starts after the fixed
                // part plus len. For "PSize.ini" the 10 bytes with the closing zero are padded to
                // 16, and with the 16 bytes of the fixed part the step is 32.
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        // Creating and then replacing a file gives its name more than once; only the first counts,
        // so A, B, A becomes A, B. Names stay in m_seen, so a later call still knows the earlier
        // ones.
        std::vector<std::string> first;
        for (const std::string& name : m_seen)
            if (names.count(name) && std::find(first.begin(), first.end(), name) == first.end())
                first.push_back(name);
        return first;
    }

private:
    int m_fd;
    std::vector<std::string> m_seen;
};

// The path library's tolerances, put back when it goes.
struct PathTolerancesKept {
    // Read when the object is made, so it has to be declared before anything that changes the
    // tolerance, the start of the program included.
    double base = path_tol_get();
    double factor = path_tol_get_point_factor();
    ~PathTolerancesKept()
    {
        path_tol_set_point_factor(factor);
        path_tol_set(base);
    }
};

// The order matters: the list is compared with the order in which the files appear in the data
// folder.
const std::vector<std::string> kFirstRunFiles = {"TessaroTools.ini", "CadFun.ini", "CadComm.cmd", "TessaroTools.uni",
                                                 "PSize.ini"};

}  // namespace

TEST(TessaroToolsProgram, ArgumentChoosesPanelOrToolAndUnit)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    // Digits choose the tool and a letter right after them the unit: i for inches, m or M for
    // millimetres. Such a letter wins over the stored unit and is stored in turn: "0m" turns a
    // stored 1 into 0. Without one the stored unit stays, as with "5x". No number, as in "abc", or
    // one that is no tool leads to the panel.
    const struct {
        std::vector<std::string> arguments;
        int storedUnit;     // "UnitaMisura" "Codice" before the start
        int firstTemplate;  // the first dialog: the panel (547) or a tool
        bool inches;        // the program's unit while it is up
        const char* storedAfter;
    } cases[] = {
        {{}, 1, CDialStlStartup::kTemplateId, true, "1"},
        {{"0i"}, 0, CDialStlStartup::kTemplateId, true, "1"},
        {{"0m"}, 1, CDialStlStartup::kTemplateId, false, "0"},
        {{"5"}, 1, 579, true, "1"},   // one character: no unit letter
        {{"5x"}, 1, 579, true, "1"},  // no unit letter
        {{"12M"}, 1, 586, false, "0"},
        {{"13m"}, 1, CDialStlStartup::kTemplateId, false, "0"},
        {{"abc"}, 1, CDialStlStartup::kTemplateId, true, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("none") : c.arguments[0]);
        // Every case gets a home of its own, so the unit one start stores cannot reach the next.
        TessaroTestHome home;
        PathTolerancesKept tolerances;
        const fs::path settings = IniFilePath().GetPath();
        IniFilePath().IniWriteInt("UnitaMisura", "Codice", c.storedUnit);
        // The STL tools read their file in millimetres without asking.
        tools_test::WriteSetting("InputUnitType", "2");
        TestReporter().chosenFile = tools_test::WriteBoxes("box.stl", {{0, 0, 0, 10, 10, 10}}).string();
        ModalCloser closer;
        EXPECT_EQ(RunTessaroTools(Options(c.arguments)), 0);
        // Guards front() below. Only the first dialog is judged, since closing it may bring up
        // others.
        ASSERT_FALSE(closer.templates.empty());
        EXPECT_EQ(closer.templates.front(), c.firstTemplate);
        EXPECT_EQ(closer.inches.front(), c.inches);
        EXPECT_EQ(Crudini(settings, "UnitaMisura", "Codice"), c.storedAfter);
    }
}

TEST(TessaroToolsProgram, FreshHomeGetsItsFilesInOrderOnlyWithoutATool)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TestReporter().chosenFile.clear();
    const struct {
        std::vector<std::string> arguments;
        bool installs;
    } cases[] = {{{}, true}, {{"0"}, true}, {{"9"}, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.empty() ? std::string("none") : c.arguments[0]);
        TessaroTestHome home;
        PathTolerancesKept tolerances;
        // Far from the 1e-7 expected at the end, so that check passes only if the start itself has
        // set the tolerance.
        path_tol_set(0.5);  // what a drawing may have left
        const fs::path data = GetDataFolder();
        const fs::path shared = data.parent_path() / kTessaroSharedFolderName;
        // The home is stripped first and the data folder made again empty, because a watch needs
        // an existing folder. Setting the watch after this keeps the preparation out of the names
        // it sees.
        fs::remove_all(data);
        fs::remove_all(shared);
        fs::remove(GetRegistryFile());
        fs::create_directories(data);
        MadeNames made(data);
        ASSERT_TRUE(made.Watching());
        ModalCloser closer;
        EXPECT_EQ(RunTessaroTools(Options(c.arguments)), 0);
        const std::vector<std::string> installed =
            made.FirstOf(std::set<std::string>(kFirstRunFiles.begin(), kFirstRunFiles.end()));
        if (c.installs) {
            // Comparing the lists checks the order as well as the names: every file must have
            // appeared, in the order of kFirstRunFiles.
            EXPECT_EQ(installed, kFirstRunFiles);
            // The shipped copies (the settings file then gets the options after them).
            for (const std::string& name : kFirstRunFiles)
                EXPECT_EQ(ReadBytes(data / name).rfind("[x]\r\nfrom=" + name + "\r\n", 0), 0u) << name;
            EXPECT_TRUE(fs::is_directory(shared));
            EXPECT_TRUE(fs::is_empty(shared));
        } else {
            EXPECT_TRUE(installed.empty()) << installed.front();
            EXPECT_FALSE(fs::exists(shared));
        }
        // Every start says where the program is and sets the program's tolerance.
        const fs::path program = TestHome() / "program";
        EXPECT_EQ(Crudini(GetRegistryFile(), "Installazione", "Path"), program.string() + "/");
        // The name is built from the running application's name, which here is that of the test
        // program, so it is not written out as a constant.
        EXPECT_EQ(Crudini(GetRegistryFile(), "Installazione", "ExeFileName"),
                  (program / QCoreApplication::applicationName().toStdString()).string());
        EXPECT_DOUBLE_EQ(path_tol_get(), 1e-7);
    }
}

// --- the section from a drawing ---------------------------------------------------------

namespace {

// Builds the drawing in memory, lets fill add its curves and saves it under the test home. A
// failed save is an EXPECT, because ASSERT cannot be used in a function that returns a value; the
// path is returned either way.
fs::path SaveDrawing(const std::string& name, const std::function<void(CQVKCurves&)>& fill)
{
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    fill(*drawing.GetCurves());
    const fs::path path = TestHome() / name;
    EXPECT_TRUE(drawing.SaveFile(path.string(), false));
    return path;
}

void AddLine(CQVKCurves& c, double x0, double y0, double x1, double y1)
{
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
}

// Searches by control number, not by object name as Button() does for the panel. Returns null when
// no button has the number.
QPushButton* DialogButton(QDialog& dialog, int id)
{
    for (QPushButton* button : dialog.findChildren<QPushButton*>())
        if (CContextDialog::ControlId(button) == id)
            return button;
    return nullptr;
}

}  // namespace

TEST(SelectCadSection, BrowseListsTheProfilesAndOkHandsThePolylineOver)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    // Two parallel lines that differ only in height, y = 0 and y = 5, so the height of the result
    // tells which one was handed over.
    const fs::path file = SaveDrawing("section.vk1", [](CQVKCurves& c) {
        AddLine(c, 0, 0, 30, 0);
        AddLine(c, 0, 5, 30, 5);
    });
    TestReporter().chosenFile = file.string();
    bool seen = false;
    // ChooseSectionFromDrawing runs the dialog and returns only when it closes, so everything done
    // with the dialog is queued before that call.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CDialSelectCadSection*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = true;
        EXPECT_EQ(dialog->TemplateId(), 560);
        EXPECT_EQ(dialog->windowTitle(), "Select a section element from a Cad file");
        QPushButton* ok = DialogButton(*dialog, 1);
        ASSERT_NE(ok, nullptr);
        // Nothing can be confirmed before a drawing has been read. Browsing fills the list and
        // chooses its first row, and that enables OK.
        EXPECT_FALSE(ok->isEnabled());
        QTest::mouseClick(DialogButton(*dialog, CDialSelectCadSection::kBrowse), Qt::LeftButton);
        ASSERT_EQ(dialog->List()->count(), 2);
        EXPECT_EQ(dialog->List()->item(1)->text(), "Item #2");
        EXPECT_EQ(dialog->List()->currentRow(), 0);
        EXPECT_TRUE(ok->isEnabled());
        dialog->List()->setCurrentRow(1);
        // The chosen element is marked with colour 1. Element 0 was the chosen one until now, so
        // its 0 shows that the mark moves and does not pile up.
        EXPECT_EQ(dialog->Loader().GetAt(1)->color, 1);
        EXPECT_EQ(dialog->Loader().GetAt(0)->color, 0);
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    const std::unique_ptr<CCurve> section = ChooseSectionFromDrawing(CDialSelectCadSection::kTitleSelectSection, false);
    ASSERT_TRUE(seen);
    ASSERT_NE(section, nullptr);
    // The element was drawn as a plain line, yet the section comes back as a polyline.
    EXPECT_EQ(section->GetKind(), CurveKind::Polyline);
    CPoint2D start, end;
    ASSERT_TRUE(section->GetEndPoint(0, start));
    ASSERT_TRUE(section->GetEndPoint(1, end));
    // 5 is the height of the second line, the row chosen before OK; the first row would give 0.
    EXPECT_NEAR(start.y, 5.0, 1e-7);
    EXPECT_NEAR(end.x, 30.0, 1e-7);
}

TEST(SelectCadSection, TruncatedDrawingIsToldAndTheListStays)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    const fs::path good = SaveDrawing("good.vk1", [](CQVKCurves& c) { AddLine(c, 0, 0, 4, 0); });
    const fs::path cut = SaveDrawing("cut.vk1", [](CQVKCurves& c) {
        for (int i = 0; i < 20; ++i)
            AddLine(c, 0, i, 10, i);
    });
    const std::string bytes = ReadBytes(cut);
    // Half of the bytes are kept, so the file starts like a proper drawing and breaks off before
    // its end.
    WriteBytes(cut, bytes.substr(0, bytes.size() / 2));

    CDialSelectCadSection dialog(CDialSelectCadSection::kTitleSelectSection, SectionMode::OpenProfiles);
    dialog.show();
    TestReporter().chosenFile = good.string();
    dialog.OnBrowse();
    // Kept between the two reads, to show that the failed one does not put the name of the damaged
    // file in the field.
    const QString shownFile = dialog.findChild<QLineEdit*>()->text();
    TestReporter().chosenFile = cut.string();
    TestReporter().messages.clear();
    dialog.OnBrowse();
    EXPECT_FALSE(TestReporter().messages.empty());
    // The single entry comes from the good file: had the cut one been taken over, even in part,
    // the list and its chosen row would have been replaced.
    EXPECT_EQ(dialog.List()->count(), 1);
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    EXPECT_EQ(dialog.findChild<QLineEdit*>()->text(), shownFile);
    // Cancel hands nothing over.
    dialog.reject();
    // A row was still chosen when the dialog was cancelled, so the empty result comes from
    // cancelling and not from an empty list.
    EXPECT_EQ(dialog.Result(), nullptr);
}

namespace {

// Popups and pages the dialogs show while it lives.
class ShownHelp {
public:
    // Both setters give back what they replace, and the destructor restores it. The new handlers
    // write into this object's lists, so they must not stay set after it has gone.
    ShownHelp()
        : m_previousPopup(CContextDialog::SetPopupHook([this](uint32_t topic, const QString& text, const QPoint&) {
              popups.push_back({topic, text});
          })),
          m_previousPages(CContextDialog::SetHelpHandler([this](const QString& page) { pages.push_back(page); }))
    {
    }
    ~ShownHelp()
    {
        CContextDialog::SetPopupHook(m_previousPopup);
        CContextDialog::SetHelpHandler(m_previousPages);
    }
    std::vector<std::pair<uint32_t, QString>> popups;
    std::vector<QString> pages;

private:
    CContextDialog::PopupHook m_previousPopup;
    CContextDialog::HelpHandler m_previousPages;
};

// Shift+F1 with the mouse over target, sent to the control with the focus.
void ShiftF1Over(QDialog& dialog, QWidget* target)
{
    // The mouse lies over one control while the key goes to another, so the popup noted shows that
    // the place of the mouse decides and not the focus. The point (3, 3) lies just inside the
    // target's corner.
    QCursor::setPos(target->mapToGlobal(QPoint(3, 3)));
    QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_F1, Qt::ShiftModifier);
}

// The section dialog opened over the running program's panel.
void WithSectionDialog(const std::vector<std::string>& arguments,
                       const std::function<void(CDialSelectCadSection&)>& use)
{
    CTessaroToolsApp program(Options(arguments));
    RunWithPanel(program, [&](CDialStlStartup& panel) {
        CDialSelectCadSection dialog(CDialSelectCadSection::kTitleSelectSection, SectionMode::OpenProfiles, &panel);
        dialog.show();
        dialog.activateWindow();
        // The key goes to the control with the focus, so the dialog has to be the active window
        // before use() is called.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        use(dialog);
        // The dialog lies over the panel and is closed first; the panel follows when RunWithPanel
        // finds it still visible.
        dialog.reject();
    });
    program.ExitInstance();
}

}  // namespace

TEST(TessaroToolsProgram, ShiftF1InTheSectionDialogFollowsTheProgramsPopupRules)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    ShownHelp help;
    // A topic starts with @ and its number, and its text follows on the next line. 36701351 is 560
    // * 65536 + 1191: the dialog's template 560 in the upper half and the control's number in the
    // lower. OK has the plain number 1, without a template. The file is written before the program
    // starts.
    WriteBytes(ProgramFolder() / "cshelp.txt",
               "@36701351\nThe elements of the drawing.\n\n@1\nTakes the element chosen.\n");
    WithSectionDialog({"0"}, [&](CDialSelectCadSection& dialog) {
        EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        ShiftF1Over(dialog, dialog.List());
        ShiftF1Over(dialog, DialogButton(dialog, 1));
        ASSERT_EQ(help.popups.size(), 2u);
        EXPECT_EQ(help.popups[0].first, 36701351u);
        EXPECT_EQ(help.popups[0].second, "The elements of the drawing.");
        EXPECT_EQ(help.popups[1].first, 1u);
        EXPECT_EQ(help.popups[1].second, "Takes the element chosen.");
        EXPECT_TRUE(help.pages.empty());

        // A static carries no number: the dialog's page of the manual.
        QLabel* label = nullptr;
        // The label is looked for by its text because it has no control number to find it by.
        for (QLabel* candidate : dialog.findChildren<QLabel*>())
            if (candidate->text() == "File Name:")
                label = candidate;
        ASSERT_NE(label, nullptr);
        ShiftF1Over(dialog, label);
        // Still the two popups from before: the label led to a page of the manual and not to a
        // third popup.
        EXPECT_EQ(help.popups.size(), 2u);
        ASSERT_EQ(help.pages.size(), 1u);
        EXPECT_TRUE(help.pages[0].endsWith("aug.80.018.htm")) << help.pages[0].toStdString();
    });
}

TEST(TessaroToolsProgram, WithoutThePopupFileShiftF1ShowsNoPopup)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    ShownHelp help;
    fs::remove(ProgramFolder() / "cshelp.txt");
    WithSectionDialog({"0"}, [&](CDialSelectCadSection& dialog) {
        // Without the popup file the dialog does not even offer the help button in its title bar,
        // which it has in the test before.
        EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        ShiftF1Over(dialog, dialog.List());
        ShiftF1Over(dialog, DialogButton(dialog, 1));
        EXPECT_TRUE(help.popups.empty());
    });
    // The program's end takes its rules away: later dialogs have the default ones.
    EXPECT_EQ(CContextDialog::SetContextHelpRules(nullptr), nullptr);
}

// --- the services TessaroTools builds its own way ---------------------------------------------

namespace {

// Programs started while it lives, none of them really.
class RecordingStarter final : public IProcessStarter {
public:
    // Takes the place of the current process starter and puts it back at the end. A test can so
    // check the command and its arguments without a browser or mail program opening.
    RecordingStarter() : m_previous(SetProcessStarter(this)) {}
    ~RecordingStarter() override { SetProcessStarter(m_previous); }
    bool StartDetached(const fs::path& program, const std::vector<std::string>& arguments) override
    {
        starts.push_back({program.string(), arguments});
        // Reports success, so the caller goes on as if the program had really been started.
        return true;
    }
    std::vector<std::pair<std::string, std::vector<std::string>>> starts;

private:
    IProcessStarter* m_previous;
};

// Runs action on the next modal window named objectName, once it is up.
void WhenModalNamed(const QString& objectName, std::function<void(QWidget*)> action)
{
    // This function returns at once, long before the window appears, so the timer and the counter
    // live on the heap. Whatever action captures by reference must last until the window has come
    // or the wait is over.
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, objectName, action] {
        QWidget* modal = QApplication::activeModalWidget();
        // The counter grows only on ticks that do not find the window, by 10 for each 10 ms tick.
        // It passes 20000 on the 2001st of them, so the wait ends after about 20 seconds with a
        // failure instead of going on for ever.
        if ((modal && modal->objectName() == objectName) || (*waited += 10) > 20000) {
            // Stopped before action runs, because a click in action may run an event loop in which
            // the timer would fire again. deleteLater is needed since the timer is just then
            // sending the signal that brought us here, and its slot still holds action.
            timer->stop();
            timer->deleteLater();
            if (modal && modal->objectName() == objectName)
                action(modal);
            else
                ADD_FAILURE() << "no modal window " << objectName.toStdString();
        }
    });
    timer->start(10);
}

}  // namespace

TEST(TessaroToolsProgram, AboutBoxShowsTheVersionAndItsLinkOpensTheWebAddress)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    RecordingStarter starter;
    CTessaroToolsApp program(Options({}));
    bool seen = false;
    RunWithPanel(program, [&](CDialStlStartup& panel) {
        // Set before the click on About, which returns only when the box has closed; accept() at
        // the end of the action is what lets it return.
        WhenModalNamed("AboutDialog", [&](QWidget* about) {
            seen = true;
            EXPECT_EQ(about->windowTitle(), "About Tessaro Tools...");
            CColorLinkStatic* label = nullptr;
            QLabel* version = nullptr;
            for (QLabel* l : about->findChildren<QLabel*>()) {
                if (CContextDialog::ControlId(l) == CDialAbout::kLinkId)
                    label = qobject_cast<CColorLinkStatic*>(l);
                if (CContextDialog::ControlId(l) == CDialAbout::kVersionId)
                    version = l;
            }
            ASSERT_NE(version, nullptr);
            EXPECT_EQ(version->text(), "Tessaro Tools Version 1.02");
            ASSERT_NE(label, nullptr);
            EXPECT_TRUE(label->IsLink());
            EXPECT_EQ(label->TextColor(), QColor(0, 0, 255));
            EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
            EXPECT_EQ(label->text(), kTessaroWebAddress);
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(3, 3));
            static_cast<QDialog*>(about)->accept();
        });
        QTest::mouseClick(Button(panel, CDialStlStartup::kAbout), Qt::LeftButton);
        EXPECT_EQ(QApplication::activeModalWidget(), &panel);
    });
    program.ExitInstance();
    EXPECT_TRUE(seen);
    // One click on the link starts one program. The address is handed over as an argument of its
    // own, just as the label shows it.
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].first, "xdg-open");
    EXPECT_EQ(starter.starts[0].second, std::vector<std::string>{kTessaroWebAddress});
}

TEST(TessaroToolsProgram, SavedDrawingsNameTheProgramAndItsVersion)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    const std::string before = GetProgramTitleText();
    const fs::path saved = TestHome() / "picture.vk1";
    // Held by pointer so that the program can be destroyed within the test: the title text is
    // compared only after both ExitInstance and the destructor have run.
    auto program = std::make_unique<CTessaroToolsApp>(Options({}));
    RunWithPanel(*program, [&](CDialStlStartup&) {
        CCadDrawing drawing;
        drawing.Attach("", nullptr);
        drawing.GetCurves()->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 5), CurveKind::Line);
        // A preview's "Save Image to .vk1 file".
        CTessaroCadViewer view;
        // The viewer is given its drawing and a function that answers the question for a file
        // name, so the save command runs without a dialog. It must run while the panel is up,
        // because the title text being tested belongs to the running program.
        view.drawing = &drawing;
        view.chooseSaveFile = [&] { return saved.string(); };
        view.OnCommand(32787);
    });
    program->ExitInstance();
    program.reset();
    CCadDrawing back;
    // The file is read into a new drawing, so the names compared are those written to disk and not
    // some left in memory.
    ASSERT_TRUE(back.LoadFile(saved.string()));
    EXPECT_EQ(back.createdBy, "TessaroTools 1.02");
    EXPECT_EQ(back.savedBy, "TessaroTools 1.02");
    // The program's end gives the text back.
    EXPECT_EQ(GetProgramTitleText(), before);
}

TEST(TessaroToolsProgram, LanguageChoosesManualAndDateFormatAndWithoutItsTranslationStaysEnglish)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    // The file time is shown in local time, so the zone has to be fixed for the whole test;
    // elsewhere the last second of the year could fall on another day.
    UtcZone utc;
    const std::string formatBefore = LanguageDateFormat();
    // 31 December 2025, 23:59:59 UTC, as the file information shows it.
    constexpr int32_t kLastSecondOf2025 = 1767225599;
    // The time text is the date, then " - ", then the time. The format of language 1 ends in a
    // blank, which gives two blanks before the dash, and the empty format of code 9 leaves only "
    // - 23:59:59".
    const struct {
        int language;
        const char* manual;
        const char* dateFormat;
        const char* fileTime;
    } cases[] = {
        // Italian without its translation: English texts, its manual, its dates.
        {0, "TessaroTools_help_ita", "%d %B %Y", "31 December 2025 - 23:59:59"},
        {1, "TessaroTools_help", "%B %d, %Y ", "December 31, 2025  - 23:59:59"},
        {4, "TessaroTools_help", "%d %B %Y", "31 December 2025 - 23:59:59"},
        {7, "TessaroTools_help", "%d %B %Y", "31 December 2025 - 23:59:59"},
        // A code without a language: English manual, no date.
        {9, "TessaroTools_help", "", " - 23:59:59"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        TessaroTestHome home;
        ShownHelp help;
        // Written before the program object is made, so the start finds the language in place.
        IniFilePath(GetRegistryFile()).IniWriteInt("Impostazioni", "CodiceLingua", c.language);
        CTessaroToolsApp program(Options({}));
        std::string format;
        std::string fileTime;
        RunWithPanel(program, [&](CDialStlStartup& panel) {
            EXPECT_EQ(panel.windowTitle(), "tessaro Tools Startup");
            // Format and time are taken while the program runs, because its end puts the earlier
            // format back. Language, translation and manual folder can still be asked of the
            // object afterwards.
            format = LanguageDateFormat();
            fileTime = FileInfoTimeText(kLastSecondOf2025);
            QTest::mouseClick(Button(panel, CDialStlStartup::kHelp), Qt::LeftButton);
        });
        program.ExitInstance();
        EXPECT_EQ(program.Language(), c.language);
        EXPECT_FALSE(program.Translated());
        EXPECT_EQ(program.ManualFolder(), TestHome() / "program" / c.manual);
        EXPECT_EQ(format, c.dateFormat);
        EXPECT_EQ(fileTime, c.fileTime);
        ASSERT_EQ(help.pages.size(), 1u);
        EXPECT_EQ(help.pages[0].toStdString(), (TestHome() / "program" / c.manual / "aug.80.001.htm").string());
    }
    // The program's end gives the format back.
    EXPECT_EQ(LanguageDateFormat(), formatBefore);
    TessaroTestHome home;
    IniFilePath(GetRegistryFile()).IniWriteInt("Impostazioni", "CodiceLingua", 1);
}

TEST(TessaroToolsProgram, PropertySheetsFollowTheProgramsPopupRules)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    ShownHelp help;
    // 37554499 is 573 * 65536 + 2371: the number of the page, not that of the sheet, in the upper
    // half and the control's number in the lower. OK belongs to no page and keeps the plain number
    // 1.
    WriteBytes(ProgramFolder() / "cshelp.txt", "@37554499\nThe shape of the mold.\n\n@1\nTakes the values.\n");
    CTessaroToolsApp program(Options({}));
    RunWithPanel(program, [&](CDialStlStartup& panel) {
        CContextPropertySheet sheet(572, "Creating Molds Wizard", &panel);
        auto* page = new CContextPropertyPage(573, "Plane");
        auto* shape = new QLabel("Box", page);  // 2371 = 0x0943 in page 573 = 0x023D
        // Given a fixed place and size so that the click at (3, 3) falls inside it.
        shape->setGeometry(0, 0, 100, 20);
        CContextDialog::SetControlId(shape, 2371);
        sheet.AddPage(page);
        sheet.resize(400, 300);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        EXPECT_TRUE(sheet.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        // In What's This mode the next click asks for help instead of pressing the control, so the
        // click on OK does not close the sheet. The mode is left explicitly, so that it cannot
        // reach into the next click.
        const auto helpClick = [](QWidget* target) {
            QWhatsThis::enterWhatsThisMode();
            QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3));
            QWhatsThis::leaveWhatsThisMode();
        };
        helpClick(shape);
        helpClick(sheet.Button(1));  // OK: a popup of its own here (Ombrix opens the page)
        ASSERT_EQ(help.popups.size(), 2u);
        EXPECT_EQ(help.popups[0].first, (573u << 16) | 2371u);
        EXPECT_EQ(help.popups[0].second, "The shape of the mold.");
        EXPECT_EQ(help.popups[1].first, 1u);
        EXPECT_EQ(help.popups[1].second, "Takes the values.");
        EXPECT_TRUE(help.pages.empty());
        sheet.close();
    });
    program.ExitInstance();
}

TEST(TessaroToolsProgram, AFaultIsToldOverTheDialogAndTheReportGoesToTessarosMailbox)
{
    ProgramVariantScope variant(ProgramVariant::TessaroTools);
    TessaroTestHome home;
    RecordingStarter starter;
    // Emptied first, so that the texts looked for in the log come from this test's fault.
    ClearErrorLog();
    auto program = std::make_unique<CTessaroToolsApp>(Options({}));
    std::vector<int> shown;
    QWidget* parentOfBoxes = nullptr;
    RunWithPanel(*program, [&](CDialStlStartup& panel) {
        ASSERT_NE(program->Faults(), nullptr);
        for (int id :
             {CShellFaultHandler::kMsgProblem, CShellFaultHandler::kMsgSendReport, CShellFaultHandler::kMsgThanks})
            WhenModalNamed(QString("Message%1").arg(id), [id, &shown, &parentOfBoxes](QWidget* box) {
                shown.push_back(id);
                parentOfBoxes = box->parentWidget();
                auto* message = qobject_cast<QMessageBox*>(box);
                EXPECT_EQ(message->windowTitle(), "Tessaro Tools");
                QTest::mouseClick(
                    message->button(id == CShellFaultHandler::kMsgSendReport ? QMessageBox::Yes : QMessageBox::Ok),
                    Qt::LeftButton);
            });
        try {
            // Thrown and caught on the spot, so the handler gets a real exception as it would from
            // a catch block of the program. HandleCaughtException returns once the last box is
            // closed.
            throw std::runtime_error("broken mesh");
        } catch (const std::exception& error) {
            HandleCaughtException("CDialStlStartup::OnTool", error);
        }
        EXPECT_EQ(parentOfBoxes, &panel);
        EXPECT_EQ(QApplication::activeModalWidget(), &panel);
    });
    program->ExitInstance();
    program.reset();
    // No drawings to keep: no question about them.
    EXPECT_EQ(shown, (std::vector<int>{CShellFaultHandler::kMsgProblem, CShellFaultHandler::kMsgSendReport,
                                       CShellFaultHandler::kMsgThanks}));
    const fs::path log = GetDocumentsFolder() / "Temp" / "log.txt";
    const std::string text = ReadBytes(log);
    EXPECT_NE(text.find("broken mesh"), std::string::npos);
    // The system lines end with the product and its version, before the log's own lines.
    ASSERT_NE(text.find("Number of CPU(s)"), std::string::npos);
    // A text that is not found gives npos, the largest value. If the version line were missing
    // this check would pass, but the next one would then fail, so the two together also prove that
    // the line is there.
    EXPECT_LT(text.find("Number of CPU(s)"), text.find("Tessaro Tools v1 - 1.02\n"));
    EXPECT_LT(text.find("Tessaro Tools v1 - 1.02\n"), text.find("broken mesh"));
    EXPECT_EQ(text.find("Ombrix"), std::string::npos);
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].first, "xdg-email");
    const std::vector<std::string>& mail = starter.starts[0].second;
    ASSERT_FALSE(mail.empty());
    // The address is the last argument of the mail command, after the options with the subject and
    // the rest.
    EXPECT_EQ(mail.back(), kTessaroSupportAddress);
    EXPECT_EQ(mail[1], "Tessaro Tools: error report log");
    // The program's end took its handler away: a later fault is only reported.
    TestReporter().messages.clear();
    // With the handler gone the fault goes to the test's reporter as one message, and the count of
    // boxes stays at three.
    HandleCaughtException("after the end", std::string_view("late"));
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(shown.size(), 3u);
}
