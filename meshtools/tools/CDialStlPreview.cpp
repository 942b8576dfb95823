// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/CStlSolid.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/StlToolTexts.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"

#include "meshtools/tools/CDialStlPreview.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/ScenePanelBuilder.h"
#include "ui/cam/SceneObjectTree.h"
#include "ui/framework/CCheckTreeCtrl.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>

namespace {

// Common base of the solid tools: a dialog with the tool's controls, an object tree, view controls
// and a 3D preview. The constructor builds the widgets and the scene, and OnInitDialog creates the
// window that draws it, if 3D is available. Derived tools put meshes into the solids group with
// AddSolidObject and then call SolidsChanged, or Reframe to reset the view too. Tree ticks go into
// the scene before the virtual hooks tell the tool. Code that uses the window must allow for it
// being null.
constexpr int kOpaque = 255;
constexpr int kSliderTick = 128;
constexpr int kDialogMargin = 10;

// 0x00RRGGBB and the colour dialog's 0x00BBGGRR are each other with red and blue swapped.
uint32_t SwapRedBlue(uint32_t c)
{
    // Green stays in place and the top byte is dropped: 0x00FF8000 becomes 0x000080FF. Applying it
    // twice gives the first value back.
    return (c & 0x0000FF00u) | (c & 0xFFu) << 16 | (c >> 16 & 0xFFu);
}

}  // namespace

// The handlers connected here can run before OnInitDialog has made the window, or without one
// where 3D is missing, hence their tests of m_window.
CDialStlPreview::CDialStlPreview(int templateId, QWidget* parent)
    : CContextDialog(templateId, parent), m_scene(std::make_unique<CDati3DView>()),
      m_unitAbbrev(GetUnitOfMeasure().GetUnitAbbrev())
{
    setSizeGripEnabled(true);
    CScenePanelBuilder panel(*this);
    m_toolPanel = new QVBoxLayout;
    panel.Side().addLayout(m_toolPanel);
    m_tree = panel.AddTree(kTreeId);
    using Mode = C3DPreviewWnd::ViewMode;
    static constexpr CScenePanelBuilder::ViewButton kPlans[] = {
        {1307, "XY - Top", Mode::Top},       {1308, "XZ - Left", Mode::Left},   {1309, "YZ - Front", Mode::Front},
        {1311, "XY - Bottom", Mode::Bottom}, {1312, "XZ - Right", Mode::Right}, {1313, "YZ - Rear", Mode::Rear},
        {1310, "Free View", Mode::Free}};
    panel.AddViewButtons(kPlans, CScenePanelBuilder::Fill::ByRows, 3, [this](Mode mode) {
        if (m_window == nullptr)
            return;
        m_window->ApplyPreset(mode, Check(kLockRotationId)->isChecked());
        Render();
    });
    connect(panel.AddButton(kFullSizeId, "Fullsize preview (Esc to exit)"), &QPushButton::clicked, this, [this] {
        if (m_window != nullptr)
            m_window->EnterFullSize(true, true);
    });
    connect(panel.AddCheck(kLockRotationId, "Lock rotation on plan view"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetLockRotation(on);
        // Switching the lock on also turns to the top view, so that a plan view is what gets
        // locked. Switching it off leaves the camera where it is.
        if (on)
            m_window->ViewTop(on);
        Render();
    });
    connect(panel.AddCheck(kHorizontalId, "Horizontal view"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetHorizontalView(on);
        m_window->ViewFree();
        Render();
    });
    connect(panel.AddCheck(kOrthogonalId, "Orthogonal projection"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window == nullptr)
            return;
        m_window->SetOrthogonal(on);
        m_window->RestoreDeviceObjects();
        Render();
    });
    connect(panel.AddCheck(kWireframeId, "Wireframe"), &QCheckBox::toggled, this, [this](bool on) {
        if (m_window != nullptr)
            m_window->wireframe = on;
        Render();
    });
    auto* label = new QLabel(QStringLiteral("Transparency :"), this);
    SetControlId(label, 2015);
    panel.Side().addWidget(label);
    m_slider = panel.AddSlider(kSliderId, kOpaque);
    m_slider->setValue(0);
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(kSliderTick);
    // Applied once when the slider is let go, not at each step of the drag, so the meshes are
    // recoloured a single time. Slider 0 gives alpha 255, 128 gives 127.
    connect(m_slider, &QSlider::sliderReleased, this, [this] {
        m_scene->SetAlpha(kOpaque - m_slider->value());
        Render();
    });
    connect(panel.AddButton(kBackgroundId, "Set the Background color"), &QPushButton::clicked, this,
            &CDialStlPreview::OnBackgroundColor);
    connect(panel.AddButton(2, "Exit"), &QPushButton::clicked, this, &QDialog::reject);
    m_frame = panel.Finish(kPreviewId);
    // The order matters: the ticks are written into the scene first, as OnVisibilityChanged in a
    // derived tool reads the visible flags of the meshes, and drawing comes last.
    connect(m_tree, &CCheckTreeCtrl::ChecksChanged, this, [this] {
        m_scene->ApplyObjectTree(ReadSceneObjectTree(*m_tree));
        OnVisibilityChanged();
        Render();
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
}

// The window is a child of m_frame, so left alone it would be deleted with the widgets, after the
// member m_scene is gone. Deleting it here also removes it from its parent, so Qt does not delete
// it again.
CDialStlPreview::~CDialStlPreview()
{
    // The tree's items go with the widgets below: the tool must hear nothing of it.
    disconnect(m_tree, nullptr, this, nullptr);
    // The window draws the scene: it goes first.
    delete m_window;
    m_window = nullptr;
}

// Gives null when the id belongs to another kind of control. Callers use the result untested, so
// the button must have been added under that id before.
QPushButton* CDialStlPreview::Button(int id) const
{
    return qobject_cast<QPushButton*>(Item(id));
}

QCheckBox* CDialStlPreview::Check(int id) const
{
    return qobject_cast<QCheckBox*>(Item(id));
}

QRadioButton* CDialStlPreview::Radio(int id) const
{
    return qobject_cast<QRadioButton*>(Item(id));
}

QLineEdit* CDialStlPreview::AddFileRow(int pathId, int browseId, std::function<void()> browse, const char* label)
{
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QString::fromLatin1(label), this));
    auto* path = new QLineEdit(this);
    // The path changes through the file chooser and the tool, never by typing, so field and tool
    // cannot drift apart.
    path->setReadOnly(true);
    SetControlId(path, pathId);
    row->addWidget(path, 1);
    auto* button = new QPushButton(QStringLiteral("<- Browse"), this);
    SetControlId(button, browseId);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, std::move(browse));
    row->addWidget(button);
    m_toolPanel->addLayout(row);
    return path;
}

