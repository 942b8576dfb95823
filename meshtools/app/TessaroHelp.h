#pragma once
// TessaroTools' help: the manual page of each dialog, and the popup texts of the
// controls, which every language reads from one topic file beside the program.

#include "ui/framework/ContextHelpTopics.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

// The page of a dialog's template (or a sheet's caption) id, "::/aug.80.009.htm";
// none for an id without a page (the manual then opens at its start).
std::optional<std::string> TessaroHelpTopic(int templateId);

// The popup topic file, the same for every language.
inline constexpr const char* kTessaroPopupFileName = "cshelp.txt";

// What a language (its registry code) takes from the program folder: the
// translation of the texts, which only Italian has, and the manual, a folder of
// pages. Italian (0) has its own of both; English (1), the codes 2 to 7 and any
// other code the English manual and no translation. A missing translation
// leaves the English texts; the manual's name stays the language's.
// With them the date format of the language: the month first for English, the
// day first for Italian and the codes 2 to 7, none for any other code.
struct TessaroLanguageFiles {
    std::optional<std::string> translation;  // "TessaroToolsITA.qm"
    std::string manual;                      // "TessaroTools_help_ita"
    std::string dateFormat;                  // "%d %B %Y"
};
TessaroLanguageFiles TessaroFilesOfLanguage(int language);

// Control ids that never get a popup of their own: statics and group boxes (-1,
// 0xFFFF); a help request over them, over control 1000 or over no control opens
// the dialog's page instead.
inline constexpr int kNoControlId = -1;
inline constexpr int kNoControlId16 = 0xFFFF;
inline constexpr int kPageControlId = 1000;

enum class ContextHelpAction {
    Framework,   // context help is off: the request goes to the default handling
    ManualPage,  // open the dialog's page of the manual (id: its template or caption id)
    Popup,       // show the popup topic id
    Nothing,     // a sheet's control that is not one of its own buttons
};

struct ContextHelpRequest {
    ContextHelpAction action = ContextHelpAction::Nothing;
    uint32_t id = 0;

    bool operator==(const ContextHelpRequest&) const = default;
};

// The context help of the dialogs of one run. It is on while the topic file exists;
// the first time it is found missing it goes off for the rest of the run, even if
// the file appears later.
class CTessaroContextHelp {
public:
    explicit CTessaroContextHelp(std::filesystem::path popupFile);

    // Whether dialogs show the caption's help button and handle help requests.
    bool IsOn();

    // A help request over controlId (none: no control under the mouse) in the
    // dialog of templateId: controls 1, 2 and 9 have their own topics, the others the
    // dialog's in the high 16 bits.
    ContextHelpRequest ForDialog(int templateId, std::optional<int> controlId);
    // In a property page: always the page's topics.
    ContextHelpRequest ForPage(int templateId, std::optional<int> controlId);
    // In a property sheet (captionId is its help id): only the sheet's own buttons
    // (OK, Cancel, Help, Apply, Back, Next, Finish) get a popup.
    ContextHelpRequest ForSheet(int captionId, std::optional<int> controlId);

    // The text of a popup topic; none when context help is off or the topic is missing.
    std::optional<std::string> PopupText(uint32_t topic);

private:
    std::optional<ContextHelpRequest> Common(int helpId, std::optional<int> controlId);

    std::filesystem::path m_file;
    bool m_off = false;
    std::optional<CContextHelpTopics> m_topics;
};
