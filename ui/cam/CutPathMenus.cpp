// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/hotwire/CCuttingPath.h"

#include "ui/cam/CutPathMenus.h"
#include "ui/cam/CDialAdvancedPathSettings.h"
#include "ui/cam/CutSettingsDialogs.h"

#include <QAction>
#include <QMenu>

// Both menus are filled through the one add helper, so an item's text, object name and handler are
// set in a single place. The handlers hold their own copies of hooks, so the caller's struct may
// go away after this call, but whatever its functions capture must live as long as the items can
// be triggered.
void BuildCutPathMenus(QWidget* owner, QMenu* exportMenu, QMenu* customizeMenu, CutPathMenuHooks hooks)
{
    // owner is the context object of the connection, so Qt drops the handler once owner is
    // destroyed and a body that captured owner cannot run after that.
    const auto add = [owner](QMenu* menu, int id, const QString& text, std::function<void()> body) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QStringLiteral("ctl%1").arg(id));
        QObject::connect(a, &QAction::triggered, owner, std::move(body));
    };
    // An export of the engine's path; the owner hears when a file was written.
    const auto exporting = [hooks](std::function<int(CCuttingPath&)> write) {
        // The engine is asked for at the click and not when the menu is built, so a path made or
        // replaced later is the one exported.
        return [hooks, write] {
            CCuttingPath* e = hooks.engine ? hooks.engine() : nullptr;
            if (e == nullptr)
                return;
            if (write(*e) && hooks.exported)
                hooks.exported();
        };
    };
    add(exportMenu, 2251, QObject::tr("Export Path to 2 Axes Gcode"),
        exporting([](CCuttingPath& e) { return e.ExportGCode2Axes(); }));
    // The hook runs inside write, after the null test in exporting, so it is not called when there
    // is no path.
    add(exportMenu, 2252, QObject::tr("Export Path to 4 Axes Gcode"), exporting([hooks](CCuttingPath& e) {
            if (hooks.beforeGCode4)
                hooks.beforeGCode4();
            return e.ExportGCode4Axes();
        }));
    add(exportMenu, 2253, QObject::tr("Export Path to DXF"),
        exporting([](CCuttingPath& e) { return e.ExportPathDxf(); }));
    add(exportMenu, 2254, QObject::tr("Export Path to DAT"),
        exporting([](CCuttingPath& e) { return e.ExportPathDat(); }));
    add(exportMenu, 2255, QObject::tr("Export Path to Hpgl/Plt"),
        exporting([](CCuttingPath& e) { return e.ExportPathHpgl(); }));
    add(exportMenu, 2262, QObject::tr("Export Path to GMFC script  .CUT file"), exporting([owner](CCuttingPath& e) {
            // The host is set before the export that may call it. It returns true only when the
            // dialog was closed with OK.
            e.SetCutFileDialogHost([owner](CDialCutFile& values) {
                CutFileDialog d(values, owner);
                return d.exec() == QDialog::Accepted;
            });
            return e.ExportGmfcCutFile();
        }));
    // The pointer argument is not read: it only carries the dialog type D into the lambda. The
    // dialog is made at the click and destroyed when exec returns.
    const auto modal = [owner]<class D>(D*) {
        return [owner] {
            D d(owner);
            d.exec();
        };
    };
    add(customizeMenu, 34237, QObject::tr("Cutting Speed"), modal(static_cast<CutSpeedDialog*>(nullptr)));
    add(customizeMenu, 2256, QObject::tr("Customize 2 Axes Gcode"), modal(static_cast<GCode2AssiDialog*>(nullptr)));
    add(customizeMenu, 2257, QObject::tr("Customize 4 Axes Gcode"), modal(static_cast<GCode4AssiDialog*>(nullptr)));
    add(customizeMenu, 2261, QObject::tr("Customize DXF"), modal(static_cast<DxfSettingsDialog*>(nullptr)));
    add(customizeMenu, 34235, QObject::tr("Set GCode strategy"), modal(static_cast<GCodeStrategyDialog*>(nullptr)));
    add(customizeMenu, CDialAdvancedPathSettings::kCommandId, QObject::tr("Advanced Path settings"), [hooks] {
        if (hooks.advancedSettings)
            hooks.advancedSettings();
    });
}

// Both menus are children of owner, so Qt deletes them with it and the returned pointers are valid
// only that long.
CutPathMenus NewCutPathMenus(QWidget* owner, CutPathMenuHooks hooks)
{
    CutPathMenus menus;
    menus.exportMenu = new QMenu(QObject::tr("Export"), owner);
    menus.exportMenu->setObjectName("menu562Export");
    menus.customizeMenu = new QMenu(QObject::tr("Customize"), owner);
    menus.customizeMenu->setObjectName("menu562Customize");
    BuildCutPathMenus(owner, menus.exportMenu, menus.customizeMenu, std::move(hooks));
    return menus;
}
