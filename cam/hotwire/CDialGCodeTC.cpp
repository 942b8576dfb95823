/*
 * Writes the moves of tangential-cutting G-code from settings loaded beforehand. Each move method
 * joins a motion word, axis words and at times a feed word into one string and passes it to
 * WriteBlock, which numbers and appends it. What must carry over between blocks lives in the write
 * state: the last rotary angle and whether an F word was written. WriteHeader belongs before the
 * moves, because it clears the recorded values and restarts the numbering.
 */
#include "cam/hotwire/CDialGCodeTC.h"

#include "cam/hotwire/CheckedSettings.h"
#include "cam/hotwire/GCodeText.h"
#include "core/settings/IniFilePath.h"

#include <cmath>

CDialGCodeTC CDialGCodeTC::FromStore()
{
    CDialGCodeTC d;
    d.ReadSettings();
    return d;
}

void CDialGCodeTC::ReadSettings()
{
    const IniFilePath ini;
    ReadCommon(ini, kSection);
    Velocita = ReadCheckedDouble(ini, kSection, "Velocita", 120.0, setting_range::kTangentialSpeed);
    NomeAsseX = ini.IniReadString(kSection, "NomeAsseX", "X");
    NomeAsseY = ini.IniReadString(kSection, "NomeAsseY", "Y");
    NomeAsseZ = ini.IniReadString(kSection, "NomeAsseZ", "Z");
    NomeAsseRot = ini.IniReadString(kSection, "NomeAsseRot", "A");
}

bool CDialGCodeTC::SaveSettings() const
{
    const IniFilePath ini;
    // Using &= on the results does not short-circuit, so the remaining keys are still written
    // after one fails.
    bool ok = SaveCommon(ini, kSection);
    ok &= ini.IniWriteDouble(kSection, "Velocita", Velocita);
    ok &= ini.IniWriteString(kSection, "NomeAsseX", NomeAsseX);
    ok &= ini.IniWriteString(kSection, "NomeAsseY", NomeAsseY);
    ok &= ini.IniWriteString(kSection, "NomeAsseZ", NomeAsseZ);
    ok &= ini.IniWriteString(kSection, "NomeAsseRot", NomeAsseRot);
    return ok;
}

void CDialGCodeTC::WriteComment(GCodeWriteState& w, const std::string& text) const
{
    // Comments are appended directly instead of through WriteBlock, so they take no block number.
    if (AddCommenti)
        w.text += PrefissoCommento + " " + text + "\n";
}

void CDialGCodeTC::WriteHeader(GCodeWriteState& w) const
{
    WriteComment(w, "Begin Header section");
    // WriteHeaderBody prints the speed as given, so it is converted here: 120 mm/min becomes about
    // 4.72 in inch output.
    WriteHeaderBody(w, w.settings.FromMM(Velocita));
}

double CDialGCodeTC::NormalizeAngle(GCodeWriteState& w, double angle)
{
    // What is no angle, or one no rotary axis turns to, stays as it is (the
    // program check refuses it) and does not become the last one; so the steps
    // below end after a bounded number of turns.
    if (!std::isfinite(angle) || std::fabs(angle - w.lastAngle) > kMaxRotaryDegrees)
        return angle;
    // With a last angle of 170, an angle of -170 differs by -340 and becomes 190, a turn of 20
    // degrees. A difference of exactly 180 is left alone.
    while (angle - w.lastAngle > 180.0)
        angle -= 360.0;
    while (angle - w.lastAngle < -180.0)
        angle += 360.0;
    w.lastAngle = angle;
    return angle;
}

std::string CDialGCodeTC::FWord(GCodeWriteState& w) const
{
    // With the one-F setting, the word is left out once a feed move has carried it. The F block of
    // the header does not set fWritten.
    if (UsaUnSoloF && w.fWritten)
        return {};
    w.fWritten = true;
    return Word(w, "F", w.settings.FromMM(Velocita), MachineValueKind::Feed);
}

std::string CDialGCodeTC::RotaryWord(GCodeWriteState& w, double angle) const
{
    const double normalized = NormalizeAngle(w, angle);
    // The record gets the unrounded angle, while the text carries one decimal.
    w.program.Add(MachineValueKind::Angle, NomeAsseRot, normalized);
    // Block lines lose minus zeros of the G-code decimals only; the angle has one.
    return m_t + m_s + NomeAsseRot + m_s + RemoveNegativeZero(FormatFixed(normalized, 1), 1);
}

std::string CDialGCodeTC::PlaneWords(GCodeWriteState& w, const ToolPosition& at) const
{
    return Word(w, NomeAsseX, at.leftH, MachineValueKind::Horizontal) +
           Word(w, NomeAsseY, at.leftV, MachineValueKind::Vertical);
}

void CDialGCodeTC::WriteLift(GCodeWriteState& w, double z, bool rapid) const
{
    // Slow rapids turn the lift into a G1 move, which needs the feed word that G0 goes without.
    if (rapid && !w.settings.slowRapids) {
        WriteBlock(w, Motion('0') + Word(w, NomeAsseZ, z, MachineValueKind::Length));
        return;
    }
    WriteBlock(w, Motion('1') + Word(w, NomeAsseZ, z, MachineValueKind::Length) + FWord(w));
}

void CDialGCodeTC::WriteRapid(GCodeWriteState& w, const ToolPosition& at, bool, bool) const
{
    // The two unnamed flags have no effect here, since this dialect adds no offsets.
    if (w.settings.slowRapids) {
        WriteFeed(w, at);
        return;
    }
    WriteBlock(w, Motion('0') + PlaneWords(w, at) + RotaryWord(w, at.angle));
}

void CDialGCodeTC::WriteFeed(GCodeWriteState& w, const ToolPosition& at) const
{
    // Finishing the axis words in their own statement records their values before the feed, as the
    // operands of + have no guaranteed evaluation order.
    const std::string block = Motion('1') + PlaneWords(w, at) + RotaryWord(w, at.angle);
    WriteBlock(w, block + FWord(w));
}

void CDialGCodeTC::WriteArc(GCodeWriteState& w, const ToolPosition& at, double radius, bool clockwise) const
{
    // G2 is the clockwise arc and G3 the counterclockwise one; the radius is written with the sign
    // the caller gives it.
    const std::string block = Motion(clockwise ? '2' : '3') + PlaneWords(w, at) +
                              Word(w, "R", radius, MachineValueKind::Length) + RotaryWord(w, at.angle);
    WriteBlock(w, block + FWord(w));
}
