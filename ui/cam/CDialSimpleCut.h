#pragma once
// "Simple cut" (566): the parts of one foam block turned into a hot-wire cut.
// The user sets kerf, placement, home, spacing, scale, directions and the
// path mode, creates the path, drags start points in the preview (with undo),
// and writes the path to files or hands it to a controller. The work is done
// by CSimpleCutLogic; every control's object name is "ctl" + its number.

#include "ui/framework/CContextDialog.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class CCadDrawing;
class CSimpleCutLogic;
class CChildCadViewer2;
class CEditLength;
class CEditRealPositive;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

class CDialSimpleCut : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 566;

    explicit CDialSimpleCut(QWidget* parent = nullptr);
    ~CDialSimpleCut() override;

    // Before the dialog runs: the caller's drawing of the parts (not owned).
    void SetSourceDrawing(CCadDrawing* source);

    CSimpleCutLogic& Logic() { return *m_logic; }
    CChildCadViewer2* Preview() const { return m_preview; }
    // The two popups of the command menus ("Export", "Customize").
    QMenu* ExportMenu() const { return m_exportMenu; }
    QMenu* CustomizeMenu() const { return m_customizeMenu; }

    // Where the G-code for the selected application goes (empty: cancelled);
    // by default the reporter's save dialog.
    std::function<std::string(const std::string& proposed, const std::string& filter)> chooseSaveFile;
    // Starts the outside program with a written file; by default the
    // controller starters.
    std::function<void(const std::filesystem::path& file, int application)> runApplication;

    // The control values into the logic (settings written) and back.
    void ReadControls();
    void FillControls();
    void UpdateControls();

    void OnCreatePath();
    void OnEditMode();
    void OnMarkerDragged();
    void OnUndo();
    void OnRedo();
    void OnWriteApplicationFile();
    void OnRunApplication();
    void OnSettings();
    void OnGridCut();

    // The cancel command: asks before losing an edited path.
    void reject() override;

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void ShowPreview(bool fit);
    void RefreshHome();

    std::unique_ptr<CSimpleCutLogic> m_logic;
    int m_savedVertexIndexes = 0;
    CChildCadViewer2* m_preview = nullptr;
    QCheckBox* m_applyKerf = nullptr;
    CEditLength* m_kerf = nullptr;
    CEditLength* m_offsetX = nullptr;
    CEditLength* m_offsetY = nullptr;
    CEditLength* m_homeX = nullptr;
    CEditLength* m_homeY = nullptr;
    CEditRealPositive* m_displacementX = nullptr;
    CEditRealPositive* m_displacementY = nullptr;
    CEditRealPositive* m_scale = nullptr;
    QCheckBox* m_outerClockwise = nullptr;
    QCheckBox* m_islandsClockwise = nullptr;
    QCheckBox* m_optimised = nullptr;
    QCheckBox* m_editMode = nullptr;
    QComboBox* m_applyTo = nullptr;
    QComboBox* m_pathType = nullptr;
    QComboBox* m_application = nullptr;
    QLabel* m_blockSize = nullptr;
    QMenu* m_exportMenu = nullptr;
    QMenu* m_customizeMenu = nullptr;
};
