#include "cam/parts3d/GCodeStacked.h"

#include "cam/hotwire/GCodeText.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"

#include <algorithm>
#include <cmath>

CDialGCodeStacked::CDialGCodeStacked(StackedMachine machine) : m_machine(machine)
{
    UsaUnSoloF = 0;
    UpdateSpacing();
}

std::string CDialGCodeStacked::GetSectionName(StackedMachine machine)
{
    switch (machine) {
    case StackedMachine::Lathe: return std::string(kSectionStem) + "_Lathe";
    case StackedMachine::Table: return std::string(kSectionStem) + "_Table";
    }
    return kSectionStem;
}

void CDialGCodeStacked::LoadSettings()
{
    const IniFilePath ini;
    const std::string s = GetSectionName(m_machine);
    ReadCommon(ini, s.c_str());
    // Every F of these programs is its own: one F for the whole file is not offered.
    UsaUnSoloF = 0;
    UsaG93 = ini.IniReadInt(s, "UsaG93", 1);
    VelocitaRotRpM = ini.IniReadDouble(s, "VelocitaRotRpM", 10.0);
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
    const std::string s = GetSectionName(m_machine);
    // These programs have no one-F switch: their own keys stand in its place.
    bool ok = SaveCommon(ini, s.c_str(), [&] {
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

void CDialGCodeStacked::WriteBlock(GCodeWriteState& w, const std::string& text) const
{
    if (!IsPreview())
        CGCodeFormatterBase::WriteBlock(w, text);
}

void CDialGCodeStacked::WriteComment(GCodeWriteState& w, const std::string& text) const
{
    if (IsPreview() || !AddCommenti)
        return;
    w.text += PrefissoCommento + text + PostfissoCommento + "\n";
}

void CDialGCodeStacked::WriteHeader(GCodeWriteState& w) const
{
    if (IsPreview())
        return;
    w.last.leftH = w.last.leftV = kStackedNoValue;
    w.lastAngle = kStackedNoValue;
    w.lastFeed = -1.0;
    w.firstMoveDone = false;
    w.program.Clear(w.settings.MMPerUnit());
    WriteComment(w, "Begin Header section");
    w.counter = 0;
    if (!Header.empty())
        WriteRawText(w, Header);
    WriteBlock(w, (w.settings.IsInch() ? "G20" : "G21") + m_s + m_t);
    WriteBlock(w, "G17" + m_s + m_t);
    WriteBlock(w, "G90" + m_s + m_t);
    WriteBlock(w, "G94" + m_s + m_t);
    WriteComment(w, "End Header section");
}

void CDialGCodeStacked::WriteFooter(GCodeWriteState& w) const
{
    if (!IsPreview())
        CGCodeFormatterBase::WriteFooter(w);
}

void CDialGCodeStacked::WriteWire(GCodeWriteState& w, bool on) const
{
    WriteBlock(w, on ? NomeFiloOn : NomeFiloOff);
}

// --- words -------------------------------------------------------------------------------------------

double CDialGCodeStacked::UnwrapAngle(const GCodeWriteState& w, double a)
{
    const double last = w.lastAngle;
    if (!(last <= kStackedNoValueLimit) || !std::isfinite(a))
        return a;
    // Whole turns at once, so that a damaged angle cannot loop for long.
    if (a - last > 180.0)
        a -= 360.0 * std::ceil((a - last - 180.0) / 360.0);
    if (last - a > 180.0)
        a += 360.0 * std::ceil((last - a - 180.0) / 360.0);
    return a;
}

bool CDialGCodeStacked::AppendWord(GCodeWriteState& w, std::string& line, const std::string& name, double value,
                                   double last, MachineValueKind kind, bool linear) const
{
    if (w.firstMoveDone && std::fabs(value - last) < kStackedSameValue)
        return false;
    const double written = linear ? w.settings.FromMM(value) : value;
    w.program.Add(kind, name, written);
    line += name + m_s + FormatFixed(written, w.settings.Decimals()) + m_t + m_s;
    return true;
}

bool CDialGCodeStacked::AppendXYA(GCodeWriteState& w, std::string& line, double x, double y, double a) const
{
    bool any = false;
    any |= AppendWord(w, line, NomeAsseHL, x, w.last.leftH, MachineValueKind::Horizontal, true);
    any |= AppendWord(w, line, NomeAsseVL, y, w.last.leftV, MachineValueKind::Vertical, true);
    if (!Modo3Assi) {
        any |= AppendWord(w, line, NomeAsseHR, x, w.last.leftH, MachineValueKind::Horizontal, true);
        any |= AppendWord(w, line, NomeAsseVR, y, w.last.leftV, MachineValueKind::Vertical, true);
    }
    any |= AppendWord(w, line, NomeAsseRot, a, w.lastAngle, MachineValueKind::Angle, false);
    return any;
}

void CDialGCodeStacked::AppendFeedWord(GCodeWriteState& w, std::string& line, double f) const
{
    if (!UsaG93 && !(std::fabs(f - w.lastFeed) > kStackedSameValue))
        return;
    w.program.Add(UsaG93 ? MachineValueKind::InverseTimeFeed : MachineValueKind::Feed, "F", f);
    line += "F" + m_s + FormatFixed(f, 4);
    w.lastFeed = f;
}

void CDialGCodeStacked::CommitMove(GCodeWriteState& w, double x, double y, double a) const
{
    w.last.leftH = x;
    w.last.leftV = y;
    w.lastAngle = a;
    if (w.firstMoveDone)
        return;
    w.firstMoveDone = true;
    // Inverse time from the second move on: the first one carries every word.
    if (UsaG93)
        WriteBlock(w, "G93" + m_s + m_t);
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
    if (w.firstMoveDone) {
        const double t1 = std::hypot(x - w.last.leftH, y - w.last.leftV) / speed;
        const double t2 = std::fabs(a - w.lastAngle) / 360.0 / VelocitaRotRpM;
        if (UsaG93) {
            const double t = std::max(t1, t2);
            if (t < kStackedShortestMinutes)
                return;
            f = 1.0 / t;
        } else if (!(t1 > t2)) {
            f = VelocitaRotRpM * 360.0;
        }
    }
    std::string line = MotionWord('1');
    if (AppendXYA(w, line, x, y, a)) {
        AppendFeedWord(w, line, f);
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
        f = 1.0 / t;
    }
    std::string line = MotionWord('1');
    if (AppendWord(w, line, NomeAsseRot, a, w.lastAngle, MachineValueKind::Angle, false)) {
        AppendFeedWord(w, line, f);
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
