/*
 * Lets the user point to the external file converter and set its running time and visibility.
 * SetValues copies the settings into members and controls; a search or the file chooser then
 * replaces the program path. On OK the controls are read back, the running time is adjusted and
 * the path is checked, and the dialog ends only if it names an existing file. The caller should
 * read the values only after the dialog was accepted, since a refused OK has already changed the
 * members.
 */
#include "platform/base/Reporter.h"

#include "ui/dialogs/CDialConverterSetup.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <system_error>

namespace {

// Used both for a search without a hit and for an OK with an unusable path, so both cases give the
// same message.
constexpr int kNotFoundMessage = 64677;
constexpr int kFoundMessage = 64678;
constexpr const char* kDownloadPage = "https://www.opendesign.com/guestfiles/oda_file_converter";

}  // namespace

CDialConverterSetup::CDialConverterSetup(ConverterSearchRoots roots, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_roots(std::move(roots))
{
    setWindowTitle(QStringLiteral("Setup the ODA Dwg Dxf Dxb file converter"));
    auto* info = new QLabel(QStringLiteral("DWG files and DXF files of other versions are converted by the ODA File "
                                           "Converter, which you can download from <a href=\"%1\">%1</a>.")
                                .arg(QString::fromLatin1(kDownloadPage)),
                            this);
    info->setWordWrap(true);
    // A click on the link opens it outside the program; without this the label would only emit a
    // signal, and nothing here listens for it.
    info->setOpenExternalLinks(true);
    SetControlId(info, 2355);
    m_programEdit = new QLineEdit(this);
    // The path can't be typed; it changes only through SetValues, a search or the file chooser.
    m_programEdit->setReadOnly(true);
    SetControlId(m_programEdit, 1003);
    m_timeoutEdit = new CEditInt(this);
    SetControlId(m_timeoutEdit, 1127);
    m_hideCheck = new QCheckBox(QStringLiteral("Hide ODA File converter when running"), this);
    SetControlId(m_hideCheck, 1141);
    m_search = new QPushButton(QStringLiteral("Search ODA converter..."), this);
    SetControlId(m_search, 2080);
    m_browse = new QPushButton(QStringLiteral("<- Browse"), this);
    SetControlId(m_browse, 1936);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("ODA converter file:"), this), 0, 0);
    grid->addWidget(m_programEdit, 0, 1);
    grid->addWidget(m_browse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Max. running time:"), this), 1, 0);
    grid->addWidget(m_timeoutEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("seconds"), this), 1, 2);
    grid->addWidget(m_hideCheck, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_search);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(info);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(m_search, &QPushButton::clicked, this, &CDialConverterSetup::OnSearch);
    connect(m_browse, &QPushButton::clicked, this, &CDialConverterSetup::OnBrowse);
    // Goes to this class's accept, not straight to QDialog's, so the path check can keep the
    // dialog open.
    connect(m_ok, &QPushButton::clicked, this, &CDialConverterSetup::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    // Shows the members' defaults, 30 seconds and hidden, until the caller sets its own values.
    SetValues(m_program, m_timeoutSeconds, m_hide);
}

// Takes the values as given: a running time outside the permitted range is shown unchanged here
// and adjusted only on OK.
void CDialConverterSetup::SetValues(const std::string& program, int timeoutSeconds, bool hide)
{
    m_program = program;
    m_timeoutSeconds = timeoutSeconds;
    m_hide = hide;
    m_programEdit->setText(QString::fromStdString(m_program));
    m_timeoutEdit->SetValue(m_timeoutSeconds);
    m_hideCheck->setChecked(m_hide);
}

// A search without a hit leaves the present path in place. A hit replaces it at once in both the
// member and the edit.
void CDialConverterSetup::OnSearch()
{
    if (const auto found = SearchConverter(m_roots)) {
        m_program = found->string();
        m_programEdit->setText(QString::fromStdString(m_program));
        GetReporter().ShowMessage(kFoundMessage, "ODA File Converter found!", MessageType::Information);
        return;
    }
    GetReporter().ShowMessage(kNotFoundMessage, "ODA File Converter not found...", MessageType::Information);
}

void CDialConverterSetup::OnBrowse()
{
    const std::string file =
        GetReporter().ChooseFileToOpen(kConverterProgramName, "ODA File Converter (*.exe)|*.exe||");
    // An empty answer means no file was chosen, and the earlier path stays.
    if (file.empty())
        return;
    m_program = file;
    m_programEdit->setText(QString::fromStdString(file));
}

void CDialConverterSetup::accept()
{
    m_program = m_programEdit->text().toStdString();
    m_timeoutSeconds = ConverterTimeoutSeconds(m_timeoutEdit->GetValue());
    // Writes the adjusted time back so that the user sees the value that counts if the dialog
    // stays open.
    m_timeoutEdit->SetValue(m_timeoutSeconds);
    m_hide = m_hideCheck->isChecked();
    std::error_code ec;
    // The error_code form doesn't throw: a path that can't be examined counts as not found, just
    // like a folder or a missing file.
    if (m_program.empty() || !std::filesystem::is_regular_file(m_program, ec)) {
        GetReporter().ShowMessage(kNotFoundMessage, "ODA File Converter not found...", MessageType::Information);
        return;
    }
    QDialog::accept();
}
