#pragma once
// The descriptor row of a command keyword: the command id, the first step and
// its prompt, the checks that come before the first step, and the entry the
// menus and tool bars show for it. Each command keeps its rows beside its code
// (cad/commands/<family>/); what a start does beyond the row is the command's
// own (see StepCommand).

#include <cstdint>
#include <string>

// How a menu entry or a tool bar button hands its keyword to the engine.
enum class MenuSend : uint8_t {
    Parse,  // always a command, echoed on the command line
    Run,    // typed after the prompt, as if the user had typed it
};

// The menu entry of a command: the id that menus, tool bars, hot keys and the
// saved tool bar layouts know it by, the menu text (a button's tip is this
// text with the keyword) and how it is sent.
struct CommandMenuEntry {
    int32_t id = 0;  // 0: in no menu
    const char* text = "";
    MenuSend send = MenuSend::Parse;
    bool enabledByView = false;   // enabled only in states the drawing window decides
    const char* words = nullptr;  // what is sent, when more than the keyword
};

struct KeywordStarter {
    const char* keyword = "";
    int32_t commandId = 0;
    int32_t firstStep = 0;
    const char* prompt = "";
    int32_t selecting = 0;
    bool reset = false;  // reset (0, 1, 1, 0) before the first step
    bool storesRunningKeyword = true;
    const char* family = nullptr;  // the running keyword, when not the keyword
    // Without a selection: the word of "Select objects for %s, ..." or,
    // with selectionPromptWhole, the whole prompt.
    const char* selectionFirst = nullptr;
    bool selectionPromptWhole = false;
    bool checkLayersFirst = false;  // the layer check with the keyword first
    bool needsPolyline = false;     // a selection counts only with a live polyline
    // Region commands select at step 0 and resume at this step on Enter.
    int32_t resumeStep = 0;
    int32_t selectionFilter = 0;  // 0: leave the filter
    CommandMenuEntry menu{};
};

// The string ids of starter prompts: rows whose prompt shows a default are
// entered by id, so that a step back shows the prompt without it.
inline constexpr int kStarterPromptIdBase = 65000;

// "Select objects for <word>, then press 'Enter' or 'Esc' to cancel the action...."
std::string SelectionFirstPrompt(const char* wordOrPrompt, bool whole);
