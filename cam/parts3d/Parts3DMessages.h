#pragma once
// Messages of the tapered parts: their ids and texts.

#include "platform/base/Reporter.h"

#include <initializer_list>
#include <string>

enum Parts3DStringId : int {
    IDS_PATH_NAME = 64608,
    IDS_SYNCHRO_FAILED_OUTER = 64645,
    IDS_SYNCHRO_FAILED_ISLAND = 64646,
    IDS_SYNCHRO_FAILED = 64647,
    IDS_PATH_GENERATION = 64661,
    IDS_ASK_CORRECT_PATH = 64500,
    IDS_LEFT_CARRIAGE = 64503,
    IDS_RIGHT_CARRIAGE = 64504,
    IDS_PATH_TOO_LONG = 64505,
    IDS_PATH_NEGATIVE = 64506,
    IDS_PATH_OUT_OF_RANGE = 64507,
    IDS_TEST_OK = 64508,
    IDS_TEST_NOT_OK = 64509,
    IDS_BLOCK_SIZE_MODIFIED = 64654,
    IDS_PATH_NOT_CREATED = 64657,
    IDS_GRID_BLOCK_TOO_SMALL = 64909,
    IDS_GRID_HOME_NOT_CONNECTED = 64910,
};

std::string Parts3DText(int id);
// Shows the message of id, its "%s" and "%i" filled from args.
void ReportParts3D(int id, MessageType type, std::initializer_list<MessageArg> args = {});
