// The model's headers first: one of their members is named like a Qt keyword
// macro.
#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/SliceCutting.h"
#include "cam/parts3d/SliceCuttingScene.h"
#include "cam/parts3d/TaperedContourEdit.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniBatch.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CDati3DView.h"

#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"
#include "ui/cam/CCutParts3DSheet.h"
#include "ui/cam/CadCurvesEditPort.h"
#include "ui/cam/CDialStlPartSliceTapered.h"
#include "ui/cam/CDialTaperedPart.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/framework/EditControls.h"
#include "ui/views/previews/CChildCadViewer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The position in this list is the number held in TipoSychropoints and written to the settings, so
// new entries may only go at the end, with the clamp in SettingsToControls raised to match.
constexpr const char* kSynchroTypes[] = {"None", "Smart", "Match sharp points (geometric)", "Match faces (artistic)"};
// The part keeps angles in radians and the edit shows degrees: 0.7854 rad times 57.2958 is 45
// degrees, and the second constant takes it back.
constexpr double kDegPerRad = 57.29577951308232;
constexpr double kRadPerDeg = 0.017453292519943295;
// The item data role of the part within the slice (the slice is Qt::UserRole).
constexpr int kPartRole = Qt::UserRole + 1;
// Colour of the lines joining matching synchro points.
constexpr int kJoiningLineColour = 5;
// Copies go on the preview's current layer.

// The folder of the tapered part files, for the program run.
std::string& RememberedFolder()
{
    // Shared by all instances and kept after a dialog closes, but not written to the settings:
    // each program run starts without a folder.
    static std::string folder;
    return folder;
}

}  // namespace

