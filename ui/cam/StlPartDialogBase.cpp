// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CDati3DView.h"
#include "mesh/CStlSolid.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"

#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialGridBackground.h"
#include "ui/cam/CDialStlMoveRotate.h"
#include "ui/cam/CutDialogParts.h"
#include "ui/cam/StlPartDialogBase.h"
#include "ui/cam/StlViewButtons.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Scale of an STL read in millimetres into a part in inches.
constexpr double kInch = 25.4;

}  // namespace

// The scene and the drawing exist before any widget, so BuildFrame can hand the scene to the view
// buttons by reference and the drawing to the 2D preview. No widget is made here: until the
// derived dialog calls BuildFrame, the pointers to the previews and buttons are null.
CStlPartDialogBase::CStlPartDialogBase(int templateId, QWidget* parent)
    : CContextDialog(templateId, parent), m_scene(std::make_unique<CDati3DView>()),
      m_drawing(std::make_unique<CCadDrawing>())
{
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
}

CStlPartDialogBase::~CStlPartDialogBase()
{
    // Runs again after a derived destructor has already made the call; the window is then null and
    // the scene empty, so nothing is deleted twice.
    ReleasePreviews();
}

void CStlPartDialogBase::ReleasePreviews()
{
    // The preview is a child widget that Qt deletes only in the base class destructor, after
    // m_drawing has gone with the other members. Clearing its borrowed pointer keeps it from
    // reaching a destroyed drawing.
    if (m_preview)
        m_preview->drawing = nullptr;
    // The window goes before the scene it shows.
    delete m_window;
    // Null is what the other methods test before they draw in 3D.
    m_window = nullptr;
    m_scene.reset();
}

// Has to run before Create3DWindow, Show2DPreview, Show3DScene and the view methods, which use the
// widgets made here without testing them.
QSplitter* CStlPartDialogBase::BuildFrame(QMenuBar* bar, QWidget* controls)
{
    auto* top = new QVBoxLayout(this);
    top->setMenuBar(bar);
    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);
    body->addWidget(controls);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName("ctl2531");
    auto* left = new QWidget(split);
    m_leftPane = new QVBoxLayout(left);
    m_preview = new CChildCadViewer2(left);
    m_preview->setObjectName("ctl1029");
    m_preview->showHelpLine = 0;
    // Borrowed: m_drawing stays the owner.
    m_preview->drawing = m_drawing.get();
    m_preview->snapToVertices = 0;
    m_leftPane->addWidget(m_preview, 1);
    QPushButton* fit = NamedCutControl(NewCutButton(left, 2263, tr("Fit to Screen ")), 2263);
    m_leftPane->addWidget(fit);
    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    // Left empty with a marginless layout of its own; Create3DWindow puts the window in it later,
    // and without 3D the frame stays blank.
    m_frame3D = new QWidget(right);
    m_frame3D->setObjectName("ctl1018");
    m_frame3D->setLayout(new QVBoxLayout);
    m_frame3D->layout()->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(m_frame3D, 1);
    m_viewRow = new QHBoxLayout;
    m_viewButtons = new CStlViewButtons(right, *m_scene);
    // The buttons' row is nested in m_viewRow, so controls a derived dialog adds through ViewRow()
    // stand beside them.
    m_viewRow->addLayout(m_viewButtons->Row());
    rightLayout->addLayout(m_viewRow);
    split->addWidget(left);
    split->addWidget(right);
    // Stretch 1 against 0 for the control column: widening the dialog widens the previews and
    // leaves the controls at their own width.
    body->addWidget(split, 1);
    connect(fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });
    return split;
}

QAction* CStlPartDialogBase::AddMenuItem(QMenu* menu, int id, const char* text)
{
    QAction* action = menu->addAction(tr(text));
    action->setObjectName(QString("cmd%1").arg(id));
    return action;
}

QMenuBar* CStlPartDialogBase::NewMenuBar(const char* objectName)
{
    auto* host = new QWidget(this);
    auto* bar = new QMenuBar(host);
    bar->setObjectName(objectName);
    QMenu* file = bar->addMenu(tr("File"));
    // Import and Open go through lambdas because they are virtual functions of the derived dialog,
    // looked up when the item is picked.
    connect(AddMenuItem(file, 34385, "Import a Stl file..."), &QAction::triggered, this, [this] { OnImport(); });
    connect(AddMenuItem(file, 57601, "Open..."), &QAction::triggered, this, [this] { OnOpen(); });
    // Kept as members for EnableSave, which may only be called once this menu has been built.
    m_save = AddMenuItem(file, 57603, "Save");
    m_saveAs = AddMenuItem(file, 57604, "Save as...");
    connect(m_save, &QAction::triggered, this, &CStlPartDialogBase::OnSave);
    connect(m_saveAs, &QAction::triggered, this, &CStlPartDialogBase::OnSaveAs);
    return bar;
}

