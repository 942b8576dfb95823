#pragma once
// The system's messages by id, and printf-style formatting of them that never
// trusts the format: every conversion takes an argument of its own kind.

#include "platform/base/MessageArg.h"

#include <initializer_list>
#include <string>
#include <vector>

// Message ids used across the system.
enum StringId : int {
    IDS_FILE_WRITING_PROGRESS = 1001,
    IDS_FILE_SAVE_FAILED = 1002,
    IDS_UNKNOWN_FILE_FORMAT = 1003,
    IDS_LOADING_PROGRESS = 1004,
    IDS_FILE_OPEN_FAILED = 1005,
    IDS_OBJECTS_NOT_COPIED = 1006,
    IDS_DXF_PASSED_OVER = 1007,
    IDS_DXF_PASSED_KINDS = 1008,
    IDS_DXF_PASSED_LAYER_OFF = 1009,
    IDS_DXF_PASSED_LAYER_FROZEN = 1010,
    IDS_DXF_PASSED_EMPTY_BLOCK = 1011,
    IDS_DXF_PASSED_BAD_NUMBER = 1012,
    IDS_REFERENCED_FILE_NOT_FOUND = 1101,
    IDS_REFERENCED_FILE_DENIED = 1102,
    IDS_FILES_OTHER_UNIT = 1103,
    IDS_CIRCULAR_REFERENCE = 1221,
    IDS_REFERENCE_TOO_DEEP = 1222,
    IDS_SAVE_OUT_OF_RANGE = 1301,
    IDS_POINT_OUT_OF_RANGE = 1302,
    IDS_VALUE_OUT_OF_RANGE = 1303,
    IDS_TRANSFORM_OUT_OF_RANGE = 1304,
    IDS_OBJECTS_OUT_OF_RANGE = 1305,
    IDS_RECORDS_OUT_OF_RANGE = 1306,
    IDS_UNTITLED = 61443,
    IDS_CANNOT_WRITE_FILE = 62928,
    IDS_DEFAULT_LAYOUT_NAME = 63266,
    IDS_PRINT_DRIVER_PROBLEM = 63890,
    IDS_DEFAULT_LAYOUT_DESCRIPTION = 63923,
    IDS_INVALID_FORMAT_VERSION = 64033,
};

// The text of id; empty when the table has none.
std::string GetStringText(int id);

// Fills the %-conversions of format with args in order: s takes any argument as
// text; d, i, u, x, X, c take it as an integer; f, e, g (and their l forms) as a
// real. Missing arguments count as empty or 0; "%%" is a percent sign.
std::string FormatText(const std::string& format, const std::vector<MessageArg>& args);
std::string FormatStringId(int id, std::initializer_list<MessageArg> args);
