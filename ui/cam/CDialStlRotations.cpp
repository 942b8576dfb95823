// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/StlPartPreview.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CDati3DView.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialGridBackground.h"
#include "ui/cam/CDialStlRotations.h"
#include "ui/cam/CutDialogParts.h"
#include "ui/cam/StlViewButtons.h"
#include "ui/framework/EditControls.h"
#include "ui/framework/FrameworkBeep.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Runs the dialog in which the rotation angles of an STL part are added, changed, deleted or
// optimised, in a plain and a twisted variant told apart by m_twisted. The editor object holds the
// part, its sections and the current section and rotation; the widgets mirror it. The constructor
// lays out the controls, and OnInitDialog starts the editor and fills the scene and lists. A
// user's edit goes to the editor first, then through FillRotationList or straight to BuildPreview,
// which rebuilds the 2D curves and moves the slice plane of the 3D scene. Signal blockers keep
// mirrored widgets from answering one another.
constexpr int kAngleDecimals = 2;

template <class W>
W* Named(W* widget, int id)
{
    return NamedCutControl(widget, id);
}

}  // namespace

CDialStlRotations::CDialStlRotations(CStlPart* part, QWidget* parent)
    : CDialStlRotations(part, false, kTemplateId, parent)
{
}

// The part is dereferenced in the initialiser list, so it must not be null. The body creates
// widgets and connections; the section and rotation lists stay empty until OnInitDialog has
// started the editor.
CDialStlRotations::CDialStlRotations(CStlPart* part, bool twisted, int templateId, QWidget* parent)
    : CContextDialog(templateId, parent), m_twisted(twisted), m_editor(*part, twisted),
      m_scene(std::make_unique<CDati3DView>()), m_drawing(std::make_unique<CCadDrawing>())
{
    setWindowTitle(twisted ? tr("Customize Twisted Rotations") : tr("Customize Rotations"));
    setSizeGripEnabled(true);
    // BuildPreview fetches this collection through GetCurves and refills it in place. Without it
    // BuildPreview would return before drawing anything.
    m_drawing->Attach("", std::make_unique<CQVKCurves>());

    auto* body = new QHBoxLayout(this);
    // BuildControls connects handlers that use m_slider and m_preview, which are still null at
    // this point. This works because the handlers run on later signals, and the empty section and
    // rotation lists have nothing to report yet.
    body->addWidget(BuildControls());
    m_slider = Named(new QSlider(Qt::Vertical, this), 1154);
    m_slider->setTickPosition(QSlider::TicksBothSides);
    // The first section (the top one) at the top.
    m_slider->setInvertedAppearance(true);
    body->addWidget(m_slider);

    auto* split = Named(new QSplitter(Qt::Horizontal, this), 2531);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    m_preview = new CChildCadViewer2(left);
    m_preview->setObjectName("ctl1029");
    m_preview->showHelpLine = 0;
    m_preview->showCoordinates = 1;
    m_preview->snapToVertices = 0;
    m_preview->doubleClickNotifies = 1;
    m_preview->setMinimumSize(200, 150);
    m_preview->drawing = m_drawing.get();
    // The filter sits on the viewport, the widget that gets the mouse events, and eventFilter
    // compares against that same object.
    m_preview->viewport()->installEventFilter(this);
    leftLayout->addWidget(m_preview, 1);
    auto* under = new QHBoxLayout;
    // In the plain dialog both m_view entries stay null, so m_twisted has to be tested before they
    // are read, as BuildPreview does.
    if (m_twisted) {
        m_view = {Named(new QRadioButton(tr("Show section"), left), 2511),
                  Named(new QRadioButton(tr("Show graph Rotations angles"), left), 2512)};
        m_view[0]->setChecked(true);
        for (QRadioButton* r : m_view) {
            under->addWidget(r);
            // Fits the view again, because the section and the angle graph share one preview but
            // are different drawings. The clicked signal is not raised by setChecked above, so no
            // preview is built before OnInitDialog.
            connect(r, &QRadioButton::clicked, this, [this] { BuildPreview(true); });
        }
    }
    QPushButton* fit = Named(NewCutButton(left, 2263, tr("Fit to Screen ")), 2263);
    under->addWidget(fit, 1);
    leftLayout->addLayout(under);
    connect(fit, &QPushButton::clicked, this, [this] { m_preview->ZoomExtents(); });

    auto* right = new QWidget(split);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_frame3D = Named(new QWidget(right), 1018);
    m_frame3D->setLayout(new QVBoxLayout);
    m_frame3D->layout()->setContentsMargins(0, 0, 0, 0);
    m_frame3D->setMinimumSize(200, 150);
    rightLayout->addWidget(m_frame3D, 1);
    m_viewButtons = new CStlViewButtons(right, *m_scene);
    rightLayout->addLayout(m_viewButtons->Row());
    split->addWidget(left);
    split->addWidget(right);
    body->addWidget(split, 1);
    // A new projection or window size draws the slice plane with its colours
    // written again.
    m_viewButtons->afterOrthogonal = [this] { RewriteStlSlicePlaneColours(*m_scene); };
    // Dragging the splitter can happen with no 3D window, since one is created in OnInitDialog and
    // then only where 3D is available.
    connect(split, &QSplitter::splitterMoved, this, [this] {
        if (m_window == nullptr)
            return;
        RewriteStlSlicePlaneColours(*m_scene);
        m_window->update();
    });

    // Slider and combo box show the same index and each handler sets the other. Moving the slider
    // to 3 sets the combo box to 3 with its signals blocked, so OnSectionChosen(3) runs once and
    // not a second time from the combo box.
    connect(m_slider, &QSlider::valueChanged, this, [this](int v) {
        const QSignalBlocker block(m_sections);
        m_sections->setCurrentIndex(v);
        OnSectionChosen(v);
    });
}