// Two kinds of settings meet here. Those marked (*) are held by the whole part and take effect
// when ResetAllParts rebuilds every slice; the local offset and the untapered switch belong to one
// slice and rebuild just that one. The resulting tapered parts live in each slice's outlines, and
// the tree, the 3D scene and the 2D preview are all filled from there. The dialog works on the
// caller's part directly, so the part must outlive it.
CDialStlPartSliceTapered::CDialStlPartSliceTapered(CPartStlSlice& part, QWidget* parent)
    : CSliceCutDialog(kTemplateId, kSection, part, parent)
{
    setWindowTitle("Tapered cutting of Sliced Stl");
    const IniFilePath ini;
    SetShowStl(ini.IniReadInt(kSection, "ShowStl", 1) != 0);
    QVBoxLayout* area = SettingsArea();
    auto* form = new QFormLayout;
    area->addLayout(form);
    m_globalOffset = new CEditLengthPositive(this);
    Named(m_globalOffset, kGlobalOffset);
    form->addRow("Global Added Offset to Contours: (*)", m_globalOffset);
    m_synchroType = new QComboBox(this);
    Named(m_synchroType, kSynchroType);
    for (const char* text : kSynchroTypes)
        m_synchroType->addItem(QString("  ") + text);
    form->addRow("Synchropoints type (*):", m_synchroType);
    m_limitAngle = AddCheck(kLimitAngle, "Limit tapering cutting angle to (*):", false);
    m_maxAngle = new CEditRealPositive(this);
    Named(m_maxAngle, kMaxAngle);
    // The check box itself serves as the label of the row, so switch and limit stand side by side.
    form->addRow(m_limitAngle, m_maxAngle);
    form->addRow(new QLabel("(*) Press \"Reset All Parts\" to apply these settings", this));
    auto* local = new QHBoxLayout;
    local->addWidget(AddButton(kApplyOffset, "Apply Added Offset to selected Part ->", [this] { ApplyAddedOffset(); }));
    m_localOffset = new CEditLengthPositive(this);
    Named(m_localOffset, kLocalOffset);
    local->addWidget(m_localOffset);
    area->addLayout(local);
    m_forceUntapered = AddCheck(kForceUntapered, "Force selected Slice to Untapered", false);
    // Connected to clicked and not to toggled: the handler inverts the slice's flag, and
    // UpdateDisplay sets this box whenever another row is shown, which must not change the slice.
    connect(m_forceUntapered, &QCheckBox::clicked, this, [this] { ToggleForceUntapered(); });
    area->addWidget(m_forceUntapered);
    auto* commands = new QGridLayout;
    area->addLayout(commands);
    commands->addWidget(
        AddButton(kEditSynchro, "Edit Synchropoints of the selected Part", [this] { EditSynchroPoints(); }), 0, 0);
    commands->addWidget(AddButton(kEditContours, "Edit Contours of the selected Part", [this] { EditContours(); }), 2,
                        1);
    commands->addWidget(AddButton(kReset, "Reset All Parts",
                                  [this] {
                                      // Only the button reports a change to the caller.
                                      // InitialFill calls ResetAllParts directly, so merely
                                      // opening the dialog does not mark the caller's part as
                                      // modified.
                                      if (markCallerModified)
                                          markCallerModified();
                                      ResetAllParts();
                                  }),
                        0, 1);
    commands->addWidget(AddButton(kCut, "Cut Checked Parts", [this] { OnCut(); }), 1, 0);
    commands->addWidget(AddButton(kSaveDrawing, "Save Checked to .VK1", [this] { OnSaveDrawing(); }), 1, 1);
    commands->addWidget(AddButton(kSaveParts, "Save Checked  as Tapered Parts", [this] { OnSaveParts(); }), 2, 0);

    auto* switches = new QGridLayout;
    area->addLayout(switches);
    m_showLabels =
        AddCheck(kShowLabels, "Show Labels of Synchro Points", ini.IniReadInt(kSection, "ShowLabelSynchroPoints", 1));
    m_showLines = AddCheck(kShowLines, "Show Lines joining matching Synchro Points",
                           ini.IniReadInt(kSection, "ShowConnectingLines", 1));
    m_showVertices = AddCheck(kShowVertices, "Show Vertices", ini.IniReadInt(kSection, "ShowVertices", 0));
    m_showArrows = AddCheck(kShowArrows, "Show Arrows", ini.IniReadInt(kSection, "ShowArrows", 0));
    const QCheckBox* boxes[] = {m_showLabels, m_showLines, m_showVertices, m_showArrows};
    for (int i = 0; i < 4; ++i) {
        switches->addWidget(const_cast<QCheckBox*>(boxes[i]), i / 2, i % 2);
        // Connected after the stored states were set, so construction triggers no redraw. Any
        // later change redraws the 2D preview and keeps its zoom.
        connect(boxes[i], &QCheckBox::toggled, this, [this] { UpdateDisplay(false); });
    }
}

// Only the display switches are saved here. The tapering settings are saved by ResetAllParts, at
// the moment they are applied.
CDialStlPartSliceTapered::~CDialStlPartSliceTapered()
{
    const IniFilePath ini;
    ini.IniWriteInt(kSection, "ShowStl", ShowStl() ? 1 : 0);
    ini.IniWriteInt(kSection, "ShowVertices", m_showVertices->isChecked() ? 1 : 0);
    ini.IniWriteInt(kSection, "ShowLabelSynchroPoints", m_showLabels->isChecked() ? 1 : 0);
    ini.IniWriteInt(kSection, "ShowConnectingLines", m_showLines->isChecked() ? 1 : 0);
    ini.IniWriteInt(kSection, "ShowArrows", m_showArrows->isChecked() ? 1 : 0);
}

void CDialStlPartSliceTapered::InitialFill()
{
    // Has to come first, since ResetAllParts begins by reading the controls back into the part;
    // still unfilled, they would wipe out the part's settings.
    SettingsToControls();
    ResetAllParts();
}

void CDialStlPartSliceTapered::SettingsToControls()
{
    const QSignalBlocker a(m_synchroType), b(m_limitAngle);
    m_globalOffset->SetValue(m_part.OffsetMoreTaperedMM);
    // A stored number outside the list still selects an entry: 7 shows as entry 3 and -1 as entry
    // 0.
    m_synchroType->setCurrentIndex(std::clamp(m_part.TipoSychropoints, 0, 3));
    m_limitAngle->setChecked(m_part.LimitMaxTaperingAngle != 0);
    m_maxAngle->SetValue(m_part.MaxTaperingAngle * kDegPerRad, 2);
}

