// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/StlPartPreview.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"

#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialGridBackground.h"
#include "ui/cam/CDialStlMoveRotate.h"
#include "ui/cam/CDialStlPart.h"
#include "ui/cam/CDialStlRotations.h"
#include "ui/cam/StlViewButtons.h"
#include "ui/cam/CutDialogParts.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

#include <numbers>

namespace {

// Factor between the part's radians and the edits' degrees: multiply to show, divide to store. A
// safe point angle typed as 90 is stored as 90 / 57.2958 = 1.5708.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Lower limit that ReadParameters puts on the typed number of rotations: 1 becomes 3, and the edit
// then shows 3.
constexpr int kMinRotations = 3;
constexpr int kAngleDecimals = 2;
// The track bar before a part has rotations.
constexpr int kSliderIdleMax = 1000;
constexpr int kSliderIdle = 500;

// Keys of the dialog's settings stored back unchanged: the grids, then the
// display switches this dialog does not use.
constexpr const char* kStoredKeys[] = {
    "SHOW_XY_GRID",    "SHOW_XZ_GRID",     "SHOW_YZ_GRID",     "MostraTwist2D",     "MostraAsse2D_0",
    "MostraAsse2D_1",  "MostraWarning2D",  "MostraConvessi2D", "MostraRotazioni2D", "MostraPuntiTaglio2D",
    "MostraWarning3D", "MostraPianoRot3D", "TipoMostra3D"};
// Matched to kStoredKeys by index, so both lists and m_storedKeys must keep the same length and
// order. The constructor takes entries 0 to 2 as the XY, XZ and YZ grids, and WriteSettings relies
// on the display type being last.
constexpr int kStoredDefaults[] = {1, 0, 0, 0, 0, 0, 1, 1, 1, 0, 1, 1, 0};

QString Text(int id)
{
    return QString::fromStdString(StlPartText(id));
}

// One port shared by every instance of the dialog. As a function-local static it is made on first
// use, so commands can be installed at any point of the program's start, before any dialog exists.
StlCutMenuPort& Port()
{
    static StlCutMenuPort port;
    return port;
}

}  // namespace

const char* StlPartFileExt()
{
    return ".pstl";
}

// Replaces all four commands together. To install just one, copy CutMenuPort(), set the member and
// pass the copy back, or the others are lost.
void CDialStlPart::SetCutMenuPort(StlCutMenuPort port)
{
    Port() = std::move(port);
}

const StlCutMenuPort& CDialStlPart::CutMenuPort()
{
    return Port();
}

// Settings are read before the scene's grids are set from them, and the slider gets its range and
// value before its signal is connected. The 3D window and the first previews wait for
// OnInitDialog.
CDialStlPart::CDialStlPart(CStlPart* part, QWidget* parent) : CStlPartDialogBase(kTemplateId, parent)
{
    setWindowTitle(tr("Stl Part management"));
    // From here on a non-null m_ownPart is the sign that the dialog works on its own part: it
    // decides the text of the cut button, what that button does and whether Cancel asks about
    // changes. A caller's part is held by plain pointer and must outlive the dialog.
    if (part == nullptr) {
        m_ownPart = std::make_unique<CStlPart>();
        part = m_ownPart.get();
    }
    m_part = part;
    ReadSettings();
    // The dialog's own grid switches, not the scene's stored ones.
    m_scene->showGridXY = m_storedKeys[0];
    m_scene->showGridXZ = m_storedKeys[1];
    m_scene->showGridYZ = m_storedKeys[2];
    m_displayType = 0;
    // Taken from the part as handed in, so a first "Apply" with the same rotations number and
    // accuracy, and no customized list, recomputes just the cuts.
    TakeSnapshots();

    QMenuBar* bar = BuildMenu();
    QSplitter* split = BuildFrame(bar, BuildControls());
    m_preview->onPicked = [this] { OnSafePointMoved(); };
    m_slider = NamedCutControl(new QSlider(Qt::Horizontal, this), 1154);
    m_slider->setRange(0, kSliderIdleMax);
    m_slider->setValue(kSliderIdle);
    // Between the 2D preview and "Fit to Screen ".
    LeftPane()->insertWidget(1, m_slider);
    // A new projection or window size draws the rotation planes with their
    // colours written again.
    ViewButtons().afterOrthogonal = [this] { RewriteStlPlaneColours(*m_scene, m_planeGroups); };
    // The splitter can move while there is no 3D window, hence the check before drawing.
    connect(split, &QSplitter::splitterMoved, this, [this] {
        if (m_window == nullptr)
            return;
        RewriteStlPlaneColours(*m_scene, m_planeGroups);
        m_window->update();
    });

    // Connected last, so that the range and value set above do not start a preview build. Moving
    // the slider passes false for the zoom, since it only changes which rotation is shown.
    connect(m_slider, &QSlider::valueChanged, this, [this] { Build2DPreview(false); });
}

