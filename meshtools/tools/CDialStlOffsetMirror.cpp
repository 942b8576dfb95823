// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/StlToolColours.h"

#include "meshtools/tools/CDialStlInfo.h"
#include "meshtools/tools/CDialStlOffsetMirror.h"
#include "ui/framework/EditControls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Offsets or mirrors one solid and shows the result after each step. Each apply handler turns its
// controls into arguments for m_tool, which changes its own solid; on success ShowSolids rebuilds
// the preview meshes from it and Reframe resets the view. When the tool reports failure, the
// handler returns and the preview stays as it was. Reading the file again is the way back to the
// unchanged solid. The helper here adds a button to a box that must already have a layout.
QPushButton* IdButton(QWidget* parent, int id, const char* text)
{
    auto* button = new QPushButton(QString::fromLatin1(text), parent);
    CContextDialog::SetControlId(button, id);
    // Qt dialogs make push buttons auto-default, so Enter typed in the offset field could
    // otherwise press this one.
    button->setAutoDefault(false);
    parent->layout()->addWidget(button);
    return button;
}

}  // namespace

CDialStlOffsetMirror::CDialStlOffsetMirror(QWidget* parent) : CDialStlPreview(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Stl Simple Offset and Mirror"));
    m_path = AddFileRow(kPathId, kBrowseId, [this] { OnBrowse(); });

    auto* offsetBox = new QGroupBox(QStringLiteral(" Simple Offset: "), this);
    // A layout built with the box as its parent installs itself there. AddRadio and IdButton add
    // through box->layout(), so it must exist before they are called.
    new QVBoxLayout(offsetBox);
    offsetBox->layout()->addWidget(
        new QLabel(QStringLiteral("Select the Offset type (read the Help file!) :"), offsetBox));
    // Offset types and mirror planes have a button group each, so choosing in one leaves the other
    // alone.
    auto* offsetTypes = new QButtonGroup(offsetBox);
    AddRadio(offsetBox, offsetTypes, kRealOffsetId, static_cast<int>(StlOffsetType::RealOffset), "Simple real offset")
        ->setChecked(true);
    AddRadio(offsetBox, offsetTypes, kSimulatedOffsetId, static_cast<int>(StlOffsetType::SimulatedByScaling),
             "Simulated by not uniform scaling");
    auto* valueRow = new QWidget(offsetBox);
    auto* value = new QHBoxLayout(valueRow);
    value->setContentsMargins(0, 0, 0, 0);
    value->addWidget(new QLabel(QStringLiteral("Offset value:"), valueRow));
    m_offset = new CEditLength(valueRow);
    SetControlId(m_offset, kOffsetEditId);
    value->addWidget(m_offset);
    auto* unit = new QLabel(QString::fromStdString(UnitAbbrev()), valueRow);
    SetControlId(unit, 1299);
    value->addWidget(unit);
    offsetBox->layout()->addWidget(valueRow);
    offsetBox->layout()->addWidget(new QLabel(QStringLiteral("(positive value = bigger solid)"), offsetBox));
    connect(IdButton(offsetBox, kApplyOffsetId, "Apply Offset to the actual solid"), &QPushButton::clicked, this,
            &CDialStlOffsetMirror::OnApplyOffset);
    ToolPanel()->addWidget(offsetBox);

    auto* mirrorBox = new QGroupBox(QStringLiteral(" Mirror: "), this);
    new QVBoxLayout(mirrorBox);
    mirrorBox->layout()->addWidget(new QLabel(QStringLiteral("Select the mirror plan:"), mirrorBox));
    auto* planes = new QButtonGroup(mirrorBox);
    AddRadio(mirrorBox, planes, kPlaneXYId, static_cast<int>(StlMirrorPlane::XY), "Plan XY (mirror along Z axe)")
        ->setChecked(true);
    AddRadio(mirrorBox, planes, kPlaneXZId, static_cast<int>(StlMirrorPlane::XZ), "Plan XZ (mirror along Y axe)");
    AddRadio(mirrorBox, planes, kPlaneYZId, static_cast<int>(StlMirrorPlane::YZ), "Plan YZ (mirror along X axe)");
    m_reference = new QComboBox(mirrorBox);
    SetControlId(m_reference, kReferenceId);
    // The items must stay in the order of StlMirrorReference, since OnApplyMirror casts the
    // current index to that type.
    m_reference->addItems(
        {QStringLiteral("Reference point = axis origin 0, 0, 0"), QStringLiteral("Reference point = solid center")});
    m_reference->setCurrentIndex(static_cast<int>(StlMirrorReference::SolidCentre));
    mirrorBox->layout()->addWidget(m_reference);
    connect(IdButton(mirrorBox, kApplyMirrorId, "Apply mirroring to the actual solid"), &QPushButton::clicked, this,
            &CDialStlOffsetMirror::OnApplyMirror);
    ToolPanel()->addWidget(mirrorBox);

    connect(AddToolButton(kInfoId, "Show Stl Solid info"), &QPushButton::clicked, this, &CDialStlOffsetMirror::OnInfo);
    connect(AddToolButton(kReloadId, "Reload original file"), &QPushButton::clicked, this,
            &CDialStlOffsetMirror::OnReload);
    connect(AddToolButton(kSaveAsId, "Save as..."), &QPushButton::clicked, this, &CDialStlOffsetMirror::OnSaveAs);
    connect(AddToolButton(kSaveId, "Save "), &QPushButton::clicked, this, &CDialStlOffsetMirror::OnSave);
}

