// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/CStlPlacement.h"
#include "mesh/tools/CStlSettings.h"

#include "meshtools/tools/CDialStlInfo.h"
#include "meshtools/tools/CDialStlNewSolid.h"
#include "ui/framework/CCheckTreeCtrl.h"
#include "ui/framework/EditControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

constexpr int kAngleDecimals = 2;
constexpr int kOpaque = 255;
constexpr std::array<int, 5> kRowUnitIds = {2476, 2477, 2478, 2479, 1314};
constexpr std::array<int, 3> kPositionUnitIds = {1299, 1300, 1301};

QLabel* IdLabel(QWidget* parent, int id, const QString& text)
{
    auto* label = new QLabel(text, parent);
    CContextDialog::SetControlId(label, id);
    return label;
}

// A row of label, edit and trailing text, shown and hidden as one.
template <class Edit>
QWidget* Row(QWidget* parent, int labelId, QLabel*& label, int editId, Edit*& edit, int unitId, const QString& unit)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    label = IdLabel(row, labelId, QString());
    layout->addWidget(label, 1);
    edit = new Edit(row);
    CContextDialog::SetControlId(edit, editId);
    layout->addWidget(edit);
    layout->addWidget(IdLabel(row, unitId, unit));
    return row;
}

}  // namespace

CDialStlNewSolid::CDialStlNewSolid(QWidget* parent) : CDialStlPreview(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Create a new regular solid"));
    const QString unit = QString::fromStdString(UnitAbbrev());
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Name:"), this), 0, 0);
    m_name = new QLineEdit(this);
    SetControlId(m_name, kNameId);
    grid->addWidget(m_name, 0, 1, 1, 2);
    m_kind = new QComboBox(this);
    SetControlId(m_kind, kKindId);
    for (int32_t k = 0; k < kStlSolidKindCount; ++k)
        m_kind->addItem(QString::fromLatin1(KindCaption(static_cast<StlSolidKind>(k))));
    grid->addWidget(m_kind, 1, 0, 1, 3);
    const char* const axes[] = {"X:", "Y:", "Z:"};
    for (std::size_t i = 0; i < 3; ++i) {
        const int row = 2 + static_cast<int>(i);
        grid->addWidget(new QLabel(QString::fromLatin1(axes[i]), this), row, 0);
        m_position[i] = new CEditLength(this);
        SetControlId(m_position[i], kPositionIds[i]);
        grid->addWidget(m_position[i], row, 1);
        grid->addWidget(IdLabel(this, kPositionUnitIds[i], unit), row, 2);
    }
    grid->addWidget(new QLabel(QStringLiteral("Rotate the Height axe on:"), this), 5, 0);
    m_axis = new QComboBox(this);
    SetControlId(m_axis, kHeightAxisId);
    for (int a = 0; a < 6; ++a)
        m_axis->addItem(QString::fromLatin1(HeightAxisCaption(static_cast<StlHeightAxis>(a))));
    grid->addWidget(m_axis, 5, 1, 1, 2);
    ToolPanel()->addLayout(grid);

    QLabel* edgeLabel = nullptr;
    m_edgeRow = Row<CEditInt>(this, 2462, edgeLabel, kEdgeNumberId, m_edgeNumber, 0, QString());
    edgeLabel->setText(QStringLiteral("Edge number:"));
    ToolPanel()->addWidget(m_edgeRow);
    QLabel* angleLabel = nullptr;
    m_angleRow = Row<CEditReal>(this, 2481, angleLabel, kAngleId, m_angle, 2483, QStringLiteral("°"));
    angleLabel->setText(QStringLiteral("Profile rotation Angle:"));
    ToolPanel()->addWidget(m_angleRow);
    for (std::size_t i = 0; i < m_row.size(); ++i) {
        m_row[i] = Row<CEditLengthPositive>(this, kRowLabelIds[i], m_rowLabel[i], kRowEditIds[i], m_rowEdit[i],
                                            kRowUnitIds[i], unit);
        ToolPanel()->addWidget(m_row[i]);
    }

    connect(AddToolButton(kCreateId, "Create a new Solid"), &QPushButton::clicked, this, &CDialStlNewSolid::OnCreate);
    connect(AddToolButton(kApplyId, "Apply to selected Solid"), &QPushButton::clicked, this,
            &CDialStlNewSolid::OnApply);
    connect(AddToolButton(kLoadId, "Load existing Stl file"), &QPushButton::clicked, this, &CDialStlNewSolid::OnLoad);
    connect(AddToolButton(kRemoveId, "Remove selected Solid"), &QPushButton::clicked, this,
            &CDialStlNewSolid::OnRemove);
    connect(AddToolButton(kInfoId, "Show Selected Solid info"), &QPushButton::clicked, this, &CDialStlNewSolid::OnInfo);
    connect(AddToolButton(kSaveId, "Save Selected Stl file"), &QPushButton::clicked, this, &CDialStlNewSolid::OnSave);
    connect(m_kind, &QComboBox::activated, this, [this] {
        ReadControls();
        ShowRows();
        ShowValues();
        UpdateButtons();
    });
}

