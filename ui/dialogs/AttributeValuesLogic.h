#pragma once
// The pages of the "Input attribute values" dialog and how a typed entry
// becomes an attribute's value by its field format.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class CAttributeData;
class CQVKCurves;

enum class AttributeFormat : int16_t { Text = 0, Integer = 1, Real = 2, Date = 3 };

class CAttributeValuesLogic {
public:
    static constexpr int kRowsPerPage = 10;

    // The attributes of an insert (kind 26 entities, in order).
    explicit CAttributeValuesLogic(CQVKCurves& attributes);

    // The first attribute that is not constant; -1 when all are (no dialog then).
    int FirstAsked() const { return m_first; }
    int PageCount() const { return m_pageCount; }
    // The attributes of a page: from FirstAsked() + 10 x page, at most ten.
    std::vector<CAttributeData*> PageRows(int page) const;

    // The prompt as shown: a colon appended unless empty or already there.
    static std::string PromptText(const std::string& prompt);
    // The characters a field of the format takes (empty: any).
    static std::string AllowedCharacters(AttributeFormat format);
    // An entry written as the format stores it: as typed, "%li", "%lf" or the
    // date M/D/YYYY; entries that are no number store 0.
    static std::string StoredValue(AttributeFormat format, const std::string& entry);
    // A stored date M/D/YYYY; none when the text is no date.
    struct Date {
        int year, month, day;
    };
    static std::optional<Date> ParseDate(const std::string& value);
    static std::string FormatDate(int year, int month, int day);

    // Constant attributes are shown but never rewritten.
    static bool IsReadOnly(const CAttributeData& a);
    // OK: every attribute counts as entered.
    void MarkAllEntered();

private:
    std::vector<CAttributeData*> m_attributes;
    int m_first = -1;
    int m_pageCount = 0;
};
