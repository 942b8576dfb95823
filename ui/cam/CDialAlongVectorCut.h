#pragma once
// "Along vector cut" (571): the wire follows one line, the profile the caller
// passes, instead of the contours of parts. The user sets kerf, placement,
// home legs, scale and direction, creates the path and writes it to files or
// hands it to a controller. The work is done by CAlongVectorCutLogic; every
// control's object name is "ctl" + its number.

#include "ui/cam/CCutDialogBase.h"

#include <memory>

class CCurve;
class QCheckBox;
class QLabel;

class CAlongVectorCutLogic;
extern template class CCutDialogFor<CAlongVectorCutLogic>;

class CDialAlongVectorCut : public CCutDialogFor<CAlongVectorCutLogic> {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 571;

    explicit CDialAlongVectorCut(QWidget* parent = nullptr);
    ~CDialAlongVectorCut() override;

    // Before the dialog runs: the caller's profile (not owned).
    void SetSource(const CCurve* source);

    void ReadControls() override;
    void FillControls();
    void UpdateControls();
    void OnCreatePath();

protected:
    void OnInitDialog() override;

private:
    void BuildControls();
    void ShowPreview(bool fit);

    CutPlacementEdits m_placement;
    QCheckBox* m_applyHome = nullptr;
    QCheckBox* m_invert = nullptr;
    QLabel* m_blockSize = nullptr;
};
