#pragma once
// The placing controls shared by the Boolean and the placing dialogs (one
// solid or several files): absolute position and angles with their "<-Set"
// buttons, the reset button, the move and turn rows of six step buttons
// with their step edits, the scale factors, the uniform and "apply before"
// switches, Undo and Redo. Every press reads the edits into the placing's
// controls, lets the placing change its transform(s), then shows the
// placing again and tells the owner.

#include "mesh/tools/CStlPlacement.h"

#include <QWidget>

#include <array>
#include <functional>

class CEditLength;
class CEditReal;
class QCheckBox;
class QPushButton;

class CStlPlacementPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr std::array<int, 3> kPositionEditIds = {1323, 1325, 1327};
    static constexpr std::array<int, 3> kPositionSetIds = {1324, 1326, 1328};
    static constexpr std::array<int, 3> kAngleEditIds = {1329, 1331, 1333};
    static constexpr std::array<int, 3> kAngleSetIds = {1330, 1332, 1334};
    static constexpr int kResetId = 1336;
    // The first button of each row ("<<<"); the row's step edit sits in the
    // middle of its seven numbers.
    static constexpr std::array<int, 3> kMoveRowIds = {1337, 1343, 1350};
    static constexpr std::array<int, 3> kTurnRowIds = {1357, 1364, 1371};
    static constexpr std::array<int, 3> kScaleEditIds = {1378, 1379, 1380};
    static constexpr std::array<int, 3> kScaleSetIds = {1385, 1387, 1388};
    static constexpr int kUniformId = 1381;
    static constexpr int kScaleBeforeId = 1382;
    static constexpr int kMoveBeforeId = 1384;
    static constexpr int kUndoId = 1449;
    static constexpr int kRedoId = 1026;

    // The id of a row's button for step, or of its step edit (the middle one).
    static int RowButtonId(int rowId, StlStep step);
    static int RowEditId(int rowId) { return rowId + 3; }

    // changed runs after every change of the transform, undo and redo included.
    CStlPlacementPanel(IStlPlacing& placing, const std::string& unitAbbrev, std::function<void()> changed,
                       QWidget* parent, const char* resetText = "Reset all to origin");

    // The placing's position, angles, steps and factors into the edits.
    void ShowPlacing();
    // Enables Undo, Redo and the Y and Z factors as the placing allows.
    void UpdateButtons();
    // The placing's controls from the edits and switches (steps, factors, switches).
    void ReadControls();

private:
    void Act(const std::function<void()>& change);
    void MirrorUniformScale();

    IStlPlacing& m_placing;
    std::function<void()> m_changed;
    std::array<CEditLength*, 3> m_position{};
    std::array<CEditReal*, 3> m_angle{};
    std::array<CEditLength*, 3> m_moveStep{};
    std::array<CEditReal*, 3> m_turnStep{};
    std::array<CEditReal*, 3> m_scale{};
    QCheckBox* m_uniform = nullptr;
    QCheckBox* m_scaleBefore = nullptr;
    QCheckBox* m_moveBefore = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
};