// The box must already have a layout. value becomes the button's id in the group and should not be
// -1, which makes QButtonGroup pick an id of its own.
QRadioButton* CDialStlPreview::AddRadio(QWidget* box, QButtonGroup* group, int id, int value, const char* text)
{
    auto* radio = new QRadioButton(QString::fromLatin1(text), box);
    SetControlId(radio, id);
    group->addButton(radio, value);
    box->layout()->addWidget(radio);
    return radio;
}

QPushButton* CDialStlPreview::AddToolButton(int id, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    SetControlId(button, id);
    m_toolPanel->addWidget(button);
    return button;
}

void CDialStlPreview::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    // Full-screen less a margin, placed near the top-left corner.
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // An available area of 1920 by 1040 at 0, 0 gives a dialog of 1900 by 1020 at 10, 10.
        setGeometry(area.x() + kDialogMargin, area.y() + kDialogMargin, area.width() - 2 * kDialogMargin,
                    area.height() - 2 * kDialogMargin);
    }
    // Called for its effect: the group exists from now on, so the tree filled below can list it
    // even without solids.
    GetSolidsGroup();
    m_scene->SetTransparentPlanes(0);
    FillTree();
    // Without 3D the window stays null, and the tree and the tool's controls work on without a
    // picture.
    if (!C3DPreviewWnd::Is3DAvailable())
        return;
    m_window = new C3DPreviewWnd(m_scene.get(), m_frame);
    m_frame->layout()->addWidget(m_window);
    // The window's own colour serves as the default when the settings hold no BGColor.
    m_window->backgroundColor = static_cast<uint32_t>(
        IniFilePath().IniReadInt(kSettingsSection, "BGColor", static_cast<int32_t>(m_window->backgroundColor)));
    Reframe();
}

C3DObjectGroup* CDialStlPreview::GetSolidsGroup()
{
    return m_scene->groups.FindOrAdd(stl_tools::Text(stl_tools::IDS_STL_SOLIDS_GROUP), true);
}

// Gives null for an index out of range. The mesh stays the group's, so the pointer must not be
// kept past a clearing of group->meshes.
C3DMeshObject* CDialStlPreview::GetSolidObject(int32_t index)
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr || index < 0 || index >= static_cast<int32_t>(group->meshes.size()))
        return nullptr;
    return group->meshes[static_cast<std::size_t>(index)].get();
}