// Copies the edits into the part. Unless noRead is true the corrected values are shown again, so
// that a limited angle does not stay on screen as typed.
void CDialStlPartSliceTapered::ControlsToSettings(bool noRead)
{
    m_part.OffsetMoreTaperedMM = m_globalOffset->GetValue();
    // The combo box reports -1 when nothing is selected, which is stored as 0.
    m_part.TipoSychropoints = std::max(m_synchroType->currentIndex(), 0);
    m_part.LimitMaxTaperingAngle = m_limitAngle->isChecked() ? 1 : 0;
    // An angle of 0 degrees, or one under the lower limit, is stored as kMinimumTaperingLimit, so
    // the stored limit is never below that value.
    m_part.MaxTaperingAngle = std::max(m_maxAngle->GetValue() * kRadPerDeg, kMinimumTaperingLimit);
    if (!noRead)
        SettingsToControls();
}

// The order matters: settings go into the part, the tapered parts are built with them, the tree is
// filled from the new parts, and only then is the scene rebuilt, because it asks the tree which
// parts are checked.
void CDialStlPartSliceTapered::ResetAllParts()
{
    WaitCursorScope busy;
    ControlsToSettings(false);
    BuildTaperedSlices(m_part);
    FillTree(0);
    Rebuild3D();
    UpdateDisplay(true);
    UpdateControlStates();
    IniBatch ini;
    // Stored under the part's section and not under this dialog's own, since these values are
    // fields of the part.
    const char* section = CPartStlSlice::kSettingsSection;
    ini.WriteDouble(section, "OffsetMoreTaperedMM", m_part.OffsetMoreTaperedMM);
    ini.WriteInt(section, "TipoSychropoints", m_part.TipoSychropoints);
    ini.WriteInt(section, "LimitMaxTaperingAngle", m_part.LimitMaxTaperingAngle);
    ini.WriteDouble(section, "MaxTaperingAngle", m_part.MaxTaperingAngle);
    ini.Commit();
}

std::optional<SliceItemKey> CDialStlPartSliceTapered::KeyOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return std::nullopt;
    // Slice and part index together identify a row, both counted from 0. FillTree stores them with
    // the item, so the visible text is not parsed.
    return SliceItemKey{item->data(0, Qt::UserRole).toInt(), item->data(0, kPartRole).toInt()};
}

std::optional<SliceItemKey> CDialStlPartSliceTapered::SelectedKey() const
{
    return KeyOf(SelectedItem());
}

int CDialStlPartSliceTapered::ItemSlice(const QTreeWidgetItem* item) const
{
    const std::optional<SliceItemKey> key = KeyOf(item);
    return key ? key->slice : -1;
}

std::string CDialStlPartSliceTapered::ItemGroupName(const QTreeWidgetItem* item) const
{
    const std::optional<SliceItemKey> key = KeyOf(item);
    return key ? TaperedSliceGroupName(*key) : std::string();
}

// Gives the saving and cutting functions access to the parts by key. The functions returned hold
// this dialog's pointer, so they must not be kept longer than the dialog. The parts are not
// copied: a pointer obtained here leads straight into the slice's outlines.
TaperedPartSource CDialStlPartSliceTapered::Source()
{
    return {[this](SliceItemKey key) -> CTaperedPart* {
                // Both indexes are checked before use, and a key outside the slices or parts
                // yields null.
                if (key.slice < 0 || key.slice >= m_part.slices.GetSize())
                    return nullptr;
                CParts3D& parts = m_part.slices[key.slice].Outlines().taperedParts;
                return key.part >= 0 && key.part < parts.GetSize() ? parts.GetAt(key.part) : nullptr;
            },
            [this](int slice) {
                return slice >= 0 && slice < m_part.slices.GetSize()
                           ? m_part.slices[slice].Outlines().taperedParts.GetSize()
                           : 0;
            }};
}

