// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/Parts3DViews.h"
#include "cam/parts3d/TaperedPartEditor.h"
#include "cam/hotwire/CDialCutFile.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/OutsidePrograms.h"
#include "mesh/CDati3DView.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniFilePath.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include "ui/cam/CCutParts3DSheet.h"
#include "ui/cam/CDialTaperedArchive.h"
#include "ui/cam/CDialTaperedPart.h"
#include "ui/cam/CutDialogParts.h"
#include "ui/cam/CDialAdvancedPathSettings.h"
#include "ui/cam/CutSettingsDialogs.h"
#include "ui/framework/EditControls.h"
#include "ui/framework/FrameworkBeep.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QTimerEvent>
#include <QUrl>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace fs = std::filesystem;

namespace {

// A path step below this is taken as this.
constexpr double kMinPathStep = 0.1;
// Values closer than this are the same.
constexpr double kSameValue = 1e-7;
// A carriage distance changed by more than this shares the gaps out again.
constexpr double kCarriageDistanceChange = 0.01;
constexpr int kOpenFileError = 63908;
constexpr const char* kOpenFileErrorText = "Impossible to open file ";
constexpr const char* kGCodeFilter = "G-Code file (*.nc)|*.nc|All files (*.*)|*.*||";
constexpr const char* kCutFileFilter = "GMFC cut file (*.cut)|*.cut|All files (*.*)|*.*||";
constexpr const char* kDxfFilter = "DXF file (*.dxf)|*.dxf|All files (*.*)|*.*||";
constexpr const char* kDatFilter = "DAT file (*.dat)|*.dat|All files (*.*)|*.*||";
constexpr const char* kHpglFilter = "Hpgl/PLT file (*.plt)|*.plt|All files (*.*)|*.*||";
constexpr int kCorrectItQuestion = 64500;
constexpr const char* kCorrectItText = "Do you want to correct it?";
constexpr int kTestMessageId = 64911;

template <class W>
W* Named(W* widget, int id)
{
    return NamedCutControl(widget, id);
}

// The viewer only borrows the drawing through a plain pointer. The page owns it and has to clear
// the pointer before the drawing goes, which the page destructors do.
CChildCadViewer* NewPreview(QWidget* parent, CCadDrawing& drawing)
{
    auto* preview = new CChildCadViewer(parent);
    preview->setObjectName("ctl1018");
    preview->setMinimumSize(200, 150);
    preview->showCoordinates = 1;
    preview->showHelpLine = 0;
    preview->drawing = &drawing;
    return preview;
}

QString UnitText()
{
    return QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
}

// The position of the checked button is cast straight to ShownSides, so the order of the buttons
// made by AddViewRadios and the values of the enumeration must stay in step. With nothing checked
// both sides are shown.
ShownSides ViewOf(QRadioButton* const (&view)[3])
{
    for (int i = 0; i < 3; ++i)
        if (view[i]->isChecked())
            return static_cast<ShownSides>(i);
    return ShownSides::Both;
}

// Makes the three view buttons with the ids 1231 to 1233, in the order that ViewOf reads back.
// They react to clicked, which Qt sends for the user's clicks and not for setChecked, so checking
// the third one below draws nothing while the page is still being built, and code that changes the
// view later has to redraw by itself.
void AddViewRadios(QWidget* page, QBoxLayout* layout, QRadioButton* (&view)[3], const std::function<void()>& redraw)
{
    auto* group = new QButtonGroup(page);
    const char* texts[] = {"Show Left side", "Show Right side", "Show Both sides"};
    for (int i = 0; i < 3; ++i) {
        view[i] = Named(new QRadioButton(QObject::tr(texts[i]), page), 1231 + i);
        group->addButton(view[i]);
        layout->addWidget(view[i]);
        QObject::connect(view[i], &QRadioButton::clicked, page, redraw);
    }
    view[2]->setChecked(true);
}

// The preview's drawing emptied, drawn anew by draw, and shown whole.
void Redraw(CCadDrawing& drawing, CChildCadViewer* preview, const std::function<void(CQVKCurves&)>& draw)
{
    // The old curves go before draw adds the new ones, and the extents are worked out again before
    // the zoom, which would otherwise fit the view to the former content. Each page's
    // RedrawPreview runs through here, so none of them needs a wait cursor of its own for drawing.
    WaitCursorScope wait;
    CQVKCurves& curves = *drawing.GetCurves();
    curves.RemoveAllCurves();
    draw(curves);
    curves.RecalcExtents(false);
    preview->ZoomExtents();
}

}  // namespace

// --- page 1 -----------------------------------------------------------------------------------------

CCutParts3DPage1::CCutParts3DPage1(CCutParts3DSheet& sheet)
    : CContextPropertyPage(kTemplateId, tr("Tapered Parts selection and placement")), m_sheet(sheet),
      m_drawing(std::make_unique<CCadDrawing>())
{
    // The drawing takes ownership of the curve list here. Redraw fetches this list with GetCurves
    // and uses it without a null test, so the list has to be attached before the first drawing.
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    outer->addLayout(side);
    m_list = Named(new QTreeWidget(this), 1000);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {QString::fromStdString(TaperedPartText(tapered_msg::kNameColumn)), tr("Original width"), tr("Folder")});
    m_list->setRootIsDecorated(false);
    // Several rows can be selected at once because the changes and the removal work on a whole set
    // of parts; only the two move commands want exactly one row.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    side->addWidget(m_list, 1);

    auto* rows = new QHBoxLayout;
    QPushButton* add = Named(NewCutButton(this, kAddPartsId, tr("Add Parts")), kAddPartsId);
    m_remove = Named(NewCutButton(this, kRemovePartsId, tr("Remove selected Parts")), kRemovePartsId);
    QPushButton* load = Named(NewCutButton(this, 2347, tr("Load a saved cutting project")), 2347);
    rows->addWidget(add);
    rows->addWidget(m_remove);
    rows->addWidget(load);
    side->addLayout(rows);

    // The changes of the selected parts.
    auto* changes = new QGridLayout;
    const auto button = [this](int id, const char* text) { return Named(NewCutButton(this, id, tr(text)), id); };
    QPushButton* rotate = button(kRotateId, "  Rotate selected Parts ->");
    m_rotation = Named(new CEditReal(this), 1755);
    m_rotation->SetValue(0.0, 2);
    QPushButton* scale = button(kScaleId, "       Scale selected Parts ->    1:");
    m_scale = Named(new CEditReal(this), 1823);
    m_scale->SetValue(1.0, 2);
    QPushButton* copies = button(kCopiesId, "Add more copies of selected Parts:");
    m_copies = Named(new CEditIntPositive(this), 1824);
    m_copies->SetValue(1);
    changes->addWidget(rotate, 0, 0);
    changes->addWidget(m_rotation, 0, 1);
    changes->addWidget(scale, 1, 0);
    changes->addWidget(m_scale, 1, 1);
    changes->addWidget(copies, 2, 0);
    changes->addWidget(m_copies, 2, 1);
    const std::pair<int, const char*> sideKindTexts[] = {{kMirrorVerticalId, "Mirror Vert. sel. Parts"},
                                                         {kMirrorHorizontalId, "Mirror Horiz. sel. Parts"},
                                                         {kInvertId, "Invert sel. Parts Sides"},
                                                         {kSwapId, "Swap sel. Parts Sides"}};
    std::vector<QPushButton*> sideButtons;
    for (int i = 0; i < 4; ++i) {
        sideButtons.push_back(button(sideKindTexts[i].first, sideKindTexts[i].second));
        // Two buttons go in each grid row from row 3 on: i = 0 lands in row 3, column 0, and i = 3
        // in row 4, column 1. Rows 5 and later are free for the move buttons.
        changes->addWidget(sideButtons.back(), 3 + i / 2, i % 2);
    }
    m_moveUp = button(kMoveUpId, "Move Up selected");
    m_moveDown = button(kMoveDownId, "Move Down selected");
    changes->addWidget(m_moveUp, 5, 0);
    changes->addWidget(m_moveDown, 5, 1);
    side->addLayout(changes);
    // These buttons need at least one selected part, and UpdateButtons switches them together. A
    // new command on the selection belongs in this list; the move buttons have a stricter rule and
    // are kept apart.
    m_selectionButtons = {rotate, scale, copies, m_remove};
    m_selectionButtons.insert(m_selectionButtons.end(), sideButtons.begin(), sideButtons.end());
    connect(rotate, &QPushButton::clicked, this, [this] { OnTransform(PartTransform::Rotate); });
    connect(scale, &QPushButton::clicked, this, [this] { OnTransform(PartTransform::Scale); });
    // The order has to match sideKindTexts above, since the same index joins a button with its
    // change.
    const PartTransform sideKinds[] = {PartTransform::MirrorVertical, PartTransform::MirrorHorizontal,
                                       PartTransform::InvertSides, PartTransform::SwapSides};
    for (int i = 0; i < 4; ++i)
        connect(sideButtons[i], &QPushButton::clicked, this, [this, kind = sideKinds[i]] { OnTransform(kind); });
    connect(copies, &QPushButton::clicked, this, &CCutParts3DPage1::OnAddCopies);
    connect(m_moveUp, &QPushButton::clicked, this, [this] { OnMove(true); });
    connect(m_moveDown, &QPushButton::clicked, this, [this] { OnMove(false); });

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one row of label, edit and unit, and moves the shared row counter on, so the order of
    // the calls below is the order on screen.
    const auto length = [&](int id, const QString& label, int unitId) {
        auto* edit = Named(new CEditLengthPositive(this), id);
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(Named(new QLabel(UnitText(), this), unitId), row, 2);
        ++row;
        return edit;
    };
    m_border = length(2344, tr("Distance from block border:"), 1299);
    m_between = length(2345, tr("Distance between parts:"), 1300);
    m_blockX = length(1224, tr("Foam block length:"), 1301);
    m_blockY = length(1226, tr("Foam block height:"), 1302);
    m_blockZ = length(1225, tr("Foam block width:"), 1303);
    m_minimalX = length(1237, tr("Minimal length:"), 1304);
    m_minimalY = length(1236, tr("Minimal height:"), 1643);
    // The minimal sizes are results of the placement, written by ApplyPlacements, and not input.
    m_minimalX->setReadOnly(true);
    m_minimalY->setReadOnly(true);
    side->addLayout(grid);

    auto* placements = new QButtonGroup(this);
    // The position in this table is the value kept in m_placementType, not the control id, whose
    // numbers jump from 2343 to 2348. Reordering the rows would change the meaning of stored
    // projects.
    const std::pair<int, const char*> kinds[] = {{2340, "Align to the Bottom Side"},
                                                 {2341, "Align to the Top Side"},
                                                 {2342, "Align to the Horizontal Mean line"},
                                                 {2343, "Align to the Front Side (left in the picture)"},
                                                 {2348, "Align to the Rear Side (right in the picture)"},
                                                 {2349, "Align to the Vertical Mean line"}};
    for (int i = 0; i < 6; ++i) {
        m_placement[i] = Named(new QRadioButton(tr(kinds[i].second), this), kinds[i].first);
        placements->addButton(m_placement[i], i);
        side->addWidget(m_placement[i]);
    }
    m_safe = Named(new QCheckBox(tr("Safe placement"), this), 1141);
    side->addWidget(m_safe);
    QPushButton* apply = Named(NewCutButton(this, 2346, tr("Apply placements")), 2346);
    side->addWidget(apply);
    AddViewRadios(this, side, m_view, [this] { RedrawPreview(); });
    QPushButton* preview3D = Named(NewCutButton(this, kPreview3DId, tr("3D Preview")), kPreview3DId);
    side->addWidget(preview3D);
    // The scene is made from the project and not from the edits, so a value typed here shows in 3D
    // once ApplyPlacements has stored it.
    connect(preview3D, &QPushButton::clicked, this, [this] {
        ShowTaperedScene(this,
                         [this](CDati3DView& scene) { return m_sheet.GetProject().BuildPreviewScene(scene, false); });
    });

    m_preview = NewPreview(this, *m_drawing);
    outer->addWidget(m_preview, 1);

    connect(add, &QPushButton::clicked, this, &CCutParts3DPage1::OnAddParts);
    connect(m_remove, &QPushButton::clicked, this, &CCutParts3DPage1::OnRemoveParts);
    connect(load, &QPushButton::clicked, this, &CCutParts3DPage1::OnLoadProject);
    connect(apply, &QPushButton::clicked, this, [this] {
        ApplyPlacements(true);
        RedrawPreview();
    });
    // The buttons follow each change of the selection, whether the user or the code makes it.
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CCutParts3DPage1::UpdateButtons);
}

