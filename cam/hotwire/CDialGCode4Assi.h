#pragma once
// Settings (section "GCode4Assi") and block formatter of four-axis foam-cutting
// G-code. Every four-axis writer builds a fresh one (which loads the settings) and
// puts its text into the file only through the block operations below. `file` is
// the text of the file being written; lines end in "\n" (CR LF on disk).
//
// Positions passed in are in the output unit (millimetres or inches); offsets are
// kept in millimetres and converted each time they are added.

#include "cam/hotwire/CGCodeFormatterBase.h"

#include <string>

class CDialGCode4Assi : public CGCodeFormatterBase {
public:
    static constexpr const char* kSection = "GCode4Assi";

    // Loads the settings.
    CDialGCode4Assi();

    void ReadSettings();
    // False when the settings file could not be written.
    bool SaveSettings() const;

    void WriteHeader(std::string& file);
    // Tracks G93 / G94 in the caller's text, then writes the numbered line.
    void WriteBlock(std::string& file, const std::string& text) override;
    void WriteComment(std::string& file, const std::string& text) override;
    void WriteRapid(std::string& file, double hl, double vl, double hr, double vr, bool noOffsetX, bool noOffsetY);
    void WriteFeed(std::string& file, double hl, double vl, double hr, double vr);
    // speed in output units per minute; a negative speed writes no F word.
    void WriteFeedAtSpeed(std::string& file, double hl, double vl, double hr, double vr, double speed);

    std::string NomeAsseHL = "X";
    std::string NomeAsseHR = "A";
    std::string NomeAsseVL = "Y";
    std::string NomeAsseVR = "Z";
    std::string PostfissoCommento;
    double OffsetX = 0.0;  // mm
    double OffsetY = 0.0;  // mm

    bool IsInverseTime() const { return m_inverseTime; }

private:
    void WriteMove(std::string& file, bool feed, double hl, double vl, double hr, double vr, const std::string& fWord);
    void WriteFeedWithWord(std::string& file, double hl, double vl, double hr, double vr, const std::string& fWord);
    double CuttingSpeed() const;

    double m_last[4] = {0, 0, 0, 0};
    bool m_inverseTime = false;
};
