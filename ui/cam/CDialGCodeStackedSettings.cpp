/*
 * Builds the settings dialog for stacked foam cutting and moves values between its controls and a
 * formatter that the dialog owns. The constructor loads the formatter's settings and creates the
 * controls, OnInitDialog copies the formatter into them, and accept copies them back and saves.
 * Controls are looked up again by number, so each must be created under its number before any
 * method asks for it. While the three-axes box is ticked, the right axis names follow the left
 * ones and cannot be edited.
 */
#include "ui/cam/CDialGCodeStackedSettings.h"

#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>

#include <algorithm>

namespace {

enum : int {
    kRpm = 1189,
    kHL = 1762,
    kHR = 1764,
    kVL = 1763,
    kVR = 1765,
    kRot = 1032,
    kThreeAxes = 1141,
    kWireOn = 1769,
    kWireOff = 1770,
};

}  // namespace

CDialGCodeStackedSettings::CDialGCodeStackedSettings(StackedMachine machine, QWidget* parent)
    : CRotaryGCodeSettingsDialog(kTemplateId, "G-code file creation settings for Stacked Parts foam cutting - ",
                                 machine, parent),
      m_formatter(machine)
{
    m_formatter.LoadSettings();
    auto* layout = new QGridLayout(this);
    QFormLayout* numbers =
        AddBlockFormatPage(layout, {"Add a blank between instructions", "Add a blank only after G commands",
                                    "Use G00, G01 instead of G0, G1"});
    numbers->addRow("Rotation speed (RpM) :", Named(new CEditRealPositive(this), kRpm));

    auto* axes = new QFormLayout;
    const QStringList axisNames{"A", "B", "C", "U", "V", "W", "X", "Y", "Z"};
    const QStringList wireNames{"M1", "M2", "M3", "M4", "M5", "M6", "M7", "M8", "M9"};
    axes->addRow("Horizontal left :", AddNameList(kHL, axisNames));
    axes->addRow("Vertical left :", AddNameList(kVL, axisNames));
    axes->addRow("Horizontal right :", AddNameList(kHR, axisNames));
    axes->addRow("Vertical right :", AddNameList(kVR, axisNames));
    axes->addRow("Rotary axis :", AddNameList(kRot, axisNames));
    axes->addRow(Named(new QCheckBox("Use just 3 axes, left and right carriages are linked", this), kThreeAxes));
    axes->addRow("Hot wire On :", AddNameList(kWireOn, wireNames));
    axes->addRow("Hot wire Off :", AddNameList(kWireOff, wireNames));
    AddCommentRows(axes);
    layout->addLayout(axes, 1, 0, 1, 2);
    AddButtons(layout, 2);

    // The toggled signal also fires when code changes the box, not just on a user's click. The box
    // is found by the object name it was given above, so this must come after its creation.
    connect(findChild<QCheckBox*>(QString("ctl%1").arg(kThreeAxes)), &QCheckBox::toggled, this, [this] {
        UpdateEnabling();
        MirrorRightAxes();
    });
    for (int id : {kHL, kVL})
        connect(findChild<QComboBox*>(QString("ctl%1").arg(id)), &QComboBox::currentTextChanged, this,
                [this] { MirrorRightAxes(); });
}

void CDialGCodeStackedSettings::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    const CDialGCodeStacked& f = m_formatter;
    LoadCommon(f);
    static_cast<CEditRealPositive*>(Find(kRpm))->SetValue(f.VelocitaRotRpM, 2);
    SetNameText(kHL, f.NomeAsseHL);
    SetNameText(kVL, f.NomeAsseVL);
    SetNameText(kHR, f.NomeAsseHR);
    SetNameText(kVR, f.NomeAsseVR);
    SetNameText(kRot, f.NomeAsseRot);
    SetNameText(kWireOn, f.NomeFiloOn);
    SetNameText(kWireOff, f.NomeFiloOff);
    SetChecked(kThreeAxes, f.Modo3Assi != 0);
    // An unticked box that stays unticked emits no toggled signal, so both updates are called here
    // for the opening state. They come after the names are loaded, as mirroring copies what the
    // left lists show.
    UpdateEnabling();
    MirrorRightAxes();
}

void CDialGCodeStackedSettings::UpdateEnabling()
{
    CRotaryGCodeSettingsDialog::UpdateEnabling();
    const bool threeAxes = IsChecked(kThreeAxes);
    EnableItem(kHR, !threeAxes);
    EnableItem(kVR, !threeAxes);
}

// With X and Y chosen on the left, the right lists become X and Y too. The former right names are
// overwritten, so unticking the box leaves the copies in place.
void CDialGCodeStackedSettings::MirrorRightAxes()
{
    // Linked carriages: the right axes are shown with the left names.
    if (!IsChecked(kThreeAxes))
        return;
    const auto combo = [this](int id) { return static_cast<QComboBox*>(Find(id)); };
    combo(kHR)->setCurrentText(combo(kHL)->currentText());
    combo(kVR)->setCurrentText(combo(kVL)->currentText());
}

void CDialGCodeStackedSettings::accept()
{
    CDialGCodeStacked& f = m_formatter;
    StoreCommon(f);
    // A speed below kStackedMinRpm is raised to it; higher speeds are kept as entered.
    f.VelocitaRotRpM = std::max(kStackedMinRpm, static_cast<CEditRealPositive*>(Find(kRpm))->GetValue());
    f.NomeAsseHL = NameText(kHL);
    f.NomeAsseVL = NameText(kVL);
    f.NomeAsseHR = NameText(kHR);
    f.NomeAsseVR = NameText(kVR);
    f.NomeAsseRot = NameText(kRot);
    f.Modo3Assi = IsChecked(kThreeAxes) ? 1 : 0;
    f.NomeFiloOn = NameText(kWireOn);
    f.NomeFiloOff = NameText(kWireOff);
    f.UpdateSpacing();
    f.SaveSettings();
    CContextDialog::accept();
}