bool CDialStlOffsetMirror::LoadFile(const std::filesystem::path& path)
{
    return m_tool.LoadFile(path);
}

// The default offset is set when the dialog opens and not when a file is read, so a value typed by
// the user survives browsing and reloading.
void CDialStlOffsetMirror::OnInitDialog()
{
    CDialStlPreview::OnInitDialog();
    m_path->setText(QString::fromStdString(m_tool.path));
    ShowSolids();
    m_offset->SetValue(CStlOffsetMirror::kDefaultOffset);
    Reframe();
    UpdateButtons();
}

// Changes are made to the triangles themselves, not to a transform, so the meshes are built anew
// from the tool's solid each time. With no solid the old preview is left standing.
void CDialStlOffsetMirror::ShowSolids()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (m_tool.file.solids.empty() || group == nullptr)
        return;
    group->meshes.clear();
    for (const auto& solid : m_tool.file.solids)
        AddSolidObject(*solid, stl_colours::kToolSolid);
    UpdateButtons();
    SolidsChanged();
}

// Info and reload need a path; saving needs exactly one solid. A path can be set while no solid is
// held, which is why OnInfo tests for that itself.
void CDialStlOffsetMirror::UpdateButtons()
{
    const bool hasPath = !m_tool.path.empty();
    Button(kInfoId)->setEnabled(hasPath);
    Button(kReloadId)->setEnabled(hasPath);
    const bool one = m_tool.HasOneSolid();
    Button(kSaveId)->setEnabled(one);
    Button(kSaveAsId)->setEnabled(one);
}

void CDialStlOffsetMirror::OnBrowse()
{
    SetBusy(true);
    const std::string before = m_tool.path;
    const bool loaded = m_tool.LoadFileFromChooser();
    // The field follows the tool's path whether or not the load succeeded.
    if (m_tool.path != before)
        m_path->setText(QString::fromStdString(m_tool.path));
    if (loaded)
        ShowSolids();
    // Ended after the preview is rebuilt, because leaving the busy state handles waiting messages,
    // and these should meet the new solid.
    SetBusy(false);
    UpdateButtons();
}

// The offset starts from the solid as it stands: after 0.5 has been applied, a second 0.5 grows
// the already grown solid. Unless the simulated type is checked, the real offset is used.
void CDialStlOffsetMirror::OnApplyOffset()
{
    const StlOffsetType type =
        Radio(kSimulatedOffsetId)->isChecked() ? StlOffsetType::SimulatedByScaling : StlOffsetType::RealOffset;
    if (!m_tool.ApplyOffset(type, m_offset->GetValue()))
        return;
    ShowSolids();
    Reframe();
}

void CDialStlOffsetMirror::OnApplyMirror()
{
    // XY is the starting value and holds when neither of the other two radios is checked, so its
    // own radio need not be asked.
    StlMirrorPlane plane = StlMirrorPlane::XY;
    if (Radio(kPlaneXZId)->isChecked())
        plane = StlMirrorPlane::XZ;
    else if (Radio(kPlaneYZId)->isChecked())
        plane = StlMirrorPlane::YZ;
    if (!m_tool.ApplyMirror(plane, static_cast<StlMirrorReference>(m_reference->currentIndex())))
        return;
    ShowSolids();
    Reframe();
}

// If reading fails, the meshes and the view are left alone.
void CDialStlOffsetMirror::OnReload()
{
    if (!m_tool.Reload())
        return;
    ShowSolids();
    Reframe();
}

void CDialStlOffsetMirror::OnSave()
{
    m_tool.Save();
}

void CDialStlOffsetMirror::OnSaveAs()
{
    m_tool.SaveAs();
}

void CDialStlOffsetMirror::OnInfo()
{
    if (m_tool.file.solids.empty())
        return;
    // The dialog refers to the tool's own solid, not to a copy. exec is modal, so the user cannot
    // apply or reload anything here until it closes.
    CDialStlInfo info(*m_tool.file.solids[0], this);
    info.exec();
}
