/*
 * Fills the frame's Cutting menu with two groups: settings that need no path, and actions on the
 * document's last cutting path. A path action asks the provider for the path when it is triggered,
 * so the menu keeps no path pointer that could go stale. Just before the menu opens, one handler
 * sets the slow-move check mark from the options and enables or disables the path items together.
 * The controller action writes a G-code file first and starts the outside program only if that
 * write reported success.
 */
#include "ui/cam/CuttingExportMenu.h"

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/GCodeDialects.h"
#include "cam/hotwire/OutsidePrograms.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "ui/cam/CutSettingsDialogs.h"
#include "ui/cam/CuttingPathSettingsDialog.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {

// Which outside program takes produced G-code (section "FoamCuttingWizard").

bool HasPath(const LastCuttingPathProvider& lastPath)
{
    // An empty provider counts as no path, because calling an empty std::function would throw. A
    // path object without elements counts as none too.
    CCuttingPath* path = lastPath ? lastPath() : nullptr;
    return path != nullptr && path->GetPath().GetSize() > 0;
}

// Writes the path as G-code into a Temp folder under the documents folder, then hands that file to
// the controller program.
void RunController(CCuttingPath& path)
{
    const std::filesystem::path temp = GetDocumentsFolder() / "Temp";
    std::error_code ec;
    // With the error_code overload a failed creation does not throw, and a folder that already
    // exists is no error.
    std::filesystem::create_directories(temp, ec);
    // A path named "Wing" becomes "Wing.nc"; one without a name becomes "Path.nc".
    const std::string name = path.GetPathName().empty() ? std::string("Path") : path.GetPathName();
    const std::filesystem::path file = temp / (name + ".nc");
    // This one index picks the G-code dialect and is also passed to the program start below, so
    // file and program belong together.
    const int controller = IniFilePath().IniReadInt(foam_cut::kControllerSection, foam_cut::kControllerKey, 0);
    // A stored index outside the box writes the maker's controller file, as it always did.
    const GCodeDialectRow* row = GCodeApplication(controller);
    const int written = row != nullptr ? path.WriteGCodeFile(file, *row->make()) : path.WriteControllerGCode(file);
    if (written)
        foam_cut::RunApplicationController(file, controller);
}

}  // namespace

