// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/TaperedPartEditor.h"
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
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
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

constexpr int kCurrentLayerCode = -998;
constexpr int16_t kBlockFill = 2;
constexpr uint8_t kBlockTransparency = 90;
constexpr int16_t kLeftFill = 3;
constexpr int16_t kRightFill = 4;
constexpr uint8_t kSideTransparency = 75;
constexpr int16_t kPathColour = 1;
// The block is drawn once both its sides pass this.
constexpr double kMinDrawnBlock = 1.0;
// A path step below this is taken as this.
constexpr double kMinPathStep = 0.1;
constexpr int kOpenFileError = 63908;
constexpr const char* kOpenFileErrorText = "Impossible to open file ";
constexpr const char* kGCodeFilter = "G-Code file (*.nc)|*.nc|All files (*.*)|*.*||";

template <class W>
W* Named(W* widget, int id)
{
    return NamedCutControl(widget, id);
}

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

// Which sides the previews show.
enum class ShownSides { Left = 0, Right = 1, Both = 2 };

ShownSides ViewOf(QRadioButton* const (&view)[3])
{
    for (int i = 0; i < 3; ++i)
        if (view[i]->isChecked())
            return static_cast<ShownSides>(i);
    return ShownSides::Both;
}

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

// The block and the placed sides of the project.
void DrawPlacedParts(CParts3D& project, ShownSides view, CQVKCurves& out)
{
    if (project.m_blockX > kMinDrawnBlock && project.m_blockY > kMinDrawnBlock) {
        CPointList corners;
        for (auto [x, y] : {std::pair{0.0, 0.0},
                            {project.m_blockX, 0.0},
                            {project.m_blockX, project.m_blockY},
                            {0.0, project.m_blockY},
                            {0.0, 0.0}})
            corners.AddPoint(x, y);
        CCurve block(-1);
        if (MakeRegionFromPoints(block, corners, false, false, false) == 1) {
            SetHatchStyle(block, -1);
            SetFillColor(block, kBlockFill);
            SetFillTransparency(block, kBlockTransparency);
            out.InsertCurveCopy(&block, nullptr, kCurrentLayerCode);
        }
    }
    const auto add = [&out](const CCurve& side, const CTaperedPart& part, int16_t fill) {
        const int index = out.InsertCurveCopy(&side, nullptr, kCurrentLayerCode);
        if (index < 0)
            return;
        CCurve& copy = *out.GetAt(index);
        copy.MoveCurve(part.m_placeX, part.m_placeY);
        SetHatchStyle(copy, -1);
        SetFillColor(copy, fill);
        SetFillTransparency(copy, kSideTransparency);
    };
    for (int i = 0; i < project.GetSize(); ++i) {
        CTaperedPart& part = *project.GetAt(i);
        if (view != ShownSides::Right)
            add(part.GetReferenceSide(), part, kLeftFill);
        if (view != ShownSides::Left)
            add(part.GetOtherSide(), part, kRightFill);
    }
}

void DrawPathSide(CParts3D& project, int side, CQVKCurves& out)
{
    CTaperedPathArray& paths = project.GetPaths();
    for (int i = 0; i < paths.GetSize(); ++i) {
        const CPointList& points = paths.GetAt(i)->GetSidePoints(side);
        for (int k = 0; k + 1 < points.GetSize(); ++k) {
            CCurve line(-1);
            line.MakeSegment(*points.GetAt(k), *points.GetAt(k + 1), CurveKind::Line);
            line.SetColor(kPathColour);
            out.InsertCurveCopy(&line, nullptr, kCurrentLayerCode);
        }
    }
}

}  // namespace

// --- page 1 -----------------------------------------------------------------------------------------

