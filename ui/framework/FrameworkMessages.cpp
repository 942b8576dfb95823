/*
 * Maps each framework message id to its fixed English text and hands that text, with the argument
 * formatted in, to the program's reporter under the same numeric id.
 */
#include "ui/framework/FrameworkMessages.h"

#include "platform/base/StringTable.h"

std::string FrameworkMessageText(FrameworkMessage id)
{
    switch (id) {
    case FrameworkMessage::LayerNameRequired: return "Layer name required!";
    case FrameworkMessage::LayerNameExists: return "A Layer with this name already exists!";
    case FrameworkMessage::AliasIsCommand:
        return "You cannot use this Alias, this name is already included in commands list";
    case FrameworkMessage::AliasOfOtherCommand: return "You cannot use this Alias, it's already use by %s command";
    case FrameworkMessage::EmptyTextRefused: return "Please insert a not empty string value....";
    }
    // Reached only by a value that is none of the listed ids, which gets an empty text.
    return {};
}

void ShowFrameworkMessage(FrameworkMessage id, MessageType type, const std::string& argument)
{
    const std::string text = FormatText(FrameworkMessageText(id), {MessageArg{argument}});
    GetReporter().ShowMessage(static_cast<int>(id), text, type);
}
