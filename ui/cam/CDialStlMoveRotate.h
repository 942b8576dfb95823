#pragma once
// "Move Stl Part" (608) and "Rotate Stl Part" (607): small modal dialogs that
// step the solid of an STL part across or around the rotary axis while the
// owner's 3D preview shows the result. Neither touches the part; the opener
// applies the owner's preview transform after "OK" and drops it after
// "Cancel". Without an owner a dialog shows but does nothing. Every control's
// object name is "ctl" + its number.

#include "cam/parts3d/StlPlacementSteps.h"

#include "ui/framework/CContextDialog.h"

#include <array>

class CEditLengthPositive;
class CEditRealPositive;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// What the two dialogs share: the radio pair, the six arrow buttons, the step
// edit and the "Orthogonal View" box.
class CDialStlPlacementBase : public CContextDialog {
    Q_OBJECT
public:
    // Set by the opener before the dialog runs.
    void SetOwner(IStlPlacementOwner* owner) { m_steps = StlPlacementSteps(owner); }
    IStlPlacementOwner* Owner() const { return m_steps.Owner(); }

    // The radio choice, read from the controls.
    StlPlacementChoice Choice() const;
    // One arrow button's step.
    virtual void Step(double factor) = 0;

    // The numbers and texts of a dialog's controls.
    struct Layout {
        int templateId;
        const char* title;
        int radioIds[2];
        const char* radioTexts[2];
        int arrowIds[6];
        int editId;
        const char* stepLabel;
    };

protected:
    CDialStlPlacementBase(const Layout& layout, QWidget* parent);

    void OnInitDialog() override;
    // Sets the step edit to its starting value.
    virtual void InitStep() = 0;
    // Makes the step edit, with what is shown beside it.
    virtual QWidget* StepEdit() = 0;

    void OnFrontView();
    void OnLeftView();
    void OnOrthogonal();

    StlPlacementSteps m_steps{nullptr};
    std::array<QRadioButton*, 2> m_radios{};
    QCheckBox* m_orthogonal = nullptr;

    // Makes the controls; called by the derived constructors, whose step edit it asks for.
    void Build(const Layout& layout);
};

class CDialStlMove : public CDialStlPlacementBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 608;
    static constexpr int kStepEditId = 2325;
    explicit CDialStlMove(QWidget* parent = nullptr);

    // The step in millimetres times factor: +d along X or -d along Y.
    void Step(double factor) override;

protected:
    void InitStep() override;
    QWidget* StepEdit() override;

private:
    CEditLengthPositive* m_step = nullptr;
};

class CDialStlRotate : public CDialStlPlacementBase {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 607;
    static constexpr int kStepEditId = 1360;
    explicit CDialStlRotate(QWidget* parent = nullptr);

    // The step in degrees times factor about X or Y through the solid's box centre.
    void Step(double factor) override;

protected:
    void InitStep() override;
    QWidget* StepEdit() override;

private:
    CEditRealPositive* m_step = nullptr;
};