// The preview and the 3D window are child widgets, which Qt would delete in the base class
// destructor, after m_drawing and m_scene are gone. So the preview lets go of the drawing and the
// window is deleted while both still exist. m_window is null if no window was made, and deleting
// null does nothing.
CDialStlRotations::~CDialStlRotations()
{
    if (m_preview)
        m_preview->drawing = nullptr;
    // The window goes before the scene it shows.
    delete m_window.data();
}

// Returns the panel, owned by the dialog through its Qt parent. Controls belonging to one variant
// stay null in the other, so code shared by both has to test the pointer or m_twisted before
// touching them.
QWidget* CDialStlRotations::BuildControls()
{
    const IniFilePath ini;
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);

    auto* sectionRow = new QHBoxLayout;
    sectionRow->addWidget(new QLabel(tr("Actual Section:"), panel));
    m_sections = Named(new QComboBox(panel), 2510);
    sectionRow->addWidget(m_sections, 1);
    column->addLayout(sectionRow);
    m_allSections = Named(new QCheckBox(tr("Show all Sections"), panel), 1141);
    // The last argument is the default: without a stored value this box starts unticked and the
    // cut section box below starts ticked. Loading with setChecked does not raise clicked, so it
    // does not write the value back.
    m_allSections->setChecked(ini.IniReadInt(kSection, "MostraSezioni", 0) != 0);
    m_cutSection = Named(new QCheckBox(tr("Show Cut Section (Green)"), panel), 1142);
    m_cutSection->setChecked(ini.IniReadInt(kSection, "MostraRegioneTaglio", 1) != 0);
    column->addWidget(m_allSections);
    column->addWidget(m_cutSection);

    QPushButton* optimize = Named(NewCutButton(panel, 2505, tr("Optimize Rotations using below settings")), 2505);
    column->addWidget(optimize);
    auto* settings = new QGridLayout;
    if (m_twisted) {
        settings->addWidget(new QLabel(tr("Number of large Twisted Faces on the Part: "), panel), 0, 0);
        m_mainCount = Named(new CEditInt(panel), 2381);
        settings->addWidget(m_mainCount, 0, 1);
        settings->addWidget(new QLabel(tr("Max. number of rounding cuts (for corners):"), panel), 1, 0);
        m_roundingCount = Named(new CEditInt(panel), 2513);
        settings->addWidget(m_roundingCount, 1, 1);
        // Number 1143 is also given to m_geometric in the other branch. One branch runs per
        // dialog, so the two never meet in the same window.
        m_reference = Named(new QCheckBox(tr("Consider Actual Section as the most significative one"), panel), 1143);
        settings->addWidget(m_reference, 2, 0, 1, 2);
    } else {
        settings->addWidget(new QLabel(tr("Rotations number:"), panel), 0, 0);
        m_count = Named(new CEditInt(panel), 2380);
        settings->addWidget(m_count, 0, 1);
        m_geometric = Named(new QCheckBox(tr("Geometric Part optimization"), panel), 1143);
        m_geometric->setChecked(ini.IniReadInt(kSection, "OttimizzazioneGeometrica", 0) != 0);
        m_local = Named(new QCheckBox(tr("Optimization only on Actual Section (faster processing)"), panel), 1144);
        m_local->setChecked(ini.IniReadInt(kSection, "OttmizzazioneLocale", 1) != 0);
        settings->addWidget(m_geometric, 1, 0, 1, 2);
        settings->addWidget(m_local, 2, 0, 1, 2);
        // The key strings here have to match those passed to IniReadInt above letter for letter,
        // otherwise a changed switch would not be found the next time.
        connect(m_geometric, &QCheckBox::clicked, this,
                [this](bool on) { WriteSwitch("OttimizzazioneGeometrica", on); });
        connect(m_local, &QCheckBox::clicked, this, [this](bool on) { WriteSwitch("OttmizzazioneLocale", on); });
    }
    column->addLayout(settings);
    m_info = Named(new QLabel(tr("Info"), panel), 1196);
    m_info->setWordWrap(true);
    column->addWidget(m_info);

    column->addWidget(new QLabel(tr("Rotations list:"), panel));
    m_list = Named(new QListWidget(panel), 2506);
    column->addWidget(m_list, 1);
    auto* listButtons = new QHBoxLayout;
    m_deleteSelected = Named(NewCutButton(panel, 1580, tr("Delete selected Rotation")), 1580);
    listButtons->addWidget(m_deleteSelected);
    if (!m_twisted) {
        m_deleteAll = Named(NewCutButton(panel, 1109, tr("Delete All Rotations")), 1109);
        listButtons->addWidget(m_deleteAll);
        // Passing -1 leaves no row selected, which in turn disables the button for deleting a
        // selected rotation.
        connect(m_deleteAll, &QPushButton::clicked, this, [this] {
            m_editor.DeleteAll();
            FillRotationList(-1);
        });
    }
    column->addLayout(listButtons);

    column->addWidget(new QLabel(tr("Double clicking on 2D Preview:"), panel));
    auto* group = new QButtonGroup(panel);
    const auto radio = [&](int id, const QString& text) {
        QRadioButton* r = Named(new QRadioButton(text, panel), id);
        group->addButton(r);
        column->addWidget(r);
        return r;
    };
    // The index in m_pick has a different meaning per variant: entry 0 deletes here but adds in
    // the plain dialog. PickAction therefore handles the two separately.
    if (m_twisted) {
        m_pick[0] = radio(1352, tr("Delete picked  rotation"));
        m_pick[1] = radio(1353, tr("Do Nothing"));
        m_pick[1]->setChecked(true);
    } else {
        // PickAction casts the index of the checked button straight to RotationPickAction, so
        // these four entries have to stay in the order of that enumeration.
        m_pick[0] = radio(1352, tr("Add New rotation"));
        m_pick[1] = radio(1353, tr("Change selected  rotation"));
        m_pick[2] = radio(1354, tr("Delete picked  rotation"));
        m_pick[3] = radio(1355, tr("Do Nothing"));
        m_pick[3]->setChecked(true);
        auto* angleRow = new QHBoxLayout;
        m_setAngle = Named(NewCutButton(panel, 2507, tr("Set Selected rotation Angle =")), 2507);
        m_angle = Named(new CEditRealPositive(panel), 1755);
        angleRow->addWidget(m_setAngle);
        angleRow->addWidget(m_angle);
        angleRow->addWidget(new QLabel(QString::fromUtf8("\xC2\xB0"), panel));
        column->addLayout(angleRow);
        connect(m_setAngle, &QPushButton::clicked, this, &CDialStlRotations::OnSetAngle);
    }
    // In the twisted dialog entries 2 and 3 are null and are skipped.
    for (QRadioButton* r : m_pick)
        if (r != nullptr)
            connect(r, &QRadioButton::clicked, this, [this] {
                // The angle about the centre is read out while a pick adds or changes.
                const RotationPickAction a = PickAction();
                // The twisted dialog gets 0 here for both of its buttons, as its PickAction
                // returns neither Add nor Change.
                m_preview->angleMode = a == RotationPickAction::Add || a == RotationPickAction::Change ? 1 : 0;
                if (m_preview->angleMode == 0)
                    BuildPreview(false);
            });

    auto* commands = new QHBoxLayout;
    QPushButton* ok = Named(NewCutButton(panel, 1, tr("OK")), 1);
    ok->setDefault(true);
    QPushButton* cancel = Named(NewCutButton(panel, 2, tr("Cancel")), 2);
    QPushButton* help = Named(NewCutButton(panel, 9, tr("&Help")), 9);
    for (QPushButton* b : {ok, cancel, help})
        commands->addWidget(b);
    column->addLayout(commands);

    connect(ok, &QPushButton::clicked, this, &CDialStlRotations::accept);
    connect(cancel, &QPushButton::clicked, this, &CDialStlRotations::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    connect(optimize, &QPushButton::clicked, this, &CDialStlRotations::OnOptimize);
    connect(m_deleteSelected, &QPushButton::clicked, this, &CDialStlRotations::OnDeleteSelected);
    connect(m_list, &QListWidget::currentRowChanged, this, [this] { OnRotationSelected(); });
    // Counterpart of the slider's handler: the slider follows with its signals blocked, so a
    // choice reaches OnSectionChosen once.
    connect(m_sections, &QComboBox::currentIndexChanged, this, [this](int i) {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(i);
        OnSectionChosen(i);
    });
    connect(m_allSections, &QCheckBox::clicked, this, [this](bool on) {
        BuildPreview(false);
        WriteSwitch("MostraSezioni", on);
    });
    connect(m_cutSection, &QCheckBox::clicked, this, [this](bool on) {
        BuildPreview(false);
        WriteSwitch("MostraRegioneTaglio", on);
    });
    return panel;
}

