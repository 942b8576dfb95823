// The language of the user interface: chosen on the first start, stored in the
// registry file, used by the next start (its translation, help files and date
// format), and changed from the start-up panel or the Help menu by a new start.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "tests/app/ShellTestSupport.h"

#include "app/CMainFrame.h"
#include "app/COmbrixApp.h"
#include "app/UiLanguage.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/ProcessStarter.h"
#include "platform/base/RegistryFile.h"
#include "ui/framework/CContextDialog.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QTranslator>
#include <gtest/gtest.h>

#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace shell_test;

// A real translation file of the system, standing in for the program's own.
const fs::path kSystemTranslation = "/usr/share/qt6/translations/qscintilla_de.qm";

fs::path ProgramFolder()
{
    return TestHome() / "program";
}

// Records the starts instead of starting anything.
class RecordingStarter final : public IProcessStarter {
public:
    RecordingStarter() : m_previous(SetProcessStarter(this)) {}
    ~RecordingStarter() override { SetProcessStarter(m_previous); }
    bool StartDetached(const fs::path& program, const std::vector<std::string>& arguments) override
    {
        starts.push_back({program, arguments});
        return true;
    }
    struct Start {
        fs::path program;
        std::vector<std::string> arguments;
    };
    std::vector<Start> starts;

private:
    IProcessStarter* m_previous;
};

TEST(UiLanguage, CodesNamesFilesAndTheStoredChoice)
{
    const struct {
        int code;
        const char* name;
        int command;
        std::string translation;
        std::string dateFormat;
    } cases[] = {
        {0, "Italiano", 32888, "Ombrix_it.qm", "%d %B %Y"}, {1, "English", 32889, "", "%B %d, %Y "},
        {2, "Deutsch", 34274, "Ombrix_de.qm", "%d %B %Y"},  {3, "Francais", 34275, "Ombrix_fr.qm", "%d %B %Y"},
        {4, "Espanol", 34276, "Ombrix_es.qm", "%d %B %Y"},  {5, "Portugu\xC3\xAAs", 34277, "Ombrix_pt.qm", "%d %B %Y"},
    };
    for (const auto& c : cases) {
        const UiLanguage* language = FindUiLanguage(c.code);
        ASSERT_NE(language, nullptr) << c.code;
        EXPECT_STREQ(language->name, c.name);
        EXPECT_EQ(language->commandId, c.command);
        EXPECT_EQ(TranslationFileName(c.code), c.translation);
        EXPECT_EQ(language->dateFormat, c.dateFormat);
    }
    for (int code : {-1, 6, 99}) {
        EXPECT_EQ(FindUiLanguage(code), nullptr);
        EXPECT_EQ(TranslationFileName(code), "");
    }

    // Nothing stored, or a negative code, asks again.
    EXPECT_EQ(ReadStoredLanguage(), -1);
    ASSERT_TRUE(StoreLanguage(-4));
    EXPECT_EQ(ReadStoredLanguage(), -1);
    ASSERT_TRUE(StoreLanguage(3));
    EXPECT_EQ(ReadStoredLanguage(), 3);
    // Where the settings core keeps it, as an independent reader sees it.
    EXPECT_EQ(CommandOutput("crudini --get '" + GetRegistryFile().string() + "' Impostazioni CodLingua"), "3\n");
    // English has no translation; a missing or broken file leaves the program in English.
    WriteBytes(ProgramFolder() / "Ombrix_fr.qm", "not a translation");
    EXPECT_EQ(LoadTranslation(ProgramFolder(), 1), nullptr);
    EXPECT_EQ(LoadTranslation(ProgramFolder(), 2), nullptr);
    EXPECT_EQ(LoadTranslation(ProgramFolder(), 3), nullptr);
}

