// Model headers before Qt: one of their members is named like a Qt keyword macro.
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/MillingPaths.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/TextLayout.h"

#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"
#include "ui/cam/CDialMillSectionPreview.h"
#include "ui/views/previews/CChildCadViewer.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace mill_section_view;

namespace {

enum : int {
    kList = 1191,
    kSectionSlider = 1154,
    kToolSlider = 1155,
    kShowPath = 1142,
    kShowSection = 1141,
    kShowAxis = 1143,
    kFit = 2263,
    kClose = 2,
    kFrame = 1029,
};

// New entities go on the drawing's current layer.
// The tool is drawn this long from its centre, away from the part's axis.
constexpr double kToolLength = 500.0;
// Segments of a quarter of the tool's round end.
constexpr int kToolSegments = 8;
// Without an outline the tool is its axis drawn this many hundredths of a
// millimetre wide per millimetre of diameter (half the diameter, in the
// lineweight's unit).
constexpr double kToolLineweightPerMM = 50.0;
// The axes reach this far beyond the stack's box.
constexpr double kAxisReach = 1.1;
// Messages are this part of the drawing's height high, never below the least height.
constexpr double kTextShare = 0.025;
constexpr double kLeastTextHeight = 5.0;
// A message's baseline lies this many heights below the top of the drawing,
// a second one this many heights below the first.
constexpr double kTextDrop = 2.0;
constexpr double kLinePitch = 1.5;
constexpr int kTextAlignBaselineCentre = 3;

}  // namespace

// The job is kept by reference and must outlive the dialog. The drawing belongs to the dialog,
// while the viewer only borrows a pointer to it.
CDialMillSectionPreview::CDialMillSectionPreview(CMillingJob& job, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_job(job), m_drawing(std::make_unique<CCadDrawing>()),
      m_sectionOutlines(std::make_unique<CQVKCurves>()), m_sectionPath(std::make_unique<CCurve>())
{
    setWindowTitle("Milling preview by single section");
    setSizeGripEnabled(true);
    // Shown() dereferences the drawing's curves, so they must be attached before the first
    // Refresh.
    m_drawing->Attach("", std::make_unique<CQVKCurves>());
    const auto named = [this](auto* w, int id) {
        SetControlId(w, id);
        w->setObjectName(QString("ctl%1").arg(id));
        return w;
    };
    m_list = named(new QTreeWidget(this), kList);
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels({"Name"});
    m_list->setColumnWidth(0, 200);
    m_section = named(new QSlider(Qt::Horizontal, this), kSectionSlider);
    m_tool = named(new QSlider(Qt::Vertical, this), kToolSlider);
    m_viewer = named(new CChildCadViewer2(this), kFrame);
    m_viewer->setMinimumSize(300, 300);
    m_viewer->drawing = m_drawing.get();
    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    for (const auto& [id, text] : {std::pair{kShowPath, "Show Milling Path (thick black curve)"},
                                   std::pair{kShowSection, "Show Section region"}, std::pair{kShowAxis, "Show Axis"}}) {
        auto* box = named(new QCheckBox(QString::fromLatin1(text), this), id);
        // The box is checked before its signal is connected. Refresh reads the three boxes, and
        // some of them don't exist yet at this point.
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this] { Refresh(false); });
        left->addWidget(box);
    }
    auto* fit = named(new QPushButton("Fit to Screen", this), kFit);
    auto* close = named(new QPushButton("Close", this), kClose);
    connect(fit, &QPushButton::clicked, this, [this] { m_viewer->ZoomExtents(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    left->addWidget(fit);
    left->addWidget(close);
    auto* grid = new QGridLayout;
    grid->addWidget(m_tool, 0, 0);
    grid->addWidget(m_viewer, 0, 1);
    grid->addWidget(m_section, 1, 1);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 0);
    layout->addLayout(grid, 1);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool any = !m_list->selectedItems().isEmpty();
        m_section->setEnabled(any);
        m_tool->setEnabled(any);
        if (!any) {
            // Without the blockers, setting each slider back to 0 could run a Refresh of its own
            // before the one below.
            const QSignalBlocker quietSection(m_section), quietTool(m_tool);
            m_section->setValue(0);
            m_tool->setValue(0);
        }
        Refresh(true);
    });
    connect(m_section, &QSlider::valueChanged, this, [this] { Refresh(false); });
    connect(m_tool, &QSlider::valueChanged, this, [this] { Refresh(false); });
}

// The viewer is a child widget, deleted by the QWidget destructor, which runs after the members
// are gone. Without this it would hold a pointer to a freed drawing in between.
CDialMillSectionPreview::~CDialMillSectionPreview()
{
    // The viewer draws the drawing until it goes.
    m_viewer->drawing = nullptr;
}

CQVKCurves& CDialMillSectionPreview::Shown() const
{
    return *m_drawing->GetCurves();
}

void CDialMillSectionPreview::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    FillPartsList();
    m_viewer->ZoomExtents();
}