CCutParts3DPage1::CCutParts3DPage1(CCutParts3DSheet& sheet)
    : CContextPropertyPage(kTemplateId, tr("Tapered Parts selection and placement")), m_sheet(sheet),
      m_drawing(std::make_unique<CCadDrawing>())
{
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    outer->addLayout(side);
    m_list = Named(new QTreeWidget(this), 1000);
    m_list->setColumnCount(3);
    m_list->setHeaderLabels(
        {QString::fromStdString(TaperedPartText(tapered_msg::kNameColumn)), tr("Original width"), tr("Folder")});
    m_list->setRootIsDecorated(false);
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

    auto* grid = new QGridLayout;
    int row = 0;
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
    m_minimalX->setReadOnly(true);
    m_minimalY->setReadOnly(true);
    side->addLayout(grid);

    auto* placements = new QButtonGroup(this);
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

    m_preview = NewPreview(this, *m_drawing);
    outer->addWidget(m_preview, 1);

    connect(add, &QPushButton::clicked, this, &CCutParts3DPage1::OnAddParts);
    connect(m_remove, &QPushButton::clicked, this, &CCutParts3DPage1::OnRemoveParts);
    connect(load, &QPushButton::clicked, this, &CCutParts3DPage1::OnLoadProject);
    connect(apply, &QPushButton::clicked, this, [this] {
        ApplyPlacements(true);
        RedrawPreview();
    });
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CCutParts3DPage1::UpdateButtons);
}

CCutParts3DPage1::~CCutParts3DPage1()
{
    m_preview->drawing = nullptr;
}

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
    m_placement[std::clamp(project.m_placementType, 0, 5)]->setChecked(true);
    m_safe->setChecked(project.m_safePlacement != 0);
}

std::vector<int> CCutParts3DPage1::SelectedRows() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void CCutParts3DPage1::FillPartList(bool reselect)
{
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
    if (reselect)
        for (int row : selected)
            if (row < m_list->topLevelItemCount())
                m_list->topLevelItem(row)->setSelected(true);
    UpdateButtons();
}

void CCutParts3DPage1::UpdateButtons()
{
    m_remove->setEnabled(!SelectedRows().empty());
}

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
    m_blockX->SetValue(project.m_blockX);
    m_blockY->SetValue(project.m_blockY);
    m_minimalX->SetValue(project.m_minimalX);
    m_minimalY->SetValue(project.m_minimalY);
    m_placementApplied = true;
}

void CCutParts3DPage1::RedrawPreview()
{
    WaitCursorScope wait;
    CQVKCurves& curves = *m_drawing->GetCurves();
    curves.RemoveAllCurves();
    DrawPlacedParts(m_sheet.GetProject(), ViewOf(m_view), curves);
    curves.RecalcExtents(false);
    m_preview->ZoomExtents();
}

void CCutParts3DPage1::OnSetActive()
{
    m_sheet.SetWizardButtons(false, true, false);
    m_placementApplied = false;
}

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
    WaitCursorScope wait;
    m_sheet.AddPartsFromFiles(archive.SelectedPaths());
    FillPartList(true);
    ApplyPlacements(true);
    RedrawPreview();
}

void CCutParts3DPage1::OnRemoveParts()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.empty() || !GetReporter().AskYesNo(tapered_msg::kAreYouSure, TaperedPartText(tapered_msg::kAreYouSure)))
        return;
    CParts3D& project = m_sheet.GetProject();
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        project.RemoveAt(*it);
    FillPartList(true);
    ApplyPlacements(true);
    RedrawPreview();
}

void CCutParts3DPage1::OnLoadProject()
{
    const fs::path proposed = GetDocumentsFolder() / (std::string("*") + CParts3D::kFileExtension);
    const std::string chosen =
        GetReporter().ChooseFileToOpen(proposed.string(), TaperedPartText(tapered_msg::kProjectFileFilter));
    // A project that does not read leaves the page as it was.
    if (chosen.empty() || !m_sheet.GetProject().ReadFile(chosen))
        return;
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
    auto* kerfs = new QButtonGroup(this);
    m_kerfSpeed =
        Named(new QRadioButton(tr("Apply a Kerf value calculated for the different right/left speed"), this), 1236);
    m_kerfLengths = Named(new QRadioButton(tr("Apply Kerf values for longer/shorter paths:"), this), 1239);
    kerfs->addButton(m_kerfSpeed);
    kerfs->addButton(m_kerfLengths);
    auto* grid = new QGridLayout;
    int row = 0;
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
    m_reference->addItems(
        {tr("Use Left side as a reference for Path creation"), tr("Use Right side as a reference for Path creation")});
    side->addWidget(m_reference);
    QPushButton* create = Named(NewCutButton(this, 2250, tr("Create cut Path")), 2250);
    side->addWidget(create);
    AddViewRadios(this, side, m_view, [this] { RedrawPreview(); });
    side->addStretch(1);

    m_preview = NewPreview(this, *m_drawing);
    outer->addWidget(m_preview, 1);

    connect(create, &QPushButton::clicked, this, &CCutParts3DPage2::OnCreatePath);
    for (QRadioButton* b : {m_kerfSpeed, m_kerfLengths, m_internalPath, m_externalPath})
        connect(b, &QRadioButton::clicked, this, &CCutParts3DPage2::UpdateControls);
}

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
    m_reference->setCurrentIndex(project.m_activeSide == 1 ? 1 : 0);
    UpdateControls();
}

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
    project.m_pathStep = std::max(m_step->GetValue(), kMinPathStep);
    project.m_activeSide = m_reference->currentIndex();
}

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
}

