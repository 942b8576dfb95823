#pragma once
// The two controller commands the cut dialogs share: write the G-code for the
// chosen outside program, or write it into the Temp folder and start it.

#include <filesystem>
#include <functional>
#include <string>

class CCuttingPath;
class QComboBox;

// The applications of the dialect table, in the order their index is stored.
void FillApplicationBox(QComboBox& box);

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
