/*
 * Writes moves for a machine with one horizontal and one vertical axis word, using only the left
 * values of each tool position. Positions arrive without the stored offsets, which are converted
 * to the output unit and added as a block is written. Rapids can be turned into feeds by the
 * settings, and the write state remembers whether an F word has been given.
 */
#include "cam/hotwire/CDialGCode2Assi.h"

#include "cam/hotwire/CheckedSettings.h"
#include "core/settings/IniFilePath.h"

CDialGCode2Assi CDialGCode2Assi::FromStore()
{
    CDialGCode2Assi d;
    d.ReadSettings();
    return d;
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
    // Each write is tried even after one has failed; the result is true only if all succeed.
    bool ok = SaveCommon(ini, kSection);
    ok &= ini.IniWriteString(kSection, "NomeAsseH", NomeAsseH);
    ok &= ini.IniWriteString(kSection, "NomeAsseV", NomeAsseV);
    ok &= ini.IniWriteDouble(kSection, "OffsetX", OffsetX);
    ok &= ini.IniWriteDouble(kSection, "OffsetY", OffsetY);
    return ok;
}

void CDialGCode2Assi::WriteComment(GCodeWriteState& w, const std::string& text) const
{
    if (AddCommenti)
        w.text += PrefissoCommento + " " + text + "\n";
}

void CDialGCode2Assi::WriteHeader(GCodeWriteState& w) const
{
    WriteComment(w, "Begin Header section");
    WriteHeaderBody(w, w.settings.FromMM(w.settings.cuttingSpeedMMPerMin));
}

void CDialGCode2Assi::WriteRapid(GCodeWriteState& w, const ToolPosition& at, bool noOffsetX, bool noOffsetY) const
{
    const double ox = w.settings.FromMM(OffsetX);
    const double oy = w.settings.FromMM(OffsetY);
    const double h = at.leftH;
    const double v = at.leftV;
    if (w.settings.slowRapids) {
        // WriteFeed adds both offsets, so an unwanted one is taken off first. With OffsetX 5 and h
        // 100, 95 is passed on and 100 written.
        WriteFeed(w, {noOffsetX ? h - ox : h, noOffsetY ? v - oy : v});
        return;
    }
    WriteBlock(w, Motion('0') + Word(w, NomeAsseH, noOffsetX ? h : h + ox, MachineValueKind::Horizontal) +
                      Word(w, NomeAsseV, noOffsetY ? v : v + oy, MachineValueKind::Vertical));
}

void CDialGCode2Assi::WriteFeed(GCodeWriteState& w, const ToolPosition& at) const
{
    const CutSettings& s = w.settings;
    std::string block = Motion('1') + Word(w, NomeAsseH, at.leftH + s.FromMM(OffsetX), MachineValueKind::Horizontal) +
                        Word(w, NomeAsseV, at.leftV + s.FromMM(OffsetY), MachineValueKind::Vertical);
    // F is left out only when UsaUnSoloF is set and an earlier block has already carried it.
    if (!(UsaUnSoloF && w.fWritten)) {
        block += Word(w, "F", s.FromMM(s.cuttingSpeedMMPerMin), MachineValueKind::Feed);
        w.fWritten = true;
    }
    WriteBlock(w, block);
}
