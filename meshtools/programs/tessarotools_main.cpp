#include "app/AppStartup.h"
#include "app/OmbrixApplication.h"
#include "core/model/base/ProgramVariant.h"
#include "meshtools/shell/CTessaroToolsApp.h"
#include "platform/base/ProcessSetup.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // A save past the file-size limit must fail and clean up, not end the program;
    // freed working memory stays for the next operation.
    SetUpProcess();
    SetProgramVariant(ProgramVariant::TessaroTools);
    // An exception out of an event handler reaches the fault handler, as in Ombrix.
    COmbrixApplication app(argc, argv);
    InitialiseProgram(app, "TessaroTools");
    // Only modal dialogs: none of them may end the program behind the start's back.
    QApplication::setQuitOnLastWindowClosed(false);
    TessaroStartOptions options;
    options.arguments.assign(argv + 1, argv + argc);
    return RunTessaroTools(std::move(options));
}
