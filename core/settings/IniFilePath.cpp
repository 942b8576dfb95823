#include "core/settings/IniFilePath.h"

#include "platform/base/Encoding.h"
#include "platform/base/FileIO.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <functional>
#include <mutex>
#include <set>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// A settings file is a few kilobytes; anything far larger is not one of ours and is
// not loaded whole into memory.
constexpr uint64_t kMaxIniFileSize = 64ull * 1024 * 1024;

// Read-modify-write of one file must not interleave with another in this process.
std::mutex& WriteMutex()
{
    static std::mutex m;
    return m;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Lower case of a Windows-1252 byte, letters with accents included.
unsigned char FoldCp1252(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    switch (c) {
    case 0x8A: return 0x9A;  // S caron
    case 0x8C: return 0x9C;  // OE
    case 0x8E: return 0x9E;  // Z caron
    case 0x9F: return 0xFF;  // Y diaeresis
    default: return c;
    }
}

bool EqualNoCaseCp1252(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCp1252(static_cast<unsigned char>(a[i])) != FoldCp1252(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool HasLineBreak(std::string_view s)
{
    return s.find_first_of("\r\n") != std::string_view::npos;
}

// One physical line: [begin, contentEnd) is its text, [contentEnd, end) its CR LF, LF or CR.
struct Line {
    std::size_t begin = 0;
    std::size_t contentEnd = 0;
    std::size_t end = 0;
};

enum class LineKind { Other, Section, Key };

struct LineInfo {
    LineKind kind = LineKind::Other;
    std::string_view name;   // section or key name, blanks removed
    std::string_view value;  // key value, blanks removed
    bool blank = true;       // nothing but blanks
};

LineInfo Classify(std::string_view content)
{
    LineInfo info;
    const std::string_view t = TrimBlanks(content);
    info.blank = t.empty();
    if (t.empty())
        return info;
    if (t.front() == '[') {
        std::string_view inner = t.substr(1);
        const std::size_t close = inner.find(']');
        if (close != std::string_view::npos)
            inner = inner.substr(0, close);
        info.kind = LineKind::Section;
        info.name = TrimBlanks(inner);
        return info;
    }
    const std::size_t eq = t.find('=');
    if (eq == std::string_view::npos)
        return info;
    info.kind = LineKind::Key;
    info.name = TrimBlanks(t.substr(0, eq));
    info.value = TrimBlanks(t.substr(eq + 1));
    return info;
}

class LineReader {
public:
    explicit LineReader(std::string_view text) : m_text(text) {}

    bool Next(Line& line)
    {
        if (m_pos >= m_text.size())
            return false;
        line.begin = m_pos;
        std::size_t p = m_pos;
        while (p < m_text.size() && m_text[p] != '\r' && m_text[p] != '\n')
            ++p;
        line.contentEnd = p;
        if (p < m_text.size()) {
            if (m_text[p] == '\r' && p + 1 < m_text.size() && m_text[p + 1] == '\n')
                p += 2;
            else
                ++p;
        }
        line.end = p;
        m_pos = p;
        return true;
    }

    std::string_view Content(const Line& line) const
    {
        std::string_view c = m_text.substr(line.begin, line.contentEnd - line.begin);
        // A byte-order mark in front of the first line is not part of its text.
        if (line.begin == 0 && c.substr(0, 3) == "\xEF\xBB\xBF")
            c.remove_prefix(3);
        return c;
    }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
};

struct ScanResult {
    bool keyFound = false;
    Line keyLine;
    std::string_view value;
    bool sectionFound = false;
    Line sectionLastLine;  // last non-blank line of the first matching section
};

// The first key of that name in a section of that name, in file order; and where a
// new key of the first such section goes.
ScanResult Scan(std::string_view text, std::string_view section, std::string_view key)
{
    ScanResult r;
    const std::string_view sec = TrimBlanks(section);
    const std::string_view k = TrimBlanks(key);
    LineReader reader(text);
    Line line;
    bool inMatching = false;
    bool inFirstMatching = false;
    while (reader.Next(line)) {
        const LineInfo info = Classify(reader.Content(line));
        if (info.kind == LineKind::Section) {
            inMatching = EqualNoCaseCp1252(info.name, sec);
            inFirstMatching = inMatching && !r.sectionFound;
            if (inFirstMatching) {
                r.sectionFound = true;
                r.sectionLastLine = line;
            }
            continue;
        }
        if (inFirstMatching && !info.blank)
            r.sectionLastLine = line;
        if (inMatching && info.kind == LineKind::Key && EqualNoCaseCp1252(info.name, k)) {
            r.keyFound = true;
            r.keyLine = line;
            r.value = info.value;
            return r;
        }
    }
    return r;
}

std::string_view FirstLine(std::string_view s)
{
    const std::size_t brk = s.find_first_of("\r\n");
    return brk == std::string_view::npos ? s : s.substr(0, brk);
}

// Cuts UTF-8 text after maxChars characters without splitting a character.
std::string CutUtf8(std::string_view s, std::size_t maxChars)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if ((c & 0xC0) != 0x80) {
            if (chars == maxChars)
                return std::string(s.substr(0, i));
            ++chars;
        }
    }
    return std::string(s);
}

bool ReadFileText(const std::filesystem::path& path, std::string& text)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, nullptr, kMaxIniFileSize))
        return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// Names that have no Windows-1252 form would be stored as '?' and meet other names
