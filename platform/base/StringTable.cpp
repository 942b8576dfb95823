/*
 * Looks up message texts by id in a fixed table and fills printf-style placeholders in them.
 * FormatStringId joins the two steps: GetStringText finds the format, and FormatText walks it from
 * left to right, taking one argument for each conversion it recognizes. Each conversion is rebuilt
 * as a small format of its own, and the argument is first turned into the C type that this format
 * expects, so a wrong kind of argument gives a converted value rather than a misread one. The
 * table is constant and no state is kept between calls.
 */
#include "platform/base/StringTable.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

struct Entry {
    int id;
    const char* text;
};

// Sorted by id.
constexpr Entry kStrings[] = {
    {IDS_FILE_WRITING_PROGRESS, "File writing in progess..."},
    {IDS_FILE_SAVE_FAILED, "The file '%s' could not be written: %s"},
    {IDS_UNKNOWN_FILE_FORMAT, "Unknown file format"},
    {IDS_LOADING_PROGRESS, "Loading in progress..."},
    {IDS_FILE_OPEN_FAILED, "The file '%s' could not be opened: %s"},
    {IDS_OBJECTS_NOT_COPIED, "%i objects of %i not copied cause Layer status"},
    {IDS_DXF_PASSED_OVER, "The drawing is open, but %i of its entities were passed over:"},
    {IDS_DXF_PASSED_KINDS, "%i of kinds that are not read (%s)"},
    {IDS_DXF_PASSED_LAYER_OFF, "%i on layers that are off"},
    {IDS_DXF_PASSED_LAYER_FROZEN, "%i on frozen layers"},
    {IDS_DXF_PASSED_EMPTY_BLOCK, "%i inserts of blocks with nothing readable"},
    {IDS_DXF_PASSED_BAD_NUMBER, "%i with a coordinate that is not a number, not finite or out of range"},
    {IDS_REFERENCED_FILE_NOT_FOUND, "Referenced file\n\n%s\n\nnot found.\nBrowse it?"},
    {IDS_REFERENCED_FILE_DENIED, "Referenced file\n\n%s\n\nfound but access is denied.\nBrowse it?"},
    {IDS_FILES_OTHER_UNIT, "Not inserted %i file(s) cause different unit"},
    {IDS_CIRCULAR_REFERENCE, "Warning, circular reference in file\n %s"},
    {IDS_REFERENCE_TOO_DEEP, "Referenced file\n %s\nnot loaded: references are nested more than %i levels deep."},
    {IDS_SAVE_OUT_OF_RANGE,
     "The file '%s' was not written: object %i lies beyond the largest coordinate a drawing holds (%g). Move or "
     "scale it back within the range, then save again."},
    {IDS_POINT_OUT_OF_RANGE, "Point beyond the largest coordinate a drawing holds (%g): %s"},
    {IDS_VALUE_OUT_OF_RANGE, "Value beyond the largest coordinate a drawing holds (%g): %s"},
    {IDS_TRANSFORM_OUT_OF_RANGE,
     "The objects would leave the range a drawing holds (coordinates up to %g): nothing was changed."},
    {IDS_OBJECTS_OUT_OF_RANGE, "%i object(s) beyond the largest coordinate a drawing holds (%g) were left out."},
    {IDS_RECORDS_OUT_OF_RANGE,
     "%i object(s) in the file lie beyond the largest coordinate a drawing holds (%g) and were not read."},
    {IDS_UNTITLED, "Untitled"},
    {IDS_CANNOT_WRITE_FILE, "Cannot write file  "},
    {IDS_DEFAULT_LAYOUT_NAME, "Default"},
    {IDS_PRINT_DRIVER_PROBLEM, "Print driver problem"},
    {IDS_DEFAULT_LAYOUT_DESCRIPTION, "Default printing layout"},
    {IDS_INVALID_FORMAT_VERSION,
     "The file '%s' has an invalid format version, you need to get a newer version of ombrix to open it."},
};

// Integers are written in full, but reals go through %g with its six significant digits, so
// 1234567.0 becomes "1.23457e+06".
std::string ArgAsText(const MessageArg& a)
{
    if (auto s = std::get_if<std::string>(&a))
        return *s;
    if (auto i = std::get_if<long long>(&a))
        return std::to_string(*i);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", std::get<double>(a));
    return buf;
}

