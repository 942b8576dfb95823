#pragma once
// "G-code file creation settings for Stacked Parts foam cutting - " (601), for
// the lathe or the rotating table: the header and footer, numbering, blanks,
// inverse time, rotation speed, axis names, wire commands and comments of the
// stacked G-code formatter. OK stores them in the machine's section. Every
// control's object name is "ctl" + its number.

#include "cam/parts3d/GCodeStacked.h"
#include "ui/cam/RotaryGCodeSettingsDialog.h"

class CDialGCodeStackedSettings : public CRotaryGCodeSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 601;

    CDialGCodeStackedSettings(StackedMachine machine, QWidget* parent = nullptr);

    CDialGCodeStacked& Formatter() { return m_formatter; }
    void accept() override;

protected:
    void OnInitDialog() override;
    void UpdateEnabling() override;

private:
    void MirrorRightAxes();

    CDialGCodeStacked m_formatter;
};