void CDialMillSectionPreview::FillPartsList()
{
    WaitCursorScope busy;
    const CStackedParts& stack = m_job.Stack();
    // Clearing and selecting would otherwise set off the selection handler, with a rebuild for a
    // half-filled list. The single Refresh at the end does the work once.
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (int i = 0; i < stack.GetSize(); ++i) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdString(stack.GetAt(i)->name));
        // Inserting at row 0 reverses the order, so the item carries its stack position for
        // Refresh to read.
        item->setData(0, Qt::UserRole, i);
        m_list->insertTopLevelItem(0, item);
    }
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    }
    Refresh(true);
}

// Fills the cache that Refresh draws from: the outlines, the path and the tool positions of one
// slice. The three are emptied first, so an early return leaves no data of the slice shown before.
void CDialMillSectionPreview::LoadSection(int part, int s)
{
    m_sectionOutlines->RemoveAllCurves();
    m_sectionPath->Clear(true, true);
    m_toolPositions.clear();
    const MillingEntryPaths* paths = m_job.GetEntryPaths(part);
    if (!paths)
        return;
    for (const MillingSliceOutline& o : paths->sectionOutlines) {
        // The outlines of the part's slices lie in one list and are picked by slice number. A ring
        // of fewer than two points draws nothing.
        if (o.slice != s || o.ring.size() < 2)
            continue;
        CCurve* c = m_sectionOutlines->AddNewCurve(nullptr);
        c->BeginPolyline(o.ring.front().x, o.ring.front().y);
        for (std::size_t i = 1; i < o.ring.size(); ++i)
            c->AddPoint(o.ring[i].x, o.ring[i].y);
        // The ring doesn't repeat its first point, so it is added again to close the polyline: 4
        // points become 5.
        c->AddPoint(o.ring.front().x, o.ring.front().y);
    }
    // A slice can have outlines without having a path. The outlines loaded above then stay.
    if (s < 0 || s >= static_cast<int>(paths->paths.size()))
        return;
    std::vector<CPoint2D> curve;
    // One call yields both the curve to draw and the positions the tool slider steps through. They
    // are separate lists, so a curve too short to draw still leaves the positions usable.
    PathPointsToCurve(paths->paths[static_cast<std::size_t>(s)], curve, m_toolPositions);
    if (curve.size() < 2)
        return;
    m_sectionPath->BeginPolyline(curve.front().x, curve.front().y);
    for (std::size_t i = 1; i < curve.size(); ++i)
        m_sectionPath->AddPoint(curve[i].x, curve[i].y);
}

// The tool's outline around its axis, from its centre away from the part's
// axis; its axis, as wide as the tool, when no outline can be made.
void CDialMillSectionPreview::AddTool(CQVKCurves& curves, const C3DPoint& at) const
{
    const double diameter = m_job.Stack().milling.ToolDiameterMM;
    CCurve axis(-1);
    // Z of the position is the drawing's horizontal and Y its vertical. A centre at Z 20 gives an
    // axis from 20 to 520; Refresh turns it upright later.
    axis.MakeSegment(CPoint2D(at.z, at.y), CPoint2D(at.z + kToolLength, at.y), CurveKind::Line);
    CCurve outline(-1);
    const bool outlined = outline.Buffer(axis, diameter / 2.0, kToolSegments);
    // Colour and fill are set on the inserted curve, as the two local ones end with this call.
    const int index = curves.InsertCurveCopy(outlined ? &outline : &axis, nullptr, CQVKCurves::kCurrentLayer);
    CCurve* tool = curves.GetAt(index);
    if (!tool)
        return;
    tool->SetColor(kToolColour);
    if (outlined) {
        SetHatchStyle(*tool, -1);
        SetFillColor(*tool, static_cast<int16_t>(kToolColour));
    } else {
        // A 6 mm tool gives 300, that is 3 mm.
        tool->lineweight = static_cast<int16_t>(std::lround(diameter * kToolLineweightPerMM));
    }
}

// The text is centred on the extents the curves hold at the time, so the caller must have
// recalculated them. The caller also picks the baseline and moves it down between messages.
void CDialMillSectionPreview::AddMessage(CQVKCurves& curves, const std::string& text, double y, double height)
{
    const CRect2D e = curves.GetExtentsRect();
    TextParams p;
    p.content = text;
    p.insertPoint = CPoint2D((e.left + e.right) / 2.0, y);
    p.height = height;
    p.alignment = kTextAlignBaselineCentre;
    CCurve* c = curves.AddNewCurve(nullptr);
    MakeText(*c, p);
    c->SetColor(kTextColour);
}