// there ("Ωmega" and "Жmega" both as "?mega"); they can be neither written nor found.
bool IsStorableName(std::string_view section, std::string_view key)
{
    return IsCp1252Representable(section) && IsCp1252Representable(key);
}

// An advisory lock between processes that share a settings file, held on the folder
// that holds the file rather than on the file itself: a write replaces the file
// with a new one (a new inode), so a lock on the old file would not stop a second
// writer who opens the new one, while the folder stays the same object. Locking the
// folder also leaves no lock file behind and needs no right to create one. Files
// of one folder are thus written one at a time, which costs nothing at this size.
// A write never goes on without it (see IniEditFile); a read does, because a read
// sees either the old file or the new one whole, never a half-written one.
class FolderLock {
public:
    FolderLock(const std::filesystem::path& file, bool exclusive)
    {
        const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
        // A folder that may be written but not read (no read permission) cannot
        // be opened for its lock: that is a failure, not a folder without locks.
        m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, exclusive ? LOCK_EX : LOCK_SH) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~FolderLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);  // releases the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return m_fd >= 0; }
    // Why the lock could not be taken (an errno value); 0 while it is held.
    int Error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

// Whether a write of this settings file has failed for want of the lock before,
// in this run: the user hears of it once per file, so a dialog that stores twenty
// keys shows one message, not twenty. Called with the write mutex held.
bool FirstUnlockedWriteOf(const std::filesystem::path& path)
{
    static std::set<std::string> told;
    return told.insert(path.string()).second;
}

// The file text under a shared lock, so a read never overlaps a write of another process.
bool ReadFileTextLocked(const std::filesystem::path& path, std::string& text)
{
    const FolderLock lock(ResolveWriteTarget(path), false);
    return ReadFileText(path, text);
}

}  // namespace

// ---------------------------------------------------------------------------------
// Numbers

std::string IniFormatInt(int32_t value)
{
    char buf[16];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

std::string IniFormatDouble(double value)
{
    // Fixed notation of the largest double takes 309 digits before the point.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 8);
    if (res.ec != std::errc())
        return "0.00000000";
    return std::string(buf, res.ptr);
}

int32_t IniParseInt(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (v <= int64_t{1} << 32)
            v = v * 10 + (text[i] - '0');
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHexDigit(char c)
{
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Whether a number text whose value is out of range is too large (not too small). Decimal text
// has a decimal exponent behind 'e'; hexadecimal text (behind its "0x") a binary one behind 'p'.
bool NumberOverflows(std::string_view s, bool hex)
{
    const auto isDigit = hex ? IsHexDigit : IsDigit;
    // Decimal: the power of ten of the first significant digit; hexadecimal: a power of two
    // the value stays below. Both before the exponent.
    const int64_t digitWeight = hex ? 4 : 1;
    const int64_t bias = hex ? 0 : -1;
    std::size_t i = 0;
    int64_t order = 0;
    bool seen = false;
    int64_t intDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
        if (seen || s[i] != '0') {
            seen = true;
            ++intDigits;
        }
        ++i;
    }
    if (seen) {
        order = intDigits * digitWeight + bias;
    } else if (i < s.size() && s[i] == '.') {
        ++i;
        int64_t zeros = 0;
        while (i < s.size() && s[i] == '0') {
            ++zeros;
            ++i;
        }
        order = -zeros * digitWeight + bias;
    }
    while (i < s.size() && (isDigit(s[i]) || s[i] == '.'))
        ++i;
    int64_t exponent = 0;
    const char mark = hex ? 'p' : 'e';
    const char upperMark = hex ? 'P' : 'E';
    if (i < s.size() && (s[i] == mark || s[i] == upperMark)) {
        ++i;
        bool neg = false;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
            neg = s[i] == '-';
            ++i;
        }
        for (; i < s.size() && IsDigit(s[i]); ++i) {
            if (exponent < 1000000000)
                exponent = exponent * 10 + (s[i] - '0');
        }
        if (neg)
            exponent = -exponent;
    }
    return order + exponent > 0;
}

}  // namespace