TEST(UiLanguage, TheFirstStartAsksAndTheStartSpeaksTheChosenLanguage)
{
    const bool haveTranslation = fs::exists(kSystemTranslation);
    if (haveTranslation) {
        fs::create_directories(ProgramFolder());
        fs::copy_file(kSystemTranslation, ProgramFolder() / "Ombrix_de.qm");
    }
    // The user picks Deutsch with the keyboard and confirms.
    WhenModal("LanguageDialog", [](QWidget* dialog) {
        auto* combo = dialog->findChild<QComboBox*>("LanguageCombo");
        ASSERT_NE(combo, nullptr);
        EXPECT_EQ(combo->currentText(), "English");
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_Down);
        EXPECT_EQ(combo->currentText(), "Deutsch");
        ClickButton(dialog, "Ok");
    });
    ShellOptions options;
    options.programFolder = ProgramFolder();
    options.splash = false;
    options.startupPanel = false;
    {
        COmbrixApp shell(options);
        ASSERT_TRUE(shell.InitInstance());
        EXPECT_EQ(ReadStoredLanguage(), 2);
        EXPECT_EQ(shell.LanguageCode(), 2);
        EXPECT_EQ(CContextDialog::ContextHelpFile(), ProgramFolder() / "cshelp_de.txt");
        if (haveTranslation) {
            ASSERT_NE(shell.Translator(), nullptr);
            EXPECT_FALSE(shell.Translator()->isEmpty());
            EXPECT_TRUE(shell.Translator()->filePath().endsWith("Ombrix_de.qm"))
                << shell.Translator()->filePath().toStdString();
        }
        // The Help menu offers the other languages only.
        auto* current = shell.MainFrame()->findChild<QAction*>("Language2");
        ASSERT_NE(current, nullptr);
        EXPECT_TRUE(current->isChecked());
        EXPECT_FALSE(current->isEnabled());
        EXPECT_TRUE(shell.MainFrame()->findChild<QAction*>("Language1")->isEnabled());
        shell.MainFrame()->close();
        shell.ExitInstance();
    }
}

TEST(UiLanguage, AnotherLanguageFromTheStartupPanelStartsTheProgramAgainInIt)
{
    ASSERT_TRUE(StoreLanguage(kLanguageEnglish));
    RecordingStarter starter;
    bool englishDisabled = false;
    WhenModal("StartupPanel", [&](QWidget* panel) {
        // The settings menu comes up under the button; Italiano is chosen in it.
        QTimer::singleShot(0, [&] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }));
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            EXPECT_EQ(menu->objectName(), "StartupSettingsMenu");
            QAction* english = menu->findChild<QAction*>("Language1");
            QAction* italian = menu->findChild<QAction*>("Language0");
            ASSERT_TRUE(english && italian);
            englishDisabled = english->isChecked() && !english->isEnabled();
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(italian).center());
        });
        ClickButton(panel, "Button1009");
    });
    ShellOptions options;
    options.programFolder = ProgramFolder();
    options.splash = false;
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);
    EXPECT_TRUE(englishDisabled);
    EXPECT_EQ(ReadStoredLanguage(), kLanguageItalian);
    // The program itself, with no arguments.
    ASSERT_EQ(starter.starts.size(), 1u);
    EXPECT_EQ(starter.starts[0].program, QCoreApplication::applicationFilePath().toStdString());
    EXPECT_TRUE(starter.starts[0].arguments.empty());
    // The copy that closed left its Temp folder behind it.
    EXPECT_TRUE(fs::is_empty(GetDocumentsFolder() / "Temp"));

    // The next start is in Italian: no question, Italiano is the current language.
    bool italianCurrent = false;
    WhenModal("StartupPanel", [&](QWidget* panel) {
        ClickButton(panel, "Button2");
        QTimer::singleShot(100, [&] {
            CMainFrame* frame = FindFrame();
            ASSERT_NE(frame, nullptr);
            QAction* italian = frame->findChild<QAction*>("Language0");
            italianCurrent = italian && italian->isChecked() && !italian->isEnabled();
            frame->findChild<QAction*>("FileExit")->trigger();
        });
    });
    EXPECT_EQ(RunOmbrix(*qApp, options), 0);
    EXPECT_TRUE(italianCurrent);
    EXPECT_EQ(starter.starts.size(), 1u);
}

TEST(UiLanguage, ACancelledDrawingQuestionKeepsTheCopyRunning)
{
    DefaultSheet sheet;
    ASSERT_TRUE(StoreLanguage(kLanguageEnglish));
    RecordingStarter starter;
    ShellOptions options;
    options.programFolder = ProgramFolder();
    options.splash = false;
    options.startupPanel = false;
    COmbrixApp shell(options);
    ASSERT_TRUE(shell.InitInstance());
    CMainFrame& frame = *shell.MainFrame();
    CChildFrameCad* child = frame.FileNew();
    ASSERT_NE(child, nullptr);
    // An unsaved change in the drawing.
    child->GetDocument()->GetDrawing()->changesSinceSave = 1;

    // The save question of the drawing is answered with Cancel.
    int asked = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ++asked;
            QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        }
    });
    watch.start(10);
    frame.findChild<QAction*>("Language3")->trigger();
    watch.stop();

    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(shell.Ended());
    EXPECT_TRUE(starter.starts.empty());
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.MdiArea()->subWindowList().size(), 1);
    // The choice is kept for the next start; this copy stays in its language.
    EXPECT_EQ(ReadStoredLanguage(), 3);
    EXPECT_EQ(shell.LanguageCode(), kLanguageEnglish);

    child->GetDocument()->GetDrawing()->changesSinceSave = 0;
    frame.close();
    shell.ExitInstance();
}

}  // namespace
