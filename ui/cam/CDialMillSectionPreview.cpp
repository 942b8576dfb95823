#include "ui/cam/CDialMillSectionPreview.h"

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/MillingPaths.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numbers>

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

// The tool is drawn this long from its centre, away from the part's axis.
constexpr double kToolLength = 500.0;
// Segments of a quarter of the tool's round end.
constexpr int kToolSegments = 8;
// The axes reach this far beyond the stack's box.
constexpr double kAxisReach = 1.1;

void Rotate(std::vector<CPoint2D>& points, double a)
{
    const double c = std::cos(a), s = std::sin(a);
    for (CPoint2D& p : points)
        p = CPoint2D(p.x * c - p.y * s, p.x * s + p.y * c);
}

// The drawing fitted into the widget, y up.
class SectionView : public QWidget {
public:
    SectionView(const MillSectionDrawing& d, QWidget* parent) : QWidget(parent), m_d(d)
    {
        setMinimumSize(300, 300);
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, Qt::white);
        setPalette(p);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        const auto extend = [&](const std::vector<CPoint2D>& l) {
            for (const CPoint2D& p : l) {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minY = std::min(minY, p.y);
                maxY = std::max(maxY, p.y);
            }
        };
        for (const auto& l : m_d.outlines)
            extend(l);
        extend(m_d.path);
        for (const auto& l : m_d.axes)
            extend(l);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (minX <= maxX) {
            const double w = std::max(maxX - minX, 1e-6), h = std::max(maxY - minY, 1e-6);
            const double scale = 0.9 * std::min(width() / w, height() / h);
            const auto at = [&](const CPoint2D& p) {
                return QPointF((p.x - minX) * scale + 0.05 * width(),
                               height() - ((p.y - minY) * scale + 0.05 * height()));
            };
            const auto draw = [&](const std::vector<CPoint2D>& l, const QPen& pen, bool fill) {
                if (l.size() < 2)
                    return;
                QPainterPath path(at(l.front()));
                for (std::size_t i = 1; i < l.size(); ++i)
                    path.lineTo(at(l[i]));
                painter.setPen(pen);
                if (fill)
                    painter.fillPath(path, Qt::red);
                painter.drawPath(path);
            };
            for (const auto& l : m_d.outlines)
                draw(l, QPen(Qt::darkCyan), false);
            for (const auto& l : m_d.axes)
                draw(l, QPen(Qt::gray, 1, Qt::DashDotLine), false);
            draw(m_d.path, QPen(Qt::black, 3), false);
            draw(m_d.tool, QPen(Qt::red), true);
        }
        painter.setPen(Qt::blue);
        const QString text = QString::fromStdString(m_d.message + (m_d.message.empty() ? "" : "\n") + m_d.caption);
        painter.drawText(rect().adjusted(4, 4, -4, -4), Qt::AlignHCenter | Qt::AlignTop, text);
    }

private:
    const MillSectionDrawing& m_d;
};

}  // namespace

