// Curve styles, colour, layers, line types, text styles, line weights, the
// snap settings dialog and making an object's layer current. Their dialogs
// and the layer combo belong to the drawing window, asked through the host;
// a core without a window answers that they are not available.

#include "cad/commands/CadCommand.h"
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/settings/SettingsCommands.h"

namespace {

struct SettingRow {
    const char* keyword;
    WindowSetting setting;
    CommandMenuEntry menu;
};

constexpr SettingRow kSettings[] = {
    {"COLOR", WindowSetting::Colours, {}},
    {"LAYER", WindowSetting::Layers, {}},
    {"LINETYPE", WindowSetting::LineTypes, {}},
    {"STYLE", WindowSetting::TextStyles, {}},
    {"LWEIGHT", WindowSetting::LineWeights, {}},
    {"LWEIGHT_T", WindowSetting::LineWeightDisplay, {}},
    {"SNAPS", WindowSetting::Snaps, {}},
    {"AI_MOLC", WindowSetting::LayerOfCombo, {.id = 33751, .text = "Make Object's layer current"}},
};

WindowSetting SettingOf(const std::string& keyword)
{
    for (const SettingRow& row : kSettings)
        if (keyword == row.keyword)
            return row.setting;
    return WindowSetting::Colours;
}

class WindowSettingCommand : public CadCommand {
public:
    int Start(CadViewCore& core, const std::string& keyword, const KeywordStarter& /*row*/) override
    {
        const WindowSetting setting = SettingOf(keyword);
        ICadViewHost& host = core.Host();
        if (!host.HasWindowSetting(setting)) {
            core.Print("Impossible to apply the command");
            return -1;
        }
        switch (setting) {
        case WindowSetting::Layers:
            core.ResetCommand(0, 0, 0, 0);
            host.RunWindowSetting(setting);
            break;
        case WindowSetting::Snaps: host.RunWindowSetting(setting); break;
        case WindowSetting::LineWeightDisplay:
            // Typed during a command it only switches: the command keeps its step.
            host.RunWindowSetting(setting);
            if (core.GetCommandId() == 0)
                core.ResetCommand(0, 0, 1, 1);
            break;
        case WindowSetting::LayerOfCombo:
            host.RunWindowSetting(setting);
            core.ResetCommand(0, 0, 1, 1);
            break;
        default:
            host.RunWindowSetting(setting);
            core.ResetCommand(0, 1, 0, 1);
            break;
        }
        return 1;
    }

    // The line-weight switch serves over a running command, which goes on.
    bool StartTransparent(CadViewCore& core, const std::string& keyword) override
    {
        if (keyword != "LWEIGHT_T")
            return false;
        if (core.Host().HasWindowSetting(WindowSetting::LineWeightDisplay))
            core.Host().RunWindowSetting(WindowSetting::LineWeightDisplay);
        core.ReprintPrompt();
        return true;
    }
};

}  // namespace

void RegisterStyleCommands(CommandRegistry& registry)
{
    for (const SettingRow& row : kSettings)
        registry.Add({.keyword = row.keyword, .menu = row.menu}, &MakeCommand<WindowSettingCommand>);
}