// Rebuilds the whole drawing from the list, sliders and boxes, while the slice data is loaded
// again only when part or section changes. The order matters: section and path, turned to the
// tool's angle, then the tool, then the upright turn, then the axes and last the messages, which
// must not be turned.
void CDialMillSectionPreview::Refresh(bool fit)
{
    const CStackedParts& stack = m_job.Stack();
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked(); };
    CQVKCurves& curves = Shown();
    curves.RemoveAllCurves();
    std::string m1, m2;
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    const int p = rows.isEmpty() ? -1 : rows.front()->data(0, Qt::UserRole).toInt();
    if (p < 0) {
        m1 = "No part selected";
    } else {
        const CStackedPartEntry* e = stack.GetAt(p);
        const MillingEntryPaths* paths = m_job.GetEntryPaths(p);
        const int count = paths ? static_cast<int>(paths->paths.size()) : 0;
        if (p != m_lastPart) {
            const QSignalBlocker quiet(m_section);
            // The slider counts from 0, so 12 slices give 0 to 11, and no slice gives 0 to 0. The
            // blocker keeps the change from calling Refresh from within itself.
            m_section->setRange(0, std::max(0, count - 1));
            m_section->setValue(0);
        }
        if (!e || !e->millingApply) {
            m1 = "Milling not applied to the selected part";
        } else if (count == 0) {
            m1 = "Still no milling path computed for the selected part";
        } else {
            const int s = m_section->value();
            // Moving the tool slider or ticking a box leaves both values as they were, so the
            // loaded slice and the tool position are kept. A new slice starts at its first tool
            // position.
            if (p != m_lastPart || s != m_lastSection) {
                LoadSection(p, s);
                const QSignalBlocker quiet(m_tool);
                m_tool->setRange(0, std::max(0, static_cast<int>(m_toolPositions.size()) - 1));
                m_tool->setValue(0);
            }
            if (checked(kShowSection))
                curves.AppendCurves(*m_sectionOutlines, false, nullptr, false);
            const int t = m_tool->value();
            // Shown counting from 1: slider value 0 of 12 slices reads "Section N.1 of 12".
            m2 = FormatText("Section N.%i of %i", {static_cast<long long>(s + 1), static_cast<long long>(count)});
            if (!stack.pathsValid)
                m1 = "Milling path only partially computed (Aborted by user or system problem)";
            if (checked(kShowPath) && m_sectionPath->GetKind() > 0) {
                const int index = curves.InsertCurveCopy(m_sectionPath.get(), nullptr, CQVKCurves::kCurrentLayer);
                if (CCurve* path = curves.GetAt(index))
                    path->CutAttributes().penWidth = kThickPen;
            }
            // A slice without positions leaves the slider at 0, and 0 < 0 fails, so no tool is
            // drawn.
            if (t >= 0 && t < static_cast<int>(m_toolPositions.size())) {
                const C3DPoint& at = m_toolPositions[static_cast<std::size_t>(t)];
                // The section and its path are turned back by the part's rotation at this
                // position. The tool is added afterwards, because its Z and Y already are those of
                // the machine and must not turn along.
                curves.RotateAll(CPoint2D(0.0, 0.0), -at.w);
                AddTool(curves, at);
            }
            m_lastSection = s;
            m_lastTool = t;
        }
    }
    // Stored in each case, -1 for no selection included, so coming back to a part after
    // deselecting it loads its slice afresh.
    m_lastPart = p;
    // Upright: the tool points up when milling from the top.
    curves.RotateAll(CPoint2D(0.0, 0.0), stack.milling.FromTop ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0);
    if (checked(kShowAxis)) {
        // The axes come after the turn because the stack's box is already in upright coordinates.
        // A box from -30 to 50 in X gives an axis from -33 to 55.
        const C3DBox b = stack.GetExtents();
        for (const auto& [from, to] :
             {std::pair{CPoint2D(kAxisReach * b.maxX, 0.0), CPoint2D(kAxisReach * b.minX, 0.0)},
              std::pair{CPoint2D(0.0, kAxisReach * b.maxY), CPoint2D(0.0, kAxisReach * b.minY)}}) {
            // An empty stack has no box: no axis through nothing.
            if (from.x == to.x && from.y == to.y)
                continue;
            CCurve* axis = curves.AddNewCurve(nullptr);
            axis->MakeSegment(from, to, CurveKind::Line);
            axis->SetColor(kAxisColour);
            axis->CutAttributes().penWidth = kThickPen;
        }
    }
    // The height and place of the text depend on the extents of what has been drawn so far, so
    // they are brought up to date first.
    curves.RecalcExtents(false);
    const CRect2D e = curves.GetExtentsRect();
    // A drawing 400 high gets text 10 high. At 100 the share would be 2.5, so the least height of
    // 5 is taken. With the top at 200 and text of 10, the baselines lie at 180 and 165.
    const double h = std::max(kTextShare * std::fabs(e.top - e.bottom), kLeastTextHeight);
    double y = std::max(e.top, e.bottom) - kTextDrop * h;
    for (const std::string& m : {m1, m2}) {
        if (m.empty())
            continue;
        AddMessage(curves, m, y, h);
        // The next message goes below this one, not over it.
        y -= kLinePitch * h;
    }
    // Done again so that a zoom to the extents takes in the messages too.
    curves.RecalcExtents(false);
    if (fit)
        m_viewer->ZoomExtents();
    else
        m_viewer->Redraw();
}
