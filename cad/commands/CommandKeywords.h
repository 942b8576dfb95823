#pragma once
// The starter row of a command keyword: the command id, the first step and its
// prompt, and the checks that come before the first step. Each command keeps
// its rows beside its code (cad/commands/<family>/); what a start does beyond
// the row is the command's own (see StepCommand).

#include <cstdint>
#include <string>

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
};

// The string ids of starter prompts: rows whose prompt shows a default are
// entered by id, so that a step back shows the prompt without it.
inline constexpr int kStarterPromptIdBase = 65000;

// "Select objects for <word>, then press 'Enter' or 'Esc' to cancel the action...."
std::string SelectionFirstPrompt(const char* wordOrPrompt, bool whole);
