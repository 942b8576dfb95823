#pragma once
// "G-code file creation settings for Stacked Parts foam Milling " (609) and the
// machine kind: the header and footer, numbering, blanks, inverse time, milling
// speed, axis names, spindle commands and comments of the milling formatter.
// OK stores them in the machine's section. Every control's object name is
// "ctl" + its number.

#include "cam/parts3d/MillingGCode.h"
#include "ui/cam/RotaryGCodeSettingsDialog.h"

class CDialGCodeMillSettings : public CRotaryGCodeSettingsDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 609;

    CDialGCodeMillSettings(StackedMachine machine, QWidget* parent = nullptr);

    CDialGCodeMill& Formatter() { return m_formatter; }
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    CDialGCodeMill m_formatter;
};
