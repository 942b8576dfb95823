/*
 * Splits an insert's attributes into pages and turns typed text into the text to store. The
 * constructor collects plain pointers into the given collection once and works out the first asked
 * attribute and the page count from them, so the collection must outlive this object. The text
 * functions are static and need no pages.
 */
#include "ui/dialogs/AttributeValuesLogic.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"

#include <cstdio>
#include <cstdlib>

CAttributeValuesLogic::CAttributeValuesLogic(CQVKCurves& attributes)
{
    for (int i = 0; i < attributes.GetSize(); ++i)
        if (CAttributeData* a = attributes.GetAt(i)->GetAttributeData())
            m_attributes.push_back(a);
    const int count = static_cast<int>(m_attributes.size());
    for (int i = 0; i < count && m_first < 0; ++i)
        if (m_attributes[static_cast<std::size_t>(i)]->constant != 1)
            m_first = i;
    // Rounds up: of 25 attributes with the first three constant, 22 remain, and (22 + 9) / 10
    // gives 3 pages. Constant attributes further on keep their rows.
    m_pageCount = m_first < 0 ? 0 : (count - m_first + kRowsPerPage - 1) / kRowsPerPage;
}

std::vector<CAttributeData*> CAttributeValuesLogic::PageRows(int page) const
{
    std::vector<CAttributeData*> rows;
    if (m_first < 0 || page < 0)
        return rows;
    // In that example page 2 starts at 23 and holds two rows; page 3 starts past the end and is
    // empty.
    const std::size_t from = static_cast<std::size_t>(m_first + kRowsPerPage * page);
    for (std::size_t i = from; i < m_attributes.size() && i < from + kRowsPerPage; ++i)
        rows.push_back(m_attributes[i]);
    return rows;
}

std::string CAttributeValuesLogic::PromptText(const std::string& prompt)
{
    if (prompt.empty() || prompt.back() == ':')
        return prompt;
    return prompt + ":";
}

std::string CAttributeValuesLogic::AllowedCharacters(AttributeFormat format)
{
    switch (format) {
    case AttributeFormat::Integer: return "0123456789";
    case AttributeFormat::Real: return "0123456789.";
    default: return {};
    }
}

std::string CAttributeValuesLogic::StoredValue(AttributeFormat format, const std::string& entry)
{
    char text[64];
    switch (format) {
    case AttributeFormat::Integer:
        // strtol stops at the first character that is no digit: "12abc" stores "12".
        std::snprintf(text, sizeof text, "%li", std::strtol(entry.c_str(), nullptr, 10));
        return text;
    case AttributeFormat::Real:
        std::snprintf(text, sizeof text, "%lf", std::strtod(entry.c_str(), nullptr));
        return text;
    case AttributeFormat::Date:
        // "02/05/2024" is stored as "2/5/2024"; text that is no date stays as typed.
        if (const std::optional<Date> d = ParseDate(entry))
            return FormatDate(d->year, d->month, d->day);
        return entry;
    default: return entry;
    }
}

std::optional<CAttributeValuesLogic::Date> CAttributeValuesLogic::ParseDate(const std::string& value)
{
    int month = 0, day = 0, year = 0;
    char tail = 0;
    // The %c catches anything after the year: "2/5/2024x" fills four fields and is refused.
    if (std::sscanf(value.c_str(), "%d/%d/%d%c", &month, &day, &year, &tail) != 3)
        return std::nullopt;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month is tested first, so kDays is never indexed out of range.
    if (month < 1 || month > 12 || day < 1 || day > kDays[month - 1] || year < 100 || year > 9999)
        return std::nullopt;
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month == 2 && day == 29 && !leap)
        return std::nullopt;
    return Date{year, month, day};
}

std::string CAttributeValuesLogic::FormatDate(int year, int month, int day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d/%d", month, day, year);
    return text;
}

bool CAttributeValuesLogic::IsReadOnly(const CAttributeData& a)
{
    return a.constant == 1;
}

void CAttributeValuesLogic::MarkAllEntered()
{
    for (CAttributeData* a : m_attributes)
        a->confirmed = 1;
}
