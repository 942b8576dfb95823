// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "core/settings/IniFilePath.h"

#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDial3DPreview.h"
#include "ui/cam/CDialGridBackground.h"
#include "ui/cam/SceneObjectTree.h"
#include "ui/cam/ScenePanelBuilder.h"
#include "ui/framework/CCheckTreeCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>

namespace {

// These ids tie each control to its later lookups: the constructor gives them out, and Item,
// Button and Check find the widgets again by the same number.
constexpr int kTreeId = 2160;
constexpr int kFrameId = 1018;
constexpr int kSliderId = 1154;
constexpr int kTransparencyLabelId = 2015;
constexpr int kGridButtonId = 1402;
constexpr int kFullSizeId = 1713;
constexpr int kFreeViewId = 1310;
constexpr int kLockId = 1319;
constexpr int kHorizontalId = 1315;
constexpr int kOrthogonalId = 1318;
constexpr int kWireframeId = 1305;
// Alpha of a fully opaque scene, also given to AddSlider for the transparency slider. The slider
// runs the other way round from alpha: position 0 gives alpha 255, position 55 gives 200.
constexpr int kOpaque = 255;
constexpr int kSliderTick = 128;

}  // namespace

// Builds the controls only. The caller sets scene after construction and the 3D window is created
// in OnInitDialog, so the handlers connected here test these pointers when they run, not when they
// are connected.
CDial3DPreview::CDial3DPreview(QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("3D Preview"));
    setSizeGripEnabled(true);
    CScenePanelBuilder panel(*this);
    m_tree = panel.AddTree(kTreeId);
    using Mode = C3DPreviewWnd::ViewMode;
    const CScenePanelBuilder::ViewButton plans[] = {
        {1307, "XY - Top", Mode::Top},       {1308, "XZ - Left", Mode::Left},   {1309, "YZ - Front", Mode::Front},
        {1311, "XY - Bottom", Mode::Bottom}, {1312, "XZ - Right", Mode::Right}, {1313, "YZ - Rear", Mode::Rear}};
    QGridLayout* views =
        panel.AddViewButtons(plans, CScenePanelBuilder::Fill::ByColumns, 3, [this](C3DPreviewWnd::ViewMode mode) {
            if (m_window == nullptr || scene == nullptr)
                return;
            // The plan views update the centre with false, while Free View and OnInitDialog pass
            // true. In both handlers this comes before the view is set.
            scene->UpdateCenter(false);
            m_window->ApplyPreset(mode, Check(kLockId)->isChecked());
        });
    auto* free = new QPushButton(QStringLiteral("Free View"), this);
    SetControlId(free, kFreeViewId);
    connect(free, &QPushButton::clicked, this, [this] {
        if (m_window == nullptr || scene == nullptr)
            return;
        scene->UpdateCenter(true);
        m_window->ViewFree();
    });
    // The six plan buttons, filled by columns of three, take rows 0 to 2, so this one goes on row
    // 3 across both columns.
    views->addWidget(free, 3, 0, 1, 2);
    connect(panel.AddButton(kFullSizeId, "Fullsize preview (Esc to exit)"), &QPushButton::clicked, this, [this] {
        if (m_window != nullptr)
            m_window->EnterFullSize(true, true);
    });
    connect(panel.AddCheck(kLockId, "Lock rotation on plan view"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        // Switching the lock on also goes to the top view, so the rotation is locked on a plan.
        // Switching it off leaves the current view as it is.
        m_window->SetLockRotation(on);
        if (on)
            m_window->ViewTop(true);
    });
    connect(panel.AddCheck(kHorizontalId, "Horizontal view"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetHorizontalView(on);
        m_window->ViewFree();
    });
    connect(panel.AddCheck(kOrthogonalId, "Orthogonal projection"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetOrthogonal(on);
        // The device objects are restored after the new projection is set and before the redraw,
        // which goes through RedrawWithAlpha so that the slider's transparency is applied again.
        m_window->RestoreDeviceObjects();
        RedrawWithAlpha();
    });
    connect(panel.AddCheck(kWireframeId, "Wireframe"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        // This is a plain field, so setting it repaints nothing and the redraw has to be asked
        // for.
        m_window->wireframe = on;
        m_window->Redraw();
    });
    auto* transparency = new QLabel(QStringLiteral("Transparency :"), this);
    SetControlId(transparency, kTransparencyLabelId);
    panel.Side().addWidget(transparency);
    m_slider = panel.AddSlider(kSliderId, kOpaque);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(kSliderTick);
    // sliderReleased comes once, at the end of a drag, so the scene is not redrawn for each step
    // on the way. The setValue in OnInitDialog does not raise it.
    connect(m_slider, &QSlider::sliderReleased, this, &CDial3DPreview::RedrawWithAlpha);
    connect(panel.AddButton(kGridButtonId, "Grid settings and Background color"), &QPushButton::clicked, this,
            &CDial3DPreview::OnGridSettings);
    auto* exits = new QHBoxLayout;
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    SetControlId(exit, 2);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    SetControlId(help, 9);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    exits->addWidget(exit);
    exits->addWidget(help);
    panel.Side().addLayout(exits);
    m_frame = panel.Finish(kFrameId);
    m_frame->setFrameShape(QFrame::StyledPanel);

    // Gathers a burst of resize events into one size update. Each event restarts the 250 ms, so
    // events at 0, 100 and 200 ms lead to a single update at about 450 ms.
    m_resizeTimer = new QTimer(this);
    m_resizeTimer->setSingleShot(true);
    m_resizeTimer->setInterval(kResizeDelayMs);
    connect(m_resizeTimer, &QTimer::timeout, this, [this] {
        if (m_window != nullptr) {
            m_window->UpdateSize(m_window->width(), m_window->height());
            m_window->Redraw();
        }
    });
    connect(m_tree, &CCheckTreeCtrl::ChecksChanged, this, &CDial3DPreview::ApplyTree);
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, &CDial3DPreview::OnTreeSelection);
}

