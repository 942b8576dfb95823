#pragma once
// A view and a script runner whose calls on the view go through the
// user-interface queue, which the tests pump as the window's event loop would.

#include "scripting/CScriptRunner.h"
#include "scripting/CUiCallQueue.h"

#include "tests/cad/commands/CommandTestHost.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

struct ScriptRunFixture : CommandFixture {
    CUiCallQueue ui;
    CScriptRunner runner{ui};
    std::filesystem::path folder = TestHome() / "Macro";

    // The engine of the language tests start when they name none.
    ScriptRunFixture(ScriptLanguage language, ScriptEngineFactory maker) : m_language(language)
    {
        runner.SetEngine(language, std::move(maker));
        drawing.ResetUndoStep();
    }

    // Writes the script text to a file of the language and runs its function.
    bool Start(const std::string& text, const std::string& function = "Main", int language = -1)
    {
        const int used = language < 0 ? static_cast<int>(m_language) : language;
        const std::filesystem::path path = folder / (used == 0 ? "m.vbs" : "m.js");
        WriteBytes(path, text);
        return runner.RunScriptFunction(*core, path.string(), function, used);
    }
    // Pumps the queue as the event loop does until pred holds; false after 10 s.
    bool PumpUntil(const std::function<bool()>& pred)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            ui.ProcessPending();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    bool PumpToEnd()
    {
        return PumpUntil([&] { return runner.RunningCount() == 0; });
    }

private:
    ScriptLanguage m_language;
};
