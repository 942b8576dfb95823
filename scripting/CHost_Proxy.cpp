/*
 * Lets a running script drive a CAD view: it types commands, sends points, asks the user for
 * values and shows messages. Calls from the script go through OnView, which hands them to the UI
 * queue and refuses them once the run is stopped. A question starts a prompt there, then blocks
 * the calling thread until the view's script link reports the end of the wait or a stop, and
 * leaves the answer in a public member. BeginRun and EndRun touch the view directly and bracket
 * the run; the link set between them holds this object's address.
 */
#include "scripting/CHost_Proxy.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/ValuePrompts.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/Reporter.h"
#include "scripting/CUiCallQueue.h"

#include <cstdio>
#include <utility>

namespace {
constexpr int kMsgScriptAlreadyRunning = 63137;
constexpr const char* kScriptAlreadyRunning =
    "I cannot run the script, a script is running on this CAD document.\n\nExit the running script and try again.";
constexpr const char* kUndoCaption = "Script execution";
constexpr const char* kUndoMessage = "Script executed";

std::string Printf(const char* format, auto value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}
}  // namespace

CHost_Proxy::CHost_Proxy(ScriptLanguage language, CadViewCore& view, CUiCallQueue& ui)
    : m_language(language), m_view(view.LifeToken()), m_ui(ui)
{
}

CHost_Proxy::~CHost_Proxy()
{
    // The link's callbacks capture this, so a run that was begun but never ended must take them
    // off the view before the object goes.
    if (CadViewCore* v = View(); v && m_begun)
        v->Script().SetLink({});
}

CadViewCore* CHost_Proxy::View() const
{
    // The pointer is read from the token afresh on every call, so callers test the result for null
    // instead of keeping it across calls.
    return m_view ? *m_view : nullptr;
}

bool CHost_Proxy::IsAttached() const
{
    return View() != nullptr;
}

void CHost_Proxy::SetInterrupter(std::function<void()> interrupt)
{
    std::lock_guard<std::mutex> lock(m_interruptMutex);
    m_interrupt = std::move(interrupt);
}

void CHost_Proxy::WaitEnded()
{
    std::lock_guard<std::mutex> lock(m_waitMutex);
    // Set under the mutex that Ask waits with, so the change can't fall between its test of the
    // flag and its going to sleep.
    m_waitOver = true;
    m_waitCv.notify_all();
}

void CHost_Proxy::Stopped()
{
    // Set before anything is woken: Ask sees the stop when it resumes, and later OnView calls are
    // refused.
    m_stop = true;
    {
        // Under the lock: the engine takes its interrupter away before it goes.
        std::lock_guard<std::mutex> lock(m_interruptMutex);
        // Runs with m_interruptMutex held, so the interrupter must not call SetInterrupter, which
        // locks the same non-recursive mutex.
        if (m_interrupt)
            m_interrupt();
    }
    WaitEnded();
}

bool CHost_Proxy::BeginRun()
{
    CadViewCore* v = View();
    if (!v)
        return false;
    // One script at a time, for this view and for its document. The refusal comes before any flag
    // is changed, so the run already in progress is unaffected.
    if (v->Script().running || v->Host().IsDocumentScriptRunning()) {
        GetReporter().ShowMessage(kMsgScriptAlreadyRunning, kScriptAlreadyRunning, MessageType::Warning);
        return false;
    }
    v->Script().running = 1;
    v->Script().stop = 0;
    m_stop = false;
    CCadDrawing* d = v->Host().GetDrawing();
    if (d) {
        CCadDrawing::ReadScope gate(*d);
        v->Host().SetDocumentScriptRunning(true);
    } else {
        v->Host().SetDocumentScriptRunning(true);
    }
    // Undo of the whole run goes back to this copy.
    if (d)
        d->SaveFullCurvesUndo();
    // From here on the view can end a wait or stop the run through this object; m_begun records
    // that the link has to be removed again.
    v->Script().SetLink({[this] { WaitEnded(); }, [this] { Stopped(); }});
    m_begun = true;
    return true;
}

void CHost_Proxy::EndRun()
{
    CadViewCore* v = View();
    if (!v || !m_begun)
        return;
    // Makes a second EndRun do nothing and tells the destructor that the link is already gone.
    m_begun = false;
    v->Script().SetLink({});
    v->Script().running = 0;
    // A stopped run gets no undo entry here. The stop flag is therefore read before it is cleared
    // below.
    if (!v->Script().stop && FullUndoScript()) {
        if (CCadDrawing* d = v->Host().GetDrawing()) {
            d->SetUndoAction(UndoAction::Snapshot);
            v->SaveUndoText(kUndoMessage, kUndoCaption, 1);
            v->PrintPrompt(std::string());
        }
    }
    v->Script().stop = 0;
    v->Host().SetDocumentScriptRunning(false);
}

// Runs fn through the UI queue and returns true only if it really ran. The lambda uses locals by
// reference, so it must not outlive this call.
bool CHost_Proxy::OnView(const std::function<void(CadViewCore&)>& fn)
{
    if (m_stop)
        return false;
    bool ran = false;
    const bool called = m_ui.Call([&] {
        CadViewCore* v = View();
        // Checked again inside the queued call, because the view may have gone or been stopped
        // since the test above. Setting m_stop makes later calls fail without being queued.
        if (!v || v->Script().stop) {
            m_stop = true;
            return;
        }
        fn(*v);
        ran = true;
    });
    return called && ran;
}

