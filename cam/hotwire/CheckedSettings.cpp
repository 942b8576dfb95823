/*
 * Turns a setting into a usable number: a value inside its range is passed on, another is replaced
 * by the caller's default. The two store readers parse stored text, while CheckedSettingValue
 * takes a number that is already loaded. Their rejections meet in ReportOutOfRange, which keeps a
 * process-wide set of what it has told, guarded by one mutex, until ResetSettingReports empties
 * it.
 */
#include "cam/hotwire/CheckedSettings.h"

#include "cam/hotwire/GCodeText.h"
#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"

#include <cmath>
#include <mutex>
#include <set>
#include <string>

namespace {

std::mutex g_reportedMutex;
// Built on the first call. The reference is handed out unguarded, so callers must hold
// g_reportedMutex while they use it.
std::set<std::string>& Reported()
{
    static std::set<std::string> reported;
    return reported;
}

// Tells the user once per run and value that the default stands in for it.
void ReportOutOfRange(std::string_view section, std::string_view key, const std::string& valueText,
                      const std::string& rangeText, const std::string& defaultText)
{
    // The value is part of the id, so a different bad value of the same key is told again. The
    // line breaks keep the parts apart: "ab" with "c" and "a" with "bc" give different ids.
    std::string id = std::string(section) + "\n" + std::string(key) + "\n" + valueText;
    {
        // The lock ends with this block, before ShowMessage, so a setting read while the message
        // is up does not wait on this non-recursive mutex.
        const std::lock_guard<std::mutex> lock(g_reportedMutex);
        if (!Reported().insert(std::move(id)).second)
            return;
    }
    GetReporter().ShowMessage(0,
                              "The setting [" + std::string(section) + "] " + std::string(key) + " = " + valueText +
                                  " is outside its range (" + rangeText + "); the default " + defaultText +
                                  " is used instead.",
                              MessageType::Warning);
}

std::string RangeText(SettingRange range)
{
    return MessageNumberText(range.low) + " to " + MessageNumberText(range.high);
}

bool InRange(double value, SettingRange range)
{
    // With kCuttingTolerance 0.01 passes and 0.009 fails. The finite test turns infinity away even
    // for a range with an infinite end.
    return std::isfinite(value) && value >= range.low && value <= range.high;
}

}  // namespace

double ReadCheckedDouble(const IniFilePath& store, std::string_view section, std::string_view key, double defaultValue,
                         SettingRange range)
{
    // Read as text, so that an absent value differs from a stored 0 and the warning can quote what
    // the store holds.
    const std::string text = store.IniReadString(section, key, "");
    if (text.empty())
        return defaultValue;
    const double value = IniParseDouble(text);
    if (InRange(value, range))
        return value;
    ReportOutOfRange(section, key, text, RangeText(range), MessageNumberText(defaultValue));
    // The default is not checked itself, so callers must pass one that lies in the range.
    return defaultValue;
}

int32_t ReadCheckedInt(const IniFilePath& store, std::string_view section, std::string_view key, int32_t defaultValue,
                       int32_t low, int32_t high)
{
    const std::string text = store.IniReadString(section, key, "");
    if (text.empty())
        return defaultValue;
    const int32_t value = IniParseInt(text);
    if (value >= low && value <= high)
        return value;
    ReportOutOfRange(section, key, text, std::to_string(low) + " to " + std::to_string(high),
                     std::to_string(defaultValue));
    return defaultValue;
}

double CheckedSettingValue(std::string_view section, std::string_view key, double value, double defaultValue,
                           SettingRange range)
{
    if (InRange(value, range))
        return value;
    // The id is made from the formatted number here, so values that format alike share one
    // warning.
    ReportOutOfRange(section, key, MessageNumberText(value), RangeText(range), MessageNumberText(defaultValue));
    return defaultValue;
}

double CheckedCuttingSpeedMMPerMin()
{
    // A freshly constructed COpzioni supplies the default. A speed of 0.5 lies below the range's
    // 1.0 and gives that default.
    return CheckedSettingValue("Options", "CuttingSpeedMM_Min", GetOptions().CuttingSpeedMM_Min,
                               COpzioni().CuttingSpeedMM_Min, setting_range::kCuttingSpeed);
}

double CheckedCuttingToleranceMM()
{
    return CheckedSettingValue("Options", "CuttingToleranceMM", GetOptions().CuttingToleranceMM,
                               COpzioni().CuttingToleranceMM, setting_range::kCuttingTolerance);
}

void ResetSettingReports()
{
    const std::lock_guard<std::mutex> lock(g_reportedMutex);
    Reported().clear();
}