// The settings are stored here, so they are kept however the dialog ended, by "OK" or "Cancel".
// WriteSettings reads the grid switches from m_scene and therefore runs before the previews are
// released.
CDialStlPart::~CDialStlPart()
{
    WriteSettings();
    ReleasePreviews();
}

// Makes the controls and fills the member pointers that ReadParameters, ShowParameters and
// UpdateControlStates use without checking; none of those may run before this has returned.
QWidget* CDialStlPart::BuildControls()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    const auto button = [this](int id, const QString& text) { return NewButton(id, text); };

    const PlacementButtons placement = AddPlacementButtons(column);
    // The placement handlers share one pattern: the part changes its own solid or axis, then
    // AfterPlacement recomputes everything that follows from it.
    connect(placement[kFromX], &QPushButton::clicked, this, [this] {
        m_part->SetAxisFromX();
        AfterPlacement();
    });
    connect(placement[kFromY], &QPushButton::clicked, this, [this] {
        m_part->SetAxisFromY();
        AfterPlacement();
    });
    connect(placement[kInvert], &QPushButton::clicked, this, [this] {
        m_part->InvertAxis();
        AfterPlacement();
    });
    connect(placement[kVolume], &QPushButton::clicked, this, [this] {
        m_part->CenterOnVolume();
        AfterPlacement();
    });
    connect(placement[kBottom], &QPushButton::clicked, this, [this] {
        // The edits are read first here because CenterOnBottomSection runs before RecomputeAll
        // would read them. When it returns false the recomputing is skipped.
        ReadParameters();
        if (m_part->CenterOnBottomSection())
            AfterPlacement();
    });

    auto* rotations = new QHBoxLayout;
    rotations->addWidget(new QLabel(tr("Rotations number:"), this));
    m_rotations = NamedCutControl(new CEditInt(this), 2380);
    rotations->addWidget(m_rotations);
    QPushButton* reset = button(2502, tr("<- Reset"));
    rotations->addWidget(reset);
    column->addLayout(rotations);
    connect(reset, &QPushButton::clicked, this, &CDialStlPart::OnReset);
    auto* customize = new QHBoxLayout;
    QPushButton* custom = button(2503, tr("Customize Rotations"));
    QPushButton* twisted = button(2504, tr("Customize Twisted Rotations"));
    customize->addWidget(custom);
    customize->addWidget(twisted);
    column->addLayout(customize);
    connect(custom, &QPushButton::clicked, this, [this] { OnCustomizeRotations(false); });
    connect(twisted, &QPushButton::clicked, this, [this] { OnCustomizeRotations(true); });

    auto* accuracy = new QHBoxLayout;
    accuracy->addWidget(new QLabel(tr("Profile accuracy:"), this));
    m_accuracy = NamedCutControl(new QComboBox(this), 2443);
    const char* accuracyTexts[] = {"Very low (for milling)", "Low", "Medium", "High"};
    // The list index is stored as the part's sectionAccuracy, 0 for "Very low" up to 3 for "High",
    // so the order must not change. The built-in text stands in when the string table has none.
    for (int i = 0; i < 4; ++i) {
        const std::string text = GetStringText(kAccuracyTextIds[i]);
        m_accuracy->addItem(text.empty() ? tr(accuracyTexts[i]) : QString::fromStdString(text));
    }
    accuracy->addWidget(m_accuracy);
    column->addLayout(accuracy);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(tr("Bottom"), this), 0, 1);
    grid->addWidget(new QLabel(tr("Top"), this), 0, 2);
    // Each row fills two neighbouring entries of m_lengths, bottom then top, at r * 2 + k. The top
    // "Min. Axis distance:" is row 1, column 1, so entry 3, which ReadParameters stores as
    // minAxisDistance[1]. Reordering rows here means changing ReadParameters and ShowParameters
    // too.
    const struct {
        const char* text;
        int ids[2];
        int unitId;
    } rows[] = {{"Cutout Offset:", {2387, 2388}, 1302},
                {"Min. Axis distance:", {2391, 2392}, 1303},
                {"Safe point Offset:", {2382, 2383}, 1304}};
    const QString unit = QString::fromStdString(GetUnitOfMeasure().IsInch() ? "in" : "mm");
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(tr(rows[r].text), this), r + 1, 0);
        for (int k = 0; k < 2; ++k) {
            m_lengths[static_cast<std::size_t>(r * 2 + k)] =
                NamedCutControl(new CEditLengthPositive(this), rows[r].ids[k]);
            grid->addWidget(m_lengths[static_cast<std::size_t>(r * 2 + k)], r + 1, k + 1);
        }
        grid->addWidget(NamedCutControl(new QLabel(unit, this), rows[r].unitId), r + 1, 3);
    }
    grid->addWidget(new QLabel(tr("Safe point Angle:"), this), 4, 0);
    for (int k = 0; k < 2; ++k) {
        m_angles[static_cast<std::size_t>(k)] = NamedCutControl(new CEditReal(this), 2384 + k);
        grid->addWidget(m_angles[static_cast<std::size_t>(k)], 4, k + 1);
    }
    grid->addWidget(new QLabel(QString::fromUtf8("\xC2\xB0"), this), 4, 3);
    column->addLayout(grid);

    auto* full = new QHBoxLayout;
    m_fullMinAxis = NamedCutControl(new QCheckBox(tr("Apply min. axis dist. full len.:"), this), 1142);
    m_fullMinAxisDistance = NamedCutControl(new CEditLength(this), 2386);
    full->addWidget(m_fullMinAxis);
    full->addWidget(m_fullMinAxisDistance);
    full->addWidget(NamedCutControl(new QLabel(unit, this), 1305));
    column->addLayout(full);
    // clicked comes from the user and not from setChecked, so when ShowParameters changes the box,
    // the edit beside it is enabled or disabled only by the next UpdateControlStates.
    connect(m_fullMinAxis, &QCheckBox::clicked, this, &CDialStlPart::UpdateControlStates);
    AddVerifyBox(column);
    m_editSafePoints = NamedCutControl(new QCheckBox(tr("Edit Safe Points on 2D Preview"), this), 2532);
    column->addWidget(m_editSafePoints);
    // The pick mode is switched and a pick in progress dropped before the drawing is rebuilt;
    // Build2DPreview then reads the box itself to tell the builder about the editing.
    connect(m_editSafePoints, &QCheckBox::clicked, this, [this](bool on) {
        m_preview->pointMoveMode = on ? 1 : 0;
        m_preview->ResetPick();
        Build2DPreview(true);
    });

    auto* commands = new QHBoxLayout;
    m_apply = button(1026, tr("Apply"));
    m_apply->setDefault(true);
    m_cut = button(1, tr("Cut"));
    QPushButton* cancel = button(2, tr("Cancel"));
    QPushButton* help = button(9, tr("&Help"));
    for (QPushButton* b : {m_apply, m_cut, cancel, help})
        commands->addWidget(b);
    column->addLayout(commands);
    column->addStretch(1);
    connect(m_apply, &QPushButton::clicked, this, &CDialStlPart::OnApply);
    connect(m_cut, &QPushButton::clicked, this, &CDialStlPart::OnCut);
    connect(cancel, &QPushButton::clicked, this, &CDialStlPart::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);

    // The buttons that need a solid; UpdateControlStates enables them together. The array has
    // exactly ten places and each is used without a null check, so a button added or removed here
    // changes its size in the header.
    m_partButtons = {placement[kFromX],
                     placement[kFromY],
                     placement[kInvert],
                     placement[kRotate],
                     placement[kVolume],
                     placement[kBottom],
                     placement[kMove],
                     reset,
                     custom,
                     twisted};

    // The cut menu: its commands come from the cut dialogs' code.
    m_cutMenu = new QMenu(this);
    m_cutMenu->setObjectName("StlCutMenu");
    // member is a pointer to one of the port's functions and is looked up in Port() when the item
    // is used, not when the menu is built. Commands installed after the dialog opened therefore
    // work as well.
    const auto cutItem = [this](StlCutCommand command, const char* text, auto member) {
        QAction* action = m_cutMenu->addAction(tr(text));
        action->setObjectName(QString("cmd%1").arg(static_cast<int>(command)));
        connect(action, &QAction::triggered, this, [this, member] {
            const auto& run = Port().*member;
            if (run)
                run(this, *m_part, m_partPath);
        });
        // Checked at each opening of the menu, so an item follows the port's present state.
        connect(m_cutMenu, &QMenu::aboutToShow, action, [action, member] { action->setEnabled(bool(Port().*member)); });
    };
    cutItem(StlCutCommand::Stacked, "Cut as a Stacked Part", &StlCutMenuPort::stacked);
    cutItem(StlCutCommand::Lathe, "Cut by Lathe", &StlCutMenuPort::lathe);
    cutItem(StlCutCommand::RotatingTable, "Cut by Rotating Table", &StlCutMenuPort::rotatingTable);
    cutItem(StlCutCommand::Mill, "Mill", &StlCutMenuPort::mill);
    return panel;
}

