#pragma once
// The inquiry commands: a point's coordinates, a distance, an area. One
// registration per file of this folder; RegisterInquiryCommands calls them all.

class CommandRegistry;

void RegisterInquiryCommands(CommandRegistry& registry);

void RegisterPointInquiryCommands(CommandRegistry& registry);
void RegisterAreaCommands(CommandRegistry& registry);