// The members are destroyed after this body but before the base class deletes the child widgets.
// Without the reset the viewer would outlive the drawing with a pointer to freed memory.
CCutParts3DPage1::~CCutParts3DPage1()
{
    m_preview->drawing = nullptr;
}

// The order matters: ApplyPlacements writes the controls into the project, so they must hold the
// project's values first. Run the other way round, the blank controls would overwrite the project.
void CCutParts3DPage1::OnInitDialog()
{
    CContextPropertyPage::OnInitDialog();
    LoadValues();
    FillPartList(true);
    ApplyPlacements(false);
    RedrawPreview();
}

void CCutParts3DPage1::LoadValues()
{
    CParts3D& project = m_sheet.GetProject();
    m_border->SetValue(project.m_partToBorder);
    m_between->SetValue(project.m_partToPart);
    m_blockX->SetValue(project.m_blockX);
    m_blockY->SetValue(project.m_blockY);
    m_blockZ->SetValue(project.m_blockZ);
    m_minimalX->SetValue(project.m_minimalX);
    m_minimalY->SetValue(project.m_minimalY);
    // A placement type outside the table is brought to its nearest end, so 9 checks the sixth
    // button. The next ApplyPlacements then stores 5 in the project.
    m_placement[std::clamp(project.m_placementType, 0, 5)]->setChecked(true);
    m_safe->setChecked(project.m_safePlacement != 0);
}

// The rows come in rising order, and a row number is also the index of the part in the project,
// because FillPartList adds the parts in project order.
std::vector<int> CCutParts3DPage1::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

// Rebuilds the list from the project. With reselect the same row numbers are selected again, not
// the same parts, which fits changes that keep the order; callers that reorder or replace the
// parts pass false.
void CCutParts3DPage1::FillPartList(bool reselect)
{
    // The selection has to be taken before clear, which throws the items away.
    const std::vector<int> selected = SelectedRows();
    m_list->clear();
    CParts3D& project = m_sheet.GetProject();
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    for (int i = 0; i < project.GetSize(); ++i) {
        const CTaperedPart& part = *project.GetAt(i);
        const fs::path source(part.m_sourcePath);
        m_list->addTopLevelItem(new QTreeWidgetItem({QString::fromStdString(source.filename().string()),
                                                     QString::fromStdString(unit.FormatWithUnit(part.m_width, 2, 3)),
                                                     QString::fromStdString(source.parent_path().string())}));
    }
    // The list may have become shorter: if rows 1 and 4 were selected and three rows remain, only
    // row 1 is selected again.
    if (reselect)
        for (int row : selected)
            if (row < m_list->topLevelItemCount())
                m_list->topLevelItem(row)->setSelected(true);
    UpdateButtons();
}

// Moving needs exactly one selected row that is not already at the end it moves towards. With
// three parts and row 2 selected, up is on, and down is off because 2 + 1 is not below 3. Without
// a selection all of these buttons are off.
void CCutParts3DPage1::UpdateButtons()
{
    const std::vector<int> rows = SelectedRows();
    for (QPushButton* b : m_selectionButtons)
        b->setEnabled(!rows.empty());
    const bool one = rows.size() == 1;
    m_moveUp->setEnabled(one && rows[0] > 0);
    m_moveDown->setEnabled(one && rows[0] + 1 < m_list->topLevelItemCount());
}

void CCutParts3DPage1::OnTransform(PartTransform kind)
{
    // Only rotating and scaling take a number from the page; the mirror, invert and swap changes
    // pass 0.
    const double value = kind == PartTransform::Rotate  ? m_rotation->GetValue()
                         : kind == PartTransform::Scale ? m_scale->GetValue()
                                                        : 0.0;
    // A scale too small to keep anything changes nothing at all.
    if (!m_sheet.GetProject().TransformParts(SelectedRows(), kind, value))
        return;
    // A changed part may need another place, so the list, the placement and the picture are
    // renewed in this order. The other commands that change the parts end with the same three
    // calls.
    FillPartList(true);
    ApplyPlacements(true);
    RedrawPreview();
}

void CCutParts3DPage1::OnAddCopies()
{
    {
        // The block limits the wait cursor to the copying. The early return leaves the page
        // untouched when no copies were made.
        WaitCursorScope wait;
        if (!m_sheet.GetProject().AddCopies(SelectedRows(), m_copies->GetValue()))
            return;
    }
    FillPartList(true);
    ApplyPlacements(true);
    RedrawPreview();
}

// Moves one part by one place in the project's order and lets the selection follow it, so that
// repeated clicks carry the same part further.
void CCutParts3DPage1::OnMove(bool up)
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    // The buttons are enabled only for a single row, so the first selected row is the one to move.
    const int a = rows[0];
    CParts3D& project = m_sheet.GetProject();
    if (!(up ? project.MovePartUp(a) : project.MovePartDown(a)))
        return;
    // The selection is not restored by row number here, because the old row now holds the
    // neighbour. Moving row 2 up selects row 1 below, where the part has gone.
    FillPartList(false);
    QTreeWidgetItem* item = m_list->topLevelItem(up ? a - 1 : a + 1);
    m_list->setCurrentItem(item);
    item->setSelected(true);
    m_list->scrollToItem(item);
    ApplyPlacements(true);
    RedrawPreview();
}

// Carries the page's values into the project, lets it place the parts and shows what came out.
// Since the controls overwrite the project, they must have been loaded from it beforehand. The
// report flag is passed on to PlaceParts: the automatic placements after opening the page or
// loading a project pass false, and the user's commands pass true.
void CCutParts3DPage1::ApplyPlacements(bool report)
{
    CParts3D& project = m_sheet.GetProject();
    project.m_partToBorder = m_border->GetValue();
    project.m_partToPart = m_between->GetValue();
    project.m_blockX = m_blockX->GetValue();
    project.m_blockY = m_blockY->GetValue();
    project.m_blockZ = m_blockZ->GetValue();
    for (int i = 0; i < 6; ++i)
        if (m_placement[i]->isChecked())
            project.m_placementType = i;
    project.m_safePlacement = m_safe->isChecked() ? 1 : 0;
    project.PlaceParts(report);
    // PlaceParts may have changed the length and height of the block and sets the minimal sizes,
    // so these four are read back. Otherwise the next call would store the old block size again.
    m_blockX->SetValue(project.m_blockX);
    m_blockY->SetValue(project.m_blockY);
    m_minimalX->SetValue(project.m_minimalX);
    m_minimalY->SetValue(project.m_minimalY);
    // Tells page 2 that a path made earlier may no longer fit. The flag is cleared when this page
    // is entered, so it covers the placements made since then.
    m_placementApplied = true;
}

// Draws the project's parts as they are placed. Callers run ApplyPlacements first when parts or
// settings have changed; a click on a view button only needs this call.
void CCutParts3DPage1::RedrawPreview()
{
    Redraw(*m_drawing, m_preview,
           [this](CQVKCurves& curves) { DrawPlacedParts(m_sheet.GetProject(), ViewOf(m_view), curves); });
}

void CCutParts3DPage1::OnSetActive()
{
    m_sheet.SetWizardButtons(false, true, false);
    m_placementApplied = false;
}

// Gathers the widths of the parts in project order and leaves it to ConfirmProjectParts whether
// the wizard may go on.
bool CCutParts3DPage1::OnWizardNext()
{
    std::vector<double> widths;
    CParts3D& project = m_sheet.GetProject();
    for (int i = 0; i < project.GetSize(); ++i)
        widths.push_back(project.GetAt(i)->m_width);
    return ConfirmProjectParts(widths);
}

void CCutParts3DPage1::OnAddParts()
{
    CDialBrowseTaperedParts archive(this);
    archive.SetAddingMode(true);
    if (archive.exec() != QDialog::Accepted)
        return;
    // The wait cursor starts after the archive dialog has closed, so it covers only the reading
    // and the refresh.
    WaitCursorScope wait;
    // The result is not needed here: after a failure the sheet has told the user and taken back
    // what this call added, and the refresh below is right in both cases.
    m_sheet.AddPartsFromFiles(archive.SelectedPaths());
    FillPartList(true);
    ApplyPlacements(true);
    RedrawPreview();
}

