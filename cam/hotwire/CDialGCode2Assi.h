#pragma once
// Settings (section "GCode2Assi") and block formatter of a four-axis foam cutter
// driven as a two-axis machine: one horizontal and one vertical axis word move
// both towers together. Built like the four-axis formatter, without the right
// tower, the comment suffix and inverse-time tracking.

#include "cam/hotwire/CGCodeFormatterBase.h"

#include <string>

class CDialGCode2Assi : public CGCodeFormatterBase {
public:
    static constexpr const char* kSection = "GCode2Assi";

    CDialGCode2Assi();

    void ReadSettings();
    bool SaveSettings() const;

    // Reloads the stored settings before it writes.
    void WriteHeader(std::string& file);
    void WriteComment(std::string& file, const std::string& text) override;
    void WriteRapid(std::string& file, double h, double v, bool noOffsetX, bool noOffsetY);
    void WriteFeed(std::string& file, double h, double v);

    std::string NomeAsseH = "X";
    std::string NomeAsseV = "Y";
    double OffsetX = 0.0;  // mm
    double OffsetY = 0.0;  // mm

private:
    double m_last[2] = {0, 0};
};