// Stores 1 or 0, which BuildControls reads back by comparing with zero.
void CDialStlRotations::WriteSwitch(const char* key, bool on) const
{
    IniFilePath().IniWriteInt(kSection, key, on ? 1 : 0);
}

// The order matters: the window has to exist before BuildScene prepares its device objects, and
// the editor is started before its sections and rotations are asked for. The filling steps redraw
// without zooming; the last call fits the finished drawing to the preview.
void CDialStlRotations::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    const WaitCursorScope wait;
    if (C3DPreviewWnd::Is3DAvailable()) {
        m_window = new C3DPreviewWnd(m_scene.get(), m_frame3D);
        m_window->SetMirroredZ(true);
        m_frame3D->layout()->addWidget(m_window);
        // The colour is stored as a signed number, with the window's own colour as default. The
        // mask then clears the top byte: a stored -1 becomes 0xFFFFFFFF and then 0x00FFFFFF.
        const uint32_t background = static_cast<uint32_t>(
            IniFilePath().IniReadInt(CDialGridBackground::kSection, CDialGridBackground::kBackgroundKey,
                                     static_cast<int32_t>(m_window->backgroundColor)));
        m_window->backgroundColor = background & 0x00FFFFFF;
        m_viewButtons->SetWindow(m_window);
    }
    m_editor.Start();
    if (m_twisted) {
        m_mainCount->SetValue(m_editor.Part().mainRotationsNumber);
        m_roundingCount->SetValue(m_editor.Part().roundingRotationsNumber);
    } else {
        m_count->SetValue(m_editor.Part().rotationsNumber);
    }
    BuildScene();
    FillSectionList();
    FillRotationList(0);
    OnRotationSelected();
    BuildPreview(true);
}

