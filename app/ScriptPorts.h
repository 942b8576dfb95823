#pragma once
// User commands ("M_...") run their script functions: the runner with both
// engines, its queue woken through the event loop, the parameters dialog
// and the program's normal close for QuitApp.

#include <memory>

class CMainFrame;
class CScriptRunner;
class CUiCallQueue;

class CScriptPorts {
public:
    explicit CScriptPorts(CMainFrame& frame);
    // Stops every run still going and takes the port away.
    ~CScriptPorts();
    CScriptRunner& Runner() { return *m_runner; }

private:
    std::unique_ptr<CUiCallQueue> m_calls;
    std::unique_ptr<CScriptRunner> m_runner;
};
