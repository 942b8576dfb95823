/*
 * Turns plane moves with a rotary angle into G-code blocks, or into preview polylines when a curve
 * collection is set. A written move first brings its angle near the last one, then collects the
 * words that changed, and is stored in the write state after its block is out. The writing methods
 * are const: position, angle and the first-move flag live in the GCodeWriteState passed along, so
 * the same state must go through a whole program in order. Settings come from the section of the
 * formatter's machine, or from the fixed controller format laid over them.
 */
#include "cam/parts3d/GCodeStacked.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"

#include <algorithm>
#include <cmath>

CDialGCodeStacked::CDialGCodeStacked(StackedMachine machine) : CRotaryGCodeFormatter(machine) {}

void CDialGCodeStacked::LoadSettings()
{
    const IniFilePath ini;
    const std::string s = GetSectionName(Machine());
    ReadCommon(ini, s.c_str());
    // Every F of these programs is its own: one F for the whole file is not offered.
    UsaUnSoloF = 0;
    UsaG93 = ini.IniReadInt(s, "UsaG93", 1);
    VelocitaRotRpM = ini.IniReadDouble(s, "VelocitaRotRpM", 10.0);
    // The rotation speed is a divisor in FeedMove and FeedRotate, so zero must not get through.
    // NaN needs the isfinite test, because NaN compared with the minimum is false.
    if (!std::isfinite(VelocitaRotRpM) || VelocitaRotRpM < kStackedMinRpm)
        VelocitaRotRpM = kStackedMinRpm;
    NomeAsseHL = ini.IniReadString(s, "NomeAsseHL", "X");
    NomeAsseHR = ini.IniReadString(s, "NomeAsseHR", "U");
    NomeAsseVL = ini.IniReadString(s, "NomeAsseVL", "Y");
    NomeAsseVR = ini.IniReadString(s, "NomeAsseVR", "V");
    NomeAsseRot = ini.IniReadString(s, "NomeAsseRot", "A");
    Modo3Assi = ini.IniReadInt(s, "Modo3Assi", 1);
    PostfissoCommento = ini.IniReadString(s, "PostfissoCommento", "");
}

bool CDialGCodeStacked::SaveSettings() const
{
    const IniFilePath ini;
    const std::string s = GetSectionName(Machine());
    // These programs have no one-F switch: their own keys stand in its place.
    bool ok = SaveCommon(ini, s.c_str(), [&] {
        // The &= does not short-circuit: a key that fails to write makes the result false, but the
        // keys after it are still tried.
        bool own = true;
        own &= ini.IniWriteInt(s, "UsaG93", UsaG93);
        own &= ini.IniWriteDouble(s, "VelocitaRotRpM", std::max(VelocitaRotRpM, kStackedMinRpm));
        own &= ini.IniWriteString(s, "NomeAsseHL", NomeAsseHL);
        own &= ini.IniWriteString(s, "NomeAsseHR", NomeAsseHR);
        own &= ini.IniWriteString(s, "NomeAsseVL", NomeAsseVL);
        own &= ini.IniWriteString(s, "NomeAsseVR", NomeAsseVR);
        own &= ini.IniWriteString(s, "NomeAsseRot", NomeAsseRot);
        own &= ini.IniWriteInt(s, "Modo3Assi", Modo3Assi);
        return own;
    });
    ok &= ini.IniWriteString(s, "PostfissoCommento", PostfissoCommento);
    return ok;
}

void CDialGCodeStacked::SetControllerFormat()
{
    NomeAsseHL = "X";
    // The letters pair up differently from the stored defaults: here the left carriage is X and U
    // and the right one Y and V, while LoadSettings falls back to X, Y on the left and U, V on the
    // right.
    NomeAsseHR = "Y";
    NomeAsseVL = "U";
    NomeAsseVR = "V";
    NomeAsseRot = "A";
    NomeFiloOff = "M5";
    NomeFiloOn = "M3";
    AddCommenti = 1;
    PrefissoCommento = "(";
    PostfissoCommento = ")";
    Modo3Assi = 0;
    Footer = "M30";
    Header.clear();
    AbilitaNumBlocchi = 0;
    UsaG93 = 1;
    AddSpazio = 0;
    AddSpazioDopoG = 0;
    UsaGXX = 0;
    UsaUnSoloF = 0;
    UpdateSpacing();
}

