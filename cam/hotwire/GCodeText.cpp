/*
 * Turns numbers into text, converts line breaks between their stored and typed forms, and writes
 * whole text files. Number texts go through std::to_chars into a fixed buffer. Both file functions
 * clear errno before opening and hand failures to one reporter, which reads errno to choose the
 * cause shown.
 */
#include "cam/hotwire/GCodeText.h"

#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/FileException.h"
#include "platform/base/FileIO.h"

#include <cerrno>
#include <charconv>
#include <cmath>

std::string FormatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        value = 0.0;
    // The largest double has 309 integer digits, so 400 characters leave room for the sign, the
    // dot and 89 decimals; a text that does not fit comes back as "0".
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc())
        return "0";
    return std::string(buffer, result.ptr);
}

std::string MessageNumberText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 10);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("?");
}

int GetGCodeDecimals()
{
    return GetUnitOfMeasure().IsInch() ? 6 : 4;
}

std::string RemoveNegativeZero(std::string text, int decimals)
{
    const std::string zero = "-" + FormatFixed(0.0, decimals);
    std::size_t at = 0;
    while ((at = text.find(zero, at)) != std::string::npos) {
        const std::size_t after = at + zero.size();
        // With four decimals, the "-0.0000" inside "-0.00001" is followed by a digit, so that
        // number is really below zero and keeps its sign.
        if (after < text.size() && text[after] >= '0' && text[after] <= '9') {
            at = after;
            continue;
        }
        text.erase(at, 1);
        at += zero.size() - 1;
    }
    return text;
}

std::string CrToLineBreaks(std::string_view stored)
{
    std::string out;
    std::size_t at = 0;
    while (at < stored.size()) {
        if (stored.substr(at, 4) == "<CR>") {
            out += "\r\n";
            at += 4;
        } else {
            out += stored[at++];
        }
    }
    return out;
}

std::string LineBreaksToCr(std::string_view typed)
{
    std::string out;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        // The pair counts as one break; without skipping its LF, one line end would be stored as
        // two markers.
        if (typed[i] == '\r' && i + 1 < typed.size() && typed[i + 1] == '\n') {
            out += "<CR>";
            ++i;
        } else if (typed[i] == '\n' || typed[i] == '\r') {
            out += "<CR>";
        } else {
            out += typed[i];
        }
    }
    return out;
}

namespace {

bool ReportWriteFailure(const std::filesystem::path& path)
{
    // errno must still hold the failed call's value here, so nothing that could change it belongs
    // between the failure and this function.
    const FileErrorCause cause = FileErrorCauseFromErrno(errno);
    ReportFileException(path.string(), cause == FileErrorCause::none ? FileErrorCause::generic : cause);
    return false;
}

}  // namespace

bool WriteTextFileCrLf(const std::filesystem::path& path, std::string_view text)
{
    AtomicFileWriter out;
    std::string reason;
    errno = 0;
    if (!out.Open(path, &reason))
        return ReportWriteFailure(path);
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 16 + 1);
    for (const char ch : text) {
        // The check looks at the last byte put out, so a CR LF already in the text stays as it is
        // instead of becoming CR CR LF.
        if (ch == '\n' && (bytes.empty() || bytes.back() != '\r'))
            bytes += '\r';
        bytes += ch;
    }
    if (!out.Write(bytes) || !out.Commit(&reason))
        return ReportWriteFailure(path);
    return true;
}

bool CanCreateFile(const std::filesystem::path& path)
{
    AtomicFileWriter probe;
    errno = 0;
    if (!probe.Open(path))
        return ReportWriteFailure(path);
    probe.Discard();
    return true;
}
