#include "app/AppStartup.h"
#include "app/CMainFrame.h"
#include "app/ShellFolders.h"
#include "core/model/base/ProgramVariant.h"
#include "meshtools/app/StartArgument.h"
#include "meshtools/tools/StlToolCommands.h"
#include "platform/base/Folders.h"
#include "platform/base/ProcessSetup.h"

#include <QApplication>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

int main(int argc, char** argv)
{
    // A save past the file-size limit must fail and clean up, not end the program;
    // freed working memory stays for the next operation.
    SetUpProcess();
    SetProgramVariant(ProgramVariant::TessaroTools);
    QApplication app(argc, argv);
    InitialiseProgram(app, "TessaroTools");
    // "TessaroTools n" runs tool n on its own and ends with it.
    const StartChoice start = ReadStartArgument(FirstPlainArgument(std::vector<std::string>(argv + 1, argv + argc)));
    if (!start.RunsStartupPanel()) {
        if (const std::optional<int> result = RunStlTool(start.toolNumber))
            return 0;
        std::cerr << "TessaroTools: tool " << start.toolNumber << " is not available in this build\n";
        return 2;
    }
    // The data files of a fresh home come from beside the program, as for Ombrix.
    std::error_code ec;
    std::filesystem::create_directories(GetDataFolder(), ec);
    InstallProgramDataFiles(QCoreApplication::applicationDirPath().toStdString(), GetDataFolder());
    CMainFrame frame("TessaroTools");
    frame.showMaximized();
    return app.exec();
}
