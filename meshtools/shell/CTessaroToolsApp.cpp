// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/drawing/ProgramTitleText.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CFontSizeFactors.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "core/settings/ShellUtils.h"
#include "meshtools/shell/CTessaroToolsApp.h"

#include "app/CCadProgramLink.h"
#include "app/HelpTopics.h"
#include "app/UiLanguage.h"
#include "app/ShellDialogs.h"
#include "app/ShellFaults.h"
#include "meshtools/app/TessaroHelp.h"
#include "meshtools/app/TessaroVersion.h"
#include "mesh/tools/CStlRotationSolid.h"
#include "meshtools/app/install/TessaroInstall.h"
#include "meshtools/shell/CDialSelectCadSection.h"
#include "meshtools/shell/CDialStlStartup.h"
#include "meshtools/tools/StlToolCommands.h"
#include "platform/base/CaughtException.h"
#include "platform/base/Folders.h"
#include "platform/base/RegistryFile.h"
#include "platform/base/Reporter.h"
#include "ui/framework/CContextDialog.h"
#include "ui/styles/CDialUnitaMisura.h"

#include <QCoreApplication>
#include <QTranslator>

#include <clocale>
#include <fstream>
#include <memory>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultLanguage = 1;

// The help requests of dialogs, property pages and sheets answered by the
// program's own popup rules.
class CTessaroDialogHelp final : public CContextDialog::ContextHelpRules {
public:
    explicit CTessaroDialogHelp(fs::path popupFile) : m_help(std::move(popupFile)) {}

    bool IsOn() override { return m_help.IsOn(); }

    CContextDialog::HelpAnswer ForDialog(int templateId, std::optional<int> control) override
    {
        return Answer(m_help.ForDialog(templateId, control));
    }
    CContextDialog::HelpAnswer ForPage(int templateId, std::optional<int> control) override
    {
        return Answer(m_help.ForPage(templateId, control));
    }
    CContextDialog::HelpAnswer ForSheet(int captionId, std::optional<int> control) override
    {
        return Answer(m_help.ForSheet(captionId, control));
    }

private:
    CContextDialog::HelpAnswer Answer(const ContextHelpRequest& request)
    {
        using Kind = CContextDialog::HelpAnswer::Kind;
        switch (request.action) {
        case ContextHelpAction::Framework:
        case ContextHelpAction::ManualPage: return {Kind::Page, 0, {}};
        case ContextHelpAction::Popup:
            return {Kind::Popup, request.id, QString::fromStdString(m_help.PopupText(request.id).value_or(""))};
        case ContextHelpAction::Nothing: break;
        }
        return {};
    }

    CTessaroContextHelp m_help;
};

// The fault boxes and the error report as TessaroTools words them.
FaultReportProgram TessaroFaultReport()
{
    FaultReportProgram program;
    program.title = "Tessaro Tools";
    program.problemText = "The application reported an execution problem.\n\nWe suggest you to restart the "
                          "application.";
    program.reportText =
        "To improve Tessaro Tools' performances the Tessaro Tools Team asks for your help.\nYou can help us to fix "
        "this problem by sending an email compiled by Tessaro Tools with a log about the involved problem.\n\nWill "
        "you send us the email with the report log about this problem ?\nThanks in advance for your cooperation!";
    // The system information ends with the product and its version.
    program.productLine = TessaroProductVersionLine();
    program.productLinePlace = FaultReportProgram::ProductLinePlace::Last;
    program.supportAddress = kTessaroSupportAddress;
    program.mailSubject = "Tessaro Tools: error report log";
    program.mailNote = "Tessaro Tools: error report log - here attached the log file";
    return program;
}

}  // namespace

CTessaroToolsApp::CTessaroToolsApp(TessaroStartOptions options) : m_options(std::move(options))
{
    if (m_options.programFolder.empty())
        m_options.programFolder = QCoreApplication::applicationDirPath().toStdString();
}

CTessaroToolsApp::~CTessaroToolsApp()
{
    m_faults.reset();
    if (!m_previousTitleText.empty())
        SetProgramTitleText(m_previousTitleText);
    if (m_previousDateFormat)
        SetLanguageDateFormat(*m_previousDateFormat);
    if (m_cadLink)
        SetCadProgramLink(m_previousCadLink);
    if (m_helpHookInstalled) {
        CContextDialog::SetHelpContextHook({});
        CContextDialog::SetContextHelpRules({});
    }
    if (m_splash)
        m_splash->close();
}

