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
    default: return GetStringText(id);
    }
}
