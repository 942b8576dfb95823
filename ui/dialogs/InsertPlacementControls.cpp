/*
 * Makes the group boxes for insertion point, scale, rotation and block unit, and carries their
 * contents to and from InsertPlacementValues. The constructor builds the widgets as children of
 * the dialog, fills in the default values and then links the checks to UpdateEnables. After that
 * the dialog takes the row of groups into its layout, calls SetValues with its own start values
 * and reads the outcome with Values. Angles are radians in the values and degrees in the edit; the
 * two factors at the top do the conversion.
 */
#include "ui/dialogs/InsertPlacementControls.h"

#include "ui/framework/CContextDialog.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>

#include <numbers>

namespace {

constexpr double kToRadians = std::numbers::pi / 180.0;
constexpr double kToDegrees = 180.0 / std::numbers::pi;
constexpr int kPointDecimals = 3;
constexpr int kScaleDecimals = 5;
constexpr int kAngleDecimals = 2;

// The parent owns the widget, as with the two helpers below, so nothing here is deleted by this
// class. The id is what the dialog framework knows the control by.
QCheckBox* NumberedCheck(const QString& text, int id, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    CContextDialog::SetControlId(box, id);
    return box;
}

CEditReal* NumberedEdit(int id, QWidget* parent)
{
    auto* edit = new CEditReal(parent);
    CContextDialog::SetControlId(edit, id);
    return edit;
}

QLabel* NumberedLabel(int id, QWidget* parent)
{
    auto* label = new QLabel(parent);
    CContextDialog::SetControlId(label, id);
    return label;
}

}  // namespace

// The order matters: SetValues and UpdateEnables use the edits and checks through their pointers,
// so these must exist first.
CInsertPlacementControls::CInsertPlacementControls(QWidget* dialog)
{
    auto* pointBox = new QGroupBox(QStringLiteral(" Insertion Point : "), dialog);
    m_pointOnScreen = NumberedCheck(QStringLiteral("Specify On-screen"), 1142, pointBox);
    m_pointX = NumberedEdit(2040, pointBox);
    m_pointY = NumberedEdit(2041, pointBox);
    auto* pointLayout = new QGridLayout(pointBox);
    pointLayout->addWidget(m_pointOnScreen, 0, 0, 1, 2);
    pointLayout->addWidget(new QLabel(QStringLiteral("X :"), pointBox), 1, 0);
    pointLayout->addWidget(m_pointX, 1, 1);
    pointLayout->addWidget(new QLabel(QStringLiteral("Y :"), pointBox), 2, 0);
    pointLayout->addWidget(m_pointY, 2, 1);

    auto* scaleBox = new QGroupBox(QStringLiteral(" Scale : "), dialog);
    m_scaleOnScreen = NumberedCheck(QStringLiteral("Specify On-screen"), 1143, scaleBox);
    m_scaleX = NumberedEdit(2042, scaleBox);
    m_scaleY = NumberedEdit(2043, scaleBox);
    m_uniform = NumberedCheck(QStringLiteral("Uniform scale"), 1144, scaleBox);
    auto* scaleLayout = new QGridLayout(scaleBox);
    scaleLayout->addWidget(m_scaleOnScreen, 0, 0, 1, 2);
    scaleLayout->addWidget(new QLabel(QStringLiteral("X :"), scaleBox), 1, 0);
    scaleLayout->addWidget(m_scaleX, 1, 1);
    scaleLayout->addWidget(new QLabel(QStringLiteral("Y :"), scaleBox), 2, 0);
    scaleLayout->addWidget(m_scaleY, 2, 1);
    scaleLayout->addWidget(m_uniform, 3, 0, 1, 2);

    auto* rotationBox = new QGroupBox(QStringLiteral(" Rotation : "), dialog);
    m_rotationOnScreen = NumberedCheck(QStringLiteral("Specify On-screen"), 1145, rotationBox);
    m_angle = NumberedEdit(1005, rotationBox);
    auto* rotationLayout = new QGridLayout(rotationBox);
    rotationLayout->addWidget(m_rotationOnScreen, 0, 0, 1, 3);
    rotationLayout->addWidget(new QLabel(QStringLiteral("Angle :"), rotationBox), 1, 0);
    rotationLayout->addWidget(m_angle, 1, 1);
    rotationLayout->addWidget(new QLabel(QStringLiteral("°"), rotationBox), 1, 2);

    // The unit group is not put into m_row. The dialog gets it from UnitBox() and places it where
    // it likes.
    m_unitBox = new QGroupBox(QStringLiteral(" Block unit : "), dialog);
    m_unitName = NumberedLabel(1706, m_unitBox);
    m_unitFactor = NumberedLabel(2046, m_unitBox);
    auto* unitLayout = new QGridLayout(m_unitBox);
    unitLayout->addWidget(new QLabel(QStringLiteral("Unit :"), m_unitBox), 0, 0);
    unitLayout->addWidget(m_unitName, 0, 1);
    unitLayout->addWidget(new QLabel(QStringLiteral("Unit factor :"), m_unitBox), 1, 0);
    unitLayout->addWidget(m_unitFactor, 1, 1);

    // The row has no parent yet; it gets its owner when the dialog adds it to a layout.
    m_row = new QHBoxLayout;
    m_row->addWidget(pointBox);
    m_row->addWidget(scaleBox);
    m_row->addWidget(rotationBox);

    SetValues(InsertPlacementValues{});
    // Linked after the defaults are set, so the first fill sets off no updates; the call below
    // then brings the edits into step once. The lambda holds this, so the object must live as long
    // as the boxes can be toggled.
    for (QCheckBox* box : {m_pointOnScreen, m_scaleOnScreen, m_uniform, m_rotationOnScreen})
        QObject::connect(box, &QCheckBox::toggled, box, [this] { UpdateEnables(); });
    UpdateEnables();
}

