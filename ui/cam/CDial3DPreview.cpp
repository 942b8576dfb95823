// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "core/settings/IniFilePath.h"

#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDial3DPreview.h"
#include "ui/cam/CDialGridBackground.h"
#include "ui/cam/SceneObjectTree.h"
#include "ui/framework/CCheckTreeCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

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
constexpr int kOpaque = 255;
constexpr int kSliderTick = 128;

}  // namespace

CDial3DPreview::CDial3DPreview(QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("3D Preview"));
    setSizeGripEnabled(true);
    auto* side = new QVBoxLayout;
    m_tree = new CCheckTreeCtrl(this);
    m_tree->setHeaderHidden(true);
    SetControlId(m_tree, kTreeId);
    side->addWidget(m_tree, 1);
    auto* views = new QGridLayout;
    using Mode = C3DPreviewWnd::ViewMode;
    const struct {
        int id;
        const char* text;
        Mode mode;
    } plans[] = {{1307, "XY - Top", Mode::Top},     {1308, "XZ - Left", Mode::Left},
                 {1309, "YZ - Front", Mode::Front}, {1311, "XY - Bottom", Mode::Bottom},
                 {1312, "XZ - Right", Mode::Right}, {1313, "YZ - Rear", Mode::Rear}};
    int n = 0;
    for (const auto& p : plans) {
        AddViewButton(p.id, p.text, static_cast<int>(p.mode));
        views->addWidget(Button(p.id), n % 3, n / 3);
        ++n;
    }
    auto* free = new QPushButton(QStringLiteral("Free View"), this);
    SetControlId(free, kFreeViewId);
    connect(free, &QPushButton::clicked, this, [this] {
        if (m_window == nullptr || scene == nullptr)
            return;
        scene->UpdateCenter(true);
        m_window->ViewFree();
    });
    views->addWidget(free, 3, 0, 1, 2);
    side->addLayout(views);
    auto* full = new QPushButton(QStringLiteral("Fullsize preview (Esc to exit)"), this);
    SetControlId(full, kFullSizeId);
    connect(full, &QPushButton::clicked, this, [this] {
        if (m_window != nullptr)
            m_window->EnterFullSize(true, true);
    });
    side->addWidget(full);
    const auto check = [&](int id, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text), this);
        SetControlId(box, id);
        side->addWidget(box);
        return box;
    };
    connect(check(kLockId, "Lock rotation on plan view"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetLockRotation(on);
        if (on)
            m_window->ViewTop(true);
    });
    connect(check(kHorizontalId, "Horizontal view"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetHorizontalView(on);
        m_window->ViewFree();
    });
    connect(check(kOrthogonalId, "Orthogonal projection"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetOrthogonal(on);
        m_window->RestoreDeviceObjects();
        RedrawWithAlpha();
    });
    connect(check(kWireframeId, "Wireframe"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->wireframe = on;
        m_window->Redraw();
    });
    auto* transparency = new QLabel(QStringLiteral("Transparency :"), this);
    SetControlId(transparency, kTransparencyLabelId);
    side->addWidget(transparency);
    m_slider = new QSlider(Qt::Horizontal, this);
    SetControlId(m_slider, kSliderId);
    m_slider->setRange(0, kOpaque);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(kSliderTick);
    connect(m_slider, &QSlider::sliderReleased, this, &CDial3DPreview::RedrawWithAlpha);
    side->addWidget(m_slider);
    auto* gridButton = new QPushButton(QStringLiteral("Grid settings and Background color"), this);
    SetControlId(gridButton, kGridButtonId);
    connect(gridButton, &QPushButton::clicked, this, &CDial3DPreview::OnGridSettings);
    side->addWidget(gridButton);
    auto* exits = new QHBoxLayout;
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    SetControlId(exit, 2);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    SetControlId(help, 9);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    exits->addWidget(exit);
    exits->addWidget(help);
    side->addLayout(exits);

    m_frame = new QFrame(this);
    SetControlId(m_frame, kFrameId);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setMinimumSize(200, 200);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side, 0);
    layout->addWidget(m_frame, 1);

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

void CDial3DPreview::AddViewButton(int id, const char* text, int mode)
{
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    SetControlId(button, id);
    connect(button, &QPushButton::clicked, this, [this, mode] {
        if (m_window == nullptr || scene == nullptr)
            return;
        scene->UpdateCenter(false);
        m_window->ApplyPreset(static_cast<C3DPreviewWnd::ViewMode>(mode), Check(kLockId)->isChecked());
    });
}

QPushButton* CDial3DPreview::Button(int id) const
{
    return qobject_cast<QPushButton*>(Item(id));
}

QCheckBox* CDial3DPreview::Check(int id) const
{
    return qobject_cast<QCheckBox*>(Item(id));
}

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
    m_window = new C3DPreviewWnd(scene, m_frame);
    m_window->SetMirroredZ(mirroredZ);
    m_frame->layout()->addWidget(m_window);
    const uint32_t background = static_cast<uint32_t>(
        IniFilePath().IniReadInt(CDialGridBackground::kSection, CDialGridBackground::kBackgroundKey,
                                 static_cast<int32_t>(m_window->backgroundColor)));
    m_window->backgroundColor = background & 0x00FFFFFF;
    scene->Refresh();
    scene->SetMirror(mirror ? 1 : 0);
    scene->UpdateCenter(true);
    m_window->InitDeviceObjects();
    m_window->RestoreDeviceObjects();
    m_window->ViewFree();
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
    scene->SetSelectedByName(m_lastGroup, m_lastName, 0);
    const QList<QTreeWidgetItem*> selected = m_tree->selectedItems();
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
    if (m_window != nullptr)
        m_resizeTimer->start();
}
