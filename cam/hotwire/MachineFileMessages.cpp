/*
 * Maps message ids to their English texts and shows them through the reporter, filling the
 * placeholders from the caller's arguments. The texts are format strings, so the number and order
 * of the arguments must match the placeholders of the id.
 */
#include "cam/hotwire/MachineFileMessages.h"

#include "platform/base/StringTable.h"

std::string MachineFileMessageText(int id)
{
    switch (id) {
    case IDS_GCODE_FILE_FILTER: return "G-Code file (*.nc)|*.nc|All files (*.*)|*.*||";
    // File dialog filters are pairs of a label and a pattern separated by "|", and a double "||"
    // closes the list.
    case IDS_CUT_FILE_FILTER: return "GMFC cut file (*.cut)|*.cut||";
    case IDS_TOTAL_CUTTING_TIME: return "Total cutting time = %i' : %i\"";
    case IDS_CARRIAGES_DISTANCE_MIN: return "Please insert a 'Right - Left carriages distance (L) ' greater than %s";
    case IDS_CANNOT_RUN: return "Error: Cannot run \"%s\"";
    case IDS_SIMULATOR_MISSING: return "The simulator \"%s\" was not found; the file \"%s\" is kept.";
    case IDS_SCRAMBLED_COPY_FAILED:
        return "The copy \"%s\" for the simulator could not be written; the file \"%s\" is kept.";
    case IDS_DXF_FILE_FILTER: return "DXF file (*.dxf)|*.dxf||";
    case IDS_DAT_FILE_FILTER: return "DAT file (*.dat)|*.dat||";
    case IDS_HPGL_FILE_FILTER:
        return "Hpgl file (*.hpg;*.hgl;*.hpgl;*.hp)|*.hpg;*.hgl;*.hpgl;*.hp|Plt file (*.plt)|*.plt||";
    case IDS_VK1_FILE_FILTER: return "Varnok Cad file VK1 (*.vk1)|*.vk1||";
    default: return {};
    }
}

// IDS_CANNOT_RUN, for example, takes one argument, the program, while IDS_SIMULATOR_MISSING takes
// the simulator first and the kept file second.
void ReportMachineFileMessage(int id, std::initializer_list<MessageArg> args, MessageType type)
{
    GetReporter().ShowMessage(id, FormatText(MachineFileMessageText(id), std::vector<MessageArg>(args)), type);
}