double IniParseDouble(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const std::string_view rest = text.substr(i);
    double value = 0.0;
    if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        // "0x" with no hexadecimal digits behind reads as the 0 in front of it.
        const std::string_view hex = rest.substr(2);
        if (!hex.empty() && (hex[0] != '-' && hex[0] != '+')) {
            double h = 0.0;
            const auto res = std::from_chars(hex.data(), hex.data() + hex.size(), h, std::chars_format::hex);
            if (res.ec == std::errc())
                value = h;
            else if (res.ec == std::errc::result_out_of_range)
                value = NumberOverflows(hex.substr(0, static_cast<std::size_t>(res.ptr - hex.data())), true)
                            ? std::numeric_limits<double>::infinity()
                            : 0.0;
        }
    } else if (!rest.empty() && rest[0] != '-' && rest[0] != '+') {
        double d = 0.0;
        const auto res = std::from_chars(rest.data(), rest.data() + rest.size(), d, std::chars_format::general);
        if (res.ec == std::errc())
            value = d;
        else if (res.ec == std::errc::result_out_of_range)
            value = NumberOverflows(rest.substr(0, static_cast<std::size_t>(res.ptr - rest.data())), false)
                        ? std::numeric_limits<double>::infinity()
                        : 0.0;
    }
    return negative ? -value : value;
}

// ---------------------------------------------------------------------------------
// INI text

namespace ini_text {

std::optional<std::string> FindValue(std::string_view fileText, std::string_view section, std::string_view key)
{
    const ScanResult r = Scan(fileText, section, key);
    if (!r.keyFound)
        return std::nullopt;
    return std::string(r.value);
}

std::vector<Entry> ListValues(std::string_view fileText)
{
    std::vector<Entry> entries;
    LineReader reader(fileText);
    Line line;
    std::optional<std::string_view> section;
    while (reader.Next(line)) {
        const LineInfo info = Classify(reader.Content(line));
        if (info.kind == LineKind::Section) {
            section = info.name;
            continue;
        }
        if (info.kind != LineKind::Key || !section)
            continue;
        const bool repeated = std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
            return EqualNoCaseCp1252(e.section, *section) && EqualNoCaseCp1252(e.key, info.name);
        });
        if (!repeated)
            entries.push_back({std::string(*section), std::string(info.name), std::string(info.value)});
    }
    return entries;
}

bool IsValidSectionName(std::string_view section)
{
    const std::string_view t = TrimBlanks(section);
    return !t.empty() && !HasLineBreak(section) && t.find(']') == std::string_view::npos;
}

bool IsValidKeyName(std::string_view key)
{
    const std::string_view t = TrimBlanks(key);
    return !t.empty() && !HasLineBreak(key) && t.find('=') == std::string_view::npos && t.front() != '[';
}

std::string SetValue(std::string_view fileText, std::string_view section, std::string_view key, std::string_view value)
{
    const std::string_view sec = TrimBlanks(section);
    const std::string_view k = TrimBlanks(key);
    const std::string_view v = FirstLine(value);
    // Blanks after a key's name are written as given (reading ignores them):
    // some part files carry a key whose name ends in a blank.
    std::string_view written = key;
    while (!written.empty() && IsBlank(written.front()))
        written.remove_prefix(1);
    std::string entry;
    entry.reserve(written.size() + 1 + v.size());
    entry.append(written).append("=").append(v);

    const ScanResult r = Scan(fileText, sec, k);
    std::string out;
    out.reserve(fileText.size() + entry.size() + sec.size() + 8);
    if (r.keyFound) {
        out.append(fileText.substr(0, r.keyLine.begin));
        out.append(entry);
        out.append(fileText.substr(r.keyLine.contentEnd));
    } else if (r.sectionFound) {
        const Line& last = r.sectionLastLine;
        out.append(fileText.substr(0, last.end));
        if (last.end == last.contentEnd)  // the section's last line ends the file without a break
            out.append("\r\n");
        out.append(entry).append("\r\n");
        out.append(fileText.substr(last.end));
    } else {
        out.append(fileText);
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out.append("\r\n");
        out.append("[").append(sec).append("]\r\n");
        out.append(entry).append("\r\n");
    }
    return out;
}

}  // namespace ini_text

// ---------------------------------------------------------------------------------
// Whole-file access under the inter-process lock

