/*
 * Finds the wording of an STL tool message and shows it. Show passes an id and its arguments to
 * Format, Format gets the pattern from Text and fills it, and the finished text goes to the
 * reporter. Text asks the string table first and falls back on the built-in list. No state is kept
 * here between calls, so the table is asked again for each message.
 */
#include "mesh/tools/StlToolTexts.h"

#include "mesh/CStlSolid.h"

#include "platform/base/StringTable.h"

#include <vector>

namespace stl_tools {

namespace {

struct BuiltInText {
    int id;
    const char* text;
};

// The conversions in a pattern are filled from the caller's argument list, so a change in their
// number, order or kind has to be made at the calls as well. IDS_STL_ONLY_FIRST_SOLID, for
// example, wants a string and then an integer.
constexpr BuiltInText kTexts[] = {
    {IDS_STL_FILE_FILTER, "STL file (*.stl)|*.stl||"},
    {IDS_STL_SOLIDS_GROUP, "Stl Solids"},
    {IDS_STL_RESULT, "Result"},
    {IDS_STL_NOTHING_TO_SAVE, "Looks like the result of this Boolean operation is null, nothing to Save..."},
    {IDS_STL_NUMBERED_FILES, kStlNumberedFilesText},
    {IDS_STL_RESULT_NULL,
     "Looks like the result of this Boolean operation is null, so you cannot use itfor further operations..."},
    {IDS_STL_RESULT_NOT_UNIQUE,
     "This Boolean operation produced %i solids, so you cannot use them as a new Base solid, it must be unique. If "
     "you like you can save them and open them again"},
    {IDS_STL_PREVIOUS_RESULT, "previous result..."},
    {IDS_STL_CANNOT_READ, "Impossible to read the STL file:\n%s"},
    {IDS_STL_NO_SOLID, "The STL file:\n%s\ndoesn't include a solid object"},
    {IDS_STL_ONLY_FIRST_SOLID, "The STL file:\n%s\nincludes %i solid objects, only the first one is considered"},
    {IDS_STL_CUTTING_PLAN, "Cutting plan"},
    {IDS_STL_FILE_SIZE, "Stl file size: dx = %.2lf - dy = %.2lf - dz = %.2lf"},
    {IDS_STL_SIZE_TOO_SMALL, "Impossible to apply this offset type, as a Solid dimension along some axe is too small"},
    {IDS_STL_GOOD_GEOMETRY, "Good geometry, valid Stl solid"},
    {IDS_STL_BAD_GEOMETRY, "Bad geometry, unvalid Stl solid"},
    {IDS_STL_GENERATION_FAILED, "This solid cannot be generated"},
};

}  // namespace

std::string Text(int id)
{
    std::string text = GetStringText(id);
    // An empty table entry counts as missing, so the table cannot blank out a message that has a
    // built-in text.
    if (!text.empty())
        return text;
    for (const BuiltInText& t : kTexts)
        if (t.id == id)
            return t.text;
    return {};
}

std::string Format(int id, std::initializer_list<MessageArg> args)
{
    return FormatText(Text(id), std::vector<MessageArg>(args));
}

void Show(int id, std::initializer_list<MessageArg> args, MessageType type)
{
    GetReporter().ShowMessage(id, Format(id, args), type);
}

}  // namespace stl_tools
