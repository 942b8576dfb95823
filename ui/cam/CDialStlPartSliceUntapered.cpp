// The model's headers first: one of their members is named like a Qt keyword
// macro.
#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/SliceCutting.h"
#include "cam/parts3d/SliceCuttingScene.h"
#include "cam/parts3d/SliceExports.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniBatch.h"
#include "mesh/CDati3DView.h"

#include "platform/base/WaitCursor.h"
#include "ui/cam/CDialStlPartSliceUntapered.h"
#include "ui/cam/CWizardFoamCutting.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <string>

namespace {

// The position in this list is the value stored in TipoInterpUntapered, so the order must stay as
// it is. SettingsToControls limits the index to 0..3 by number, so a fifth entry needs that limit
// changed too.
constexpr const char* kInterpolationTypes[] = {"None", "Light", "Medium", "Best"};
// The item texts of the hole list.
constexpr const char* kHoleText = "Reference Hole N.";

// Keeps an index valid for the part's per-hole arrays. A combo box without a current entry reports
// -1, which becomes hole 0.
int ClampHole(int k)
{
    return std::clamp(k, 0, kReferenceHoleCount - 1);
}

// Builds the settings key of one hole: key "ApplyRefHoleUntapered" with k = 2 gives
// "ApplyRefHoleUntapered#2". The suffix counts from 0, while the hole list shows the same hole as
// number 3.
std::string Hash(const char* key, int k)
{
    return std::string(key) + "#" + std::to_string(k);
}

}  // namespace

// Creates the controls and connects their signals last. Adding the first entry to an empty combo
// box already changes its current index, and the handlers read controls that would still be null
// at that point.
CDialStlPartSliceUntapered::CDialStlPartSliceUntapered(CPartStlSlice& part, QWidget* parent)
    : CSliceCutDialog(kTemplateId, kSection, part, parent)
{
    setWindowTitle("Untapered cutting of Sliced Stl");
    QVBoxLayout* area = SettingsArea();
    auto* form = new QFormLayout;
    area->addLayout(form);
    m_interpolation = new QComboBox(this);
    Named(m_interpolation, kInterpolation);
    for (const char* text : kInterpolationTypes)
        m_interpolation->addItem(QString("  ") + text);
    form->addRow("Section interpolation type:", m_interpolation);
    m_offset = new CEditLengthPositive(this);
    Named(m_offset, kOffset);
    form->addRow("Added Offset to Contours:", m_offset);
    m_markers = AddCheck(kMarkers, "Apply Markers to help Alignment, size =", false);
    m_markerSize = new CEditLengthPositive(this);
    Named(m_markerSize, kMarkerSize);
    form->addRow(m_markers, m_markerSize);

    auto* holes = new QGroupBox(" Reference Holes to Help Parts aligment: ", this);
    Named(holes, 2021);
    auto* holeForm = new QFormLayout(holes);
    m_holes = new QComboBox(holes);
    Named(m_holes, kHoleList);
    for (int k = 0; k < kReferenceHoleCount; ++k)
        m_holes->addItem(QString("  ") + kHoleText + QString::number(k + 1));
    m_holeApply = AddCheck(kHoleApply, "Apply ", false);
    holeForm->addRow(m_holes, m_holeApply);
    m_holeWidth = new CEditLengthPositive(holes);
    Named(m_holeWidth, kHoleWidth);
    m_holeHeight = new CEditLengthPositive(holes);
    Named(m_holeHeight, kHoleHeight);
    holeForm->addRow("Hole width:", m_holeWidth);
    holeForm->addRow("height:", m_holeHeight);
    m_holeX = new CEditLength(holes);
    Named(m_holeX, kHoleX);
    m_holeY = new CEditLength(holes);
    Named(m_holeY, kHoleY);
    holeForm->addRow("Hole X pos:", m_holeX);
    holeForm->addRow("Y pos.", m_holeY);
    area->addWidget(holes);

    auto* commands = new QHBoxLayout;
    area->addLayout(commands);
    // The caller is told here and not in ApplySettings, because InitialFill also runs
    // ApplySettings and opening the dialog must not count as a change.
    commands->addWidget(AddButton(kApply, "Apply", [this] {
        if (markCallerModified)
            markCallerModified();
        ApplySettings();
    }));
    commands->addWidget(AddButton(kCut, "Cut", [this] { OnCut(); }));
    commands->addWidget(AddButton(kSaveDrawing, "Save to .VK1", [this] { OnSaveDrawing(); }));

    connect(m_holes, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] {
        // The edits' values belong to the hole shown until now.
        ControlsToSettings(true);
        // Only now does m_hole move to the new choice. Going from hole 1 to hole 3, the call above
        // stored the edits in entry 0, this sets m_hole to 2, and the next call loads entry 2 into
        // the edits.
        ReadControls();
        SettingsToControls();
        UpdateControlStates();
    });
    // UpdateControlStates also stores both flags in the part, so these toggles take effect there
    // without "Apply"; the outlines stay as they were until the next rebuild.
    connect(m_holeApply, &QCheckBox::toggled, this, [this] { UpdateControlStates(); });
    connect(m_markers, &QCheckBox::toggled, this, [this] { UpdateControlStates(); });
    connect(m_interpolation, qOverload<int>(&QComboBox::currentIndexChanged), this, [this] { ReadControls(); });
}