// Fills the scene from the part and its sections even when there is no 3D window. With a window,
// its device objects are then set up for the new content, and the projection chosen on the view
// buttons is applied again.
void CDialStlRotations::BuildScene()
{
    BuildStlRotationsScene(m_editor.Part(), m_editor.Sections(), *m_scene);
    if (m_window == nullptr)
        return;
    m_scene->SetMirror(0);
    m_scene->alphaOnPictures = 0;
    m_window->InitDeviceObjects();
    m_window->RestoreDeviceObjects();
    m_window->SetOrthogonal(m_viewButtons->IsOrthogonal());
    m_viewButtons->Select(CStlViewButtons::kFree);
}

// Both widgets are blocked while they are refilled. A combo box signals when it is cleared and
// when its first entry becomes current; the handler would pass those indexes to the editor and
// overwrite the current section before it is read below.
void CDialStlRotations::FillSectionList()
{
    const QSignalBlocker blockList(m_sections);
    const QSignalBlocker blockSlider(m_slider);
    m_sections->clear();
    int i = 0;
    for (const std::string& entry : m_editor.SectionEntries())
        m_sections->addItem(QString::fromStdString(entry), i++);
    m_sections->setCurrentIndex(m_editor.CurrentSection());
    // With no sections, count - 1 is -1 and the range becomes 0 to 0. A current section of -1
    // likewise puts the slider at 0, while the combo box shows no choice.
    m_slider->setRange(0, std::max(0, m_sections->count() - 1));
    m_slider->setValue(std::max(0, m_editor.CurrentSection()));
}

