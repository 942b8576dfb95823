#pragma once
// Messages of the tapered parts: their ids and texts.

#include <string>

enum Parts3DStringId : int {
    IDS_PATH_NAME = 64608,
    IDS_SYNCHRO_FAILED_OUTER = 64645,
    IDS_SYNCHRO_FAILED_ISLAND = 64646,
    IDS_SYNCHRO_FAILED = 64647,
    IDS_PATH_GENERATION = 64661,
};

std::string Parts3DText(int id);