void CCutParts3DPage1::OnRemoveParts()
{
    const std::vector<int> rows = SelectedRows();
    // With nothing selected the condition ends before the question is asked.
    if (rows.empty() || !GetReporter().AskYesNo(tapered_msg::kAreYouSure, TaperedPartText(tapered_msg::kAreYouSure)))
        return;
    // The rows of the list serve directly as indexes into the project, which holds because both
    // keep the same order.
    m_sheet.GetProject().RemoveParts(rows);
    FillPartList(true);
    ApplyPlacements(true);
    RedrawPreview();
}

// Reads a saved project into the one the whole sheet shares, so the other pages work with it from
// then on.
void CCutParts3DPage1::OnLoadProject()
{
    const fs::path proposed = GetDocumentsFolder() / (std::string("*") + CParts3D::kFileExtension);
    const std::string chosen =
        GetReporter().ChooseFileToOpen(proposed.string(), TaperedPartText(tapered_msg::kProjectFileFilter));
    // A project that does not read leaves the page as it was.
    if (chosen.empty() || !m_sheet.GetProject().ReadFile(chosen))
        return;
    // The controls must take the new project's values before ApplyPlacements stores them, or the
    // former page's values would overwrite what was just read. The selection is dropped because
    // its rows belonged to the parts of the previous project.
    LoadValues();
    FillPartList(false);
    ApplyPlacements(false);
    RedrawPreview();
}

// --- page 2 -----------------------------------------------------------------------------------------

CCutParts3DPage2::CCutParts3DPage2(CCutParts3DSheet& sheet)
    : CContextPropertyPage(kTemplateId, tr("Cutting Path creation")), m_sheet(sheet),
      m_drawing(std::make_unique<CCadDrawing>())
{
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    outer->addLayout(side);
    // The kerf choice and the path choice below have button groups of their own. Radio buttons
    // with the same parent would otherwise exclude each other, and choosing a path would clear the
    // kerf choice.
    auto* kerfs = new QButtonGroup(this);
    m_kerfSpeed =
        Named(new QRadioButton(tr("Apply a Kerf value calculated for the different right/left speed"), this), 1236);
    m_kerfLengths = Named(new QRadioButton(tr("Apply Kerf values for longer/shorter paths:"), this), 1239);
    kerfs->addButton(m_kerfSpeed);
    kerfs->addButton(m_kerfLengths);
    auto* grid = new QGridLayout;
    int row = 0;
    // Adds a row of label, edit and unit at the shared row counter. The wide rows in between
    // advance the same counter by hand, so both kinds of rows keep their order.
    const auto line = [&](QWidget* label, QWidget* edit, int unitId) {
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        if (unitId)
            grid->addWidget(Named(new QLabel(UnitText(), this), unitId), row, 2);
        ++row;
    };
    const auto text = [this](const QString& t) { return new QLabel(t, this); };
    grid->addWidget(m_kerfSpeed, row++, 0, 1, 3);
    m_meanKerf = Named(new CEditLengthPositive(this), 1237);
    line(text(tr("Mean kerf = ")), m_meanKerf, 1299);
    m_wire = Named(new CEditLengthPositive(this), 1238);
    line(text(tr("Hot wire diameter = ")), m_wire, 1300);
    grid->addWidget(m_kerfLengths, row++, 0, 1, 3);
    m_longerKerf = Named(new CEditLengthPositive(this), 1240);
    line(text(tr("Longer path kerf = ")), m_longerKerf, 1301);
    m_shorterKerf = Named(new CEditLengthPositive(this), 1241);
    line(text(tr("Shorter path kerf = ")), m_shorterKerf, 1302);
    m_outerClockwise = Named(new QCheckBox(tr("Externals clockwise"), this), 1144);
    m_islandClockwise = Named(new QCheckBox(tr("Islands clockwise"), this), 1145);
    grid->addWidget(m_outerClockwise, row++, 0, 1, 3);
    grid->addWidget(m_islandClockwise, row++, 0, 1, 3);
    auto* paths = new QButtonGroup(this);
    m_internalPath = Named(new QRadioButton(tr("Internal connecting Path"), this), 2348);
    m_externalPath = Named(new QRadioButton(tr("External connecting  Path"), this), 2349);
    paths->addButton(m_internalPath);
    paths->addButton(m_externalPath);
    grid->addWidget(m_internalPath, row++, 0, 1, 3);
    grid->addWidget(m_externalPath, row++, 0, 1, 3);
    m_homeX = Named(new CEditLength(this), 2248);
    m_homeY = Named(new CEditLength(this), 2249);
    auto* home = new QHBoxLayout;
    home->addWidget(m_homeX);
    home->addWidget(m_homeY);
    grid->addWidget(text(tr("Home (X,Y):")), row, 0);
    grid->addLayout(home, row, 1);
    grid->addWidget(Named(new QLabel(UnitText(), this), 1303), row++, 2);
    m_safe = Named(new CEditLengthPositive(this), 1242);
    line(text(tr("Safe distance from material :")), m_safe, 1304);
    m_step = Named(new CEditLengthPositive(this), 1243);
    line(text(tr("Max length of a Path step:")), m_step, 1305);
    side->addLayout(grid);
    m_reference = Named(new QComboBox(this), 2352);
    // The position in the box is the side number stored in m_activeSide: 0 for left, 1 for right.
    m_reference->addItems(
        {tr("Use Left side as a reference for Path creation"), tr("Use Right side as a reference for Path creation")});
    side->addWidget(m_reference);
    QPushButton* create = Named(NewCutButton(this, 2250, tr("Create cut Path")), 2250);
    side->addWidget(create);
    auto* editRow = new QHBoxLayout;
    m_editMode = Named(new QCheckBox(tr("Edit Mode"), this), kEditModeId);
    m_undo = Named(NewCutButton(this, kUndoId, tr("Undo")), kUndoId);
    m_redo = Named(NewCutButton(this, kRedoId, tr("Redo")), kRedoId);
    editRow->addWidget(m_editMode);
    editRow->addWidget(m_undo);
    editRow->addWidget(m_redo);
    side->addLayout(editRow);
    // The handler hangs on clicked, so it runs for the user's clicks only. Other code that needs
    // its effect calls OnEditMode directly.
    connect(m_editMode, &QCheckBox::clicked, this, &CCutParts3DPage2::OnEditMode);
    connect(m_undo, &QPushButton::clicked, this, [this] { OnUndoRedo(false); });
    connect(m_redo, &QPushButton::clicked, this, [this] { OnUndoRedo(true); });
    AddViewRadios(this, side, m_view, [this] { RedrawPreview(); });
    QPushButton* preview3D = Named(NewCutButton(this, kPreview3DId, tr("3D Preview")), kPreview3DId);
    side->addWidget(preview3D);
    connect(preview3D, &QPushButton::clicked, this, [this] {
        RedrawPreview();
        ShowTaperedScene(this,
                         [this](CDati3DView& scene) { return m_sheet.GetProject().BuildPreviewScene(scene, true); });
    });
    side->addStretch(1);

    // RedrawPreview fills this list together with m_markerIds; one index stands for the same
    // marker in both.
    m_markers = std::make_unique<std::vector<PathMarker>>();
    m_preview = new CChildCadViewer5(this);
    m_preview->setObjectName("ctl1018");
    m_preview->setMinimumSize(200, 150);
    m_preview->showCoordinates = 1;
    m_preview->showHelpLine = 0;
    m_preview->drawing = m_drawing.get();
    // The two callbacks are the two halves of a drag. OnMarkerPicked prepares the rubber band and
    // the snap points for the chosen marker, and OnMarkerMoved applies the target point, using the
    // snap points the first half left in the viewer.
    m_preview->onDone = [this] { OnMarkerPicked(); };
    m_preview->onPicked = [this] { OnMarkerMoved(); };
    outer->addWidget(m_preview, 1);

    connect(create, &QPushButton::clicked, this, &CCutParts3DPage2::OnCreatePath);
    // Each of these choices decides which edits count, so a click on one only has to switch the
    // edits on and off. Nothing is stored until StoreValues runs.
    for (QRadioButton* b : {m_kerfSpeed, m_kerfLengths, m_internalPath, m_externalPath})
        connect(b, &QRadioButton::clicked, this, &CCutParts3DPage2::UpdateControls);
}

// As on page 1, the viewer must let go of the drawing before the drawing is destroyed.
CCutParts3DPage2::~CCutParts3DPage2()
{
    m_preview->drawing = nullptr;
}

void CCutParts3DPage2::OnInitDialog()
{
    CContextPropertyPage::OnInitDialog();
    LoadValues();
    RedrawPreview();
}

// Shows the project's values. The two choices test for 1 only, so any other stored number falls
// back to the speed kerf and the internal path.
void CCutParts3DPage2::LoadValues()
{
    CParts3D& project = m_sheet.GetProject();
    (project.m_kerf.type == 1 ? m_kerfLengths : m_kerfSpeed)->setChecked(true);
    m_meanKerf->SetValue(project.m_kerf.mean);
    m_wire->SetValue(project.m_kerf.wire);
    m_longerKerf->SetValue(project.m_kerf.longer);
    m_shorterKerf->SetValue(project.m_kerf.shorter);
    m_outerClockwise->setChecked(project.m_outerClockwise != 0);
    m_islandClockwise->setChecked(project.m_islandClockwise != 0);
    (project.m_pathType == 1 ? m_externalPath : m_internalPath)->setChecked(true);
    m_homeX->SetValue(project.m_home.x);
    m_homeY->SetValue(project.m_home.y);
    m_safe->SetValue(project.m_safeDistance);
    m_step->SetValue(project.m_pathStep);
    // Values other than 1 select the left side, so the box always has a valid choice that
    // StoreValues can write back.
    m_reference->setCurrentIndex(project.m_activeSide == 1 ? 1 : 0);
    UpdateControls();
}