// --- blocks ------------------------------------------------------------------------------------------

void CDialGCodeStacked::WriteWire(GCodeWriteState& w, bool on) const
{
    WriteBlock(w, on ? NomeFiloOn : NomeFiloOff);
}

// --- words -------------------------------------------------------------------------------------------

double CDialGCodeStacked::UnwrapAngle(const GCodeWriteState& w, double a)
{
    const double last = w.lastAngle;
    // Written as a negated test so that a NaN last angle counts as unknown too. With no known last
    // angle there is nothing to be near, and a goes out as given.
    if (!(last <= kStackedNoValueLimit) || !std::isfinite(a))
        return a;
    // Whole turns at once, so that a damaged angle cannot loop for long.
    if (a - last > 180.0)
        a -= 360.0 * std::ceil((a - last - 180.0) / 360.0);
    // From 350 to 10 the gap is 340, ceil(160 / 360) is 1, and the result is 370: a turn of 20
    // degrees forward instead of 340 back. A gap of exactly 180 is left alone. Written angles can
    // therefore grow past 360.
    if (last - a > 180.0)
        a += 360.0 * std::ceil((last - a - 180.0) / 360.0);
    return a;
}

bool CDialGCodeStacked::AppendWord(GCodeWriteState& w, std::string& line, const std::string& name, double value,
                                   double last, MachineValueKind kind, bool linear) const
{
    // Value and last stay in millimetres or degrees for the comparison; the converted number is
    // passed beside them for a linear axis, the plain angle for the rotary one.
    return CRotaryGCodeFormatter::AppendWord(w, line, name, value, last, linear ? w.settings.FromMM(value) : value,
                                             kind);
}

bool CDialGCodeStacked::AppendXYA(GCodeWriteState& w, std::string& line, double x, double y, double a) const
{
    bool any = false;
    any |= AppendWord(w, line, NomeAsseHL, x, w.last.leftH, MachineValueKind::Horizontal, true);
    any |= AppendWord(w, line, NomeAsseVL, y, w.last.leftV, MachineValueKind::Vertical, true);
    // The right carriage mirrors the left, so its words are compared with the left carriage's last
    // position and no right position is kept.
    if (!Modo3Assi) {
        any |= AppendWord(w, line, NomeAsseHR, x, w.last.leftH, MachineValueKind::Horizontal, true);
        any |= AppendWord(w, line, NomeAsseVR, y, w.last.leftV, MachineValueKind::Vertical, true);
    }
    any |= AppendWord(w, line, NomeAsseRot, a, w.lastAngle, MachineValueKind::Angle, false);
    return any;
}

// Call it after the block is built: AppendXYA compares with these very values, and an earlier
// commit would make each word look unchanged. The angle stored is the unwrapped one, which the
// next unwrap starts from.
void CDialGCodeStacked::CommitMove(GCodeWriteState& w, double x, double y, double a) const
{
    w.last.leftH = x;
    w.last.leftV = y;
    w.lastAngle = a;
    FirstMoveDone(w);
}

// --- moves -------------------------------------------------------------------------------------------

void CDialGCodeStacked::RapidMove(GCodeWriteState& w, double x, double y, double a) const
{
    if (w.settings.slowRapids) {
        FeedMove(w, x, y, a);
        return;
    }
    if (IsPreview()) {
        AddPreviewPoint(w, x, y);
        return;
    }
    a = UnwrapAngle(w, a);
    std::string line = MotionWord('0');
    // A target equal to the last position yields no words; the lone motion word is then dropped
    // and the state stays as it was.
    if (AppendXYA(w, line, x, y, a)) {
        WriteBlock(w, line);
        CommitMove(w, x, y, a);
    }
}

