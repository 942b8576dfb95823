#pragma once
// The side panel of the dialogs that show a 3D scene: the tree of the scene's
// groups and objects on top, the dialog's buttons, check boxes and slider below
// it in the order they are added, and the frame that takes the 3D window beside
// them. Each dialog adds its own controls and connects them; the builder only
// makes and places them.

#include "ui/cam/C3DPreviewWnd.h"

#include <functional>
#include <span>

class CCheckTreeCtrl;
class CContextDialog;
class QCheckBox;
class QFrame;
class QGridLayout;
class QPushButton;
class QSlider;
class QVBoxLayout;

class CScenePanelBuilder {
public:
    struct ViewButton {
        int id;
        const char* text;
        C3DPreviewWnd::ViewMode mode;
    };
    // How the view buttons fill their grid: down columns of `lineLength` rows,
    // or along rows of `lineLength` columns.
    enum class Fill { ByColumns, ByRows };

    explicit CScenePanelBuilder(CContextDialog& dialog);

    // The panel's layout, for controls of the dialog's own kind.
    QVBoxLayout& Side() { return *m_side; }

    // The object tree, taking the panel's spare height.
    CCheckTreeCtrl* AddTree(int id);
    // A grid of view buttons; each click calls `clicked` with its button's mode.
    QGridLayout* AddViewButtons(std::span<const ViewButton> buttons, Fill fill, int lineLength,
                                const std::function<void(C3DPreviewWnd::ViewMode)>& clicked);
    QPushButton* AddButton(int id, const char* text);
    QCheckBox* AddCheck(int id, const char* text);
    // A horizontal slider from 0 to `maximum`.
    QSlider* AddSlider(int id, int maximum);

    // Puts the panel and, beside it, the frame of the 3D window into the
    // dialog; the frame takes the spare width. Call once, after the panel's controls.
    QFrame* Finish(int frameId);

private:
    CContextDialog& m_dialog;
    QVBoxLayout* m_side;
};
