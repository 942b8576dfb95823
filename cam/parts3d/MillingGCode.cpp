/*
 * Turns four-axis positions into G-code blocks. A move builds its words against the last position
 * kept in the GCodeWriteState, writes the block and only then commits the new position, so a move
 * that writes nothing leaves that state as it was. Feed moves also measure their length from that
 * position to get the inverse-time feed. The job must be set before the first move, since without
 * one the moves return at once, and its lateral-axis flag is read again for each move.
 */
#include "cam/parts3d/MillingGCode.h"

#include "cam/parts3d/CStackedParts.h"
#include "core/settings/IniFilePath.h"

#include <algorithm>
#include <cmath>

CDialGCodeMill::CDialGCodeMill(StackedMachine machine) : CRotaryGCodeFormatter(machine) {}

void CDialGCodeMill::LoadSettings()
{
    const IniFilePath ini;
    const std::string s = GetSectionName(Machine());
    ReadBlockFormat(ini, s.c_str());
    UsaG93 = ini.IniReadInt(s, "UsaG93", 1);
    UpdateSpacing();
    VelocitaMillMM_Min = ini.IniReadDouble(s, "VelocitaMillMM_Min", 60.0);
    // FeedMove divides by this speed, so a stored NaN, infinity, zero or negative value becomes
    // 0.01 mm per minute.
    if (!std::isfinite(VelocitaMillMM_Min) || VelocitaMillMM_Min < kMillMinSpeed)
        VelocitaMillMM_Min = kMillMinSpeed;
    NomeAsseX = ini.IniReadString(s, "NomeAsseX", "X");
    NomeAsseY = ini.IniReadString(s, "NomeAsseY", "Y");
    NomeAsseZ = ini.IniReadString(s, "NomeAsseZ", "Z");
    NomeAsseRot = ini.IniReadString(s, "NomeAsseRot", "A");
    NomeMotoreOn = ini.IniReadString(s, "NomeMotoreOn", "M3");
    NomeMotoreOff = ini.IniReadString(s, "NomeMotoreOff", "M5");
    AddCommenti = ini.IniReadInt(s, "AddCommenti", 0);
    PrefissoCommento = ini.IniReadString(s, "PrefissoCommento", ";");
    PostfissoCommento = ini.IniReadString(s, "PostfissoCommento", "");
    UsaUnSoloF = 0;
}

bool CDialGCodeMill::SaveSettings() const
{
    const IniFilePath ini;
    const std::string s = GetSectionName(Machine());
    // The &= does not short-circuit: after a failed key the remaining ones are still written, and
    // the result is true only when every write succeeded.
    bool ok = SaveBlockFormat(ini, s.c_str());
    ok &= ini.IniWriteInt(s, "UsaG93", UsaG93);
    ok &= ini.IniWriteDouble(s, "VelocitaMillMM_Min", std::max(VelocitaMillMM_Min, kMillMinSpeed));
    ok &= ini.IniWriteString(s, "NomeAsseX", NomeAsseX);
    ok &= ini.IniWriteString(s, "NomeAsseY", NomeAsseY);
    ok &= ini.IniWriteString(s, "NomeAsseZ", NomeAsseZ);
    ok &= ini.IniWriteString(s, "NomeAsseRot", NomeAsseRot);
    ok &= ini.IniWriteString(s, "NomeMotoreOn", NomeMotoreOn);
    ok &= ini.IniWriteString(s, "NomeMotoreOff", NomeMotoreOff);
    ok &= ini.IniWriteInt(s, "AddCommenti", AddCommenti);
    ok &= ini.IniWriteString(s, "PrefissoCommento", PrefissoCommento);
    ok &= ini.IniWriteString(s, "PostfissoCommento", PostfissoCommento);
    return ok;
}

bool CDialGCodeMill::LateralAxis() const
{
    return m_job && m_job->lateralAxis != 0;
}

// --- blocks ------------------------------------------------------------------------------------------

void CDialGCodeMill::WriteWire(GCodeWriteState& w, bool on) const
{
    WriteBlock(w, on ? NomeMotoreOn : NomeMotoreOff);
}

// --- words -------------------------------------------------------------------------------------------

bool CDialGCodeMill::AppendLinearWord(GCodeWriteState& w, std::string& line, const std::string& name, double value,
                                      double last, MachineValueKind kind) const
{
    // Both value and last stay in millimetres; only the number to be written goes through FromMM.
    return AppendWord(w, line, name, value, last, w.settings.FromMM(value), kind);
}

