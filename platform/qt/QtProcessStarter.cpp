/*
 * Starts outside programs through QProcess, either detached or waited for with an optional time
 * limit. The waiting call runs a local event loop that ends when the program finishes or the timer
 * fires, whichever comes first, and reports an exit code only for a program that ended in time.
 */
#include "platform/qt/QtProcessStarter.h"

#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

namespace {

QStringList ArgumentList(const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return list;
}

}  // namespace

bool QtProcessStarter::StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    return QProcess::startDetached(QString::fromStdString(program.string()), ArgumentList(arguments));
}

RunResult QtProcessStarter::RunAndWait(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                       const std::filesystem::path& workingFolder, int timeoutMs)
{
    QProcess process;
    process.setProgram(QString::fromStdString(program.string()));
    process.setArguments(ArgumentList(arguments));
    if (!workingFolder.empty())
        process.setWorkingDirectory(QString::fromStdString(workingFolder.string()));
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(10000))
        return {RunStatus::FailedToStart, -1};

    // The loop keeps timers and painting alive while the program runs.
    QEventLoop loop;
    bool timedOut = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    // A negative timeout starts no timer, so the wait has no limit.
    if (timeoutMs >= 0)
        limit.start(timeoutMs);
    // The program may already have ended before the loop starts; finished would not be emitted
    // again, and exec would wait for a signal that is past.
    if (process.state() != QProcess::NotRunning)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The state is tested again because the program can end just as the limit fires.
    if (timedOut && process.state() != QProcess::NotRunning) {
        // Asked first, as closing its windows would; then ended.
        process.terminate();
        if (!process.waitForFinished(1000)) {
            process.kill();
            process.waitForFinished(1000);
        }
    }
    if (timedOut)
        return {RunStatus::TimedOut, -1};
    return {RunStatus::Finished, process.exitCode()};
}
