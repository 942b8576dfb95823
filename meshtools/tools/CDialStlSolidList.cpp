// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/CStlNewSolid.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/CStlSolidList.h"

#include "meshtools/tools/CDialStlInfo.h"
#include "meshtools/tools/CDialStlSolidList.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/framework/EditControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// Runs a list of created solids by keeping three things in step: the entries behind IStlSolidList,
// the meshes in the solids group and the rows of the tree, with one index meant for all three. A
// subclass builds its panel with AddNameAndPlacement and AddListButtons, and moves values between
// controls and tool in ReadControls and ShowValues. Creating, applying and loading read the
// controls first, let the list do the work, and on success mirror the change in the scene before
// the buttons are refreshed.
constexpr int kOpaque = 255;
constexpr std::array<int, 3> kPositionUnitIds = {1299, 1300, 1301};

}  // namespace

// If the list is a member of the subclass, it is not yet built when this base constructor runs, so
// the reference may only be stored here, not used.
CDialStlSolidList::CDialStlSolidList(int templateId, IStlSolidList& list, QWidget* parent)
    : CDialStlPreview(templateId, parent), m_list(list)
{
}

QGridLayout* CDialStlSolidList::AddNameAndPlacement(QWidget* between)
{
    const QString unit = QString::fromStdString(UnitAbbrev());
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    m_name = new QLineEdit(this);
    SetControlId(m_name, kNameId);
    grid->addWidget(m_name, 0, 1, 1, 2);
    // Row 1 is kept for this widget; without it the row stays empty and the position rows still
    // start at row 2.
    if (between != nullptr)
        grid->addWidget(between, 1, 0, 1, 3);
    const char* const axes[] = {"X:", "Y:", "Z:"};
    for (std::size_t i = 0; i < 3; ++i) {
        const int row = 2 + static_cast<int>(i);
        grid->addWidget(new QLabel(QString::fromLatin1(axes[i]), this), row, 0);
        m_position[i] = new CEditLength(this);
        SetControlId(m_position[i], kPositionIds[i]);
        grid->addWidget(m_position[i], row, 1);
        auto* unitLabel = new QLabel(unit, this);
        SetControlId(unitLabel, kPositionUnitIds[i]);
        grid->addWidget(unitLabel, row, 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("Rotate the Height axe on:"), this), 5, 0);
    m_axis = new QComboBox(this);
    SetControlId(m_axis, kHeightAxisId);
    // Items are added in enum order, so an item's index in the box is its StlHeightAxis value.
    for (int a = 0; a < 6; ++a)
        m_axis->addItem(QString::fromLatin1(HeightAxisCaption(static_cast<StlHeightAxis>(a))));
    grid->addWidget(m_axis, 5, 1, 1, 2);
    ToolPanel()->addLayout(grid);
    return grid;
}

void CDialStlSolidList::AddListButtons()
{
    connect(AddToolButton(kCreateId, "Create a new Solid"), &QPushButton::clicked, this, &CDialStlSolidList::OnCreate);
    connect(AddToolButton(kApplyId, "Apply to selected Solid"), &QPushButton::clicked, this,
            &CDialStlSolidList::OnApply);
    connect(AddToolButton(kLoadId, "Load existing Stl file"), &QPushButton::clicked, this, &CDialStlSolidList::OnLoad);
    connect(AddToolButton(kRemoveId, "Remove selected Solid"), &QPushButton::clicked, this,
            &CDialStlSolidList::OnRemove);
    connect(AddToolButton(kInfoId, "Show Selected Solid info"), &QPushButton::clicked, this,
            &CDialStlSolidList::OnInfo);
    connect(AddToolButton(kSaveId, "Save Selected Stl file"), &QPushButton::clicked, this, &CDialStlSolidList::OnSave);
}

void CDialStlSolidList::UpdateButtons()
{
    const bool canCreate = m_list.CanCreate();
    const bool selected = m_list.Entry(GetSelectedSolidIndex()) != nullptr;
    Button(kCreateId)->setEnabled(canCreate);
    Button(kApplyId)->setEnabled(canCreate && selected);
    Button(kRemoveId)->setEnabled(selected);
    Button(kInfoId)->setEnabled(selected);
    Button(kSaveId)->setEnabled(selected);
}