// The counterpart of LoadValues. It has to run before the project computes with these settings,
// because typing in the edits alone does not change the project.
void CCutParts3DPage2::StoreValues()
{
    CParts3D& project = m_sheet.GetProject();
    project.m_kerf.type = m_kerfLengths->isChecked() ? 1 : 0;
    project.m_kerf.mean = m_meanKerf->GetValue();
    project.m_kerf.wire = m_wire->GetValue();
    project.m_kerf.longer = m_longerKerf->GetValue();
    project.m_kerf.shorter = m_shorterKerf->GetValue();
    project.m_outerClockwise = m_outerClockwise->isChecked() ? 1 : 0;
    project.m_islandClockwise = m_islandClockwise->isChecked() ? 1 : 0;
    project.m_pathType = m_externalPath->isChecked() ? 1 : 0;
    project.m_home = CPoint2D(m_homeX->GetValue(), m_homeY->GetValue(), 1);
    project.m_safeDistance = m_safe->GetValue();
    // A typed step of 0.02 is stored as 0.1. The edit keeps showing the typed value until
    // LoadValues runs again.
    project.m_pathStep = std::max(m_step->GetValue(), kMinPathStep);
    project.m_activeSide = m_reference->currentIndex();
}

// The mean kerf and wire diameter belong to the speed choice, the longer and shorter kerfs to the
// other one. The home point is used with the internal path and the safe distance with the external
// one. Undo and Redo follow the history of the paths, so this has to be called after each change
// to it.
void CCutParts3DPage2::UpdateControls()
{
    const bool bySpeed = m_kerfSpeed->isChecked();
    m_meanKerf->setEnabled(bySpeed);
    m_wire->setEnabled(bySpeed);
    m_longerKerf->setEnabled(!bySpeed);
    m_shorterKerf->setEnabled(!bySpeed);
    const bool internal = m_internalPath->isChecked();
    m_homeX->setEnabled(internal);
    m_homeY->setEnabled(internal);
    m_safe->setEnabled(!internal);
    const CTaperedPathArray& paths = m_sheet.GetProject().GetPaths();
    m_undo->setEnabled(paths.CanUndo());
    m_redo->setEnabled(paths.CanRedo());
}

void CCutParts3DPage2::RedrawPreview()
{
    // The parts are drawn first, then the path lines of the shown sides, and the markers last.
    // Side 0 is the reference side and is left out only in the view of the other side; side 1 is
    // left out only in the view of the reference side, so the view of both draws both.
    Redraw(*m_drawing, m_preview, [this](CQVKCurves& curves) {
        CParts3D& project = m_sheet.GetProject();
        const ShownSides view = ViewOf(m_view);
        DrawPlacedParts(project, view, curves);
        if (project.GetSize() > 0) {
            if (view != ShownSides::Other)
                DrawPathLines(project, 0, curves);
            if (view != ShownSides::Reference)
                DrawPathLines(project, 1, curves);
        }
        // The lists are emptied even when edit mode is off, so no marker can be found for an
        // entity that is no longer in the drawing.
        m_markers->clear();
        m_markerIds.clear();
        if (m_editMode->isChecked()) {
            *m_markers = project.CollectPathMarkers();
            // The returned ids have to stand in the order of the markers, since MarkerOfEntity
            // uses the index of the id to find the marker.
            m_markerIds = DrawPathMarkers(*m_markers, curves);
        }
    });
}

const std::vector<PathMarker>& CCutParts3DPage2::Markers() const
{
    return *m_markers;
}

// Finds the marker whose drawn entity has this id, or null for an entity that is no marker. The
// pointer leads into m_markers and holds only until the next RedrawPreview fills that list anew.
const PathMarker* CCutParts3DPage2::MarkerOfEntity(int32_t id) const
{
    for (std::size_t i = 0; i < m_markerIds.size(); ++i)
        if (m_markerIds[i] == id)
            return &(*m_markers)[i];
    return nullptr;
}

// Brings the viewer, the view buttons, the picture and the commands in line with the check box. It
// also serves as the common refresh after a moved marker, after undo and redo and after Escape,
// when the check box itself has not changed.
void CCutParts3DPage2::OnEditMode()
{
    const bool on = m_editMode->isChecked();
    m_preview->pointMoveMode = on ? 1 : 0;
    m_preview->ResetPointMove();
    // Editing works on the side chosen as the reference, so that side is put in view and the view
    // buttons are locked. When edit mode ends the buttons are released, but the view stays on that
    // side.
    if (on)
        m_view[m_reference->currentIndex() == 1 ? 1 : 0]->setChecked(true);
    for (QRadioButton* r : m_view)
        r->setEnabled(!on);
    RedrawPreview();
    // The change is painted at once instead of at the next turn of the event loop.
    m_preview->repaint();
    UpdateControls();
}

// Prepares a drag of the marker under the cursor. True means that the marker belongs to a path and
// the snap points are ready; false is also the answer for the home marker, which has a negative
// path number and gets no snap points, though its rubber band is set.
bool CCutParts3DPage2::OnMarkerPicked()
{
    CTaperedPathArray& paths = m_sheet.GetProject().GetPaths();
    const PathMarker* marker = MarkerOfEntity(m_preview->pickedId);
    if (!marker)
        return false;
    // The rubber band runs from the far end of the connection.
    m_preview->pickedRefPoint = marker->otherEnd;
    if (marker->path < 0 || marker->path >= paths.GetSize())
        return false;
    // The points of an earlier pick are removed first, so the marker can only snap to points of
    // its own region. OnMarkerMoved passes the same list on to the path.
    m_preview->snapList.RemoveAll();
    paths.GetAt(marker->path)->GetRegionPoints(marker->region, m_preview->snapList);
    m_preview->Redraw();
    return true;
}

// Ends a drag. A negative path number means the home marker, whose new place goes into the
// project's settings; other markers move the entry point of their path. The early returns leave
// the page and the drag state as they are.
bool CCutParts3DPage2::OnMarkerMoved()
{
    CParts3D& project = m_sheet.GetProject();
    CTaperedPathArray& paths = project.GetPaths();
    const PathMarker* marker = MarkerOfEntity(m_preview->pickedId);
    if (!marker)
        return false;
    const CPoint2D to = m_preview->pickedTo;
    if (marker->path < 0) {
        // The edits are stored before the home point is moved, because LoadValues below refreshes
        // all of them and would otherwise lose what was typed and not yet stored.
        StoreValues();
        if (!project.MoveHomeMarker(to))
            return false;
        LoadValues();
    } else {
        if (marker->path >= paths.GetSize())
            return false;
        // The undo step is recorded only after a move that worked. A refused move sounds a beep
        // and adds nothing to the history, so Undo never has an empty step from it.
        if (paths.GetAt(marker->path)
                ->MoveEntryPoint(m_preview->pickedFrom, to, m_preview->snapList, project.m_pathStep, project.m_pathType,
                                 project.m_placementType))
            project.PushPathUndo();
        else
            FrameworkBeep();
    }
    m_preview->ResetPointMove();
    // This redraws and so rebuilds the marker list. The marker pointer taken above is no longer
    // valid from here on.
    OnEditMode();
    return true;
}

void CCutParts3DPage2::OnUndoRedo(bool redo)
{
    CTaperedPathArray& paths = m_sheet.GetProject().GetPaths();
    // The test repeats what the disabled buttons already ensure, so a direct call with an empty
    // history does nothing.
    if (redo ? !paths.CanRedo() : !paths.CanUndo())
        return;
    if (redo)
        paths.Redo();
    else
        paths.Undo();
    // The edit state is applied again because the markers have to be collected from the restored
    // paths, and the Undo and Redo buttons need their new state.
    OnEditMode();
}

void CCutParts3DPage2::keyPressEvent(QKeyEvent* event)
{
    // Escape drops the marker being dragged; the page stays.
    if (event->key() == Qt::Key_Escape) {
        m_preview->ResetPointMove();
        OnEditMode();
        // Accepting the key keeps it from travelling on to the sheet, where Escape would close the
        // dialog.
        event->accept();
        return;
    }
    CContextPropertyPage::keyPressEvent(event);
}

void CCutParts3DPage2::OnCreatePath()
{
    // The project builds the path from its own fields, so the controls have to be stored first.
    StoreValues();
    // When the path cannot be made the list is emptied, so no path for older settings remains, and
    // OnWizardNext then holds the user on this page.
    CParts3D& project = m_sheet.GetProject();
    // The project says itself why it failed.
    if (!project.CreateCuttingPath())
        project.GetPaths().RemoveAll();
    // In edit mode the view must follow the reference side, which may have been changed in the box
    // since the mode was switched on.
    if (m_editMode->isChecked())
        m_view[m_reference->currentIndex() == 1 ? 1 : 0]->setChecked(true);
    RedrawPreview();
    UpdateControls();
}

void CCutParts3DPage2::OnSetActive()
{
    // The page can be left in both directions, but Next still goes through OnWizardNext, which
    // asks for a path.
    m_sheet.SetWizardButtons(true, true, false);
    // The grips stand for path points here, not for numbered vertices.
    m_vertexNumbers.Hide();
    // Parts placed again since the last visit: the old path no longer fits them.
    if (m_sheet.LastDirection() == 1 && m_sheet.Page1()->PlacementApplied()) {
        m_sheet.GetProject().GetPaths().RemoveAll();
        RedrawPreview();
    }
    LoadValues();
    // LoadValues has already done this for the edits; the call also covers the history buttons
    // after the paths were removed above.
    UpdateControls();
}

// ShowPage calls this before it leaves the page. It ends a drag that is still open and shows the
// vertex numbers again, the counterpart of the Hide in OnSetActive.
void CCutParts3DPage2::OnKillActive()
{
    m_preview->ResetPointMove();
    m_vertexNumbers.Show();
}

// The following pages all work on the paths, so without at least one the user is told and stays
// here.
bool CCutParts3DPage2::OnWizardNext()
{
    if (m_sheet.GetProject().GetPaths().GetSize() > 0)
        return true;
    GetReporter().ShowMessage(tapered_msg::kNoCuttingPath, TaperedPartText(tapered_msg::kNoCuttingPath),
                              MessageType::Information);
    return false;
}

// --- the grid page ---------------------------------------------------------------------------------

