#pragma once
// Messages of the cutting path engine: their ids, texts and how they reach
// the user (through the reporter, so that the engine needs no windows).

#include "platform/base/Reporter.h"

#include <string>

enum HotwireStringId : int {
    IDS_PATH_STEP_1 = 64595,
    IDS_PATH_STEP_2 = 64596,
    IDS_PATH_RESTORED = 64597,
    IDS_PATH_STEP_3 = 64870,
    IDS_PATH_STEP_4 = 64871,
    IDS_PATH_STEP_5 = 64872,
    IDS_PATHS_INTERSECTING = 64873,
    IDS_SAFE_DISTANCE_LOWERED = 64874,
    IDS_PARTS_TOO_NEAR = 64875,
    IDS_POINT_NOT_ON_PART = 64876,
    IDS_PARTS_LEFT_OUT = 64990,
    IDS_MACHINE_VALUE_OUT_OF_RANGE = 64993,
};

std::string HotwireText(int id);
// The system beep of a failure without a message; the user interface installs it.
void HotwireBeep();
void SetHotwireBeep(void (*beep)());
void ReportHotwire(int id, MessageType type, const std::string& argument = std::string());