// Qt flips a checkable action's mark by itself on a click, but the members hold the real state,
// and UpdateControlStates writes the marks from them. This matters for the original/final pair,
// which has no action group: clicking "Show original STL file" while it is on would clear its
// mark, yet m_displayType stays 0 and the mark is set again.
QMenuBar* CDialStlPart::BuildMenu()
{
    QMenuBar* bar = NewMenuBar("StlPartMenu");
    const auto item = [this](QMenu* menu, int id, const char* text) { return AddMenuItem(menu, id, text); };
    QMenu* preview2D = bar->addMenu(tr("2D Preview"));
    m_showCutoutAction = item(preview2D, 34289, "Show Cut out zones");
    m_showMinAxisAction = item(preview2D, 34290, "Show Min Axis zones");
    for (QAction* a : {m_showCutoutAction, m_showMinAxisAction})
        a->setCheckable(true);
    connect(m_showCutoutAction, &QAction::triggered, this, [this] {
        m_showCutout = !m_showCutout;
        Build2DPreview(false);
        UpdateControlStates();
    });
    connect(m_showMinAxisAction, &QAction::triggered, this, [this] {
        m_showMinAxis = !m_showMinAxis;
        Build2DPreview(false);
        UpdateControlStates();
    });

    QMenu* preview3D = Add3DPreviewMenu(bar);
    preview3D->addSeparator();
    m_showOriginal = item(preview3D, 34382, "Show original STL file");
    m_showFinal = item(preview3D, 34384, "Show real final part");
    preview3D->addSeparator();
    m_smoothingAction = item(preview3D, 34386, "Apply Smoothing");
    for (QAction* a : {m_showOriginal, m_showFinal, m_smoothingAction})
        a->setCheckable(true);
    connect(m_showOriginal, &QAction::triggered, this, [this] {
        const WaitCursorScope wait;
        m_displayType = 0;
        Build3DScene();
        UpdateControlStates();
    });
    connect(m_showFinal, &QAction::triggered, this, [this] {
        const WaitCursorScope wait;
        m_displayType = 1;
        // The final solid is built from the part's present state before the scene that is to show
        // it.
        m_part->BuildFinalSolid();
        Build3DScene();
        UpdateControlStates();
    });
    connect(m_smoothingAction, &QAction::triggered, this, [this] {
        const WaitCursorScope wait;
        m_smoothing = !m_smoothing;
        Build3DScene();
        UpdateControlStates();
    });
    return bar;
}