CCutParts3DPageGrid::CCutParts3DPageGrid(CCutParts3DSheet& sheet)
    : CContextPropertyPage(kTemplateId, tr("Optional: Create a Grid cut of multiple instances of selected parts")),
      m_sheet(sheet), m_drawing(std::make_unique<CCadDrawing>())
{
    // As on the other pages, the drawing owns the curves that Redraw empties and fills again.
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    outer->addLayout(side);
    m_gridOn = Named(
        new QCheckBox(tr("Create a Grid cut of multiple instances of parts arranged in previous page"), this), 1026);
    side->addWidget(m_gridOn);
    auto* grid = new QGridLayout;
    int row = 0;
    // A unit id of 0 leaves the unit column empty. The needed sizes use this because their text
    // already contains the unit, and the counts of rows and columns have none.
    const auto line = [&](const QString& label, QWidget* edit, int unitId) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(edit, row, 1);
        if (unitId)
            grid->addWidget(Named(new QLabel(UnitText(), this), unitId), row, 2);
        ++row;
    };
    m_blockX = Named(new CEditLengthPositive(this), 2262);
    line(tr("Width (X) :"), m_blockX, 1299);
    m_blockY = Named(new CEditLengthPositive(this), 2251);
    line(tr("Height (Y) :"), m_blockY, 1300);
    m_neededX = Named(new QLabel(this), 1169);
    line(tr("Min. Width ="), m_neededX, 0);
    m_neededY = Named(new QLabel(this), 1168);
    line(tr("Min. Height ="), m_neededY, 0);
    m_columns = Named(new CEditIntPositive(this), 1023);
    line(tr("Number of Columns:"), m_columns, 0);
    m_rows = Named(new CEditIntPositive(this), 1022);
    line(tr("Number of Rows:"), m_rows, 0);
    m_spaceX = Named(new CEditLengthPositive(this), 2249);
    line(tr("Min. Columns space:"), m_spaceX, 1301);
    m_spaceY = Named(new CEditLengthPositive(this), 2248);
    line(tr("Min. Rows space:"), m_spaceY, 1302);
    m_safe = Named(new CEditLengthPositive(this), 2254);
    line(tr("Safe distance from block sides:"), m_safe, 1303);
    side->addLayout(grid);
    m_backHome = Named(new QCheckBox(tr("Back to Block Roof when finished"), this), 1020);
    side->addWidget(m_backHome);
    QPushButton* apply =
        Named(NewCutButton(this, kApplyGridId, tr("Apply all these settings to the Grid")), kApplyGridId);
    side->addWidget(apply);
    AddViewRadios(this, side, m_view, [this] { RedrawPreview(); });
    side->addStretch(1);
    m_preview = NewPreview(this, *m_drawing);
    outer->addWidget(m_preview, 1);

    connect(apply, &QPushButton::clicked, this, &CCutParts3DPageGrid::ApplyGrid);
    // Switching the grid on or off takes effect at once: the edits are enabled or disabled, and
    // the grid is computed again with the new state.
    connect(m_gridOn, &QCheckBox::clicked, this, [this] {
        UpdateControls();
        ApplyGrid();
    });
}

// The viewer's borrowed pointer is cleared while the drawing still exists, for the reason given at
// page 1.
CCutParts3DPageGrid::~CCutParts3DPageGrid()
{
    m_preview->drawing = nullptr;
}

void CCutParts3DPageGrid::LoadValues()
{
    CParts3D& project = m_sheet.GetProject();
    m_gridOn->setChecked(project.m_gridOn != 0);
    m_backHome->setChecked(project.m_gridBackToHome != 0);
    m_blockX->SetValue(project.m_gridBlockX);
    m_blockY->SetValue(project.m_gridBlockY);
    m_columns->SetValue(project.m_gridColumns);
    m_rows->SetValue(project.m_gridRows);
    m_spaceX->SetValue(project.m_gridSpacingX);
    m_spaceY->SetValue(project.m_gridSpacingY);
    // The safe distance is the same project field that page 2 shows. A value set on one page
    // appears on the other when that page is entered.
    m_safe->SetValue(project.m_safeDistance);
}

void CCutParts3DPageGrid::StoreValues()
{
    CParts3D& project = m_sheet.GetProject();
    project.m_gridOn = m_gridOn->isChecked() ? 1 : 0;
    project.m_gridBackToHome = m_backHome->isChecked() ? 1 : 0;
    project.m_gridBlockX = m_blockX->GetValue();
    project.m_gridBlockY = m_blockY->GetValue();
    // Rows and columns are at least 1: a typed 0 becomes 1, and ApplyGrid shows the corrected
    // number when it loads the values again.
    project.m_gridColumns = std::max(1, m_columns->GetValue());
    project.m_gridRows = std::max(1, m_rows->GetValue());
    project.m_gridSpacingX = m_spaceX->GetValue();
    project.m_gridSpacingY = m_spaceY->GetValue();
    project.m_safeDistance = m_safe->GetValue();
}

// Without a grid the sizes, counts and distances have no use and are greyed out. The check box
// itself, the Apply button and the view buttons stay usable.
void CCutParts3DPageGrid::UpdateControls()
{
    const bool on = m_gridOn->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_blockX, m_blockY, m_columns, m_rows, m_spaceX, m_spaceY, m_safe, m_backHome})
        w->setEnabled(on);
}

// Stores the edits, computes the grid, draws it and loads the values back, so that whatever
// storing or computing has changed becomes visible. Since it begins by storing, the controls must
// have been loaded once before the first call.
void CCutParts3DPageGrid::ApplyGrid()
{
    WaitCursorScope wait;
    StoreValues();
    // The grid is laid out with the block at the machine's zero.
    m_sheet.GetProject().ComputeGrid();
    RedrawPreview();
    LoadValues();
}

void CCutParts3DPageGrid::RedrawPreview()
{
    // The computed flag goes along to the drawing, which so knows whether a grid has been worked
    // out on this page yet.
    CParts3D& project = m_sheet.GetProject();
    Redraw(*m_drawing, m_preview,
           [&](CQVKCurves& curves) { DrawGridView(project, ViewOf(m_view), m_computed, curves); });
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    // The needed sizes are read from the project at each redraw, so they show the result of the
    // latest ComputeGrid.
    m_neededX->setText(QString::fromStdString(unit.FormatWithUnit(project.m_gridNeededX, 0, 2)));
    m_neededY->setText(QString::fromStdString(unit.FormatWithUnit(project.m_gridNeededY, 0, 2)));
}

// The full computation on entering the page. ApplyGrid already draws once, but on the first visit
// the computed flag is still false at that moment; it is set afterwards and the picture drawn
// again with it.
void CCutParts3DPageGrid::ComputeNow()
{
    WaitCursorScope wait;
    ApplyGrid();
    UpdateControls();
    m_computed = true;
    RedrawPreview();
}

void CCutParts3DPageGrid::OnSetActive()
{
    m_sheet.SetWizardButtons(true, true, false);
    // The controls take the project's values before any computation, because ApplyGrid writes them
    // back.
    LoadValues();
    if (m_sheet.GetProject().IsGridOn()) {
        // A grid takes a while: the page shows before it is computed.
        if (m_timer == 0)
            m_timer = startTimer(kDelayedGridMs);
        // The computation is left to timerEvent. The handle tested above keeps a second visit from
        // starting another timer while one is still waiting.
        return;
    }
    ComputeNow();
}

// Runs the delayed computation once. Timers that are not this page's own go to the base class.
void CCutParts3DPageGrid::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer) {
        CContextPropertyPage::timerEvent(event);
        return;
    }
    // A Qt timer repeats until it is killed. It is stopped and its handle cleared before the long
    // computation, so it fires only once and the next visit can start a new one.
    killTimer(m_timer);
    m_timer = 0;
    ComputeNow();
}

// --- page 3: the block between the towers -----------------------------------------------------------

CCutParts3DPage3::CCutParts3DPage3(CCutParts3DSheet& sheet)
    : CContextPropertyPage(kTemplateId, tr("Foam block placement and setting")), m_sheet(sheet),
      m_drawing(std::make_unique<CCadDrawing>())
{
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    outer->addLayout(side);
    auto* grid = new QGridLayout;
    int row = 0;
    const char* machineTexts[] = {
        "Right/Left carriages distance :", "Max Horizontal carriage run :", "Max Vertical carriage run :"};
    // The three labels get the ids 2015 to 2017, and ShowMachineValues fills them in this same
    // order: distance, horizontal run, vertical run.
    for (int i = 0; i < 3; ++i) {
        m_machine[i] = Named(new QLabel(this), 2015 + i);
        m_machine[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(new QLabel(tr(machineTexts[i]), this), row, 0);
        grid->addWidget(m_machine[i], row++, 1, 1, 2);
    }
    QPushButton* settings =
        Named(NewCutButton(this, kMachineSettingsId, tr("Modify these settings")), kMachineSettingsId);
    grid->addWidget(settings, row++, 0, 1, 3);
    const auto line = [&](const QString& label, QWidget* edit, int unitId) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(Named(new QLabel(UnitText(), this), unitId), row, 2);
        ++row;
    };
    m_leftGap = Named(new CEditLengthPositive(this), 1660);
    line(tr("Left :"), m_leftGap, 1302);
    m_rightGap = Named(new CEditLengthPositive(this), 1661);
    line(tr("Right :"), m_rightGap, 1303);
    m_offsetX = Named(new CEditLengthPositive(this), 1662);
    line(tr("Offset X (OX) :"), m_offsetX, 1304);
    m_offsetY = Named(new CEditLength(this), 1663);
    line(tr("Offset Y (OY) : "), m_offsetY, 1305);
    side->addLayout(grid);
    QPushButton* optimize = Named(NewCutButton(this, kOptimizeId, tr("<- Optimize X and Y placement")), kOptimizeId);
    side->addWidget(optimize);
    auto* views = new QButtonGroup(this);
    m_top = Named(new QRadioButton(tr("Top View of foam block placement"), this), 2278);
    m_side = Named(new QRadioButton(tr("Side View of foam block placement"), this), 1239);
    views->addButton(m_top);
    views->addButton(m_side);
    m_top->setChecked(true);
    side->addWidget(m_top);
    side->addWidget(m_side);
    const char* shownTexts[] = {"Show Left side", "Show Right side", "Show real Left carriage Paths",
                                "Show real Right carriage Paths"};
    for (int i = 0; i < 4; ++i) {
        m_shown[i] = Named(new QCheckBox(tr(shownTexts[i]), this), 1240 + i);
        // At the start only the left side is shown in the side view; the other three layers are
        // added by the user.
        m_shown[i]->setChecked(i == 0);
        side->addWidget(m_shown[i]);
        connect(m_shown[i], &QCheckBox::clicked, this, [this] {
            RedrawPreview();
            // Painting at once shows the changed layer without waiting for the event loop.
            m_preview->repaint();
        });
    }
    QPushButton* update = Named(NewCutButton(this, kUpdatePreviewId, tr("Update Preview")), kUpdatePreviewId);
    QPushButton* test = Named(NewCutButton(this, kTestLimitsId, tr("Test Path limits")), kTestLimitsId);
    QPushButton* simulation =
        Named(NewCutButton(this, kSimulationId, tr("Start 3D cutting simulation")), kSimulationId);
    side->addWidget(update);
    side->addWidget(test);
    side->addWidget(simulation);
    side->addStretch(1);
    m_preview = NewPreview(this, *m_drawing);
    outer->addWidget(m_preview, 1);

    // Changing between top and side view also changes whether the four layer boxes have an effect,
    // so the controls are updated before the drawing.
    for (QRadioButton* b : {m_top, m_side})
        connect(b, &QRadioButton::clicked, this, [this] {
            UpdateControls();
            RedrawPreview();
        });
    connect(settings, &QPushButton::clicked, this, &CCutParts3DPage3::OnMachineSettings);
    connect(optimize, &QPushButton::clicked, this, &CCutParts3DPage3::OnOptimize);
    connect(update, &QPushButton::clicked, this, &CCutParts3DPage3::UpdatePreview);
    connect(test, &QPushButton::clicked, this, &CCutParts3DPage3::OnTestLimits);
    connect(simulation, &QPushButton::clicked, this, &CCutParts3DPage3::OnSimulation);
    // Qt sends textEdited for typing and not for a text set by code, so only the user's changes
    // start the exchange between the two gaps.
    connect(m_leftGap, &QLineEdit::textEdited, this, [this] { OnGapEdited(true); });
    connect(m_rightGap, &QLineEdit::textEdited, this, [this] { OnGapEdited(false); });
}