void CCutParts3DPage2::RedrawPreview()
{
    WaitCursorScope wait;
    CQVKCurves& curves = *m_drawing->GetCurves();
    curves.RemoveAllCurves();
    CParts3D& project = m_sheet.GetProject();
    const ShownSides view = ViewOf(m_view);
    DrawPlacedParts(project, view, curves);
    if (project.GetSize() > 0) {
        if (view != ShownSides::Right)
            DrawPathSide(project, 0, curves);
        if (view != ShownSides::Left)
            DrawPathSide(project, 1, curves);
    }
    curves.RecalcExtents(false);
    m_preview->ZoomExtents();
}

void CCutParts3DPage2::OnCreatePath()
{
    StoreValues();
    CParts3D& project = m_sheet.GetProject();
    // The project says itself why it failed.
    if (!project.CreateCuttingPath())
        project.GetPaths().RemoveAll();
    RedrawPreview();
}

void CCutParts3DPage2::OnSetActive()
{
    m_sheet.SetWizardButtons(true, true, false);
    // Parts placed again since the last visit: the old path no longer fits them.
    if (m_sheet.LastDirection() == 1 && m_sheet.Page1()->PlacementApplied()) {
        m_sheet.GetProject().GetPaths().RemoveAll();
        RedrawPreview();
    }
}

bool CCutParts3DPage2::OnWizardNext()
{
    if (m_sheet.GetProject().GetPaths().GetSize() > 0)
        return true;
    GetReporter().ShowMessage(tapered_msg::kNoCuttingPath, TaperedPartText(tapered_msg::kNoCuttingPath),
                              MessageType::Information);
    return false;
}

// --- the last page ----------------------------------------------------------------------------------

CCutParts3DPage4::CCutParts3DPage4(CCutParts3DSheet& sheet)
    : CContextPropertyPage(kTemplateId, tr("Cutting file creation")), m_sheet(sheet)
{
    auto* layout = new QVBoxLayout(this);
    m_gcode = Named(NewCutButton(this, kGCodeId, tr("Create a 4 Axes GCode file for both carriages")), kGCodeId);
    layout->addWidget(m_gcode);
    QPushButton* save = Named(NewCutButton(this, kSaveProjectId, tr("Save the cutting project")), kSaveProjectId);
    layout->addWidget(save);
    connect(m_gcode, &QPushButton::clicked, this, &CCutParts3DPage4::OnGCode);
    layout->addStretch(1);
    connect(save, &QPushButton::clicked, this, &CCutParts3DPage4::OnSaveProject);
}

void CCutParts3DPage4::OnSetActive()
{
    m_sheet.SetWizardButtons(true, false, true);
    // The carriages' paths for the block where it stands now, with the
    // advanced settings and home moves; the files need all three.
    WaitCursorScope wait;
    CParts3D& project = m_sheet.GetProject();
    const bool ready = project.BuildMachinePaths() && project.ProjectToCarriages() && project.PrepareOutputs();
    m_gcode->setEnabled(ready);
}

bool CCutParts3DPage4::OnGCode()
{
    const fs::path proposed = GetDocumentsFolder() / "Untitled.nc";
    const std::string chosen = GetReporter().ChooseFileToSave(proposed.string(), kGCodeFilter, "nc");
    return !chosen.empty() && m_sheet.GetProject().WriteGCodeFile(chosen);
}