CDialStlPartSliceUntapered::~CDialStlPartSliceUntapered() = default;

// The settings must reach the controls first, since ApplySettings reads the controls back and
// would otherwise overwrite the part with their initial values. The list must be filled before the
// scene is built, because the scene asks which rows are checked.
void CDialStlPartSliceUntapered::InitialFill()
{
    SettingsToControls();
    FillTree(0);
    ApplySettings();
}

int CDialStlPartSliceUntapered::HoleIndex() const
{
    return ClampHole(m_hole);
}

// Moves m_hole to the hole chosen in the list, so unsaved edits of the previous hole must be
// stored before this is called.
void CDialStlPartSliceUntapered::ReadControls()
{
    // The interpolation type and the markers flag belong to the part at once.
    m_part.TipoInterpUntapered = std::max(m_interpolation->currentIndex(), 0);
    m_part.ApplyMarkersUntapered = m_markers->isChecked() ? 1 : 0;
    m_hole = ClampHole(m_holes->currentIndex());
}

void CDialStlPartSliceUntapered::SettingsToControls()
{
    // Without the blockers, setting the first combo box would run ReadControls, which would copy
    // the old markers check box into the part before the next lines show the part's value. Setting
    // the hole list would likewise re-enter this method through its handler. The enabled states
    // are therefore not refreshed here; the callers follow up with UpdateControlStates.
    const QSignalBlocker a(m_interpolation), b(m_markers), c(m_holes), d(m_holeApply);
    // An out-of-range stored type is shown as the nearest entry, 7 as "Best" for example, and the
    // next ReadControls then stores 3 in the part.
    m_interpolation->setCurrentIndex(std::clamp(m_part.TipoInterpUntapered, 0, 3));
    m_markers->setChecked(m_part.ApplyMarkersUntapered != 0);
    const int k = HoleIndex();
    m_holes->setCurrentIndex(k);
    m_markerSize->SetValue(m_part.MarkersUntaperedMM);
    m_offset->SetValue(m_part.OffsetMoreUntaperedMM);
    m_holeApply->setChecked(m_part.ApplyRefHoleUntapered[static_cast<std::size_t>(k)] != 0);
    m_holeWidth->SetValue(m_part.WidthRefHoleUntaperedMM[static_cast<std::size_t>(k)]);
    m_holeHeight->SetValue(m_part.HeightRefHoleUntaperedMM[static_cast<std::size_t>(k)]);
    m_holeX->SetValue(m_part.PosRefHoleUntaperedMM[static_cast<std::size_t>(k)].x);
    m_holeY->SetValue(m_part.PosRefHoleUntaperedMM[static_cast<std::size_t>(k)].y);
}

// With noRead the values go to the hole m_hole still names, which the hole list's handler needs
// while the list already shows another one. Otherwise the controls are read first and reloaded at
// the end, so that sizes raised to the minimum become visible in the edits.
void CDialStlPartSliceUntapered::ControlsToSettings(bool noRead)
{
    if (!noRead)
        ReadControls();
    const auto k = static_cast<std::size_t>(HoleIndex());
    // The marker size and the hole's width and height are held at or above
    // kUntaperedMinimumSizeMM; the offset and the hole position are stored as entered.
    m_part.MarkersUntaperedMM = std::max(m_markerSize->GetValue(), kUntaperedMinimumSizeMM);
    m_part.OffsetMoreUntaperedMM = m_offset->GetValue();
    m_part.ApplyRefHoleUntapered[k] = m_holeApply->isChecked() ? 1 : 0;
    m_part.WidthRefHoleUntaperedMM[k] = std::max(m_holeWidth->GetValue(), kUntaperedMinimumSizeMM);
    m_part.HeightRefHoleUntaperedMM[k] = std::max(m_holeHeight->GetValue(), kUntaperedMinimumSizeMM);
    m_part.PosRefHoleUntaperedMM[k].x = m_holeX->GetValue();
    m_part.PosRefHoleUntaperedMM[k].y = m_holeY->GetValue();
    if (!noRead)
        SettingsToControls();
}

