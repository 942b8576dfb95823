/*
 * Turns help clicks on a tabbed sheet and its pages into a popup, an opened help page or nothing.
 * A WhatsThis event arrives in event(), which passes its global position to OnHelpInfo; installed
 * rules decide there, and without them the choice goes by control number. A page answers for its
 * own controls, while the sheet looks at its button box and stays silent over the tabs. Both run
 * OnInitDialog once, before the first show completes, guarded by m_initialised, and match the "?"
 * button to the help file there.
 */
#include "ui/framework/CContextPropertySheet.h"

#include "ui/framework/CContextDialog.h"
#include "ui/framework/ContextHelpTopics.h"
#include "ui/framework/ShellWidgets.h"

#include <QDialogButtonBox>
#include <QHelpEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace {

// What the program's rules decided: a popup shown (true), the help page opened, or nothing.
bool Answer(const CContextDialog::HelpAnswer& answer, const QPoint& globalPos, const std::function<void()>& openPage)
{
    using Kind = CContextDialog::HelpAnswer::Kind;
    // The opening of a page comes in as a callback because a page and a sheet open different help
    // numbers. The result tells whether a popup was shown, so an opened page also gives false.
    switch (answer.kind) {
    case Kind::Page: openPage(); return false;
    case Kind::Popup: CContextDialog::ShowPopup(answer.topic, answer.text, globalPos); return true;
    case Kind::Nothing: break;
    }
    return false;
}

}  // namespace

CContextPropertyPage::CContextPropertyPage(int templateId, const QString& caption, QWidget* parent)
    : QWidget(parent), m_templateId(templateId), m_caption(caption)
{
}

void CContextPropertyPage::OnInitDialog()
{
    SetProgramStaticNoWrap(this);
    // Changing a window flag hides a window that is already on screen, so the flag is touched only
    // while the sheet is not visible. In the other cases the check still runs and its result is
    // dropped.
    if (QWidget* sheet = window(); sheet && sheet != this && !sheet->isVisible())
        sheet->setWindowFlag(Qt::WindowContextHelpButtonHint, CContextDialog::CheckContextHelpFile());
    else
        CContextDialog::CheckContextHelpFile();
}

