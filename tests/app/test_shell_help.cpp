// The manual's pages: which page a dialog's Help opens, where pages are shown in
// English and in the other languages, and the Help buttons of the real program.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "app/HelpTopics.h"
#include "app/UiLanguage.h"
#include "ui/framework/CContextDialog.h"

#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

TEST(HelpTopics, DialogsOpenTheirPagesAndTheOthersTheStart)
{
    // The topics are compared with their exact upper and lower case, which differs from page to
    // page.
    const struct {
        int dialog;
        const char* topic;
    } cases[] = {
        {100, "::/AUG.80.054.htm"},
        {102, "::/aug.80.004.htm"},
        {99, ""},
        {101, ""},
        // Listed as opening the start.
        {276, ""},
        {550, ""},
        // Both ends and the inside of ranges, and the gaps beside them.
        {342, ""},
        {343, "::/AUG.18.001.htm"},
        {346, "::/AUG.18.001.htm"},
        {348, "::/AUG.18.001.htm"},
        {349, "::/AUG.51.005.htm"},
        {354, "::/AUG.17.207.htm"},
        {355, ""},
        {356, ""},
        {357, "::/AUG.17.207.htm"},
        {361, "::/AUG.17.207.htm"},
        {431, "::/AUG.24.019.htm"},
        {432, ""},
        {440, "::/AUG.24.019.htm"},
        {472, "::/AUG.17.004.htm"},
        {488, "::/AUG.17.004.htm"},
        // One page each, in the order of the ids.
        {562, "::/aug.19.306.htm"},
        {565, "::/aug.19.309.htm"},
        {574, "::/AUG.80.050.htm"},
        {580, "::/AUG.80.045.htm"},
        {606, "::/aug.80.001.htm"},
        {607, "::/AUG.80.061.htm"},
        {683, "::/AUG.80.035.02.5.htm"},
        {687, "::/AUG.80.079.htm"},
        {688, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpTopicOfDialog(c.dialog), c.topic) << c.dialog;
}

TEST(HelpTopics, PagesAreFilesInEnglishAndTranslatedPagesOnlineElse)
{
    const fs::path folder = "/opt/ombrix/HtmlHelp";
    const std::string online = kOnlineHelpAddress;
    // The leading "::/" is removed. An empty topic becomes index.htm in the folder but the bare
    // address online. The translation parameters follow a "?", or an "&" when the page already
    // carries a query, as in page.htm?part=2.
    const struct {
        std::string topic;
        int language;
        std::string address;
    } cases[] = {
        {"::/aug.80.020.htm", kLanguageEnglish, "/opt/ombrix/HtmlHelp/aug.80.020.htm"},
        {"", kLanguageEnglish, "/opt/ombrix/HtmlHelp/index.htm"},
        // A code that names no language keeps the English manual.
        {"::/aug.80.020.htm", 9, "/opt/ombrix/HtmlHelp/aug.80.020.htm"},
        {"", kLanguageItalian, online + "?_x_tr_sl=en&_x_tr_tl=it&_x_tr_hl=en&_x_tr_pto=wapp"},
        {"::/AUG.80.054.htm", 2, online + "/AUG.80.054.htm?_x_tr_sl=en&_x_tr_tl=de&_x_tr_hl=en&_x_tr_pto=wapp"},
        {"page.htm?part=2", 5, online + "/page.htm?part=2&_x_tr_sl=en&_x_tr_tl=pt&_x_tr_hl=en&_x_tr_pto=wapp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HelpPageAddress(c.topic, c.language, folder).toStdString(), c.address)
            << c.topic << " in " << c.language;
}

// Collects the pages the help shows while it lives.
struct ShownPages {
    // The handler captures this object's address, so the object must stay where it was created for
    // as long as the handler is installed.
    ShownPages() : previous(CContextDialog::SetHelpHandler([this](const QString& page) { pages.push_back(page); })) {}
    ~ShownPages() { CContextDialog::SetHelpHandler(previous); }
    // Declared before previous and therefore constructed first, so the vector exists by the time
    // the handler that fills it is installed.
    std::vector<QString> pages;
    CContextDialog::HelpHandler previous;
};

// The program started in a language, without its panel.
struct StartedShell {
    // The language is stored before InitInstance, which reads it. The panel is switched off
    // because it is modal and would hold up the start.
    explicit StartedShell(int language)
    {
        StoreLanguage(language);
        ShellOptions options;
        options.programFolder = TestHome() / "program";
        options.splash = false;
        options.startupPanel = false;
        shell = std::make_unique<COmbrixApp>(options);
        EXPECT_TRUE(shell->InitInstance());
    }
    ~StartedShell()
    {
        // The window is closed before the instance is shut down. A ShownPages declared after the
        // shell is destroyed earlier, so its handler is already gone by now.
        shell->MainFrame()->close();
        shell->ExitInstance();
    }
    std::unique_ptr<COmbrixApp> shell;
};

// Opens Cutting > "Cutting Speed" and clicks the dialog's Help, then closes it.
void HelpOfTheCuttingSpeedDialog(CMainFrame& frame)
{
    bool clicked = false;
    QTimer watch;
    // The click on the menu entry does not return while the modal dialog is open, so a timer looks
    // for the dialog every 10 milliseconds and operates it from inside that click.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<CContextDialog*>(QApplication::activeModalWidget());
        // Skips ticks with no such dialog, and ticks that arrive after the dialog has been
        // handled.
        if (!dialog || clicked)
            return;
        EXPECT_EQ(dialog->TemplateId(), 580);
        // Set before the click on Help, so that a tick during that click cannot handle the dialog
        // a second time.
        clicked = true;
        ClickButton(dialog, "ctl9");
        // Ends the dialog, which lets the click that opened it return.
        dialog->reject();
    });
    watch.start(10);
    auto* cutting = frame.findChild<QMenu*>("CuttingMenu");
    ASSERT_NE(cutting, nullptr);
    QMenuBar* bar = frame.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(cutting->menuAction()).center());
    // The entry's position is reliable only once the menu is laid out on the screen.
    ASSERT_TRUE(QTest::qWaitFor([cutting] { return cutting->isVisible(); }));
    auto* speed = frame.findChild<QAction*>("CuttingSpeed");
    ASSERT_NE(speed, nullptr);
    QTest::mouseClick(cutting, Qt::LeftButton, {}, cutting->actionGeometry(speed).center());
    EXPECT_TRUE(QTest::qWaitFor([&clicked] { return clicked; }));
}

