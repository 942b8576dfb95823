// Scripts run as the program runs them: on their own thread, every call on the
// view through the user-interface queue, pumped here as the event loop does.
// The same two macros in VBScript (our interpreter) and JScript (Qt's
// JavaScript engine) in one run: 10,000 points sent to a polyline, and a
// loop of a million steps without calls on the view.
#include <benchmark/benchmark.h>

#include "../../cad/commands/BenchEngine.h"
#include "core/settings/COpzioni.h"
#include "scripting/CScriptRunner.h"
#include "scripting/CUiCallQueue.h"
#include "ui/scripting/JsScriptEngine.h"

#include <QCoreApplication>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr int kPoints = 10000;

const char* kVbPoints = "Sub Main\n"
                        "  SendCommand \"PLINE\"\n"
                        "  For i = 1 To 10000\n"
                        "    SendPoint i, (i Mod 7)\n"
                        "  Next\n"
                        "  SendCommand \"\"\n"
                        "End Sub\n";
const char* kJsPoints = "function Main() {\n"
                        "  SendCommand(\"PLINE\");\n"
                        "  for (var i = 1; i <= 10000; i++)\n"
                        "    SendPoint(i, i % 7);\n"
                        "  SendCommand(\"\");\n"
                        "}\n";
const char* kVbLoop = "Sub Main\n"
                      "  s = 0\n"
                      "  For i = 1 To 1000000\n"
                      "    s = s + i\n"
                      "  Next\n"
                      "End Sub\n";
const char* kJsLoop = "function Main() {\n"
                      "  var s = 0;\n"
                      "  for (var i = 1; i <= 1000000; i++)\n"
                      "    s = s + i;\n"
                      "}\n";

void RunMacro(benchmark::State& state, ScriptLanguage language, const char* text)
{
    // The JavaScript engine needs the application object the program has.
    static int argc = 1;
    static char name[] = "bench_scripting";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    (void)app;
    const fs::path file =
        fs::temp_directory_path() / (language == ScriptLanguage::VBScript ? "bench_macro.vbs" : "bench_macro.js");
    std::ofstream(file) << text;
    for (auto _ : state) {
        state.PauseTiming();
        CCadDrawing drawing;
        drawing.Attach("", nullptr);
        BenchViewHost host;
        host.drawing = &drawing;
        COpzioni options;
        auto core = std::make_unique<CadViewCore>(host);
        core->SetOptions(&options);
        core->Pane().OnInitialUpdate();
        CUiCallQueue ui;
        CScriptRunner runner(ui);
        runner.SetEngine(ScriptLanguage::VBScript, &MakeVbScriptEngine);
        runner.SetEngine(ScriptLanguage::JScript, &MakeJsScriptEngine);
        state.ResumeTiming();
        runner.RunScriptFunction(*core, file.string(), "Main", static_cast<int>(language));
        while (runner.RunningCount() > 0) {
            ui.ProcessPending();
            std::this_thread::yield();
        }
    }
    fs::remove(file);
}

void BM_PointsVbScript(benchmark::State& state)
{
    RunMacro(state, ScriptLanguage::VBScript, kVbPoints);
}
void BM_PointsJScript(benchmark::State& state)
{
    RunMacro(state, ScriptLanguage::JScript, kJsPoints);
}
void BM_LoopVbScript(benchmark::State& state)
{
    RunMacro(state, ScriptLanguage::VBScript, kVbLoop);
}
void BM_LoopJScript(benchmark::State& state)
{
    RunMacro(state, ScriptLanguage::JScript, kJsLoop);
}

BENCHMARK(BM_PointsVbScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PointsJScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoopVbScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LoopJScript)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
