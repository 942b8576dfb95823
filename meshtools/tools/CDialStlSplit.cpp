// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/StlToolTexts.h"

#include "meshtools/tools/CDialStlInfo.h"
#include "meshtools/tools/CDialStlSplit.h"
#include "ui/framework/EditControls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Drives a CStlSplit tool from radio buttons and length fields, and draws its state in two scene
// groups: one mesh per file that has a solid, and one plate for the cut. The tool owns the files,
// the selection and the visibility; ShowFiles rebuilds the meshes from it after files are added,
// removed or split. ReadValues copies the controls into the tool and WriteValues copies the
// lengths back, and since many methods start with a read, a value changed in the tool must be
// written out before the next one.
constexpr uint32_t kPlateColour = 0xFFFFFF;

}  // namespace

CDialStlSplit::CDialStlSplit(QWidget* parent) : CDialStlPreview(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Split a Stl file in more parts"));
    connect(AddToolButton(kAddId, "Add new Stl file"), &QPushButton::clicked, this, &CDialStlSplit::OnAdd);
    connect(AddToolButton(kRemoveId, "Remove selected Stl file"), &QPushButton::clicked, this,
            &CDialStlSplit::OnRemove);

    auto* targetBox = new QGroupBox(this);
    // A layout built with the box as parent installs itself on it and is owned by it; the plane
    // box gets its own back later through layout().
    new QVBoxLayout(targetBox);
    auto* targets = new QButtonGroup(targetBox);
    AddRadio(targetBox, targets, kSelectedOnlyId, static_cast<int>(StlSplitTargets::SelectedSolid),
             "Apply to the selected Solid");
    AddRadio(targetBox, targets, kAllVisibleId, static_cast<int>(StlSplitTargets::VisibleSolids),
             "Apply to all visible Solids")
        ->setChecked(true);
    connect(targets, &QButtonGroup::idClicked, this, [this] { UpdateButtons(); });
    ToolPanel()->addWidget(targetBox);

    auto* planeBox = new QGroupBox(QStringLiteral(" Splitting plan setup: "), this);
    new QVBoxLayout(planeBox);
    auto* planes = new QButtonGroup(planeBox);
    AddRadio(planeBox, planes, kPlaneXYId, static_cast<int>(StlSplitPlane::XY), "Use XY plan")->setChecked(true);
    AddRadio(planeBox, planes, kPlaneXZId, static_cast<int>(StlSplitPlane::XZ), "Use XZ plan");
    AddRadio(planeBox, planes, kPlaneYZId, static_cast<int>(StlSplitPlane::YZ), "Use YZ plan");
    // The signal carries the button's id, which was set to the StlSplitPlane value, so OnPlane can
    // cast it straight back.
    connect(planes, &QButtonGroup::idClicked, this, &CDialStlSplit::OnPlane);
    const QString unit = QString::fromStdString(UnitAbbrev());
    const auto row = [&](QWidget* box, QGridLayout* grid, int r, const char* label, QWidget* edit, int id, int unitId) {
        grid->addWidget(new QLabel(QString::fromLatin1(label), box), r, 0);
        SetControlId(edit, id);
        grid->addWidget(edit, r, 1);
        auto* unitLabel = new QLabel(unit, box);
        SetControlId(unitLabel, unitId);
        grid->addWidget(unitLabel, r, 2);
    };
    auto* values = new QGridLayout;
    m_distance = new CEditLength(planeBox);
    row(planeBox, values, 0, "Distance from origin:", m_distance, kDistanceId, 1299);
    m_thickness = new CEditLengthPositive(planeBox);
    row(planeBox, values, 1, "Plan thickness:", m_thickness, kThicknessId, 1300);
    qobject_cast<QVBoxLayout*>(planeBox->layout())->addLayout(values);
    ToolPanel()->addWidget(planeBox);
    auto* extrusionBox = new QGroupBox(QStringLiteral(" Optional extrusion: "), this);
    m_extrusion = new CEditLengthPositive(extrusionBox);
    row(extrusionBox, new QGridLayout(extrusionBox), 0, "Extrusion value:", m_extrusion, kExtrusionId, 1301);
    ToolPanel()->addWidget(extrusionBox);
    // Qt sends textEdited for the user's typing only, not for text set by code. WriteValues can
    // therefore fill the fields one after another without a redraw that would read half-written
    // values back.
    connect(m_distance, &QLineEdit::textEdited, this, &CDialStlSplit::ShowCuttingPlane);
    connect(m_thickness, &QLineEdit::textEdited, this, &CDialStlSplit::ShowCuttingPlane);

    connect(AddToolButton(kApplyId, "Apply splitting...."), &QPushButton::clicked, this, &CDialStlSplit::OnApply);
    connect(AddToolButton(kInfoId, "Show Selected Solid info"), &QPushButton::clicked, this, &CDialStlSplit::OnInfo);
    connect(AddToolButton(kSaveId, "Save Selected Stl file"), &QPushButton::clicked, this, &CDialStlSplit::OnSave);
    // Twice a second UpdateButtons also reads the controls, so typed values reach the tool without
    // a button being pressed. The timer is a child of the dialog and is deleted with it.
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CDialStlSplit::UpdateButtons);
    m_timer->start(kTimerMs);
}

