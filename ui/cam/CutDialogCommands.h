#pragma once
// What the cut dialogs share around their path: the "Export" and "Customize"
// command menus and the two controller commands (write the G-code for the
// chosen outside program, or write it into the Temp folder and start it).

#include <filesystem>
#include <functional>
#include <string>

class CCuttingPath;
class QMenu;
class QWidget;

struct CutPathMenus {
    QMenu* exportMenu = nullptr;
    QMenu* customizeMenu = nullptr;
};

// The two menus, owned by owner; item object names are "ctl" + the command
// number. beforeFourAxes runs before the 4-axis export (it sets the material
// origin); afterAdvanced after new advanced path settings were taken.
CutPathMenus BuildCutPathMenus(QWidget* owner, CCuttingPath& engine, std::function<void()> beforeFourAxes,
                               std::function<void()> afterAdvanced = {});

// Where the G-code goes (empty: cancelled); the reporter's save dialog when empty.
using ChooseSaveFileHost = std::function<std::string(const std::string& proposed, const std::string& filter)>;
// Starts the outside program with a written file; the controller starters when empty.
using RunApplicationHost = std::function<void(const std::filesystem::path& file, int application)>;

// The G-code of the application into a file the user chooses; nothing
// started. 1 written, 0 not (cancelled or failed).
int WriteControllerFileCommand(CCuttingPath& engine, int application, double originX, double originY,
                               const ChooseSaveFileHost& choose);
// The G-code into the Temp folder, then the application started with it;
// nothing is started when the file could not be written.
int RunControllerCommand(CCuttingPath& engine, int application, double originX, double originY,
                         const RunApplicationHost& run);
