#pragma once
// The drawing window of the TwistRot generator curves: the curve to change
// shown dotted in an embedded CAD view, a new polyline (closed for a section
// shape) drawn through left clicks in it. OK hands back the new polyline, or
// the curve as it was when nothing was drawn; the part dialog and the sum
// window reach it through DrawGeneratorCurvePort, which tests may replace.

#include "ui/framework/CContextDialog.h"

#include "core/geometry/CPoint2D.h"

#include <functional>
#include <memory>
#include <vector>

class CCadDrawing;
class CChildCadViewer4;
class CCurve;
class QLabel;
class QPushButton;

class CDialTwistRotDrawCurve : public CContextDialog {
    Q_OBJECT
public:
    // Least vertices of a drawn open polyline and of a closed one.
    static constexpr int kLeastOpenPoints = 2;
    static constexpr int kLeastClosedPoints = 3;

    CDialTwistRotDrawCurve(const CCurve& start, bool closed, QWidget* parent = nullptr);
    ~CDialTwistRotDrawCurve() override;

    // The drawn polyline (closed when asked), or the start curve when nothing
    // was drawn; false when neither gives an element.
    bool Result(CCurve& out) const;
    const std::vector<CPoint2D>& Points() const { return m_points; }
    CChildCadViewer4* Viewer() const { return m_viewer; }

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnClick();
    void Rebuild(bool zoom);

    std::unique_ptr<CCurve> m_start;
    bool m_closed;
    std::vector<CPoint2D> m_points;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer4* m_viewer = nullptr;
    QLabel* m_count = nullptr;
    QPushButton* m_undoPoint = nullptr;
    QPushButton* m_clear = nullptr;
};

// Lets the user draw or change a generator curve; true with the element in
// out. The default runs CDialTwistRotDrawCurve.
using DrawGeneratorCurve = std::function<bool(QWidget* parent, const CCurve& start, bool closed, CCurve& out)>;
DrawGeneratorCurve& DrawGeneratorCurvePort();
