/*
 * Routes messages and questions from core code to the installed reporter, or to one that prints to
 * standard error. ReportMessage and ReportCannotWriteFile raise a per-thread counter before
 * showing, while AskQuestion leaves it alone. A caller compares the count before and after a step
 * to learn whether that step has reported something.
 */
#include "platform/base/Reporter.h"

#include "platform/base/Cancellation.h"
#include "platform/base/StringTable.h"

#include <atomic>
#include <cstdio>

namespace {

class StderrReporter final : public IReporter {
public:
    void ShowMessage(int id, const std::string& text, MessageType) override
    {
        std::fprintf(stderr, "[%d] %s\n", id, text.c_str());
    }
    bool AskYesNo(int id, const std::string& text) override
    {
        std::fprintf(stderr, "[%d] %s (answered no)\n", id, text.c_str());
        return false;
    }
};

StderrReporter g_default;
std::atomic<IReporter*> g_reporter{nullptr};

}  // namespace

IReporter& GetReporter()
{
    IReporter* r = g_reporter.load();
    return r != nullptr ? *r : g_default;
}

IReporter* SetReporter(IReporter* reporter)
{
    // The exchange is atomic, so the pointer returned is exactly the one replaced; the reporter is
    // not owned.
    return g_reporter.exchange(reporter);
}

namespace {
thread_local uint64_t t_reportedMessages = 0;
}  // namespace

uint64_t ReportedMessageCount()
{
    return t_reportedMessages;
}

void ReportMessage(int id, std::initializer_list<MessageArg> args, MessageType type)
{
    ++t_reportedMessages;
    GetReporter().ShowMessage(id, FormatStringId(id, args), type);
}

void ReportCannotWriteFile(const std::string& file, const char* separator)
{
    ++t_reportedMessages;
    // The file name is appended after the text is fetched, so it is never taken as part of a
    // format.
    GetReporter().ShowMessage(IDS_CANNOT_WRITE_FILE, GetStringText(IDS_CANNOT_WRITE_FILE) + separator + file,
                              MessageType::Error);
}

CancellationToken& EscapeToken()
{
    // One token for the whole program, built at the first call; every caller shares its state.
    static CancellationToken token;
    return token;
}

CancellationToken& ProgressCancelToken()
{
    static CancellationToken token;
    return token;
}

bool AskQuestion(int id, std::initializer_list<MessageArg> args)
{
    return GetReporter().AskYesNo(id, FormatStringId(id, args));
}