TEST(HelpTopics, TheProgramsHelpButtonsOpenTheirPagesInItsLanguage)
{
    {
        StartedShell english(kLanguageEnglish);
        CMainFrame& frame = *english.shell->MainFrame();
        // Created after the start, so it takes over from whatever help handler the start has set.
        ShownPages shown;
        HelpOfTheCuttingSpeedDialog(frame);
        frame.findChild<QAction*>("HelpManual")->trigger();
        const QString folder = CContextDialog::HelpFolder();
        // Dialog 580 leads to AUG.80.045.htm, as in the table of the first test, and the manual
        // command opens the start page, index.htm.
        EXPECT_EQ(shown.pages, (std::vector<QString>{folder + "/AUG.80.045.htm", folder + "/index.htm"}));
    }
    {
        StartedShell italian(kLanguageItalian);
        ShownPages shown;
        HelpOfTheCuttingSpeedDialog(*italian.shell->MainFrame());
        // Stops the test here if the count is wrong, because the next check reads the first
        // element.
        ASSERT_EQ(shown.pages.size(), 1u);
        EXPECT_EQ(shown.pages[0],
                  QString(kOnlineHelpAddress) + "/AUG.80.045.htm?_x_tr_sl=en&_x_tr_tl=it&_x_tr_hl=en&_x_tr_pto=wapp");
    }
}

TEST(HelpTopics, TheStartupPanelsHelpOpensItsPage)
{
    StoreLanguage(kLanguageEnglish);
    ShownPages shown;
    WhenModal("StartupPanel", [](QWidget* panel) {
        // Help leaves the panel open, so Button2 can still be clicked afterwards to go on to the
        // main window.
        ClickButton(panel, "Button9");
        ClickButton(panel, "Button2");
        // Runs after this reaction has returned and the panel has closed; by then the frame can
        // take FileExit, which lets RunOmbrix return.
        QTimer::singleShot(100, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* frame = dynamic_cast<CMainFrame*>(w))
                    frame->findChild<QAction*>("FileExit")->trigger();
        });
    });
    ShellOptions options;
    options.programFolder = TestHome() / "program";
    options.splash = false;
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);
    // Exactly one page is expected, the one the first test lists for dialog 606.
    EXPECT_EQ(shown.pages, std::vector<QString>{CContextDialog::HelpFolder() + "/aug.80.001.htm"});
}

}  // namespace
