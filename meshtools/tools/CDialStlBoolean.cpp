// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/StlToolColours.h"

#include "meshtools/tools/CDialStlBoolean.h"
#include "meshtools/tools/CDialStlInfo.h"
#include "meshtools/tools/CStlPlacementPanel.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The solids' places in the preview group, counted from 0. ShowSolids adds them in this order, and
// GetSolidObject and ShowOnly tell tool and results apart by index alone, so both must change
// together.
constexpr int32_t kBaseIndex = 0;
constexpr int32_t kToolIndex = 1;
constexpr int32_t kFirstResultIndex = 2;

}  // namespace

// Builds the controls once; their values come later, in OnInitDialog. The ids set here are how
// Edit finds the two name fields again.
CDialStlBoolean::CDialStlBoolean(QWidget* parent) : CDialStlPreview(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Stl Boolean"));
    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("Stl Base Solid name: "), this), 0, 0);
    auto* baseName = new QLineEdit(this);
    baseName->setReadOnly(true);
    SetControlId(baseName, kBaseNameId);
    files->addWidget(baseName, 0, 1, 1, 2);
    m_operation = new QComboBox(this);
    SetControlId(m_operation, kOperationId);
    // The items stand in the order of StlBooleanOperation's values: OnInitDialog and ReadControls
    // cast between the index and the enum, so reordering the texts alone would run another
    // operation than the one shown.
    m_operation->addItems({QStringLiteral("Add to the Base Solid"), QStringLiteral("Subtract from the Base Solid"),
                           QStringLiteral("Intersect the Base Solid with ")});
    files->addWidget(m_operation, 1, 0);
    files->addWidget(new QLabel(QStringLiteral("this STL file "), this), 1, 1);
    auto* toolPath = new QLineEdit(this);
    toolPath->setReadOnly(true);
    SetControlId(toolPath, kToolPathId);
    files->addWidget(toolPath, 2, 0, 1, 2);
    auto* browse = new QPushButton(QStringLiteral("<- Browse"), this);
    SetControlId(browse, kBrowseId);
    connect(browse, &QPushButton::clicked, this, &CDialStlBoolean::OnBrowse);
    files->addWidget(browse, 2, 2);
    ToolPanel()->addLayout(files);

    // The panel gets the callback that moves the tool in the preview, so a change of placing need
    // not rebuild the scene.
    m_placing = new CStlPlacementPanel(m_boolean, UnitAbbrev(), [this] { PlaceTool(); }, this);
    ToolPanel()->addWidget(m_placing);

    connect(AddToolButton(kPreviewResultId, "Preview the New Solid"), &QPushButton::clicked, this,
            &CDialStlBoolean::OnPreviewResult);
    connect(AddToolButton(kPreviewOriginalId, "Preview the original Solids"), &QPushButton::clicked, this,
            &CDialStlBoolean::OnPreviewOriginal);
    connect(AddToolButton(kSaveId, "Save the New Solid(s)"), &QPushButton::clicked, this, &CDialStlBoolean::OnSave);
    connect(AddToolButton(kUseAsBaseId, "Use the New Solid as Base"), &QPushButton::clicked, this,
            &CDialStlBoolean::OnUseAsBase);
    connect(AddToolButton(kInfoId, "Show Selected Solid info"), &QPushButton::clicked, this,
            &CDialStlBoolean::OnInfo);
}

// Null when the id belongs to no control or to one that is not a line edit; callers here pass only
// ids the constructor has set.
QLineEdit* CDialStlBoolean::Edit(int id) const
{
    return qobject_cast<QLineEdit*>(Item(id));
}

bool CDialStlBoolean::LoadBaseFile(const std::filesystem::path& path)
{
    return m_boolean.LoadBaseFile(path);
}

void CDialStlBoolean::OnInitDialog()
{
    CDialStlPreview::OnInitDialog();
    Edit(kBaseNameId)->setText(QString::fromStdString(m_boolean.baseName));
    m_operation->setCurrentIndex(static_cast<int>(m_boolean.operation));
    ShowSolids();
    m_placing->ShowPlacing();
    Reframe();
    UpdateButtons();
}

// Brings placing and operation from the controls into m_boolean. It has to run before anything
// that computes, or the result would belong to older settings.
void CDialStlBoolean::ReadControls()
{
    m_placing->ReadControls();
    m_boolean.operation = static_cast<StlBooleanOperation>(m_operation->currentIndex());
}

void CDialStlBoolean::ShowSolids()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr)
        return;
    // The group is filled anew from the model, so pointers to earlier mesh objects must not be
    // kept across this call.
    group->meshes.clear();
    if (m_boolean.base.solids.size() == 1)
        AddSolidObject(*m_boolean.base.solids[0], stl_colours::kBaseSolid);
    if (!m_boolean.tool.solids.empty()) {
        // The tool's triangles stay as read: the object shows them placed.
        C3DMeshObject* tool = AddSolidObject(*m_boolean.tool.solids[0], stl_colours::kToolSolid);
        if (tool != nullptr)
            tool->transform = m_boolean.transform;
    }
    for (const auto& solid : m_boolean.result.solids)
        AddSolidObject(*solid, stl_colours::kSelected);
    SolidsChanged();
}

