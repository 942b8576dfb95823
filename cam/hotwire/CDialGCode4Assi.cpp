#include "cam/hotwire/CDialGCode4Assi.h"

#include "cam/hotwire/CheckedSettings.h"
#include "cam/hotwire/GCodeText.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The smallest tower move that an inverse-time F is divided by.
constexpr double kMinInverseTimeMove = 0.001;

}  // namespace

CDialGCode4Assi::CDialGCode4Assi()
{
    ReadSettings();
}

void CDialGCode4Assi::ReadSettings()
{
    const IniFilePath ini;
    const char* s = kSection;
    ReadCommon(ini, s);
    NomeAsseHL = ini.IniReadString(s, "NomeAsseHL", "X");
    NomeAsseHR = ini.IniReadString(s, "NomeAsseHR", "A");
    NomeAsseVL = ini.IniReadString(s, "NomeAsseVL", "Y");
    NomeAsseVR = ini.IniReadString(s, "NomeAsseVR", "Z");
    PostfissoCommento = ini.IniReadString(s, "PostfissoCommento", "");
    OffsetX = ReadCheckedDouble(ini, s, "OffsetX", 0.0, setting_range::kOffset);
    OffsetY = ReadCheckedDouble(ini, s, "OffsetY", 0.0, setting_range::kOffset);
}

bool CDialGCode4Assi::SaveSettings() const
{
    const IniFilePath ini;
    const char* s = kSection;
    bool ok = SaveCommon(ini, s);
    ok &= ini.IniWriteString(s, "NomeAsseHL", NomeAsseHL);
    ok &= ini.IniWriteString(s, "NomeAsseHR", NomeAsseHR);
    ok &= ini.IniWriteString(s, "NomeAsseVL", NomeAsseVL);
    ok &= ini.IniWriteString(s, "NomeAsseVR", NomeAsseVR);
    ok &= ini.IniWriteString(s, "PostfissoCommento", PostfissoCommento);
    ok &= ini.IniWriteDouble(s, "OffsetX", OffsetX);
    ok &= ini.IniWriteDouble(s, "OffsetY", OffsetY);
    return ok;
}

double CDialGCode4Assi::CuttingSpeed() const
{
    return GetUnitOfMeasure().FromMM(CheckedCuttingSpeedMMPerMin());
}

void CDialGCode4Assi::WriteBlock(std::string& file, const std::string& text)
{
    if (text.find("G93") != std::string::npos)
        m_inverseTime = true;
    if (text.find("G94") != std::string::npos)
        m_inverseTime = false;
    CGCodeFormatterBase::WriteBlock(file, text);
}

void CDialGCode4Assi::WriteComment(std::string& file, const std::string& text)
{
    if (AddCommenti)
        file += PrefissoCommento + text + PostfissoCommento + "\n";
}

void CDialGCode4Assi::WriteHeader(std::string& file)
{
    std::fill(std::begin(m_last), std::end(m_last), 0.0);
    m_fWritten = false;
    m_inverseTime = false;
    WriteComment(file, "Begin Header section");
    WriteHeaderBody(file, CuttingSpeed());
}

void CDialGCode4Assi::WriteMove(std::string& file, bool feed, double hl, double vl, double hr, double vr,
                                const std::string& fWord)
{
    std::string block = "G" + m_z + (feed ? "1" : "0");
    block += Word(NomeAsseHL, hl, MachineValueKind::Horizontal);
    block += Word(NomeAsseVL, vl, MachineValueKind::Vertical);
    block += Word(NomeAsseHR, hr, MachineValueKind::Horizontal);
    block += Word(NomeAsseVR, vr, MachineValueKind::Vertical);
    block += fWord;
    WriteBlock(file, block);
}

void CDialGCode4Assi::WriteRapid(std::string& file, double hl, double vl, double hr, double vr, bool noOffsetX,
                                 bool noOffsetY)
{
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    const double ox = unit.FromMM(OffsetX);
    const double oy = unit.FromMM(OffsetY);
    if (GetOptions().NO_G0) {
        // The feed adds both offsets: take away beforehand what must not be there.
        if (noOffsetX) {
            hl -= ox;
            hr -= ox;
        }
        if (noOffsetY) {
            vl -= oy;
            vr -= oy;
        }
        if (m_inverseTime) {
            const double left = std::hypot(hl - m_last[0], vl - m_last[1]);
            const double right = std::hypot(hr - m_last[2], vr - m_last[3]);
            const double longer = std::max({left, right, kMinInverseTimeMove});
            WriteFeedAtSpeed(file, hl, vl, hr, vr, CuttingSpeed() / longer);
        } else {
            WriteFeed(file, hl, vl, hr, vr);
        }
        return;
    }
    m_last[0] = hl;
    m_last[1] = vl;
    m_last[2] = hr;
    m_last[3] = vr;
    if (!noOffsetX) {
        hl += ox;
        hr += ox;
    }
    if (!noOffsetY) {
        vl += oy;
        vr += oy;
    }
    WriteMove(file, false, hl, vl, hr, vr, {});
}

void CDialGCode4Assi::WriteFeed(std::string& file, double hl, double vl, double hr, double vr)
{
    std::string fWord;
    if (!(UsaUnSoloF && m_fWritten)) {
        fWord = Word("F", CuttingSpeed(), MachineValueKind::Feed);
        m_fWritten = true;
    }
    WriteFeedWithWord(file, hl, vl, hr, vr, fWord);
}

void CDialGCode4Assi::WriteFeedAtSpeed(std::string& file, double hl, double vl, double hr, double vr, double speed)
{
    std::string fWord;
    if (speed >= 0.0) {
        fWord = Word("F", speed, m_inverseTime ? MachineValueKind::InverseTimeFeed : MachineValueKind::Feed);
        m_fWritten = true;
    }
    WriteFeedWithWord(file, hl, vl, hr, vr, fWord);
}

void CDialGCode4Assi::WriteFeedWithWord(std::string& file, double hl, double vl, double hr, double vr,
                                        const std::string& fWord)
{
    m_last[0] = hl;
    m_last[1] = vl;
    m_last[2] = hr;
    m_last[3] = vr;
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    const double ox = unit.FromMM(OffsetX);
    const double oy = unit.FromMM(OffsetY);
    WriteMove(file, true, hl + ox, vl + oy, hr + ox, vr + oy, fWord);
}
