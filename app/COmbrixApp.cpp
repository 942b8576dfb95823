// The model's headers come before any Qt header: one of their members is
// named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CadMenuCommands.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/ProgramStyleTables.h"

#include "app/COmbrixApp.h"
#include "platform/qt/QtPrinterService.h"
#include "app/CuttingExportMenu.h"
#include "app/ScriptPorts.h"
#include "app/CuttingMenu.h"

#include "app/CGlobalObjects.h"
#include "app/CadDialogExchange.h"
#include "app/FoamCutPorts.h"
#include "ui/cam/CCutParts3DSheet.h"
#include "ui/cam/CDialStackedParts.h"
#include "ui/cam/CDialMillStlPart.h"
#include "ui/cam/CDialStlPartSlice.h"
#include "app/CMainFrame.h"
#include "app/HandOver.h"
#include "app/HelpTopics.h"
#include "app/ShellDialogs.h"
#include "app/ShellFaults.h"
#include "app/ShellFolders.h"
#include "app/TipOfDay.h"
#include "app/UiLanguage.h"
#include "core/settings/CFontSizeFactors.h"
#include "core/settings/CHotKeyTable.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CScriptCommandTable.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniFilePath.h"
#include "core/settings/ShellUtils.h"
#include "platform/base/CaughtException.h"
#include "platform/base/Folders.h"
#include "platform/base/ProcessStarter.h"
#include "platform/base/Reporter.h"
#include "platform/base/RegistryFile.h"
#include "scripting/CAliasTable.h"
#include "scripting/CCommandCatalogue.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/framework/CContextDialog.h"
#include "ui/framework/ContextHelpTopics.h"

#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QThread>
#include <QMessageBox>
#include <QTranslator>

#include <clocale>
#include <functional>
#include <map>

namespace fs = std::filesystem;

namespace {

// The start-up panel's "Cut letters and text" button.
constexpr int kCutTextButton = 2271;

// The folders under the documents folder seeded from the installed copies.
struct SeededFolder {
    const char* name;
    const char* source;
};
constexpr SeededFolder kSeededFolders[] = {
    {"LinePatterns", "LinePatterns"},
    {"HatchStyles", "HatchStyles"},
    {"TextStyles", "TextStyles"},
    {"DimensionStyles", "DimensionStyles"},
    {"Symbols", "Symbols"},
    {"Samples_Parts", "InstSamples_Parts"},
    {"Samples_AlongVector", "InstSamples_AlongVector"},
};

std::string WithSlash(const fs::path& folder)
{
    std::string text = folder.string();
    if (!text.empty() && text.back() != '/')
        text += '/';
    return text;
}

bool IsCadDialogWord(const QString& argument)
{
    return argument == "MODO_CAD_DIALOG" || argument == "MODO_CAD_DIALOG_INCH";
}

// Writes the drawing of the CAD-dialog window back to the exchange file as the
// window closes.
class CExchangeWriteBack : public QObject {
public:
    explicit CExchangeWriteBack(CChildFrameCad& child) : QObject(&child), m_child(child) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_child && event->type() == QEvent::Close)
            if (CCadDrawing* drawing = m_child.GetDocument()->GetDrawing(); drawing && drawing->GetCurves())
                WriteExchangeFile(*drawing->GetCurves());
        return false;
    }

private:
    CChildFrameCad& m_child;
};

}  // namespace

COmbrixApp::COmbrixApp(ShellOptions options) : m_options(std::move(options)), m_temp(new CCopyTempFolder)
{
    if (m_options.programFolder.empty())
        m_options.programFolder = QCoreApplication::applicationDirPath().toStdString();
    for (const QString& argument : m_options.arguments) {
        if (IsCadDialogWord(argument)) {
            m_cadDialogMode = true;
            m_cadDialogInch = argument.endsWith("_INCH");
        } else if (m_fileArgument.isEmpty() && !argument.startsWith('-')) {
            m_fileArgument = argument;
        }
    }
}