// Besides enabling controls this writes to the part: the type and markers flag through
// ReadControls, and the shown hole's flag below. After a change of hole it must run after
// SettingsToControls, or the previous hole's check box would be stored for the new one.
void CDialStlPartSliceUntapered::UpdateControlStates()
{
    ReadControls();
    Item(kCheckSameDz)->setEnabled(SelectedItem() != nullptr);
    m_markerSize->setEnabled(m_part.ApplyMarkersUntapered != 0);
    const bool hole = m_holeApply->isChecked();
    m_part.ApplyRefHoleUntapered[static_cast<std::size_t>(HoleIndex())] = hole ? 1 : 0;
    for (QWidget* w : {static_cast<QWidget*>(m_holeWidth), static_cast<QWidget*>(m_holeHeight),
                       static_cast<QWidget*>(m_holeX), static_cast<QWidget*>(m_holeY)})
        w->setEnabled(hole);
    const bool any = !GetCheckedSlices().empty();
    Item(kCut)->setEnabled(any);
    Item(kSaveDrawing)->setEnabled(any);
}

// The order matters: the controls go into the part, the outlines are built from the part, and only
// then are the views redrawn, as the 2D preview copies those outlines. The settings are saved
// last, after the minimum sizes have been applied.
void CDialStlPartSliceUntapered::ApplySettings()
{
    WaitCursorScope busy;
    ControlsToSettings(false);
    BuildUntaperedSlices(m_part);
    Rebuild3D();
    UpdateDisplay(true);
    UpdateControlStates();
    IniBatch ini;
    const char* section = CPartStlSlice::kSettingsSection;
    ini.WriteInt(section, "TipoInterpUntapered ", m_part.TipoInterpUntapered);
    ini.WriteInt(section, "ApplyMarkersUntapered", m_part.ApplyMarkersUntapered);
    ini.WriteDouble(section, "MarkersUntaperedMM", m_part.MarkersUntaperedMM);
    for (int k = 0; k < kReferenceHoleCount; ++k) {
        const auto i = static_cast<std::size_t>(k);
        ini.WriteInt(section, Hash("ApplyRefHoleUntapered", k), m_part.ApplyRefHoleUntapered[i]);
        ini.WriteDouble(section, Hash("PosRefHoleUntaperedMMx", k), m_part.PosRefHoleUntaperedMM[i].x);
        ini.WriteDouble(section, Hash("PosRefHoleUntaperedMMy", k), m_part.PosRefHoleUntaperedMM[i].y);
        ini.WriteDouble(section, Hash("WidthRefHoleUntaperedMM", k), m_part.WidthRefHoleUntaperedMM[i]);
        ini.WriteDouble(section, Hash("HeightRefHoleUntaperedMM", k), m_part.HeightRefHoleUntaperedMM[i]);
    }
    ini.WriteDouble(section, "OffsetMoreUntaperedMM", m_part.OffsetMoreUntaperedMM);
    ini.Commit();
}

// Refilling checks every row again, so earlier unchecked slices are lost. Signals are blocked
// while rows are added and checked, since each change would otherwise notify the dialog about a
// half-filled list; the blocker is gone before FinishFill runs.
void CDialStlPartSliceUntapered::FillTree(int sliceToSelect)
{
    m_filling = true;
    {
        const QSignalBlocker quiet(Tree());
        Tree()->ClearItems();
        const CUnitOfMeasure& unit = GetUnitOfMeasure();
        for (int s = 0; s < m_part.slices.GetSize(); ++s) {
            const CSliceStl& slice = m_part.slices[s];
            const QString text = QString::fromStdString("dz: " + unit.FormatWithUnit(slice.ThicknessMM, 2, 3) +
                                                        " - z: " + unit.FormatWithUnit(slice.height, 2, 3));
            QTreeWidgetItem* item = Tree()->AddItem(nullptr, text, s, false);
            item->setCheckState(0, Qt::Checked);
        }
        SelectRow(sliceToSelect);
    }
    FinishFill(sliceToSelect);
}

