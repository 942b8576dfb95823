#include "app/SettingsSheetPorts.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadMenuCommands.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/COpzioni.h"
#include "ui/styles/COpzioniSheet.h"
#include "ui/styles/CSnapsSheet.h"

void InstallSettingsSheetPorts(QWidget* parent, std::function<std::vector<CViewCad*>()> views,
                               std::function<void()> afterDialog)
{
    // The store is saved with the program's other settings, not here.
    GetCommandDialogs().options = [parent, views, afterDialog](CadViewCore& core) {
        core.RefreshView(false);
        COpzioniSheet sheet(core.Options(), views, parent);
        sheet.exec();
        afterDialog();
    };
    // The view's switches and the store's snap geometry; OK writes both to the settings.
    GetCadViewDialogs().snaps = [parent, afterDialog](CViewCad& view) {
        CadViewCore& core = view.GetCore();
        ViewSwitches& s = core.Switches();
        COpzioni& options = core.Options();
        CSnapSwitches switches;
        s.Put(switches);
        CSnapsSheet sheet(parent);
        CSnapsSheetValues& v = sheet.Values();
        v.TakeFrom(switches, options);
        v.gridShown = s.gridDisplay;
        v.rasterSnap = s.rasterSnap;
        CCadDrawing* d = view.GetDrawing();
        v.rasterAvailable = d && !d->rasterFile.empty() ? 1 : 0;
        const bool ok = sheet.exec() == QDialog::Accepted;
        afterDialog();
        if (!ok)
            return false;
        v.PutBack(switches, options);
        s.Take(switches);
        s.rasterSnap = v.rasterAvailable ? v.rasterSnap : 0;
        // The display switch belongs to the window: its own toggle keeps both in step.
        if ((s.gridDisplay != 0) != (v.gridShown != 0))
            view.OnCommand(cad_cmd::kShowGrid);
        switches.Save();
        options.Save();
        view.RefreshView(false);
        return true;
    };
}