QMenu* CStlPartDialogBase::Add3DPreviewMenu(QMenuBar* bar)
{
    QMenu* preview3D = bar->addMenu(tr("3D Preview"));
    connect(AddMenuItem(preview3D, 34294, "Select Part color"), &QAction::triggered, this,
            [this] { OnSelectColour(); });
    connect(AddMenuItem(preview3D, 1402, "Grid settings and Background color"), &QAction::triggered, this, [this] {
        // Scene and window are read at the click, not when the menu is built, so the dialog gets
        // the window made since then, or null without 3D.
        CDialGridBackground dialog(m_scene.get(), m_window, this);
        dialog.exec();
    });
    return preview3D;
}

void CStlPartDialogBase::EnableSave(bool on)
{
    m_save->setEnabled(on);
    m_saveAs->setEnabled(on);
}

QPushButton* CStlPartDialogBase::NewButton(int id, const QString& text)
{
    return NamedCutControl(NewCutButton(this, id, text), id);
}

CStlPartDialogBase::PlacementButtons CStlPartDialogBase::AddPlacementButtons(QVBoxLayout* column)
{
    PlacementButtons b{};
    b[kFromX] = NewButton(2407, tr("Set actual X axis"));
    b[kFromY] = NewButton(2408, tr("Set actual Y axis"));
    b[kInvert] = NewButton(2409, tr("Invert Z axis"));
    b[kRotate] = NewButton(2414, tr("Rotate the Part to set the right rotation angle"));
    b[kVolume] = NewButton(2410, tr("Set to Volume center"));
    b[kBottom] = NewButton(2411, tr("Set to bottom side center"));
    b[kMove] = NewButton(2415, tr("Move the rotation axis placement"));
    auto* grid = new QGridLayout;
    // Two to a row: k / 2 is the row and k % 2 the column, so kBottom (5) lands in row 2, column
    // 1. kMove follows across both columns in row 3, a number that holds only while six buttons
    // come before it.
    for (int k = 0; k < kMove; ++k)
        grid->addWidget(b[static_cast<std::size_t>(k)], k / 2, k % 2);
    grid->addWidget(b[kMove], 3, 0, 1, 2);
    column->addLayout(grid);
    connect(b[kRotate], &QPushButton::clicked, this, [this] { RunPlacementDialog(true); });
    connect(b[kMove], &QPushButton::clicked, this, [this] { RunPlacementDialog(false); });
    return b;
}

QCheckBox* CStlPartDialogBase::AddVerifyBox(QVBoxLayout* column)
{
    auto* box = NamedCutControl(new QCheckBox(tr("Verify Stl when importing"), this), 1141);
    // The flag must already hold its stored value: the box takes it once, and later changes to
    // m_verify do not reach it.
    box->setChecked(m_verify);
    column->addWidget(box);
    // clicked comes from the user only, not from setChecked, so setting the box in code leaves the
    // flag alone.
    connect(box, &QCheckBox::clicked, this, [this](bool on) { m_verify = on; });
    return box;
}

void CStlPartDialogBase::Show2DPreview(bool zoom)
{
    // Comes before both ways of drawing, so neither reuses the picture cached from the earlier
    // drawing.
    m_preview->InvalidateCache();
    if (m_window != nullptr)
        m_window->update();
    if (zoom)
        m_preview->ZoomExtents();
    else
        m_preview->Redraw();
}

void CStlPartDialogBase::Create3DWindow()
{
    // m_window stays null, and 2D work and the button states go on without it.
    if (!C3DPreviewWnd::Is3DAvailable())
        return;
    m_window = new C3DPreviewWnd(m_scene.get(), m_frame3D);
    m_window->SetMirroredZ(true);
    m_frame3D->layout()->addWidget(m_window);
    // The window's own colour is the default where the settings hold none; the casts are there
    // because the settings read a signed number.
    const uint32_t background = static_cast<uint32_t>(
        IniFilePath().IniReadInt("3DStl", "BGColor", static_cast<int32_t>(m_window->backgroundColor)));
    // Keeps the low 24 bits: 0xFF336699 becomes 0x00336699, and a stored -1 becomes 0x00FFFFFF.
    m_window->backgroundColor = background & 0x00FFFFFF;
    // The scene is refreshed and centred before InitDeviceObjects, which sets the camera from its
    // size.
    m_scene->Refresh();
    m_scene->SetMirror(0);
    m_scene->UpdateCenter(true);
    m_window->InitDeviceObjects();
    m_window->RestoreDeviceObjects();
    // Has to precede Select, which without a window only presses the button and leaves the camera
    // alone.
    m_viewButtons->SetWindow(m_window);
    m_viewButtons->Select(CStlViewButtons::kFree);
}

void CStlPartDialogBase::Show3DScene(bool refit)
{
    if (m_window != nullptr) {
        m_scene->UpdateCenter(true);
        // The camera set again from the new scene's size fits the view to it.
        if (refit)
            m_window->InitDeviceObjects();
        m_window->RestoreDeviceObjects();
        // Set on the window itself from the button's state, so the afterOrthogonal callback does
        // not run on a refresh.
        m_window->SetOrthogonal(m_viewButtons->IsOrthogonal());
    }
    m_viewButtons->Select(CStlViewButtons::kFree);
}