// With 10 slices, numbered 0 to 9, the slider ends at 8.
int CDialStlPartSliceUntapered::SliderMaximum() const
{
    // The last slice is reached only through the list.
    return m_part.slices.GetSize() - 2;
}

// Gives -1 without an item, which GetSelectedSlice and BuildCheckedDrawing reject by their range
// checks.
int CDialStlPartSliceUntapered::ItemSlice(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, Qt::UserRole).toInt() : -1;
}

std::string CDialStlPartSliceUntapered::ItemGroupName(const QTreeWidgetItem* item) const
{
    return UntaperedSliceGroupName(ItemSlice(item));
}

// Returns slice numbers, not row numbers, in the order of the list.
std::vector<int> CDialStlPartSliceUntapered::GetCheckedSlices() const
{
    std::vector<int> out;
    for (int row = 0; row < ItemCount(); ++row)
        if (IsRowChecked(row))
            out.push_back(ItemSlice(ItemAt(row)));
    return out;
}

// Searches the rows for the slice, so a slice that has no row counts as unchecked.
bool CDialStlPartSliceUntapered::IsSliceChecked(int slice) const
{
    for (int row = 0; row < ItemCount(); ++row)
        if (ItemSlice(ItemAt(row)) == slice)
            return IsRowChecked(row);
    return false;
}

int CDialStlPartSliceUntapered::GetSelectedSlice() const
{
    const int s = ItemSlice(SelectedItem());
    return s >= 0 && s < m_part.slices.GetSize() ? s : -1;
}

// The scene gets a callback instead of a list, so the check state is looked up by slice number in
// the tree.
void CDialStlPartSliceUntapered::Rebuild3D()
{
    SliceSceneOptions options;
    options.showStl = ShowStl();
    RebuildUntaperedSliceScene(Scene(), m_part, options, [this](int s) { return IsSliceChecked(s); });
}

// The curves are removed before the selection is tested, so without a valid selection no old
// outline remains. The preview receives copies, leaving the part's outlines untouched.
void CDialStlPartSliceUntapered::UpdateDisplay(bool zoom)
{
    Preview2D().RemoveAllCurves();
    const int s = GetSelectedSlice();
    if (s >= 0) {
        AddAxisLines();
        CQVKCurves& outline = m_part.slices[s].Outlines().untaperedOutline;
        for (int i = 0; i < outline.GetSize(); ++i)
            Preview2D().InsertCurveCopy(outline.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
    }
    FinishDisplay(zoom);
}

// Groups the curves by slice so that the grid places a slice's outline as one item. The items hold
// plain pointers to curves of the part, so the outlines must not be rebuilt until LayOutInGrid has
// returned.
void CDialStlPartSliceUntapered::BuildCheckedDrawing(CQVKCurves& out)
{
    std::vector<std::vector<CCurve*>> items;
    for (int s : GetCheckedSlices()) {
        if (s < 0 || s >= m_part.slices.GetSize())
            continue;
        CQVKCurves& outline = m_part.slices[s].Outlines().untaperedOutline;
        std::vector<CCurve*> item;
        for (int i = 0; i < outline.GetSize(); ++i)
            item.push_back(outline.GetAt(i));
        items.push_back(std::move(item));
    }
    LayOutInGrid(items, out);
}

void CDialStlPartSliceUntapered::OnCut()
{
    if (GetCheckedSlices().empty())
        return;
    // Declared before the wizard, so the drawing it was filled from is destroyed after it.
    CQVKCurves collection;
    CWizardFoamCuttingSheet wizard(nullptr);
    bool parts = false;
    {
        // The inner block ends the wait cursor before the wizard opens. If FillPartList reports
        // failure, no wizard is shown.
        WaitCursorScope busy;
        BuildCheckedDrawing(collection);
        parts = wizard.FillPartList(collection, false);
    }
    if (!parts)
        return;
    if (runWizard)
        runWizard(wizard);
    else
        wizard.exec();
}

// Returns when the dialog closes. The dialog works directly on part and keeps no copy to restore,
// so settings already read from the controls remain in it even if "Apply" was not pressed. An
// empty markModified is allowed, as the button tests it before the call.
void RunStlPartSliceUntapered(CPartStlSlice& part, QWidget* parent, std::function<void()> markModified)
{
    CDialStlPartSliceUntapered dialog(part, parent);
    dialog.markCallerModified = std::move(markModified);
    dialog.exec();
}