// Rebuilds the list from the editor, selects a row and redraws. The inner block ends the signal
// blocking before the preview is built; without blocking, clearing the list would run
// OnRotationSelected and lose the editor's current rotation.
void CDialStlRotations::FillRotationList(int selection)
{
    {
        const QSignalBlocker block(m_list);
        m_list->clear();
        int k = 0;
        for (const std::string& entry : m_editor.RotationEntries()) {
            auto* item = new QListWidgetItem(QString::fromStdString(entry), m_list);
            item->setData(Qt::UserRole, k++);
        }
        // A selection past the end becomes none: with 3 entries left, asking for row 3 gives -1.
        // The row is then set from the editor, so that both agree.
        m_editor.SetCurrentRotation(selection < m_list->count() ? selection : -1);
        m_list->setCurrentRow(m_editor.CurrentRotation());
    }
    // The angle field is null in the twisted dialog, and with nothing selected it keeps its last
    // value.
    if (m_angle != nullptr && m_editor.CurrentRotation() >= 0)
        m_angle->SetValue(m_editor.ShownAngleDegrees(m_editor.CurrentRotation()), kAngleDecimals);
    BuildPreview(false);
}

// Here the list leads and the editor follows, the reverse of FillRotationList.
void CDialStlRotations::OnRotationSelected()
{
    m_editor.SetCurrentRotation(m_list->currentRow());
    if (m_angle != nullptr && m_editor.CurrentRotation() >= 0)
        m_angle->SetValue(m_editor.ShownAngleDegrees(m_editor.CurrentRotation()), kAngleDecimals);
    BuildPreview(false);
}

// Both branches redraw once, since FillRotationList ends in BuildPreview. The twisted dialog also
// fetches its rotation entries again for the new section, keeping the selected rotation.
void CDialStlRotations::OnSectionChosen(int index)
{
    m_editor.SetCurrentSection(index);
    if (m_twisted)
        FillRotationList(m_editor.CurrentRotation());
    else
        BuildPreview(false);
}

// Called at the start of BuildPreview, so the buttons follow whatever changed the list or the
// selection. The two pointers tested are null in the twisted dialog.
void CDialStlRotations::UpdateControlStates()
{
    const bool selected = m_list->currentRow() >= 0;
    m_deleteSelected->setEnabled(selected);
    if (m_setAngle != nullptr)
        m_setAngle->setEnabled(selected);
    if (m_deleteAll != nullptr)
        m_deleteAll->setEnabled(m_list->count() > 0);
}

// Common end of the edits and view changes: it updates the buttons, refills the curve collection,
// refreshes the info text and slice plane, and repaints. With zoom false the user's current zoom
// is not refitted.
void CDialStlRotations::BuildPreview(bool zoom)
{
    UpdateControlStates();
    CQVKCurves* curves = m_drawing->GetCurves();
    if (curves == nullptr)
        return;
    // m_twisted has to come first, because m_view[1] is null in the plain dialog.
    if (m_twisted && m_view[1]->isChecked()) {
        m_editor.BuildAngleGraph(*curves);
    } else {
        m_editor.BuildSectionView(*curves, {m_allSections->isChecked(), m_cutSection->isChecked()});
    }
    m_info->setText(QString::fromStdString(m_editor.EfficiencyText()));
    // The index is checked before it is used on the sections. The plane is placed before the
    // window is tested, so the scene stays in step even without a 3D window; a repaint follows
    // only when the placing call returns true.
    if (m_editor.CurrentSection() >= 0 &&
        PlaceStlSlicePlane(*m_scene, m_editor.Sections()[m_editor.CurrentSection()].height) && m_window != nullptr)
        m_window->update();
    // The curves changed inside the same drawing object, so the preview has to drop its cached
    // picture before it paints.
    m_preview->InvalidateCache();
    if (zoom)
        m_preview->ZoomExtents();
    else
        m_preview->Redraw();
}

