// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "mesh/tools/CStlSettings.h"
#include "meshtools/CTessaroCadViewers.h"
#include "meshtools/shell/CDialSelectCadSection.h"

#include "platform/base/Reporter.h"

#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>

namespace {

// A window this far inside the screen's free area on every side.
constexpr int kScreenMargin = 10;

QString TitleText(int titleId)
{
    if (titleId == CDialSelectCadSection::kTitleSelectSection)
        return "Select a section element from a Cad file";
    return "Select the section";
}

}  // namespace

CDialSelectCadSection::CDialSelectCadSection(int titleId, SectionMode mode, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_loader(mode)
{
    setObjectName("SelectCadSection");
    setWindowTitle(TitleText(titleId));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("File Name:", this), 0, 0);
    m_file = new QLineEdit(this);
    m_file->setReadOnly(true);
    SetControlId(m_file, kFileName);
    grid->addWidget(m_file, 0, 1, 1, 2);
    auto* browse = new QPushButton("<- Browse", this);
    // Keeps Enter from pressing Browse, since push buttons in a dialog are auto-default unless
    // told otherwise.
    browse->setAutoDefault(false);
    SetControlId(browse, kBrowse);
    grid->addWidget(browse, 0, 3);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });

    grid->addWidget(new QLabel("Available Elements:", this), 1, 0);
    m_list = new QListWidget(this);
    SetControlId(m_list, kElements);
    grid->addWidget(m_list, 2, 0);
    // Mouse, keyboard and code changes of the current row all arrive through this signal, so
    // highlight, zoom and the OK button follow from one place.
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });

    // The preview takes the place of the hidden frame and grows with the window.
    auto* frame = new QFrame(this);
    SetControlId(frame, kPreviewFrame);
    frame->hide();
    m_preview = new CTessaroCadViewer(this);
    SetControlId(m_preview, kPreview);
    // The preview only points at the loader's drawing. Profiles loaded later therefore show up
    // without setting it again, but the pointer must not be used once m_loader is gone.
    m_preview->drawing = &m_loader.GetDrawing();
    m_preview->showCoordinates = 1;
    m_preview->setMinimumSize(200, 150);
    // Spans rows 1 and 2 and columns 1 to 3, beside the list and its label; row 2 and column 1
    // take the stretch.
    grid->addWidget(m_preview, 1, 1, 2, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QDialogButtonBox::Ok);
    SetControlId(m_ok, 1);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    SetControlId(cancel, 2);
    QPushButton* help = buttons->addButton("&Help", QDialogButtonBox::HelpRole);
    SetControlId(help, 9);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    grid->addWidget(buttons, 3, 0, 1, 4);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect free = screen->availableGeometry();
        // A free area of 1920 x 1040 at (0, 0) gives a window of 1900 x 1020 at (10, 10).
        setGeometry(free.adjusted(kScreenMargin, kScreenMargin, -kScreenMargin, -kScreenMargin));
    }
    // The list is still empty, so this starts the dialog with OK disabled.
    UpdateOk();
}

// Members are destroyed before the QWidget base deletes its children, so the preview widget
// outlives m_loader and its drawing. Clearing the pointer here keeps it from referring to a
// destroyed drawing in between.
CDialSelectCadSection::~CDialSelectCadSection()
{
    // The preview goes before the drawing it shows.
    m_preview->drawing = nullptr;
}

// Moves ownership to the caller; afterwards Result() and a second call give null until another
// profile is accepted.
std::unique_ptr<CCurve> CDialSelectCadSection::TakeResult()
{
    return std::move(m_result);
}

bool CDialSelectCadSection::LoadCadFile(const std::string& path)
{
    const CStlSettings settings;
    if (!m_loader.LoadCadFile(path, settings.tolerance))
        return false;
    // Clearing and refilling would otherwise run OnSelectionChanged() through the list's signal
    // while the rows are incomplete. It is called once by hand below, after the blocked row
    // change.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    // The list is rebuilt from all of the loader's texts, because a row number is used directly as
    // the loader's index in Highlight() and GetAt().
    for (const std::string& text : m_loader.ItemTexts())
        m_list->addItem(QString::fromStdString(text));
    // After a further file the first row is current again, whichever row was chosen before.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    OnSelectionChanged();
    m_preview->ZoomExtents();
    return true;
}

void CDialSelectCadSection::OnBrowse()
{
    const std::string path = GetReporter().ChooseFileToOpen("*.vk1", kFilter);
    // An empty path or a failed load leaves the shown file name as it was.
    if (path.empty() || !LoadCadFile(path))
        return;
    m_file->setText(QString::fromStdString(path));
    UpdateOk();
}

void CDialSelectCadSection::OnSelectionChanged()
{
    // currentRow() is -1 when no row is current, as with an empty list; nothing is highlighted
    // then.
    const int row = m_list->currentRow();
    if (row >= 0)
        m_loader.Highlight(row);
    m_preview->ZoomExtents();
    UpdateOk();
}

void CDialSelectCadSection::UpdateOk()
{
    m_ok->setEnabled(m_list->currentRow() >= 0);
}

// Closes the dialog only once a usable copy is stored in m_result. Each early return leaves the
// dialog open and m_result unchanged.
void CDialSelectCadSection::accept()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    const CCurve* chosen = m_loader.GetAt(row);
    if (!chosen)
        return;
    // The caller gets a copy of its own, since the chosen curve belongs to the loader and goes
    // with the dialog.
    auto result = std::make_unique<CCurve>();
    result->Copy(*chosen);
    // Only a polyline is a section; anything else keeps the dialog open.
    if (result->GetKind() != CurveKind::Polyline)
        return;
    m_result = std::move(result);
    CContextDialog::accept();
}

std::unique_ptr<CCurve> ChooseSectionFromDrawing(int titleId, bool closed, QWidget* parent)
{
    CDialSelectCadSection dialog(titleId, closed ? SectionMode::ClosedProfiles : SectionMode::OpenProfiles, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The dialog is a local object, so the profile has to be moved out before it is destroyed on
    // return.
    return dialog.TakeResult();
}