CDialMillSectionPreview::CDialMillSectionPreview(CMillingJob& job, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_job(job)
{
    setWindowTitle("Milling preview by single section");
    setSizeGripEnabled(true);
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
    m_view = named(new SectionView(m_drawing, this), kFrame);
    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    for (const auto& [id, text] : {std::pair{kShowPath, "Show Milling Path (thick black curve)"},
                                   std::pair{kShowSection, "Show Section region"}, std::pair{kShowAxis, "Show Axis"}}) {
        auto* box = named(new QCheckBox(QString::fromLatin1(text), this), id);
        box->setChecked(true);
        connect(box, &QCheckBox::toggled, this, [this] { Refresh(); });
        left->addWidget(box);
    }
    auto* fit = named(new QPushButton("Fit to Screen", this), kFit);
    auto* close = named(new QPushButton("Close", this), kClose);
    connect(fit, &QPushButton::clicked, this, [this] { m_view->update(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    left->addWidget(fit);
    left->addWidget(close);
    auto* grid = new QGridLayout;
    grid->addWidget(m_tool, 0, 0);
    grid->addWidget(m_view, 0, 1);
    grid->addWidget(m_section, 1, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 0);
    layout->addLayout(grid, 1);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, [this] {
        const bool any = !m_list->selectedItems().isEmpty();
        m_section->setEnabled(any);
        m_tool->setEnabled(any);
        if (!any) {
            m_section->setValue(0);
            m_tool->setValue(0);
        }
        Refresh();
    });
    connect(m_section, &QSlider::valueChanged, this, [this] { Refresh(); });
    connect(m_tool, &QSlider::valueChanged, this, [this] { Refresh(); });
}

void CDialMillSectionPreview::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    FillPartsList();
}

void CDialMillSectionPreview::FillPartsList()
{
    WaitCursorScope busy;
    const CStackedParts& stack = m_job.Stack();
    const QSignalBlocker quiet(m_list);
    m_list->clear();
    for (int i = 0; i < stack.GetSize(); ++i) {
        auto* item = new QTreeWidgetItem;
        item->setText(0, QString::fromStdString(stack.GetAt(i)->name));
        item->setData(0, Qt::UserRole, i);
        m_list->insertTopLevelItem(0, item);
    }
    if (m_list->topLevelItemCount() > 0) {
        m_list->setCurrentItem(m_list->topLevelItem(0));
        m_list->topLevelItem(0)->setSelected(true);
    }
    Refresh();
}

void CDialMillSectionPreview::Refresh()
{
    const CStackedParts& stack = m_job.Stack();
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Item(id))->isChecked(); };
    m_drawing = {};
    const QList<QTreeWidgetItem*> rows = m_list->selectedItems();
    const int p = rows.isEmpty() ? -1 : rows.front()->data(0, Qt::UserRole).toInt();
    if (p < 0) {
        m_drawing.message = "No part selected";
    } else {
        const CStackedPartEntry* e = stack.GetAt(p);
        const MillingEntryPaths* paths = m_job.GetEntryPaths(p);
        const int count = paths ? static_cast<int>(paths->paths.size()) : 0;
        if (p != m_lastPart) {
            const QSignalBlocker quiet(m_section);
            m_section->setRange(0, std::max(0, count - 1));
            m_section->setValue(0);
        }
        if (!e || !e->millingApply) {
            m_drawing.message = "Milling not applied to the selected part";
        } else if (count == 0) {
            m_drawing.message = "Still no milling path computed for the selected part";
        } else {
            const int s = m_section->value();
            const MillingPath* path = s >= 0 && s < count ? &paths->paths[static_cast<std::size_t>(s)] : nullptr;
            if (p != m_lastPart || s != m_lastSection) {
                m_sectionOutlines.clear();
                for (const MillingSliceOutline& o : paths->sectionOutlines)
                    if (o.slice == s)
                        m_sectionOutlines.push_back(o.ring);
                for (auto& ring : m_sectionOutlines)
                    if (!ring.empty())
                        ring.push_back(ring.front());
                m_sectionPath.clear();
                m_toolPositions.clear();
                if (path)
                    PathPointsToCurve(*path, m_sectionPath, m_toolPositions);
                const QSignalBlocker quiet(m_tool);
                m_tool->setRange(0, std::max(0, static_cast<int>(m_toolPositions.size()) - 1));
                m_tool->setValue(0);
            }
            if (checked(kShowSection))
                m_drawing.outlines = m_sectionOutlines;
            const int t = m_tool->value();
            m_drawing.caption =
                FormatText("Section N.%i of %i", {static_cast<long long>(s + 1), static_cast<long long>(count)});
            if (!stack.pathsValid)
                m_drawing.message = "Milling path only partially computed (Aborted by user or system problem)";
            if (checked(kShowPath))
                m_drawing.path = m_sectionPath;
            if (t >= 0 && t < static_cast<int>(m_toolPositions.size())) {
                const C3DPoint& at = m_toolPositions[static_cast<std::size_t>(t)];
                for (auto& l : m_drawing.outlines)
                    Rotate(l, -at.w);
                Rotate(m_drawing.path, -at.w);
                // The tool: its round end at the position, its shank away from the part's axis.
                const double r = stack.milling.ToolDiameterMM / 2.0;
                std::vector<CPoint2D>& tool = m_drawing.tool;
                for (int k = 0; k <= 2 * kToolSegments; ++k) {
                    const double a = std::numbers::pi / 2.0 + std::numbers::pi * k / (2 * kToolSegments);
                    tool.emplace_back(at.z + r * std::cos(a), at.y + r * std::sin(a));
                }
                tool.emplace_back(at.z + kToolLength, at.y - r);
                tool.emplace_back(at.z + kToolLength, at.y + r);
                tool.push_back(tool.front());
            }
            m_lastSection = s;
        }
    }
    m_lastPart = p;
    // Upright: the tool points up when milling from the top.
    const double turn = stack.milling.FromTop ? std::numbers::pi / 2.0 : -std::numbers::pi / 2.0;
    for (auto& l : m_drawing.outlines)
        Rotate(l, turn);
    Rotate(m_drawing.path, turn);
    Rotate(m_drawing.tool, turn);
    if (checked(kShowAxis)) {
        const C3DBox b = stack.GetExtents();
        m_drawing.axes.push_back({CPoint2D(kAxisReach * b.maxX, 0.0), CPoint2D(kAxisReach * b.minX, 0.0)});
        m_drawing.axes.push_back({CPoint2D(0.0, kAxisReach * b.maxY), CPoint2D(0.0, kAxisReach * b.minY)});
    }
    m_view->update();
}
