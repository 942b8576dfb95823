// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"

#include "meshtools/tools/CDialStlSolidFromP3d.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

// The base gets m_tool by reference before that member is constructed, so it can only bind it at
// this point. The controls stay unfilled until OnInitDialog.
CDialStlSolidFromP3d::CDialStlSolidFromP3d(QWidget* parent) : CDialStlSolidList(kTemplateId, m_tool, parent)
{
    setWindowTitle(QStringLiteral("Create a new regular solid from a .p3d file of a ombrix Pro 3D part "));
    m_file = AddFileRow(
        kFileNameId, kBrowseId, [this] { OnBrowse(); }, "File Name:");
    // There is no type combo in this dialog to pass along, unlike in the rotation solid's.
    AddNameAndPlacement(nullptr);
    m_reduce = new QCheckBox(QStringLiteral("Reduce the number of triangles when possible"), this);
    SetControlId(m_reduce, kReduceId);
    ToolPanel()->addWidget(m_reduce);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Interpolation length:"), this));
    m_interpolation = new CEditLengthPositive(this);
    SetControlId(m_interpolation, kInterpolationId);
    row->addWidget(m_interpolation);
    row->addWidget(new QLabel(QString::fromStdString(UnitAbbrev()), this));
    ToolPanel()->addLayout(row);
    AddListButtons();
}

void CDialStlSolidFromP3d::OnInitDialog()
{
    CDialStlPreview::OnInitDialog();
    ShowValues();
    Reframe();
    UpdateButtons();
}

// Copies the controls into m_tool, except for the path: its field is read-only, and m_tool.path is
// the source that ShowValues displays.
void CDialStlSolidFromP3d::ReadControls()
{
    m_tool.name = NameEdit()->text().toStdString();
    m_tool.heightAxis = static_cast<StlHeightAxis>(HeightAxis()->currentIndex());
    for (int i = 0; i < 3; ++i)
        m_tool.position[static_cast<std::size_t>(i)] = PositionEdit(i)->GetValue();
    m_tool.reduce = m_reduce->isChecked();
    // An entry below kMinInterpolation is raised to it, so m_tool does not receive a shorter
    // length from here.
    m_tool.interpolation = std::max(m_interpolation->GetValue(), CStlSolidFromP3d::kMinInterpolation);
}

void CDialStlSolidFromP3d::ShowValues()
{
    m_file->setText(QString::fromStdString(m_tool.path));
    NameEdit()->setText(QString::fromStdString(m_tool.name));
    HeightAxis()->setCurrentIndex(static_cast<int>(m_tool.heightAxis));
    for (int i = 0; i < 3; ++i)
        PositionEdit(i)->SetValue(m_tool.position[static_cast<std::size_t>(i)]);
    m_reduce->setChecked(m_tool.reduce);
    m_interpolation->SetValue(m_tool.interpolation);
}

void CDialStlSolidFromP3d::OnBrowse()
{
    // Typed values are saved first, because ShowValues refills the controls from m_tool after a
    // successful Browse and would otherwise bring back older ones. When Browse returns false the
    // controls stay as they are, and the buttons are updated in both cases.
    ReadControls();
    if (m_tool.Browse())
        ShowValues();
    UpdateButtons();
}
