#include "app/AppStartup.h"
#include "app/CMainFrame.h"
#include "platform/base/ProcessSetup.h"

#include <QApplication>

int main(int argc, char** argv)
{
    // A save past the file-size limit must fail and clean up, not end the program;
    // freed working memory stays for the next operation.
    SetUpProcess();
    QApplication app(argc, argv);
    InitialiseProgram(app, "TessaroTools");
    CMainFrame frame("TessaroTools");
    frame.showMaximized();
    return app.exec();
}