// Points into the part's own list, so changes made through it are changes to the model. Null when
// no row is selected or the key no longer fits.
CSliceStl* CDialStlPartSliceTapered::GetSelectedSlice()
{
    const std::optional<SliceItemKey> key = SelectedKey();
    return key && key->slice >= 0 && key->slice < m_part.slices.GetSize() ? &m_part.slices[key->slice] : nullptr;
}

CTaperedPart* CDialStlPartSliceTapered::GetSelectedTaperedPart()
{
    const std::optional<SliceItemKey> key = SelectedKey();
    return key ? Source().part(*key) : nullptr;
}

CSliceStl* CDialStlPartSliceTapered::GetSliceAbove()
{
    const std::optional<SliceItemKey> key = SelectedKey();
    // Slice 3 gets slices[2]. The top slice has none above it and falls back to topReferenceSlice,
    // as does a missing selection, so the result is never null.
    if (key && key->slice > 0 && key->slice < m_part.slices.GetSize())
        return &m_part.slices[key->slice - 1];
    return &m_part.topReferenceSlice;
}

// Keys come in tree order, by slice and then by part. Saving, cutting and the drawing all work
// from this list, so they agree on what is included.
std::vector<SliceItemKey> CDialStlPartSliceTapered::GetCheckedKeys() const
{
    std::vector<SliceItemKey> out;
    for (int row = 0; row < ItemCount(); ++row)
        if (IsRowChecked(row))
            out.push_back(*KeyOf(ItemAt(row)));
    return out;
}

bool CDialStlPartSliceTapered::IsPartChecked(SliceItemKey key) const
{
    // Looks for the row carrying this key. A part without a row counts as unchecked, which is why
    // the tree has to be filled before a scene is built from it.
    for (int row = 0; row < ItemCount(); ++row)
        if (KeyOf(ItemAt(row)) == key)
            return IsRowChecked(row);
    return false;
}

// Builds one row for each part, not for each slice: a slice with two parts appears twice and one
// without parts not at all. Pointers to old items are invalid afterwards, so callers carry the
// selection over as a row number.
void CDialStlPartSliceTapered::FillTree(int rowToSelect)
{
    m_filling = true;
    {
        const QSignalBlocker quiet(Tree());
        Tree()->ClearItems();
        const CUnitOfMeasure& unit = GetUnitOfMeasure();
        for (int s = 0; s < m_part.slices.GetSize(); ++s) {
            CSliceStl& slice = m_part.slices[s];
            CParts3D& parts = slice.Outlines().taperedParts;
            for (int p = 0; p < parts.GetSize(); ++p) {
                // The text counts from 1 while the stored key counts from 0: slice index 0 with
                // part index 1 reads "#1-2". Offset and dz belong to the slice and repeat on each
                // of its rows.
                const std::string text = "#" + std::to_string(s + 1) + "-" + std::to_string(p + 1) +
                                         " - dz: " + unit.FormatWithUnit(slice.ThicknessMM, 2, 3) +
                                         " - z: " + unit.FormatWithUnit(slice.height, 2, 3) +
                                         " - Offset: " + unit.FormatWithUnit(slice.OffsetMoreTaperedLocalMM, 2, 3);
                QTreeWidgetItem* item = Tree()->AddItem(nullptr, QString::fromStdString(text), s, false);
                item->setData(0, kPartRole, p);
                // Each refill checks all rows again, so marks the user had removed are not kept.
                item->setCheckState(0, Qt::Checked);
            }
        }
        SelectRow(rowToSelect);
    }
    // Runs after the blocker has gone out of scope, when the tree's signals are live again.
    FinishFill(rowToSelect);
}

void CDialStlPartSliceTapered::Rebuild3D()
{
    SliceSceneOptions options;
    options.showStl = ShowStl();
    RebuildTaperedSliceScene(Scene(), m_part, options, [this](SliceItemKey key) { return IsPartChecked(key); });
}

