// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/SceneFile.h"
#include "mesh/SceneHandOver.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"

#include "meshtools/CDialScene3DTest.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/SceneObjectTree.h"
#include "ui/framework/CCheckTreeCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace {

constexpr int kOpaque = 255;

// 0x00RRGGBB and the colour dialog's 0x00BBGGRR are each other with red and blue swapped.
uint32_t SwapRedBlue(uint32_t c)
{
    return (c & 0x0000FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}

}  // namespace

CDialScene3DTest::CDialScene3DTest(QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_scene(std::make_unique<CDati3DView>(IniFilePath()))
{
    setWindowTitle(QStringLiteral("Test 3D"));
    setSizeGripEnabled(true);
    // This scene shows no grid planes.
    m_scene->showGridXY = m_scene->showGridXZ = m_scene->showGridYZ = 0;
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
    } plans[] = {{1307, "XY", Mode::Top},     {1308, "XZ", Mode::Left},       {1309, "YZ", Mode::Front},
                 {1310, "Free", Mode::Free},  {1311, "XY Inv", Mode::Bottom}, {1312, "XZ Inv", Mode::Right},
                 {1313, "YZ Inv", Mode::Rear}};
    int n = 0;
    for (const auto& p : plans) {
        auto* button = new QPushButton(QString::fromLatin1(p.text), this);
        SetControlId(button, p.id);
        connect(button, &QPushButton::clicked, this, [this, mode = p.mode] {
            if (m_window == nullptr)
                return;
            m_window->ApplyPreset(mode, false);
            Render();
        });
        views->addWidget(button, n / 4, n % 4);
        ++n;
    }
    side->addLayout(views);
    const auto check = [&](int id, const char* text) {
        auto* box = new QCheckBox(QString::fromLatin1(text), this);
        SetControlId(box, id);
        side->addWidget(box);
        return box;
    };
    connect(check(kWireframeId, "Wireframe"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window != nullptr)
            m_window->wireframe = on;
        Render();
    });
    connect(check(kTransparentPlanesId, "Piani trasparenti"), &QCheckBox::toggled, this, [this](bool on) {
        m_scene->SetTransparentPlanes(on ? 1 : 0);
        Render();
    });
    connect(check(kHorizontalId, "Modo Orizzontale"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetHorizontalView(on);
        m_window->ViewTop(false);
        Render();
    });
    connect(check(kOrthogonalId, "Modo Ortogonale"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetOrthogonal(on);
        m_window->RestoreDeviceObjects();
        Render();
    });
    m_slider = new QSlider(Qt::Horizontal, this);
    SetControlId(m_slider, kSliderId);
    m_slider->setRange(0, kOpaque);
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_scene->SetAlpha(kOpaque - m_slider->value());
        Render();
    });
    side->addWidget(m_slider);
    const auto button = [&](int id, const char* text, void (CDialScene3DTest::*slot)()) {
        auto* b = new QPushButton(QString::fromLatin1(text), this);
        SetControlId(b, id);
        connect(b, &QPushButton::clicked, this, slot);
        side->addWidget(b);
    };
    button(kBackgroundId, "Background color", &CDialScene3DTest::OnBackgroundColor);
    button(kSaveId, "Save 3Dv", &CDialScene3DTest::OnSave);
    button(kLoadId, "Load 3Dv", &CDialScene3DTest::OnLoad);
    button(kPreviewId, "Preview", &CDialScene3DTest::OnPreview);
    auto* full = new QPushButton(QStringLiteral("Fullscreen"), this);
    SetControlId(full, kFullscreenId);
    connect(full, &QPushButton::clicked, this, [this] {
        if (m_window != nullptr)
            m_window->EnterFullSize(true, true);
    });
    side->addWidget(full);
    auto* exit = new QPushButton(QStringLiteral("Exit"), this);
    SetControlId(exit, 2);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    side->addWidget(exit);

    m_frame = new QFrame(this);
    SetControlId(m_frame, kFrameId);
    m_frame->setMinimumSize(200, 200);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(side, 0);
    layout->addWidget(m_frame, 1);
    connect(m_tree, &CCheckTreeCtrl::ChecksChanged, this, &CDialScene3DTest::ApplyTree);
}

