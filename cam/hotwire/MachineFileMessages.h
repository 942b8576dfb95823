#pragma once
// Messages of the cutting-path files and outside programs, by id.

#include "platform/base/Reporter.h"

#include <string>

inline constexpr int IDS_GCODE_FILE_FILTER = 64600;       // "G-Code file (*.nc)|*.nc|All files (*.*)|*.*||"
inline constexpr int IDS_CUT_FILE_FILTER = 64601;         // "GMFC cut file (*.cut)|*.cut||"
inline constexpr int IDS_TOTAL_CUTTING_TIME = 64602;      // "Total cutting time = %i' : %i\""
inline constexpr int IDS_CARRIAGES_DISTANCE_MIN = 64665;  // "... greater than %s"
inline constexpr int IDS_CANNOT_RUN = 64669;              // "Error: Cannot run \"%s\""
inline constexpr int IDS_SIMULATOR_MISSING = 64670;
inline constexpr int IDS_SCRAMBLED_COPY_FAILED = 64671;
inline constexpr int IDS_DXF_FILE_FILTER = 62875;
inline constexpr int IDS_DAT_FILE_FILTER = 64177;
inline constexpr int IDS_HPGL_FILE_FILTER = 64184;
inline constexpr int IDS_VK1_FILE_FILTER = 63902;

// The text of one of the ids above; empty for any other id.
std::string MachineFileMessageText(int id);
// Formats the text of id with args and shows it through the reporter.
void ReportMachineFileMessage(int id, std::initializer_list<MessageArg> args, MessageType type);
