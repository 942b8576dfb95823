/*
 * Starts one function of a script file on a thread of its own and brings the end of that run back
 * to the user-interface thread. RunScriptFunction checks the size, the file, the function and the
 * engine, counts the run on its host, asks for parameter values and then starts the thread. The
 * thread executes the composed text, shows an error through the queue and posts Finish as its last
 * act. Finish joins the thread and ends the run on the host; StopAll reaches the same Finish.
 * m_runs has no lock, so it must stay on the user-interface thread.
 */
#include "scripting/CScriptRunner.h"

#include "cad/commands/CadViewCore.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "scripting/CHost_Proxy.h"
#include "scripting/ScriptLimits.h"
#include "scripting/CUiCallQueue.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <utility>

namespace {
const char* LanguageName(int language)
{
    // The number comes from the caller and may name no language, so an unmatched value falls
    // through to the last return.
    switch (static_cast<ScriptLanguage>(language)) {
    case ScriptLanguage::VBScript: return "VBScript";
    case ScriptLanguage::JScript: return "JScript";
    }
    return "unknown";
}

// Lines of the run text put before the script's own.
int32_t CountPrologueLines(ScriptLanguage language)
{
    CScriptFile probe;
    probe.SetText(std::string(), static_cast<int>(language));
    // Composing an empty script leaves nothing but the prologue before the call line.
    const std::string composed = probe.ComposeRunText("", "");
    // The call line follows the (empty) script text at once.
    const std::string call = CScriptFile::CallLine(static_cast<int>(language), "", "");
    const std::size_t at = composed.find(call);
    // The line ends before the call are the prologue's lines; when no call line is found the range
    // is empty and the count is 0.
    return static_cast<int32_t>(
        std::count(composed.begin(), composed.begin() + (at == std::string::npos ? 0 : at), '\n'));
}

// The prologue does not change while the program runs: it is counted once
// per language.
int32_t PrologueLines(ScriptLanguage language)
{
    // The array is indexed by the value of ScriptLanguage, so its order must follow that enum.
    static const std::array<int32_t, 2> lines = {CountPrologueLines(ScriptLanguage::VBScript),
                                                 CountPrologueLines(ScriptLanguage::JScript)};
    const auto index = static_cast<std::size_t>(language);
    return index < lines.size() ? lines[index] : CountPrologueLines(language);
}
}  // namespace

std::string FormatScriptError(const ScriptError& error)
{
    // Error and Scode show the same low 16 bits: number 11 gives Error:11 and Scode:800a000b.
    return FormatText(
        "%s\nSrc: %s\nLine:%d Error:%d Scode:%x",
        {MessageArg{error.description}, MessageArg{error.source}, MessageArg{static_cast<long long>(error.line)},
         MessageArg{static_cast<long long>(error.number & 0xFFFF)},
         MessageArg{static_cast<long long>(0x800A0000u | (static_cast<uint32_t>(error.number) & 0xFFFF))}});
}

// Held by pointer in m_runs, so the address the thread captured stays valid when the list grows or
// shrinks.
struct CScriptRunner::Run {
    std::unique_ptr<CHost_Proxy> host;
    std::thread thread;
    std::atomic<bool> finished{false};
};

CScriptRunner::CScriptRunner(CUiCallQueue& ui) : m_ui(ui), m_engines(2) {}

CScriptRunner::~CScriptRunner()
{
    StopAll();
}

void CScriptRunner::SetEngine(ScriptLanguage language, ScriptEngineFactory factory)
{
    const auto index = static_cast<std::size_t>(language);
    if (index < m_engines.size())
        m_engines[index] = std::move(factory);
}

