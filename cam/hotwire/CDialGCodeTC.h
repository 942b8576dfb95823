#pragma once
// Settings (section "GCodeTC") and block formatter of tangential-cutting G-code:
// X and Y in the plane, a Z axis that lifts and lowers, and a rotary axis that
// keeps the blade tangent to the path. The rotary axis never turns by more than
// half a turn between two blocks, so printed angles may grow beyond ±360.

#include "cam/hotwire/CGCodeFormatterBase.h"

#include <string>

class CDialGCodeTC : public CGCodeFormatterBase {
public:
    static constexpr const char* kSection = "GCodeTC";

    CDialGCodeTC();

    void ReadSettings();
    bool SaveSettings() const;

    // Reloads the stored settings before it writes.
    void WriteHeader(std::string& file);
    void WriteComment(std::string& file, const std::string& text) override;
    void WriteRapidZ(std::string& file, double z);
    void WriteFeedZ(std::string& file, double z);
    // Positions in the output unit, angles in degrees.
    void WriteRapid(std::string& file, double x, double y, double angle);
    void WriteFeed(std::string& file, double x, double y, double angle);
    void WriteArcCW(std::string& file, double x, double y, double radius, double angle);
    void WriteArcCCW(std::string& file, double x, double y, double radius, double angle);
    // Brings angle within half a turn of the last one and makes it the last one.
    double NormalizeAngle(double angle);

    double Velocita = 120.0;  // mm/min
    std::string NomeAsseX = "X";
    std::string NomeAsseY = "Y";
    std::string NomeAsseZ = "Z";
    std::string NomeAsseRot = "A";

private:
    std::string FWord();
    std::string RotaryWord(double angle);

    double m_lastAngle = 0.0;
};
