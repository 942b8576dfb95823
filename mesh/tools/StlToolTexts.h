#pragma once
// The messages of the STL tools, by string-table id, with the text each shows
// when the table has none.

#include "platform/base/MessageArg.h"
#include "platform/base/Reporter.h"

#include <initializer_list>
#include <string>

namespace stl_tools {

inline constexpr int IDS_STL_FILE_FILTER = 64669;
inline constexpr int IDS_STL_SOLIDS_GROUP = 64670;
inline constexpr int IDS_STL_RESULT = 64671;
inline constexpr int IDS_STL_NOTHING_TO_SAVE = 64672;
inline constexpr int IDS_STL_RESULT_NULL = 64674;
inline constexpr int IDS_STL_RESULT_NOT_UNIQUE = 64675;
inline constexpr int IDS_STL_PREVIOUS_RESULT = 64676;
inline constexpr int IDS_STL_CANNOT_READ = 64678;
inline constexpr int IDS_STL_NO_SOLID = 64679;
inline constexpr int IDS_STL_ONLY_FIRST_SOLID = 64680;
inline constexpr int IDS_STL_CUTTING_PLAN = 64683;
inline constexpr int IDS_STL_FILE_SIZE = 64704;
inline constexpr int IDS_STL_SIZE_TOO_SMALL = 64705;
inline constexpr int IDS_STL_GOOD_GEOMETRY = 64710;
inline constexpr int IDS_STL_BAD_GEOMETRY = 64711;
inline constexpr int IDS_STL_GENERATION_FAILED = 64715;

// The text of id: the string table's, else the built-in one (empty for an unknown id).
std::string Text(int id);
// The text of id with its %-conversions filled.
std::string Format(int id, std::initializer_list<MessageArg> args);
// Shows the message of id with its arguments.
void Show(int id, std::initializer_list<MessageArg> args, MessageType type);

}  // namespace stl_tools
