#pragma once
// The six view buttons under the 3D preview of the STL part dialogs: the
// camera presets "Free View", "XY - Top", "XZ - Left" and "YZ - Front" (one
// of them pressed at a time) and the two-state "Orto" and "Wireframe". The
// dialogs that hold them hand over their 3D window (none while 3D is off:
// the buttons then only keep their states). Object names "ctl" + id.

#include <QObject>

#include <array>
#include <functional>

class C3DPreviewWnd;
class CDati3DView;
class QHBoxLayout;
class QPushButton;
class QWidget;

class CStlViewButtons : public QObject {
    Q_OBJECT
public:
    enum Id { kFree = 1310, kTop = 1307, kLeft = 1308, kFront = 1309, kOrtho = 2527, kWireframe = 2528 };

    // The buttons are made children of parent and laid out in one row.
    CStlViewButtons(QWidget* parent, CDati3DView& scene);

    QHBoxLayout* Row() const { return m_row; }
    QPushButton* Button(int id) const;
    void SetWindow(C3DPreviewWnd* window) { m_window = window; }

    // A camera preset: the scene's centre updated (shifted only for the free
    // view), the preset set with the rotation unlocked, its button pressed.
    void Select(int id);
    // "Orto" and "Wireframe" as a click on them leaves them.
    void SetOrthogonal(bool on);
    void SetWireframe(bool on);
    bool IsOrthogonal() const;
    bool IsWireframe() const;

    // Run after the projection changed and before the window draws (the
    // dialogs recolour their plane objects there).
    std::function<void()> afterOrthogonal;

private:
    void Render();

    CDati3DView& m_scene;
    C3DPreviewWnd* m_window = nullptr;
    QHBoxLayout* m_row = nullptr;
    std::array<QPushButton*, 6> m_buttons{};
};
