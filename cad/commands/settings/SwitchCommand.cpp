// The switches asked ON or OFF: GRID, ORTHO, POLAR, SMART_POLAR, RAS (snap to
// the raster image's pixels), MIRRTEXT, QTEXT and FULL_UNDO_SCRIPT. Turning one
// snap mode on turns off those it cannot work with.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/ValuePrompts.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"
#include "cad/commands/settings/SettingsCommands.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"

namespace {

// Asks ON or OFF for one switch by handing its address to Values().StartOnOff, so these classes
// keep no state of their own. A command reaches its question through Run, or through
// StartTransparent when typed over a running command, which is then saved first. The snap, grid
// and ortho commands zero the modes they conflict with before asking, so those go off before the
// answer is known. The text and undo switches clear nothing and go straight to the question.
class GridCommand : public ImmediateCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        ViewSwitches& s = core.Switches();
        core.SaveInterruptedCommand();
        s.rasterSnap = 0;
        s.polarSnap = 0;
        s.ortho = 0;
        core.Values().StartOnOff(&s.gridDisplay);
        return true;
    }

protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        core.Switches().rasterSnap = 0;
        return core.Values().StartOnOff(&core.Switches().gridDisplay);
    }
};

// ORTHO clears raster, polar and grid snap but leaves gridDisplay alone, so a visible grid stays
// on while its snap goes off.
class OrthoCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        ViewSwitches& s = core.Switches();
        s.rasterSnap = 0;
        s.polarSnap = 0;
        s.gridSnap = 0;
        return core.Values().StartOnOff(&s.ortho);
    }
};

// Asked over a running command: polar snap does not work with ortho or grid snap.
bool StartPolarSwitch(CadViewCore& core, int32_t* sw)
{
    // POLAR and SMART_POLAR share these steps and differ only in the switch that sw points at.
    // polarSnap is not among the cleared modes, so SMART_POLAR leaves it as it was.
    ViewSwitches& s = core.Switches();
    // Has to come before StartOnOff, whose question takes the place of the running command.
    core.SaveInterruptedCommand();
    s.rasterSnap = 0;
    s.ortho = 0;
    s.gridSnap = 0;
    core.Values().StartOnOff(sw);
    return true;
}

class PolarCommand : public ImmediateCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        return StartPolarSwitch(core, &core.Switches().polarSnap);
    }

protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        ViewSwitches& s = core.Switches();
        s.rasterSnap = 0;
        s.ortho = 0;
        s.gridSnap = 0;
        return core.Values().StartOnOff(&s.polarSnap);
    }
};

// Asked over the running command, which goes on after the answer.
class SmartPolarCommand : public ImmediateCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        return StartPolarSwitch(core, &core.Switches().smartPolar);
    }

protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        ViewSwitches& s = core.Switches();
        // Unlike the Run of POLAR, this one also saves the interrupted command, and it returns -1
        // instead of the result of StartOnOff.
        core.SaveInterruptedCommand();
        s.rasterSnap = 0;
        s.ortho = 0;
        s.gridSnap = 0;
        core.Values().StartOnOff(&s.smartPolar);
        return -1;
    }
};

class RasterSnapCommand : public ImmediateCommand {
public:
    bool StartTransparent(CadViewCore& core, const std::string&) override
    {
        // Tested before anything is saved or cleared: without a raster the running command keeps
        // its state and the snap modes, and only has its prompt shown again.
        if (!HasRaster(core)) {
            core.Print("Raster file not included");
            core.ReprintPrompt();
            return true;
        }
        ViewSwitches& s = core.Switches();
        core.SaveInterruptedCommand();
        s.polarSnap = 0;
        s.ortho = 0;
        s.gridSnap = 0;
        core.Values().StartOnOff(&s.rasterSnap);
        return true;
    }

protected:
    static bool HasRaster(CadViewCore& core)
    {
        CCadDrawing* d = core.Host().GetDrawing();
        // Either form counts as a raster: an image in rasterImage, or bytes in rasterBytes while
        // there is no image. Without a drawing the answer is no.
        return d && (d->rasterImage || !d->rasterBytes.empty());
    }

    int Run(CadViewCore& core, const std::string&) override
    {
        if (!HasRaster(core)) {
            core.Print("Raster file not included");
            return core.ResetCommand(0, 0, 1, 1);
        }
        ViewSwitches& s = core.Switches();
        s.polarSnap = 0;
        s.ortho = 0;
        s.gridSnap = 0;
        s.radialSnap = 0;
        return core.Values().StartOnOff(&s.rasterSnap);
    }
};

class MirrorTextCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        // This switch lives in the core's options, not in its view switches.
        return core.Values().StartOnOff(&core.Options().MIRRTEXT);
    }
};

class QuickTextCommand : public ImmediateCommand {
protected:
    int Run(CadViewCore& core, const std::string&) override
    {
        return core.Values().StartOnOff(&core.Switches().quickText);
    }
};

class FullUndoScriptCommand : public ImmediateCommand {
protected:
    // FullUndoScript() returns a reference, so the address taken here is that of the setting
    // itself and not of a copy.
    int Run(CadViewCore& core, const std::string&) override { return core.Values().StartOnOff(&FullUndoScript()); }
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
