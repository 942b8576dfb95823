// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/SceneFile.h"
#include "mesh/SceneHandOver.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"

#include "meshtools/CDialScene3DTest.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/SceneObjectTree.h"
#include "ui/cam/ScenePanelBuilder.h"
#include "ui/framework/CCheckTreeCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QFrame>
#include <QLayout>
#include <QPushButton>
#include <QSlider>

namespace {

// The slider counts the other way from alpha: position 0 gives 255, position 55 gives 200.
constexpr int kOpaque = 255;

// 0x00RRGGBB and the colour dialog's 0x00BBGGRR are each other with red and blue swapped.
uint32_t SwapRedBlue(uint32_t c)
{
    // Green stays in place, the low byte moves up 16 bits and the third byte moves down; the top
    // byte is dropped. 0x00112233 becomes 0x00332211, and a second swap gives the first value
    // back.
    return (c & 0x0000FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}

}  // namespace

// Builds the controls and connects them, but makes no 3D window: that waits for OnInitDialog and
// does not happen at all when 3D is off. The handlers that use m_window therefore test it first.
CDialScene3DTest::CDialScene3DTest(QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_scene(std::make_unique<CDati3DView>(IniFilePath()))
{
    setWindowTitle(QStringLiteral("Test 3D"));
    setSizeGripEnabled(true);
    // This scene shows no grid planes.
    m_scene->showGridXY = m_scene->showGridXZ = m_scene->showGridYZ = 0;
    CScenePanelBuilder panel(*this);
    m_tree = panel.AddTree(kTreeId);
    using Mode = C3DPreviewWnd::ViewMode;
    // The ids of "XY" and "Free" are written out here and must stay equal to kTopId and kFreeId,
    // by which these buttons can be looked up.
    const CScenePanelBuilder::ViewButton plans[] = {{1307, "XY", Mode::Top},        {1308, "XZ", Mode::Left},
                                                    {1309, "YZ", Mode::Front},      {1310, "Free", Mode::Free},
                                                    {1311, "XY Inv", Mode::Bottom}, {1312, "XZ Inv", Mode::Right},
                                                    {1313, "YZ Inv", Mode::Rear}};
    panel.AddViewButtons(plans, CScenePanelBuilder::Fill::ByRows, 4, [this](C3DPreviewWnd::ViewMode mode) {
        if (m_window == nullptr)
            return;
        m_window->ApplyPreset(mode, false);
        Render();
    });
    connect(panel.AddCheck(kWireframeId, "Wireframe"), &QCheckBox::toggled, this, [this](bool on) {
        // Wireframe is a flag of the window, so a toggle made while there is no window is not
        // remembered.
        if (m_window != nullptr)
            m_window->wireframe = on;
        Render();
    });
    connect(panel.AddCheck(kTransparentPlanesId, "Piani trasparenti"), &QCheckBox::toggled, this, [this](bool on) {
        // This setting belongs to the scene, not to the window, so it is stored even when there is
        // no window to draw it.
        m_scene->SetTransparentPlanes(on ? 1 : 0);
        Render();
    });
    connect(panel.AddCheck(kHorizontalId, "Modo Orizzontale"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetHorizontalView(on);
        m_window->ViewTop(false);
        Render();
    });
    connect(panel.AddCheck(kOrthogonalId, "Modo Ortogonale"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetOrthogonal(on);
        m_window->RestoreDeviceObjects();
        Render();
    });
    m_slider = panel.AddSlider(kSliderId, kOpaque);
    // sliderReleased comes when the user lets go of the handle, so the scene is not redrawn for
    // each step of a drag. Setting the value from code does not emit it and leaves the scene's
    // alpha alone.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_scene->SetAlpha(kOpaque - m_slider->value());
        Render();
    });
    connect(panel.AddButton(kBackgroundId, "Background color"), &QPushButton::clicked, this,
            &CDialScene3DTest::OnBackgroundColor);
    connect(panel.AddButton(kSaveId, "Save 3Dv"), &QPushButton::clicked, this, &CDialScene3DTest::OnSave);
    connect(panel.AddButton(kLoadId, "Load 3Dv"), &QPushButton::clicked, this, &CDialScene3DTest::OnLoad);
    connect(panel.AddButton(kPreviewId, "Preview"), &QPushButton::clicked, this, &CDialScene3DTest::OnPreview);
    connect(panel.AddButton(kFullscreenId, "Fullscreen"), &QPushButton::clicked, this, [this] {
        if (m_window != nullptr)
            m_window->EnterFullSize(true, true);
    });
    connect(panel.AddButton(2, "Exit"), &QPushButton::clicked, this, &QDialog::reject);
    m_frame = panel.Finish(kFrameId);
    connect(m_tree, &CCheckTreeCtrl::ChecksChanged, this, &CDialScene3DTest::ApplyTree);
}

// m_window is a child of m_frame, and Qt would delete it only in the base class destructor, after
// the member m_scene is gone. Deleting it here reverses that order; a deleted child leaves its
// parent, so it is not deleted twice.
CDialScene3DTest::~CDialScene3DTest()
{
    // The window draws the scene: it goes first.
    delete m_window;
    m_window = nullptr;
}

QPushButton* CDialScene3DTest::Button(int id) const
{
    // The cast gives null when the item is not a push button, so a caller that is unsure of the id
    // must test the result.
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
    // Without 3D the dialog still opens with its tree and controls; m_window stays null for the
    // dialog's whole life.
    if (!C3DPreviewWnd::Is3DAvailable())
        return;
    // The window borrows the scene through a plain pointer, while the dialog keeps ownership.
    m_window = new C3DPreviewWnd(m_scene.get(), m_frame);
    m_frame->layout()->addWidget(m_window);
    // The scene is refreshed before the device objects are made from it, and the view is chosen
    // last. SceneChanged follows the same order.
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
    // Busy() answers true from here until EndBusy, which stands outside the path test so that a
    // cancelled dialog clears the flag too.
    m_busy = true;
    // The save dialog asks before it replaces a file.
    std::string path = GetReporter().ChooseFileToSave("*.plv", kSceneFileFilter, kSceneFileExtension);
    if (!path.empty()) {
        // A name typed without an extension gets one: "part" becomes "part.plv", while "part.old"
        // stays as it is.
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
        // The load runs with the window's drawing context current. Only a successful load goes on
        // to rebuild the device objects, the view and the tree.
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
    // The scene has to be in the mapping before the viewer starts, so that the new process finds
    // it there.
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
    // The window keeps red in the third byte, and the swap brings it to the low one: a background
    // of 0x00204060 becomes 0x00604020, from which QColor gets red 0x20, green 0x40 and blue 0x60.
    const uint32_t bgr = SwapRedBlue(m_window->backgroundColor);
    const QColor chosen = QColorDialog::getColor(QColor(bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF), this);
    // A cancelled colour dialog returns an invalid colour, and the background then stays as it
    // was.
    if (chosen.isValid()) {
        const uint32_t picked = static_cast<uint32_t>(chosen.red()) | static_cast<uint32_t>(chosen.green()) << 8 |
                                static_cast<uint32_t>(chosen.blue()) << 16;
        m_window->backgroundColor = SwapRedBlue(picked) & 0x00FFFFFF;
    }
    Render();
}

// Goes from the scene to the tree; ApplyTree is the way back, run when the user's ticks change.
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
    // A resize can arrive before OnInitDialog has made the window, or with 3D off.
    if (m_window != nullptr)
        m_window->UpdateSize(m_window->width(), m_window->height());
}