// Clears the viewer's pointer before the drawing it borrows is destroyed with the members.
CCutParts3DPage3::~CCutParts3DPage3()
{
    m_preview->drawing = nullptr;
}

// The gap handler is kept quiet while the edits are filled, since setting one gap must not make it
// recompute the other from half loaded values.
void CCutParts3DPage3::LoadValues()
{
    m_gapsReact = false;
    CParts3D& project = m_sheet.GetProject();
    m_leftGap->SetValue(project.m_leftGap);
    m_rightGap->SetValue(project.m_rightGap);
    m_offsetX->SetValue(project.m_blockOffsetX);
    m_offsetY->SetValue(project.m_blockOffsetY);
    m_gapsReact = true;
}

// The edits go into the project as they stand, without the balancing that SetLeftGap and
// SetRightGap do while a gap is typed.
void CCutParts3DPage3::StoreValues()
{
    CParts3D& project = m_sheet.GetProject();
    project.m_leftGap = m_leftGap->GetValue();
    project.m_rightGap = m_rightGap->GetValue();
    project.m_blockOffsetX = m_offsetX->GetValue();
    project.m_blockOffsetY = m_offsetY->GetValue();
}

void CCutParts3DPage3::ShowMachineValues()
{
    CParts3D& project = m_sheet.GetProject();
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    // The project keeps these in millimetres. They are converted to the user's unit for display
    // only and are changed through OnMachineSettings.
    const double values[] = {project.m_carriageDistance, project.m_carriageRunX, project.m_carriageRunY};
    for (int i = 0; i < 3; ++i)
        m_machine[i]->setText(QString::asprintf("%.3lf %s", unit.FromMM(values[i]), unit.GetUnitAbbrev().c_str()));
}

void CCutParts3DPage3::UpdateControls()
{
    // The layers exist only in the side view; RedrawPreview does not look at the boxes in the top
    // view.
    for (QCheckBox* c : m_shown)
        c->setEnabled(m_side->isChecked());
}

void CCutParts3DPage3::RedrawPreview()
{
    Redraw(*m_drawing, m_preview, [this](CQVKCurves& curves) {
        CParts3D& project = m_sheet.GetProject();
        if (m_top->isChecked()) {
            DrawBlockTopView(project, curves);
            return;
        }
        // The boxes are read in the order in which the constructor made them: left side, right
        // side, left carriage, right carriage. The left side is the reference side.
        SideViewShown shown;
        shown.referenceFaces = m_shown[0]->isChecked();
        shown.otherFaces = m_shown[1]->isChecked();
        shown.leftCarriage = m_shown[2]->isChecked();
        shown.rightCarriage = m_shown[3]->isChecked();
        DrawBlockSideView(project, shown, curves);
    });
}

// Stores the edits, builds the machine paths and projects them onto the carriages, then draws and
// loads the values back. As it starts by storing, code that has changed the project itself must
// call LoadValues first, or its changes are overwritten by the old edits.
void CCutParts3DPage3::UpdatePreview()
{
    WaitCursorScope wait;
    StoreValues();
    CParts3D& project = m_sheet.GetProject();
    // What cannot be built is drawn as the project holds it.
    if (project.BuildMachinePaths())
        project.ProjectToCarriages();
    RedrawPreview();
    LoadValues();
}

void CCutParts3DPage3::OnOptimize()
{
    // The optimized offsets exist only in the project at this point. LoadValues brings them into
    // the edits before UpdatePreview stores the edits again; without it the optimization would be
    // undone at once.
    m_sheet.GetProject().OptimizePlacement();
    LoadValues();
    UpdatePreview();
}

// Keeps the two gaps in step while one of them is typed. The project sets the edited gap and works
// out the other, and the flag keeps the edits written here from starting the handler again.
void CCutParts3DPage3::OnGapEdited(bool left)
{
    if (!m_gapsReact)
        return;
    m_gapsReact = false;
    CParts3D& project = m_sheet.GetProject();
    const double before = left ? project.m_leftGap : project.m_rightGap;
    const double typed = (left ? m_leftGap : m_rightGap)->GetValue();
    // Typing that leaves the value as it was, such as a further zero after the decimal point,
    // changes nothing in the project.
    if (std::fabs(typed - before) > kSameValue) {
        if (left)
            project.SetLeftGap(typed);
        else
            project.SetRightGap(typed);
        // The typed gap is rewritten only when it had to be clamped.
        CEditLengthPositive* typedEdit = left ? m_leftGap : m_rightGap;
        // If 50 is typed and the project keeps 40, the edit is rewritten to 40. If it keeps 50,
        // the text stays as typed, so the cursor does not jump while the user is still writing.
        const double kept = left ? project.m_leftGap : project.m_rightGap;
        if (std::fabs(kept - typed) > kSameValue)
            typedEdit->SetValue(kept);
        (left ? m_rightGap : m_leftGap)->SetValue(left ? project.m_rightGap : project.m_leftGap);
    }
    // The handler listens again only after both edits are settled.
    m_gapsReact = true;
}

void CCutParts3DPage3::OnMachineSettings()
{
    CParts3D& project = m_sheet.GetProject();
    PreviewSettingDialog dialog(this);
    dialog.m_settings.DistanzaCarrelliMM = project.m_carriageDistance;
    dialog.m_settings.MaxXCarrelloMM = project.m_carriageRunX;
    dialog.m_settings.MaxYCarrelloMM = project.m_carriageRunY;
    // The width of the block is handed over as the smallest carriage distance, since the block has
    // to stand between the carriages.
    dialog.m_settings.MinDistanzaCarrelliMM = project.m_blockZ;
    dialog.m_settings.ThicknessEditable = 0;
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The old distance is kept for the comparison below, because the next line overwrites it.
    const double before = project.m_carriageDistance;
    project.m_carriageDistance = dialog.m_settings.DistanzaCarrelliMM;
    project.m_carriageRunX = dialog.m_settings.MaxXCarrelloMM;
    project.m_carriageRunY = dialog.m_settings.MaxYCarrelloMM;
    ShowMachineValues();
    // Gaps and offsets that were typed are stored first, so they survive the LoadValues below. The
    // gaps are replaced afterwards only if the distance has really changed.
    StoreValues();
    if (std::fabs(project.m_carriageDistance - before) > kCarriageDistanceChange)
        project.m_leftGap = project.m_rightGap = (project.m_carriageDistance - project.m_blockZ) / 2.0;
    // Loading comes before UpdatePreview so that newly shared gaps are not overwritten by the
    // edits. With a distance of 1000 and a block width of 600 both gaps become 200, while a change
    // of 0.005 keeps the old gaps.
    LoadValues();
    UpdatePreview();
}

void CCutParts3DPage3::OnTestLimits()
{
    // The paths are rebuilt from the values on the page first, so the test judges what the user
    // sees.
    UpdatePreview();
    std::vector<std::string> problems;
    const bool ok = m_sheet.GetProject().TestPathLimits(problems);
    // A message appears in both cases; its text is made from the list of problems, and only its
    // kind tells success from failure.
    GetReporter().ShowMessage(kTestMessageId, CParts3D::GetTestMessage(problems),
                              ok ? MessageType::Information : MessageType::Error);
}

void CCutParts3DPage3::OnSimulation()
{
    LoadValues();
    UpdatePreview();
    CParts3D& project = m_sheet.GetProject();
    // The simulation works on the output lists, so it starts only when they could be prepared.
    if (project.PrepareOutputs())
        project.StartSimulation();
}

// On the first entry the block is fitted and its placement optimized. Later visits keep the gaps
// and offsets the user has set, but still rebuild the machine paths, because the cutting path or
// the grid may have changed on the pages before.
void CCutParts3DPage3::OnSetActive()
{
    m_sheet.SetWizardButtons(true, true, false);
    CParts3D& project = m_sheet.GetProject();
    if (!m_entered) {
        // First entry: the block between the towers, placed near the machine's zero.
        m_entered = true;
        project.FitBlockBetweenTowers();
        // The fitted gaps must be in the edits before OnOptimize, whose UpdatePreview stores the
        // edits into the project.
        LoadValues();
        OnOptimize();
        UpdateControls();
    }
    ShowMachineValues();
    RedrawPreview();
    // The edits are loaded before UpdatePreview for the same reason as in OnOptimize: it stores
    // them before it computes.
    LoadValues();
    UpdatePreview();
    UpdateControls();
}

bool CCutParts3DPage3::OnWizardNext()
{
    std::vector<std::string> problems;
    // Within the limits the wizard goes on without a message. Otherwise the problems are listed
    // first, and then the user decides.
    if (m_sheet.GetProject().TestPathLimits(problems))
        return true;
    GetReporter().ShowMessage(kTestMessageId, CParts3D::GetTestMessage(problems), MessageType::Error);
    // Yes keeps the page to correct it; No goes on all the same.
    return !GetReporter().AskYesNo(kCorrectItQuestion, kCorrectItText);
}

