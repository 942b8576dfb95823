/*
 * Connects script commands to the runner for the lifetime of one CScriptPorts object. A command
 * reaches the runner through the script run port, and what a run needs from the user interface
 * comes back through the parameters and quit ports.
 */
#include "app/ScriptPorts.h"

#include "cad/commands/CadViewCore.h"
#include "scripting/CScriptRunner.h"
#include "scripting/CUiCallQueue.h"

#include "app/CMainFrame.h"
#include "ui/scripting/CDialInsertParams.h"
#include "ui/scripting/JsScriptEngine.h"
#include "ui/scripting/ScriptQueueQt.h"

#include <QMetaObject>
#include <QPointer>

CScriptPorts::CScriptPorts(CMainFrame& frame)
    : m_calls(std::make_unique<CUiCallQueue>()), m_runner(std::make_unique<CScriptRunner>(*m_calls))
{
    WakeCallQueueThroughEventLoop(*m_calls, &frame);
    m_runner->SetEngine(ScriptLanguage::VBScript, &MakeVbScriptEngine);
    m_runner->SetEngine(ScriptLanguage::JScript, &MakeJsScriptEngine);
    // The ports may be called after the window is gone, so they hold a QPointer, which turns null,
    // instead of the reference.
    QPointer<CMainFrame> window(&frame);
    m_runner->SetParametersPort(
        [window](const std::string& header, const std::vector<std::string>& names) -> std::optional<std::string> {
            CDialInsertParams dialog(header, names, window.data());
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            return dialog.GetResult();
        });
    // After the run: the window closes as when the user closes it, asking
    // to save what is unsaved.
    m_runner->SetQuitPort([window] {
        // The close is queued so that it happens from the event loop, not inside the call that
        // asked for it.
        if (window)
            QMetaObject::invokeMethod(
                window.data(),
                [window] {
                    if (window)
                        window->close();
                },
                Qt::QueuedConnection);
    });
    CScriptRunner* runner = m_runner.get();
    SetScriptRunPort([runner](CadViewCore& view, const std::string&, const std::string& scriptFile,
                              const std::string& function,
                              int language) { runner->RunScriptFunction(view, scriptFile, function, language); });
}

CScriptPorts::~CScriptPorts()
{
    // The port holds a bare pointer to the runner, so it is removed before anything is torn down.
    SetScriptRunPort({});
    m_runner->StopAll();
    m_calls->Close();
}
