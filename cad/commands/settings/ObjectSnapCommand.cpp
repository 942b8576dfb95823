// The object snap toggles (ENDP, MID, CEN, ..., NON for none) and TT, the
// temporary track point. While a command runs the engine serves them without
// ending it.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"

namespace {

class ObjectSnapCommand : public ImmediateCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string& keyword) override
    {
        core.ToggleObjectSnap(keyword);
        core.ReprintPrompt();
        return true;
    }

protected:
    int Run(CadViewCore& core, const std::string& keyword) override
    {
        core.ToggleObjectSnap(keyword);
        return core.ResetCommand(0, 0, 1, 1);
    }
};

class TrackPointCommand : public ImmediateCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        core.StartTrackPoint();
        return true;
    }

protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        core.StartTrackPoint();
        return 1;
    }
};

}  // namespace

void RegisterObjectSnapCommands(CommandRegistry& registry)
{
    for (const ObjectSnapKeyword& snap : ObjectSnapKeywords())
        registry.Add(snap.keyword, &MakeCommand<ObjectSnapCommand>);
    registry.Add({.keyword = "TT", .menu = {.id = 33815, .text = "Temporary Track point"}},
                 &MakeCommand<TrackPointCommand>);
}
