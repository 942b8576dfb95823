#pragma once
// "Milling preview by single section" (605): one slice of one milled part of
// a stack in 2D: the placed section, the slice's tool-centre path and the tool
// at a chosen position along it, turned so that the tool stands upright. The
// parts list picks the part (top of the stack first), the horizontal slider
// the section and the vertical one the tool position. What is missing is said
// in the drawing. Nothing of the stack changes. Every control's object name is
// "ctl" + its number; the drawing is shown by an embedded CAD viewer (1029).

#include "core/geometry/3d/C3DPoint.h"
#include "ui/framework/CContextDialog.h"

#include <memory>
#include <string>
#include <vector>

class CCadDrawing;
class CChildCadViewer2;
class CCurve;
class CQVKCurves;
class CMillingJob;
class QSlider;
class QTreeWidget;

// How the preview marks its entities: the milling path and the axes are drawn
// thick; the tool is a region filled in its colour.
namespace mill_section_view {
inline constexpr int kThickPen = 2;
inline constexpr int kToolColour = 1;
inline constexpr int kAxisColour = 253;
inline constexpr int kTextColour = 5;
}  // namespace mill_section_view

class CDialMillSectionPreview : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 605;

    CDialMillSectionPreview(CMillingJob& job, QWidget* parent = nullptr);
    ~CDialMillSectionPreview() override;

    QTreeWidget* List() const { return m_list; }
    CChildCadViewer2* Viewer() const { return m_viewer; }
    // The shown drawing's entities.
    CQVKCurves& Shown() const;
    void FillPartsList();
    // Rebuilds the drawing; with fit the view is zoomed to its extents,
    // otherwise only redrawn.
    void Refresh(bool fit);

protected:
    void OnInitDialog() override;

private:
    // The section data of slice s of the entry's paths (nothing without a path).
    void LoadSection(int part, int s);
    void AddTool(CQVKCurves& curves, const C3DPoint& at) const;
    void AddMessage(CQVKCurves& curves, const std::string& text, double y, double height);

    CMillingJob& m_job;
    QTreeWidget* m_list = nullptr;
    QSlider* m_section = nullptr;
    QSlider* m_tool = nullptr;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer2* m_viewer = nullptr;
    std::vector<C3DPoint> m_toolPositions;
    std::unique_ptr<CQVKCurves> m_sectionOutlines;
    std::unique_ptr<CCurve> m_sectionPath;
    int m_lastPart = -1, m_lastSection = -1, m_lastTool = -1;
};
