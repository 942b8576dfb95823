// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/SlicedPartPreview.h"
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
#include "ui/cam/CDialStlPartSlice.h"
#include "ui/cam/CutDialogParts.h"
#include "ui/cam/StlViewButtons.h"
#include "ui/framework/CDialInputValue.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// Pairs of description and pattern separated by "|", with a double "||" closing the list.
// PartFileFilter builds its text in the same form.
constexpr const char* kStlFilter = "STL file (*.stl)|*.stl||";

// The handlers belong to the program, not to one dialog: every instance reads this same object. As
// a function-local static it is built on first use, so a handler can be installed before any
// dialog exists.
StlSliceCutPort& Port()
{
    static StlSliceCutPort port;
    return port;
}

}  // namespace

void CDialStlPartSlice::SetCutPort(StlSliceCutPort port)
{
    // Both handlers are replaced together. A caller that wants to change one must pass the other
    // along too, or its button loses its effect.
    Port() = std::move(port);
}

const StlSliceCutPort& CDialStlPartSlice::CutPort()
{
    return Port();
}

// Everything the dialog shows comes from m_part: a change to the solid or its planes goes into the
// part first, then the scene, list and previews are rebuilt from it. The constructor only builds
// the widgets and reads the switches; the part is first shown in OnInitDialog, when the 3D window
// is created.
CDialStlPartSlice::CDialStlPartSlice(CPartStlSlice* part, QWidget* parent) : CStlPartDialogBase(kTemplateId, parent)
{
    setWindowTitle(tr("Stl Part management for Sliced cutting"));
    if (part == nullptr) {
        m_ownPart = std::make_unique<CPartStlSlice>();
        part = m_ownPart.get();
    }
    // After this line m_part is non-null for the life of the dialog, so the methods use it without
    // a test. A part handed in is not copied and has to outlive the dialog.
    m_part = part;
    // The settings have to be read before the grid switches are copied into the scene, or the
    // scene would get the member defaults.
    ReadSettings();
    m_scene->showGridXY = m_grids[0];
    m_scene->showGridXZ = m_grids[1];
    m_scene->showGridYZ = m_grids[2];

    QMenuBar* bar = BuildMenu();
    BuildFrame(bar, BuildControls());
    m_showAll = NamedCutControl(new QCheckBox(tr("Show all Slices"), this), 2483);
    ViewRow()->addWidget(m_showAll);
    // The planes for "all slices" are decided while the scene is built, so the switch needs a full
    // rebuild and not just a repaint. The 2D preview keeps its zoom, as the selected slice is
    // still the same.
    connect(m_showAll, &QCheckBox::clicked, this, [this] {
        BuildScene();
        ShowSelectedSlice(false);
    });
}

CDialStlPartSlice::~CDialStlPartSlice()
{
    // The grid switches are read from m_scene, so they are written before the previews are
    // released.
    WriteSettings();
    ReleasePreviews();
}

