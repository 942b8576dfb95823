#pragma once
// The 3D preview panel of the stack dialogs: the view over the frame 1018 and
// its buttons "Free View" (1310), "XY - Top" (1307), "XZ - Left" (1308), "YZ -
// Front" (1309), "Orto" (2527) and "Wireframe" (2528). The window takes a new
// size only when the size has stayed put for a moment. Without 3D (the switch
// on, or no OpenGL context) the buttons stay and the frame is empty.

#include <QWidget>

class C3DPreviewWnd;
class CDati3DView;
class QFrame;
class QPushButton;
class QTimer;

class CStacked3DPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFrameId = 1018;
    static constexpr int kResizeDelayMs = 250;

    CStacked3DPanel(CDati3DView& scene, QWidget* parent);
    ~CStacked3DPanel() override;

    // Makes the 3D window; false (and none) without 3D.
    bool CreateWindow3D();
    C3DPreviewWnd* Window() const { return m_window; }
    QPushButton* Button(int id) const;
    // The scene changed: the window's data again, and a frame.
    void Redraw();
    void OnGridSettings();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Press(int id);

    CDati3DView& m_scene;
    QFrame* m_frame = nullptr;
    C3DPreviewWnd* m_window = nullptr;
    QTimer* m_resizeTimer = nullptr;
    bool m_orthogonal = false;
};
