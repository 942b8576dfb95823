/*
 * Keeps the message texts of the 3D parts in one switch and passes them to the reporter. A report
 * looks up its text by id, fills in the arguments and shows the result. An id without a text in
 * the switch is looked up in the general string table, so callers may pass ids of either kind.
 */
#include "cam/parts3d/Parts3DMessages.h"

#include "platform/base/StringTable.h"

std::string Parts3DText(int id)
{
    switch (id) {
    case IDS_PATH_NAME: return "Path";
    case IDS_SYNCHRO_FAILED_OUTER: return "- External contour\n";
    case IDS_SYNCHRO_FAILED_ISLAND: return "- Island #%i\n";
    case IDS_SYNCHRO_FAILED: return "Cannot create Synchro points for:\n";
    case IDS_PATH_GENERATION: return "Cutting path generation...";
    case IDS_ASK_CORRECT_PATH: return "Do you want to correct it?";
    case IDS_LEFT_CARRIAGE: return "Left Carriage";
    case IDS_RIGHT_CARRIAGE: return "Right Carriage";
    // Texts with "%s" or "%i" need an argument from the caller; TestPathLimits passes the axis,
    // "X" or "Y", for these three.
    case IDS_PATH_TOO_LONG: return "the %s path length is too long";
    case IDS_PATH_NEGATIVE: return "the %s path has negative values";
    case IDS_PATH_OUT_OF_RANGE: return "the %s path has values out of carriage range";
    case IDS_TEST_OK: return "Test OK!";
    case IDS_TEST_NOT_OK: return "Test NOT OK:\n\n";
    case IDS_BLOCK_SIZE_MODIFIED: return "The Foam block size has been modified to accomplish the min. requested dimension";
    case IDS_PATH_NOT_CREATED:
        return "Operation aborted by user or the cutting Path cannot be created. May be the Kerf value is too big "
               "for this geometry. See the Help";
    case IDS_GRID_BLOCK_TOO_SMALL:
        return "The Foam Block dimensions are too small to include the Parts.\nI'll apply the minimal size requested.";
    case IDS_GRID_HOME_NOT_CONNECTED:
        return "Change the Home position to a better (Left-Top) one, this one cannot be connected with the Top cell "
               "entry point.";
    default: return GetStringText(id);
    }
}

void ReportParts3D(int id, MessageType type, std::initializer_list<MessageArg> args)
{
    // The id goes along with the finished text, so the reporter gets both.
    GetReporter().ShowMessage(id, FormatText(Parts3DText(id), std::vector<MessageArg>(args)), type);
}