QWidget* CDialStlPartSlice::BuildControls()
{
    auto* panel = new QWidget(this);
    auto* column = new QVBoxLayout(panel);
    const auto button = [this](int id, const QString& text) { return NewButton(id, text); };

    m_solidButtons = AddPlacementButtons(column);
    // Shared wiring for the buttons that change the solid: run the step on the part, then
    // RefreshAll recomputes what depends on it. The step is captured by value because the
    // connection outlives this function.
    const auto placement = [this](QPushButton* b, auto step) {
        connect(b, &QPushButton::clicked, this, [this, step] {
            step(*m_part);
            RefreshAll();
        });
    };
    placement(m_solidButtons[kFromX], [](CPartStlSlice& part) { part.SetActualXAxis(); });
    placement(m_solidButtons[kFromY], [](CPartStlSlice& part) { part.SetActualYAxis(); });
    placement(m_solidButtons[kInvert], [](CPartStlSlice& part) { part.InvertZAxis(); });
    placement(m_solidButtons[kVolume], [](CPartStlSlice& part) { part.SetToVolumeCenter(); });
    // The thickness is taken; the solid stays where it is.
    connect(m_solidButtons[kBottom], &QPushButton::clicked, this, [this] { RefreshAll(); });

    auto* thickness = new QHBoxLayout;
    thickness->addWidget(new QLabel(tr("Slice thickness:"), this));
    m_thickness = NamedCutControl(new CEditLengthPositive(this), 2481);
    thickness->addWidget(m_thickness);
    thickness->addWidget(
        NamedCutControl(new QLabel(QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev()), this), 1643));
    QPushButton* applyAll = button(2482, tr("<- Apply to All"));
    thickness->addWidget(applyAll);
    column->addLayout(thickness);
    connect(applyAll, &QPushButton::clicked, this, &CDialStlPartSlice::OnApplyToAll);

    column->addWidget(NamedCutControl(new QLabel(tr("Slices list:"), this), 2484));
    auto* listRow = new QHBoxLayout;
    m_slider = NamedCutControl(new QSlider(Qt::Vertical, this), 1154);
    m_slider->setRange(0, kSliderIdleMax);
    m_slider->setValue(kSliderIdle);
    // A vertical slider normally has its minimum at the bottom. Inverted, value 0 is at the top,
    // beside the first row of the list.
    m_slider->setInvertedAppearance(true);
    listRow->addWidget(m_slider);
    m_list = NamedCutControl(new QListWidget(this), 2480);
    listRow->addWidget(m_list, 1);
    column->addLayout(listRow, 1);
    connect(m_list, &QListWidget::currentRowChanged, this, &CDialStlPartSlice::OnSelectionChanged);
    // List and slider mirror each other. Each side blocks the other's signals while setting it,
    // otherwise one change would run both handlers.
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        // The idle slider runs from 0 to 1000 while the list may be empty. With no rows even value
        // 0 is refused here, so moving it has no effect.
        if (value < 0 || value >= m_list->count())
            return;
        {
            const QSignalBlocker block(m_list);
            m_list->setCurrentRow(value);
        }
        // The blocked list does not call OnSelectionChanged, so its work is done here, but without
        // zooming: the view stays put while the slider is dragged through the slices.
        ShowSelectedSlice(false);
        UpdateControls();
    });

    const struct {
        int id;
        const char* text;
    } planes[] = {{1580, "Delete sel. Slice"},
                  {1581, "Add Slice Before sel."},
                  {1582, "Add Slice After sel."},
                  {1583, "Set dz Before sel."},
                  {1584, "Set dz After sel."}};
    auto* planeGrid = new QGridLayout;
    for (int k = 0; k < 5; ++k) {
        QPushButton* b = button(planes[k].id, tr(planes[k].text));
        // The position in this array is what UpdateControls relies on: 0 delete, 1 add before, 2
        // add after, 3 dz before, 4 dz after. Reordering the table above would enable the wrong
        // buttons.
        m_planeButtons[static_cast<std::size_t>(k)] = b;
        // Delete sits alone in row 0. The others fill two columns, "before" on the left and
        // "after" on the right: k = 1 gives row 1, column 0; k = 2 gives row 1, column 1; k = 3
        // gives row 2, column 0; k = 4 gives row 2, column 1.
        planeGrid->addWidget(b, k == 0 ? 0 : (k + 1) / 2, k == 0 ? 0 : 1 - k % 2);
        connect(b, &QPushButton::clicked, this, [this, id = planes[k].id] { OnPlaneEdit(id); });
    }
    column->addLayout(planeGrid);

    AddVerifyBox(column);

    auto* cuts = new QHBoxLayout;
    m_untapered = button(2485, tr("Cut as Untapered Slices"));
    m_tapered = button(2486, tr("Cut as Tapered Slices"));
    cuts->addWidget(m_untapered);
    cuts->addWidget(m_tapered);
    column->addLayout(cuts);
    connect(m_untapered, &QPushButton::clicked, this, [this] {
        // A thickness typed but not yet applied is still only in the edit. It is stored first so
        // that the cutting code sees it in the part; the planes are not recut by this.
        TakeThickness();
        // Calling an empty std::function throws, so the handler is tested first.
        if (Port().untapered)
            Port().untapered(*this, *m_part);
    });
    connect(m_tapered, &QPushButton::clicked, this, [this] {
        TakeThickness();
        if (Port().tapered)
            Port().tapered(*this, *m_part, m_lastOpened);
    });

    auto* commands = new QHBoxLayout;
    QPushButton* cancel = button(2, tr("Cancel"));
    QPushButton* help = button(9, tr("&Help"));
    commands->addWidget(cancel);
    commands->addWidget(help);
    column->addLayout(commands);
    connect(cancel, &QPushButton::clicked, this, &CDialStlPartSlice::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    return panel;
}

QMenuBar* CDialStlPartSlice::BuildMenu()
{
    QMenuBar* bar = NewMenuBar("StlPartSliceMenu");
    QMenu* preview3D = Add3DPreviewMenu(bar);
    preview3D->addSeparator();
    m_smoothingAction = AddMenuItem(preview3D, 34386, "Apply Smoothing");
    m_smoothingAction->setCheckable(true);
    // The flag is the master and the check mark follows it through UpdateControls. This cannot
    // loop, because setChecked does not emit triggered.
    connect(m_smoothingAction, &QAction::triggered, this, [this] {
        m_smoothing = !m_smoothing;
        BuildScene();
        UpdateControls();
    });
    return bar;
}

