/*
 * Sets up the names, numeric locale, reporter, process starter and progress port on an application
 * object that already exists.
 */
#include "app/AppStartup.h"

#include "app/AppReporter.h"

#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "platform/qt/QtProcessStarter.h"
#include "platform/qt/QtReporter.h"
#include "ui/framework/ProgressPortQt.h"

#include <QApplication>
#include <clocale>

void InitialiseProgram(QApplication& app, const QString& programName)
{
    app.setApplicationName(programName);
    SetProgramName(programName.toStdString());
    SetProfileName("Ombrix3DM");
    std::setlocale(LC_NUMERIC, "C");
    // Static, because only its address is handed over and it must outlive this call; likewise the
    // starter.
    static AppReporter reporter;
    SetReporter(&reporter);
    static QtProcessStarter starter;
    SetProcessStarter(&starter);
    InstallProgressPort(app);
}
