/*
 * Keeps a bounded log of text lines and routes caught exceptions through it to a replaceable
 * handler. One mutex guards both the lines and the handler, except in the visit meant for fatal
 * signals. A fault is logged first, so the log has it whatever the handler then does.
 */
#include "platform/base/CaughtException.h"

#include "platform/base/Reporter.h"

#include <deque>
#include <mutex>

namespace {

struct ErrorLog {
    std::mutex lock;
    std::deque<std::string> lines;
    CaughtExceptionHandler handler;
};

ErrorLog& Log()
{
    // Built on first use, so code running during static initialisation can log too.
    static ErrorLog log;
    return log;
}

}  // namespace

void AddLogLine(std::string_view line)
{
    ErrorLog& log = Log();
    std::lock_guard guard(log.lock);
    log.lines.emplace_back(line);
    // The 201st line pushes out the first.
    while (log.lines.size() > kErrorLogLines)
        log.lines.pop_front();
}

std::vector<std::string> ErrorLogLines()
{
    ErrorLog& log = Log();
    std::lock_guard guard(log.lock);
    return {log.lines.begin(), log.lines.end()};
}

void ClearErrorLog()
{
    ErrorLog& log = Log();
    std::lock_guard guard(log.lock);
    log.lines.clear();
}

void VisitErrorLogUnlocked(void (*visit)(const char* text, std::size_t size, void* context), void* context)
{
    for (const std::string& line : Log().lines)
        visit(line.data(), line.size(), context);
}

CaughtExceptionHandler SetCaughtExceptionHandler(CaughtExceptionHandler handler)
{
    ErrorLog& log = Log();
    std::lock_guard guard(log.lock);
    // After the swap the parameter holds the previous handler, which is returned.
    std::swap(log.handler, handler);
    return handler;
}

void HandleCaughtException(std::string_view place, std::string_view what,
                           std::vector<std::filesystem::path>* savedFiles)
{
    AddLogLine(std::string(place) + ": " + std::string(what));
    // Called through a copy, outside the lock: a handler that adds a log line or installs another
    // handler would otherwise block on the mutex.
    CaughtExceptionHandler handler;
    {
        ErrorLog& log = Log();
        std::lock_guard guard(log.lock);
        handler = log.handler;
    }
    if (handler) {
        handler(place, what, savedFiles);
        return;
    }
    GetReporter().ShowMessage(0, "Impossible to apply the command\n" + std::string(place) + ": " + std::string(what),
                              MessageType::Error);
}

void HandleCaughtException(std::string_view place, const std::exception& error,
                           std::vector<std::filesystem::path>* savedFiles)
{
    HandleCaughtException(place, std::string_view(error.what()), savedFiles);
}