// Draws the synchro matching as straight lines between the two sides, first for the outer curves
// and then for the islands, paired by index. The lines go into the preview only; the part itself
// is not changed.
void CDialStlPartSliceTapered::AddJoiningLines(CTaperedPart& part)
{
    const double precision = GetOptions().TollUnits;
    CQVKCurves& curves = Preview2D();
    const auto join = [&](CCurve& a, CCurve& b) {
        const auto& sa = a.GetSyncPoints();
        const auto& sb = b.GetSyncPoints();
        // Point i of one side belongs to point i of the other. With 12 points against 10, the last
        // two have no partner and get no line.
        for (std::size_t i = 0; i < std::min(sa.size(), sb.size()); ++i) {
            const CPoint2D& p = sa[i].point;
            const CPoint2D& q = sb[i].point;
            // Where both points practically coincide, as they do when the two sides match at that
            // spot, the line would have no visible length, so it is left out.
            if (std::hypot(p.x - q.x, p.y - q.y) < precision)
                continue;
            CCurve* line = curves.AddNewCurve(nullptr);
            line->MakeSegment(p, q, CurveKind::Line);
            line->SetColor(kJoiningLineColour);
        }
    };
    CCurve& ref = part.GetReferenceSide();
    CCurve& other = part.GetOtherSide();
    join(ref, other);
    const int islands = std::min(GetIslandCount(ref), GetIslandCount(other));
    for (int k = 0; k < islands; ++k)
        join(*GetIsland(ref, k), *GetIsland(other, k));
}

void CDialStlPartSliceTapered::UpdateDisplay(bool zoom)
{
    // The 2D preview is drawn from nothing each time: first cleared, then given axis lines if a
    // slice is selected and both sides if a part is. With no selection it stays without curves.
    Preview2D().RemoveAllCurves();
    UpdateControlStates();
    CSliceStl* slice = GetSelectedSlice();
    CTaperedPart* part = GetSelectedTaperedPart();
    const bool forced = slice && slice->ForceToUntapered != 0;
    if (slice) {
        AddAxisLines();
        m_localOffset->SetValue(slice->OffsetMoreTaperedLocalMM);
        // The box only mirrors the selected slice's flag here, so its signals are held back while
        // it is set.
        const QSignalBlocker quiet(m_forceUntapered);
        m_forceUntapered->setChecked(forced);
    }
    if (part) {
        Preview2D().InsertCurveCopy(&part->GetStoredSide(0), nullptr, CQVKCurves::kCurrentLayer);
        Preview2D().InsertCurveCopy(&part->GetStoredSide(1), nullptr, CQVKCurves::kCurrentLayer);
        if (m_showLines->isChecked() && !forced)
            AddJoiningLines(*part);
    }
    // A slice forced to untapered has no synchro points to show.
    Viewer()->showPolylinePoints = m_showVertices->isChecked() && !forced ? 1 : 0;
    Viewer()->showSynchroLabels = m_showLabels->isChecked() && !forced ? 1 : 0;
    Viewer()->showArrows = m_showArrows->isChecked() && !forced ? 1 : 0;
    FinishDisplay(zoom);
}

void CDialStlPartSliceTapered::UpdateControlStates()
{
    CSliceStl* slice = GetSelectedSlice();
    // These controls act on the selected row, so without one they are disabled.
    for (int id : {kCheckSameDz, kApplyOffset, kLocalOffset, kForceUntapered, kEditContours})
        Item(id)->setEnabled(slice != nullptr);
    Item(kEditSynchro)->setEnabled(slice != nullptr && slice->ForceToUntapered == 0);
    // Cutting and saving a drawing depend on the check marks and not on the selection, so they
    // stay available with no row selected.
    const bool any = !GetCheckedKeys().empty();
    Item(kCut)->setEnabled(any);
    Item(kSaveDrawing)->setEnabled(any);
}