int32_t CDialStlPreview::GetSelectedSolidIndex() const
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    // Objects of the tools' other groups (a cutting plate) are no solids.
    if (item == nullptr || item->parent() == nullptr ||
        item->parent()->text(0).toStdString() != stl_tools::Text(stl_tools::IDS_STL_SOLIDS_GROUP))
        return -1;
    // A mesh item carries kMeshItemBit and its index in the low 24 bits, so the third mesh gives
    // 2. An item without data reads as 0, lacks the bit and gives -1.
    const int data = item->data(0, Qt::UserRole).toInt();
    if ((data & kMeshItemBit) == 0)
        return -1;
    return data & 0xFFFFFF;
}

// Appends a mesh drawn from its own copy of the triangles, so the tool's solid is not touched by
// the preview. It takes the transparency now set on the slider: 55 gives alpha 200. Placement and
// visibility are left to the caller, who also has to call SolidsChanged or Reframe once all meshes
// are in. Null means there was no group.
C3DMeshObject* CDialStlPreview::AddSolidObject(const CStlSolid& solid, uint32_t colour)
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr)
        return nullptr;
    const CStlSettings settings;
    C3DMeshObject* mesh = group->AddMesh();
    mesh->name = solid.name;
    mesh->color = colour;
    mesh->mirror = 0;
    mesh->sharpEdges = settings.drawSharpEdges;
    mesh->smoothNormals = settings.smoothing;
    C3DTriangleArray copy;
    copy.CopyFrom(solid.triangles);
    mesh->SetMesh(copy, false, settings.drawSharpEdges != 0);
    mesh->UpdateColors(kOpaque - m_slider->value());
    return mesh;
}

// For changed meshes under an unchanged camera: the extents are computed anew and the tree is
// refilled before drawing.
void CDialStlPreview::SolidsChanged()
{
    m_scene->ComputeExtents();
    FillTree();
    Render();
}

// Goes further than SolidsChanged: the device objects are set up again and the view returns to the
// free view, so the user's camera is given up. The window's context must be current before its
// device objects are touched.
void CDialStlPreview::Reframe()
{
    m_scene->Refresh();
    if (m_window != nullptr) {
        m_window->makeCurrent();
        m_window->InitDeviceObjects();
        m_window->RestoreDeviceObjects();
        m_window->ViewFree();
    }
    FillTree();
    Render();
}

void CDialStlPreview::FillTree()
{
    FillSceneObjectTree(*m_tree, m_scene->FillObjectTree());
}

void CDialStlPreview::Render()
{
    if (m_window != nullptr)
        m_window->Redraw();
}

// Leaving the busy state first handles the messages that piled up, with m_busy still true while
// they run. Calls are not counted, so one false ends the state however often true was set.
void CDialStlPreview::SetBusy(bool busy)
{
    if (m_busy && !busy)
        GetReporter().PumpMessages();
    m_busy = busy;
}

void CDialStlPreview::OnBackgroundColor()
{
    if (m_window == nullptr)
        return;
    // With the window at 0x00FF8000 the swapped value is 0x000080FF, whose bytes from the lowest
    // up are red 255, green 128 and blue 0, as QColor takes them. The way back packs the choice in
    // the same order and swaps again.
    const uint32_t bgr = SwapRedBlue(m_window->backgroundColor);
    const QColor chosen = QColorDialog::getColor(QColor(bgr & 0xFF, bgr >> 8 & 0xFF, bgr >> 16 & 0xFF), this);
    // A cancelled dialog returns an invalid colour, and then neither the window nor the stored
    // setting changes.
    if (chosen.isValid()) {
        const uint32_t picked = static_cast<uint32_t>(chosen.red()) | static_cast<uint32_t>(chosen.green()) << 8 |
                                static_cast<uint32_t>(chosen.blue()) << 16;
        m_window->backgroundColor = SwapRedBlue(picked) & 0x00FFFFFF;
        IniFilePath().IniWriteInt(kSettingsSection, "BGColor", static_cast<int32_t>(m_window->backgroundColor));
    }
    Render();
}

void CDialStlPreview::resizeEvent(QResizeEvent* event)
{
    CContextDialog::resizeEvent(event);
    // Resize events also arrive before the window is created, for instance from the setGeometry
    // call in OnInitDialog.
    if (m_window != nullptr)
        m_window->UpdateSize(m_window->width(), m_window->height());
}