void CDialStlPart::ReadSettings()
{
    const IniFilePath ini;
    for (std::size_t i = 0; i < m_storedKeys.size(); ++i)
        m_storedKeys[i] = ini.IniReadInt(kSection, kStoredKeys[i], kStoredDefaults[i]);
    m_showCutout = ini.IniReadInt(kSection, "MostraCutOut2D", 1) != 0;
    m_showMinAxis = ini.IniReadInt(kSection, "MostraMinAxis2D", 1) != 0;
    m_smoothing = ini.IniReadInt(kSection, "ApplySmoothing3D", 0) != 0;
    m_verify = ini.IniReadInt(kSection, "VerifyStl", 0) != 0;
}

void CDialStlPart::WriteSettings() const
{
    const IniFilePath ini;
    // The grid dialog may have switched the grids.
    const int grids[3] = {m_scene->showGridXY, m_scene->showGridXZ, m_scene->showGridYZ};
    // Stops one short of the end: the last key, the display type, is written below from
    // m_displayType instead of the value read at the start. The first three come from the scene,
    // the rest go back as they were read.
    for (std::size_t i = 0; i + 1 < m_storedKeys.size(); ++i)
        ini.IniWriteInt(kSection, kStoredKeys[i], i < 3 ? grids[i] : m_storedKeys[i]);
    // The display type is kept as it was left; every opening starts with the solid.
    ini.IniWriteInt(kSection, "TipoMostra3D", m_displayType);
    ini.IniWriteInt(kSection, "MostraCutOut2D", m_showCutout ? 1 : 0);
    ini.IniWriteInt(kSection, "MostraMinAxis2D", m_showMinAxis ? 1 : 0);
    ini.IniWriteInt(kSection, "ApplySmoothing3D", m_smoothing ? 1 : 0);
    ini.IniWriteInt(kSection, "VerifyStl", m_verify ? 1 : 0);
}