// Runs before any control exists, so the values go only into members; the menu and the scene pick
// them up later.
void CDialStlPartSlice::ReadSettings()
{
    const IniFilePath ini;
    m_grids = {ini.IniReadInt(kSection, "SHOW_XY_GRID", 1), ini.IniReadInt(kSection, "SHOW_XZ_GRID", 0),
               ini.IniReadInt(kSection, "SHOW_YZ_GRID", 0)};
    m_smoothing = ini.IniReadInt(kSection, "ApplySmoothing3D", 0) != 0;
    m_verify = ini.IniReadInt(kSection, "VerifyStl", 0) != 0;
}

void CDialStlPartSlice::WriteSettings() const
{
    const IniFilePath ini;
    // The grid dialog may have switched the grids.
    ini.IniWriteInt(kSection, "SHOW_XY_GRID", m_scene->showGridXY);
    ini.IniWriteInt(kSection, "SHOW_XZ_GRID", m_scene->showGridXZ);
    ini.IniWriteInt(kSection, "SHOW_YZ_GRID", m_scene->showGridYZ);
    ini.IniWriteInt(kSection, "ApplySmoothing3D", m_smoothing ? 1 : 0);
    ini.IniWriteInt(kSection, "VerifyStl", m_verify ? 1 : 0);
}

void CDialStlPartSlice::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    // When the preset file is refused, setup stops here and m_initialised stays false, which keeps
    // reject() from reading a thickness edit that was never filled.
    if (!m_stlPath.empty() && !ImportFile(m_stlPath))
        return;
    const WaitCursorScope wait;
    Create3DWindow();
    // Without a 3D device the rest of the dialog is set up all the same.
    BuildScene();
    FillSliceList(m_part->slices.GetSize() > 1 ? 0 : -1);
    // FillSliceList leaves an empty list with a slider range of 0 to 0. The idle range and middle
    // position are put back; the valueChanged this causes is ignored because there are no rows.
    if (m_list->count() == 0) {
        m_slider->setRange(0, kSliderIdleMax);
        m_slider->setValue(kSliderIdle);
    }
    ShowThickness();
    ShowSelectedSlice(true);
    UpdateControls();
    m_modified = false;
    m_initialised = true;
}

void CDialStlPartSlice::TakeThickness()
{
    // 0.4 typed becomes 1.0 in the part, while 2.5 stays 2.5. The value is written back to the
    // edit so that the user sees what was really taken.
    m_part->SlicesThicknessMM = std::max(m_thickness->GetValue(), kMinThicknessMM);
    ShowThickness();
}

void CDialStlPartSlice::ShowThickness()
{
    m_thickness->SetValue(m_part->SlicesThicknessMM);
}

// Used after the solid or the whole set of planes has changed. Sections come first so that the
// previews drawn afterwards match the current solid. The list is not refilled here: a caller that
// changed the planes calls FillSliceList beforehand.
void CDialStlPartSlice::RefreshAll()
{
    const WaitCursorScope wait;
    TakeThickness();
    m_part->ComputeAllSections();
    BuildScene();
    ShowSelectedSlice(true);
    UpdateControls();
    m_modified = true;
}

// Signals of both widgets are blocked for the whole refill, since clear() and setCurrentRow()
// would otherwise redraw the previews from a half-filled list. The caller must therefore refresh
// the previews itself.
void CDialStlPartSlice::FillSliceList(int selection)
{
    const QSignalBlocker blockList(m_list);
    const QSignalBlocker blockSlider(m_slider);
    m_list->clear();
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    // The last entry of slices gets no row: four entries give three rows, and one entry or none
    // gives an empty list.
    for (int i = 0; i + 1 < m_part->slices.GetSize(); ++i) {
        auto* line = new QListWidgetItem(QString::fromStdString(SliceListLine(m_part->slices[i], unit)), m_list);
        line->setData(Qt::UserRole, i);
    }
    const int count = m_list->count();
    // The wanted row may no longer exist. After deleting in a list of four rows with row 3
    // selected, three rows remain and row 2 is taken; -1 means no selection.
    const int s = count == 0 ? -1 : std::clamp(selection, -1, count - 1);
    m_list->setCurrentRow(s);
    m_slider->setRange(0, std::max(0, count - 1));
    // The slider has no position for "nothing selected", so it rests at 0 while the list stays at
    // -1.
    m_slider->setValue(std::max(s, 0));
}

