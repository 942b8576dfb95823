#pragma once
// "Grid cut" (576): many copies of one part's path in a grid of columns and
// rows over the foam block. The work is done by CGridCutLogic; the caller
// fills its part, path, kerf and dwell points before the dialog is shown.

#include "ui/cam/CBlockCutDialog.h"

#include <memory>

class CEditIntPositive;
class CEditLength;
class QCheckBox;
class QLabel;

class CGridCutLogic;
extern template class CCutDialogFor<CGridCutLogic, CBlockCutDialog>;

class CDialGridCut : public CCutDialogFor<CGridCutLogic, CBlockCutDialog> {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 576;

    explicit CDialGridCut(QWidget* parent = nullptr);
    ~CDialGridCut() override;

    void ReadControls() override;
    void FillControls() override;
    void UpdateControls() override;

    void OnCreatePath();
    void OnShowArrows();

protected:
    void AfterAdvancedSettings() override;
    void OnInitDialog() override;

private:
    void ShowPathFigures() override;

    CEditLength* m_blockWidth = nullptr;
    CEditLength* m_blockHeight = nullptr;
    CEditLength* m_offsetX = nullptr;
    CEditLength* m_offsetY = nullptr;
    CEditIntPositive* m_columns = nullptr;
    CEditIntPositive* m_rows = nullptr;
    CEditLength* m_columnSpace = nullptr;
    CEditLength* m_rowSpace = nullptr;
    CEditLength* m_safe = nullptr;
    QCheckBox* m_backToHome = nullptr;
    QCheckBox* m_applyFast = nullptr;
    QCheckBox* m_showArrows = nullptr;
    QLabel* m_gridHeight = nullptr;
    QLabel* m_gridWidth = nullptr;
};
