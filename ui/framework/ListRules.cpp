/*
 * Parses column declarations, orders cell texts and computes the flags, cycles and names that the
 * lists use, as plain functions that keep no state between calls. The readers for hexadecimal,
 * real and date texts return nullopt unless the text fits, which lets CompareListCells try them in
 * turn and fall back to bytes. Dates follow the default QLocale, so their order can depend on the
 * user's settings.
 */
#include "ui/framework/ListRules.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

std::string_view Trim(std::string_view text)
{
    // The cast matters: isspace is undefined for negative values, which bytes above 127 have where
    // char is signed.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    // With <= a text ending in the separator still yields its last, empty part; "a;" gives "a" and
    // "". The parts are views, so the text must outlive them.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find(separator, start), text.size());
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

// The whole text as an unsigned 32-bit hexadecimal number, as the C library reads it.
std::optional<unsigned long> ReadHex(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    // strtoul sets errno on overflow but never clears it, so an old error would reject a good
    // number.
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text.c_str(), &end, 16);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE || value > 0xFFFFFFFFul)
        return std::nullopt;
    return value;
}

std::optional<double> ReadReal(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str())
        return std::nullopt;
    // The percent sign is dropped without scaling: "50%" reads as 50 and sorts with plain numbers.
    if (*end == '\0' || (end[0] == '%' && end[1] == '\0'))
        return value;
    return std::nullopt;
}

std::optional<QDateTime> ReadDate(const std::string& text)
{
    if (text.empty())
        return std::nullopt;
    const QLocale locale;
    const QString s = QString::fromStdString(text);
    for (const auto format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        QDateTime dt = locale.toDateTime(s, format);
        if (dt.isValid())
            return dt;
        const QDate d = locale.toDate(s, format);
        // A date without a time counts as midnight, so it can be compared with full date-times.
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

template <class T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

std::vector<ListColumnSpec> ParseListColumns(std::string_view spec)
{
    std::vector<ListColumnSpec> columns;
    for (std::string_view part : Split(spec, ';')) {
        if (part.empty())
            continue;
        std::vector<std::string_view> fields;
        // Dropping empty fields moves later ones forward: "Name,,2" sets the width to 2, not the
        // alignment.
        for (std::string_view f : Split(part, ','))
            if (!f.empty())
                fields.push_back(f);
        if (fields.empty())
            continue;
        ListColumnSpec column;
        column.heading = std::string(fields[0]);
        if (fields.size() > 1)
            column.width = std::atoi(std::string(fields[1]).c_str());
        if (fields.size() > 2) {
            const int align = std::atoi(std::string(fields[2]).c_str());
            column.align =
                align == 1 ? ListColumnAlign::Centre : (align == 2 ? ListColumnAlign::Right : ListColumnAlign::Left);
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

int CompareListCells(const std::string& a, const std::string& b)
{
    // Plain digits also land here: "10" and "9" compare as 16 and 9, which keeps their decimal
    // order. "12" and "1.5" go on to the reals, since both cells must fit the same reading.
    if (const auto ha = ReadHex(a), hb = ReadHex(b); ha && hb)
        return Order(*ha, *hb);
    if (const auto ra = ReadReal(a), rb = ReadReal(b); ra && rb)
        return Order(*ra, *rb);
    if (const auto da = ReadDate(a)) {
        if (const auto db = ReadDate(b))
            return Order(*da, *db);
    }
    const int c = std::strcmp(a.c_str(), b.c_str());
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool HeaderClickSortsAscending(int clickedColumn, int sortColumn, bool sortAscending)
{
    return !(clickedColumn == sortColumn && sortAscending);
}

uint32_t ListRowStateFlags(bool checked, bool selected, bool focused)
{
    // The bits are distinct, so adding them equals or-ing them, and one of each pair is set:
    // checked, not selected and focused give 8 + 4 + 32 = 44.
    return (checked ? ListRowState::Checked : ListRowState::NotChecked) +
           (selected ? ListRowState::Selected : ListRowState::NotSelected) +
           (focused ? ListRowState::Focused : ListRowState::NotFocused);
}

bool ListRowHasStates(uint32_t rowState, uint32_t flags)
{
    // Without this test the mask comparison below would hold for any row.
    if (flags == 0)
        return false;
    if (flags & ListRowState::Any)
        return true;
    return (rowState & flags) == flags;
}

int NextFilterState(int state)
{
    // Adding 2 keeps the remainder from going negative: -1 gives 1 % 3 - 1 = 0, 0 gives 1, and 1
    // gives -1.
    return ((state + 2) % 3) - 1;
}

std::string FilterStateText(int state)
{
    return state == 0 ? "Off" : (state == 1 ? "On" : "");
}

int NextFilterFileType(int type)
{
    // A type outside -1 to 2 falls back to any.
    return type >= 2 || type < -1 ? -1 : type + 1;
}

std::string FilterFileTypeText(int type)
{
    switch (type) {
    case 0: return "Current drawing";
    case 1: return "XRef";
    case 2: return "MFile";
    default: return "";
    }
}

std::string NormaliseLayerName(std::string_view typed)
{
    // Trimming comes first, or outer blanks would turn into '_': " A*B C/ " becomes "A-B_C_". A
    // blank name comes out empty.
    std::string name(Trim(typed));
    for (char& c : name) {
        if (c == '*' || c == '|')
            c = '-';
        else if (c == ' ' || c == '<' || c == '>' || c == '/' || c == '\\')
            c = '_';
    }
    return name;
}

bool NameTakenIgnoringCase(const std::vector<std::string>& names, const std::string& name, int skipIndex)
{
    // QString folds case beyond ASCII letters. Passing the entry's own index as skipIndex lets it
    // keep its name; -1 skips none.
    const QString wanted = QString::fromStdString(name);
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        if (i != skipIndex && QString::fromStdString(names[i]).compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
