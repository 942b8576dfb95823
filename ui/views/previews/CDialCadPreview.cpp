/*
 * Wraps a CChildCadViewer in a modal window and turns the buttons, slider and mouse wheel into
 * calls on that viewer. The drawing and the full-screen flag are set between construction and
 * exec, because the first exec runs OnInitDialog, which reads both. OpenFullScreenPreview follows
 * that order for a viewer embedded elsewhere.
 */
#include "ui/views/previews/CDialCadPreview.h"

#include "ui/views/previews/PreviewFullScreen.h"
#include "ui/views/previews/PreviewZoom.h"
#include "core/model/drawing/CCadDrawing.h"
#include "ui/framework/OwnButtons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Returns the pointer it was given, so a widget can be created and tagged in one expression; id
// 1016 gives the object name "c1016".
template <typename W>
W* Named(W* w, int id)
{
    CContextDialog::SetControlId(w, id);
    w->setObjectName(QString("c%1").arg(id));
    return w;
}

}  // namespace

CDialCadPreview::CDialCadPreview(QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setWindowTitle("Preview");
    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    struct ButtonRow {
        int id;
        const char* text;
        const char* tip;
    };
    // The click handler tells the buttons apart by these ids. An id other than 1016 and 1017 zooms
    // out, so a new row needs its own branch.
    const ButtonRow rows[] = {{1016, "&F", "Zomm 1:1"}, {1017, "&E", "Zoom In"}, {1018, "&O", "Zoom Out"}};
    m_preview = Named(new CChildCadViewer(this), 1000);
    for (const ButtonRow& r : rows) {
        auto* b = Named(new CHoverButton(this), r.id);
        b->setText(r.text);
        b->SetToolTipText(r.tip);
        top->addWidget(b);
        // The id is captured by value because r refers to a local array that is gone by the time a
        // button is clicked.
        connect(b, &QPushButton::clicked, this, [this, id = r.id] {
            if (id == 1016)
                m_preview->ZoomExtents();
            else
                m_preview->ZoomByFactor(id == 1017 ? preview_zoom::kZoomIn : preview_zoom::kButtonZoomOut, false);
        });
    }
    top->addStretch(1);
    m_label = Named(new QLabel("Transparency :", this), 1023);
    m_slider = Named(new QSlider(Qt::Horizontal, this), 1154);
    top->addWidget(m_label);
    top->addWidget(m_slider);
    auto* exit = new QPushButton("Exit", this);
    exit->setObjectName("Exit");
    // QDialog makes its push buttons auto-default, which could let Enter close the window through
    // this one.
    exit->setAutoDefault(false);
    top->addWidget(exit);
    v->addLayout(top);
    v->addWidget(m_preview, 1);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The grey level follows the slider when it is let go.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { m_preview->SetRasterLevel(m_slider->value()); });
}

CDialCadPreview::~CDialCadPreview() = default;

int CDialCadPreview::exec()
{
    // OnInitDialog is public and may already have run; the flag keeps a later exec from resetting
    // the slider and the window position.
    if (!m_initialised)
        OnInitDialog();
    return CContextDialog::exec();
}

void CDialCadPreview::OnInitDialog()
{
    m_initialised = true;
    if (fullScreen) {
        if (const QScreen* s = QGuiApplication::primaryScreen()) {
            const QRect area = s->availableGeometry();
            // Leaves the margin on all four sides: an available area of 1920 x 1040 at (0, 0)
            // gives a window of 1900 x 1020 at (10, 10).
            setGeometry(area.left() + kWindowMargin, area.top() + kWindowMargin, area.width() - 2 * kWindowMargin,
                        area.height() - 2 * kWindowMargin);
        }
    }
    if (!m_preview->drawing)
        return;
    m_preview->allowFullScreen = 0;
    const bool raster = m_preview->drawing->rasterImage.has_value();
    m_label->setVisible(raster);
    m_slider->setVisible(raster);
    m_slider->setRange(0, 255);
    m_slider->setValue(kInitialLevel);
    m_slider->setTickPosition(QSlider::TicksBelow);
    // The starting level doubles as the tick interval, so a tick marks the level the slider opens
    // with.
    m_slider->setTickInterval(kInitialLevel);
    m_preview->rasterLevel = kInitialLevel;
}

void CDialCadPreview::wheelEvent(QWheelEvent* event)
{
    // The wheel works over the whole dialog, not just the viewer; the position is passed in screen
    // coordinates.
    m_preview->OnMouseWheel(0, event->angleDelta().y(), event->globalPosition().toPoint());
    event->accept();
}

// The dialog shares the viewer's drawing pointer instead of owning a drawing. exec blocks until
// the window closes, so the drawing must stay alive for that long.
void OpenFullScreenPreview(CChildCadViewer& viewer)
{
    CDialCadPreview dialog(&viewer);
    dialog.Preview().drawing = viewer.drawing;
    dialog.fullScreen = 1;
    dialog.exec();
}
