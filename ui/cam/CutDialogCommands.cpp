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

#include <QComboBox>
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

void FillApplicationBox(QComboBox& box)
{
    for (int i = 0; i < GCodeApplicationCount(); ++i)
        box.addItem(QObject::tr(GCodeApplication(i)->name));
}

int RunControllerCommand(CCuttingPath& engine, int application, double originX, double originY,
                         const RunApplicationHost& run)
{
    const std::filesystem::path file =
        application >= 0 ? foam_cut::ApplicationTempFile(application) : std::filesystem::path();
    if (!foam_cut::WriteApplicationFile(engine, application, originX, originY, file, IniFilePath()))
        return 0;
    if (run)
        run(file, application);
    else
        foam_cut::RunApplicationController(file, application);
    return 1;
}