void CTessaroToolsApp::InitInstance()
{
    m_start = ReadStartArgument(FirstPlainArgument(m_options.arguments));
    // Only a start without a tool shows the splash window.
    if (m_start.toolNumber == 0 && m_options.splash) {
        m_splash = new CStartSplash(kTessaroVersionText);
        QObject::connect(m_splash, &QObject::destroyed, [this] { m_splash = nullptr; });
        m_splash->show();
    }
    SetProfileName(kProfile);
    // The drawings this program saves name it and its version.
    m_previousTitleText = GetProgramTitleText();
    SetProgramTitleText(kTessaroVersionText);
    // No language question: English unless the registry says otherwise.
    m_language = IniFilePath(GetRegistryFile()).IniReadInt("Impostazioni", "CodiceLingua", kDefaultLanguage);
    SetHelpLanguage(m_language);
    // Only Italian has a translation of its own; a missing one leaves English.
    const TessaroLanguageFiles files = TessaroFilesOfLanguage(m_language);
    if (files.translation) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(QString::fromStdString((m_options.programFolder / *files.translation).string())) &&
            QCoreApplication::installTranslator(translator.get()))
            m_translator = std::move(translator);
    }
    m_manualFolder = m_options.programFolder / files.manual;
    // Dates of files are shown in the language's format, also without its translation.
    m_previousDateFormat = LanguageDateFormat();
    SetLanguageDateFormat(files.dateFormat);

    PrepareFolders();
    // Faults from here on are told to the user, who may send the error log.
    const fs::path tempRoot = GetDocumentsFolder() / "Temp";
    m_faults = std::make_unique<CShellFaultHandler>(TessaroFaultReport(), tempRoot);
    m_faults->Install();
    InstallFatalSignalHandlers(tempRoot / "log.txt");
    // The popups of every language come from one topic file beside the program.
    CContextDialog::SetContextHelpFile(m_options.programFolder / kTessaroPopupFileName);
    // A first start has no table yet: it starts empty and gets Arial's measured factor.
    const fs::path factors = GetDataFolder() / "FontsSizeK.txt";
    if (std::error_code ec; !fs::exists(factors, ec))
        std::ofstream(factors).flush();
    GetFontSizeFactors().Load(factors);
    GetFontSizeFactors().GetFontSizeFactor("Arial");

    // The unit as this profile stored it, then the command line's letter.
    GetUnitOfMeasure() = CUnitOfMeasure();
    ApplyStartUnit(m_start, GetUnitOfMeasure());

    WriteTessaroInstallation(GetRegistryFile(), m_options.programFolder,
                             QCoreApplication::applicationName().isEmpty()
                                 ? std::string(kProfile)
                                 : QCoreApplication::applicationName().toStdString());
    std::setlocale(LC_ALL, "C");
    SetTessaroPathTolerances();

    // A dialog's Help opens its page of the language's manual; other help the manual's start.
    CContextDialog::SetHelpContextHook([manual = m_manualFolder](uint32_t context, uint32_t command) {
        std::string topic;
        if (command == CContextDialog::kHelpContextCommand && context >= CContextDialog::kHelpContextBase)
            topic = TessaroHelpTopic(static_cast<int>(context - CContextDialog::kHelpContextBase)).value_or("");
        // The manual is a folder of pages beside the program, shown as Ombrix shows its own.
        CContextDialog::ShowHelpPage(HelpPageAddress(topic, kLanguageEnglish, manual));
    });
    // Popups by the program's own rules, from the same topic file.
    CContextDialog::SetContextHelpRules(
        std::make_shared<CTessaroDialogHelp>(m_options.programFolder / kTessaroPopupFileName));
    m_helpHookInstalled = true;

    // The rotation solid takes its section from a drawing through dialog 560.
    SetStlSectionChooser([](int titleId, bool closed, CCurve& section) {
        const std::unique_ptr<CCurve> chosen = ChooseSectionFromDrawing(titleId, closed);
        if (!chosen)
            return false;
        section.Copy(*chosen);
        return true;
    });

    if (m_splash) {
        m_splash->SetStartupComplete(true);
        m_splash->close();
    }
    if (m_start.RunsStartupPanel())
        OnStartup();
    else
        RunTool(m_start.toolNumber);
}

void CTessaroToolsApp::PrepareFolders()
{
    const fs::path documents = GetDocumentsFolder();
    const fs::path data = GetDataFolder();
    std::error_code ec;
    fs::create_directories(documents, ec);
    fs::create_directories(data, ec);
    const TessaroFolderPreparation prepared = PrepareTessaroFolders(m_start, m_options.programFolder, data);
    for (const InstalledDataFile& file : prepared.files)
        if (!file.backup.empty())
            AddLogLine("Kept the edited file as " + file.backup.filename().string());

    GetOptions().Load({}, OptionsProgram::TessaroTools);

    // Each copy empties only its own Temp folder, and those of copies that have ended.
    m_temp.Open(documents / "Temp");
    fs::create_directories(data / "Raster", ec);
    fs::create_directories(documents / "Macro", ec);
    fs::create_directories(data / "UserCommands", ec);

    // The viewers' pictures for Ombrix go into the Temp folder itself, not this
    // copy's: an Ombrix started with one reads it after this copy may have ended.
    m_cadLink = std::make_unique<CCadProgramLink>(data.parent_path() / kCadProgramProfile, documents / "Temp",
                                                  CCadProgramLink::DefaultSearchFolders(m_options.programFolder));
    m_previousCadLink = SetCadProgramLink(m_cadLink.get());
}

void CTessaroToolsApp::ExitInstance()
{
    GetOptions().Save({}, OptionsProgram::TessaroTools);
    m_temp.Remove();
}

void CTessaroToolsApp::OnStartup()
{
    CDialStlStartup::Commands commands;
    CDialStlStartup* shown = nullptr;
    commands.runTool = [this](int number) { RunTool(number); };
    commands.units = [this, &shown] { ShowUnits(shown); };
    commands.about = [this, &shown] { ShowAbout(shown); };
    CDialStlStartup panel(std::move(commands));
    shown = &panel;
    panel.exec();
}

bool CTessaroToolsApp::RunTool(int toolNumber)
{
    if (RunStlTool(toolNumber))
        return true;
    GetReporter().ShowMessage(0, kToolNotAvailable, MessageType::Information);
    return false;
}

void CTessaroToolsApp::ShowUnits(QWidget* parent)
{
    CDialUnitaMisura units(GetUnitOfMeasure(), parent);
    units.exec();
}

void CTessaroToolsApp::ShowAbout(QWidget* parent)
{
    const CDialAbout::Contents contents{"About Tessaro Tools...", QString("Tessaro Tools Version ") + kTessaroVersion,
                                        "Tools for STL solids and their molds.", kTessaroWebAddress};
    CDialAbout about(contents, parent);
    about.exec();
}

int RunTessaroTools(TessaroStartOptions options)
{
    CTessaroToolsApp program(std::move(options));
    program.InitInstance();
    program.ExitInstance();
    return 0;
}
