#pragma once
// "Sum new Polyline(s) to the actual one" (586): inside a height range of a
// TwistRot generator curve, the horizontal offsets of another polyline (read
// from a file, drawn, or a wave of a few settings) are added to the curve.
// Every sum shows at once in the preview and can be undone; OK hands the
// curve back, Cancel drops the sums (asking once there are some). The work
// is done by CPolylineSumSession; every control's object name is "ctl" + its number.

#include "ui/framework/CContextDialog.h"

#include <memory>

class CCadDrawing;
class CChildCadViewer2;
class CCurve;
class CEditIntPositive;
class CEditLengthPositive;
class CEditRealPositive;
class CPolylineSumSession;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

class CDialSumPolylines : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 586;

    // samples: the number of section levels of the part.
    explicit CDialSumPolylines(int samples, QWidget* parent = nullptr);
    ~CDialSumPolylines() override;

    // The caller copies its curve in before exec and takes it back after OK.
    void SetCurve(const CCurve& curve);
    CCurve& Curve();
    CPolylineSumSession& Session() { return *m_session; }
    CChildCadViewer2* Preview() const { return m_preview; }

    void reject() override;

protected:
    void OnInitDialog() override;

private:
    void ReadControls();
    void WriteControls();
    void UpdateButtons();
    void RedrawPreview(bool zoom);
    void AfterSum(bool changed);
    void OnSumFromFile();
    void OnDraw();
    void OnSumWave();
    void OnUndoRedo(bool redo);

    std::unique_ptr<CPolylineSumSession> m_session;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer2* m_preview = nullptr;
    CEditLengthPositive* m_bottom = nullptr;
    CEditLengthPositive* m_top = nullptr;
    CEditIntPositive* m_halfWaves = nullptr;
    CEditRealPositive* m_factor = nullptr;
    CEditIntPositive* m_facets = nullptr;
    QLabel* m_facetsLabel = nullptr;
    QComboBox* m_shape = nullptr;
    QCheckBox* m_positive = nullptr;
    QCheckBox* m_invert = nullptr;
    QPushButton* m_undo = nullptr;
    QPushButton* m_redo = nullptr;
};
