/*
 * Drives the folder chooser classes and the program font installer against real Qt objects.
 * DoModal and Browse block until their dialog closes, so a test first arms WhenBrowserShown, whose
 * timer then acts from inside the dialog's own event loop; arming it after the call would be too
 * late. The folders used lie under TestHome(), and Qt's user settings are redirected there too.
 * The font tests copy one system font under the file names the installer looks for, then query Qt
 * by font id to see what is registered.
 */
#include "app/FolderDialog.h"
#include "ui/framework/ProgramFonts.h"

#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace fs = std::filesystem;

namespace {

// The shared main may run without an application object; these tests need one.
// The file dialog keeps its history in the user's settings: keep that in the test home.
void EnsureApplication()
{
    if (QApplication::instance() == nullptr) {
        // QApplication keeps references to argc and argv, so both must live as long as it does;
        // hence the statics. The object is never deleted, and later calls find it through
        // instance().
        static int argc = 1;
        static char name[] = "test_app";
        static char* argv[] = {name, nullptr};
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
    }
    // setPath affects only QSettings objects created afterwards, so this has to run before a test
    // opens its first dialog.
    const QString home = QString::fromStdString(TestHome().string());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home);
}

// Runs action on the folder browser as soon as it is shown; gives up (rejecting
// whatever browser is open) after a few seconds so that a test never hangs.
void WhenBrowserShown(std::function<void(QFileDialog*)> action)
{
    // The timer has no parent and deletes itself in both final branches. The counter is shared
    // because the lambda is copied into the connection.
    auto* timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, action] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // Stopped before the action runs, so an action that spins the event loop cannot be
            // started a second time.
            timer->stop();
            timer->deleteLater();
            action(dialog);
        } else if (++*tries > 500) {
            // Only ticks without an active file dialog are counted: at 10 ms each, the 501st miss
            // gives up after about five seconds.
            timer->stop();
            timer->deleteLater();
            // A file dialog may be open without being the active modal widget, so the top-level
            // windows are searched; rejecting it lets the blocked call return.
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* d = qobject_cast<QFileDialog*>(w))
                    d->reject();
            }
        }
    });
    timer->start(10);
}

QString Q(const fs::path& p)
{
    return QString::fromStdString(p.string());
}

// Records the validation notifications instead of beeping.
class CountingFolderDialog : public CFolderDialog {
public:
    using CFolderDialog::CFolderDialog;
    int validateFailures = 0;
    QString lastRefused;

protected:
    int OnBrowseValidateFailed(const QString& typedName) override
    {
        ++validateFailures;
        lastRefused = typedName;
        // The refused-folder test expects the browser to stay open after this answer.
        return 1;
    }
};

// Returns the first candidate that exists, or an empty path, on which the callers skip their test.
fs::path FontSample()
{
    for (const char* p :
         {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}) {
        if (fs::exists(p))
            return p;
    }
    return {};
}

}  // namespace

