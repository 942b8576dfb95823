#pragma once
// "Simple cut" (566): the parts of one foam block turned into a hot-wire cut.
// The user sets kerf, placement, home, spacing, scale, directions and the
// path mode, creates the path, drags start points in the preview (with undo),
// and writes the path to files or hands it to a controller. The work is done
// by CSimpleCutLogic; every control's object name is "ctl" + its number.

#include "ui/cam/CCutDialogBase.h"

#include <memory>

class CCadDrawing;

class CSimpleCutLogic;
extern template class CCutDialogFor<CSimpleCutLogic>;

class CDialSimpleCut : public CCutDialogFor<CSimpleCutLogic> {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 566;

    explicit CDialSimpleCut(QWidget* parent = nullptr);
    ~CDialSimpleCut() override;

    // Before the dialog runs: the caller's drawing of the parts (not owned).
    void SetSourceDrawing(CCadDrawing* source);

    // The control values into the logic (settings written) and back.
    void ReadControls() override;
    void FillControls();
    void UpdateControls();

    void OnCreatePath();
    void OnEditMode();
    void OnMarkerDragged();
    void OnUndo();
    void OnRedo();
    void OnSettings();
    void OnGridCut();

    // The cancel command: asks before losing an edited path.
    void reject() override;

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void ShowPreview(bool fit);
    void RefreshHome();

    SimpleCutControls m_controls;
};