// Moves the tool by its transform only; the meshes stay as they are. Index 1 is taken for the tool
// only while a tool is loaded.
void CDialStlBoolean::PlaceTool()
{
    if (C3DMeshObject* tool = GetSolidObject(kToolIndex); tool != nullptr && !m_boolean.tool.solids.empty())
        tool->transform = m_boolean.transform;
    Render();
    UpdateButtons();
}

void CDialStlBoolean::UpdateButtons()
{
    m_placing->UpdateButtons();
    // Previewing, saving and taking as base share one condition, because all three begin with
    // Compute.
    const bool computable = m_boolean.CanCompute();
    Button(kPreviewResultId)->setEnabled(computable);
    Button(kSaveId)->setEnabled(computable);
    Button(kUseAsBaseId)->setEnabled(computable);
    Button(kPreviewOriginalId)->setEnabled(true);
    // SolidAt gets the same index that OnInfo hands to PlacedCopy, so the button follows the
    // selected solid.
    Button(kInfoId)->setEnabled(m_boolean.SolidAt(GetSelectedSolidIndex()) != nullptr);
}

void CDialStlBoolean::OnSelectionChanged()
{
    UpdateButtons();
}

void CDialStlBoolean::OnBrowse()
{
    // Keeps placing values typed but not yet read, since ShowPlacing below writes the model's
    // values back into the controls.
    ReadControls();
    SetBusy(true);
    const std::string before = m_boolean.toolPath;
    const bool loaded = m_boolean.LoadToolFromChooser();
    // Checked apart from the load's success: the field shows whatever path the model now holds,
    // even if the load returned false.
    if (m_boolean.toolPath != before)
        Edit(kToolPathId)->setText(QString::fromStdString(m_boolean.toolPath));
    if (loaded) {
        m_placing->ShowPlacing();
        ShowSolids();
        Reframe();
    }
    SetBusy(false);
    UpdateButtons();
}

bool CDialStlBoolean::Compute()
{
    ReadControls();
    // The counter tells a real computation from a call answered with the results already held.
    // Only a new computation, say from 3 to 4, rebuilds the scene.
    const int before = m_boolean.ComputeCount();
    if (!m_boolean.Compute())
        return false;
    if (m_boolean.ComputeCount() != before)
        ShowSolids();
    return true;
}

void CDialStlBoolean::ShowOnly(bool results)
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr)
        return;
    for (std::size_t i = 0; i < group->meshes.size(); ++i) {
        // Everything before index 2 is an original. With a base, a tool and two results,
        // ShowOnly(true) hides 0 and 1 and shows 2 and 3; ShowOnly(false) does the reverse.
        const bool isResult = static_cast<int32_t>(i) >= kFirstResultIndex;
        group->meshes[i]->visible = isResult == results ? 1 : 0;
    }
    // The visible flags were written straight into the meshes, so the tree is filled again before
    // the view is drawn.
    FillTree();
    Render();
    UpdateButtons();
}

void CDialStlBoolean::OnPreviewResult()
{
    Compute();
    ShowOnly(true);
}

// Computes nothing and drops nothing: the results stay in the model and in the group, merely
// hidden.
void CDialStlBoolean::OnPreviewOriginal()
{
    ShowOnly(false);
}

void CDialStlBoolean::OnSave()
{
    // Goes through the preview so that what is saved fits the current controls; it also leaves the
    // originals hidden.
    OnPreviewResult();
    m_boolean.SaveResults();
}

void CDialStlBoolean::OnUseAsBase()
{
    OnPreviewResult();
    // Any answer but Used leaves names, placing and scene as the preview showed them. After Used
    // the model has changed, so the fields, the placing controls and the meshes are all renewed
    // from it.
    if (m_boolean.UseResultAsBase() != StlUseResult::Used)
        return;
    Edit(kBaseNameId)->setText(QString::fromStdString(m_boolean.baseName));
    Edit(kToolPathId)->clear();
    m_placing->ShowPlacing();
    ShowSolids();
    Reframe();
    UpdateButtons();
}

void CDialStlBoolean::OnInfo()
{
    std::unique_ptr<CStlSolid> solid = m_boolean.PlacedCopy(GetSelectedSolidIndex());
    if (solid == nullptr)
        return;
    // The dialog works on the placed copy, which this function owns until exec returns; the copy
    // is declared first and so is destroyed after the dialog.
    CDialStlInfo info(*solid, this);
    info.exec();
}
