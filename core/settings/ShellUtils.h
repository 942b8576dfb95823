#pragma once
// Small shell helpers several subsystems share: locale and date texts, copying by
// pattern, wildcard matching, image kinds by extension, the simulator's file
// scrambler, file-name cleaning and the percentage list of transparency boxes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The character the C library puts before the decimals under the current locale.
char GetDecimalSeparator();

// The date formats of the interface languages for the C library's time formatter:
// English puts the month first (and ends in a blank), the other languages the day.
inline constexpr const char* kDateFormatMonthFirst = "%B %d, %Y ";
inline constexpr const char* kDateFormatDayFirst = "%d %B %Y";

// The date format of the program's interface language, used where dates of files
// are shown. English until the program's start sets its language's; an empty format
// (a language without one) leaves the date out.
const std::string& LanguageDateFormat();
void SetLanguageDateFormat(std::string format);

// A date as days since 30 December 1899 (fractions are the time of day, unused here).
struct DateValue {
    double days = 0.0;
    bool valid = false;
};

// "M/D/YYYY" as written in the United States, independent of the user's settings.
// An unreadable text or an impossible date gives an invalid value.
DateValue ParseDateUS(std::string_view text);
// The empty text for an invalid value.
std::string FormatDateUS(const DateValue& date);

// Copies each file of sourceFolder whose name matches pattern into destFolder: always
// with overwrite, else only where the destination is missing. Stops copying at the
// first failure; true when nothing failed.
bool CopyFilesByPattern(std::string_view pattern, const std::filesystem::path& sourceFolder,
                        const std::filesystem::path& destFolder, bool overwrite);

// "*" matches any run of characters (also none); there is no single-character wildcard.
bool MatchWildcard(std::string_view text, std::string_view pattern, bool ignoreCase);

// Image kind codes by extension: jpg 3, tif 6, gif 2, pcx 8, tga 7, bmp 1, png 4.
int GetImageTypeFromExt(const std::filesystem::path& path);        // 0 for others
int GetImageTypeFromExtOrNone(const std::filesystem::path& path);  // -1 for others

// value = min(max(value, lower), maximum).
void ClampRaise(double& value, double lower, double maximum);

// Copies source to destination with every byte combined with a mask made from key.
// False (and the source kept) when a file cannot be opened or any write or the close
// of the destination fails; with deleteSource the source goes only after success.
bool ScrambleCopyFile(const std::filesystem::path& source, const std::filesystem::path& destination, bool deleteSource,
                      unsigned char key);

// Full stops and colons become commas; * \ | " < > / ? and characters beyond ASCII
// become hyphens; blanks at both ends go.
void SanitizeFileName(std::string& text);

// The 29 entries of a percentage box: 0 to 85 in steps of 5, then 90 to 100.
std::vector<std::string> GetPercentComboTexts();
// The entry to select after the box was refilled: the first that begins with the
// text selected before; -1 when nothing was selected (or nothing begins with it).
int FindPercentComboSelection(const std::vector<std::string>& texts, const std::string& previous, bool hadSelection);
