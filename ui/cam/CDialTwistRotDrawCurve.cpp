// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "cam/parts3d/TwistRotGeometry.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"

#include "ui/cam/CDialTwistRotDrawCurve.h"
#include "ui/cam/CutDialogParts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Lets the user draw a polyline by clicking in an embedded CAD view over a dotted reference, and
// hands it back as a curve. Clicks and the two edit buttons change only the point list; Rebuild
// then makes the whole drawing again from that list and the copied start curve, so the drawing
// holds no state of its own. Result reads the same list once the dialog has been accepted. The
// view uses the dialog's drawing through a plain pointer, which the destructor has to clear.
constexpr int kStartColour = 1;
constexpr int kDrawnColour = 5;
constexpr int kDotted = 2;
constexpr int kDrawnWidth = 2;
// The frame shown when there is no curve to start from.
constexpr double kEmptyFrame = 100.0;

}  // namespace

CDialTwistRotDrawCurve::CDialTwistRotDrawCurve(const CCurve& start, bool closed, QWidget* parent)
    : CContextDialog(parent), m_start(std::make_unique<CCurve>()), m_closed(closed),
      m_drawing(std::make_unique<CCadDrawing>())
{
    setObjectName("TwistRotDrawCurve");
    setWindowTitle(closed ? tr("Draw/Modify the custom closed Polyline") : tr("Draw/Modify the custom Polyline"));
    // The window works on its own copy, so the caller's curve stays as it was whatever is clicked
    // here.
    m_start->Copy(start);
    m_drawing->Attach("", std::make_unique<CQVKCurves>());

    auto* top = new QVBoxLayout(this);
    auto* tip = new QLabel(tr("Click in the view to add the points of the new polyline; OK keeps it."), this);
    top->addWidget(tip);
    m_viewer = new CChildCadViewer4(this);
    m_viewer->setObjectName("ctl1000");
    m_viewer->showCoordinates = 1;
    m_viewer->showHelpLine = 0;
    m_viewer->pickMode = CChildCadViewer4::PickMode::Pick;
    m_viewer->drawing = m_drawing.get();
    m_viewer->onPicked = [this] { OnClick(); };
    m_viewer->setMinimumSize(500, 400);
    top->addWidget(m_viewer, 1);

    auto* row = new QHBoxLayout;
    m_count = NamedCutControl(new QLabel(this), 1003);
    m_undoPoint = NamedCutControl(new QPushButton(tr("Remove last point"), this), 1001);
    m_clear = NamedCutControl(new QPushButton(tr("Clear"), this), 1002);
    auto* ok = NamedCutControl(new QPushButton(tr("OK"), this), 1);
    auto* cancel = NamedCutControl(new QPushButton(tr("Cancel"), this), 2);
    // Without auto-default these buttons do not take over Enter when they have the focus; it goes
    // to OK, the default.
    for (QPushButton* b : {m_undoPoint, m_clear, cancel})
        b->setAutoDefault(false);
    ok->setDefault(true);
    row->addWidget(m_count, 1);
    row->addWidget(m_undoPoint);
    row->addWidget(m_clear);
    row->addWidget(ok);
    row->addWidget(cancel);
    top->addLayout(row);
    connect(m_undoPoint, &QPushButton::clicked, this, [this] {
        // pop_back on an empty vector is undefined, so the list is tested here as well as through
        // the button's enabled state.
        if (!m_points.empty())
            m_points.pop_back();
        Rebuild(false);
    });
    connect(m_clear, &QPushButton::clicked, this, [this] {
        m_points.clear();
        Rebuild(false);
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDialTwistRotDrawCurve::~CDialTwistRotDrawCurve()
{
    // The view is a child widget and dies in the base class destructor, after the members. Cleared
    // here, it never holds a pointer to a drawing already freed.
    if (m_viewer)
        m_viewer->drawing = nullptr;
}

void CDialTwistRotDrawCurve::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    Rebuild(true);
}

void CDialTwistRotDrawCurve::OnClick()
{
    m_points.push_back(m_viewer->pickedPoint);
    Rebuild(false);
}

void CDialTwistRotDrawCurve::Rebuild(bool zoom)
{
    CQVKCurves& curves = *m_drawing->GetCurves();
    curves.RemoveAllCurves();
    // With no start element, a dotted square of 100 by 100 gives ZoomExtents something to fit. It
    // is only shown: Result never returns it.
    if (m_start->GetKind() > 0) {
        CCurve* shown = curves.AddNewCurve(nullptr);
        shown->Copy(*m_start);
        shown->id = -1;
        shown->SetColor(kStartColour);
        shown->CutAttributes().penStyle = kDotted;
    } else {
        CCurve* frame = curves.AddNewCurve(nullptr);
        frame->MakeRectangle(CPoint2D(0, 0), kEmptyFrame, kEmptyFrame, 0, 0);
        frame->SetColor(kStartColour);
        frame->CutAttributes().penStyle = kDotted;
    }
    m_viewer->snapPoints.RemoveAll();
    for (const CPoint2D& p : m_points)
        m_viewer->snapPoints.AddPoint(p.x, p.y);
    // A single point makes no segment yet and shows only as a snap point. A closed shape stays an
    // open line at two points; from the third, the first point is added again at the end, so 3
    // clicks give a ring of 4 points.
    if (m_points.size() >= 2) {
        CCurve* drawn = curves.AddNewCurve(nullptr);
        twistrot::Points ring(m_points.begin(), m_points.end());
        if (m_closed && ring.size() >= kLeastClosedPoints)
            ring.push_back(ring.front());
        twistrot::SetPolyline(*drawn, ring);
        drawn->SetColor(kDrawnColour);
        drawn->CutAttributes().penWidth = kDrawnWidth;
    }
    curves.RecalcExtents(false);
    m_count->setText(tr("%n point(s)", nullptr, static_cast<int>(m_points.size())));
    m_undoPoint->setEnabled(!m_points.empty());
    m_clear->setEnabled(!m_points.empty());
    m_viewer->InvalidateCache();
    // Only the first build fits the view; after a click the zoom stays, so the next point can be
    // placed in the same view.
    if (zoom)
        m_viewer->ZoomExtents();
    else
        m_viewer->Redraw();
}

bool CDialTwistRotDrawCurve::Result(CCurve& out) const
{
    // A closed shape needs 3 points and an open one 2. Too few points, such as 2 for a closed
    // shape, fail instead of falling back to the start curve; that fallback is for an empty list
    // only.
    const std::size_t least = m_closed ? kLeastClosedPoints : kLeastOpenPoints;
    if (m_points.size() >= least) {
        twistrot::Points ring(m_points.begin(), m_points.end());
        if (m_closed)
            ring.push_back(ring.front());
        twistrot::SetPolyline(out, ring);
        return true;
    }
    if (!m_points.empty() || m_start->GetKind() <= 0)
        return false;
    out.Copy(*m_start);
    return true;
}

void CDialTwistRotDrawCurve::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a measure in the view, never the window.
    if (event->key() == Qt::Key_Escape) {
        m_viewer->ResetMeasure();
        event->accept();
        return;
    }
    CContextDialog::keyPressEvent(event);
}

DrawGeneratorCurve& DrawGeneratorCurvePort()
{
    // Built on the first call and returned by reference, so an assignment to it replaces the
    // dialog for later callers. Cancel returns before Result and leaves out untouched.
    static DrawGeneratorCurve port = [](QWidget* parent, const CCurve& start, bool closed, CCurve& out) {
        CDialTwistRotDrawCurve dialog(start, closed, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        return dialog.Result(out);
    };
    return port;
}
