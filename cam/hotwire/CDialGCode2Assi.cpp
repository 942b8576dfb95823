#include "cam/hotwire/CDialGCode2Assi.h"

#include "cam/hotwire/CheckedSettings.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"

CDialGCode2Assi::CDialGCode2Assi()
{
    ReadSettings();
}

void CDialGCode2Assi::ReadSettings()
{
    const IniFilePath ini;
    ReadCommon(ini, kSection);
    NomeAsseH = ini.IniReadString(kSection, "NomeAsseH", "X");
    NomeAsseV = ini.IniReadString(kSection, "NomeAsseV", "Y");
    OffsetX = ReadCheckedDouble(ini, kSection, "OffsetX", 0.0, setting_range::kOffset);
    OffsetY = ReadCheckedDouble(ini, kSection, "OffsetY", 0.0, setting_range::kOffset);
}

bool CDialGCode2Assi::SaveSettings() const
{
    const IniFilePath ini;
    bool ok = SaveCommon(ini, kSection);
    ok &= ini.IniWriteString(kSection, "NomeAsseH", NomeAsseH);
    ok &= ini.IniWriteString(kSection, "NomeAsseV", NomeAsseV);
    ok &= ini.IniWriteDouble(kSection, "OffsetX", OffsetX);
    ok &= ini.IniWriteDouble(kSection, "OffsetY", OffsetY);
    return ok;
}

void CDialGCode2Assi::WriteComment(std::string& file, const std::string& text)
{
    if (AddCommenti)
        file += PrefissoCommento + " " + text + "\n";
}

void CDialGCode2Assi::WriteHeader(std::string& file)
{
    m_last[0] = m_last[1] = 0.0;
    m_fWritten = false;
    WriteComment(file, "Begin Header section");
    ReadSettings();
    WriteHeaderBody(file, GetUnitOfMeasure().FromMM(CheckedCuttingSpeedMMPerMin()));
}

void CDialGCode2Assi::WriteRapid(std::string& file, double h, double v, bool noOffsetX, bool noOffsetY)
{
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    const double ox = unit.FromMM(OffsetX);
    const double oy = unit.FromMM(OffsetY);
    if (GetOptions().NO_G0) {
        WriteFeed(file, noOffsetX ? h - ox : h, noOffsetY ? v - oy : v);
        return;
    }
    m_last[0] = h;
    m_last[1] = v;
    WriteBlock(file, "G" + m_z + "0" + Word(NomeAsseH, noOffsetX ? h : h + ox, MachineValueKind::Horizontal) +
                         Word(NomeAsseV, noOffsetY ? v : v + oy, MachineValueKind::Vertical));
}

void CDialGCode2Assi::WriteFeed(std::string& file, double h, double v)
{
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    m_last[0] = h;
    m_last[1] = v;
    std::string block = "G" + m_z + "1" + Word(NomeAsseH, h + unit.FromMM(OffsetX), MachineValueKind::Horizontal) +
                        Word(NomeAsseV, v + unit.FromMM(OffsetY), MachineValueKind::Vertical);
    if (!(UsaUnSoloF && m_fWritten)) {
        block += Word("F", unit.FromMM(CheckedCuttingSpeedMMPerMin()), MachineValueKind::Feed);
        m_fWritten = true;
    }
    WriteBlock(file, block);
}
