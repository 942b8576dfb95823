#pragma once
// The help of the program: which page of the manual each dialog opens, and where a
// page is shown. In English the manual is the folder of pages beside the program
// (a topic "::/name.htm" is the page "name.htm" there; no topic, its contents
// page); in the other languages the page is the English one online, translated
// into the user's language by a translation service.

#include <QString>

#include <filesystem>
#include <string>

// The topic of a dialog's help ("::/aug.80.020.htm"); empty for a dialog whose help
// opens the manual at its start.
std::string HelpTopicOfDialog(int dialogId);

// The contents page of the manual's folder.
inline constexpr const char* kHelpContentsPage = "index.htm";
// What topics start with.
inline constexpr const char* kHelpTopicPrefix = "::/";
// The online manual, as the translation service serves it.
inline constexpr const char* kOnlineHelpAddress = "https://www-ombrix-com.translate.goog/help_ombrix3";

// Where a topic is shown for a language: the page file in helpFolder in English
// (and for codes that name no language), else the online address.
QString HelpPageAddress(const std::string& topic, int language, const std::filesystem::path& helpFolder);

// The language help is shown in; the start-up sets it. English until then.
void SetHelpLanguage(int language);
// Shows a topic (empty: the manual's start) in the help language, through the
// dialogs' help handler.
void OpenHelpPage(const std::string& topic);
// The help of a dialog: its topic, or the manual's start for a dialog without one.
void ShowHelpTopic(int dialogId);
