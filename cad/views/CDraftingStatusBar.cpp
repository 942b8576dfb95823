/*
 * Builds one checkable button per toggle and keeps all of them in step with the drawing view. A
 * click runs the view's command and then reads the switches back, while the view calls the
 * refreshDraftingBar hook to start the same refresh. The toggle table and the button array share
 * one index.
 */
#include "cad/views/CViewCad.h"

#include "cad/views/CDraftingStatusBar.h"
#include "cad/views/CadCommandTable.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

constexpr const char* kPressedStyle = "color: rgb(0, 0, 255);";
constexpr const char* kReleasedStyle = "color: rgb(0, 0, 0);";

}  // namespace

CDraftingStatusBar::CDraftingStatusBar(CViewCad& view, QWidget* parent) : QWidget(parent), m_view(&view)
{
    setObjectName("DraftingStatusBar");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    for (size_t i = 0; i < kToggles.size(); ++i) {
        const Toggle& t = kToggles[i];
        auto* button = new QToolButton(this);
        button->setObjectName(QString("Drafting_%1").arg(t.text));
        button->setText(t.text);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::NoFocus);
        if (const CadCommandEntry* e = FindCadCommand(t.command))
            button->setToolTip(QString::fromUtf8(e->text.data(), static_cast<int>(e->text.size())));
        connect(button, &QToolButton::clicked, this, [this, command = t.command] { OnButton(command); });
        row->addWidget(button);
        m_buttons[i] = button;
    }
    view.refreshDraftingBar = [this] { RefreshFromView(); };
    // Must follow the loop, since the refresh uses every slot of m_buttons.
    RefreshFromView();
}

CDraftingStatusBar::~CDraftingStatusBar()
{
    // The hook captures this bar, so a view that lives on must not keep it. The QPointer is null
    // once the view is gone.
    if (m_view)
        m_view->refreshDraftingBar = nullptr;
}

void CDraftingStatusBar::RefreshFromView()
{
    if (!m_view)
        return;
    for (size_t i = 0; i < kToggles.size(); ++i) {
        const bool on = m_view->GetCommandUi(kToggles[i].command).checked;
        // setChecked does not emit clicked, so a refresh never runs a command.
        m_buttons[i]->setChecked(on);
        m_buttons[i]->setStyleSheet(on ? kPressedStyle : kReleasedStyle);
    }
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
    // The click has already flipped the button by itself; reading back shows the switch as the
    // command really left it.
    RefreshFromView();
    m_view->setFocus(Qt::OtherFocusReason);
}