// --- the last page ----------------------------------------------------------------------------------

CCutParts3DPage4::CCutParts3DPage4(CCutParts3DSheet& sheet)
    : CContextPropertyPage(kTemplateId, tr("Cutting file creation")), m_sheet(sheet)
{
    // The last used controller comes from the program's settings, with the first one as the
    // default, and the destructor writes it back. The number is only clamped for the box in
    // OnInitDialog, so a use before StoreValues has to check its range.
    m_controller = IniFilePath().IniReadInt(foam_cut::kControllerSection, foam_cut::kControllerKey, 0);
    auto* layout = new QVBoxLayout(this);
    const auto button = [this, layout](int id, const char* text) {
        QPushButton* b = Named(NewCutButton(this, id, tr(text)), id);
        layout->addWidget(b);
        return b;
    };
    m_controllerBox = Named(new QComboBox(this), kControllerBoxId);
    // The position in the box is the controller number. Number 2 has its own G-code writer and its
    // own starter; 0 and 1 share theirs. New entries therefore cannot simply be put in between.
    m_controllerBox->addItems({tr("kestrune Foam"), tr("kestrune Foam LE"), tr("PlanetCNC")});
    layout->addWidget(m_controllerBox);
    QPushButton* run = button(kRunControllerId, "Create the right Gcode and run the selected application");
    QPushButton* controllerFile = button(kControllerGCodeId, "Create the right Gcode for the selected application");
    QPushButton* gcode = button(kGCodeId, "Create a 4 Axes GCode file for both carriages");
    QPushButton* customize = button(kCustomizeGCodeId, "<- Customize 4 Axes Gcode");
    QPushButton* cut = button(kCutFileId, "Create a GMFC 4 Axes .cut file for both carriages");
    const char* typeTexts[] = {"Render the full Path as a single Polyline", "Render the Path as multiple Polylines",
                               "Render the Path using only Lines", "Render the Path using only Points"};
    auto* types = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i) {
        m_dxfType[i] = Named(new QRadioButton(tr(typeTexts[i]), this), 1249 + i);
        types->addButton(m_dxfType[i]);
        layout->addWidget(m_dxfType[i]);
    }
    // Each row holds the button id, its text, the kind of file and the side. The kind is the index
    // into the extensions and filters of OnSideFile: 0 for DXF, 1 for DAT, 2 for HPGL. The side is
    // 0 for the left carriage and 1 for the right.
    const std::tuple<int, const char*, int, int> sideFiles[] = {
        {kDxfLeftId, "Create a DXF file for Left carriage", 0, 0},
        {kDxfRightId, "Create a DXF file for Right carriage", 0, 1},
        {kDatLeftId, "Create a DAT file for Left carriage", 1, 0},
        {kDatRightId, "Create a DAT file for Right carriage", 1, 1},
        {kHpglLeftId, "Create a Hpgl/PLT file for Left carriage", 2, 0},
        {kHpglRightId, "Create a Hpgl/PLT file for Right carriage", 2, 1}};
    for (const auto& [id, text, kind, side] : sideFiles) {
        QPushButton* b = button(id, text);
        connect(b, &QPushButton::clicked, this, [this, kind, side] { OnSideFile(kind, side); });
        // Buttons in this list can be used only while the outputs are prepared; OnSetActive
        // switches them together.
        m_fileButtons.push_back(b);
    }
    QPushButton* speed = button(kCutSpeedId, "Set Cutting Speed");
    QPushButton* advanced = button(kAdvancedId, "Advanced Path settings");
    QPushButton* strategy = button(kStrategyId, "Set GCode strategy");
    QPushButton* simulation = button(kSimulationId, "Start 3D cutting simulation");
    QPushButton* report = button(kBlockReportId, "View/Print block size and placement");
    QPushButton* save = button(kSaveProjectId, "Save as a cutting project");
    layout->addStretch(1);
    // The settings, the block report and saving the project are left out of the list, so they stay
    // usable even when no output could be prepared.
    m_fileButtons.insert(m_fileButtons.end(), {run, controllerFile, gcode, cut, simulation});

    connect(run, &QPushButton::clicked, this, &CCutParts3DPage4::OnRunController);
    connect(controllerFile, &QPushButton::clicked, this, &CCutParts3DPage4::OnControllerGCode);
    connect(gcode, &QPushButton::clicked, this, &CCutParts3DPage4::OnGCode);
    connect(cut, &QPushButton::clicked, this, &CCutParts3DPage4::OnCutFile);
    // No preparation is needed here, because the button is enabled only after OnSetActive has
    // prepared the outputs.
    connect(simulation, &QPushButton::clicked, this, [this] { m_sheet.GetProject().StartSimulation(); });
    connect(report, &QPushButton::clicked, this, &CCutParts3DPage4::OnBlockReport);
    connect(save, &QPushButton::clicked, this, &CCutParts3DPage4::OnSaveProject);
    connect(advanced, &QPushButton::clicked, this, &CCutParts3DPage4::OnAdvancedSettings);
    connect(customize, &QPushButton::clicked, this, [this] {
        GCode4AssiDialog d(this);
        d.exec();
    });
    connect(speed, &QPushButton::clicked, this, [this] {
        CutSpeedDialog d(this);
        d.exec();
    });
    connect(strategy, &QPushButton::clicked, this, [this] {
        GCodeStrategyDialog d(this);
        d.exec();
    });
}

CCutParts3DPage4::~CCutParts3DPage4()
{
    // The foam-cutting wizard and the next project find the controller again.
    IniFilePath().IniWriteInt(foam_cut::kControllerSection, foam_cut::kControllerKey, m_controller);
}

// Out of range numbers are brought to the nearest valid entry, so the box and the radio buttons
// always start with a choice: a stored DXF type of 7 checks the fourth button.
void CCutParts3DPage4::OnInitDialog()
{
    CContextPropertyPage::OnInitDialog();
    m_controllerBox->setCurrentIndex(std::clamp(m_controller, 0, 2));
    m_dxfType[std::clamp(m_sheet.GetProject().m_dxfType, 0, 3)]->setChecked(true);
}

void CCutParts3DPage4::StoreValues()
{
    // An empty box gives -1, and then the controller known before is kept.
    if (m_controllerBox->currentIndex() >= 0)
        m_controller = m_controllerBox->currentIndex();
    for (int i = 0; i < 4; ++i)
        if (m_dxfType[i]->isChecked())
            m_sheet.GetProject().m_dxfType = i;
}

// The outputs are prepared anew on each entry, since the pages before may have changed the paths
// or the placement. If that fails, the commands that depend on them are disabled.
void CCutParts3DPage4::OnSetActive()
{
    m_sheet.SetWizardButtons(true, false, true);
    // The output lists: the carriages' paths through the advanced settings, with the home moves.
    WaitCursorScope wait;
    const bool ready = m_sheet.GetProject().PrepareOutputs();
    for (QPushButton* b : m_fileButtons)
        b->setEnabled(ready);
}

// Gives false both when the user cancels and when the file cannot be written; after a cancel the
// project is not asked at all.
bool CCutParts3DPage4::OnGCode()
{
    const fs::path proposed = GetDocumentsFolder() / "Untitled.nc";
    const std::string chosen = GetReporter().ChooseFileToSave(proposed.string(), kGCodeFilter, "nc");
    return !chosen.empty() && m_sheet.GetProject().WriteGCodeFile(chosen);
}

bool CCutParts3DPage4::OnCutFile()
{
    const fs::path proposed = GetDocumentsFolder() / "Untitled.cut";
    const std::string chosen = GetReporter().ChooseFileToSave(proposed.string(), kCutFileFilter, "cut");
    // The writer gets a freshly made set of cut file values, so no choices of an earlier export
    // are carried over here.
    return !chosen.empty() && m_sheet.GetProject().WriteCutFile(chosen, CDialCutFile());
}

bool CCutParts3DPage4::OnSideFile(int kind, int side)
{
    // The DXF type chosen on the page has to be in the project before the file is written, since
    // the writer receives only the file and the side.
    StoreValues();
    // Both tables are indexed by kind and must keep the order of the switch below. Kind 2 proposes
    // Untitled.plt and ends in the default branch.
    const char* extensions[] = {"dxf", "dat", "plt"};
    const char* filters[] = {kDxfFilter, kDatFilter, kHpglFilter};
    const fs::path proposed = GetDocumentsFolder() / (std::string("Untitled.") + extensions[kind]);
    const std::string chosen = GetReporter().ChooseFileToSave(proposed.string(), filters[kind], extensions[kind]);
    if (chosen.empty())
        return false;
    CParts3D& project = m_sheet.GetProject();
    switch (kind) {
    case 0: return project.WriteSideDxf(chosen, side);
    case 1: return project.WriteSideDat(chosen, side);
    default: return project.WriteSideHpgl(chosen, side);
    }
}

// Writes the G-code for the selected controller into the Temp folder and starts the program with
// it. The result is the written file, or an empty path when the controller number is out of range
// or the writing fails; in both cases nothing is started.
fs::path CCutParts3DPage4::OnRunController()
{
    StoreValues();
    if (m_controller < 0 || m_controller > 2)
        return {};
    const fs::path temp = GetDocumentsFolder() / "Temp";
    std::error_code ec;
    // With the error code passed in, a failure does not throw. If the folder is missing, the
    // writing that follows has to deal with it.
    fs::create_directories(temp, ec);
    const bool planet = m_controller == 2;
    const fs::path file = MakeUniqueFileName(temp / (planet ? "GCodePlanetcnc.nc" : "GCodeKestruneFoam.nc"));
    CParts3D& project = m_sheet.GetProject();
    if (!(planet ? project.WriteGCodeForController(file) : project.WriteGCodeForSimulator(file)))
        return {};
    // A caller's own runController replaces both starters. Otherwise controller 2 has a starter
    // without a number, and the others pass theirs on.
    if (runController)
        runController(file, m_controller);
    else if (planet)
        RunPlanetCncController(file);
    else
        RunFoamCuttingController(file, m_controller);
    return file;
}

