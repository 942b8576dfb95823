/*
 * Reads and writes separated records by consuming or extending a string. Each successful parse
 * removes one field with its separator, so calls must follow the order of the fields, with text
 * and number parsers chosen to match. Where a parser fails, the record keeps what it held, and the
 * next call meets the same characters again. Writing mirrors this: AppendText once for each field,
 * then EndRecord to close the line.
 */
#include "core/settings/CsvRecordParser.h"

#include "platform/base/Reporter.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <limits>

namespace {

void ShowParserMessage(const char* text)
{
    GetReporter().ShowMessage(0, text, MessageType::Warning);
}

}  // namespace

// Line ends count as stops too, which is why the last field needs a line feed after it.
std::size_t CsvRecordParser::FindStop(const std::string& record) const
{
    for (std::size_t i = 0; i < record.size(); ++i)
        if (record[i] == m_separator || record[i] == '\n' || record[i] == '\r')
            return i;
    return std::string::npos;
}

bool CsvRecordParser::Parse(std::string& record, std::string& text) const
{
    text.clear();
    if (record.empty())
        return false;
    if (m_delimiter != 0 && record.front() != m_delimiter) {
        // An undelimited field where a text is expected is passed over unread.
        const std::size_t stop = FindStop(record);
        if (stop == std::string::npos) {
            ShowParserMessage("Record without field separator");
            return false;
        }
        record.erase(0, stop + 1);
        return true;
    }
    if (m_delimiter != 0) {
        // The closing delimiter is looked for before any separator, so a comma inside the quotes
        // stays in the text. From "inch, US","in" the first call yields inch, US and leaves "in"
        // as the new front.
        const std::size_t close = record.find(m_delimiter, 1);
        if (close == std::string::npos) {
            ShowParserMessage("Alphanumeric field without delimiter");
            return false;
        }
        text = record.substr(1, close - 1);
        record.erase(0, close + 1);
        // Whatever stands between the closing delimiter and the next stop is dropped with it. When
        // the stop is the last character, nothing is left and the record becomes empty.
        const std::size_t stop = FindStop(record);
        if (stop == std::string::npos || stop + 1 >= record.size())
            record.clear();
        else
            record.erase(0, stop + 1);
        return true;
    }
    const std::size_t stop = FindStop(record);
    if (stop == std::string::npos) {
        text = record;
        record.clear();
    } else {
        text = record.substr(0, stop);
        record.erase(0, stop + 1);
    }
    return true;
}

bool CsvRecordParser::ParseDouble(std::string& record, double& value) const
{
    // The value is set even when false is returned: -1 for an empty record, otherwise what the
    // number conversion gave, which is 0 for a field without digits.
    value = -1.0;
    if (record.empty()) {
        ShowParserMessage("Record empty");
        return false;
    }
    // Files are written with a dot whatever the user's locale.
    locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    value = c ? strtod_l(record.c_str(), nullptr, c) : std::strtod(record.c_str(), nullptr);
    if (c)
        freelocale(c);
    const std::size_t stop = FindStop(record);
    if (stop == std::string::npos) {
        ShowParserMessage("Record without field separator");
        return false;
    }
    record.erase(0, stop + 1);
    return true;
}

bool CsvRecordParser::ParseLong(std::string& record, int32_t& value) const
{
    value = -1;
    if (record.empty()) {
        ShowParserMessage("Record empty");
        return false;
    }
    // Conversion is done in 64 bits and then clamped, so 3000000000 becomes 2147483647 instead of
    // wrapping to a negative number.
    long long v = std::strtoll(record.c_str(), nullptr, 10);
    if (v > std::numeric_limits<int32_t>::max())
        v = std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min())
        v = std::numeric_limits<int32_t>::min();
    value = static_cast<int32_t>(v);
    const std::size_t stop = FindStop(record);
    if (stop == std::string::npos) {
        ShowParserMessage("Record without field separator");
        return false;
    }
    record.erase(0, stop + 1);
    return true;
}

bool CsvRecordParser::AppendText(std::string& record, std::string text) const
{
    // The text was passed by value, so the caller's string keeps its quotes.
    if (m_delimiter != 0)
        for (char& c : text)
            if (c == m_delimiter)
                c = '\'';
    if (m_delimiter != 0)
        record.push_back(m_delimiter);
    record += text;
    if (m_delimiter != 0)
        record.push_back(m_delimiter);
    record.push_back(m_separator);
    return true;
}

bool CsvRecordParser::EndRecord(std::string& record) const
{
    // The separator left by the last AppendText is overwritten, so a record does not end in an
    // extra empty field.
    if (!record.empty() && record.back() == m_separator)
        record.back() = '\n';
    else
        record.push_back('\n');
    return true;
}