CDialScene3DTest::~CDialScene3DTest()
{
    // The window draws the scene: it goes first.
    delete m_window;
    m_window = nullptr;
}

QPushButton* CDialScene3DTest::Button(int id) const
{
    return qobject_cast<QPushButton*>(Item(id));
}

QCheckBox* CDialScene3DTest::Check(int id) const
{
    return qobject_cast<QCheckBox*>(Item(id));
}

void CDialScene3DTest::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    m_slider->setValue(0);
    FillTree();
    if (!C3DPreviewWnd::Is3DAvailable())
        return;
    m_window = new C3DPreviewWnd(m_scene.get(), m_frame);
    m_frame->layout()->addWidget(m_window);
    m_scene->Refresh();
    m_window->InitDeviceObjects();
    m_window->RestoreDeviceObjects();
    m_window->ViewFree();
}

void CDialScene3DTest::Render()
{
    if (m_window != nullptr)
        m_window->Redraw();
}

void CDialScene3DTest::SceneChanged()
{
    m_scene->Refresh();
    if (m_window != nullptr) {
        m_window->InitDeviceObjects();
        m_window->RestoreDeviceObjects();
        m_window->ViewFree();
    }
    FillTree();
    Render();
}

void CDialScene3DTest::EndBusy()
{
    // What waited while the file command ran is handled before the flag drops.
    GetReporter().PumpMessages();
    m_busy = false;
}

void CDialScene3DTest::OnSave()
{
    m_busy = true;
    // The save dialog asks before it replaces a file.
    std::string path = GetReporter().ChooseFileToSave("*.plv", kSceneFileFilter, kSceneFileExtension);
    if (!path.empty()) {
        if (std::filesystem::path(path).extension().empty())
            path += ".plv";
        GetReporter().SetWaitCursor(true);
        SaveSceneFile(*m_scene, path, true);
        GetReporter().SetWaitCursor(false);
    }
    EndBusy();
    Render();
}

void CDialScene3DTest::OnLoad()
{
    m_busy = true;
    const std::string path = GetReporter().ChooseFileToOpen("*.plv", kSceneFileFilter);
    if (!path.empty()) {
        GetReporter().SetWaitCursor(true);
        // A file that cannot be read leaves the scene as it was.
        if (m_window != nullptr)
            m_window->makeCurrent();
        if (LoadSceneFile(*m_scene, path))
            SceneChanged();
        GetReporter().SetWaitCursor(false);
    }
    EndBusy();
    Render();
}

void CDialScene3DTest::OnPreview()
{
    GetReporter().SetWaitCursor(true);
    CopySceneToViewerMapping(*m_scene);
    StartViewerProcess(
        ViewerProgramPath(IniFilePath(), std::filesystem::path(QCoreApplication::applicationDirPath().toStdString())));
    GetReporter().SetWaitCursor(false);
    Render();
}

void CDialScene3DTest::OnBackgroundColor()
{
    if (m_window == nullptr)
        return;
    const uint32_t bgr = SwapRedBlue(m_window->backgroundColor);
    const QColor chosen = QColorDialog::getColor(QColor(bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF), this);
    if (chosen.isValid()) {
        const uint32_t picked = static_cast<uint32_t>(chosen.red()) | static_cast<uint32_t>(chosen.green()) << 8 |
                                static_cast<uint32_t>(chosen.blue()) << 16;
        m_window->backgroundColor = SwapRedBlue(picked) & 0x00FFFFFF;
    }
    Render();
}

void CDialScene3DTest::FillTree()
{
    FillSceneObjectTree(*m_tree, m_scene->FillObjectTree());
}

void CDialScene3DTest::ApplyTree()
{
    m_scene->ApplyObjectTree(ReadSceneObjectTree(*m_tree));
    Render();
}

void CDialScene3DTest::resizeEvent(QResizeEvent* event)
{
    CContextDialog::resizeEvent(event);
    if (m_window != nullptr)
        m_window->UpdateSize(m_window->width(), m_window->height());
}