bool CScriptRunner::RunScriptFunction(CadViewCore& view, const std::string& path, const std::string& function,
                                      int language)
{
    // Refused before it is read: reading and parsing a text takes many times
    // its size in memory.
    std::error_code sizeError;
    // A size that cannot be read passes this check, and Load decides about the file.
    if (const auto size = std::filesystem::file_size(path, sizeError); !sizeError && size > kMaxScriptTextBytes) {
        GetReporter().ShowMessage(
            0,
            FormatText("The script file \"%s\" is larger than %d KB: it was not run",
                       {MessageArg{path}, MessageArg{static_cast<long long>(kMaxScriptTextBytes >> 10)}}),
            MessageType::Warning);
        return false;
    }
    CScriptFile file;
    if (!file.Load(path, language))
        return false;  // the file's own message was shown
    const int index = file.FindFunction(function);
    if (index < 0) {
        GetReporter().ShowMessage(0,
                                  FormatText("The function \"%s\" is not in the script file \"%s\"",
                                             {MessageArg{function}, MessageArg{path}}),
                                  MessageType::Warning);
        return false;
    }
    const auto engineIndex = static_cast<std::size_t>(language);
    if (language < 0 || engineIndex >= m_engines.size() || !m_engines[engineIndex]) {
        GetReporter().ShowMessage(0,
                                  FormatText("No script engine runs %s files: \"%s\" was not run",
                                             {MessageArg{LanguageName(language)}, MessageArg{path}}),
                                  MessageType::Warning);
        return false;
    }
    auto run = std::make_unique<Run>();
    run->host = std::make_unique<CHost_Proxy>(static_cast<ScriptLanguage>(language), view, m_ui);
    if (!run->host->BeginRun())
        return false;

    std::vector<std::string> names;
    std::string parameters;
    if (file.GetFunctionParams(index, names) > 0) {
        std::optional<std::string> values;
        if (m_parameters) {
            values = m_parameters(file.GetFunctionHeader(index), names);
        } else {
            values = std::string();
            // Without a port the values are left blank: three parameters give two separators.
            for (std::size_t i = 1; i < names.size(); ++i)
                *values += ", ";
        }
        if (!values) {
            // BeginRun has already counted the run, so a cancelled prompt must give the count
            // back.
            run->host->EndRun();
            return false;
        }
        parameters = *values;
    }

    ScriptRunText text;
    text.text = file.ComposeRunText(file.GetFunctionName(index), parameters);
    text.prologueLines = PrologueLines(static_cast<ScriptLanguage>(language));
    text.folder = std::filesystem::path(path).parent_path();
    ScriptEngineFactory factory = m_engines[engineIndex];
    Run* raw = run.get();
    m_runs.push_back(std::move(run));
    raw->thread = std::thread([this, raw, factory, text = std::move(text)] {
        std::optional<ScriptError> error;
        if (std::unique_ptr<IScriptEngine> engine = factory(*raw->host))
            error = engine->Execute(text);
        // An error after a stop is not shown. Call waits for the message, which lets the lambda
        // borrow error by reference.
        if (error && !raw->host->StopRequested())
            m_ui.Call([&] { GetReporter().ShowMessage(0, FormatScriptError(*error), MessageType::Error); });
        // Set before the post: a closed queue drops the post, and StopAll then finishes the run by
        // this flag.
        raw->finished = true;
        m_ui.Post([this, raw] { Finish(raw); });
    });
    return true;
}

void CScriptRunner::Finish(Run* run)
{
    // StopAll may have finished the run while its post was still queued; the pointer is compared
    // here, not followed.
    auto it = std::find_if(m_runs.begin(), m_runs.end(), [&](const auto& r) { return r.get() == run; });
    if (it == m_runs.end())
        return;
    std::unique_ptr<Run> owned = std::move(*it);
    m_runs.erase(it);
    if (owned->thread.joinable())
        owned->thread.join();
    owned->host->EndRun();
    if (owned->host->QuitRequested() && m_quit)
        m_quit();
}

void CScriptRunner::StopAll()
{
    for (const auto& run : m_runs)
        run->host->RequestStop();
    while (!m_runs.empty()) {
        // A run thread may be asleep in Call, waiting for this thread. Serving the queue lets it
        // reach its stop, where a plain join would block both threads.
        m_ui.ProcessPending();
        if (m_runs.empty())
            break;
        Run* first = m_runs.front().get();
        if (first->finished) {
            Finish(first);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