// A real loses its fraction toward zero (2.9 gives 2). Text is read as decimal up to the first
// character that does not fit, so "12abc" gives 12 and an empty text gives 0.
long long ArgAsInt(const MessageArg& a)
{
    if (auto i = std::get_if<long long>(&a))
        return *i;
    if (auto d = std::get_if<double>(&a))
        return static_cast<long long>(*d);
    return std::strtoll(std::get<std::string>(a).c_str(), nullptr, 10);
}

double ArgAsReal(const MessageArg& a)
{
    if (auto d = std::get_if<double>(&a))
        return *d;
    if (auto i = std::get_if<long long>(&a))
        return static_cast<double>(*i);
    // from_chars ignores the locale, so the decimal separator is the point everywhere. It leaves v
    // untouched when it finds no number, which is why v starts at 0.0.
    const std::string& s = std::get<std::string>(a);
    double v = 0.0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    return v;
}

}  // namespace

std::string GetStringText(int id)
{
    // Binary search, so a new table entry must go in at its place by id; out of order, it or its
    // neighbours may no longer be found.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const Entry& e, int key) { return e.id < key; });
    // lower_bound answers the first entry not below id, which may be another one: 1013 lands on
    // 1101. The comparison turns that into an empty text.
    if (it == std::end(kStrings) || it->id != id)
        return {};
    return it->text;
}

std::string FormatText(const std::string& format, const std::vector<MessageArg>& args)
{
    std::string out;
    std::size_t next = 0;
    // Arguments are used up strictly in order. Once they run out, an empty string stands in, which
    // the helpers turn into "", 0 or 0.0; surplus arguments are ignored.
    const auto take = [&]() -> MessageArg { return next < args.size() ? args[next++] : MessageArg{std::string()}; };
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        // Flags, width and precision are kept (bounded); length modifiers dropped.
        std::string piece = "%";
        std::size_t j = i + 1;
        // A leading 0 is taken here as a flag, so in "%05d" the 0 is a flag and only the 5 counts
        // as a digit below.
        while (j < format.size() && std::string_view("-+ #0").find(format[j]) != std::string_view::npos)
            piece.push_back(format[j++]);
        std::size_t digits = 0;
        while (j < format.size() && (std::isdigit(static_cast<unsigned char>(format[j])) || format[j] == '.')) {
            // Keeps at most six characters of width and precision, the point included; further
            // ones are skipped but still belong to the conversion.
            if (++digits <= 6)
                piece.push_back(format[j]);
            ++j;
        }
        while (j < format.size() && std::string_view("hlLqjzt").find(format[j]) != std::string_view::npos)
            ++j;
        // The format ends inside a conversion, as in "50%": the rest is copied as it stands, no
        // argument is taken and the loop ends.
        if (j >= format.size()) {
            out.append(format, i, std::string::npos);
            break;
        }
        const char conv = format[j];
        // A large width can ask for more than this holds; snprintf then cuts the result to 511
        // characters.
        char buf[512];
        switch (conv) {
        case 's': {
            std::string text = ArgAsText(take());
            piece += 's';
            // Width and precision apply to the text; long texts go in whole.
            if (piece == "%s" || text.size() > 200)
                out += text;
            else {
                std::snprintf(buf, sizeof buf, piece.c_str(), text.c_str());
                out += buf;
            }
            break;
        }
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
        case 'c':
            // ArgAsInt answers a long long, so the rebuilt format must carry "ll" whatever length
            // the caller wrote: "%5i" becomes "%5lld", and 42 prints with three spaces before it.
            piece += "ll";
            piece += conv == 'i' ? 'd' : conv;
            if (conv == 'c') {
                // The character is added directly, so width and flags have no effect on it and a
                // zero byte is kept in the result.
                out.push_back(static_cast<char>(ArgAsInt(take())));
                break;
            }
            std::snprintf(buf, sizeof buf, piece.c_str(), ArgAsInt(take()));
            out += buf;
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
            piece.push_back(conv);
            std::snprintf(buf, sizeof buf, piece.c_str(), ArgAsReal(take()));
            out += buf;
            break;
        // No argument is taken here, so later conversions keep theirs. A "*" also ends up here:
        // "%*d" comes out unchanged, the "d" copied as plain text.
        default:
            // Unknown conversion: keep it as written.
            out.append(format, i, j - i + 1);
            break;
        }
        // Stops on the conversion character; the loop's own ++i then steps past it.
        i = j;
    }
    return out;
}

std::string FormatStringId(int id, std::initializer_list<MessageArg> args)
{
    // An unknown id gives an empty format and so an empty result, whatever the arguments.
    return FormatText(GetStringText(id), std::vector<MessageArg>(args));
}