// The 3D window is made before any scene is built and the edits are filled from the part before
// anything can read them back. A caller's part may already hold a solid and rotations, so its
// scene and slider range are set up at once; an own part starts with the idle slider. m_modified
// is cleared last, so opening does not count as a change.
void CDialStlPart::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    Create3DWindow();
    ShowParameters();
    m_cut->setText(Text(IDS_STL_PART_CUT_MILL));
    if (!m_ownPart) {
        SetRotationRange(m_part->rotations.GetSize());
        Build3DScene();
        m_cut->setText(tr("OK"));
    }
    Build2DPreview(true);
    UpdateControlStates();
    m_modified = false;
}

// Remembers the rotations number and accuracy that the present list of rotations belongs to.
// OnApply compares against them, so this must follow whatever replaces the list.
void CDialStlPart::TakeSnapshots()
{
    m_rotationsSnapshot = m_part->rotationsNumber;
    m_accuracySnapshot = m_part->sectionAccuracy;
}

// Fits the slider to the list's indices: 36 rotations give 0 to 35, and an empty list gives 0 to
// 0. Signals are blocked, so the 2D preview is not redrawn here; the callers do that once their
// other changes are made.
void CDialStlPart::SetRotationRange(int count)
{
    const QSignalBlocker block(m_slider);
    m_slider->setRange(0, std::max(0, count - 1));
    m_slider->setValue(0);
}

// Copies all edits into the part, then shows the part again so that corrected values appear in the
// edits. It overwrites the part's parameters, so after the part was changed elsewhere
// ShowParameters has to run first.
void CDialStlPart::ReadParameters()
{
    CStlPart& p = *m_part;
    p.rotationsNumber = m_rotations->GetValue();
    // A combo box without a selection reports -1, which is stored as 0.
    p.sectionAccuracy = std::max(0, m_accuracy->currentIndex());
    p.cutoutOffset = {m_lengths[0]->GetValue(), m_lengths[1]->GetValue()};
    p.minAxisDistance = {m_lengths[2]->GetValue(), m_lengths[3]->GetValue()};
    p.safeOffset = {m_lengths[4]->GetValue(), m_lengths[5]->GetValue()};
    p.safeAngle = {m_angles[0]->GetValue() / kDegrees, m_angles[1]->GetValue() / kDegrees};
    p.applyFullMinAxisDistance = m_fullMinAxis->isChecked() ? 1 : 0;
    p.fullMinAxisDistance = m_fullMinAxisDistance->GetValue();
    p.rotationsNumber = std::max(p.rotationsNumber, kMinRotations);
    ShowParameters();
}