bool CHost_Proxy::TypeLine(const std::string& text)
{
    return OnView([&](CadViewCore& v) { v.RunCommandString(text); });
}

bool CHost_Proxy::SendCommand(const std::string& command)
{
    return TypeLine(command);
}

bool CHost_Proxy::SendPoint(double x, double y)
{
    return OnView([&](CadViewCore& v) { v.ClickAndFollow(CPoint2D(x, y)); });
}

bool CHost_Proxy::SendDouble(double value)
{
    return TypeLine(Printf("%.6f", value));
}

bool CHost_Proxy::SendLong(int32_t value)
{
    // The cast makes the argument match %li, since int32_t need not be a long.
    return TypeLine(Printf("%li", static_cast<long>(value)));
}

bool CHost_Proxy::SendShort(int16_t value)
{
    Short = value;
    return TypeLine(Printf("%i", static_cast<int>(value)));
}

// Works in three steps: start the prompt on the view, sleep until the wait ends, then fetch the
// answer on the view. The result members are written only when an answer was given.
bool CHost_Proxy::Ask(const std::function<void(CadViewCore&)>& prompt, Request kind)
{
    {
        std::lock_guard<std::mutex> lock(m_waitMutex);
        // Reset before the prompt starts. Done afterwards, it could wipe out an answer that had
        // already come in, and the wait below would not end.
        m_waitOver = false;
    }
    const bool started = OnView([&](CadViewCore& v) {
        if (prompt)
            prompt(v);
        v.Script().BeginWait();
        v.DisarmLeftPress();
    });
    if (!started)
        return false;
    {
        std::unique_lock<std::mutex> lock(m_waitMutex);
        // The mutex is held only for this wait and not during OnView, so WaitEnded can take it
        // while the prompt is being started.
        m_waitCv.wait(lock, [&] { return m_waitOver || m_stop.load(); });
    }
    bool answered = false;
    OnView([&](CadViewCore& v) {
        // Waking up isn't proof of an answer, as a stop or a cancelled prompt ends the wait too.
        // Then answered stays false and the members keep their values.
        if (!v.Script().IsWaitOver() || !v.Script().WasAnswered())
            return;
        answered = true;
        switch (kind) {
        case Request::None: break;
        case Request::Point: {
            const CPoint2D p = v.GetClickPoint();
            PointX = p.x;
            PointY = p.y;
            break;
        }
        case Request::Short: Short = v.Values().PromptedInt(); break;
        case Request::Long: Long = v.Values().PromptedLong(); break;
        case Request::Double: Double = v.Values().PromptedDouble(); break;
        case Request::Text: String = v.Values().PromptedText(); break;
        }
    });
    // A stop that arrives while the answer is being fetched still makes the request fail.
    return answered && !m_stop;
}

bool CHost_Proxy::WaitUserAction()
{
    // No prompt and no value to fetch: it only waits, and the result tells whether the user's
    // action counted as an answer.
    return Ask(nullptr, Request::None);
}

bool CHost_Proxy::GetPoint(const std::string& request)
{
    return Ask([&](CadViewCore& v) { v.Values().PromptPoint(request); }, Request::Point);
}

bool CHost_Proxy::GetShort(const std::string& request)
{
    return Ask([&](CadViewCore& v) { v.Values().PromptInt(request); }, Request::Short);
}

bool CHost_Proxy::GetShortDef(const std::string& request, int16_t value)
{
    // Stored before asking, so the member holds the default even if the request ends without an
    // answer. The other Def requests do the same.
    Short = value;
    return Ask([&](CadViewCore& v) { v.Values().PromptIntDefault(request, value); }, Request::Short);
}

bool CHost_Proxy::GetLong(const std::string& request)
{
    return Ask([&](CadViewCore& v) { v.Values().PromptLong(request); }, Request::Long);
}

bool CHost_Proxy::GetLongDef(const std::string& request, int32_t value)
{
    Long = value;
    return Ask([&](CadViewCore& v) { v.Values().PromptLongDefault(request, value); }, Request::Long);
}

bool CHost_Proxy::GetDouble(const std::string& request)
{
    return Ask([&](CadViewCore& v) { v.Values().PromptDouble(request); }, Request::Double);
}

bool CHost_Proxy::GetDoubleDef(const std::string& request, double value)
{
    Double = value;
    return Ask([&](CadViewCore& v) { v.Values().PromptDoubleDefault(request, value); }, Request::Double);
}

bool CHost_Proxy::GetString(const std::string& request)
{
    return Ask([&](CadViewCore& v) { v.Values().PromptText(request); }, Request::Text);
}

bool CHost_Proxy::GetStringDef(const std::string& request, const std::string& value)
{
    String = value;
    return Ask([&](CadViewCore& v) { v.Values().PromptTextDefault(request, value); }, Request::Text);
}

void CHost_Proxy::Display(const std::string& text)
{
    // The result is dropped, so after a stop the text is simply not shown.
    OnView([&](CadViewCore&) { GetReporter().ShowMessage(0, text, MessageType::Information); });
}
