// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/MarkerCatalogue.h"

#include "app/AppStartup.h"
#include "app/CGlobalObjects.h"
#include "app/COmbrixApp.h"
#include "app/OmbrixApplication.h"
#include "core/geometry/CGeosGeometryArray.h"
#include "core/model/base/ProgramVariant.h"
#include "platform/base/ProcessSetup.h"
#include "platform/base/Folders.h"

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
    // A save past the file-size limit must fail and clean up, not end the program;
    // freed working memory stays for the next operation.
    SetUpProcess();
    SetProgramVariant(ProgramVariant::Ombrix);
    CGlobalObjects globals;
    COmbrixApplication app(argc, argv);
    InitialiseProgram(app, "Ombrix");
    GeosSession geos;
    // The data folder's copy first, else the one installed beside the program.
    LoadMarkerCatalogue(
        {GetDataFolder() / kMarkerFileName,
         std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / kMarkerFileName});
    ShellOptions options;
    options.arguments = app.arguments().mid(1);
    return RunOmbrix(app, std::move(options));
}
