// The switches asked ON or OFF: GRID, ORTHO, POLAR, SMART_POLAR, RAS (snap to
// the raster image's pixels), MIRRTEXT, QTEXT and FULL_UNDO_SCRIPT. Turning one
// snap mode on turns off those it cannot work with.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"

namespace {

class GridCommand : public ImmediateCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        CadCommandState& s = core.State();
        core.SaveInterruptedCommand();
        s.rasterSnap = 0;
        s.polarSnap = 0;
        s.ortho = 0;
        core.StartOnOffPrompt(&s.gridDisplay);
        return true;
    }

protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        core.State().rasterSnap = 0;
        return core.StartOnOffPrompt(&core.State().gridDisplay);
    }
};

class OrthoCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        CadCommandState& s = core.State();
        s.rasterSnap = 0;
        s.polarSnap = 0;
        s.gridSnap = 0;
        return core.StartOnOffPrompt(&s.ortho);
    }
};

// Asked over a running command: polar snap does not work with ortho or grid snap.
bool StartPolarSwitch(CadViewCore& core, int32_t* sw)
{
    CadCommandState& s = core.State();
    core.SaveInterruptedCommand();
    s.rasterSnap = 0;
    s.ortho = 0;
    s.gridSnap = 0;
    core.StartOnOffPrompt(sw);
    return true;
}

class PolarCommand : public ImmediateCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        return StartPolarSwitch(core, &core.State().polarSnap);
    }

protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        CadCommandState& s = core.State();
        s.rasterSnap = 0;
        s.ortho = 0;
        s.gridSnap = 0;
        return core.StartOnOffPrompt(&s.polarSnap);
    }
};

// Asked over the running command, which goes on after the answer.
class SmartPolarCommand : public ImmediateCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        return StartPolarSwitch(core, &core.State().smartPolar);
    }

protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        CadCommandState& s = core.State();
        core.SaveInterruptedCommand();
        s.rasterSnap = 0;
        s.ortho = 0;
        s.gridSnap = 0;
        core.StartOnOffPrompt(&s.smartPolar);
        return -1;
    }
};

class RasterSnapCommand : public ImmediateCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        if (!HasRaster(core)) {
            core.Print("Raster file not included");
            core.ReprintPrompt();
            return true;
        }
        CadCommandState& s = core.State();
        core.SaveInterruptedCommand();
        s.polarSnap = 0;
        s.ortho = 0;
        s.gridSnap = 0;
        core.StartOnOffPrompt(&s.rasterSnap);
        return true;
    }

protected:
    static bool HasRaster(CadViewCore& core)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        return d && (d->rasterImage || !d->rasterBytes.empty());
    }

    int Run(CadViewCore& core, const std::string&) override
    {
        if (!HasRaster(core)) {
            core.Print("Raster file not included");
            return core.ResetCommand(0, 0, 1, 1);
        }
        CadCommandState& s = core.State();
        s.polarSnap = 0;
        s.ortho = 0;
        s.gridSnap = 0;
        s.radialSnap = 0;
        return core.StartOnOffPrompt(&s.rasterSnap);
    }
};

class MirrorTextCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override { return core.StartOnOffPrompt(&core.Options().MIRRTEXT); }
};

class QuickTextCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override { return core.StartOnOffPrompt(&core.State().quickText); }
};

class FullUndoScriptCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override { return core.StartOnOffPrompt(&FullUndoScript()); }
};

}  // namespace

void RegisterSwitchCommands(CommandRegistry& registry)
{
    registry.Add("GRID", &MakeCommand<GridCommand>);
    registry.Add("ORTHO", &MakeCommand<OrthoCommand>);
    registry.Add("POLAR", &MakeCommand<PolarCommand>);
    registry.Add("SMART_POLAR", &MakeCommand<SmartPolarCommand>);
    registry.Add("RAS", &MakeCommand<RasterSnapCommand>);
    registry.Add("MIRRTEXT", &MakeCommand<MirrorTextCommand>);
    registry.Add("QTEXT", &MakeCommand<QuickTextCommand>);
    registry.Add("FULL_UNDO_SCRIPT", &MakeCommand<FullUndoScriptCommand>);
}