// Rebuilds one slice after its own settings have changed, using the slice above as its reference.
// The other slices are not rebuilt, which keeps contours edited by hand there.
void CDialStlPartSliceTapered::RebuildSelectedSlice()
{
    CSliceStl* slice = GetSelectedSlice();
    if (!slice)
        return;
    // Read before FillTree, which clears the tree and the selection with it.
    const int row = SelectedRow();
    BuildTapered(m_part, *slice, GetSliceAbove());
    Rebuild3D();
    FillTree(std::min(row, std::max(ItemCount() - 1, 0)));
    UpdateDisplay(true);
}

void CDialStlPartSliceTapered::ApplyAddedOffset()
{
    CSliceStl* slice = GetSelectedSlice();
    if (!slice)
        return;
    // The offset is stored with the slice, so it applies to all parts of that slice and not only
    // to the selected row.
    slice->OffsetMoreTaperedLocalMM = m_localOffset->GetValue();
    RebuildSelectedSlice();
}

void CDialStlPartSliceTapered::ToggleForceUntapered()
{
    CSliceStl* slice = GetSelectedSlice();
    if (!slice)
        return;
    // The flag in the slice is inverted without reading the check box; UpdateDisplay, called at
    // the end of the rebuild, sets the box from the flag.
    slice->ForceToUntapered = slice->ForceToUntapered != 0 ? 0 : 1;
    RebuildSelectedSlice();
}

void CDialStlPartSliceTapered::EditSynchroPoints()
{
    CTaperedPart* part = GetSelectedTaperedPart();
    if (!part)
        return;
    CDialTaperedPart dialog(nullptr);
    // The editor works on a copy. Cancelling drops the copy, and accepting assigns it back over
    // the same part, so its place in the slice stays the same.
    dialog.Part() = *part;
    dialog.SetReturnToCaller(true);
    if (dialog.exec() != QDialog::Accepted)
        return;
    m_modified = true;
    *part = dialog.Part();
    const int row = SelectedRow();
    Rebuild3D();
    FillTree(row);
    UpdateDisplay(true);
}

// The sides are edited in a separate list, and the slice changes only when TakeEditedSides carries
// them back.
void CDialStlPartSliceTapered::EditContours()
{
    CSliceStl* slice = GetSelectedSlice();
    CTaperedPart* part = GetSelectedTaperedPart();
    if (!slice || !part)
        return;
    CQVKCurves sides;
    CollectSidesForEditing(*slice, *part, sides);
    const EditCurvesInCad& edit = EditCurvesInCadPort();
    // Ends without a change both when no editor is installed and when the editor reports that
    // nothing was accepted.
    if (!edit || !edit(this, sides))
        return;
    // Regions may change shape, but their number has to stay the same for the edited curves to be
    // matched with the part again.
    if (!TakeEditedSides(m_part, *slice, *part, sides)) {
        GetReporter().ShowMessage(kEditContoursRefused,
                                  "Error in Parts editing.\nThe Regions can be modified, but not deleted or added.",
                                  MessageType::Error);
        return;
    }
    {
        WaitCursorScope busy;
        // The tree is not refilled: the same parts are still there, so the rows, check marks and
        // selection can stay.
        Rebuild3D();
        UpdateDisplay(true);
    }
    m_modified = true;
    // Another window was in front during the editing, so the dialog brings itself forward again.
    raise();
    activateWindow();
}

std::string CDialStlPartSliceTapered::FileTitle() const
{
    // The name without folder and extension: "jobs/vase.pstls" gives "vase". It is the suggested
    // file prefix and also the title passed on with the cut project.
    return partFilePath.stem().string();
}

int CDialStlPartSliceTapered::SaveCheckedParts(const std::filesystem::path& folder, const std::string& prefix)
{
    WaitCursorScope busy;
    // MakeValidFileName changes its argument in place, so it gets a copy.
    std::string safe = prefix;
    MakeValidFileName(safe);
    return WriteTaperedParts(folder, safe, GetCheckedKeys(), Source());
}