void CContextPropertyPage::showEvent(QShowEvent* event)
{
    // A page gets a show event each time its tab comes to the front, so the flag limits the
    // initialisation to the first one. It is set before the call, so a show event raised from
    // inside OnInitDialog does not start it again.
    if (!m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QWidget::showEvent(event);
}

bool CContextPropertyPage::OnHelpInfo(const QPoint& globalPos)
{
    // With the base 0x20000 given in the header, template 300 (0x12C) opens help number 0x2012C.
    const uint32_t pageHelp = CContextDialog::kHelpContextBase + static_cast<uint32_t>(m_templateId);
    if (CContextDialog::ContextHelpRules* rules = CContextDialog::InstalledContextHelpRules()) {
        // Installed rules are not asked when the help file check fails; the page's own help is
        // requested instead.
        if (!CContextDialog::CheckContextHelpFile()) {
            CContextDialog::CallHelpContext(pageHelp);
            return false;
        }
        const int control = FindHelpControl(this, globalPos, false, 1);
        // FindHelpControl gives 0 when no control is hit; the rules receive that as an empty
        // optional, not as a control number.
        const auto answer = rules->ForPage(m_templateId, control == 0 ? std::nullopt : std::optional<int>(control));
        return Answer(answer, globalPos, [pageHelp] { CContextDialog::CallHelpContext(pageHelp); });
    }
    if (CContextDialog::ContextHelpFile().empty()) {
        CContextDialog::CallHelpContext(pageHelp);
        return false;
    }
    // Pages search from their first control, and any numbered control may be hit.
    const int control = FindHelpControl(this, globalPos, false, 1);
    // A click beside the controls and a click on control 1000 end the same way, so neither reaches
    // the popup below.
    if (control == 0 || control == kPageHelpControlId) {
        CContextDialog::CallHelpContext(pageHelp);
        return false;
    }
    return CContextDialog::ShowTopicPopup(
        ContextHelpTopic(static_cast<uint32_t>(m_templateId), static_cast<uint32_t>(control)), globalPos);
}

bool CContextPropertyPage::event(QEvent* event)
{
    // The event is accepted whatever OnHelpInfo returned. Qt offers an unaccepted WhatsThis event
    // to the parent widgets next, so the sheet would otherwise handle the same click again.
    if (event->type() == QEvent::WhatsThis) {
        OnHelpInfo(static_cast<QHelpEvent*>(event)->globalPos());
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

CContextPropertySheet::CContextPropertySheet(int captionId, const QString& caption, QWidget* parent, bool wizard)
    : QDialog(parent), m_captionId(captionId), m_tabs(new QTabWidget(this)), m_buttons(new QDialogButtonBox(this))
{
    setWindowTitle(caption);
    // Tags each button with its control number, which Button() and OnHelpInfo later search by, and
    // returns it so that the caller can connect it.
    const auto add = [this](const QString& text, int id, QDialogButtonBox::ButtonRole role) {
        QPushButton* b = m_buttons->addButton(text, role);
        CContextDialog::SetControlId(b, id);
        return b;
    };
    // Back, Next and Apply get no handler here; code using the sheet can fetch them with Button()
    // and connect them. A wizard has no OK or Apply button, and a plain sheet has no Back, Next or
    // Finish.
    if (wizard) {
        add(QStringLiteral("< &Back"), kBackId, QDialogButtonBox::ActionRole);
        add(QStringLiteral("&Next >"), kNextId, QDialogButtonBox::ActionRole);
        connect(add(QStringLiteral("&Finish"), kFinishId, QDialogButtonBox::AcceptRole), &QPushButton::clicked, this,
                &QDialog::accept);
    } else {
        connect(add(QStringLiteral("OK"), 1, QDialogButtonBox::AcceptRole), &QPushButton::clicked, this,
                &QDialog::accept);
        add(QStringLiteral("&Apply"), kApplyId, QDialogButtonBox::ApplyRole);
    }
    connect(add(QStringLiteral("Cancel"), 2, QDialogButtonBox::RejectRole), &QPushButton::clicked, this,
            &QDialog::reject);
    connect(add(QStringLiteral("Help"), 9, QDialogButtonBox::HelpRole), &QPushButton::clicked, this,
            &CContextPropertySheet::OnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttons);
}

void CContextPropertySheet::AddPage(CContextPropertyPage* page)
{
    // The tab widget takes the page as its child and from then on deletes it with itself.
    m_tabs->addTab(page, page->Caption());
}

QPushButton* CContextPropertySheet::Button(int id) const
{
    // The cast holds because the constructor fills the box with QPushButton objects alone. A
    // number the chosen layout lacks, such as kApplyId in a wizard, gives null.
    for (QAbstractButton* b : m_buttons->buttons()) {
        if (CContextDialog::ControlId(b) == id)
            return static_cast<QPushButton*>(b);
    }
    return nullptr;
}

void CContextPropertySheet::OnInitDialog()
{
    setWindowFlag(Qt::WindowContextHelpButtonHint, CContextDialog::CheckContextHelpFile());
}

void CContextPropertySheet::setVisible(bool visible)
{
    // Both show() and exec() pass through setVisible, so the initialisation runs before QDialog
    // puts the window on screen, while its flags can still change without hiding it.
    if (visible && !m_initialised) {
        m_initialised = true;
        OnInitDialog();
    }
    QDialog::setVisible(visible);
}

void CContextPropertySheet::OnHelp()
{
    CContextDialog::CallHelpContext(CContextDialog::kHelpContextBase + static_cast<uint32_t>(m_captionId));
}

bool CContextPropertySheet::OnHelpInfo(const QPoint& globalPos)
{
    if (CContextDialog::ContextHelpRules* rules = CContextDialog::InstalledContextHelpRules()) {
        if (!CContextDialog::CheckContextHelpFile()) {
            OnHelp();
            return false;
        }
        // The sheet's own buttons, whatever their number, from the first one.
        const int control = FindHelpControl(m_buttons, globalPos, false, 1);
        if (control == 0 && m_tabs->geometry().contains(mapFromGlobal(globalPos)))
            return false;  // the tabs or the page: no help of the sheet's
        const auto answer = rules->ForSheet(m_captionId, control == 0 ? std::nullopt : std::optional<int>(control));
        return Answer(answer, globalPos, [this] { OnHelp(); });
    }
    if (CContextDialog::ContextHelpFile().empty()) {
        OnHelp();
        return false;
    }
    // The sheet's own controls only: a page answers for its controls itself.
    int control = 0;
    const QList<QWidget*> children = m_buttons->findChildren<QWidget*>();
    // Walks the button box's descendants from last to first and stops at the first hit, so of two
    // overlapping widgets the later listed one wins. Hidden widgets and those without a usable
    // control number are passed over.
    for (auto it = children.rbegin(); it != children.rend() && control == 0; ++it) {
        const int id = CContextDialog::ControlId(*it);
        if (id >= CContextDialog::kFirstHelpControlId && id != CContextDialog::kUnnumberedControlId &&
            (*it)->isVisible() && QRect((*it)->mapToGlobal(QPoint(0, 0)), (*it)->size()).contains(globalPos))
            control = id;
    }
    if (control == 0) {
        if (m_tabs->geometry().contains(mapFromGlobal(globalPos)))
            return false;  // the tabs or the page: no help of the sheet's
        OnHelp();
        return false;
    }
    // OK, Cancel and Help may be hit as well, but they have no popup and do not open the sheet's
    // help either.
    if (control != kApplyId && control != kBackId && control != kNextId && control != kFinishId)
        return false;
    return CContextDialog::ShowTopicPopup(static_cast<uint32_t>(control), globalPos);
}

bool CContextPropertySheet::event(QEvent* event)
{
    if (event->type() == QEvent::WhatsThis) {
        OnHelpInfo(static_cast<QHelpEvent*>(event)->globalPos());
        event->accept();
        return true;
    }
    return QDialog::event(event);
}