// Shows the entry's first solid only. An entry without solids gets no mesh, which leaves fewer
// meshes than entries and makes Recolour return early.
void CDialStlSolidList::AddEntryObject(int32_t index)
{
    CStlFile* file = m_list.Entry(index);
    if (file == nullptr || file->solids.empty())
        return;
    file->placement.SetIdentity();
    AddSolidObject(*file->solids[0], m_list.ShownColour(index));
    SolidsChanged();
}

void CDialStlSolidList::SelectEntry(int32_t index)
{
    CCheckTreeCtrl* tree = Tree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (root == nullptr || index < 0 || index >= root->childCount())
        return;
    tree->setCurrentItem(root->child(index));
}

void CDialStlSolidList::Recolour()
{
    C3DObjectGroup* group = GetSolidsGroup();
    // Meshes and entries are matched by index alone, so with differing counts a colour could land
    // on the wrong solid; nothing is recoloured then.
    if (group == nullptr || static_cast<int32_t>(group->meshes.size()) != m_list.Count())
        return;
    // The slider counts transparency: 0 gives alpha 255, 55 gives 200.
    const int alpha = kOpaque - OpacitySlider()->value();
    for (int32_t i = 0; i < m_list.Count(); ++i) {
        C3DMeshObject& mesh = *group->meshes[static_cast<std::size_t>(i)];
        mesh.color = m_list.ShownColour(i);
        mesh.UpdateColors(alpha);
    }
    Render();
}

void CDialStlSolidList::OnSelectionChanged()
{
    const int32_t index = GetSelectedSolidIndex();
    // The list must know the selection before Recolour runs, since ShownColour depends on it.
    m_list.Select(index);
    // With no entry selected, the controls keep what was typed.
    if (m_list.Entry(index) != nullptr)
        OnTakenBack();
    UpdateButtons();
    Recolour();
}

void CDialStlSolidList::OnCreate()
{
    ReadControls();
    if (!m_list.Create())
        return;
    ShowValues();
    // The new entry is the last one: with two entries present before, it gets index 2.
    AddEntryObject(m_list.Count() - 1);
    Reframe();
    SelectEntry(m_list.Count() - 1);
    UpdateButtons();
}

void CDialStlSolidList::OnApply()
{
    ReadControls();
    const int32_t index = GetSelectedSolidIndex();
    C3DMeshObject* mesh = GetSolidObject(index);
    // The mesh is looked up first, so a missing one stops the method before the list changes the
    // entry.
    if (mesh == nullptr || !m_list.Apply(index))
        return;
    const CStlSolid& solid = *m_list.Entry(index)->solids[0];
    const CStlSettings settings;
    C3DTriangleArray copy;
    copy.CopyFrom(solid.triangles);
    // The mesh object keeps its place in the group and only its contents are replaced, so its
    // index still matches the entry.
    mesh->SetMesh(copy, false, settings.drawSharpEdges != 0);
    mesh->name = solid.name;
    mesh->UpdateColors(kOpaque - OpacitySlider()->value());
    ShowValues();
    Reframe();
    SelectEntry(index);
    UpdateButtons();
}

void CDialStlSolidList::OnLoad()
{
    ReadControls();
    SetBusy(true);
    if (m_list.LoadFileFromChooser()) {
        AddEntryObject(m_list.Count() - 1);
        Reframe();
        SelectEntry(m_list.Count() - 1);
    }
    SetBusy(false);
    UpdateButtons();
}

void CDialStlSolidList::OnRemove()
{
    const int32_t index = GetSelectedSolidIndex();
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr || !m_list.Remove(index))
        return;
    // Done only after the list has removed its entry, and before Recolour, which needs equal
    // counts. Removing index 1 of 3 moves the last solid from 2 to 1 on both sides.
    group->meshes.erase(group->meshes.begin() + index);
    SolidsChanged();
    Recolour();
    UpdateButtons();
}

void CDialStlSolidList::OnInfo()
{
    CStlFile* file = m_list.Entry(GetSelectedSolidIndex());
    if (file == nullptr || file->solids.size() != 1)
        return;
    CDialStlInfo info(*file->solids[0], this);
    info.exec();
}

void CDialStlSolidList::OnSave()
{
    m_list.Save(GetSelectedSolidIndex());
}
