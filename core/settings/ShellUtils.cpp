/*
 * Small helpers for dates, file copying, wildcard matching and file names, which share almost no
 * state: only the date format is kept for the whole process. Dates go from text to a day count and
 * back through the same epoch constant, so both directions must change together. Wildcard matching
 * and the extension lookup fold case through one ASCII-only helper. The functions that touch files
 * report trouble through their return value, using the error-code forms of the filesystem calls.
 */
#include "core/settings/ShellUtils.h"

#include "core/settings/FileUtils.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Fixed half of the scrambler's mask; the simulator uses the same value.
constexpr unsigned char kScrambleConstant = 0xA7;

// Day number of 30 December 1899 counted from 1 January 1970.
constexpr int kOleEpochDays = -25569;

// Only the bytes A to Z change, so the result does not depend on the locale and the bytes of
// multi-byte UTF-8 characters stay intact.
std::string LowerAscii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Takes up to maxDigits digits off the front of s, so the caller goes on with what follows them. A
// further digit stays in s: with maxDigits 2, "123/" gives 12 and leaves "3/", which then fails
// the caller's test for a slash. False, with value 0, when s does not begin with a digit.
bool ReadNumber(std::string_view& s, int& value, int maxDigits)
{
    std::size_t n = 0;
    value = 0;
    while (n < s.size() && n < static_cast<std::size_t>(maxDigits) && s[n] >= '0' && s[n] <= '9') {
        value = value * 10 + (s[n] - '0');
        ++n;
    }
    s.remove_prefix(n);
    return n > 0;
}

// The string lives inside the function so that it is constructed at first use, even when that
// happens during the start-up of other static objects.
std::string& DateFormat()
{
    static std::string format = kDateFormatMonthFirst;
    return format;
}

}  // namespace

// The reference is to the shared string itself, so a later SetLanguageDateFormat changes what a
// caller that kept it sees.
const std::string& LanguageDateFormat()
{
    return DateFormat();
}

void SetLanguageDateFormat(std::string format)
{
    DateFormat() = std::move(format);
}

// Formats 1.0 with two decimals and takes the third character from the end: "1.00" has length 4,
// so buf[1] is the separator.
char GetDecimalSeparator()
{
    char buf[32];
    const int n = std::snprintf(buf, sizeof buf, "%.2f", 1.0);
    if (n < 3)
        return '.';
    return buf[n - 3];
}

// Trims blanks and tabs, then reads month, day and year in turn, each step needing its slash or
// the end of the text. "1/1/70" becomes 1970, day 0 from 1 January 1970, and so gives 25569.
DateValue ParseDateUS(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    int m = 0, d = 0, y = 0;
    if (!ReadNumber(text, m, 2) || text.empty() || text.front() != '/')
        return {};
    text.remove_prefix(1);
    if (!ReadNumber(text, d, 2) || text.empty() || text.front() != '/')
        return {};
    text.remove_prefix(1);
    if (!ReadNumber(text, y, 4) || !text.empty())
        return {};
    // Two-digit years as the United States settings read them: 00-29 are 2000-2029.
    if (y < 100)
        y += y < 30 ? 2000 : 1900;
    const std::chrono::year_month_day ymd{std::chrono::year(y), std::chrono::month(static_cast<unsigned>(m)),
                                          std::chrono::day(static_cast<unsigned>(d))};
    // The calendar test refuses dates such as 2/30 or month 13, which the digit counts alone let
    // through.
    if (!ymd.ok() || y < 100)
        return {};
    const auto days = std::chrono::sys_days(ymd).time_since_epoch().count();
    return {static_cast<double>(days - kOleEpochDays), true};
}

std::string FormatDateUS(const DateValue& date)
{
    if (!date.valid)
        return {};
    // Rounding down drops the time of day, also before the epoch: 25569.75 becomes 25569 and
    // prints as 1/1/1970, while -0.5 belongs to day -1.
    const auto whole = static_cast<long long>(std::floor(date.days));
    const std::chrono::sys_days sd{std::chrono::days(whole + kOleEpochDays)};
    const std::chrono::year_month_day ymd(sd);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u/%u/%d", static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(ymd.year()));
    return buf;
}

// Collects the matching names before copying anything, so files created by the copying cannot turn
// up in the listing when both folders are related.
bool CopyFilesByPattern(std::string_view pattern, const fs::path& sourceFolder, const fs::path& destFolder,
                        bool overwrite)
{
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(sourceFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec))
            continue;
        if (MatchFileNamePattern(it->path().filename().string(), pattern))
            files.push_back(it->path());
    }
    // Directory order is unspecified; sorting makes it repeatable which files are copied before a
    // failure.
    std::sort(files.begin(), files.end());
    bool ok = true;
    for (const fs::path& f : files) {
        const fs::path target = destFolder / f.filename();
        if (!overwrite && fs::exists(target, ec))
            continue;
        if (!ok)
            continue;
        std::error_code cec;
        // Overwriting can be allowed here in both modes, because without overwrite an existing
        // target was already skipped above.
        fs::copy_file(f, target, fs::copy_options::overwrite_existing, cec);
        if (cec)
            ok = false;
    }
    return ok;
}

