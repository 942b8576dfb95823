// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "mesh/tools/CStlPlacement.h"
#include "mesh/tools/CStlSettings.h"

#include "meshtools/tools/CDialStlNewSolid.h"
#include "ui/framework/EditControls.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>

namespace {

// Edits the values from which a new regular solid is made, showing for each kind just the rows it
// uses. The table from RowsOfKind drives this: it tells whether edge number and angle apply, and
// gives the label and the target value of each size row. ReadControls moves the controls into
// m_tool.values and ShowValues moves them back, while ShowRows fits the rows to the kind. The list
// of solids and its buttons come from the base class.
constexpr int kAngleDecimals = 2;
constexpr std::array<int, 5> kRowUnitIds = {2476, 2477, 2478, 2479, 1314};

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
    // label and edit are references to the caller's pointers and are filled in here. The widgets
    // themselves belong to the row, so hiding it hides all three.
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

// The base is constructed before m_tool, so its constructor may keep the reference but must not
// read the tool through it.
CDialStlNewSolid::CDialStlNewSolid(QWidget* parent) : CDialStlSolidList(kTemplateId, m_tool, parent)
{
    setWindowTitle(QStringLiteral("Create a new regular solid"));
    const QString unit = QString::fromStdString(UnitAbbrev());
    m_kind = new QComboBox(this);
    SetControlId(m_kind, kKindId);
    // Items are added in enumerator order, so the combo index equals the StlSolidKind value.
    // ReadControls and ShowValues cast between them on that basis.
    for (int32_t k = 0; k < kStlSolidKindCount; ++k)
        m_kind->addItem(QString::fromLatin1(KindCaption(static_cast<StlSolidKind>(k))));
    AddNameAndPlacement(m_kind);

    QLabel* edgeLabel = nullptr;
    m_edgeRow = Row<CEditInt>(this, 2462, edgeLabel, kEdgeNumberId, m_edgeNumber, 0, QString());
    edgeLabel->setText(QStringLiteral("Edge number:"));
    ToolPanel()->addWidget(m_edgeRow);
    QLabel* angleLabel = nullptr;
    m_angleRow = Row<CEditReal>(this, 2481, angleLabel, kAngleId, m_angle, 2483, QStringLiteral("°"));
    angleLabel->setText(QStringLiteral("Profile rotation Angle:"));
    ToolPanel()->addWidget(m_angleRow);
    // These five rows are made once and shared by the kinds; ShowRows relabels them.
    for (std::size_t i = 0; i < m_row.size(); ++i) {
        m_row[i] = Row<CEditLengthPositive>(this, kRowLabelIds[i], m_rowLabel[i], kRowEditIds[i], m_rowEdit[i],
                                            kRowUnitIds[i], unit);
        ToolPanel()->addWidget(m_row[i]);
    }

    AddListButtons();
    // activated comes from the user's choice, not from setCurrentIndex, so ShowValues does not set
    // this off again. ReadControls must come first: it stores the old kind's values and then
    // switches the kind, which the two Show calls go by.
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
    v.name = NameEdit()->text().toStdString();
    v.heightAxis = static_cast<StlHeightAxis>(HeightAxis()->currentIndex());
    for (int i = 0; i < 3; ++i)
        v.position[static_cast<std::size_t>(i)] = PositionEdit(i)->GetValue();
    // The rows show the values of the kind they were shown for, which the
    // combo may have left already.
    const StlSolidKindRows& rows = RowsOfKind(v.kind);
    if (rows.edgeNumber)
        v.edgeNumber = m_edgeNumber->GetValue();
    // Shown in degrees, kept in radians: 90 is stored as about 1.5708.
    if (rows.angle)
        v.profileAngle = m_angle->GetValue() * kStlRadiansPerDegree;
    // Each size entry holds a pointer to a member of the values, so row i is written to whichever
    // member the old kind assigned to it.
    for (std::size_t i = 0; i < rows.sizes.size(); ++i)
        v.*rows.sizes[i].value = m_rowEdit[i]->GetValue();
    // Set last, because the table used above had to be that of the previous kind.
    v.kind = static_cast<StlSolidKind>(m_kind->currentIndex());
}

void CDialStlNewSolid::ShowRows()
{
    const StlSolidKind kind = m_tool.values.kind;
    const StlSolidKindRows& rows = RowsOfKind(kind);
    m_edgeRow->setVisible(rows.edgeNumber);
    m_angleRow->setVisible(rows.angle);
    // A kind with three sizes shows rows 0 to 2 and hides rows 3 and 4. A kind may have at most
    // five sizes, the number of edits there are.
    for (std::size_t i = 0; i < m_row.size(); ++i) {
        const bool shown = i < rows.sizes.size();
        m_row[i]->setVisible(shown);
        if (shown)
            m_rowLabel[i]->setText(QString::fromLatin1(rows.sizes[i].label));
    }
    // Without a kind there is nothing to place, so position and height axis are locked.
    const bool placed = kind != StlSolidKind::Undefined;
    for (int i = 0; i < 3; ++i)
        PositionEdit(i)->setEnabled(placed);
    HeightAxis()->setEnabled(placed);
}

void CDialStlNewSolid::ShowValues()
{
    const StlNewSolidValues& v = m_tool.values;
    NameEdit()->setText(QString::fromStdString(v.name));
    m_kind->setCurrentIndex(static_cast<int>(v.kind));
    HeightAxis()->setCurrentIndex(static_cast<int>(v.heightAxis));
    for (int i = 0; i < 3; ++i)
        PositionEdit(i)->SetValue(v.position[static_cast<std::size_t>(i)]);
    m_edgeNumber->SetValue(v.edgeNumber);
    m_angle->SetValue(v.profileAngle * kStlDegreesPerRadian, kAngleDecimals);
    const StlSolidKindRows& rows = RowsOfKind(v.kind);
    for (std::size_t i = 0; i < rows.sizes.size(); ++i)
        m_rowEdit[i]->SetValue(v.*rows.sizes[i].value);
}

// The values in m_tool are the ones to show here, so ReadControls is not called: it would
// overwrite them with what the controls still hold.
void CDialStlNewSolid::OnTakenBack()
{
    ShowRows();
    ShowValues();
}
