/*
 * Supplies the engine's message texts, passes them to the reporter, and sounds a beep through a
 * function installed from outside. ReportHotwire looks up the text by id, fills in the argument
 * and shows the result. The beep function is one shared pointer, null until SetHotwireBeep sets
 * it.
 */
#include "cam/hotwire/HotwireMessages.h"

#include "platform/base/StringTable.h"

std::string HotwireText(int id)
{
    switch (id) {
    case IDS_PATH_STEP_1: return "Cutting path generation step 1...";
    case IDS_PATH_STEP_2: return "Cutting path generation step 2...";
    case IDS_PATH_RESTORED: return "Cutting Path error, restored the last good one";
    case IDS_PATH_STEP_3: return "Cutting path generation step 3...";
    case IDS_PATH_STEP_4: return "Cutting path generation step 4...";
    case IDS_PATH_STEP_5: return "Cutting path generation step 5...";
    case IDS_PATHS_INTERSECTING:
        return "Some cutting Paths are each other intersecting, probably you applied a too large Kerf or the "
               "original parts were overlapping. \nI properly adjust the cutting paths to avoid intersections.";
    case IDS_SAFE_DISTANCE_LOWERED: return "I adjusted the Cutting Safe distance setting to a lower value";
    case IDS_PARTS_TOO_NEAR:
        return "The Parts are too near each other for this Kerf value.\nYou must space them with a bigger distance "
               "or use a lower kerf value.";
    case IDS_POINT_NOT_ON_PART: return "The New Point point MUST be on the Cutting Path of the same Part";
    case IDS_PARTS_LEFT_OUT: return "No cutting path was made: these parts could not be reached from the path:\n%s";
    case IDS_MACHINE_VALUE_OUT_OF_RANGE: return "The value typed is out of range, nothing was changed.\n%s";
    // Other ids are looked up in the string table, so ReportHotwire is not limited to the ids
    // above.
    default: return GetStringText(id);
    }
}

void ReportHotwire(int id, MessageType type, const std::string& argument)
{
    // The argument is meant for the two texts above that hold a %s; the others have no place for
    // it.
    GetReporter().ShowMessage(id, FormatText(HotwireText(id), {argument}), type);
}

namespace {
void (*g_beep)() = nullptr;
}  // namespace

void HotwireBeep()
{
    // With no function installed, or after null was passed to SetHotwireBeep, the call does
    // nothing.
    if (g_beep != nullptr)
        g_beep();
}

void SetHotwireBeep(void (*beep)())
{
    g_beep = beep;
}