bool CDialGCodeMill::AppendWords(GCodeWriteState& w, std::string& line, const C3DPoint& at) const
{
    bool any = AppendLinearWord(w, line, NomeAsseX, at.x, w.last.leftH, MachineValueKind::Horizontal);
    if (LateralAxis())
        any |= AppendLinearWord(w, line, NomeAsseY, at.y, w.last.leftV, MachineValueKind::Length);
    any |= AppendLinearWord(w, line, NomeAsseZ, at.z, w.last.rightH, MachineValueKind::Vertical);
    // The angle is passed for comparison in radians without the offset, but written in degrees
    // with it: w = 0 with an offset of pi gives 180.
    any |= AppendWord(w, line, NomeAsseRot, at.w, w.lastAngle, (at.w + rotaryOffset) * kMillDegreesPerRadian,
                      MachineValueKind::Angle);
    return any;
}

// The state's wire fields are reused here: leftH holds X, leftV Y and rightH Z in millimetres,
// lastAngle the rotation in radians before the offset. LastPosition and AppendWords rely on the
// same mapping, so the three must change together.
void CDialGCodeMill::CommitMove(GCodeWriteState& w, const C3DPoint& at) const
{
    w.last.leftH = at.x;
    w.last.leftV = at.y;
    w.last.rightH = at.z;
    w.lastAngle = at.w;
    FirstMoveDone(w);
}

C3DPoint CDialGCodeMill::LastPosition(const GCodeWriteState& w)
{
    return C3DPoint(w.last.leftH, w.last.leftV, w.last.rightH, w.lastAngle);
}

double CDialGCodeMill::MoveLength(const GCodeWriteState& w, const C3DPoint& at) const
{
    // Turning each point by its own angle puts both in the part's frame. For a point 10 mm above
    // the axis, a turn from 0 to pi/2 goes from (y, z) = (0, 10) to (10, 0): the length is the
    // chord, 14.14, not the arc, 15.71, so long turns have to be split before they get here.
    const auto turned = [this](const C3DPoint& p) {
        const double y = p.y;
        const double z = p.z - zOffset;
        const double c = std::cos(p.w), s = std::sin(p.w);
        return C3DPoint(p.x - xOffset, y * c + z * s, z * c - y * s);
    };
    const C3DPoint a = turned(LastPosition(w));
    const C3DPoint b = turned(at);
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// --- moves -------------------------------------------------------------------------------------------

void CDialGCodeMill::RapidMove(GCodeWriteState& w, const C3DPoint& at) const
{
    if (!m_job)
        return;
    if (w.settings.slowRapids) {
        FeedMove(w, at);
        return;
    }
    std::string line = Motion('0') + m_t + m_s;
    if (AppendWords(w, line, at)) {
        WriteBlock(w, line);
        CommitMove(w, at);
    }
}

void CDialGCodeMill::FeedMove(GCodeWriteState& w, const C3DPoint& at) const
{
    if (!m_job)
        return;
    double f = w.settings.FromMM(VelocitaMillMM_Min);
    // Until a first move is committed there is no start to measure from, so that move takes the
    // plain speed. Later, 30 mm at 60 mm per minute takes 0.5 minutes and gives a feed of 2.
    if (w.firstMoveDone && UsaG93) {
        const double t = MoveLength(w, at) / VelocitaMillMM_Min;
        // Returning without a commit keeps the old position, so the next move is measured from
        // there and includes this one.
        if (t < kMillShortestMinutes)
            return;
        f = 1.0 / t;
    }
    std::string line = Motion('1') + m_t + m_s;
    if (AppendWords(w, line, at)) {
        AppendFeedWord(w, line, f, UsaG93 && w.firstMoveDone);
        WriteBlock(w, line);
        CommitMove(w, at);
    }
}

// The angle arrives in degrees and is turned into the radians that the move methods expect.
void CDialGCodeMill::WriteRapid(GCodeWriteState& w, const ToolPosition& at, bool, bool) const
{
    RapidMove(w, C3DPoint(at.leftH, at.rightH, at.leftV, at.angle / kMillDegreesPerRadian));
}

void CDialGCodeMill::WriteFeed(GCodeWriteState& w, const ToolPosition& at) const
{
    FeedMove(w, C3DPoint(at.leftH, at.rightH, at.leftV, at.angle / kMillDegreesPerRadian));
}