// Reads the plane index that FillSliceList stored with the row, or -1 when no row is current.
int CDialStlPartSlice::SelectedPlane() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item != nullptr ? item->data(Qt::UserRole).toInt() : -1;
}

void CDialStlPartSlice::UpdateControls()
{
    const bool solid = !m_part->solid.triangles.empty();
    const int n = m_list->count();
    const int s = m_list->currentRow();
    for (QPushButton* b : m_solidButtons)
        b->setEnabled(solid);
    const bool any = s >= 0;
    // Of three rows, rows 0 and 1 allow every operation. Row 2 allows adding before, setting dz
    // before and untapered cutting, but not deleting, the "after" operations or tapered cutting.
    const bool notLast = s >= 0 && s < n - 1;
    m_planeButtons[1]->setEnabled(any);
    m_planeButtons[3]->setEnabled(any);
    m_untapered->setEnabled(any);
    m_planeButtons[0]->setEnabled(notLast);
    m_planeButtons[2]->setEnabled(notLast);
    m_planeButtons[4]->setEnabled(notLast);
    m_tapered->setEnabled(notLast);
    m_slider->setVisible(n > 0);
    EnableSave(solid);
    m_smoothingAction->setChecked(m_smoothing);
}

void CDialStlPartSlice::ShowSelectedSlice(bool zoom)
{
    CQVKCurves* curves = m_drawing->GetCurves();
    if (curves == nullptr)
        return;
    const int s = SelectedPlane();
    BuildSlice2D(*m_part, s, *curves);
    // The selected plane is moved within the existing scene, so going from row to row needs no
    // call of BuildScene.
    PlaceSelectedPlane(*m_part, *m_scene, s);
    Show2DPreview(zoom);
}

void CDialStlPartSlice::BuildScene()
{
    BuildSlicedPartScene(*m_part, *m_scene, m_showAll->isChecked(), m_smoothing);
    // The view fits the part however large it came in.
    Show3DScene(true);
}

void CDialStlPartSlice::OnApplyToAll()
{
    TakeThickness();
    {
        const WaitCursorScope wait;
        // Planes are made first and levelled second: UpdateSliceLevels works on the list that
        // CreateSlices leaves behind.
        m_part->CreateSlices();
        // The last slice is trimmed to the bottom of the solid.
        m_part->UpdateSliceLevels();
    }
    FillSliceList(0);
    RefreshAll();
}

void CDialStlPartSlice::OnPlaneEdit(int id)
{
    TakeThickness();
    const int i = SelectedPlane();
    // Covers the -1 of an empty selection as well as an index outside the planes.
    if (!m_part->IsPlaneIndex(i))
        return;
    // The same row number is kept after deleting or adding before; only adding after moves on by
    // one, from row 2 to row 3 for example. FillSliceList clamps the result.
    int selection = i;
    {
        switch (id) {
        case 1580: m_part->DeleteSlice(i); break;
        case 1581: m_part->AddSliceBefore(i); break;
        case 1582:
            m_part->AddSliceAfter(i);
            ++selection;
            break;
        case 1583:
        case 1584: {
            // "Before" edits the thickness of the selected entry itself, "after" that of the entry
            // following it. The prompt starts from the same entry's current value.
            const int s = id == 1583 ? i : i + 1;
            CDialInputLength prompt(true, this);
            prompt.m_prompt = tr("Insert new dz value");
            prompt.m_valueMM = m_part->slices[s].ThicknessMM;
            // Cancelling leaves the planes alone, and returning here also skips the rebuild and
            // the modified flag.
            if (prompt.exec() != QDialog::Accepted)
                return;
            // Created only after the prompt has closed, so the user does not type under a wait
            // cursor.
            const WaitCursorScope wait;
            if (id == 1583)
                m_part->SetDzBefore(i, prompt.m_valueMM);
            else
                m_part->SetDzAfter(i, prompt.m_valueMM);
            break;
        }
        default: return;
        }
    }
    BuildScene();
    FillSliceList(selection);
    m_modified = true;
    // Called by hand because FillSliceList blocks the signal that would normally lead here.
    OnSelectionChanged();
}

void CDialStlPartSlice::OnSelectionChanged()
{
    const int s = m_list->currentRow();
    if (s >= 0) {
        // Without the block the slider's handler would draw the same slice a second time.
        const QSignalBlocker block(m_slider);
        m_slider->setValue(s);
    }
    ShowSelectedSlice(true);
    UpdateControls();
}