// Changes the tool only. OnInitDialog draws files loaded before it runs; after that, a caller
// needs ShowFiles to see the new one.
bool CDialStlSplit::LoadFile(const std::filesystem::path& path)
{
    return m_tool.LoadFile(path);
}

C3DObjectGroup* CDialStlSplit::GetPlateGroup()
{
    return Scene().groups.FindOrAdd(stl_tools::Text(stl_tools::IDS_STL_CUTTING_PLAN), true);
}

void CDialStlSplit::OnInitDialog()
{
    CDialStlPreview::OnInitDialog();
    GetPlateGroup();
    ShowFiles();
    // Must come before UpdateButtons, which reads the controls and would otherwise replace the
    // tool's starting values with whatever the fields hold.
    WriteValues();
    Reframe();
    UpdateButtons();
    Radio(kPlaneXYId)->setChecked(true);
    // Checking a radio button from code does not emit idClicked, so the first plane is chosen by
    // an explicit call, which also draws the plate.
    OnPlane(static_cast<int>(StlSplitPlane::XY));
}

// The plane is not read here; it reaches the tool through OnPlane alone.
void CDialStlSplit::ReadValues()
{
    m_tool.distance = m_distance->GetValue();
    m_tool.extrusion = m_extrusion->GetValue();
    m_tool.thickness = m_thickness->GetValue();
    m_tool.targets =
        Radio(kSelectedOnlyId)->isChecked() ? StlSplitTargets::SelectedSolid : StlSplitTargets::VisibleSolids;
}

void CDialStlSplit::WriteValues()
{
    m_distance->SetValue(m_tool.distance);
    m_extrusion->SetValue(m_tool.extrusion);
    m_thickness->SetValue(m_tool.thickness);
}

void CDialStlSplit::ShowFiles()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr)
        return;
    group->meshes.clear();
    for (int32_t i = 0; i < m_tool.FileCount(); ++i) {
        CStlFile& file = m_tool.File(i);
        // A skipped file leaves fewer meshes than files. Recolour and OnVisibilityChanged compare
        // the two counts and then do nothing, as index i would no longer mean the same file in
        // both.
        if (file.solids.empty())
            continue;
        C3DMeshObject* mesh = AddSolidObject(*file.solids[0], m_tool.FileColour(i));
        // The meshes are new, so the visibility kept in the tool has to be put on them again.
        mesh->visible = m_tool.IsVisible(i) ? 1 : 0;
    }
    SolidsChanged();
}