CDial3DPreview::~CDial3DPreview() = default;

QPushButton* CDial3DPreview::Button(int id) const
{
    return qobject_cast<QPushButton*>(Item(id));
}

// Gives null when the id belongs to another kind of widget. Callers here use the result untested,
// so they must pass the id of a check box made in the constructor.
QCheckBox* CDial3DPreview::Check(int id) const
{
    return qobject_cast<QCheckBox*>(Item(id));
}

// Without a scene nothing is filled. With a scene but no 3D, the tree is still filled and m_window
// stays null, which the handlers allow for.
void CDial3DPreview::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    if (scene == nullptr)
        return;
    // Over the whole main window.
    if (QWidget* main = parentWidget() != nullptr ? parentWidget()->window() : nullptr)
        setGeometry(main->geometry());
    else if (QScreen* screen = QApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 3 / 4);
    m_slider->setValue(0);
    FillTree();
    if (!C3DPreviewWnd::Is3DAvailable())
        return;
    // The frame is the Qt parent and deletes the window, so m_window is not to be deleted here.
    m_window = new C3DPreviewWnd(scene, m_frame);
    m_window->SetMirroredZ(mirroredZ);
    m_frame->layout()->addWidget(m_window);
    // The window's own colour is the default when the ini file holds none.
    const uint32_t background = static_cast<uint32_t>(
        IniFilePath().IniReadInt(CDialGridBackground::kSection, CDialGridBackground::kBackgroundKey,
                                 static_cast<int32_t>(m_window->backgroundColor)));
    // Keeps the three colour bytes and drops the top one: 0xFF102030 becomes 0x00102030.
    m_window->backgroundColor = background & 0x00FFFFFF;
    // The scene is refreshed, mirrored and centred before the device objects are created, and the
    // first view is set last.
    scene->Refresh();
    scene->SetMirror(mirror ? 1 : 0);
    scene->UpdateCenter(true);
    m_window->InitDeviceObjects();
    m_window->RestoreDeviceObjects();
    m_window->ViewFree();
    // A value that differs from the box raises toggled and runs the handler above, which works
    // because m_window is already set. With the rotation lock on, this ends in the top view
    // instead of the free one.
    Check(kHorizontalId)->setChecked(m_window->GetHorizontalView());
    Check(kOrthogonalId)->setChecked(m_window->GetOrthogonal());
    Check(kLockId)->setChecked(m_window->GetLockRotation());
    scene->SetAlpha(kOpaque);
}

void CDial3DPreview::FillTree()
{
    FillSceneObjectTree(*m_tree, scene->FillObjectTree());
}

void CDial3DPreview::ApplyTree()
{
    if (scene == nullptr)
        return;
    scene->ApplyObjectTree(ReadSceneObjectTree(*m_tree));
    if (m_window != nullptr)
        m_window->Redraw();
}

void CDial3DPreview::OnTreeSelection()
{
    if (scene == nullptr)
        return;
    // Takes the highlight off the object picked before; the scene is told by group and name, so
    // both are remembered between calls. The first call passes the initial group -1 and an empty
    // name.
    scene->SetSelectedByName(m_lastGroup, m_lastName, 0);
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
    // Only items below a group are objects. An empty selection or a group itself therefore leaves
    // nothing highlighted.
    if (!selected.isEmpty() && selected.front()->parent() != nullptr) {
        m_lastGroup = selected.front()->parent()->data(0, Qt::UserRole).toInt();
        m_lastName = selected.front()->text(0).toStdString();
        scene->SetSelectedByName(m_lastGroup, m_lastName, 1);
    }
    RedrawWithAlpha();
}

void CDial3DPreview::RedrawWithAlpha()
{
    if (scene == nullptr)
        return;
    // The alpha is taken from the slider again at each redraw by this path, even when a selection
    // or the projection caused it.
    scene->SetAlpha(kOpaque - m_slider->value());
    if (m_window != nullptr)
        m_window->Redraw();
}

void CDial3DPreview::OnGridSettings()
{
    CDialGridBackground dialog(scene, m_window, this);
    dialog.exec();
}

void CDial3DPreview::resizeEvent(QResizeEvent* event)
{
    CContextDialog::resizeEvent(event);
    // The setGeometry in OnInitDialog can bring an event here before the window exists; there is
    // then nothing to resize.
    if (m_window != nullptr)
        m_resizeTimer->start();
}
