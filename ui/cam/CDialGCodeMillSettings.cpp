/*
 * Edits the G-code settings for milling stacked parts, with a formatter object as the working copy
 * between the settings store and the controls. The constructor loads the formatter and creates the
 * controls, OnInitDialog() shows its values, and accept() copies them back and saves. Nothing is
 * saved before accept(), so cancelling leaves the stored settings as they were. The base class
 * handles the block format and comment options shared through LoadCommon() and StoreCommon().
 */
#include "ui/cam/CDialGCodeMillSettings.h"

#include "core/settings/CUnitOfMeasure.h"
#include "ui/framework/EditControls.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

#include <algorithm>

namespace {

// Each number ties a control to its setting: the constructor creates the control under it, and
// loading and storing find it by the same number.
enum : int {
    kSpeed = 2458,
    kX = 1029,
    kY = 1030,
    kZ = 1031,
    kRot = 1032,
    kSpindleOn = 2459,
    kSpindleOff = 2460,
};

}  // namespace

CDialGCodeMillSettings::CDialGCodeMillSettings(StackedMachine machine, QWidget* parent)
    : CRotaryGCodeSettingsDialog(kTemplateId, "G-code file creation settings for Stacked Parts foam Milling ", machine,
                                 parent),
      m_formatter(machine)
{
    m_formatter.LoadSettings();
    auto* layout = new QGridLayout(this);
    QFormLayout* numbers =
        AddBlockFormatPage(layout, {"Add 'blank space' between instructions",
                                    "Add 'blank space' only after GXX commands", "Force to 2 digit G command (G01)"});
    auto* speed = new QHBoxLayout;
    speed->addWidget(Named(new CEditRealPositive(this), kSpeed));
    speed->addWidget(new QLabel(QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev() + "/min"), this));
    numbers->addRow("Milling Speed:", speed);

    auto* axes = new QFormLayout;
    const QStringList axisNames{"X", "Y", "Z", "A", "B", "C", "U", "V", "W"};
    const QStringList spindleNames{"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9"};
    axes->addRow("Name of standard X axis :", AddNameList(kX, axisNames));
    axes->addRow("Name of standard Y axis :", AddNameList(kY, axisNames));
    axes->addRow("Name of standard Z axis :", AddNameList(kZ, axisNames));
    axes->addRow("Name of Rotary axis :", AddNameList(kRot, axisNames));
    axes->addRow("Command to switch ON the Spindle:", AddNameList(kSpindleOn, spindleNames));
    axes->addRow("Command to switch OFF the Spindle:", AddNameList(kSpindleOff, spindleNames));
    AddCommentRows(axes);
    layout->addLayout(axes, 1, 0, 1, 2);
    AddButtons(layout, 2);
}

void CDialGCodeMillSettings::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    const CDialGCodeMill& f = m_formatter;
    LoadCommon(f);
    // The speed is kept in mm/min and shown in the user's unit: 2540 appears as 100.00 in inches.
    // The cast is unchecked, so the constructor must create this control as a CEditRealPositive.
    static_cast<CEditRealPositive*>(Find(kSpeed))->SetValue(GetUnitOfMeasure().FromMM(f.VelocitaMillMM_Min), 2);
    SetNameText(kX, f.NomeAsseX);
    SetNameText(kY, f.NomeAsseY);
    SetNameText(kZ, f.NomeAsseZ);
    SetNameText(kRot, f.NomeAsseRot);
    SetNameText(kSpindleOn, f.NomeMotoreOn);
    SetNameText(kSpindleOff, f.NomeMotoreOff);
    UpdateEnabling();
}

void CDialGCodeMillSettings::accept()
{
    CDialGCodeMill& f = m_formatter;
    StoreCommon(f);
    // The minimum is applied after conversion to millimetres, so it is the same speed whatever
    // unit is shown.
    f.VelocitaMillMM_Min =
        std::max(kMillMinSpeed, GetUnitOfMeasure().ToMM(static_cast<CEditRealPositive*>(Find(kSpeed))->GetValue()));
    f.NomeAsseX = NameText(kX);
    f.NomeAsseY = NameText(kY);
    f.NomeAsseZ = NameText(kZ);
    f.NomeAsseRot = NameText(kRot);
    f.NomeMotoreOn = NameText(kSpindleOn);
    f.NomeMotoreOff = NameText(kSpindleOff);
    // Runs once the new options are in the formatter and before they are saved.
    f.UpdateSpacing();
    f.SaveSettings();
    CContextDialog::accept();
}
