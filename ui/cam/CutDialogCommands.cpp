// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/ControllerFiles.h"
#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/OutsidePrograms.h"

#include "ui/cam/CutDialogCommands.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "ui/cam/CDialAdvancedPathSettings.h"
#include "ui/cam/CutSettingsDialogs.h"

#include <QApplication>
#include <QMenu>

namespace {

struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

CutPathMenus BuildCutPathMenus(QWidget* owner, CCuttingPath& e, std::function<void()> beforeFourAxes,
                               std::function<void()> afterAdvanced)
{
    CutPathMenus menus;
    menus.exportMenu = new QMenu(QObject::tr("Export"), owner);
    menus.exportMenu->setObjectName("menu562Export");
    menus.customizeMenu = new QMenu(QObject::tr("Customize"), owner);
    menus.customizeMenu->setObjectName("menu562Customize");
    const auto add = [owner](QMenu* menu, int id, const QString& text, std::function<void()> body) {
        QAction* a = menu->addAction(text);
        a->setObjectName(QStringLiteral("ctl%1").arg(id));
        QObject::connect(a, &QAction::triggered, owner, std::move(body));
    };
    add(menus.exportMenu, 2251, QObject::tr("Export Path to 2 Axes Gcode"), [&e] { e.ExportGCode2Axes(); });
    add(menus.exportMenu, 2252, QObject::tr("Export Path to 4 Axes Gcode"), [&e, beforeFourAxes] {
        if (beforeFourAxes)
            beforeFourAxes();
        e.ExportGCode4Axes();
    });
    add(menus.exportMenu, 2253, QObject::tr("Export Path to DXF"), [&e] { e.ExportPathDxf(); });
    add(menus.exportMenu, 2254, QObject::tr("Export Path to DAT"), [&e] { e.ExportPathDat(); });
    add(menus.exportMenu, 2255, QObject::tr("Export Path to Hpgl/Plt"), [&e] { e.ExportPathHpgl(); });
    add(menus.exportMenu, 2262, QObject::tr("Export Path to GMFC script  .CUT file"), [owner, &e] {
        e.SetCutFileDialogHost([owner](CDialCutFile& values) {
            CutFileDialog d(values, owner);
            return d.exec() == QDialog::Accepted;
        });
        e.ExportGmfcCutFile();
    });
    const auto modal = [owner]<class D>(D*) {
        return [owner] {
            D d(owner);
            d.exec();
        };
    };
    QMenu* c = menus.customizeMenu;
    add(c, 34237, QObject::tr("Cutting Speed"), modal(static_cast<CutSpeedDialog*>(nullptr)));
    add(c, 2256, QObject::tr("Customize 2 Axes Gcode"), modal(static_cast<GCode2AssiDialog*>(nullptr)));
    add(c, 2257, QObject::tr("Customize 4 Axes Gcode"), modal(static_cast<GCode4AssiDialog*>(nullptr)));
    add(c, 2261, QObject::tr("Customize DXF"), modal(static_cast<DxfSettingsDialog*>(nullptr)));
    add(c, 34235, QObject::tr("Set GCode strategy"), modal(static_cast<GCodeStrategyDialog*>(nullptr)));
    add(c, CDialAdvancedPathSettings::kCommandId, QObject::tr("Advanced Path settings"), [owner, &e, afterAdvanced] {
        CDialAdvancedPathSettings d(owner);
        d.m_settings = e.m_advancedSettings;
        d.m_defaultsMode = false;
        if (d.exec() != QDialog::Accepted)
            return;
        e.m_advancedSettings = d.m_settings;
        if (afterAdvanced)
            afterAdvanced();
    });
    return menus;
}

int WriteControllerFileCommand(CCuttingPath& engine, int application, double originX, double originY,
                               const ChooseSaveFileHost& choose)
{
    if (!controller_file::IsKnown(application))
        return WriteControllerFile(engine, application, originX, originY, {}, IniFilePath());
    const std::string proposed = (GetDocumentsFolder() / "Untitled.nc").string();
    const std::string file = choose ? choose(proposed, cut_dialog_msg::kGCodeFilterText)
                                    : GetReporter().ChooseFileToSave(proposed, cut_dialog_msg::kGCodeFilterText, "");
    if (file.empty())
        return 0;
    WaitCursor wait;
    return WriteControllerFile(engine, application, originX, originY, file, IniFilePath());
}

int RunControllerCommand(CCuttingPath& engine, int application, double originX, double originY,
                         const RunApplicationHost& run)
{
    const std::filesystem::path file =
        controller_file::IsKnown(application) ? ControllerTempFile(application) : std::filesystem::path();
    if (!WriteControllerFile(engine, application, originX, originY, file, IniFilePath()))
        return 0;
    if (run)
        run(file, application);
    else if (application == controller_file::kPlanetCnc)
        RunPlanetCncController(file);
    else
        RunFoamCuttingController(file, application);
    return 1;
}
