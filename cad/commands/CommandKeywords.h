#pragma once
// The keywords that start a step command: command id, first step, prompt,
// and what the start does before the first step.

#include <cstdint>
#include <string>
#include <vector>

// What a start does before its first step.
enum class StarterPrep {
    None,
    ClearPoints,         // the typed point list emptied
    Line,                // lines-inserted count := 0, point list emptied
    TangentLine,         // snaps other than object snap off, snap mask tangent
    PerpendicularLine,   // the same with snap mask perpendicular
    Unselect,            // every entity deselected
    Polyline,            // point list and rubber band emptied, double-line mode off
    DoubleLine,          // the same, double-line mode on
    HideGrips,           // the selection shows no grips
    CopyOption,          // copy option cleared, grips hidden
    Shear,               // shear mode from the keyword, grips hidden
    PolygonSelection,    // the running command saved, the polygon emptied
    Snap,                // polar snap, ortho and radial snap off
    Radial,              // raster and grid snap off
    CopyBase,            // the selected count printed
    Offset,              // one selected object: the distance; else pick one
    BreakPoint,          // one selected object: the break point; else pick one
    SelectionStateBack,  // after the step the selection state is selecting again
};

// The current value a start's prompt shows.
enum class PromptValue {
    None,
    DlineOffset,
    PolygonSides,
    CornerMode,
    Symmetry,
    OffsetDistance,
    OnlyPolylines,
    ConnectTolerance,
    SnapSpacing,
    RadialSpacing,
    RegionTolerance,
    SegmentTolerance,
    SegmentCount,
    Limits,
};

struct KeywordStarter {
    const char* keyword = "";
    int32_t commandId = 0;
    int32_t firstStep = 0;
    const char* prompt = "";
    int32_t selecting = 0;
    bool reset = false;  // reset (0, 1, 1, 0) before the first step
    StarterPrep before = StarterPrep::None;
    PromptValue promptValue = PromptValue::None;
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

// The string id of a row's prompt: rows whose prompt shows a default are
// entered by id, so that a step back shows the prompt without it.
inline constexpr int kStarterPromptIdBase = 65000;
int StarterPromptId(const KeywordStarter& row);
// The prompt of a starter's id; null when id is no starter's.
const char* StarterPromptText(int id);

// The row of keyword (exact, case-sensitive); null when none.
const KeywordStarter* FindKeywordStarter(const std::string& keyword);
const std::vector<KeywordStarter>& KeywordStarters();

// Keywords whose work belongs to commands that register their own action.
struct LaterKeyword {
    const char* keyword = "";
    bool layerCheck = false;
    const char* selectionFirst = nullptr;
    bool selectionPromptWhole = false;
};
const std::vector<LaterKeyword>& LaterKeywords();

// "Select objects for <word>, then press 'Enter' or 'Esc' to cancel the action...."
std::string SelectionFirstPrompt(const char* wordOrPrompt, bool whole);
