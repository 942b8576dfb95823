#pragma once
// The views of the mold wizard's pages: the STL tools' 3D preview (tree, view
// buttons, check boxes, transparency and background colour) placed inside a
// page, and the 2D top view of page 3 that can add a hole where it is clicked.

#include "core/geometry/CPoint2D.h"
#include "ui/views/previews/CChildCadViewer.h"

#include "meshtools/tools/CDialStlPreview.h"

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

// No signals of its own: no meta-object either, so that the model's headers
// above never meet the keyword macros of a generated file.
class CWizardStlPreview final : public CDialStlPreview {
public:
    // Lives inside the page as a plain child widget.
    CWizardStlPreview(int templateId, QWidget* page);

    // Creates the 3D window on what the scene holds now, takes the stored
    // background colour and fits the view. False when there is no 3D: the
    // tree still shows the scene, the preview stays empty.
    bool StartPreview();
    bool Started() const { return Window() != nullptr; }
    // Where the page's own buttons go, above the tree.
    QVBoxLayout* PagePanel() const { return ToolPanel(); }
    // The alpha of new objects, from the transparency slider.
    int32_t Alpha() const;
    // A page that is left gives back the 3D window's device copies of the
    // group's blocks and the vertex blocks of its meshes (a large part's run
    // to hundreds of megabytes on each side); the next showing builds the
    // blocks again and its frame loads them into the window.
    void ReleaseGroupBlocks(const std::string& group);
    // The groups whose blocks wait for the next showing.
    const std::vector<std::string>& ReleasedGroups() const { return m_released; }

    using CDialStlPreview::FillTree;
    using CDialStlPreview::Reframe;
    using CDialStlPreview::Render;
    using CDialStlPreview::SetBusy;
    using CDialStlPreview::SolidsChanged;

protected:
    // The page starts the preview itself once its objects are in the scene.
    void OnInitDialog() override {}
    // A page is laid out only when first shown: the view is fitted again then.
    void showEvent(QShowEvent* event) override;

private:
    bool m_fitted = false;
    std::vector<std::string> m_released;
};

// The top view of the molds' outline and the holes; while marking, the
// cursor carries a hole of the marker's diameter and a left click hands its
// point to the page.
class CMoldHoleView final : public CChildCadViewer2 {
public:
    explicit CMoldHoleView(QWidget* parent = nullptr) : CChildCadViewer2(parent) {}

    bool marking = false;
    double markerDiameter = 6.0;
    std::function<void(const CPoint2D&)> onMarked;

protected:
    bool ClassLeftUp(const CPoint2D& world, bool shift) override;
    void DrawClassElements(CDrawContext& dc) override;

private:
    CQVKCurves m_marker;
};