void CDialStlSplit::ShowCuttingPlane()
{
    ReadValues();
    C3DObjectGroup* group = GetPlateGroup();
    if (group == nullptr)
        return;
    CStlSolid plate;
    m_tool.MakeCuttingPlate(plate);
    // The old plate is dropped first, so the group holds one plate however often this runs.
    group->meshes.clear();
    C3DMeshObject* mesh = group->AddMesh();
    mesh->name = stl_tools::Text(stl_tools::IDS_STL_CUTTING_PLAN);
    mesh->color = kPlateColour;
    mesh->mirror = 0;
    mesh->sharpEdges = 1;
    mesh->smoothNormals = 0;
    mesh->SetMesh(plate.triangles, false, true);
    mesh->UpdateColors(255 - OpacitySlider()->value());
    SolidsChanged();
}

void CDialStlSplit::Recolour()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr || static_cast<int32_t>(group->meshes.size()) != m_tool.FileCount())
        return;
    const int alpha = 255 - OpacitySlider()->value();
    for (int32_t i = 0; i < m_tool.FileCount(); ++i) {
        C3DMeshObject& mesh = *group->meshes[static_cast<std::size_t>(i)];
        // The selected file shows a fixed colour in place of its own, which comes back once
        // another file is selected.
        mesh.color = i == m_tool.Selected() ? 0x0000FFu : m_tool.FileColour(i);
        mesh.UpdateColors(alpha);
    }
    Render();
}

void CDialStlSplit::UpdateButtons()
{
    ReadValues();
    const int32_t selected = m_tool.Selected();
    Button(kInfoId)->setEnabled(selected >= 0);
    // Targets() follows the radio choice just read, so Apply can be enabled with no file selected.
    Button(kApplyId)->setEnabled(selected >= 0 || !m_tool.Targets().empty());
    Button(kRemoveId)->setEnabled(selected >= 0);
    // The selection test comes first because File(-1) must not be asked for.
    Button(kSaveId)->setEnabled(selected >= 0 && m_tool.File(selected).solids.size() == 1);
}

void CDialStlSplit::OnVisibilityChanged()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr || static_cast<int32_t>(group->meshes.size()) != m_tool.FileCount())
        return;
    // The opposite way to ShowFiles: here the meshes hold the newer flags and the tool takes them
    // over.
    for (int32_t i = 0; i < m_tool.FileCount(); ++i)
        m_tool.SetVisible(i, group->meshes[static_cast<std::size_t>(i)]->visible != 0);
    UpdateButtons();
}

void CDialStlSplit::OnSelectionChanged()
{
    const int32_t index = GetSelectedSolidIndex();
    // An index past the last file counts as no selection: with 3 files, 2 is kept and 3 becomes
    // -1.
    m_tool.Select(index < m_tool.FileCount() ? index : -1);
    UpdateButtons();
    Recolour();
}

void CDialStlSplit::OnPlane(int plane)
{
    // The order matters. The typed lengths are stored before ChoosePlane works on the tool, and
    // its results are written out before ShowCuttingPlane, whose own read would otherwise bring
    // the old numbers back.
    ReadValues();
    m_tool.ChoosePlane(static_cast<StlSplitPlane>(plane));
    WriteValues();
    ShowCuttingPlane();
}

void CDialStlSplit::OnAdd()
{
    ReadValues();
    SetBusy(true);
    WriteValues();
    if (m_tool.LoadFileFromChooser()) {
        ShowFiles();
        Reframe();
    }
    SetBusy(false);
    UpdateButtons();
}

void CDialStlSplit::OnRemove()
{
    if (!m_tool.RemoveSelected())
        return;
    ShowFiles();
    UpdateButtons();
}

void CDialStlSplit::OnApply()
{
    ReadValues();
    m_tool.SplitSolids();
    // Splitting can change the number and order of files, so all meshes are rebuilt rather than
    // patched.
    ShowFiles();
    UpdateButtons();
}

void CDialStlSplit::OnSave()
{
    m_tool.SaveSelected();
}

void CDialStlSplit::OnInfo()
{
    const int32_t selected = m_tool.Selected();
    if (selected < 0 || m_tool.File(selected).solids.size() != 1)
        return;
    CDialStlInfo info(*m_tool.File(selected).solids[0], this);
    info.exec();
}
