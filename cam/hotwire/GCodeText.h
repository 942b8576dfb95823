#pragma once
// Number texts and file output shared by the machine and exchange file writers:
// fixed-point numbers that never depend on the locale, and text files written in
// one piece with CR LF line ends.

#include <filesystem>
#include <string>
#include <string_view>

// Fixed point with the given decimals, always with a dot ("%.4lf" without the locale).
std::string FormatFixed(double value, int decimals);
// A number as messages show it, independent of the locale: "nan", "-inf",
// "1e+308", "12.5" (ten significant digits).
std::string MessageNumberText(double value);
// Decimals of G-code numbers: 6 when the unit of measure is inches, else 4.
int GetGCodeDecimals();
// Every "-0.000…" (a minus zero printed with the given decimals and not followed by
// a further digit) loses its minus sign.
std::string RemoveNegativeZero(std::string text, int decimals);

// Settings texts keep a line break as the four characters "<CR>".
std::string CrToLineBreaks(std::string_view stored);  // "<CR>" -> CR LF
std::string LineBreaksToCr(std::string_view typed);   // CR LF (or a lone LF) -> "<CR>"

// Writes text (lines ending in "\n") to path with CR LF line ends, through a
// temporary file that replaces the old one only when everything was written.
// On failure the file warning is shown, the old file stays, and false comes back.
bool WriteTextFileCrLf(const std::filesystem::path& path, std::string_view text);
// True when a file could be created at path (the folder exists and can be written);
// nothing is left behind. Failure shows the file warning.
bool CanCreateFile(const std::filesystem::path& path);
