#pragma once
// A window stand-in for the command engine: one drawing, a client area, and
// a record of what the engine asked of the window.

#include "cad/commands/CadViewCore.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/COpzioni.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <optional>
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

    CCadDrawing* drawing = nullptr;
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
};

// A view with an empty drawing, its pane showing "Command: ", and options of its own.
struct CommandFixture {
    CCadDrawing drawing;
    TestViewHost host;
    COpzioni options;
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

    CQVKCurves& Curves() { return *drawing.curves; }
    CLayer& CurrentLayer() { return *Curves().GetLayerTable()->GetCurrent(); }
    CadCommandState& State() { return core->State(); }
    // A line from (x1, y1) to (x2, y2), selected when asked.
    CCurve& AddLine(double x1, double y1, double x2, double y2, bool selected = false)
    {
        CCurve* c = Curves().AddNewCurve(nullptr);
        c->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
        if (selected)
            c->SetSelected(true, 1);
        return *c;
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
