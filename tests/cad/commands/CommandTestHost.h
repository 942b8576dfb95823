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
    bool IsShiftDown() const override { return shiftDown; }
    bool IsCtrlDown() const override { return ctrlDown; }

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
    bool shiftDown = false;  // modifier keys held at the clicks
    bool ctrlDown = false;
    std::unique_ptr<CQVKCurves> snapCollection = CQVKCurves::CreateLimited(100);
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
