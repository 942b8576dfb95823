#include "app/AppStartup.h"
#include "app/CMainFrame.h"
#include "app/ShellFolders.h"
#include "core/model/base/ProgramVariant.h"
#include "platform/base/Folders.h"
#include "platform/base/ProcessSetup.h"

#include <QApplication>

#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    // A save past the file-size limit must fail and clean up, not end the program;
    // freed working memory stays for the next operation.
    SetUpProcess();
    SetProgramVariant(ProgramVariant::TessaroTools);
    QApplication app(argc, argv);
    InitialiseProgram(app, "TessaroTools");
    // The data files of a fresh home come from beside the program, as for Ombrix.
    std::error_code ec;
    std::filesystem::create_directories(GetDataFolder(), ec);
    InstallProgramDataFiles(QCoreApplication::applicationDirPath().toStdString(), GetDataFolder());
    CMainFrame frame("TessaroTools");
    frame.showMaximized();
    return app.exec();
}
