#include "cam/hotwire/CDialGCodeTC.h"

#include "cam/hotwire/CheckedSettings.h"
#include "cam/hotwire/GCodeText.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"

#include <cmath>

CDialGCodeTC::CDialGCodeTC()
{
    ReadSettings();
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
    bool ok = SaveCommon(ini, kSection);
    ok &= ini.IniWriteDouble(kSection, "Velocita", Velocita);
    ok &= ini.IniWriteString(kSection, "NomeAsseX", NomeAsseX);
    ok &= ini.IniWriteString(kSection, "NomeAsseY", NomeAsseY);
    ok &= ini.IniWriteString(kSection, "NomeAsseZ", NomeAsseZ);
    ok &= ini.IniWriteString(kSection, "NomeAsseRot", NomeAsseRot);
    return ok;
}

void CDialGCodeTC::WriteComment(std::string& file, const std::string& text)
{
    if (AddCommenti)
        file += PrefissoCommento + " " + text + "\n";
}

void CDialGCodeTC::WriteHeader(std::string& file)
{
    m_lastAngle = 0.0;
    m_fWritten = false;
    WriteComment(file, "Begin Header section");
    ReadSettings();
    WriteHeaderBody(file, GetUnitOfMeasure().FromMM(Velocita));
}

double CDialGCodeTC::NormalizeAngle(double angle)
{
    // What is no angle, or one no rotary axis turns to, stays as it is (the
    // program check refuses it) and does not become the last one; so the steps
    // below end after a bounded number of turns.
    if (!std::isfinite(angle) || std::fabs(angle - m_lastAngle) > kMaxRotaryDegrees)
        return angle;
    while (angle - m_lastAngle > 180.0)
        angle -= 360.0;
    while (angle - m_lastAngle < -180.0)
        angle += 360.0;
    m_lastAngle = angle;
    return angle;
}

std::string CDialGCodeTC::FWord()
{
    if (UsaUnSoloF && m_fWritten)
        return {};
    m_fWritten = true;
    return Word("F", GetUnitOfMeasure().FromMM(Velocita), MachineValueKind::Feed);
}

std::string CDialGCodeTC::RotaryWord(double angle)
{
    const double normalized = NormalizeAngle(angle);
    m_program.Add(MachineValueKind::Angle, NomeAsseRot, normalized);
    // Block lines lose minus zeros of the G-code decimals only; the angle has one.
    return m_t + m_s + NomeAsseRot + m_s + RemoveNegativeZero(FormatFixed(normalized, 1), 1);
}

void CDialGCodeTC::WriteRapidZ(std::string& file, double z)
{
    if (GetOptions().NO_G0) {
        WriteFeedZ(file, z);
        return;
    }
    WriteBlock(file, "G" + m_z + "0" + Word(NomeAsseZ, z, MachineValueKind::Length));
}

void CDialGCodeTC::WriteFeedZ(std::string& file, double z)
{
    WriteBlock(file, "G" + m_z + "1" + Word(NomeAsseZ, z, MachineValueKind::Length) + FWord());
}

void CDialGCodeTC::WriteRapid(std::string& file, double x, double y, double angle)
{
    if (GetOptions().NO_G0) {
        WriteFeed(file, x, y, angle);
        return;
    }
    WriteBlock(file, "G" + m_z + "0" + Word(NomeAsseX, x, MachineValueKind::Horizontal) +
                         Word(NomeAsseY, y, MachineValueKind::Vertical) + RotaryWord(angle));
}

void CDialGCodeTC::WriteFeed(std::string& file, double x, double y, double angle)
{
    const std::string block = "G" + m_z + "1" + Word(NomeAsseX, x, MachineValueKind::Horizontal) +
                              Word(NomeAsseY, y, MachineValueKind::Vertical) + RotaryWord(angle);
    WriteBlock(file, block + FWord());
}

void CDialGCodeTC::WriteArcCW(std::string& file, double x, double y, double radius, double angle)
{
    const std::string block = "G" + m_z + "2" + Word(NomeAsseX, x, MachineValueKind::Horizontal) +
                              Word(NomeAsseY, y, MachineValueKind::Vertical) +
                              Word("R", radius, MachineValueKind::Length) + RotaryWord(angle);
    WriteBlock(file, block + FWord());
}

void CDialGCodeTC::WriteArcCCW(std::string& file, double x, double y, double radius, double angle)
{
    const std::string block = "G" + m_z + "3" + Word(NomeAsseX, x, MachineValueKind::Horizontal) +
                              Word(NomeAsseY, y, MachineValueKind::Vertical) +
                              Word("R", radius, MachineValueKind::Length) + RotaryWord(angle);
    WriteBlock(file, block + FWord());
}