// Splits the pattern at its stars: the first piece must begin the text, the last must end it, and
// those between must occur in order. An empty pattern matches everything, as "*" does; an empty
// text matches nothing else.
bool MatchWildcard(std::string_view textIn, std::string_view patternIn, bool ignoreCase)
{
    std::string pattern(patternIn);
    for (std::size_t p; (p = pattern.find("**")) != std::string::npos;)
        pattern.erase(p, 1);
    if (pattern.empty() || pattern == "*")
        return true;
    if (textIn.empty())
        return false;
    std::string text(textIn);
    if (ignoreCase) {
        text = LowerAscii(text);
        pattern = LowerAscii(pattern);
    }
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t star; (star = pattern.find('*', start)) != std::string::npos; start = star + 1)
        pieces.push_back(pattern.substr(start, star - start));
    pieces.push_back(pattern.substr(start));
    if (pieces.size() == 1)
        return text == pattern;
    if (text.compare(0, pieces.front().size(), pieces.front()) != 0)
        return false;
    std::size_t pos = pieces.front().size();
    // Taking the leftmost occurrence of each middle piece is enough, since it leaves the most text
    // for the pieces after it.
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
        const std::size_t at = text.find(pieces[i], pos);
        if (at == std::string::npos)
            return false;
        pos = at + pieces[i].size();
    }
    const std::string& last = pieces.back();
    if (last.empty())
        return true;
    // The last piece may not overlap what is already matched: "ab*ba" refuses "aba", where pos is
    // 2 and only one character remains.
    return text.size() >= last.size() && text.size() - last.size() >= pos &&
           text.compare(text.size() - last.size(), last.size(), last) == 0;
}

namespace {

// Shared lookup behind the two public variants, which differ only in their answer for an unknown
// extension. The comparison includes the dot and is exact apart from case, so ".JPG" gives 3 but
// ".jpeg" gives -1.
int ImageTypeOf(const fs::path& path)
{
    const std::string ext = LowerAscii(path.extension().string());
    if (ext.size() > 11)
        return -1;
    static constexpr std::pair<const char*, int> kTypes[] = {{".jpg", 3}, {".tif", 6}, {".gif", 2}, {".pcx", 8},
                                                             {".tga", 7}, {".bmp", 1}, {".png", 4}};
    for (const auto& [e, code] : kTypes)
        if (ext == e)
            return code;
    return -1;
}

}  // namespace

int GetImageTypeFromExt(const fs::path& path)
{
    const int t = ImageTypeOf(path);
    return t < 0 ? 0 : t;
}

int GetImageTypeFromExtOrNone(const fs::path& path)
{
    return ImageTypeOf(path);
}

// The maximum is applied last and wins when the limits cross: value 4, lower 5, maximum 3 gives 3.
// std::clamp would be undefined for such limits.
void ClampRaise(double& value, double lower, double maximum)
{
    value = std::min(std::max(value, lower), maximum);
}

// The combination is an exclusive or, so a second run with the same key restores the original
// bytes. Source and destination must be different files, because opening the destination empties
// it before the first read.
bool ScrambleCopyFile(const fs::path& source, const fs::path& destination, bool deleteSource, unsigned char key)
{
    std::FILE* in = std::fopen(source.c_str(), "rb");
    if (!in)
        return false;
    std::FILE* out = std::fopen(destination.c_str(), "wb");
    if (!out) {
        std::fclose(in);
        return false;
    }
    const unsigned char mask = static_cast<unsigned char>(key ^ kScrambleConstant);
    bool ok = true;
    unsigned char buf[8192];
    for (;;) {
        const std::size_t n = std::fread(buf, 1, sizeof buf, in);
        for (std::size_t i = 0; i < n; ++i)
            buf[i] ^= mask;
        if (n > 0 && std::fwrite(buf, 1, n, out) != n) {
            ok = false;
            break;
        }
        // A short read means the end or an error, and only ferror tells them apart. A file whose
        // size is a multiple of the buffer ends with one more read of zero bytes.
        if (n < sizeof buf) {
            if (std::ferror(in))
                ok = false;
            break;
        }
    }
    std::fclose(in);
    // A full disk often shows only when the buffered rest is written at the close.
    if (std::fclose(out) != 0)
        ok = false;
    if (ok && deleteSource) {
        std::error_code ec;
        fs::remove(source, ec);
    }
    return ok;
}

// Full stops are replaced too, so an extension has to be added after this call: "a.b: c" becomes
// "a,b, c". Trimming comes last and works on the replaced text.
void SanitizeFileName(std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (c == '.' || c == ':') {
            out.push_back(',');
        } else if (c == '*' || c == '\\' || c == '|' || c == '"' || c == '<' || c == '>' || c == '/' || c == '?') {
            out.push_back('-');
        } else if (u >= 0x80) {
            // One hyphen per character, not per byte of its UTF-8 form.
            out.push_back('-');
            // Bytes of the form 10xxxxxx continue a UTF-8 character; skipping them turns a
            // two-byte letter into one hyphen.
            while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80)
                ++i;
        } else {
            out.push_back(c);
        }
    }
    const auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    };
    std::size_t b = 0, e = out.size();
    while (b < e && isSpace(out[b]))
        ++b;
    while (e > b && isSpace(out[e - 1]))
        --e;
    text = out.substr(b, e - b);
}

// The first loop gives 18 entries and the second 11, so 85% has index 17 and 90% index 18.
std::vector<std::string> GetPercentComboTexts()
{
    std::vector<std::string> texts;
    for (int p = 0; p <= 85; p += 5)
        texts.push_back(std::to_string(p) + "%");
    for (int p = 90; p <= 100; ++p)
        texts.push_back(std::to_string(p) + "%");
    return texts;
}

// Compares only as many characters as previous has, so "10" finds "10%" at index 2 before it could
// reach "100%". An empty previous text with hadSelection set selects the first entry.
int FindPercentComboSelection(const std::vector<std::string>& texts, const std::string& previous, bool hadSelection)
{
    if (!hadSelection)
        return -1;
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i].compare(0, previous.size(), previous) == 0)
            return static_cast<int>(i);
    return -1;
}