void CDialStlPart::ShowParameters()
{
    const CStlPart& p = *m_part;
    m_rotations->SetValue(p.rotationsNumber);
    // Keeps the index inside the four entries. A part holding 7 is shown as 3, and the next
    // ReadParameters stores that 3.
    m_accuracy->setCurrentIndex(std::clamp(p.sectionAccuracy, 0, 3));
    const double lengths[6] = {p.cutoutOffset[0],    p.cutoutOffset[1], p.minAxisDistance[0],
                               p.minAxisDistance[1], p.safeOffset[0],   p.safeOffset[1]};
    for (std::size_t i = 0; i < 6; ++i)
        m_lengths[i]->SetValue(lengths[i]);
    for (std::size_t k = 0; k < 2; ++k)
        m_angles[k]->SetValue(p.safeAngle[k] * kDegrees, kAngleDecimals);
    m_fullMinAxis->setChecked(p.applyFullMinAxisDistance != 0);
    m_fullMinAxisDistance->SetValue(p.fullMinAxisDistance);
}

// Brings enabled states and menu marks in line with the members. A solid without triangles leaves
// cutting, saving, applying and placing disabled; importing or opening is then the way on.
void CDialStlPart::UpdateControlStates()
{
    m_fullMinAxisDistance->setEnabled(m_fullMinAxis->isChecked());
    const bool solid = !m_part->solid.triangles.empty();
    m_apply->setEnabled(solid);
    m_cut->setEnabled(solid);
    for (QPushButton* b : m_partButtons)
        b->setEnabled(solid);
    EnableSave(solid);
    m_showCutoutAction->setChecked(m_showCutout);
    m_showMinAxisAction->setChecked(m_showMinAxis);
    m_showOriginal->setChecked(m_displayType == 0);
    m_showFinal->setChecked(m_displayType == 1);
    m_smoothingAction->setChecked(m_smoothing);
}

void CDialStlPart::OnApply()
{
    ReadParameters();
    // A full computation is needed when the rotations themselves change. With 36 rotations
    // computed last, typing 48 leads to RecomputeAll, while changing just a cutout offset leads to
    // RecomputeCuts. A customized list takes the full path even with unchanged numbers.
    if (m_part->rotationsNumber != m_rotationsSnapshot || m_part->sectionAccuracy != m_accuracySnapshot ||
        m_part->rotations.custom != 0)
        RecomputeAll();
    else
        RecomputeCuts();
}

// Builds the rotations anew from the solid and the edits. The slider range is set after Compute,
// because the length of the list is known only then, and before the 2D preview, which uses the
// slider as an index.
void CDialStlPart::RecomputeAll()
{
    const WaitCursorScope wait;
    ReadParameters();
    m_part->Compute();
    SetRotationRange(m_part->rotations.GetSize());
    m_displayType = 0;
    Build3DScene();
    Build2DPreview(true);
    UpdateControlStates();
    m_modified = true;
    // Taken after the computation, so that a following "Apply" with the same numbers takes the
    // shorter path.
    TakeSnapshots();
}

// Keeps the list of rotations, so the slider's range stays valid and only its position goes back
// to 0. The signal is blocked because the preview is rebuilt right after with the zoom.
void CDialStlPart::RecomputeCuts()
{
    const WaitCursorScope wait;
    ReadParameters();
    m_part->ComputeCuts();
    {
        const QSignalBlocker block(m_slider);
        m_slider->setValue(0);
    }
    Build2DPreview(true);
    UpdateControlStates();
    m_modified = true;
    if (m_displayType == 1)
        m_part->BuildFinalSolid();
}

void CDialStlPart::AfterPlacement()
{
    RecomputeAll();
}

// Applies the steps tried out in the preview to the real solid. After a rotation the part is
// centred on the axis again; a plain move is left where the steps put it. The recomputing is not
// done here but in AfterPlacement.
void CDialStlPart::TransformPlacedSolid(const CTransform3D& steps, bool rotated)
{
    m_part->TransformSolid(steps);
    if (rotated)
        m_part->CenterOnAxis();
}