void CDialStlNewSolid::OnInitDialog()
{
    CDialStlPreview::OnInitDialog();
    ShowRows();
    ShowValues();
    Reframe();
    UpdateButtons();
}

void CDialStlNewSolid::ReadControls()
{
    StlNewSolidValues& v = m_tool.values;
    v.name = m_name->text().toStdString();
    v.heightAxis = static_cast<StlHeightAxis>(m_axis->currentIndex());
    for (std::size_t i = 0; i < 3; ++i)
        v.position[i] = m_position[i]->GetValue();
    // The rows show the values of the kind they were shown for, which the
    // combo may have left already.
    const StlSolidKindRows& rows = RowsOfKind(v.kind);
    if (rows.edgeNumber)
        v.edgeNumber = m_edgeNumber->GetValue();
    if (rows.angle)
        v.profileAngle = m_angle->GetValue() * kStlRadiansPerDegree;
    for (std::size_t i = 0; i < rows.sizes.size(); ++i)
        v.*rows.sizes[i].value = m_rowEdit[i]->GetValue();
    v.kind = static_cast<StlSolidKind>(m_kind->currentIndex());
}

void CDialStlNewSolid::ShowRows()
{
    const StlSolidKind kind = m_tool.values.kind;
    const StlSolidKindRows& rows = RowsOfKind(kind);
    m_edgeRow->setVisible(rows.edgeNumber);
    m_angleRow->setVisible(rows.angle);
    for (std::size_t i = 0; i < m_row.size(); ++i) {
        const bool shown = i < rows.sizes.size();
        m_row[i]->setVisible(shown);
        if (shown)
            m_rowLabel[i]->setText(QString::fromLatin1(rows.sizes[i].label));
    }
    const bool placed = kind != StlSolidKind::Undefined;
    for (CEditLength* edit : m_position)
        edit->setEnabled(placed);
    m_axis->setEnabled(placed);
}

void CDialStlNewSolid::ShowValues()
{
    const StlNewSolidValues& v = m_tool.values;
    m_name->setText(QString::fromStdString(v.name));
    m_kind->setCurrentIndex(static_cast<int>(v.kind));
    m_axis->setCurrentIndex(static_cast<int>(v.heightAxis));
    for (std::size_t i = 0; i < 3; ++i)
        m_position[i]->SetValue(v.position[i]);
    m_edgeNumber->SetValue(v.edgeNumber);
    m_angle->SetValue(v.profileAngle * kStlDegreesPerRadian, kAngleDecimals);
    const StlSolidKindRows& rows = RowsOfKind(v.kind);
    for (std::size_t i = 0; i < rows.sizes.size(); ++i)
        m_rowEdit[i]->SetValue(v.*rows.sizes[i].value);
}

