// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/GCodeDialects.h"
#include "cam/hotwire/OutsidePrograms.h"

#include "ui/cam/CutDialogCommands.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>

namespace {

}  // namespace

int WriteControllerFileCommand(CCuttingPath& engine, int application, double originX, double originY,
                               const ChooseSaveFileHost& choose)
{
    if (application < 0)
        return foam_cut::WriteApplicationFile(engine, application, originX, originY, {}, IniFilePath());
    const std::filesystem::path file = ChooseControllerFile(choose);
    if (file.empty())
        return 0;
    WaitCursorScope wait;
    return foam_cut::WriteApplicationFile(engine, application, originX, originY, file, IniFilePath());
}

int RunControllerCommand(CCuttingPath& engine, int application, double originX, double originY,
                         const RunApplicationHost& run)
{
    const std::filesystem::path file =
        application >= 0 ? foam_cut::ApplicationTempFile(application) : std::filesystem::path();
    if (!foam_cut::WriteApplicationFile(engine, application, originX, originY, file, IniFilePath()))
        return 0;
    const GCodeDialectRow* row = GCodeApplication(application);
    if (run)
        run(file, application);
    else if (row != nullptr && row->controller == ControllerProgram::PlanetCnc)
        RunPlanetCncController(file);
    else
        RunFoamCuttingController(file, application);
    return 1;
}
