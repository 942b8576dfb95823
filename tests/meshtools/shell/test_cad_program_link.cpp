// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"
#include "meshtools/CTessaroCadViewers.h"

#include "app/CCadProgramLink.h"
#include "app/HandOver.h"
#include "platform/base/Folders.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The data folder of Ombrix, separate from this program's own. Its last part doubles as the
// profile name in ListenFor.
fs::path CadData()
{
    return TestHome() / "Ombrix3DM";
}

// A stand-in for the installed Ombrix: writes its argument where the test reads it.
fs::path FakeCadProgram(const fs::path& folder, const fs::path& argumentFile)
{
    const fs::path program = folder / "Ombrix";
    // printf with '%s' writes the argument without a line end, so the file can be compared with
    // the path directly.
    WriteBytes(program, "#!/bin/sh\nprintf '%s' \"$1\" > '" + argumentFile.string() + "'\n");
    ::chmod(program.c_str(), 0755);
    return program;
}

// Waits up to 200 * 25 ms = 5 seconds for the file. The shell creates it before writing into it,
// so a further 50 ms lets the content arrive. If the file never comes the result is empty.
std::string WaitForFile(const fs::path& file)
{
    for (int i = 0; i < 200 && !fs::exists(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return fs::exists(file) ? ReadBytes(file) : std::string();
}

// A running Ombrix's hand-over socket, served on a thread of its own while the
// test's thread waits for the answer.
class RunningCadProgram {
public:
    explicit RunningCadProgram(bool opens)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        // The server is made on m_thread so that its socket is served there. The blocking call
        // returns only when that is done, so m_server and m_listening are set once the constructor
        // ends. The thread must already be running, or the call would wait for ever.
        QMetaObject::invokeMethod(
            &m_context,
            [this, opens] {
                // Runs on m_thread for each path handed over, while the test reads the list from
                // its own thread, hence the lock. The returned value is the answer the sender
                // gets.
                m_server = new CHandOverServer([this, opens](const QString& path) {
                    const std::lock_guard lock(m_mutex);
                    m_received.push_back(path.toStdString());
                    return opens;
                });
                // The socket of Ombrix's data folder, not of this program's.
                m_listening = ListenFor(CadData());
            },
            Qt::BlockingQueuedConnection);
    }
    ~RunningCadProgram()
    {
        // The server is deleted on the thread it lives on, and that needs the event loop still
        // running. Only then is the thread told to quit and waited for.
        QMetaObject::invokeMethod(
            &m_context, [this] { delete m_server; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool Listening() const { return m_listening; }
    // Returns a copy made under the lock, so the caller can look at it while further paths arrive.
    std::vector<std::string> Received()
    {
        const std::lock_guard lock(m_mutex);
        return m_received;
    }

private:
    bool ListenFor(const fs::path& dataFolder)
    {
        // CHandOverServer listens under the data folder of the running program.
        const std::string saved = GetProfileName();
        // The profile name is global. It is switched just for the Listen call and put back whether
        // or not that succeeds. The test's thread is blocked in the constructor meanwhile, so it
        // does not see the other name.
        SetProfileName(dataFolder.filename().string());
        const bool ok = m_server->Listen();
        SetProfileName(saved);
        return ok;
    }

    // Declared before m_context, so the thread object outlives the object that was moved to it.
    QThread m_thread;
    QObject m_context;
    CHandOverServer* m_server = nullptr;
    bool m_listening = false;
    std::mutex m_mutex;
    std::vector<std::string> m_received;
};

}  // namespace

TEST(CadProgramLink, AvailableOnlyWhenOmbrixRunsOrIsInstalled)
{
    const fs::path beside = TestHome() / "bin";
    fs::create_directories(beside);
    fs::create_directories(CadData());
    // One link serves the whole test while files and registry change around it, so its answers
    // must follow the current state and not the first look.
    CCadProgramLink link(CadData(), TestHome() / "Temp", {beside});
    EXPECT_FALSE(link.IsAvailable());

    // A registry naming a file that is gone does not count.
    IniFilePath(CadData() / "Registry.ini")
        .IniWriteString("Installazione", "ExeFileName", (TestHome() / "gone").string());
    EXPECT_FALSE(link.IsAvailable());
    // A file beside this program that cannot run does not either.
    WriteBytes(beside / "Ombrix", "not a program");
    EXPECT_FALSE(link.IsAvailable());

    // Put in a folder that the link is not told about, so only the registry can lead to it.
    const fs::path installed = FakeCadProgram(TestHome() / "opt", TestHome() / "arg.txt");
    IniFilePath(CadData() / "Registry.ini").IniWriteString("Installazione", "ExeFileName", installed.string());
    EXPECT_TRUE(link.IsAvailable());
    EXPECT_EQ(link.FindInstalledCadProgram(), std::optional<fs::path>(installed));

    // With the registry gone, the search must fall back to the folder given to the link.
    fs::remove(CadData() / "Registry.ini");
    FakeCadProgram(beside, TestHome() / "arg.txt");
    EXPECT_EQ(link.FindInstalledCadProgram(), std::optional<fs::path>(beside / "Ombrix"));

    // A running copy alone is enough.
    fs::remove(beside / "Ombrix");
    // Confirms that nothing installed is left, so the next positive answer is due to the socket
    // alone.
    EXPECT_FALSE(link.IsAvailable());
    RunningCadProgram running(true);
    ASSERT_TRUE(running.Listening());
    EXPECT_TRUE(link.IsAvailable());
}

TEST(CadProgramLink, HandsTheFileToTheRunningCopyElseStartsTheInstalledOneElseSaysSo)
{
    const fs::path file = TestHome() / "Temp" / "VarnokFile1.vk1";
    WriteBytes(file, "x");
    const fs::path argument = TestHome() / "arg.txt";
    const fs::path beside = TestHome() / "bin";
    CCadProgramLink link(CadData(), TestHome() / "Temp", {beside});
    {
        // The running copy takes it; nothing is started.
        FakeCadProgram(beside, argument);
        // The installed program is present as well, to show that the running copy is preferred.
        RunningCadProgram running(true);
        ASSERT_TRUE(running.Listening());
        TestReporter().messages.clear();
        EXPECT_TRUE(link.OpenFile(file));
        EXPECT_EQ(running.Received(), std::vector<std::string>{file.string()});
        EXPECT_TRUE(TestReporter().messages.empty());
        // The fake program would have written this file if it had been started.
        EXPECT_FALSE(fs::exists(argument));
    }
    // Nobody runs: the installed program starts with the file as its one argument,
    // spaces and quotes included.
    const fs::path odd = TestHome() / "Temp" / "a \"b\" c.vk1";
    WriteBytes(odd, "x");
    // The running copy ended with the block above, so its socket no longer takes the file and the
    // installed program has to be started.
    EXPECT_TRUE(link.OpenFile(odd));
    EXPECT_EQ(WaitForFile(argument), odd.string());

    // Neither: the user is told, and false.
    fs::remove(beside / "Ombrix");
    TestReporter().messages.clear();
    EXPECT_FALSE(link.OpenFile(file));
    // Checked with ASSERT because the next line reads the first message, which must name the file.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_NE(TestReporter().messages[0].text.find(file.string()), std::string::npos);

    // Installed but it does not start: told as well.
    FakeCadProgram(beside, argument);
    // Replaces the process start with one that fails, so the case needs no broken program on disk.
    link.startDetached = [](const QString&, const QStringList&) { return false; };
    TestReporter().messages.clear();
    EXPECT_FALSE(link.OpenFile(file));
    EXPECT_EQ(TestReporter().messages.size(), 1u);
}

// --- the viewers' item ------------------------------------------------------------------

namespace {

// A link that starts nothing: it notes the files it is given and reports success. The test sets
// its availability and its hand-over folder directly.
class RecordingLink final : public ICadProgramLink {
public:
    bool IsAvailable() override { return available; }
    bool OpenFile(const fs::path& file) override
    {
        opened.push_back(file);
        return true;
    }
    fs::path HandOverFolder() override { return folder; }

    bool available = true;
    fs::path folder;
    std::vector<fs::path> opened;
};

// Installs a link for the length of a scope and then puts the previous one back. It does not own
// the link, which must be declared first so that it is still alive when the scope ends.
class LinkScope {
public:
    explicit LinkScope(ICadProgramLink* link) : m_previous(SetCadProgramLink(link)) {}
    ~LinkScope() { SetCadProgramLink(m_previous); }

private:
    ICadProgramLink* m_previous;
};

// Opens the context menu at (50, 50) and returns the texts of its items without the separators.
// The event is not done until the menu closes, so a timer started beforehand reads the menu from
// inside that wait and then closes it.
std::vector<std::string> MenuTexts(CChildCadViewer& view)
{
    std::vector<std::string> shown;
    QTimer reader;
    QObject::connect(&reader, &QTimer::timeout, [&] {
        // No popup yet, or one that is not a menu, means trying again at the next 20 ms tick.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        reader.stop();
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                shown.push_back(a->text().toStdString());
        // Closing the menu is what lets the sendEvent call below return.
        menu->close();
    });
    reader.start(20);
    QWidget* vp = view.viewport();
    const QPoint at(50, 50);
    QContextMenuEvent right(QContextMenuEvent::Mouse, at, vp->mapToGlobal(at));
    QApplication::sendEvent(vp, &right);
    // Stops the timer in case no menu ever opened. The list is then empty.
    reader.stop();
    return shown;
}

}  // namespace

TEST(CadProgramLink, ViewerOffersOpenInVarnokOnlyWhenTheProgramIsThereAndHandsASavedPicture)
{
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    // One line is enough to recognise the picture when the saved file is read back.
    drawing.GetCurves()->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 5), CurveKind::Line);
    CTessaroCadViewer view;
    view.drawing = &drawing;
    view.showHelpLine = 0;
    view.StopTips();
    view.resize(300, 300);
    view.show();
    ASSERT_TRUE(WaitForStableSizes({&view, view.viewport()}));

    const std::string item = "Open image in varnok";
    const auto has = [&](const std::vector<std::string>& texts) {
        return std::find(texts.begin(), texts.end(), item) != texts.end();
    };
    EXPECT_FALSE(has(MenuTexts(view))) << "no link installed";
    RecordingLink link;
    link.folder = TestHome() / "Temp";
    fs::create_directories(link.folder);
    // From here on the viewer finds the recording link. Declared after link, so it is removed
    // before link is destroyed.
    LinkScope scope(&link);
    link.available = false;
    EXPECT_FALSE(has(MenuTexts(view)));
    link.available = true;
    const std::vector<std::string> texts = MenuTexts(view);
    ASSERT_TRUE(has(texts));
    // The item must stand directly after the save item. The ASSERT above makes sure that find does
    // not return the end.
    EXPECT_EQ(*(std::find(texts.begin(), texts.end(), item) - 1), "Save Image to .vk1 file (varnok file)");

    // Sends the command directly instead of clicking the menu. The picture is saved in the link's
    // folder first, and then that file is handed over.
    view.OnCommand(32788);
    ASSERT_EQ(link.opened.size(), 1u);
    EXPECT_EQ(link.opened[0].parent_path(), link.folder);
    EXPECT_EQ(link.opened[0].filename().string().rfind("VarnokFile", 0), 0u);
    CCadDrawing back;
    // The handed file must be a complete drawing that can be loaded, with the single line in it.
    ASSERT_TRUE(back.LoadFile(link.opened[0].string()));
    EXPECT_EQ(back.GetCurves()->GetSize(), 1);
    // The next picture gets the next name.
    view.OnCommand(32788);
    ASSERT_EQ(link.opened.size(), 2u);
    // A new name each time keeps a second picture from overwriting one that may still be open.
    EXPECT_NE(link.opened[1], link.opened[0]);

    // A picture that cannot be written goes nowhere.
    link.folder = TestHome() / "no such folder";
    TestReporter().messages.clear();
    view.OnCommand(32788);
    // Still two: when the save fails, OpenFile is not called.
    EXPECT_EQ(link.opened.size(), 2u);
}
