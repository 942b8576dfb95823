/*
 * Builds the registry file's path anew from the data folder at each call.
 */
#include "platform/base/RegistryFile.h"

#include "platform/base/Folders.h"

std::filesystem::path GetRegistryFile()
{
    return GetDataFolder() / "Registry.ini";
}
