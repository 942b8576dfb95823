#pragma once
// A window stand-in for the command engine: one drawing, a client area, and
// a record of what the engine asked of the window.

#include "cad/commands/CadCommand.h"
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandKeywords.h"
#include "cad/commands/CommandRegistry.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/COpzioni.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <list>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

class TestViewHost : public ICadViewHost {
public:
    CCadDrawing* GetDrawing() override { return drawing; }
    // A repaint draws every live entity (the picks look only at drawn ones).
    void RefreshView(bool) override
    {
        ++refreshes;
        if (drawing && drawing->curves)
            for (int i = 0; i < drawing->curves->GetSize(); ++i)
                if (CCurve* c = drawing->curves->GetAt(i); c && !c->IsErased())
                    c->SetDrawnInView(true);
    }
    void RedrawNow() override { ++redraws; }
    void OnPaneTextChanged(const std::string& text) override { paneText = text; }
    void SetModified() override { ++modified; }
    // A fault forced at the last moment of a command's change, when asked.
    void BeforeCommitCloses() override
    {
        if (!faultBeforeCommit)
            return;
        ++faults;
        throw std::runtime_error("forced fault before the commit closes");
    }
    void ZoomToRect(const CRect2D& world) override { zooms.push_back(world); }
    void ZoomByFactor(double factor) override { factors.push_back(factor); }
    CRect2D GetVisibleWindow() const override { return zooms.empty() ? CRect2D() : zooms.back(); }
    void GetClientSize(int& w, int& h) const override
    {
        w = clientWidth;
        h = clientHeight;
    }
    void OpenHelp(const std::string& keyword) override { helpOpened.push_back(keyword); }
    void AddLogLine(const std::string& line) override { log.push_back(line); }
    std::optional<CRect2D> GetDrawingListExtents() const override { return listExtents; }
    CQVKCurves* GetSnapCollection() override { return snapCollection.get(); }
    int ChooseSingleObject(const std::vector<int32_t>& ids) override
    {
        chooserOffers.push_back(ids);
        return chooserAnswer;
    }
    // The pointer platform, scripted.
    uint32_t TickCount() const override { return tick; }
    uint32_t DoubleClickTime() const override { return doubleClickMs; }
    bool IsShiftHeld() const override { return shift; }
    bool IsCtrlHeld() const override { return ctrl; }
    bool IsLeftButtonHeld() const override { return leftHeld; }
    bool IsMiddleButtonHeld() const override { return middleHeld; }
    void Beep() override { ++beeps; }
    void SetStatusText(const std::string& text) override { statusText = text; }
    void OpenContextMenu(const ViewPixel&) override { ++contextMenus; }
    void PanBy(int dx, int dy) override { pans.push_back({dx, dy}); }
    std::optional<ViewScrollState> GetScrollState() const override { return scrollState; }
    void ScrollLine(int code, int pixels) override { scrollLines.push_back(EdgeScroll{code, pixels}); }
    void RunViewCommand(ViewCommand command) override { viewCommands.push_back(command); }
    std::optional<std::string> GetCurrentTextStyle() const override { return textStyle; }
    void SetCurrentTextStyle(const std::string& name) override { textStyle = name; }
    bool HasWindowSetting(WindowSetting) const override { return hasWindowSettings; }
    void RunWindowSetting(WindowSetting setting) override { windowSettings.push_back(setting); }

    CCadDrawing* drawing = nullptr;
    bool faultBeforeCommit = false;
    int faults = 0;  // forced so far
    int refreshes = 0;
    int redraws = 0;
    int modified = 0;
    int clientWidth = 805;
    int clientHeight = 405;
    std::string paneText;
    std::vector<CRect2D> zooms;
    std::vector<double> factors;
    std::vector<std::string> helpOpened;
    std::vector<std::string> log;
    std::optional<CRect2D> listExtents;
    std::vector<std::vector<int32_t>> chooserOffers;
    int chooserAnswer = -1;  // the row the chooser gives back
    std::unique_ptr<CQVKCurves> snapCollection = CQVKCurves::CreateLimited(100);
    uint32_t tick = 1000;
    uint32_t doubleClickMs = 500;
    bool shift = false;
    bool ctrl = false;
    bool leftHeld = false;
    bool middleHeld = false;
    int beeps = 0;
    int contextMenus = 0;
    std::string statusText;
    std::vector<ViewPixel> pans;
    std::optional<ViewScrollState> scrollState;  // none: the window cannot tell, drags pan
    std::vector<EdgeScroll> scrollLines;
    std::vector<ViewCommand> viewCommands;
    std::optional<std::string> textStyle;  // the format bar's text style; none: no format bar
    bool hasWindowSettings = false;        // a window with dialogs and combos
    std::vector<WindowSetting> windowSettings;
};

// Input handlers that a test puts before a command's own (each may be empty):
// `start` starts the keyword; `typed` gets a typed value of a step and says
// whether it took it; `click` a click or typed point; `move` the cursor;
// `enter` an Enter the step left; `cancel` Escape, true when it ended the command.
struct ScriptedSteps {
    std::function<int(CadViewCore&, const std::string& keyword)> start{};
    std::function<bool(CadViewCore&, const std::string& token)> typed{};
    std::function<void(CadViewCore&, const CPoint2D& point)> click{};
    std::function<void(CadViewCore&, const CPoint2D& point)> move{};
    std::function<bool(CadViewCore&)> enter{};
    std::function<bool(CadViewCore&)> cancel{};
};

