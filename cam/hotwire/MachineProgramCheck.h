#pragma once
// The last check before a machine or path file is written. A foam cutter runs
// what we write, so every writer of a cutting path (the G-code dialects, the
// ".cut" script, HPGL, DAT and DXF paths) records each number it hands to the
// machine in a MachineProgram and calls CheckMachineProgram before a byte
// reaches the disk: every number finite, every feed above zero and within the
// machine's limit, every position within the carriages' travel. A refused
// program names the first bad value; no file is created and an old one stays.

#include "cam/hotwire/GCodeText.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CQVKCurves;

// Lengths above this (mm) are no machine's: a carriage run, a tower distance,
// an arc radius or a lift.
inline constexpr double kMaxMachineLengthMM = 100000.0;
// The fastest speed a machine file carries and the machine dialogs keep, mm/min
// (1 m/s): far above what a hot wire or a tangential blade cuts at, so a value
// beyond it is a slip of the keyboard or a damaged setting, and its F word stays
// a number every controller reads.
inline constexpr double kMaxMachineSpeedMMmin = 60000.0;
// An inverse-time feed (G93, 1/min) divides the feed by a move of at least
// 0.001 output units.
inline constexpr double kMaxInverseTimeFeed = kMaxMachineSpeedMMmin / 0.001;
// Rotary angles add up over long paths; this is many thousand turns.
inline constexpr double kMaxRotaryDegrees = 1e7;
// Step times of a ".cut" line (s): a day.
inline constexpr double kMaxStepSeconds = 86400.0;

enum class MachineValueKind : uint8_t {
    Horizontal,       // a carriage position across the machine (X, and U or A of the right tower)
    Vertical,         // a carriage position up the towers
    Length,           // another length: a lift (Z), an arc radius, a header value
    Angle,            // a rotary axis, degrees
    Feed,             // feed per minute, in the program's unit
    InverseTimeFeed,  // feed of the G93 mode, 1/min
    Seconds,          // the time of a ".cut" line
};

// One number of a program, and the word it stands in.
struct MachineValue {
    double value;
    MachineValueKind kind;
    uint16_t word;
};

// The numbers a finished program hands to the machine, in its unit.
class MachineProgram {
public:
    // mmPerUnit: 1 for a program in millimetres, 25.4 for one in inches.
    explicit MachineProgram(double mmPerUnit = 1.0) : m_mmPerUnit(mmPerUnit) {}

    void Clear(double mmPerUnit);
    void Add(MachineValueKind kind, std::string_view word, double value);
    // Both coordinates of a point of a path file (mm).
    void AddPoint(double x, double y);

    double MmPerUnit() const { return m_mmPerUnit; }
    const std::vector<MachineValue>& Values() const { return m_values; }
    const std::string& WordName(uint16_t word) const { return m_words[word]; }

private:
    double m_mmPerUnit;
    std::vector<std::string> m_words;
    std::vector<MachineValue> m_values;
};

// What the machine can do (millimetres): the carriages' runs and the fastest feed.
struct MachineLimits {
    double travelXMM = 800.0;
    double travelYMM = 500.0;
    double maxFeedMMPerMin = kMaxMachineSpeedMMmin;

    // The two-tower machine's runs ("C3DPreviewSetting", checked as they are read).
    static MachineLimits FromSettings();
};

// Nothing when the program may be written; otherwise the reason, naming the first
// value that may not reach the machine. The program's origin is where the user
// sets it on the machine, so a position may lie up to one carriage run on either
// side of it, and the positions of one direction must span no more than the run.
std::optional<std::string> CheckMachineProgram(const MachineProgram& program, const MachineLimits& limits);

// Nothing when every curve has finite coordinates; otherwise which one (noun and
// index from 1, its name when it has one) and the point: "element 3 has the
// point (nan, 5), which is not a finite number".
std::optional<std::string> CheckCurvesAreFinite(const CQVKCurves& curves, std::string_view noun);
// The same for the elements of a cutting path.
inline std::optional<std::string> CheckPathIsFinite(const CQVKCurves& elements)
{
    return CheckCurvesAreFinite(elements, "path element");
}

// Tells the user that contours were refused where they enter the cutting path.
void ReportNonFiniteContour(const std::string& reason);

// Tells the user that file was not written and why (the old file is kept);
// always false.
bool ReportRefusedMachineFile(const std::filesystem::path& file, const std::string& reason);

// Checks program and, when it passes, writes text to file (CR LF line ends,
// through a temporary). False, with a message and no file, otherwise.
bool WriteCheckedMachineFile(const std::filesystem::path& file, std::string_view text, const MachineProgram& program,
                             const MachineLimits& limits);

// A number as the messages show it: "nan", "inf", "1e+308", "12.5".
inline std::string MachineNumberText(double value)
{
    return MessageNumberText(value);
}
