#include "app/AppStartup.h"
#include "app/CMainFrame.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InitialiseProgram(app, "Ombrix");
    CMainFrame frame("Ombrix");
    frame.showMaximized();
    return app.exec();
}