// A command whose input goes to the scripted handlers first and then to the
// command it wraps (none for a keyword of the test's own).
class ScriptedCommand : public CadCommand {
public:
    ScriptedCommand(std::unique_ptr<CadCommand> real, ScriptedSteps steps)
        : m_real(std::move(real)), m_steps(std::move(steps))
    {
    }
    int Start(CadViewCore& core, const std::string& keyword, const KeywordStarter& row) override
    {
        if (m_steps.start)
            return m_steps.start(core, keyword);
        return m_real ? m_real->Start(core, keyword, row) : 0;
    }
    bool StartTransparent(CadViewCore& core, const std::string& keyword) override
    {
        return m_real && m_real->StartTransparent(core, keyword);
    }
    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (m_steps.typed && m_steps.typed(core, text))
            return true;
        if (!m_real)
            return false;
        return m_real->IsOption(core, text) ? m_real->OnOption(core, text) : m_real->OnValue(core, text);
    }
    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        if (!m_steps.click)
            return m_real && m_real->OnPoint(core, point);
        m_steps.click(core, point);
        return true;
    }
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        if (!m_steps.move)
            return m_real && m_real->OnMove(core, point);
        m_steps.move(core, point);
        return true;
    }
    bool OnEnter(CadViewCore& core) override
    {
        return (m_steps.enter && m_steps.enter(core)) || (m_real && m_real->OnEnter(core));
    }
    bool OnEscape(CadViewCore& core) override
    {
        return (m_steps.cancel && m_steps.cancel(core)) || (m_real && m_real->OnEscape(core));
    }
    std::optional<CPoint2D> StepBasePoint(const CadViewCore& core, const CPoint2D& cursor) const override
    {
        return m_real ? m_real->StepBasePoint(core, cursor) : std::nullopt;
    }

private:
    std::unique_ptr<CadCommand> m_real;
    ScriptedSteps m_steps;
};

// A view with an empty drawing, its pane showing "Command: ", and options of its own.
struct CommandFixture {
    CCadDrawing drawing;
    TestViewHost host;
    COpzioni options;
    // The commands the engine starts from, once a test scripted one (they outlive the engine).
    std::list<std::string> scriptedKeywords;
    std::unique_ptr<CommandRegistry> commands;
    std::unique_ptr<CadViewCore> core;

    CommandFixture()
    {
        drawing.Attach("", nullptr);
        host.drawing = &drawing;
        core = std::make_unique<CadViewCore>(host);
        core->SetOptions(&options);
        core->Pane().OnInitialUpdate();
        TestReporter().messages.clear();
    }

    // Puts steps before the command of keyword (a new keyword when none has it)
    // in the registry the engine starts from.
    void ScriptCommand(const std::string& keyword, const ScriptedSteps& steps)
    {
        auto scripted = std::make_unique<CommandRegistry>();
        bool found = false;
        for (const CommandEntry& entry : (commands ? *commands : Commands()).Entries()) {
            if (keyword != entry.row.keyword) {
                scripted->Add(entry.row, entry.make);
                continue;
            }
            found = true;
            scripted->Add(entry.row,
                          [real = entry.make, steps] { return std::make_unique<ScriptedCommand>(real(), steps); });
        }
        if (!found)
            scripted->Add(scriptedKeywords.emplace_back(keyword).c_str(),
                          [steps] { return std::make_unique<ScriptedCommand>(nullptr, steps); });
        core->UseCommands(*scripted);
        commands = std::move(scripted);
    }

    CQVKCurves& Curves() { return *drawing.curves; }
    CLayer& CurrentLayer() { return *Curves().GetLayerTable()->GetCurrent(); }
    CadCommandState& State() { return core->State(); }
    ViewSwitches& Switches() { return core->Switches(); }
    ScriptSession& Script() { return core->Script(); }
    // A line from (x1, y1) to (x2, y2), selected when asked.
    CCurve& AddLine(double x1, double y1, double x2, double y2, bool selected = false)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
        if (selected)
            c->SetSelected(true, 1);
        return *c;
    }
    // The drawing saved to path, without the moment of its save at the end
    // of the file (a second may pass between two saves).
    std::string SavedBytes(const std::filesystem::path& path)
    {
        EXPECT_TRUE(drawing.SaveFile(path.string(), false));
        std::ifstream in(path, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), {});
        constexpr size_t kSaveTimeBytes = 20;
        EXPECT_GT(bytes.size(), kSaveTimeBytes);
        bytes.resize(bytes.size() - std::min(bytes.size(), kSaveTimeBytes));
        return bytes;
    }
    std::string LastLine() const { return core->Pane().GetLastLine(); }
    const std::string& Text() const { return core->Pane().GetText(); }
    bool PaneHas(const std::string& s) const { return Text().find(s) != std::string::npos; }
    std::vector<int> MessageIds() const
    {
        std::vector<int> ids;
        for (const ReportedMessage& m : TestReporter().messages)
            ids.push_back(m.id);
        return ids;
    }
};
