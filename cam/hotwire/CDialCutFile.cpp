/*
 * Keeps the header values and speeds of a timed cut script and writes it from two point lists of
 * equal length, one per tower. The constructor loads the values and OnOk limits and stores them.
 * WriteCutFile has BuildCutFile make the text and, in parallel, a record of its numbers; the file
 * is written only if that record passes the machine check. Times come from distance and speed, so
 * both speeds must be above zero before a build.
 */
#include "cam/hotwire/CDialCutFile.h"

#include "cam/hotwire/CheckedSettings.h"
#include "cam/hotwire/GCodeText.h"
#include "cam/hotwire/MachineFileMessages.h"
#include "cam/hotwire/MachineProgramCheck.h"
#include "core/geometry/CPointList.h"
#include "core/geometry/PointDistance.h"
#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// No line of the file takes less time than this, in seconds.
constexpr double kMinStepSeconds = 0.01;
// BuildCutFile divides by the fast speed, so OnOk does not let it fall to zero.
constexpr double kMinFastSpeed = 0.01;
constexpr int kMaxHeat = 100;

}  // namespace

CDialCutFile::CDialCutFile()
{
    const IniFilePath ini;
    FoamName = ini.IniReadString(kSection, "FoamName", "default");
    TableName = ini.IniReadString(kSection, "TableName", "default");
    // The options hold mm per minute and this class mm per second: 300 becomes 5.
    CutSpeed = CheckedCuttingSpeedMMPerMin() / 60.0;
    // Read as the dialog keeps them: a speed of 0 would make every step take no time.
    FastSpeed = ReadCheckedDouble(ini, kSection, "FastSpeed", 4.0, setting_range::kFastSpeed);
    Heat = ReadCheckedInt(ini, kSection, "Heat", 50, 0, kMaxHeat);
}

// CutSpeed is not a parameter: the value loaded by the constructor is written back with the
// others.
void CDialCutFile::OnOk(const std::string& foamName, const std::string& tableName, double fastSpeed, int heat)
{
    FoamName = foamName;
    TableName = tableName;
    // Written so that NaN fails the comparison and also ends up at the minimum.
    FastSpeed = fastSpeed >= kMinFastSpeed ? fastSpeed : kMinFastSpeed;
    Heat = std::min(heat, kMaxHeat);
    const IniFilePath ini;
    ini.IniWriteString(kSection, "FoamName", FoamName);
    ini.IniWriteString(kSection, "TableName", TableName);
    ini.IniWriteDouble(kSection, "CutSpeed", CutSpeed);
    ini.IniWriteDouble(kSection, "FastSpeed", FastSpeed);
    ini.IniWriteInt(kSection, "Heat", Heat);
}

bool CDialCutFile::BuildCutFile(const CPointList& left, const CPointList& right, std::string& text,
                                double& totalSeconds, MachineProgram* program) const
{
    // The lists are paired by index. On a mismatch the text, the total and the program stay
    // untouched.
    if (left.GetSize() != right.GetSize())
        return false;
    if (program != nullptr)
        program->Clear(1.0);
    text = "F:" + FoamName + "\nN:" + TableName + "\nHw:" + std::to_string(Heat) + "\n";
    totalSeconds = 0.0;
    for (int i = 0; i < left.GetSize(); ++i) {
        const CPoint2D& l = *left.GetAt(i);
        const CPoint2D& r = *right.GetAt(i);
        double t = 0.0;
        if (i > 0) {
            // Both towers must arrive together, so the longer of the two moves sets the time. With
            // 30 mm left, 50 mm right and 5 mm/s, the step takes 10 s and the left tower runs at 3
            // mm/s. The left point's flag picks the speed for both.
            const double longer = std::max(PointDistance(*left.GetAt(i - 1), l), PointDistance(*right.GetAt(i - 1), r));
            t = longer / (l.flag != 0 ? FastSpeed : CutSpeed);
            // The negated test also catches NaN. The first point does not come here and keeps a
            // time of 0.
            if (!(t > kMinStepSeconds))
                t = kMinStepSeconds;
        }
        totalSeconds += t;
        if (program != nullptr) {
            program->Add(MachineValueKind::Seconds, "T", t);
            program->Add(MachineValueKind::Horizontal, "XG", l.x);
            program->Add(MachineValueKind::Vertical, "YG", l.y);
            program->Add(MachineValueKind::Horizontal, "XD", r.x);
            program->Add(MachineValueKind::Vertical, "YD", r.y);
        }
        text += "T:" + FormatFixed(t, 6) + " XG:" + FormatFixed(l.x, 6) + " YG:" + FormatFixed(l.y, 6) +
                " XD:" + FormatFixed(r.x, 6) + " YD:" + FormatFixed(r.y, 6) + " \n";
    }
    return true;
}

int CDialCutFile::WriteCutFile(const std::filesystem::path& fileName, const CPointList& left,
                               const CPointList& right) const
{
    std::string text;
    double total = 0.0;
    MachineProgram program;
    if (!BuildCutFile(left, right, text, total, &program))
        return 0;
    // The total time is shown only after the file has been written.
    if (!WriteCheckedMachineFile(fileName, text, program, MachineLimits::FromSettings()))
        return 0;
    GetReporter().ShowMessage(IDS_TOTAL_CUTTING_TIME, FormatTotalCuttingTime(total), MessageType::Information);
    return 1;
}

std::string FormatTotalCuttingTime(double seconds)
{
    // Only a number that fits is cast: anything else would be undefined.
    constexpr double kLongest = 1e15;
    // The cast drops the fraction, so 59.9 s shows as 0 and 59. NaN fails both comparisons and
    // gives 0.
    const long long whole = seconds >= 0.0 && seconds < kLongest ? static_cast<long long>(seconds) : 0;
    return FormatText(MachineFileMessageText(IDS_TOTAL_CUTTING_TIME), {whole / 60, whole % 60});
}
