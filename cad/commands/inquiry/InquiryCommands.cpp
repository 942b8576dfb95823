/*
 * Registers the inquiry commands by calling the registration function of each group.
 */
#include "cad/commands/inquiry/InquiryCommands.h"

void RegisterInquiryCommands(CommandRegistry& registry)
{
    RegisterPointInquiryCommands(registry);
    RegisterAreaCommands(registry);
}
