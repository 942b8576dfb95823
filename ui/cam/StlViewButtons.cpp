/*
 * Builds a row of checkable buttons from one table and turns a click, or a call from the owning
 * dialog, into camera, projection and wireframe settings on a 3D window. The buttons themselves
 * hold the orthogonal and wireframe states, so asking for a state reads the button. The window
 * arrives later through SetWindow and may stay null, which is why the setters mark the buttons
 * first and then stop if there is nothing to draw on. SetWindow does not pass on states chosen
 * earlier; that is up to the caller.
 */
#include "ui/cam/StlViewButtons.h"

#include "mesh/CDati3DView.h"
#include "platform/base/StringTable.h"

#include "ui/cam/C3DPreviewWnd.h"
#include "ui/cam/CutDialogParts.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {

// tip is shown when the string table has no text under tipId.
struct ButtonText {
    int id;
    const char* caption;
    int tipId;
    const char* tip;
};

// In their row, with their tool tips.
constexpr std::array<ButtonText, 6> kButtons{{
    {CStlViewButtons::kFree, "Free View", 64730, "Show angled view"},
    {CStlViewButtons::kTop, "XY - Top", 64727, "Show Upper view (XY Plane)"},
    {CStlViewButtons::kLeft, "XZ - Left", 64728, "Show Front View (XZ Plane)"},
    {CStlViewButtons::kFront, "YZ - Front", 64729, "Show Side View (YZ Plane)"},
    {CStlViewButtons::kOrtho, "Orto", 64731, "Set/Reset Orthogonal View"},
    {CStlViewButtons::kWireframe, "Wireframe", 64732, "Set/Reset Wireframe View"},
}};
// These positions index kButtons and m_buttons alike, so the table must keep its four presets
// first, then kOrtho and kWireframe.
constexpr int kPresets = 4;
constexpr std::size_t kOrthoIndex = 4;
constexpr std::size_t kWireframeIndex = 5;

QString TextOf(int id, const char* fallback)
{
    const std::string text = GetStringText(id);
    return text.empty() ? QString::fromUtf8(fallback) : QString::fromStdString(text);
}

}  // namespace

CStlViewButtons::CStlViewButtons(QWidget* parent, CDati3DView& scene) : QObject(parent), m_scene(scene)
{
    m_row = new QHBoxLayout;
    for (std::size_t i = 0; i < kButtons.size(); ++i) {
        const ButtonText& b = kButtons[i];
        QPushButton* button = NamedCutControl(new QPushButton(QObject::tr(b.caption), parent), b.id);
        button->setCheckable(true);
        button->setToolTip(TextOf(b.tipId, b.tip));
        m_row->addWidget(button);
        m_buttons[i] = button;
    }
    m_row->addStretch(1);
    m_buttons[0]->setChecked(true);
    for (int i = 0; i < kPresets; ++i) {
        const int id = kButtons[static_cast<std::size_t>(i)].id;
        // Qt toggles a checkable button before clicked arrives, so a click on the pressed preset
        // releases it; Select presses it again.
        connect(m_buttons[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, id] { Select(id); });
    }
    connect(m_buttons[kOrthoIndex], &QPushButton::clicked, this, [this](bool on) { SetOrthogonal(on); });
    connect(m_buttons[kWireframeIndex], &QPushButton::clicked, this, [this](bool on) { SetWireframe(on); });
}

QPushButton* CStlViewButtons::Button(int id) const
{
    for (std::size_t i = 0; i < kButtons.size(); ++i)
        if (kButtons[i].id == id)
            return m_buttons[i];
    return nullptr;
}

void CStlViewButtons::Select(int id)
{
    // An id that is no preset releases all four buttons and falls to the free view below, without
    // the shifted centre.
    for (int i = 0; i < kPresets; ++i)
        m_buttons[static_cast<std::size_t>(i)]->setChecked(kButtons[static_cast<std::size_t>(i)].id == id);
    if (m_window == nullptr)
        return;
    m_scene.UpdateCenter(id == kFree);
    m_window->SetLockRotation(false);
    switch (id) {
    case kTop: m_window->ViewTop(false); break;
    case kLeft: m_window->ViewLeft(false); break;
    case kFront: m_window->ViewFront(false); break;
    default: m_window->ViewFree(); break;
    }
    Render();
}

void CStlViewButtons::SetOrthogonal(bool on)
{
    // setChecked does not emit clicked, so this does not call itself again through the connection.
    m_buttons[kOrthoIndex]->setChecked(on);
    if (m_window == nullptr)
        return;
    m_window->SetOrthogonal(on);
    m_window->RestoreDeviceObjects();
    if (afterOrthogonal)
        afterOrthogonal();
    Render();
}

void CStlViewButtons::SetWireframe(bool on)
{
    m_buttons[kWireframeIndex]->setChecked(on);
    if (m_window == nullptr)
        return;
    m_window->wireframe = on;
    Render();
}

bool CStlViewButtons::IsOrthogonal() const
{
    return m_buttons[kOrthoIndex]->isChecked();
}

bool CStlViewButtons::IsWireframe() const
{
    return m_buttons[kWireframeIndex]->isChecked();
}

void CStlViewButtons::Render()
{
    if (m_window != nullptr)
        m_window->update();
}