bool CDialStlPartSlice::ImportFile(const std::filesystem::path& path)
{
    bool loaded = false;
    {
        // The scope ends before AfterStlImport, so the wait cursor is gone by the time that call
        // may ask the user something.
        const WaitCursorScope wait;
        loaded = m_part->ImportStl(path, m_verify);
    }
    // A refused file leaves the part as it was: no question, no new slices.
    if (!loaded)
        return false;
    AfterStlImport(m_part->solid, [this](const CTransform3D& scale) { m_part->TransformSolid(scale); });
    return true;
}

void CDialStlPartSlice::OnImport()
{
    const std::string chosen = GetReporter().ChooseFileToOpen(m_stlPath.string(), kStlFilter);
    if (chosen.empty())
        return;
    // Kept even if the import is then refused, so the next file choice starts from this path.
    m_stlPath = chosen;
    if (ImportFile(m_stlPath))
        OnApplyToAll();
}

bool CDialStlPartSlice::ReadPartFile(const std::filesystem::path& path)
{
    return m_part->Open(path);
}

void CDialStlPartSlice::OnOpen()
{
    // A cancelled or failed open ends here, before the list or the last opened path is touched.
    if (!OpenPartFile())
        return;
    m_lastOpened = m_partPath;
    m_part->UpdateSliceLevels();
    // Must come before RefreshAll, which starts by reading the thickness edit: the old text there
    // would overwrite the thickness just loaded.
    ShowThickness();
    FillSliceList(0);
    RefreshAll();
}

std::string CDialStlPartSlice::PartFileFilter() const
{
    const std::string ext = CPartStlSlice::kFileExtension;
    return "Stl part file (*" + ext + ")|*" + ext + "|All files (*.*)|*.*||";
}

std::string CDialStlPartSlice::PartFileExtension() const
{
    return CPartStlSlice::kFileExtension;
}

bool CDialStlPartSlice::WritePartFile(const std::filesystem::path& path)
{
    // Puts a thickness typed but not applied into the saved file.
    TakeThickness();
    const WaitCursorScope wait;
    return m_part->Save(path);
}

void CDialStlPartSlice::TransformPlacedSolid(const CTransform3D& steps, bool rotated)
{
    m_part->TransformSolid(steps);
    // Only a rotation is followed by PlaceSolid; a plain move keeps the position the steps gave
    // it.
    if (rotated)
        m_part->PlaceSolid();
}

void CDialStlPartSlice::AfterPlacement()
{
    RefreshAll();
}

// Changes only how the drawn meshes are placed; the triangles of the solid stay untouched until
// TransformPlacedSolid applies the steps for good. Cheap enough to be called for each change in
// the move and rotate dialogs.
void CDialStlPartSlice::ApplyPreviewTransform()
{
    if (C3DObjectGroup* group = m_scene->groups.FindOrAdd(kSlicedSolidGroup, false))
        for (auto& mesh : group->meshes)
            mesh->transform = m_previewTransform;
    if (m_window != nullptr)
        m_window->update();
}

CStlSolid& CDialStlPartSlice::PlacedSolid()
{
    return m_part->solid;
}

void CDialStlPartSlice::OnSelectColour()
{
    const std::optional<uint32_t> chosen = CDialGridBackground::ChooseColour(this, static_cast<uint32_t>(m_part->Rgb));
    if (!chosen)
        return;
    m_part->Rgb = static_cast<int32_t>(*chosen);
    if (C3DObjectGroup* group = m_scene->groups.FindOrAdd(kSlicedSolidGroup, false)) {
        for (auto& mesh : group->meshes) {
            // The group can hold other meshes, which keep their colours. Recolouring in place
            // avoids BuildScene, which would also fit the view anew.
            if (mesh->name == kSlicedSolidGroup) {
                mesh->color = *chosen;
                mesh->UpdateColors(0);
            }
        }
    }
    if (m_window != nullptr)
        m_window->update();
}

void CDialStlPartSlice::reject()
{
    // Before setup has finished the edit does not hold the part's thickness, and reading it would
    // overwrite the part.
    if (m_initialised)
        TakeThickness();
    // A caller's part is edited in place, so closing loses nothing and no question is asked.
    // Answering no keeps the dialog open.
    if (m_modified && m_ownPart && !GetReporter().AskYesNo(kUnsavedId, StlPartText(IDS_STL_PART_UNSAVED)))
        return;
    CContextDialog::reject();
}

void RunStlPartSliceDialog(QWidget* parent)
{
    CDialStlPartSlice dialog(nullptr, parent);
    dialog.exec();
}
