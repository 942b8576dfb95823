#pragma once
// Dialog 593, "3D Preview": a scene in a 3D window with the tree of its
// groups and objects (check boxes for visibility, selection highlights), the
// plan and free view buttons, full size, the camera and display switches, a
// transparency slider and the grid and background dialog. Without 3D (the
// switch on, or no OpenGL context) the dialog shows its controls and no view.

#include "ui/framework/CContextDialog.h"

#include <string>

class C3DPreviewWnd;
class CCheckTreeCtrl;
class CDati3DView;
class QCheckBox;
class QFrame;
class QPushButton;
class QSlider;
class QTimer;
class QTreeWidgetItem;

class CDial3DPreview : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 593;
    // Resizing waits this long before the window takes the new size.
    static constexpr int kResizeDelayMs = 250;

    explicit CDial3DPreview(QWidget* parent = nullptr);
    ~CDial3DPreview() override;

    // Set by the caller before the dialog runs; not owned.
    CDati3DView* scene = nullptr;
    bool mirror = false;
    bool mirroredZ = false;

    // Null while 3D is off.
    C3DPreviewWnd* Window() const { return m_window; }
    QPushButton* Button(int id) const;
    QCheckBox* Check(int id) const;
    QSlider* TransparencySlider() const { return m_slider; }
    CCheckTreeCtrl* Tree() const { return m_tree; }

    void OnGridSettings();

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FillTree();
    void ApplyTree();
    void OnTreeSelection();
    void RedrawWithAlpha();

    C3DPreviewWnd* m_window = nullptr;
    QFrame* m_frame = nullptr;
    CCheckTreeCtrl* m_tree = nullptr;
    QSlider* m_slider = nullptr;
    QTimer* m_resizeTimer = nullptr;
    int m_lastGroup = -1;
    std::string m_lastName;
};
