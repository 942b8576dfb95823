/*
 * Gives printing's message ids and texts, and wraps the shared reporter for files that cannot be
 * written.
 */
#pragma once
// The messages of printing, by their ids.

#include "platform/base/Reporter.h"

#include <string>

namespace print_msg {
inline constexpr int kPrinterNotActivated = 63887;
inline constexpr int kRasterTestKo = 63898;
// Ends in a newline, so that a further bullet such as kFewerColoursText can be appended directly.
inline constexpr const char* kRasterTestKoText = "Test KO!\n\nTry to :\n- Decrease the scale\n- Lower DPI\n";
inline constexpr const char* kFewerColoursText = "- Lower colors number";
inline constexpr const char* kBlackWhiteText = "- Select Black/White";

inline std::string PrinterNotActivated(const std::string& name)
{
    return "Impossible to activate the printer\n'" + name + "'\n\nSelect a valid printer then retry.";
}

inline void ReportCannotWrite(const std::string& file)
{
    ReportCannotWriteFile(file, "\n");
}
}  // namespace print_msg
