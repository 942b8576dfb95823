#pragma once
// The live feedback beside the cursor of one CAD view while a step asks for a
// point: a label naming the snap aid that holds the cursor with the distance
// and angle from the last point, and a temporary dimension (reference lines
// and their labels) of the segment from the picked point. It keeps the labels
// drawn over the view and the reference lines; the view paints both.

#include "cad/commands/PointerInput.h"
#include "core/geometry/CPoint2D.h"
#include "core/model/collection/CQVKCurves.h"

#include <cstdint>
#include <string>
#include <vector>

class COpzioni;
class ICadViewHost;
class PointTemplate;
class SnapPipeline;
class ViewSwitches;

// What the tooltip reads of the running step.
struct TooltipStep {
    int32_t commandId = 0;
    int32_t step = 0;
    SelectionState selectionState = SelectionState::Selecting;
    CPoint2D lastPoint;    // the label's distance and angle count from here
    CPoint2D pickedPoint;  // the dimension runs from here to the cursor
    CPoint2D cursorPoint;
    bool bandShown = false;    // the step's rubber band has a shape
    bool windowShown = false;  // a selection or zoom window is shown
};

class EditingTooltip {
public:
    EditingTooltip(const ICadViewHost& host, const ViewSwitches& switches, const SnapPipeline& snap,
                   const PointTemplate& points);
    EditingTooltip(const EditingTooltip&) = delete;
    EditingTooltip& operator=(const EditingTooltip&) = delete;

    // The label and the dimension for the cursor of step, after the snapping
    // pass; steps without feedback drop them.
    void Update(const TooltipStep& step, const COpzioni& options);
    // A text label at a client position.
    void AddLabel(const std::string& text, int x, int y);
    void Clear();

    const std::vector<CScreenLabel>& Labels() const { return m_labels; }
    void ClearLabels() { m_labels.clear(); }
    const CQVKCurves& ReferenceLines() const { return m_referenceLines; }
    CQVKCurves& ReferenceLines() { return m_referenceLines; }

private:
    std::string SnapLabel() const;
    void AddReferenceLines(const TooltipStep& step, double offset);

    const ICadViewHost& m_host;
    const ViewSwitches& m_switches;
    const SnapPipeline& m_snap;
    const PointTemplate& m_points;
    std::vector<CScreenLabel> m_labels;
    CQVKCurves m_referenceLines;
};
