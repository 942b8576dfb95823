// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "core/settings/IniFilePath.h"

#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CDialGridBackground.h"
#include "ui/cam/CStacked3DPanel.h"
#include "ui/framework/CContextDialog.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Each id is both the control id and the object name suffix: 1310 becomes "ctl1310", the name
// Button() searches for.
constexpr int kFreeViewId = 1310;
constexpr int kTopId = 1307;
constexpr int kLeftId = 1308;
constexpr int kFrontId = 1309;
constexpr int kOrthoId = 2527;
constexpr int kWireframeId = 2528;

}  // namespace

// Builds the frame and the buttons only. The 3D window needs a separate call to CreateWindow3D(),
// and until that succeeds m_window stays null, so the handlers test it before use.
CStacked3DPanel::CStacked3DPanel(CDati3DView& scene, QWidget* parent) : QWidget(parent), m_scene(scene)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_frame = new QFrame(this);
    CContextDialog::SetControlId(m_frame, kFrameId);
    m_frame->setFrameShape(QFrame::StyledPanel);
    m_frame->setMinimumSize(200, 200);
    auto* frameLayout = new QVBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_frame, 1);
    auto* buttons = new QHBoxLayout;
    const struct {
        int id;
        const char* text;
        const char* tip;
        bool checkable;
    } items[] = {{kFreeViewId, "Free View", "Show angled view", true},
                 {kTopId, "XY - Top", "Show Upper view (XY Plane)", true},
                 {kLeftId, "XZ - Left", "Show Front View (XZ Plane)", true},
                 {kFrontId, "YZ - Front", "Show Side View (YZ Plane)", true},
                 {kOrthoId, "Orto", "Set/Reset Orthogonal View", true},
                 {kWireframeId, "Wireframe", "Set/Reset Wireframe View", true}};
    for (const auto& item : items) {
        auto* button = new QPushButton(QString::fromLatin1(item.text), this);
        CContextDialog::SetControlId(button, item.id);
        button->setObjectName(QString("ctl%1").arg(item.id));
        button->setToolTip(QString::fromLatin1(item.tip));
        button->setCheckable(item.checkable);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, id = item.id] { Press(id); });
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
    // setChecked() does not emit clicked(), so Press() does not run here. The matching view is set
    // by ViewFree() when the window is made.
    Button(kFreeViewId)->setChecked(true);
    // Each resize restarts this single-shot timer, so a drag costs one update at its end: resizes
    // at 0, 100 and 200 ms lead to a single UpdateSize() at about 450 ms.
    m_resizeTimer = new QTimer(this);
    m_resizeTimer->setSingleShot(true);
    m_resizeTimer->setInterval(kResizeDelayMs);
    connect(m_resizeTimer, &QTimer::timeout, this, [this] {
        if (m_window != nullptr) {
            m_window->UpdateSize(m_window->width(), m_window->height());
            m_window->Redraw();
        }
    });
}

CStacked3DPanel::~CStacked3DPanel() = default;

// Returns null for an id that has no button. Press() uses the result unchecked, so its ids must be
// ones created in the constructor.
QPushButton* CStacked3DPanel::Button(int id) const
{
    return findChild<QPushButton*>(QString("ctl%1").arg(id));
}

// May be called again: an existing window is kept and reported as success.
bool CStacked3DPanel::CreateWindow3D()
{
    if (m_window != nullptr)
        return true;
    if (!C3DPreviewWnd::Is3DAvailable())
        return false;
    m_window = new C3DPreviewWnd(&m_scene, m_frame);
    m_frame->layout()->addWidget(m_window);
    // The window's own colour is passed as the fallback. The casts only carry the 32-bit pattern
    // through the signed ini value, and the mask below then clears the top byte, so 0xFF112233
    // becomes 0x00112233.
    const uint32_t background = static_cast<uint32_t>(
        IniFilePath().IniReadInt(CDialGridBackground::kSection, CDialGridBackground::kBackgroundKey,
                                 static_cast<int32_t>(m_window->backgroundColor)));
    m_window->backgroundColor = background & 0x00FFFFFF;
    m_scene.Refresh();
    m_scene.UpdateCenter(true);
    m_window->InitDeviceObjects();
    m_window->RestoreDeviceObjects();
    m_window->ViewFree();
    // "Orto" can be pressed before there is a window. Press() keeps that state in m_orthogonal and
    // it takes effect here.
    m_window->SetOrthogonal(m_orthogonal);
    return true;
}

void CStacked3DPanel::Redraw()
{
    if (m_window == nullptr)
        return;
    m_window->RestoreDeviceObjects();
    m_window->Redraw();
}

void CStacked3DPanel::OnGridSettings()
{
    CDialGridBackground dialog(&m_scene, m_window, this);
    dialog.exec();
    Redraw();
}

void CStacked3DPanel::Press(int id)
{
    // A checkable button flips itself on a click, so clicking the current view would release it.
    // Setting all four states keeps exactly one view pressed, and setChecked() does not call back
    // into Press().
    const auto pressOnly = [this](int pressed) {
        for (int view : {kFreeViewId, kTopId, kLeftId, kFrontId})
            Button(view)->setChecked(view == pressed);
    };
    switch (id) {
    case kFreeViewId:
        pressOnly(id);
        m_scene.UpdateCenter(true);
        if (m_window)
            m_window->ViewFree();
        break;
    case kTopId:
    case kLeftId:
    case kFrontId:
        pressOnly(id);
        m_scene.UpdateCenter(false);
        if (m_window)
            m_window->ApplyPreset(id == kTopId    ? C3DPreviewWnd::ViewMode::Top
                                  : id == kLeftId ? C3DPreviewWnd::ViewMode::Left
                                                  : C3DPreviewWnd::ViewMode::Front,
                                  m_window->GetLockRotation());
        break;
    case kOrthoId:
        // By the time clicked() arrives the button has already toggled, so isChecked() is the new
        // state. It is stored even without a window.
        m_orthogonal = Button(id)->isChecked();
        if (m_window) {
            m_window->SetOrthogonal(m_orthogonal);
            Redraw();
        }
        break;
    case kWireframeId:
        if (m_window) {
            m_window->wireframe = Button(id)->isChecked();
            m_window->Redraw();
        }
        break;
    default: break;
    }
}

// Only restarts the timer. The timeout reads the window's size at that moment, so sizes passed
// through on the way are never applied.
void CStacked3DPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_window != nullptr)
        m_resizeTimer->start();
}