// Changes just the drawn mesh; the part's solid keeps its coordinates. Does nothing to a scene
// without a mesh and draws nothing without a window.
void CDialStlPart::ApplyPreviewTransform()
{
    if (C3DMeshObject* mesh = StlPartMeshObject(*m_scene))
        mesh->transform = m_previewTransform;
    if (m_window != nullptr)
        m_window->update();
}

CStlSolid& CDialStlPart::PlacedSolid()
{
    return m_part->solid;
}

// Drops a customized or twisted list together with its switches before computing anew. The number
// of rotations is not reset: RecomputeAll reads it from the edit.
void CDialStlPart::OnReset()
{
    m_part->mainRotationsNumber = -1;
    m_part->rotations.custom = 0;
    m_part->rotations.twisted = 0;
    m_part->rotations.DeleteAll();
    RecomputeAll();
}

void CDialStlPart::OnImport()
{
    const std::string chosen = GetReporter().ChooseFileToOpen({}, StlPartText(IDS_STL_PART_STL_FILTER));
    if (chosen.empty())
        return;
    m_stlPath = chosen;
    bool loaded = false;
    {
        // The wait cursor covers the loading alone and is gone before AfterStlImport runs.
        const WaitCursorScope wait;
        loaded = m_part->LoadStl(m_stlPath, m_verify);
    }
    // A refused file leaves the part as it was: nothing to recompute.
    if (!loaded)
        return;
    // The scaling is handed over as a function so that it goes through the part's own
    // TransformSolid. The rotations below still belong to the former solid and are cleared before
    // the new one is computed. The parameters in the edits stay and are applied to the new solid.
    AfterStlImport(m_part->solid, [this](const CTransform3D& scale) { m_part->TransformSolid(scale); });
    m_part->mainRotationsNumber = -1;
    m_part->rotations.custom = 0;
    m_part->rotations.twisted = 0;
    m_part->rotations.DeleteAll();
    RecomputeAll();
}

bool CDialStlPart::ReadPartFile(const std::filesystem::path& path)
{
    return m_part->LoadFile(path);
}

void CDialStlPart::OnOpen()
{
    if (!OpenPartFile())
        return;
    // The edits must take the loaded values first; otherwise the next ReadParameters would write
    // the former part's parameters over them. The rotations come with the part and are not
    // recomputed, and the snapshots at the end make "Apply" compare against the loaded numbers.
    ShowParameters();
    SetRotationRange(m_part->rotations.GetSize());
    Build3DScene();
    Build2DPreview(true);
    UpdateControlStates();
    TakeSnapshots();
}

std::string CDialStlPart::PartFileFilter() const
{
    return FormatText(StlPartText(IDS_STL_PART_FILE_FILTER), {StlPartFileExt(), StlPartFileExt()});
}

std::string CDialStlPart::PartFileExtension() const
{
    return StlPartFileExt();
}

bool CDialStlPart::WritePartFile(const std::filesystem::path& path)
{
    const WaitCursorScope wait;
    return m_part->SaveFile(path);
}

// With a caller's part this button is "OK" and the cut menu is never shown. For an own part the
// menu opens at the button's top left corner, and popup returns without waiting for a choice.
void CDialStlPart::OnCut()
{
    if (!m_ownPart) {
        accept();
        return;
    }
    m_cutMenu->popup(m_cut->mapToGlobal(QPoint(0, 0)));
}

void CDialStlPart::Build2DPreview(bool zoom)
{
    CQVKCurves* curves = m_drawing->GetCurves();
    if (curves == nullptr)
        return;
    // Without rotations the slider's value indexes nothing, as with its idle 500, so -1 is passed
    // instead.
    const int i = m_part->rotations.IsEmpty() ? -1 : m_slider->value();
    // Refills m_safePointIds along with the drawing; OnSafePointMoved needs the ids of the latest
    // build to recognise a grip.
    m_caption = BuildStlPart2DPreview(*m_part, i, {m_showCutout, m_showMinAxis, m_editSafePoints->isChecked()}, *curves,
                                      m_scene.get(), &m_safePointIds);
    Show2DPreview(zoom);
}