namespace {
// The read-modify-write of IniEditFile on the resolved target, with both locks held.
bool EditLockedFile(const std::filesystem::path& target, const std::function<std::string(const std::string&)>& edit)
{
    std::error_code ec;
    const auto st = std::filesystem::status(target, ec);
    std::string text;
    const bool exists = !ec && std::filesystem::exists(st);
    if (exists) {
        if (!std::filesystem::is_regular_file(st))
            return false;
        // A file without write permission is read-only, even for a user who could override it.
        if ((st.permissions() & std::filesystem::perms::owner_write) == std::filesystem::perms::none)
            return false;
        // An unreadable file must not be replaced by one holding only the new keys.
        if (!ReadFileText(target, text))
            return false;
    }
    const std::string updated = edit(text);
    if (exists && updated == text)
        return true;
    return WriteFileAtomic(target, updated.data(), updated.size());
}
}  // namespace

bool IniReadFileText(const std::filesystem::path& path, std::string& text)
{
    text.clear();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return true;
    return ReadFileTextLocked(path, text);
}

bool IniEditFile(const std::filesystem::path& path, const std::function<std::string(const std::string&)>& edit)
{
    const std::filesystem::path target = ResolveWriteTarget(path);
    int lockError = 0;
    bool tell = false;
    {
        // The whole read-modify-write, in this process and against other processes.
        std::lock_guard<std::mutex> lock(WriteMutex());
        const FolderLock folderLock(target, true);
        if (folderLock.Held())
            return EditLockedFile(target, edit);
        lockError = folderLock.Error();
        tell = FirstUnlockedWriteOf(target);
    }
    // Unlocked, another process's write between our read and our rename would be
    // lost without a word: the write fails, and says why (outside the lock: the
    // message box may run code that stores settings).
    if (tell)
        ReportMessage(IDS_FILE_SAVE_FAILED,
                      {target.string(), "its folder cannot be locked against other writers (" +
                                            std::string(std::strerror(lockError)) + "); the settings were not stored"},
                      MessageType::Error);
    return false;
}

// ---------------------------------------------------------------------------------
// Store

IniFilePath::IniFilePath() : m_path(FindFileNoCase(GetDataFolder(), GetProgramName() + ".INI")) {}

IniFilePath::IniFilePath(const std::filesystem::path& fileName)
    : m_path(fileName.empty() ? FindFileNoCase(GetDataFolder(), GetProgramName() + ".INI") : fileName)
{
}

std::string IniFilePath::IniReadString(std::string_view section, std::string_view key,
                                       std::string_view defaultValue) const
{
    std::string text;
    if (IsStorableName(section, key) && ReadFileTextLocked(m_path, text)) {
        const std::string sec = Utf8ToCp1252(section);
        const std::string k = Utf8ToCp1252(key);
        if (auto value = ini_text::FindValue(text, sec, k)) {
            if (value->size() > kIniMaxValueLength)
                value->resize(kIniMaxValueLength);
            return Cp1252ToUtf8(*value);
        }
    }
    return CutUtf8(defaultValue, kIniMaxValueLength);
}

int32_t IniFilePath::IniReadInt(std::string_view section, std::string_view key, int32_t defaultValue) const
{
    std::string text;
    if (!IsStorableName(section, key) || !ReadFileTextLocked(m_path, text))
        return defaultValue;
    const auto value = ini_text::FindValue(text, Utf8ToCp1252(section), Utf8ToCp1252(key));
    if (!value || value->empty())
        return defaultValue;
    return IniParseInt(*value);
}

double IniFilePath::IniReadDouble(std::string_view section, std::string_view key, double defaultValue) const
{
    return IniParseDouble(IniReadString(section, key, IniFormatDouble(defaultValue)));
}

bool IniFilePath::IniWriteString(std::string_view section, std::string_view key, std::string_view value) const
{
    if (!IsStorableName(section, key))
        return false;
    const std::string sec = Utf8ToCp1252(section);
    const std::string k = Utf8ToCp1252(key);
    if (!ini_text::IsValidSectionName(sec) || !ini_text::IsValidKeyName(k))
        return false;
    const std::string v = Utf8ToCp1252(value);
    return IniEditFile(m_path, [&](const std::string& text) { return ini_text::SetValue(text, sec, k, v); });
}

bool IniFilePath::IniWriteInt(std::string_view section, std::string_view key, int32_t value) const
{
    return IniWriteString(section, key, IniFormatInt(value));
}

bool IniFilePath::IniWriteDouble(std::string_view section, std::string_view key, double value) const
{
    return IniWriteString(section, key, IniFormatDouble(value));
}
