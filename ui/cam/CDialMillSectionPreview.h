#pragma once
// "Milling preview by single section" (605): one slice of one milled part of
// a stack in 2D: the placed section, the slice's tool-centre path and the tool
// at a chosen position along it, turned so that the tool stands upright. The
// parts list picks the part (top of the stack first), the horizontal slider
// the section and the vertical one the tool position. What is missing is said
// in the drawing. Nothing of the stack changes. Every control's object name is
// "ctl" + its number.

#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/CPoint2D.h"
#include "ui/framework/CContextDialog.h"

#include <string>
#include <vector>

class CMillingJob;
class QSlider;
class QTreeWidget;

// What the preview draws, in the drawing's plane.
struct MillSectionDrawing {
    std::vector<std::vector<CPoint2D>> outlines;
    std::vector<CPoint2D> path;
    std::vector<CPoint2D> tool;  // the tool's outline, closed
    std::vector<std::vector<CPoint2D>> axes;
    std::string message;  // the first message (nothing selected, no path, partly computed)
    std::string caption;  // "Section N.s of n"
};

class CDialMillSectionPreview : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 605;

    CDialMillSectionPreview(CMillingJob& job, QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    const MillSectionDrawing& Drawing() const { return m_drawing; }
    void FillPartsList();
    void Refresh();

protected:
    void OnInitDialog() override;

private:
    CMillingJob& m_job;
    QTreeWidget* m_list = nullptr;
    QSlider* m_section = nullptr;
    QSlider* m_tool = nullptr;
    QWidget* m_view = nullptr;
    MillSectionDrawing m_drawing;
    std::vector<C3DPoint> m_toolPositions;
    std::vector<CPoint2D> m_sectionPath;
    std::vector<std::vector<CPoint2D>> m_sectionOutlines;
    int m_lastPart = -1, m_lastSection = -1;
};