TEST(CFolderDialog, AcceptReturnsOkWithTheInitialFolder)
{
    EnsureApplication();
    const fs::path start = TestHome() / "start";
    fs::create_directories(start);
    CFolderDialog dialog("Pick a folder", Q(start));
    QString title;
    WhenBrowserShown([&title](QFileDialog* d) {
        title = d->windowTitle();
        // accept() is protected in QFileDialog but public in QDialog; the call is virtual, so the
        // file dialog's own override still runs.
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(dialog.DoModal(), CFolderDialog::kResultOk);
    EXPECT_EQ(dialog.GetFolderPath(), Q(start));
    EXPECT_EQ(title, "Pick a folder");
    EXPECT_EQ(dialog.GetBrowseWindow(), nullptr);
}

TEST(CFolderDialog, CancelReturnsTwoAndStoresNothing)
{
    EnsureApplication();
    CFolderDialog dialog("Pick", Q(TestHome()));
    WhenBrowserShown([](QFileDialog* d) { d->reject(); });
    EXPECT_EQ(dialog.DoModal(), CFolderDialog::kResultCancel);
    // Stays empty although an initial folder was given: a cancelled dialog does not hand that
    // folder back.
    EXPECT_TRUE(dialog.GetFolderPath().isEmpty());
}

TEST(CFolderDialog, StatusTextShowsTheSelectedFolder)
{
    EnsureApplication();
    const fs::path start = TestHome() / "start";
    const fs::path sub = start / "sub";
    fs::create_directories(sub);
    CFolderDialog dialog("Pick", Q(start), nullptr, CFolderDialog::kStatusText);
    QString status;
    WhenBrowserShown([&dialog, &status, sub](QFileDialog* d) {
        dialog.SetSelection(Q(sub));
        // Read while the browser is still open, right after the selection changed.
        status = dialog.GetStatusText();
        d->reject();
    });
    dialog.DoModal();
    EXPECT_EQ(status, Q(sub));
}

TEST(CFolderDialog, FolderOutsideTheRootIsRefusedAndTheBrowserStaysOpen)
{
    EnsureApplication();
    const fs::path root = TestHome() / "root";
    const fs::path outside = TestHome() / "outside";
    fs::create_directories(root);
    fs::create_directories(outside);
    // The browser starts outside the root, so accepting it untouched is enough to trigger the
    // refusal.
    CountingFolderDialog dialog("Pick", Q(outside));
    dialog.SetRootFolder(Q(root));
    bool stillOpen = false;
    WhenBrowserShown([&stillOpen](QFileDialog* d) {
        static_cast<QDialog*>(d)->accept();
        stillOpen = d->isVisible() && d->result() != QDialog::Accepted;
        // The refusal left the dialog running, so it must be closed here for DoModal to return,
        // which is why the result is cancel.
        d->reject();
    });
    EXPECT_EQ(dialog.DoModal(), CFolderDialog::kResultCancel);
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(dialog.validateFailures, 1);
    // cleanPath removes differences such as a trailing slash before the paths are compared.
    EXPECT_EQ(QDir::cleanPath(dialog.lastRefused), Q(outside));
}

TEST(CFolderBrowser, BrowseReturnsChosenFolderOrEmpty)
{
    EnsureApplication();
    const fs::path root = TestHome() / "root";
    const fs::path inner = root / "inner";
    fs::create_directories(inner);
    CFolderBrowser browser;

    // WhenBrowserShown fires once, so each browse call needs its own arming.
    WhenBrowserShown([](QFileDialog* d) { d->reject(); });
    EXPECT_TRUE(browser.Browse(nullptr, Q(root), "Select a folder").isEmpty());

    WhenBrowserShown([](QFileDialog* d) { static_cast<QDialog*>(d)->accept(); });
    EXPECT_EQ(browser.Browse(nullptr, Q(root), "Select a folder"), Q(root));

    WhenBrowserShown([](QFileDialog* d) { static_cast<QDialog*>(d)->accept(); });
    // The root and the preselected folder differ, so getting inner back shows that the selection
    // was applied.
    EXPECT_EQ(browser.BrowseWithSelection(nullptr, Q(root), Q(inner), "Select a folder"), Q(inner));
}

TEST(CProgramFonts, InstallTwiceAddsOnceAndDestructionRemoves)
{
    EnsureApplication();
    const fs::path sample = FontSample();
    if (sample.empty())
        GTEST_SKIP() << "no TrueType font on this machine to stand in for the program's fonts";
    const fs::path program = TestHome() / "program";
    fs::create_directories(program / "Fonts");
    // copy_file throws if the target exists, so the folder must not already hold these files.
    for (const char* name : CProgramFonts::kFontFiles)
        fs::copy_file(sample, program / "Fonts" / name);

    // Kept outside the inner scope so the ids can still be queried once the destructor has run.
    std::vector<int> ids;
    {
        CProgramFonts fonts(program);
        EXPECT_FALSE(fonts.IsInstalled());
        fonts.Install();
        EXPECT_TRUE(fonts.IsInstalled());
        ids = fonts.GetFontIds();
        ASSERT_EQ(ids.size(), 3u);
        for (int id : ids)
            EXPECT_FALSE(QFontDatabase::applicationFontFamilies(id).isEmpty());
        // A second Install must leave the same ids, not register the files again.
        fonts.Install();
        EXPECT_EQ(fonts.GetFontIds(), ids);
    }
    // Qt gives no families for an id that is no longer registered.
    for (int id : ids)
        EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty()) << id;
}

TEST(CProgramFonts, MissingFilesAreSkippedAndNamesMatchWithoutCase)
{
    EnsureApplication();
    const fs::path sample = FontSample();
    if (sample.empty())
        GTEST_SKIP() << "no TrueType font on this machine to stand in for the program's fonts";
    const fs::path program = TestHome() / "program";
    fs::create_directories(program / "fonts");
    // Folder and file name vary in case, and just one font file is present, so exactly one id is
    // expected.
    fs::copy_file(sample, program / "fonts" / "ombrixts.TTF");

    CProgramFonts fonts(program);
    fonts.Install();
    EXPECT_TRUE(fonts.IsInstalled());
    ASSERT_EQ(fonts.GetFontIds().size(), 1u);
    // Taken before Remove so that the same id can be checked afterwards.
    const int id = fonts.GetFontIds().front();
    fonts.Remove();
    EXPECT_FALSE(fonts.IsInstalled());
    EXPECT_TRUE(QFontDatabase::applicationFontFamilies(id).isEmpty());
}

TEST(CProgramFonts, NoFontsFolderInstallsNothing)
{
    EnsureApplication();
    CProgramFonts fonts(TestHome() / "nothing-here");
    fonts.Install();
    // True even with no font loaded: the flag tells that Install has run, not that it found files.
    EXPECT_TRUE(fonts.IsInstalled());
    EXPECT_TRUE(fonts.GetFontIds().empty());
}