void CDialGCodeStacked::FeedMove(GCodeWriteState& w, double x, double y, double a) const
{
    if (IsPreview()) {
        AddPreviewPoint(w, x, y);
        return;
    }
    a = UnwrapAngle(w, a);
    const double speed = w.settings.cuttingSpeedMMPerMin;
    double f = w.settings.FromMM(Modo3Assi ? speed : 2.0 * speed);
    // Travel and rotation times need a known starting point, so the first move keeps the feed
    // worked out from the cutting speed.
    if (w.firstMoveDone) {
        const double t1 = std::hypot(x - w.last.leftH, y - w.last.leftV) / speed;
        const double t2 = std::fabs(a - w.lastAngle) / 360.0 / VelocitaRotRpM;
        if (UsaG93) {
            const double t = std::max(t1, t2);
            // The state is not committed here, so dropped steps are not lost: the next move is
            // measured from the last written point and includes them. The limit also keeps the
            // division below away from zero.
            if (t < kStackedShortestMinutes)
                return;
            // At 300 mm/min, 30 mm take 0.1 minutes; 90 degrees at 10 turns per minute take 0.025.
            // The longer time rules, giving F10.
            f = 1.0 / t;
        } else if (!(t1 > t2)) {
            // When the rotation takes at least as long as the travel, the feed is in degrees per
            // minute: 10 turns per minute give 3600.
            f = VelocitaRotRpM * 360.0;
        }
    }
    std::string line = MotionWord('1');
    if (AppendXYA(w, line, x, y, a)) {
        AppendFeedWord(w, line, f, UsaG93 != 0);
        WriteBlock(w, line);
        CommitMove(w, x, y, a);
    }
}

void CDialGCodeStacked::RapidRotate(GCodeWriteState& w, double a) const
{
    if (w.settings.slowRapids) {
        FeedRotate(w, a);
        return;
    }
    if (IsPreview())
        return;
    a = UnwrapAngle(w, a);
    std::string line = MotionWord('0');
    if (AppendWord(w, line, NomeAsseRot, a, w.lastAngle, MachineValueKind::Angle, false)) {
        WriteBlock(w, line);
        // Just the angle is stored. The plane position and the first-move flag stay untouched, as
        // no x or y has been written.
        w.lastAngle = a;
    }
}

void CDialGCodeStacked::FeedRotate(GCodeWriteState& w, double a) const
{
    if (IsPreview())
        return;
    a = UnwrapAngle(w, a);
    double f = VelocitaRotRpM * 360.0;
    if (w.firstMoveDone && UsaG93) {
        const double t = std::fabs(a - w.lastAngle) / 360.0 / VelocitaRotRpM;
        if (t < kStackedShortestMinutes)
            return;
        // A quarter turn at 10 turns per minute takes 0.025 minutes, hence F40.
        f = 1.0 / t;
    }
    std::string line = MotionWord('1');
    if (AppendWord(w, line, NomeAsseRot, a, w.lastAngle, MachineValueKind::Angle, false)) {
        AppendFeedWord(w, line, f, UsaG93 != 0);
        WriteBlock(w, line);
        w.lastAngle = a;
    }
}

// --- preview -----------------------------------------------------------------------------------------

void CDialGCodeStacked::StartPreviewCurve(int colour) const
{
    if (!IsPreview())
        return;
    if (CCurve* curve = m_preview->AddNewCurve(nullptr))
        curve->SetColor(colour);
}

// Needs a curve from StartPreviewCurve: the first point turns that empty curve into a polyline and
// later ones extend it. Position and first-move flag advance as in a written program, because the
// cut writer reads them back to plan its way out; the last angle is not updated.
void CDialGCodeStacked::AddPreviewPoint(GCodeWriteState& w, double x, double y) const
{
    const int n = m_preview->GetSize();
    CCurve* curve = m_preview->GetAt(n - 1);
    if (curve && curve->GetKind() == CurveKind::Empty) {
        // Consecutive curves join: the one before ends where this one starts.
        if (w.firstMoveDone)
            if (CCurve* before = m_preview->GetAt(n - 2); before && before->GetKind() == CurveKind::Polyline)
                before->AddPoint(x, y);
        curve->BeginPolyline(x, y);
    } else if (curve && curve->GetKind() == CurveKind::Polyline) {
        curve->AddPoint(x, y);
    }
    w.last.leftH = x;
    w.last.leftV = y;
    w.firstMoveDone = true;
}
