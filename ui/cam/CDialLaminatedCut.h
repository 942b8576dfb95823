/*
 * Plugs CLaminatedCutLogic into the shared block-cut dialog through CCutDialogFor and keeps
 * pointers to the option controls. The base dialogs drive it through the overridden virtuals.
 * Horizontal and vertical cuts have matching sets of controls, the vertical set with one box more,
 * so a change to one direction usually needs its twin in the other.
 */
#pragma once
// "Laminated cut" (575): a foam block sliced into sheets by horizontal and
// vertical cuts. It takes no input; the work is done by CLaminatedCutLogic.

#include "ui/cam/CBlockCutDialog.h"

#include <memory>

class CEditIntPositive;
class CEditLength;
class QCheckBox;
class QRadioButton;

class CLaminatedCutLogic;
// Including this header does not instantiate the template's non-inline members. One source file
// must hold the explicit instantiation, or the program does not link.
extern template class CCutDialogFor<CLaminatedCutLogic, CBlockCutDialog>;

class CDialLaminatedCut : public CCutDialogFor<CLaminatedCutLogic, CBlockCutDialog> {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 575;

    explicit CDialLaminatedCut(QWidget* parent = nullptr);
    ~CDialLaminatedCut() override;

    void ReadControls() override;
    void FillControls() override;
    void UpdateControls() override;

    void OnCreatePath();

protected:
    void AfterAdvancedSettings() override;
    void OnInitDialog() override;

private:
    // These pointers are null until the controls exist, so nothing may dereference them earlier.
    QCheckBox* m_applyKerf = nullptr;
    CEditLength* m_kerf = nullptr;
    CEditLength* m_blockWidth = nullptr;
    CEditLength* m_blockHeight = nullptr;
    CEditLength* m_offsetX = nullptr;
    CEditLength* m_offsetY = nullptr;
    QRadioButton* m_homeLeft = nullptr;
    QRadioButton* m_homeRight = nullptr;
    QCheckBox* m_backToHome = nullptr;
    QRadioButton* m_horizontalFirst = nullptr;
    QRadioButton* m_verticalFirst = nullptr;
    QCheckBox* m_horApply = nullptr;
    QCheckBox* m_horCutAwayFirst = nullptr;
    QCheckBox* m_horLimit = nullptr;
    CEditLength* m_horThickness = nullptr;
    CEditIntPositive* m_horLimitNumber = nullptr;
    CEditLength* m_horCutAway = nullptr;
    CEditLength* m_horSafeGround = nullptr;
    QCheckBox* m_vertApply = nullptr;
    QCheckBox* m_vertCutAwayFirst = nullptr;
    QCheckBox* m_vertLimit = nullptr;
    CEditLength* m_vertThickness = nullptr;
    CEditIntPositive* m_vertLimitNumber = nullptr;
    CEditLength* m_vertCutAway = nullptr;
    CEditLength* m_vertSafeGround = nullptr;
    QCheckBox* m_vertAvoidXMoves = nullptr;
    CEditLength* m_safe = nullptr;
};
