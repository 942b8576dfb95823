/*
 * Builds a row of checkable buttons from the toggle table and keeps them in step with the view. A
 * click lets Qt flip the button, then runs the command in the view, and the refresh after it
 * overwrites the flipped state with what the view reports. Between refreshes, events reaching the
 * bar or its buttons correct the pressed states by asking the view again.
 */
#include "ui/views/CViewCad.h"

#include "ui/views/CDraftingStatusBar.h"
#include "ui/views/CadMenuCommands.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

constexpr const char* kPressedStyle = "color: rgb(0, 0, 255);";
constexpr const char* kReleasedStyle = "color: rgb(0, 0, 0);";

// Dialog units of the bar's font: a quarter of the average character width
// across, an eighth of the line height down.
QSize DialogUnitsToPixels(const QFontMetrics& metrics, int across, int down)
{
    return QSize(across * metrics.averageCharWidth() / 4, down * metrics.height() / 8);
}

}  // namespace

CDraftingStatusBar::CDraftingStatusBar(CViewCad& view, QWidget* parent) : QWidget(parent), m_view(&view)
{
    setObjectName("DraftingStatusBar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    const QFontMetrics metrics(font());
    for (size_t i = 0; i < kToggles.size(); ++i) {
        const Toggle& t = kToggles[i];
        auto* button = new QToolButton(this);
        button->setObjectName(QString("Drafting_%1").arg(t.text));
        button->setText(t.text);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setFixedSize(DialogUnitsToPixels(metrics, t.widthDlu, kHeightDlu));
        button->setToolTip(ToolTipText(t.command));
        button->installEventFilter(this);
        connect(button, &QToolButton::clicked, this, [this, command = t.command] { OnButton(command); });
        row->addWidget(button);
        m_buttons[i] = button;
    }
    row->addStretch();
    // The view's callback holds this bar's address, so the destructor has to clear it while the
    // view still lives.
    view.refreshDraftingBar = [this] { RefreshFromView(); };
    RefreshFromView();
}

CDraftingStatusBar::~CDraftingStatusBar()
{
    if (m_view)
        m_view->refreshDraftingBar = nullptr;
}

QString CDraftingStatusBar::ToolTipText(int command)
{
    const CadCommandEntry* e = FindCadCommand(command);
    return e ? FirstLine(e->text) : QString();
}

QString CDraftingStatusBar::FirstLine(std::string_view text)
{
    // Without a line break find_first_of gives npos, and substr then keeps the whole text.
    text = text.substr(0, text.find_first_of("\r\n"));
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

void CDraftingStatusBar::RefreshFromView()
{
    if (!m_view)
        return;
    for (size_t i = 0; i < kToggles.size(); ++i) {
        const bool on = m_view->GetCommandUi(kToggles[i].command).checked;
        m_buttons[i]->setChecked(on);
        m_buttons[i]->setStyleSheet(on ? kPressedStyle : kReleasedStyle);
    }
}

// The constructor fills the array from left to right, so a non-null last button means all of them
// exist.
void CDraftingStatusBar::SyncPressed()
{
    // Events arrive while the buttons are being made, too.
    if (!m_view || !m_buttons.back())
        return;
    for (size_t i = 0; i < kToggles.size(); ++i) {
        const bool on = m_view->GetCommandUi(kToggles[i].command).checked;
        // Touching just the buttons that differ lets the updates die out: the events a change
        // causes find the states already equal.
        if (m_buttons[i]->isChecked() != on)
            m_buttons[i]->setChecked(on);
    }
}

bool CDraftingStatusBar::event(QEvent* event)
{
    SyncPressed();
    return QWidget::event(event);
}

bool CDraftingStatusBar::eventFilter(QObject* watched, QEvent* event)
{
    // Runs before the button handles the event, so a paint already draws the corrected state.
    SyncPressed();
    return QWidget::eventFilter(watched, event);
}

QToolButton* CDraftingStatusBar::Button(int command) const
{
    for (size_t i = 0; i < kToggles.size(); ++i)
        if (kToggles[i].command == command)
            return m_buttons[i];
    return nullptr;
}

void CDraftingStatusBar::OnButton(int command)
{
    if (!m_view)
        return;
    m_view->OnCommand(command);
    RefreshFromView();
    m_view->setFocus(Qt::OtherFocusReason);
}
