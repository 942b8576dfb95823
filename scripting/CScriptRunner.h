#pragma once
// Runs user commands: one function of a VBScript or JScript file on one CAD
// view, on a thread of its own, with the `Cad` object of a CHost_Proxy. The
// runner lives on the user-interface thread; each run ends there (its undo
// step, the program's close when the script asked for it).

#include "core/settings/CScriptFile.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CadViewCore;
class CHost_Proxy;
class CUiCallQueue;

// What an engine runs: the composed text, the count of lines put before the
// user's own (left out of line numbers) and the folder relative file names
// of the script are read from.
struct ScriptRunText {
    std::string text;
    int32_t prologueLines = 0;
    std::filesystem::path folder;
};

// An error the script's text could not get past (syntax, an uncaught error):
// shown in one message box.
struct ScriptError {
    std::string description;
    std::string source;
    int32_t line = 0;
    int32_t number = 0;
};
std::string FormatScriptError(const ScriptError& error);

class IScriptEngine {
public:
    virtual ~IScriptEngine() = default;
    // On the run thread; returns when the script has ended.
    virtual std::optional<ScriptError> Execute(const ScriptRunText& run) = 0;
};
// Makes the engine of a language on the run thread, bound to the run's host.
using ScriptEngineFactory = std::function<std::unique_ptr<IScriptEngine>(CHost_Proxy&)>;
// The engine of VBScript (our own interpreter).
std::unique_ptr<IScriptEngine> MakeVbScriptEngine(CHost_Proxy& host);

class CScriptRunner {
public:
    // The values of the function's parameters, joined by ", "; none when the
    // user cancelled (user-interface thread).
    using ParametersPort =
        std::function<std::optional<std::string>(const std::string& header, const std::vector<std::string>& names)>;

    explicit CScriptRunner(CUiCallQueue& ui);
    ~CScriptRunner();
    CScriptRunner(const CScriptRunner&) = delete;
    CScriptRunner& operator=(const CScriptRunner&) = delete;

    void SetEngine(ScriptLanguage language, ScriptEngineFactory factory);
    void SetParametersPort(ParametersPort port) { m_parameters = std::move(port); }
    // The program's normal close (it asks to save unsaved drawings).
    void SetQuitPort(std::function<void()> port) { m_quit = std::move(port); }

    // User-interface thread: starts the function of the file on the view.
    // False when nothing was started (no such file, function or engine,
    // another script running on the document, parameters cancelled); what
    // stopped it has been said.
    bool RunScriptFunction(CadViewCore& view, const std::string& path, const std::string& function, int language);
    int RunningCount() const { return static_cast<int>(m_runs.size()); }
    // Stops every run and waits for its end (the program is ending).
    void StopAll();

private:
    struct Run;
    void Finish(Run* run);

    CUiCallQueue& m_ui;
    std::vector<std::unique_ptr<Run>> m_runs;
    std::vector<ScriptEngineFactory> m_engines;
    ParametersPort m_parameters;
    std::function<void()> m_quit;
};
