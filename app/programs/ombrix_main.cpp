#include "app/AppStartup.h"
#include "app/CGlobalObjects.h"
#include "app/CMainFrame.h"
#include "core/geometry/CGeosGeometryArray.h"
#include "platform/base/FileIO.h"

#include <QApplication>

namespace {

// GEOS runs from start-up to exit, however main is left.
struct GeosSession {
    GeosSession() { GeosStartup(); }
    ~GeosSession() { GeosShutdown(); }
    GeosSession(const GeosSession&) = delete;
    GeosSession& operator=(const GeosSession&) = delete;
};

}  // namespace

int main(int argc, char** argv)
{
    // A save past the file-size limit must fail and clean up, not end the program.
    IgnoreFileSizeSignal();
    CGlobalObjects globals;
    QApplication app(argc, argv);
    InitialiseProgram(app, "Ombrix");
    GeosSession geos;
    CMainFrame frame("Ombrix");
    frame.showMaximized();
    return app.exec();
}