void CCutParts3DPage4::OnSaveProject()
{
    const fs::path proposed = GetDocumentsFolder() / (std::string("Untitled") + CParts3D::kFileExtension);
    const std::string chosen = GetReporter().ChooseFileToSave(
        proposed.string(), TaperedPartText(tapered_msg::kProjectFileFilter), &CParts3D::kFileExtension[1]);
    if (!chosen.empty())
        m_sheet.GetProject().WriteFile(chosen);
}

// --- the sheet --------------------------------------------------------------------------------------

CCutParts3DSheet::CCutParts3DSheet(QWidget* parent)
    : CContextPropertySheet(kCaptionId, tr("Cut Tapered Parts"), parent, true), m_project(std::make_unique<CParts3D>())
{
    setObjectName("CutParts3DSheet");
    setSizeGripEnabled(true);
    m_page1 = new CCutParts3DPage1(*this);
    m_page2 = new CCutParts3DPage2(*this);
    m_page4 = new CCutParts3DPage4(*this);
    AddPage(m_page1);
    AddPage(m_page2);
    AddPage(m_page4);
    Tabs()->tabBar()->hide();
    connect(Button(kBackId), &QPushButton::clicked, this, &CCutParts3DSheet::OnBack);
    connect(Button(kNextId), &QPushButton::clicked, this, &CCutParts3DSheet::OnNext);
    ShowPage(0);
}

CCutParts3DSheet::~CCutParts3DSheet()
{
    // The pages go before the project they show.
    delete m_page4;
    delete m_page2;
    delete m_page1;
}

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

void CCutParts3DSheet::SetWizardButtons(bool back, bool next, bool finish)
{
    Button(kBackId)->setEnabled(back);
    Button(kNextId)->setEnabled(next);
    Button(kNextId)->setVisible(!finish);
    Button(kFinishId)->setVisible(finish);
    Button(kFinishId)->setEnabled(finish);
}

void CCutParts3DSheet::ShowPage(int index)
{
    Tabs()->setCurrentIndex(index);
    switch (index) {
    case 0: m_page1->OnSetActive(); break;
    case 1: m_page2->OnSetActive(); break;
    default: m_page4->OnSetActive(); break;
    }
}

void CCutParts3DSheet::OnBack()
{
    const int page = CurrentPage();
    m_lastDirection = -1;
    if (page > 0)
        ShowPage(page - 1);
}

void CCutParts3DSheet::OnNext()
{
    const int page = CurrentPage();
    const bool go = page == 0 ? m_page1->OnWizardNext() : page == 1 ? m_page2->OnWizardNext() : false;
    if (!go)
        return;
    m_lastDirection = 1;
    ShowPage(page + 1);
}

void CCutParts3DSheet::accept()
{
    // Finish keeps the project's settings; Cancel leaves them as they were.
    m_project->SaveSettings();
    CContextPropertySheet::accept();
}

void RunCutProject(QWidget* parent, const std::vector<fs::path>& parts)
{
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
    CCutParts3DSheet sheet(parent);
    if (sheet.GetProject().ReadFile(chosen))
        sheet.exec();
}

void RunTaperedPartsArchive(QWidget* parent)
{
    CDialBrowseTaperedParts archive(parent);
    archive.cutParts = RunCutProject;
    archive.loadProject = RunCutProjectFile;
    archive.exec();
}

void RunNewTaperedPart(QWidget* parent, const CCurve& left, const CCurve& right, const std::string& unitName,
                       const std::string& unitAbbrev, double unitFactor, bool keepOffset)
{
    CDialTaperedPart dialog(parent);
    CTaperedPart& part = dialog.Part();
    for (auto [side, source] : {std::pair{&part.GetReferenceSide(), &left}, {&part.GetOtherSide(), &right}}) {
        side->Copy(*source);
        side->SyncPoints() = source->GetSyncPoints();
    }
    part.m_unitName = unitName;
    part.m_unitAbbrev = unitAbbrev;
    part.m_unitFactor = unitFactor;
    dialog.SetKeepOffset(keepOffset);
    dialog.cutParts = RunCutProject;
    dialog.exec();
}
