/*
 * Creates the controls of a scene dialog's side panel, gives them their ids and stacks them in one
 * vertical layout in the order of the calls. The widgets are children of the dialog from the
 * start, while the layout stays detached until Finish puts it beside the 3D frame.
 */
#include "ui/cam/ScenePanelBuilder.h"

#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/framework/CContextDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {
// The 3D window is never smaller than this.
constexpr int kMinimumFrameSide = 200;
}  // namespace

// m_side has no parent yet; it gets an owner only when Finish adds it to the dialog's layout.
CScenePanelBuilder::CScenePanelBuilder(CContextDialog& dialog) : m_dialog(dialog), m_side(new QVBoxLayout) {}

CCheckTreeCtrl* CScenePanelBuilder::AddTree(int id)
{
    auto* tree = new CCheckTreeCtrl(&m_dialog);
    tree->setHeaderHidden(true);
    CContextDialog::SetControlId(tree, id);
    m_side->addWidget(tree, 1);
    return tree;
}

QGridLayout* CScenePanelBuilder::AddViewButtons(std::span<const ViewButton> buttons, Fill fill, int lineLength,
                                                const std::function<void(C3DPreviewWnd::ViewMode)>& clicked)
{
    auto* grid = new QGridLayout;
    int n = 0;
    for (const ViewButton& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), &m_dialog);
        CContextDialog::SetControlId(button, b.id);
        // The callback and the mode are copied into the handler, because the references passed in
        // may be gone by the time of a click.
        QObject::connect(button, &QPushButton::clicked, &m_dialog, [clicked, mode = b.mode] { clicked(mode); });
        // With a lineLength of 3, the button with n = 2 lands in row 2, column 0 by columns, but
        // in row 0, column 2 by rows. lineLength must not be 0, as it divides.
        if (fill == Fill::ByColumns)
            grid->addWidget(button, n % lineLength, n / lineLength);
        else
            grid->addWidget(button, n / lineLength, n % lineLength);
        ++n;
    }
    m_side->addLayout(grid);
    return grid;
}

QPushButton* CScenePanelBuilder::AddButton(int id, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), &m_dialog);
    CContextDialog::SetControlId(button, id);
    m_side->addWidget(button);
    return button;
}

QCheckBox* CScenePanelBuilder::AddCheck(int id, const char* text)
{
    auto* box = new QCheckBox(QString::fromLatin1(text), &m_dialog);
    CContextDialog::SetControlId(box, id);
    m_side->addWidget(box);
    return box;
}

QSlider* CScenePanelBuilder::AddSlider(int id, int maximum)
{
    auto* slider = new QSlider(Qt::Horizontal, &m_dialog);
    CContextDialog::SetControlId(slider, id);
    slider->setRange(0, maximum);
    m_side->addWidget(slider);
    return slider;
}

QFrame* CScenePanelBuilder::Finish(int frameId)
{
    auto* frame = new QFrame(&m_dialog);
    CContextDialog::SetControlId(frame, frameId);
    frame->setMinimumSize(kMinimumFrameSide, kMinimumFrameSide);
    auto* frameLayout = new QVBoxLayout(frame);
    // Without margins, a window added to this layout fills the frame to its edges.
    frameLayout->setContentsMargins(0, 0, 0, 0);
    // This becomes the dialog's top layout. A widget accepts only one, so the dialog must not have
    // a layout before this call.
    auto* layout = new QHBoxLayout(&m_dialog);
    layout->addLayout(m_side, 0);
    layout->addWidget(frame, 1);
    return frame;
}