bool CStlPartDialogBase::AskInchScale(CStlSolid& solid)
{
    // Outside inch mode nobody is asked and the solid keeps its size.
    if (!GetUnitOfMeasure().IsInch())
        return false;
    const C3DBox box = solid.GetExtents();
    const std::string question =
        FormatText("The size of this Stl is %.2lf x %.2lf x %.2lf units.\nMost Stl files use millimeters as internal "
                   "units.\nDo you want consider the units as Inches for this file?",
                   {box.SizeX(), box.SizeY(), box.SizeZ()});
    return GetReporter().AskYesNo(kInchQuestionId, question);
}

CTransform3D CStlPartDialogBase::InchScale()
{
    CTransform3D scale;
    // The same factor on all three axes keeps the shape: a solid of 2 x 1 x 0.5 becomes 50.8 x
    // 25.4 x 12.7.
    scale.Scale(kInch, kInch, kInch, 0);
    return scale;
}

void CStlPartDialogBase::SwitchSmoothingFor(CStlSolid& solid)
{
    // Exactly 50000 triangles still keep smoothing. The flag is only ever cleared here, so a
    // smaller solid imported later does not bring it back.
    if (solid.triangles.GetSize() > kSmoothingMaxTriangles)
        m_smoothing = false;
}

bool CStlPartDialogBase::OpenPartFile()
{
    const std::string chosen = GetReporter().ChooseFileToOpen(m_partPath.string(), PartFileFilter());
    if (chosen.empty())
        return false;
    bool loaded = false;
    {
        // The inner block ends the wait cursor as soon as the reader returns.
        const WaitCursorScope wait;
        loaded = ReadPartFile(chosen);
    }
    // A refused file says why and changes nothing.
    if (!loaded)
        return false;
    // Taken only after a successful read, so a later Save cannot write over a file that was
    // refused.
    m_partPath = chosen;
    return true;
}

bool CStlPartDialogBase::OnSave()
{
    // OnSaveAs calls back here once it has a path, so the two cannot go round in a loop;
    // cancelling there returns false.
    if (m_partPath.empty())
        return OnSaveAs();
    // On failure m_modified is left as it was, so the changes still count as unsaved.
    if (!WritePartFile(m_partPath)) {
        ReportCannotWriteFile(m_partPath.string());
        return false;
    }
    m_modified = false;
    return true;
}

bool CStlPartDialogBase::OnSaveAs()
{
    // substr(1) drops the leading dot, ".ext" becoming "ext". PartFileExtension must not be empty,
    // since substr(1) of an empty string throws std::out_of_range.
    const std::string chosen =
        GetReporter().ChooseFileToSave(m_partPath.string(), PartFileFilter(), PartFileExtension().substr(1));
    if (chosen.empty())
        return false;
    m_partPath = chosen;
    return OnSave();
}

void CStlPartDialogBase::RunPlacementDialog(bool rotate)
{
    bool accepted = false;
    if (rotate) {
        // Both dialogs work on m_previewTransform through the owner interface, so the steps are
        // still there after the dialog object has gone.
        CDialStlRotate dialog(this);
        dialog.SetOwner(this);
        accepted = dialog.exec() == QDialog::Accepted;
    } else {
        CDialStlMove dialog(this);
        dialog.SetOwner(this);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    // The steps must reach the solid before the reset below wipes them.
    if (accepted)
        TransformPlacedSolid(m_previewTransform, rotate);
    // Reset before AfterPlacement, or previews rebuilt there would show the steps twice: once in
    // the solid, once in the preview transform.
    m_previewTransform.SetIdentity();
    if (accepted)
        AfterPlacement();
    ApplyPreviewTransform();
    // The placement dialogs can switch the camera through ShowFrontView and ShowLeftView; this
    // brings the free view back.
    m_viewButtons->Select(CStlViewButtons::kFree);
}

void CStlPartDialogBase::ShowFrontView()
{
    m_viewButtons->Select(CStlViewButtons::kFront);
}

void CStlPartDialogBase::ShowLeftView()
{
    m_viewButtons->Select(CStlViewButtons::kLeft);
}

bool CStlPartDialogBase::IsOrthogonal() const
{
    return m_viewButtons->IsOrthogonal();
}

void CStlPartDialogBase::ToggleOrthogonal()
{
    // Goes through the view buttons, so the button, the window and the afterOrthogonal callback
    // stay in step.
    m_viewButtons->SetOrthogonal(!m_viewButtons->IsOrthogonal());
}

void CStlPartDialogBase::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a measure or a pick in the preview, never the dialog.
    if (event->key() == Qt::Key_Escape) {
        m_preview->ResetPick();
        m_preview->Redraw();
        // Returning before the base call matters: a Qt dialog's own key handler rejects the dialog
        // on Escape.
        event->accept();
        return;
    }
    CContextDialog::keyPressEvent(event);
}