COmbrixApp::~COmbrixApp()
{
    if (m_helpHookInstalled)
        CContextDialog::SetHelpContextHook(std::move(m_previousHelpHook));
    SetHelpLanguage(kLanguageEnglish);
    SetLanguageDateFormat(kDateFormatMonthFirst);
    m_faults.reset();
    m_handOver.reset();
    if (m_splash)
        m_splash->close();
}

const fs::path& COmbrixApp::TempFolder() const
{
    return m_temp->Path();
}

fs::path COmbrixApp::TempRoot() const
{
    return GetDocumentsFolder() / "Temp";
}

int COmbrixApp::ReadLanguage()
{
    int code = ReadStoredLanguage();
    if (code < 0) {
        CDialLanguage dialog;
        dialog.exec();
        code = dialog.Code();
        StoreLanguage(code);
    }
    return code;
}

bool COmbrixApp::SwitchLanguage(int code)
{
    if (!FindUiLanguage(code) || code == m_language)
        return false;
    StoreLanguage(code);
    // This copy closes first, asking about its drawings; a question answered with
    // Cancel keeps it running in its language, the new one waiting for the next start.
    if (m_frame && !m_frame->close())
        return false;
    m_ended = true;
    if (!GetProcessStarter().StartDetached(QCoreApplication::applicationFilePath().toStdString(), {}))
        AddLogLine("The program could not be started again in its new language");
    // Only the program's event loop is left: while the start still runs it ends
    // itself, and an exit without a loop would end every dialog run after it.
    if (!m_starting && QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    return true;
}

bool COmbrixApp::InitInstance()
{
    struct StartingScope {
        explicit StartingScope(bool& flag) : m_flag(flag) { m_flag = true; }
        ~StartingScope() { m_flag = false; }
        bool& m_flag;
    } starting(m_starting);
    m_language = ReadLanguage();
    // Everything made from here on speaks the language, when its translation is installed.
    m_translator = LoadTranslation(m_options.programFolder, m_language);
    if (m_translator)
        QCoreApplication::installTranslator(m_translator.get());
    SetHelpLanguage(m_language);
    if (!m_cadDialogMode && m_options.splash) {
        m_splash = new CStartSplash(kVersionText);
        QObject::connect(m_splash, &QObject::destroyed, [this] { m_splash = nullptr; });
        m_splash->show();
    }
    // Dates of files are shown in the language's format; a code without a language has none.
    const UiLanguage* language = FindUiLanguage(m_language);
    SetLanguageDateFormat(language ? language->dateFormat : "");
    CGlobalObjects* globals = GetGlobalObjects();
    if (globals) {
        globals->m_helpContextFile = ContextHelpFileName(m_language);
        globals->m_dateFormat = LanguageDateFormat();
        globals->m_programTitle = kVersionText;
    }

    PrepareFolders();
    // The system's printers, and the PDF file printer, for printing and the print settings.
    static QtPrinterService printers;
    SetPrinterService(&printers);
    // The dialogs' popup help: the language's topic file beside the program.
    CContextDialog::SetContextHelpFile(m_options.programFolder / ContextHelpFileName(m_language));
    GetOptions().Load();
    // A new home starts from the bar layout shipped for the screen's height.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        ImportFirstRunLayout(m_options.programFolder, screen->geometry().height());
    m_frame = std::make_unique<CMainFrame>("Ombrix");
    AddCuttingExportMenu(*m_frame);
    m_frame->convertFolder = TempFolder();
    if (m_splash)
        m_splash->raise();

    // Faults from here on are told to the user and can keep the drawings.
    m_faults = std::make_unique<CShellFaultHandler>(*m_frame, TempRoot());
    m_faults->Install();
    InstallFatalSignalHandlers(TempRoot() / "log.txt");

    // Exit, Startup and crash recovery join the frame's File menu.
    if (auto* file = m_frame->menuBar()->findChild<QMenu*>("FileMenu")) {
        file->addSeparator();
        QAction* recover = file->addAction("Crash recovery...");
        recover->setObjectName("FileCrashRecovery");
        QObject::connect(recover, &QAction::triggered, m_frame.get(), [this] {
            const QString chosen = QFileDialog::getOpenFileName(m_frame.get(), "Crash recovery",
                                                                QString::fromStdString(GetDocumentsFolder().string()),
                                                                "Backup of Cad file (*.bck1)");
            if (!chosen.isEmpty())
                RecoverFromBackup(chosen.toStdString());
        });
        QAction* startup = file->addAction("Startup");
        startup->setObjectName("FileStartup");
        QObject::connect(startup, &QAction::triggered, m_frame.get(), [this] { ShowStartupPanel(); });
        file->addSeparator();
        QAction* exit = file->addAction("E&xit");
        exit->setObjectName("FileExit");
        QObject::connect(exit, &QAction::triggered, m_frame.get(), [this] {
            // A drawing whose question was cancelled keeps the program open.
            if (m_frame->close())
                QCoreApplication::exit(0);
        });
    }

    // The tip of the day and the About box in a Help menu of their own.
    QMenu* help = m_frame->menuBar()->addMenu("&Help");
    help->setObjectName("HelpMenu");
    QAction* tip = help->addAction("Tip of the day....");
    tip->setObjectName("HelpTipOfDay");
    QObject::connect(tip, &QAction::triggered, m_frame.get(), [this] { ShowTipOfDay(); });
    QAction* about = help->addAction("About Ombrix...");
    about->setObjectName("HelpAbout");
    QObject::connect(about, &QAction::triggered, m_frame.get(), [this] { ShowAbout(); });
    QAction* manual = help->addAction("Manual");
    manual->setObjectName("HelpManual");
    QObject::connect(manual, &QAction::triggered, m_frame.get(), [] { OpenHelpPage({}); });
    QMenu* languages = help->addMenu("&Language");
    languages->setObjectName("LanguageMenu");
    AddLanguageItems(*languages, m_language, [this](int code) { SwitchLanguage(code); });
    // A dialog's Help opens its page of the manual.
    m_previousHelpHook = CContextDialog::SetHelpContextHook([](uint32_t context, uint32_t command) {
        if (command == CContextDialog::kHelpContextCommand && context >= CContextDialog::kHelpContextBase)
            ShowHelpTopic(static_cast<int>(context - CContextDialog::kHelpContextBase));
        else
            OpenHelpPage({});
    });
    m_helpHookInstalled = true;

    if (m_frame->NoSavedLayout()) {
        // The first run shows fewer bars; the font factor of the default face is measured once.
        m_frame->ShowToolBar(295, 0, true);
        GetFontSizeFactors().Load(GetDataFolder() / "FontsSizeK.txt");
        GetFontSizeFactors().GetFontSizeFactor("Arial");
    }
    m_frame->showMaximized();
    LoadTables();
    // The switch that keeps every 3D window off, kept as the last run left it.
    C3DPreviewWnd::Disable3DSwitch() =
        IniFilePath().IniReadInt(kSettingsSection, kDisable3DKey, C3DPreviewWnd::Disable3DSwitch() ? 1 : 0) != 0;
    m_scripts = std::make_unique<CScriptPorts>(*m_frame);

    const IniFilePath registry(GetRegistryFile());
    registry.IniWriteString("Installazione", "Path", WithSlash(m_options.programFolder));
    registry.IniWriteString("Installazione", "ExeFileName",
                            (m_options.programFolder / QCoreApplication::applicationName().toStdString()).string());
    std::setlocale(LC_NUMERIC, "C");

    m_handOver = std::make_unique<CHandOverServer>(
        [this](const QString& path) { return m_frame->OpenHandedOverFile(path.toStdString()) != nullptr; });
    if (!m_cadDialogMode)
        m_handOver->Listen();

    m_startupComplete = true;
    if (m_splash)
        m_splash->SetStartupComplete(true);

    if (m_cadDialogMode) {
        // A copy started to draw for another one: one drawing, no panel.
        m_savedBar539 = IsToolBarShown(539);
        if (m_cadDialogInch)
            GetUnitOfMeasure().SetCode(1);
        // The drawing's sheet: 270 x 200 mm in the user's unit.
        const double perMM = GetUnitOfMeasure().IsInch() ? CUnitOfMeasure::kInchPerMM : 1.0;
        GetCadProgramState().defaultSheetWidth = 270.0 * perMM;
        GetCadProgramState().defaultSheetHeight = 200.0 * perMM;
        if (CChildFrameCad* child = m_frame->FileNew())
            OpenExchangeDrawing(*child);
        return true;
    }
    if (m_splash)
        m_splash->close();
    if (m_options.startupPanel)
        ShowStartupPanel();
    if (m_ended)
        return true;
    if (!m_fileArgument.isEmpty())
        if (CChildFrameCad* opened =
                m_frame->OpenHandedOverFile(QFileInfo(m_fileArgument).absoluteFilePath().toStdString()))
            opened->showMaximized();
    return true;
}

void COmbrixApp::OpenExchangeDrawing(CChildFrameCad& child)
{
    // The caller's curves to start from; what the user leaves in the drawing goes
    // back when the window closes.
    CCadDrawing* drawing = child.GetDocument()->GetDrawing();
    if (!drawing || !drawing->GetCurves())
        return;
    ReadExchangeFile(*drawing->GetCurves());
    drawing->GetCurves()->RecalcExtents(false);
    auto* writeBack = new CExchangeWriteBack(child);
    child.installEventFilter(writeBack);
}

void COmbrixApp::PrepareFolders()
{
    const fs::path documents = GetDocumentsFolder();
    const fs::path data = GetDataFolder();
    std::error_code ec;
    fs::create_directories(documents, ec);
    fs::create_directories(data, ec);
    // The exchange file's folder, shared by the copies.
    const fs::path shared = fs::path(CCadDrawing::GetExchangeFilePath()).parent_path();
    fs::create_directories(shared, ec);

    const fs::path& program = m_options.programFolder;
    for (const fs::path& backup : InstallProgramDataFiles(program, data))
        AddLogLine("Kept the edited file as " + backup.filename().string());

    m_temp->Open(TempRoot());
    for (const char* name : {"Macro"})
        fs::create_directories(documents / name, ec);
    fs::create_directories(data / "UserCommands", ec);
    fs::create_directories(data / "Raster", ec);
    for (const SeededFolder& folder : kSeededFolders)
        CreateAndSeedFolder(documents / folder.name, program / folder.source);
    fs::create_directories(documents / "DrawingToFix", ec);
    const std::string parts3D =
        IniFilePath().IniReadString("Settings", "PathParts3D", WithSlash(documents / "Parts3D"));
    CreateAndSeedFolder(parts3D, program / "Parts3D_Inst");
    // The program's style tables and symbols come from the folders just seeded.
    LoadProgramStyleTables(GetProgramStyleTables(), {documents / "LinePatterns", documents / "HatchStyles",
                                                     documents / "TextStyles", documents / "DimensionStyles"});
    GetProgramSymbolLibrary().LoadFolder(GetSymbolFolder());

    if (CGlobalObjects* globals = GetGlobalObjects()) {
        ProgramFolders& f = globals->m_folders;
        f.installation = WithSlash(program);
        f.documents = WithSlash(documents);
        f.data = WithSlash(data);
        f.shared = WithSlash(shared);
        f.temp = WithSlash(m_temp->Path());
        f.macro = WithSlash(documents / "Macro");
        f.userCommands = WithSlash(data / "UserCommands");
        f.htmlHelp = WithSlash(program / "HtmlHelp");
        f.linePatterns = WithSlash(documents / "LinePatterns");
        f.hatchStyles = WithSlash(documents / "HatchStyles");
        f.textStyles = WithSlash(documents / "TextStyles");
        f.dimensionStyles = WithSlash(documents / "DimensionStyles");
        f.symbols = WithSlash(documents / "Symbols");
        f.templates = WithSlash(program / "Templates");
        f.partLib = WithSlash(program / "PartLib");
        f.raster = WithSlash(data / "Raster");
        f.samplesParts = WithSlash(documents / "Samples_Parts");
        f.samplesAlongVector = WithSlash(documents / "Samples_AlongVector");
        f.parts3D = parts3D;
    }
}

void COmbrixApp::LoadTables()
{
    if (CGlobalObjects* globals = GetGlobalObjects())
        GetScriptCommandTable().SetMacroFolder(globals->m_folders.macro);
    GetScriptCommandTable().Load(GetDataFolder() / "UserCommands");
    GetHotKeyTable().Load();
    // The catalogue after the hot keys, the aliases after the catalogue.
    GetCommandCatalogue().Load(GetDataFolder(), [](int32_t id) {
        const CadCommandEntry* entry = FindCadCommand(id);
        return entry ? std::string(entry->text) : std::string();
    });
    GetAliasTable().SetFilePath(GetDataFolder() / CAliasTable::kFileName);
    GetAliasTable().Load(GetScriptCommandTable());
}

void COmbrixApp::ExitInstance()
{
    GetOptions().Save();
    IniFilePath().IniWriteInt(kSettingsSection, kDisable3DKey, C3DPreviewWnd::Disable3DSwitch() ? 1 : 0);
    m_scripts.reset();
    if (m_cadDialogMode)
        SetToolBarShown(539, m_savedBar539);
    m_handOver.reset();
    m_faults.reset();
    m_frame.reset();
    m_temp->Remove();
}

CChildFrameCad* COmbrixApp::RecoverFromBackup(const fs::path& backup)
{
    return RecoverDrawingFromBackup(*m_frame, backup);
}

CChildFrameCad* RecoverDrawingFromBackup(CMainFrame& frame, const fs::path& backup)
{
    std::error_code ec;
    if (!fs::is_regular_file(backup, ec))
        return nullptr;
    const fs::path target = MakeUniqueFileName(backup.parent_path() / (backup.filename().string() + "_1.vk1"));
    if (!fs::copy_file(backup, target, fs::copy_options::overwrite_existing, ec))
        return nullptr;
    return frame.OpenDocumentFile(target.string());
}

void COmbrixApp::ShowStartupPanel()
{
    std::map<int, std::function<void()>> commands;
    commands[CDialStartup::kDrawParts] = [this] { m_frame->FileNew(); };
    commands[CDialStartup::kContactInfo] = [this] { ShowAbout(); };
    commands[kCutTextButton] = [this] { RunCutTextDialog(m_frame.get()); };
    // Foam cutting from a file; the cuts whose dialogs are still to come say so.
    constexpr int kStartupCutParts = 2358;
    constexpr int kStartupAlongVector = 2360;
    constexpr int kStartupLaminated = 2361;
    constexpr int kStartupTangential = 2362;
    // The panel closes when the file's elements were opened for fixing by hand.
    QDialog* shown = nullptr;
    commands[kStartupCutParts] = [this, &shown] {
        const auto open = [this](const std::string& path) { return m_frame->OpenDocumentFile(path) != nullptr; };
        if (CutPartsFromFile(*m_frame, open) && shown)
            shown->reject();
    };
    // The regions of a file nested into foam blocks by the wizard.
    constexpr int kStartupCutNested = 2359;
    commands[kStartupCutNested] = [this, &shown] {
        const auto open = [this](const std::string& path) { return m_frame->OpenDocumentFile(path) != nullptr; };
        if (CutNestedPartsFromFile(*m_frame, open) && shown)
            shown->reject();
    };
    commands[kStartupAlongVector] = [this, &shown] {
        const auto open = [this](const std::string& path) { return m_frame->OpenDocumentFile(path) != nullptr; };
        if (CutAlongVectorFromFile(*m_frame, open) && shown)
            shown->reject();
    };
    commands[kStartupTangential] = [this] { RunTangentialCut(m_frame.get()); };
    // A new tapered part from two files, and the archive of tapered parts.
    constexpr int kStartupNewTapered = 2363;
    constexpr int kStartupTaperedArchive = 2276;
    commands[kStartupNewTapered] = [this, &shown] {
        const auto open = [this](const std::string& path) { return m_frame->OpenDocumentFile(path) != nullptr; };
        if (CutNewTaperedPartFromFiles(*m_frame, open) && shown)
            shown->reject();
    };
    commands[kStartupTaperedArchive] = [this] { RunTaperedPartsArchive(m_frame.get()); };
    // A stack of rotary parts, empty to begin with.
    constexpr int kStartupStackedParts = 2376;
    commands[kStartupStackedParts] = [this] { RunStackedPartsDialog(m_frame.get()); };
    // Lathe-type milling of one STL part.
    constexpr int kStartupMillStlPart = 2382;
    commands[kStartupMillStlPart] = [this] { RunMillStlPartDialog(m_frame.get()); };
    commands[kStartupLaminated] = [this] { RunLaminatedCutDialog(m_frame.get()); };
    constexpr int kStartupTwistRot = 2374;
    commands[kStartupTwistRot] = [this] { RunTwistRotPartDialog(m_frame.get()); };
    constexpr int kStartupStlPart = 2375;
    commands[kStartupStlPart] = [this] { RunStlPartDialog(m_frame.get()); };
    constexpr int kStartupSlicedStlPart = 2384;
    commands[kStartupSlicedStlPart] = [this] { RunStlPartSliceDialog(m_frame.get()); };
    commands[CDialStartup::kHelp] = [] { ShowHelpTopic(CDialStartup::kTemplateId); };
    // The settings menu: the languages, the current one not to be chosen again.
    commands[CDialStartup::kSettings] = [this, &shown] {
        QMenu settings(shown);
        settings.setObjectName("StartupSettingsMenu");
        int chosen = -1;
        AddLanguageItems(settings, m_language, [&chosen](int code) { chosen = code; });
        settings.exec(QCursor::pos());
        if (chosen < 0)
            return;
        // The panel goes before the program closes for its new start.
        if (shown)
            shown->reject();
        SwitchLanguage(chosen);
    };
    CDialStartup panel(std::move(commands), m_frame.get());
    shown = &panel;
    panel.exec();
}

void COmbrixApp::ShowTipOfDay()
{
    CDialTipOfDay tips(m_options.programFolder, m_language, m_frame.get());
    tips.exec();
}

void COmbrixApp::ShowAbout()
{
    CDialAbout about(kVersionText, m_frame.get());
    about.exec();
}

int RunOmbrix(QApplication& application, ShellOptions options)
{
    for (const QString& argument : options.arguments) {
        if (IsCadDialogWord(argument) || argument.startsWith('-'))
            continue;
        // The running copy decides whether it opens the file; this one ends either way.
        if (OfferFileToRunningCopy(QFileInfo(argument).absoluteFilePath()) != HandOverResult::NoRunningCopy)
            return 0;
        break;
    }
    COmbrixApp shell(std::move(options));
    if (!shell.InitInstance())
        return 1;
    // A copy that closed for its start in another language while starting has ended.
    const int result = shell.Ended() ? 0 : application.exec();
    shell.ExitInstance();
    return result;
}