RotationPickAction CDialStlRotations::PickAction() const
{
    if (m_twisted)
        return m_pick[0]->isChecked() ? RotationPickAction::DeletePicked : RotationPickAction::Nothing;
    for (std::size_t i = 0; i < m_pick.size(); ++i)
        if (m_pick[i]->isChecked())
            return static_cast<RotationPickAction>(i);
    return RotationPickAction::Nothing;
}

// The event is passed on to the base class whether or not it was a double click, so handling the
// pick here does not consume it.
bool CDialStlRotations::eventFilter(QObject* watched, QEvent* event)
{
    // The double click's place, before the preview itself hears of it.
    if (watched == m_preview->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            // The direction is taken on the screen about the axis' pixel, so
            // that a click straight above it is exactly straight up.
            const QPoint centre = m_preview->WorldToClient(CPoint2D(0, 0));
            const QPoint at = mouse->position().toPoint();
            // Screen Y grows downwards, so the vertical difference is taken as centre minus click.
            // With the centre at (100, 100), a click at (100, 40) gives atan2(60, 0), a quarter
            // turn, and one at (160, 100) gives 0.
            OnDoubleClick(
                std::atan2(static_cast<double>(centre.y() - at.y()), static_cast<double>(at.x() - centre.x())));
        }
    }
    return CContextDialog::eventFilter(watched, event);
}

// Two beeps and a rebuilt list mark a pick that the editor reports as done. In either case the
// editor's current rotation is afterwards taken from the list row again, so the two cannot drift
// apart.
void CDialStlRotations::OnDoubleClick(double direction)
{
    const RotationPickAction action = PickAction();
    if (m_editor.Pick(action, direction)) {
        FrameworkBeep();
        FrameworkBeep();
        FillRotationList(m_editor.CurrentRotation());
    }
    OnRotationSelected();
}

void CDialStlRotations::OnDeleteSelected()
{
    if (m_editor.DeleteCurrent())
        FillRotationList(m_editor.CurrentRotation());
}

// The new angle may leave the rotation at another place in the list. Its index is saved before
// FillRotationList, which overwrites the editor's current rotation. If it went from 2 to 4, the
// list is refilled on row 2 and setCurrentRow(4) then signals OnRotationSelected, which updates
// editor, angle field and preview.
void CDialStlRotations::OnSetAngle()
{
    const int before = m_editor.CurrentRotation();
    if (!m_editor.SetCurrentAngle(m_angle->GetValue()))
        return;
    const int selected = m_editor.CurrentRotation();
    FillRotationList(before);
    m_list->setCurrentRow(selected);
}

// Does nothing without a current section. Afterwards the first rotation is selected, or none if
// the list came back empty, because 0 is then not below the count.
void CDialStlRotations::OnOptimize()
{
    if (m_editor.CurrentSection() < 0)
        return;
    const WaitCursorScope wait;
    if (m_twisted) {
        // OptimizeTwisted takes just the reference switch, so the two counts have to be written to
        // the part before the call. The plain optimiser gets its count as an argument.
        CStlPart& part = m_editor.Part();
        part.mainRotationsNumber = m_mainCount->GetValue();
        part.roundingRotationsNumber = m_roundingCount->GetValue();
        m_editor.OptimizeTwisted(m_reference->isChecked());
    } else {
        m_editor.Optimize(m_count->GetValue(), m_geometric->isChecked(), m_local->isChecked());
    }
    FillRotationList(0);
}

// When the editor refuses the rotations, a message is shown and the dialog stays open with the
// list as it was.
void CDialStlRotations::accept()
{
    if (!m_editor.Accept()) {
        GetReporter().ShowMessage(IDS_STL_PART_TOO_FEW_ROTATIONS, StlPartText(IDS_STL_PART_TOO_FEW_ROTATIONS),
                                  MessageType::Information);
        return;
    }
    CContextDialog::accept();
}

// The dialog closes only after a yes; any other answer returns to the editing.
void CDialStlRotations::reject()
{
    if (!GetReporter().AskYesNo(IDS_STL_PART_ARE_YOU_SURE, StlPartText(IDS_STL_PART_ARE_YOU_SURE)))
        return;
    CContextDialog::reject();
}
