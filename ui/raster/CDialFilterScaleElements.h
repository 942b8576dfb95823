#pragma once
// The dialog that filters imported vector elements before they become parts
// or a path: the offered elements in a list and a large preview; delete one,
// keep only one, restore all, fix a scale factor by typing the wanted width
// or height of one element, or stop and fix the elements by hand. On OK the
// importer takes the kept elements, scaled, and the answers.

#include "ui/framework/CContextDialog.h"
#include "ui/raster/FilterScaleElements.h"

class CChildCadViewer3;
class CEditLengthPositive;
class CQVKCurves;
class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;

class CDialFilterScaleElements : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 578;

    // wholeFile (everything the file held) and candidates stay the caller's.
    CDialFilterScaleElements(CQVKCurves* wholeFile, CQVKCurves* candidates, FilterScaleMode mode, bool exactlyOne,
                             QWidget* parent = nullptr);
    ~CDialFilterScaleElements() override;

    // Rejected at once when parts were asked for and none could be built.
    int exec() override;

    // After OK: the kept elements scaled about the origin (the caller copies
    // them), whether the user chose to fix them by hand, the factor of the
    // last rescale (1 when none) and the "don't show again" box.
    CQVKCurves* GetScaledElements() { return m_logic.GetScaledElements(); }
    bool ManualFix() const { return m_manualFix; }
    double ScaleFactor() const { return m_logic.scaleFactor; }
    bool DontShowAgain() const;
    bool LoadFailed() const { return m_loadFailed; }

    CFilterScaleElementsLogic& Logic() { return m_logic; }
    CChildCadViewer3* Preview() const { return m_preview; }
    QListWidget* List() const { return m_list; }
    QPushButton* DeleteButton() const { return m_delete; }
    QPushButton* KeepButton() const { return m_keep; }
    QPushButton* RestoreButton() const { return m_restore; }
    QPushButton* RescaleWidthButton() const { return m_rescaleWidth; }
    QPushButton* RescaleHeightButton() const { return m_rescaleHeight; }
    QPushButton* ManualFixButton() const { return m_manualFixButton; }
    QPushButton* FitButton() const { return m_fit; }
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* CancelButton() const { return m_cancel; }
    CEditLengthPositive* WidthEdit() const { return m_width; }
    CEditLengthPositive* HeightEdit() const { return m_height; }
    QCheckBox* DontShowCheck() const { return m_dontShow; }
    QCheckBox* VerticesCheck() const { return m_vertices; }
    QCheckBox* WholeFileCheck() const { return m_wholeFile; }
    QLabel* Hint() const { return m_hint; }
    QLabel* ImportHint() const { return m_importHint; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Reload();
    void FillList();
    void OnListSelection();
    void UpdateButtons();
    void ShowSizes();
    void OnPreviewClick();
    int32_t SelectedId() const;
    void DeleteSelected();
    void KeepSelected();
    void Rescale(bool byWidth);
    void Refit();

    CFilterScaleElementsLogic m_logic;
    bool m_loadFailed = false;
    bool m_manualFix = false;
    CChildCadViewer3* m_preview = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_keep = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_rescaleWidth = nullptr;
    QPushButton* m_rescaleHeight = nullptr;
    QPushButton* m_manualFixButton = nullptr;
    QPushButton* m_fit = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    CEditLengthPositive* m_width = nullptr;
    CEditLengthPositive* m_height = nullptr;
    QCheckBox* m_dontShow = nullptr;
    QCheckBox* m_vertices = nullptr;
    QCheckBox* m_wholeFile = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_importHint = nullptr;
};
