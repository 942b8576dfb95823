#pragma once
// "Tapered Part management" (552): one tapered part with its left (reference)
// and right sides, their islands in order, their synchro points, their
// moves, turns and scales, and the distance between the sides. The preview
// shows the active side over the other one; clicks in it move a contour's
// start or add and delete synchro points. The work is done by
// CTaperedPartEditor; every control's object name is "ctl" + its number.

#include "ui/framework/CContextDialog.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CCadDrawing;
class CDati3DView;
class CChildCadViewer4;
class CEditReal;
class CTaperedPart;
class CTaperedPartEditor;
class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTreeWidget;
enum class TaperedSide;

class CDialTaperedPart : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 552;
    // The status font's default height; the status line shows it 1.3 times.
    static constexpr int kStatusFontHeight = 14;

    explicit CDialTaperedPart(QWidget* parent = nullptr);
    ~CDialTaperedPart() override;

    // The caller fills these before exec.
    CTaperedPart& Part();
    void SetFilePath(const std::filesystem::path& path);
    // A caller that takes the part back after OK: "Exit" reads "Cancel" and OK shows.
    void SetReturnToCaller(bool on);
    // For a part just made from two contours: whether the offset between them stays.
    void SetKeepOffset(std::optional<bool> keep) { m_keepOffset = keep; }
    // What "Cut " opens on the part's file (the cutting project wizard, which
    // reaches this dialog through the archive); without it "Cut " is hidden.
    std::function<void(QWidget* parent, const std::vector<std::filesystem::path>& parts)> cutParts;

    CTaperedPartEditor& Editor() { return *m_editor; }
    CChildCadViewer4* Preview() const { return m_preview; }
    QLabel* StatusLine() const { return m_status; }

    void UpdateStatus();
    void UpdateButtons();
    void RedrawPreview();

    void reject() override;

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SideControls {
        QTreeWidget* islands = nullptr;
        QPushButton* up = nullptr;
        QPushButton* down = nullptr;
        QPushButton* remove = nullptr;
        QPushButton* clearSynchro = nullptr;
        CEditReal* moveX = nullptr;
        CEditReal* moveY = nullptr;
        CEditReal* rotation = nullptr;
        CEditReal* scale = nullptr;
    };
    QWidget* BuildSide(TaperedSide side, int firstId);
    SideControls& Controls(TaperedSide side);
    TaperedSide ActiveSide() const;
    void FillIslandList(TaperedSide side);
    int SelectedIsland(TaperedSide side) const;
    // Redraw, repaint; status when asked; buttons.
    void AfterChange(bool status);
    void OnIslandCommand(TaperedSide side, int command);
    void OnTransform(TaperedSide side, int command);
    void OnUndoRedo(bool redo);
    void OnAutoSynchro();
    void OnPicked();
    void OnMouseAction();
    void OnSidesDistance();
    void CutPart();

    std::unique_ptr<CTaperedPartEditor> m_editor;
    std::unique_ptr<CCadDrawing> m_drawing;
    std::optional<bool> m_keepOffset;
    CChildCadViewer4* m_preview = nullptr;
    SideControls m_left;
    SideControls m_right;
    QRadioButton* m_activeLeft = nullptr;
    QRadioButton* m_activeRight = nullptr;
    QRadioButton* m_mouse[4] = {};
    QCheckBox* m_showVertices = nullptr;
    QCheckBox* m_showBoth = nullptr;
    QCheckBox* m_showNames = nullptr;
    QCheckBox* m_showLabels = nullptr;
    QCheckBox* m_showLines = nullptr;
    QCheckBox* m_showArrows = nullptr;
    CEditReal* m_distance = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_swap = nullptr;
    QPushButton* m_auto = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_saveAs = nullptr;
    QPushButton* m_cut = nullptr;
    QPushButton* m_preview3D = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_exit = nullptr;
};

// Dialog 593 on a scene that build fills; nothing when it fails.
void ShowTaperedScene(QWidget* parent, const std::function<bool(CDati3DView&)>& build);