void CDialStlNewSolid::UpdateButtons()
{
    const bool canCreate = m_tool.values.kind != StlSolidKind::Undefined;
    const bool selected = m_tool.Entry(GetSelectedSolidIndex()) != nullptr;
    Button(kCreateId)->setEnabled(canCreate);
    Button(kApplyId)->setEnabled(canCreate && selected);
    Button(kRemoveId)->setEnabled(selected);
    Button(kInfoId)->setEnabled(selected);
    Button(kSaveId)->setEnabled(selected);
}

void CDialStlNewSolid::AddEntryObject(int32_t index)
{
    CStlFile* file = m_tool.Entry(index);
    if (file == nullptr || file->solids.empty())
        return;
    file->placement.SetIdentity();
    AddSolidObject(*file->solids[0], m_tool.ShownColour(index));
    SolidsChanged();
}

void CDialStlNewSolid::SelectEntry(int32_t index)
{
    CCheckTreeCtrl* tree = Tree();
    QTreeWidgetItem* root = tree->topLevelItem(0);
    if (root == nullptr || index < 0 || index >= root->childCount())
        return;
    tree->setCurrentItem(root->child(index));
}

void CDialStlNewSolid::Recolour()
{
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr || static_cast<int32_t>(group->meshes.size()) != m_tool.Count())
        return;
    const int alpha = kOpaque - OpacitySlider()->value();
    for (int32_t i = 0; i < m_tool.Count(); ++i) {
        C3DMeshObject& mesh = *group->meshes[static_cast<std::size_t>(i)];
        mesh.color = m_tool.ShownColour(i);
        mesh.UpdateColors(alpha);
    }
    Render();
}

void CDialStlNewSolid::OnSelectionChanged()
{
    const int32_t index = GetSelectedSolidIndex();
    m_tool.Select(index);
    if (m_tool.Entry(index) != nullptr) {
        ShowRows();
        ShowValues();
    }
    UpdateButtons();
    Recolour();
}

void CDialStlNewSolid::OnCreate()
{
    ReadControls();
    if (!m_tool.Create())
        return;
    ShowValues();
    AddEntryObject(m_tool.Count() - 1);
    Reframe();
    SelectEntry(m_tool.Count() - 1);
    UpdateButtons();
}

void CDialStlNewSolid::OnApply()
{
    ReadControls();
    const int32_t index = GetSelectedSolidIndex();
    C3DMeshObject* mesh = GetSolidObject(index);
    if (mesh == nullptr || !m_tool.Apply(index))
        return;
    const CStlSolid& solid = *m_tool.Entry(index)->solids[0];
    const CStlSettings settings;
    C3DTriangleArray copy;
    copy.CopyFrom(solid.triangles);
    mesh->SetMesh(copy, false, settings.drawSharpEdges != 0);
    mesh->name = solid.name;
    mesh->UpdateColors(kOpaque - OpacitySlider()->value());
    ShowValues();
    Reframe();
    SelectEntry(index);
    UpdateButtons();
}

void CDialStlNewSolid::OnLoad()
{
    ReadControls();
    SetBusy(true);
    if (m_tool.LoadFileFromChooser()) {
        AddEntryObject(m_tool.Count() - 1);
        Reframe();
        SelectEntry(m_tool.Count() - 1);
    }
    SetBusy(false);
    UpdateButtons();
}

void CDialStlNewSolid::OnRemove()
{
    const int32_t index = GetSelectedSolidIndex();
    C3DObjectGroup* group = GetSolidsGroup();
    if (group == nullptr || !m_tool.Remove(index))
        return;
    group->meshes.erase(group->meshes.begin() + index);
    SolidsChanged();
    Recolour();
    UpdateButtons();
}

void CDialStlNewSolid::OnInfo()
{
    CStlFile* file = m_tool.Entry(GetSelectedSolidIndex());
    if (file == nullptr || file->solids.size() != 1)
        return;
    CDialStlInfo info(*file->solids[0], this);
    info.exec();
}

void CDialStlNewSolid::OnSave()
{
    m_tool.Save(GetSelectedSolidIndex());
}
