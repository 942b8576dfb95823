#pragma once
// "Tangential cut" (574): a cutter held tangent to its path by a rotary axis.
// The path is an elliptical arc (or a whole ellipse) from two radii and two
// angles, or a polyline loaded from a file; the preview shows it on the foam
// block with the two curves its arms sweep, and "Create GCode" writes the
// tangential G-code file. The work is done by CTangentialCutLogic; every
// control's object name is "ctl" + its number.

#include "ui/cam/CCutDialogBase.h"

#include <memory>

class CTangentialCutLogic;
class CColorLinkStatic;
class CEditLength;
class CEditLengthPositive;
class CEditReal;
class QLabel;
class QPushButton;

class CDialTangentialCut : public CCutDialogBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 574;

    explicit CDialTangentialCut(QWidget* parent = nullptr);
    ~CDialTangentialCut() override;

    CTangentialCutLogic& Logic() { return *m_logic; }

    void ReadControls() override;
    void FillControls();
    void UpdateControls();

    void OnMakeEllipticalPath();
    void OnLoadPath();
    void OnUpdatePicture();
    void OnCreateGCode();

protected:
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void ShowPicture();

    std::unique_ptr<CTangentialCutLogic> m_logic;
    CEditLengthPositive* m_xRadius = nullptr;
    CEditLengthPositive* m_yRadius = nullptr;
    CEditReal* m_startAngle = nullptr;
    CEditReal* m_endAngle = nullptr;
    CEditLength* m_offsetX = nullptr;
    CEditLength* m_offsetY = nullptr;
    CEditLength* m_zCut = nullptr;
    CEditLength* m_zSafe = nullptr;
    CEditLength* m_armLeft = nullptr;
    CEditLength* m_armRight = nullptr;
    QLabel* m_size = nullptr;
    CColorLinkStatic* m_armStatus = nullptr;
    QPushButton* m_createGCode = nullptr;
};
