/*
 * Words the prompt that asks for a selection, either filled into a fixed sentence or passed
 * through whole.
 */
#include "cad/commands/CommandKeywords.h"

#include "platform/base/StringTable.h"

std::string SelectionFirstPrompt(const char* wordOrPrompt, bool whole)
{
    if (whole)
        return wordOrPrompt;
    return FormatText("Select objects for %s, then press 'Enter' or 'Esc' to cancel the action....",
                      {MessageArg{std::string(wordOrPrompt)}});
}