void CDialStlPartSliceTapered::OnSaveParts()
{
    if (GetCheckedKeys().empty())
        return;
    const std::string folderPrompt = "Select a folder for Tapered Parts:";
    // A chooseFolder function, when set, replaces the system dialog; askPrefix below does the same
    // for the name prompt.
    const std::string chosen = chooseFolder
                                   ? chooseFolder(folderPrompt, RememberedFolder())
                                   : QFileDialog::getExistingDirectory(this, QString::fromStdString(folderPrompt),
                                                                       QString::fromStdString(RememberedFolder()))
                                         .toStdString();
    if (chosen.empty())
        return;
    // Joining with an empty path appends the separator, so "out" is remembered as "out/". This
    // happens before the prefix is asked, so the folder is kept even if that prompt is cancelled.
    RememberedFolder() = (std::filesystem::path(chosen) / "").string();
    const std::string prefixPrompt = "Tapered file name prefix:";
    // Optional, so that a cancelled prompt, which saves nothing, can be told from an accepted
    // empty prefix.
    std::optional<std::string> prefix;
    if (askPrefix) {
        prefix = askPrefix(prefixPrompt, FileTitle());
    } else {
        bool ok = false;
        const QString text = QInputDialog::getText(this, windowTitle(), QString::fromStdString(prefixPrompt),
                                                   QLineEdit::Normal, QString::fromStdString(FileTitle()), &ok);
        if (ok)
            prefix = text.toStdString();
    }
    if (prefix)
        SaveCheckedParts(chosen, *prefix);
}

void CDialStlPartSliceTapered::CutCheckedParts()
{
    const std::vector<SliceItemKey> keys = GetCheckedKeys();
    if (keys.empty())
        return;
    CCutParts3DSheet sheet(nullptr);
    // The checked parts go into the sheet's own project first; only then is the sheet shown, or
    // handed to runProject when that is set.
    AddTaperedPartsToProject(sheet.GetProject(), FileTitle(), keys, Source());
    if (runProject)
        runProject(sheet);
    else
        sheet.exec();
}

void CDialStlPartSliceTapered::OnCut()
{
    CutCheckedParts();
}

// Each checked part becomes one grid item made of its bottom and top curves, so the two stay
// together when the items are laid out.
void CDialStlPartSliceTapered::BuildCheckedDrawing(CQVKCurves& out)
{
    std::vector<std::vector<CCurve*>> items;
    for (const SliceItemKey& key : GetCheckedKeys()) {
        if (key.slice < 0 || key.slice >= m_part.slices.GetSize())
            continue;
        CSliceOutlines& o = m_part.slices[key.slice].Outlines();
        std::vector<CCurve*> item;
        // Both lists are read at the part's index. A missing curve is skipped, so an item can hold
        // fewer than two. The pointers lead into the slice's lists and are used only until this
        // function returns.
        for (CQVKCurves* list : {&o.taperedBottom, &o.taperedTop})
            if (CCurve* c = list->GetAt(key.part))
                item.push_back(c);
        items.push_back(std::move(item));
    }
    LayOutInGrid(items, out);
}

void CDialStlPartSliceTapered::reject()
{
    // The flag is set by editing synchro points or contours, the work that a rebuild from the
    // settings would not bring back. Answering no keeps the dialog open.
    if (m_modified &&
        !GetReporter().AskYesNo(kAskClose, "Some Tapered Part has been modified in this dialog.\nClosing this "
                                           "dialog you will lose the new "
                                           "settings.\nSave or cut now the Tapered parts if you want to "
                                           "keep.apply the new sttings.\n\nDo "
                                           "you want really to close and lose your new settings now?"))
        return;
    CSliceCutDialog::reject();
}

void RunStlPartSliceTapered(CPartStlSlice& part, const std::filesystem::path& partFile, QWidget* parent,
                            std::function<void()> markModified)
{
    CDialStlPartSliceTapered dialog(part, parent);
    // Both members are set before exec() because the dialog uses them while running: the path for
    // suggested names, the callback when "Reset All Parts" is pressed. An empty callback is
    // allowed.
    dialog.partFilePath = partFile;
    dialog.markCallerModified = std::move(markModified);
    dialog.exec();
}