void CDialStlPart::Build3DScene(bool planeVisible)
{
    // m_planeGroups goes in with the value from the last build and comes back with the new one.
    // RewriteStlPlaneColours uses it too, so it has to match the scene now shown.
    m_planeGroups = BuildStlPart3DScene(*m_part, *m_scene, m_displayType, m_smoothing, m_previewTransform, planeVisible,
                                        m_planeGroups);
    Show3DScene(false);
}

void CDialStlPart::reject()
{
    // Asks only for unsaved changes to an own part; answering no keeps the dialog open. Escape
    // comes through here as well as "Cancel".
    if (m_modified && m_ownPart && !GetReporter().AskYesNo(IDS_STL_PART_UNSAVED, StlPartText(IDS_STL_PART_UNSAVED)))
        return;
    CContextDialog::reject();
}

void CDialStlPart::OnCustomizeRotations(bool twisted)
{
    CStlRotationArray& rotations = m_part->rotations;
    // Cancel puts back the list as it was, switches included.
    CStlRotationArray backup;
    // The customizing dialogs work on the part itself, so everything they may change is saved
    // first. The two numbers below are members of the part, not of the list, and need their own
    // copies.
    backup.CopyFrom(rotations);
    backup.custom = rotations.custom;
    backup.twisted = rotations.twisted;
    const int mainRotations = m_part->mainRotationsNumber;
    const int roundingRotations = m_part->roundingRotationsNumber;
    std::unique_ptr<CDialStlRotations> dialog = twisted ? std::make_unique<CDialStlTwistedRotations>(m_part, this)
                                                        : std::make_unique<CDialStlRotations>(m_part, this);
    if (dialog->exec() == QDialog::Accepted) {
        rotations.custom = 1;
        rotations.twisted = twisted ? 1 : 0;
        // The length of the edited list becomes the rotations number, in the edit too. Otherwise a
        // list grown from 36 to 40 would be followed by a ReadParameters that stores 36 again.
        m_part->rotationsNumber = rotations.GetSize();
        m_rotations->SetValue(m_part->rotationsNumber);
        Build3DScene();
        SetRotationRange(rotations.GetSize());
        if (m_displayType == 1)
            m_part->BuildFinalSolid();
        m_modified = true;
        TakeSnapshots();
    } else {
        // Swapping brings the saved list back without another copy; the edited one ends up in
        // backup and goes with it on return.
        rotations.Swap(backup);
        m_part->mainRotationsNumber = mainRotations;
        m_part->roundingRotationsNumber = roundingRotations;
    }
    Build2DPreview(true);
}

void CDialStlPart::OnSafePointMoved()
{
    const int32_t id = m_preview->pickedId;
    // Turns the picked id into the index the safe point pairs use, 0 for bottom and 1 for top; -1
    // means that something else was picked.
    const int end = id == m_safePointIds[0] ? 0 : (id == m_safePointIds[1] ? 1 : -1);
    if (end >= 0) {
        // Values typed in the edits are kept.
        ReadParameters();
        if (MoveStlSafePoint(*m_part, m_slider->value(), end, m_preview->pickedTo)) {
            ShowParameters();
            m_modified = true;
        }
    }
    // Done even when no safe point moved: the pick is dropped and the preview drawn again from the
    // part, so the drawing shows the values the part really holds.
    m_preview->ResetPick();
    Build2DPreview(false);
}

void CDialStlPart::OnSelectColour()
{
    C3DMeshObject* mesh = StlPartMeshObject(*m_scene);
    if (mesh == nullptr)
        return;
    const std::optional<uint32_t> chosen =
        CDialGridBackground::ChooseColour(this, static_cast<uint32_t>(m_part->colour));
    if (!chosen)
        return;
    // Stored in the part for later scene builds and in the mesh for the present one, which spares
    // rebuilding the whole scene.
    m_part->colour = static_cast<int>(*chosen);
    mesh->color = *chosen;
    mesh->UpdateColors(0);
    // A new colour is a change to save.
    m_modified = true;
    if (m_window != nullptr)
        m_window->update();
}