// Each call appends a full set of items, so a second call on the same frame would double them.
QMenu* AddCuttingExportItems(QMainWindow* frame, LastCuttingPathProvider lastPath, LastCuttingPartsProvider lastParts)
{
    // The search goes by object name, so a menu made here must get the same name below or a later
    // call would add a second Cutting menu.
    QMenu* menu = frame->menuBar()->findChild<QMenu*>("CuttingMenu");
    if (menu == nullptr) {
        menu = frame->menuBar()->addMenu(QObject::tr("&Cutting"));
        menu->setObjectName("CuttingMenu");
    }
    // The frame is the connection's context object, so the handlers go when it is destroyed.
    // Captures by reference: use it only within this call.
    const auto add = [&](const char* name, const QString& text, std::function<void()> run) {
        QAction* action = menu->addAction(text);
        action->setObjectName(name);
        QObject::connect(action, &QAction::triggered, frame, std::move(run));
        return action;
    };
    // The pointer argument is only a type tag and is never dereferenced; it tells which dialog to
    // build. The frame is captured by value because menu handlers keep copies of this lambda after
    // the function has returned.
    const auto dialog = [frame]<class D>(D*) {
        D d(frame);
        d.exec();
    };
    menu->addSeparator();
    add("CustomizeGCode4", QObject::tr("Customize 4 Axes Gcode"),
        [dialog] { dialog(static_cast<GCode4AssiDialog*>(nullptr)); });
    add("CustomizeGCode2", QObject::tr("Customize 2 Axes Gcode"),
        [dialog] { dialog(static_cast<GCode2AssiDialog*>(nullptr)); });
    add("CustomizeGCodeTC", QObject::tr("Customize Tangential Cut Gcode"),
        [dialog] { dialog(static_cast<GCodeTCDialog*>(nullptr)); });
    add("CuttingSpeed", QObject::tr("Cutting Speed"), [dialog] { dialog(static_cast<CutSpeedDialog*>(nullptr)); });
    add("GCodeStrategy", QObject::tr("Set GCode strategy"),
        [dialog] { dialog(static_cast<GCodeStrategyDialog*>(nullptr)); });
    add("CuttingTolerance", QObject::tr("Cutting Tolerance"),
        [dialog] { dialog(static_cast<CuttingToleranceDialog*>(nullptr)); });
    // The option, not the check mark, decides: a click flips the stored value between 0 and 1 and
    // saves it at once.
    QAction* noG0 = add("NoG0", QObject::tr("Always use slow moves - Don't use G0"), [] {
        GetOptions().NO_G0 = GetOptions().NO_G0 ? 0 : 1;
        GetOptions().Save();
    });
    noG0->setCheckable(true);
    add("CustomizeDxf", QObject::tr("Customize DXF"), [dialog] { dialog(static_cast<DxfSettingsDialog*>(nullptr)); });
    add("Preview3DSettings", QObject::tr("3D Preview Settings"),
        [dialog] { dialog(static_cast<PreviewSettingDialog*>(nullptr)); });
    menu->addSeparator();

    std::vector<QAction*> pathItems;
    // Wraps an action that needs a path and records it for the enabling below. The path is asked
    // for again at the click, and nothing runs if it is null by then.
    const auto onPath = [&](const char* name, const QString& text, std::function<void(CCuttingPath&)> run) {
        pathItems.push_back(add(name, text, [lastPath, run] {
            if (CCuttingPath* path = lastPath ? lastPath() : nullptr)
                run(*path);
        }));
    };
    onPath("ExportGCode4", QObject::tr("Export Path to 4 Axes Gcode"), [](CCuttingPath& p) { p.ExportGCode4Axes(); });
    onPath("ExportGCode2", QObject::tr("Export Path to 2 Axes Gcode"), [](CCuttingPath& p) { p.ExportGCode2Axes(); });
    onPath("ExportDxf", QObject::tr("Export Path to DXF"), [](CCuttingPath& p) { p.ExportPathDxf(); });
    onPath("ExportDat", QObject::tr("Export Path to DAT"), [](CCuttingPath& p) { p.ExportPathDat(); });
    onPath("ExportHpgl", QObject::tr("Export Path to Hpgl/Plt"), [](CCuttingPath& p) { p.ExportPathHpgl(); });
    onPath("ExportCutFile", QObject::tr("Export Path to GMFC script  .CUT file"), [frame](CCuttingPath& p) {
        // The path engine asks for the file's values through this host; true means the user
        // pressed OK.
        p.SetCutFileDialogHost([frame](CDialCutFile& values) {
            CutFileDialog d(values, frame);
            return d.exec() == QDialog::Accepted;
        });
        p.ExportGmfcCutFile();
    });
    onPath("ExportPicture", QObject::tr("Export Picture to .VK1"), [lastParts](CCuttingPath& p) {
        // Null parts become an empty collection, since ExportPicture is given a reference.
        const CQVKCurves* parts = lastParts ? lastParts() : nullptr;
        const CQVKCurves none;
        p.ExportPicture(parts != nullptr ? *parts : none);
    });
    onPath("CutPreview3D", QObject::tr("3D Preview of the cutting"),
           [](CCuttingPath& p) { p.RunCutPreview(p.GetMaterialOriginX(), p.GetMaterialOriginY(), -1, -1); });
    onPath("PathSettings", QObject::tr("Settings"), [frame](CCuttingPath& p) {
        CuttingPathSettingsDialog d(p, frame);
        d.exec();
    });
    onPath("RunController", QObject::tr("Run controller"), [](CCuttingPath& p) { RunController(p); });

    // The item list is captured by copy because the local vector ends with this function.
    QObject::connect(menu, &QMenu::aboutToShow, frame, [noG0, pathItems, lastPath] {
        noG0->setChecked(GetOptions().NO_G0 != 0);
        const bool has = HasPath(lastPath);
        for (QAction* action : pathItems)
            action->setEnabled(has);
    });
    return menu;
}