// Hands the row over once: the pointer is cleared, and a second call returns null.
QHBoxLayout* CInsertPlacementControls::TakeGroupsRow()
{
    QHBoxLayout* row = m_row;
    m_row = nullptr;
    return row;
}

// Reads the edits whether they are enabled or not, so a caller has to look at the on-screen flags
// before using a number. With uniform checked, scaleY is still what its own edit holds, not a copy
// of scaleX.
InsertPlacementValues CInsertPlacementControls::Values() const
{
    InsertPlacementValues v;
    v.pointOnScreen = m_pointOnScreen->isChecked();
    v.scaleOnScreen = m_scaleOnScreen->isChecked();
    v.rotationOnScreen = m_rotationOnScreen->isChecked();
    v.uniform = m_uniform->isChecked();
    v.point = CPoint2D(m_pointX->GetValue(), m_pointY->GetValue());
    v.scaleX = m_scaleX->GetValue();
    v.scaleY = m_scaleY->GetValue();
    // 90 typed in the edit becomes about 1.5708.
    v.angle = m_angle->GetValue() * kToRadians;
    return v;
}

// Needs no call to UpdateEnables: a check that changes emits toggled, which does it, and when no
// check changes the enabled states still hold, since they depend on the checks alone.
void CInsertPlacementControls::SetValues(const InsertPlacementValues& v)
{
    m_pointOnScreen->setChecked(v.pointOnScreen);
    m_scaleOnScreen->setChecked(v.scaleOnScreen);
    m_rotationOnScreen->setChecked(v.rotationOnScreen);
    m_uniform->setChecked(v.uniform);
    m_pointX->SetValue(v.point.x, kPointDecimals);
    m_pointY->SetValue(v.point.y, kPointDecimals);
    m_scaleX->SetValue(v.scaleX, kScaleDecimals);
    m_scaleY->SetValue(v.scaleY, kScaleDecimals);
    m_angle->SetValue(v.angle * kToDegrees, kAngleDecimals);
}

void CInsertPlacementControls::UpdateEnables()
{
    const bool pointTyped = !m_pointOnScreen->isChecked();
    const bool scaleTyped = !m_scaleOnScreen->isChecked();
    m_pointX->setEnabled(pointTyped);
    m_pointY->setEnabled(pointTyped);
    m_scaleX->setEnabled(scaleTyped);
    // Scale Y needs both conditions: it is closed when the scale is given on screen and also when
    // it is uniform, while scale X stays open in the uniform case.
    m_scaleY->setEnabled(scaleTyped && !m_uniform->isChecked());
    m_angle->setEnabled(!m_rotationOnScreen->isChecked());
}

void CInsertPlacementControls::ShowUnit(const std::string& name, const std::string& factorText)
{
    m_unitName->setText(QString::fromStdString(name));
    m_unitFactor->setText(QString::fromStdString(factorText));
}