// Makes the same G-code as OnRunController, but into a file the user chooses and without starting
// a program.
bool CCutParts3DPage4::OnControllerGCode()
{
    StoreValues();
    const fs::path proposed = GetDocumentsFolder() / "Untitled.nc";
    const std::string chosen = GetReporter().ChooseFileToSave(proposed.string(), kGCodeFilter, "");
    if (chosen.empty())
        return false;
    CParts3D& project = m_sheet.GetProject();
    return m_controller == 2 ? project.WriteGCodeForController(chosen) : project.WriteGCodeForSimulator(chosen);
}

// Fills the report from the templates folder and opens it in the system's viewer. The result is
// the report's path, or an empty path when it could not be written. A caller can set
// reportTemplates and openReport to use another folder or another way to show it.
fs::path CCutParts3DPage4::OnBlockReport()
{
    const fs::path templates = reportTemplates.empty()
                                   ? fs::path(QCoreApplication::applicationDirPath().toStdString()) / "Templates"
                                   : reportTemplates;
    const fs::path temp = GetDocumentsFolder() / "Temp";
    std::error_code ec;
    fs::create_directories(temp, ec);
    // The name is fixed, so each report takes the place of the one before.
    const fs::path report = temp / "Report2.htm";
    if (!m_sheet.GetProject().WriteBlockReport(templates, 1, report))
        return {};
    if (openReport)
        openReport(report);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(report.string())));
    return report;
}

// The dialog edits a copy, and Cancel leaves the project's settings alone. After acceptance the
// outputs are prepared again, because the lists made on entering the page still hold the old
// settings.
void CCutParts3DPage4::OnAdvancedSettings()
{
    CParts3D& project = m_sheet.GetProject();
    CDialAdvancedPathSettings dialog(this);
    dialog.m_settings = project.m_advanced;
    dialog.m_defaultsMode = false;
    if (dialog.exec() != QDialog::Accepted)
        return;
    project.m_advanced = dialog.m_settings;
    project.PrepareOutputs();
}

void CCutParts3DPage4::OnSaveProject()
{
    const fs::path proposed = GetDocumentsFolder() / (std::string("Untitled") + CParts3D::kFileExtension);
    // The stored extension begins with a dot, as its use behind the proposed name shows, while the
    // save dialog is given the default extension without one. Taking the address of the second
    // character skips the dot.
    const std::string chosen = GetReporter().ChooseFileToSave(
        proposed.string(), TaperedPartText(tapered_msg::kProjectFileFilter), &CParts3D::kFileExtension[1]);
    if (!chosen.empty())
        m_sheet.GetProject().WriteFile(chosen);
}

// --- the sheet --------------------------------------------------------------------------------------

CCutParts3DSheet::CCutParts3DSheet(QWidget* parent)
    : CContextPropertySheet(kCaptionId, tr("Cut Tapered Parts"), parent, true), m_project(std::make_unique<CParts3D>())
{
    // The project already exists when the pages are made, since it is created in the initializer
    // list. The pages get a reference to the sheet and reach the project through it.
    setObjectName("CutParts3DSheet");
    setSizeGripEnabled(true);
    m_page1 = new CCutParts3DPage1(*this);
    m_page2 = new CCutParts3DPage2(*this);
    m_pageGrid = new CCutParts3DPageGrid(*this);
    m_page3 = new CCutParts3DPage3(*this);
    m_page4 = new CCutParts3DPage4(*this);
    // The order of these calls fixes the page numbers 0 to 4 that ShowPage and OnNext use in their
    // switches.
    AddPage(m_page1);
    AddPage(m_page2);
    AddPage(m_pageGrid);
    AddPage(m_page3);
    AddPage(m_page4);
    // Without the tab bar the user can change pages only with Back and Next, so the checks in
    // OnNext and the notices to the pages cannot be passed by.
    Tabs()->tabBar()->hide();
    connect(Button(kBackId), &QPushButton::clicked, this, &CCutParts3DSheet::OnBack);
    connect(Button(kNextId), &QPushButton::clicked, this, &CCutParts3DSheet::OnNext);
    // Puts the sheet on its first page and sets the wizard buttons to match.
    ShowPage(0);
}

// The sheet's members would be destroyed before the base class deletes its child widgets, so the
// pages are deleted here by hand while the project still exists. Qt takes a deleted child out of
// its parent, so no page is deleted twice.
CCutParts3DSheet::~CCutParts3DSheet()
{
    // The pages go before the project they show.
    delete m_page4;
    delete m_page3;
    delete m_pageGrid;
    delete m_page2;
    delete m_page1;
}

// Adds all the files or none, and stops at the first that cannot be read. With 3 parts held and
// the third of three new files failing, the first two have become parts 3 and 4;
// RemovePartsFrom(3) drops them and the 3 old parts remain.
bool CCutParts3DSheet::AddPartsFromFiles(const std::vector<fs::path>& files)
{
    const int first = m_project->GetSize();
    for (const fs::path& file : files) {
        if (m_project->AddPartFiles({file}))
            continue;
        GetReporter().ShowMessage(kOpenFileError, std::string(kOpenFileErrorText) + " '" + file.string() + "'",
                                  MessageType::Error);
        // Only what this call appended goes: the parts held before stay.
        m_project->RemovePartsFrom(first);
        return false;
    }
    return true;
}

// The sheet gets the same placement as the other cut dialogs: ten pixels inside the work area on
// each side. Without a screen it keeps its own size.
void CCutParts3DSheet::OnInitDialog()
{
    CContextPropertySheet::OnInitDialog();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 10, area.top() + 10, area.width() - 20, area.height() - 20);
    }
}

int CCutParts3DSheet::CurrentPage() const
{
    return Tabs()->currentIndex();
}

// Next and Finish take turns: where finish is set, Next is hidden and Finish shown. The pages call
// this from OnSetActive, so the buttons suit the page just entered.
void CCutParts3DSheet::SetWizardButtons(bool back, bool next, bool finish)
{
    Button(kBackId)->setEnabled(back);
    Button(kNextId)->setEnabled(next);
    Button(kNextId)->setVisible(!finish);
    Button(kFinishId)->setVisible(finish);
    Button(kFinishId)->setEnabled(finish);
}

// The one way to change the page. The page being left has to be found out before the tab changes,
// because CurrentPage reads the tab; only page 1, the path page, needs to be told that it is left.
void CCutParts3DSheet::ShowPage(int index)
{
    if (CurrentPage() == 1 && index != 1)
        m_page2->OnKillActive();
    // The tab changes before the page is told, so that the page is already the current one when
    // its OnSetActive draws or starts a timer.
    Tabs()->setCurrentIndex(index);
    switch (index) {
    case 0: m_page1->OnSetActive(); break;
    case 1: m_page2->OnSetActive(); break;
    case 2: m_pageGrid->OnSetActive(); break;
    case 3: m_page3->OnSetActive(); break;
    default: m_page4->OnSetActive(); break;
    }
}

// Going back needs no check by the page. The direction is set before ShowPage, because the path
// page reads it in OnSetActive and keeps its path when the user comes back from the grid.
void CCutParts3DSheet::OnBack()
{
    const int page = CurrentPage();
    m_lastDirection = -1;
    if (page > 0)
        ShowPage(page - 1);
}

// Asks the current page whether it may be left. The grid page is optional and always lets go; the
// last page has no successor and falls to the default, which stays.
void CCutParts3DSheet::OnNext()
{
    const int page = CurrentPage();
    bool go = false;
    switch (page) {
    case 0: go = m_page1->OnWizardNext(); break;
    case 1: go = m_page2->OnWizardNext(); break;
    case 2: go = true; break;
    case 3: go = m_page3->OnWizardNext(); break;
    default: break;
    }
    if (!go)
        return;
    // The direction changes only when the page really does. The path page then sees a forward step
    // and drops its path if the parts were placed again.
    m_lastDirection = 1;
    ShowPage(page + 1);
}

// The choices of the last page are stored before the settings are saved, as they reach the project
// only through StoreValues.
void CCutParts3DSheet::accept()
{
    // Finish keeps the project's settings; Cancel leaves them as they were.
    m_page4->StoreValues();
    m_project->SaveSettings();
    CContextPropertySheet::accept();
}

void RunCutProject(QWidget* parent, const std::vector<fs::path>& parts)
{
    // The sheet is opened only if all parts could be read; otherwise the user has had the message
    // and the sheet goes away unseen.
    CCutParts3DSheet sheet(parent);
    if (sheet.AddPartsFromFiles(parts))
        sheet.exec();
}

void RunCutProjectFile(QWidget* parent)
{
    const fs::path proposed = GetDocumentsFolder() / (std::string("*") + CParts3D::kFileExtension);
    const std::string chosen =
        GetReporter().ChooseFileToOpen(proposed.string(), TaperedPartText(tapered_msg::kProjectFileFilter));
    if (chosen.empty())
        return;
    // The project is read into the sheet before it is run, so the pages fill their controls from
    // it when they are initialized.
    CCutParts3DSheet sheet(parent);
    if (sheet.GetProject().ReadFile(chosen))
        sheet.exec();
}

// The archive gets the two starters as functions, so it can cut the chosen parts or load a project
// without knowing the sheet.
void RunTaperedPartsArchive(QWidget* parent)
{
    CDialBrowseTaperedParts archive(parent);
    archive.cutParts = RunCutProject;
    archive.loadProject = RunCutProjectFile;
    archive.exec();
}

// Opens the editor for a new part made of two curves. The left curve becomes the reference side
// and the right one the other side. The part receives copies, so editing leaves the source curves
// alone.
void RunNewTaperedPart(QWidget* parent, const CCurve& left, const CCurve& right, const std::string& unitName,
                       const std::string& unitAbbrev, double unitFactor, bool keepOffset)
{
    CDialTaperedPart dialog(parent);
    CTaperedPart& part = dialog.Part();
    for (auto [side, source] : {std::pair{&part.GetReferenceSide(), &left}, {&part.GetOtherSide(), &right}}) {
        side->Copy(*source);
        // The sync points are assigned as well as the curve, so that the points joining the two
        // sides arrive with it.
        side->SyncPoints() = source->GetSyncPoints();
    }
    part.m_unitName = unitName;
    part.m_unitAbbrev = unitAbbrev;
    part.m_unitFactor = unitFactor;
    dialog.SetKeepOffset(keepOffset);
    // With this function the editor can send its part straight on to the cutting wizard.
    dialog.cutParts = RunCutProject;
    dialog.exec();
}
