/*
 * Picks a file name for the chosen outside program and writes the engine's path as G-code for it,
 * remembering the program in the settings store once the write succeeds.
 */
#include "cam/hotwire/ControllerFiles.h"

#include "cam/hotwire/CCuttingPath.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"

std::filesystem::path ControllerTempFile(int application)
{
    const std::filesystem::path temp = GetDocumentsFolder() / "Temp";
    std::error_code ec;
    // The error_code overload keeps a failed creation from throwing; a folder that already exists
    // is no error.
    std::filesystem::create_directories(temp, ec);
    return MakeUniqueFileName(
        temp / (application == controller_file::kPlanetCnc ? "GCodePlanetcnc.nc" : "GCodeKestruneFoam.nc"));
}

int WriteControllerFile(CCuttingPath& engine, int application, double originX, double originY,
                        const std::filesystem::path& file, const IniFilePath& store)
{
    if (!controller_file::IsKnown(application)) {
        store.IniWriteInt(controller_file::kSection, controller_file::kKey, -1);
        return 0;
    }
    // The origin stays set on the engine after the call, even when the write fails.
    engine.m_materialOriginX = originX;
    engine.m_materialOriginY = originY;
    // Application 2 has its own writer; 0 and 1 share the other one.
    const int written = application == controller_file::kPlanetCnc ? engine.WritePlanetCncGCode(file)
                                                                   : engine.WriteControllerGCode(file);
    if (written)
        store.IniWriteInt(controller_file::kSection, controller_file::kKey, application);
    return written;
}
