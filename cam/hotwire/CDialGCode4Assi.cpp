/*
 * Writes the header and the moves of a four-axis wire cutter, with two axis words for each tower.
 * Rapids and feeds both end in WriteMove, which puts the block together and sends it through this
 * class's WriteBlock. On the way the shared write state is kept up to date: the last position,
 * whether F has been written, and whether inverse-time feed is on. Positions come in without the
 * stored offsets, which are added just before a block is written.
 */
#include "cam/hotwire/CDialGCode4Assi.h"

#include "cam/hotwire/CheckedSettings.h"
#include "cam/hotwire/GCodeText.h"
#include "core/settings/IniFilePath.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The smallest tower move that an inverse-time F is divided by.
constexpr double kMinInverseTimeMove = 0.001;

double CuttingSpeed(const CutSettings& s)
{
    return s.FromMM(s.cuttingSpeedMMPerMin);
}

}  // namespace

CDialGCode4Assi CDialGCode4Assi::FromStore()
{
    CDialGCode4Assi d;
    d.ReadSettings();
    return d;
}

// Starts from the user's dialect and replaces the words a controller expects to be fixed: axis
// names, wire commands, comment signs, header, footer and spacing. What is not set here, such as
// OffsetX, OffsetY and UsaUnSoloF, stays as the user stored it.
CDialGCode4Assi CDialGCode4Assi::ControllerDialect(const CDialGCode4Assi& user, ParameterLines lines)
{
    CDialGCode4Assi f = user;
    f.NomeAsseHL = "X";
    f.NomeAsseVL = "Y";
    f.NomeAsseHR = "U";
    f.NomeAsseVR = "V";
    f.NomeFiloOn = "M3";
    f.NomeFiloOff = "M5";
    f.AddCommenti = 1;
    f.PrefissoCommento = "(";
    f.PostfissoCommento = ")";
    f.Header.clear();
    f.Footer = "M30";
    f.AbilitaNumBlocchi = 0;
    f.AddSpazio = 0;
    f.AddSpazioDopoG = 1;
    f.UsaGXX = 1;
    f.UpdateSpacing();
    f.Parameters = lines;
    return f;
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

// The writes go on after a failure, and one failed key is enough to return false.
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

// Watches the text of each block for the feed mode, so that a G93 or G94 in it changes how later F
// words are worked out. If a block holds both, G94 decides, since it is tested last.
void CDialGCode4Assi::WriteBlock(GCodeWriteState& w, const std::string& text) const
{
    if (text.find("G93") != std::string::npos)
        w.inverseTime = true;
    if (text.find("G94") != std::string::npos)
        w.inverseTime = false;
    CGCodeFormatterBase::WriteBlock(w, text);
}

void CDialGCode4Assi::WriteComment(GCodeWriteState& w, const std::string& text) const
{
    if (AddCommenti)
        w.text += PrefissoCommento + text + PostfissoCommento + "\n";
}

void CDialGCode4Assi::WriteHeader(GCodeWriteState& w) const
{
    WriteComment(w, "Begin Header section");
    WriteHeaderBody(w, CuttingSpeed(w.settings));
}

// Writes the parameter comments that describe machine and material, in the output unit with one
// decimal. The recorded values are not rounded and are added whenever comments are on, even if
// Parameters selects no lines.
void CDialGCode4Assi::WriteHeaderValues(GCodeWriteState& w, const CutProgram& program) const
{
    const CutSettings& s = w.settings;
    const auto oneDecimal = [&s](double mm) { return FormatFixed(s.FromMM(mm), 1); };
    const double width = program.materialWidthMM;
    const double height = program.materialHeightMM;
    const double originX = program.materialOriginXMM;
    const double originY = program.materialOriginYMM;
    const double distance = s.towerDistanceMM;
    const double thickness = s.materialThicknessMM;
    // Without a given offset the material is taken as centred between the towers: a distance of
    // 1000 and a thickness of 600 leave 200 on each side.
    const double towerOffset = program.towerOffsetLeftMM.value_or((distance - thickness) / 2.0);
    const double towerOffsetRight = program.towerOffsetRightMM.value_or((distance - thickness) / 2.0);
    if (AddCommenti) {
        // The values the comment lines carry to the controller and the simulator.
        for (const auto& [name, mm] :
             {std::pair{"towerDistance", distance}, std::pair{"materialWidth", width},
              std::pair{"materialHeight", height}, std::pair{"materialThickness", thickness},
              std::pair{"towerOffset", towerOffset}, std::pair{"towerOffsetR", towerOffsetRight}, std::pair{"materialOffsetX", originX},
              std::pair{"materialOffsetY", originY}, std::pair{"machineSizeX", s.machineSizeXMM},
              std::pair{"machineSizeY", s.machineSizeYMM}})
            w.program.Add(MachineValueKind::Length, name, s.FromMM(mm));
    }
    const std::string size = oneDecimal(width) + ";" + oneDecimal(height) + ";" + oneDecimal(thickness);
    if (Parameters == ParameterLines::AxisNames) {
        WriteComment(w, "param, AxisNames=" + NomeAsseHL + NomeAsseVL + NomeAsseHR + NomeAsseVR);
        WriteComment(w, "param, towerDistance=" + oneDecimal(distance));
        WriteComment(w, "param, towerOffsetL=" + oneDecimal(towerOffset));
        WriteComment(w, "param, towerOffsetR=" + oneDecimal(towerOffsetRight));
        WriteComment(w, "param, materialSize=" + size);
        WriteComment(w, "param, materialOffset=" + oneDecimal(originX) + ";" + oneDecimal(originY));
        WriteComment(w, "param, machineSizeX=" + oneDecimal(s.machineSizeXMM));
        WriteComment(w, "param, machineSizeY=" + oneDecimal(s.machineSizeYMM));
    } else if (Parameters == ParameterLines::Material) {
        WriteComment(w, "param, towerDistance=" + oneDecimal(distance));
        WriteComment(w, "param, towerOffsetXY=" + oneDecimal(towerOffset));
        WriteComment(w, "param, towerOffsetUV=" + oneDecimal(towerOffsetRight));
        WriteComment(w, "param, materialSize=" + size);
        // The third value is the negative distance from the left tower to the material's right
        // side: distance 1000 and right offset 200 give -800.0.
        WriteComment(w, "param, materialOffset=" + oneDecimal(originX) + ";" + oneDecimal(originY) + ";" +
                            oneDecimal(-(distance - towerOffsetRight)));
        WriteComment(w, "param, materialKind=Foam");
        WriteComment(w, "param, materialName=Example2");
        WriteComment(w, "param, machineSizeX=" + oneDecimal(0) + ";" + oneDecimal(s.machineSizeXMM));
        WriteComment(w, "param, machineSizeY=" + oneDecimal(0) + ";" + oneDecimal(s.machineSizeYMM));
        WriteComment(w, "param, machineSizeU=" + oneDecimal(0) + ";" + oneDecimal(s.machineSizeXMM));
        WriteComment(w, "param, machineSizeV=" + oneDecimal(0) + ";" + oneDecimal(s.machineSizeYMM));
    }
}

// The words are made in separate statements, which fixes the order of the Word calls on w: left
// tower first, then right. An empty fWord leaves the block without F.
void CDialGCode4Assi::WriteMove(GCodeWriteState& w, bool feed, const ToolPosition& at, const std::string& fWord) const
{
    std::string block = Motion(feed ? '1' : '0');
    block += Word(w, NomeAsseHL, at.leftH, MachineValueKind::Horizontal);
    block += Word(w, NomeAsseVL, at.leftV, MachineValueKind::Vertical);
    block += Word(w, NomeAsseHR, at.rightH, MachineValueKind::Horizontal);
    block += Word(w, NomeAsseVR, at.rightV, MachineValueKind::Vertical);
    block += fWord;
    WriteBlock(w, block);
}

// The two flags keep the stored offset off an axis. With OffsetX 5 and a target of 100, the block
// gets 105, or 100 when noOffsetX is set.
void CDialGCode4Assi::WriteRapid(GCodeWriteState& w, const ToolPosition& to, bool noOffsetX, bool noOffsetY) const
{
    const double ox = w.settings.FromMM(OffsetX);
    const double oy = w.settings.FromMM(OffsetY);
    ToolPosition at = to;
    if (w.settings.slowRapids) {
        // The feed adds both offsets: take away beforehand what must not be there.
        if (noOffsetX) {
            at.leftH -= ox;
            at.rightH -= ox;
        }
        if (noOffsetY) {
            at.leftV -= oy;
            at.rightV -= oy;
        }
        // In inverse-time mode F is the speed divided by the path length, so it has to be worked
        // out anew for this move. WriteFeed would give the plain cutting speed instead.
        if (w.inverseTime) {
            const ToolPosition& last = w.last;
            const double left = std::hypot(at.leftH - last.leftH, at.leftV - last.leftV);
            const double right = std::hypot(at.rightH - last.rightH, at.rightV - last.rightV);
            // The tower with the longer way sets the time for both. At a speed of 300 with moves
            // of 60 and 150, F is 2, which is half a minute. The minimum keeps a move of no length
            // from dividing by zero.
            const double longer = std::max({left, right, kMinInverseTimeMove});
            WriteFeedAtSpeed(w, at, CuttingSpeed(w.settings) / longer);
        } else {
            WriteFeed(w, at);
        }
        return;
    }
    // Stored before the offsets are added, as WriteFeedWithWord does too.
    w.last = at;
    if (!noOffsetX) {
        at.leftH += ox;
        at.rightH += ox;
    }
    if (!noOffsetY) {
        at.leftV += oy;
        at.rightV += oy;
    }
    WriteMove(w, false, at, {});
}

// Gives the cutting speed as F, but leaves it out if UsaUnSoloF is set and F has been written
// before.
void CDialGCode4Assi::WriteFeed(GCodeWriteState& w, const ToolPosition& at) const
{
    std::string fWord;
    if (!(UsaUnSoloF && w.fWritten)) {
        fWord = Word(w, "F", CuttingSpeed(w.settings), MachineValueKind::Feed);
        w.fWritten = true;
    }
    WriteFeedWithWord(w, at, fWord);
}

// A negative speed means no F word, and fWritten then stays as it was. Otherwise F is written
// whatever UsaUnSoloF says, and its kind follows the feed mode so that it is recorded as the right
// sort of number.
void CDialGCode4Assi::WriteFeedAtSpeed(GCodeWriteState& w, const ToolPosition& at, double speed) const
{
    std::string fWord;
    if (speed >= 0.0) {
        fWord = Word(w, "F", speed, w.inverseTime ? MachineValueKind::InverseTimeFeed : MachineValueKind::Feed);
        w.fWritten = true;
    }
    WriteFeedWithWord(w, at, fWord);
}

// Common end of the feed moves. It adds both offsets on both towers without exception, which is
// why a slow rapid subtracts the unwanted ones beforehand.
void CDialGCode4Assi::WriteFeedWithWord(GCodeWriteState& w, const ToolPosition& to, const std::string& fWord) const
{
    // The next inverse-time rapid measures its length from this position, so it must be updated
    // with each feed.
    w.last = to;
    const double ox = w.settings.FromMM(OffsetX);
    const double oy = w.settings.FromMM(OffsetY);
    ToolPosition at = to;
    at.leftH += ox;
    at.rightH += ox;
    at.leftV += oy;
    at.rightV += oy;
    WriteMove(w, true, at, fWord);
}
