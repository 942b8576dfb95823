#pragma once
// The four math polyline dialogs: formulas, the range of the sample variable and the
// number of points; OK samples the curve into a point list for the drawing command.

#include "ui/framework/CContextDialog.h"
#include "ui/dialogs/MathPlineLogic.h"

#include <array>

class CEditIntPositive;
class CEditReal;
class QLineEdit;

class CDialMathPlineBase : public CContextDialog {
    Q_OBJECT
public:
    CDialMathPlineBase(MathPlineKind kind, QWidget* parent, IniFilePath store);

    // The sampled points, one a sample in sampling order, after the dialog was accepted.
    const CPointList& Points() const { return m_logic.Points(); }

    QLineEdit* FormulaEdit(int index) const { return m_formulaEdits[index]; }
    CEditReal* MinimumEdit() const { return m_minimumEdit; }
    CEditReal* MaximumEdit() const { return m_maximumEdit; }
    CEditIntPositive* CountEdit() const { return m_countEdit; }
    // Which formula edit last had the focus (the function buttons insert there).
    int FocusIndex() const { return m_focusIndex; }
    MathPlineLogic& Logic() { return m_logic; }

public slots:
    void OnOK();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void InsertText(const QString& text);

    MathPlineLogic m_logic;
    std::array<QLineEdit*, 2> m_formulaEdits{};
    CEditReal* m_minimumEdit;
    CEditReal* m_maximumEdit;
    CEditIntPositive* m_countEdit;
    int m_focusIndex = 0;
};

// y = f(x).
class CDialMathPline : public CDialMathPlineBase {
    Q_OBJECT
public:
    explicit CDialMathPline(QWidget* parent = nullptr, IniFilePath store = IniFilePath())
        : CDialMathPlineBase(MathPlineKind::Cartesian, parent, std::move(store))
    {
    }
};

// x(t), y(t).
class CDialMathPlineCP : public CDialMathPlineBase {
    Q_OBJECT
public:
    explicit CDialMathPlineCP(QWidget* parent = nullptr, IniFilePath store = IniFilePath())
        : CDialMathPlineBase(MathPlineKind::CartesianParametric, parent, std::move(store))
    {
    }
};

// r(a), a in degrees.
class CDialMathPlineP : public CDialMathPlineBase {
    Q_OBJECT
public:
    explicit CDialMathPlineP(QWidget* parent = nullptr, IniFilePath store = IniFilePath())
        : CDialMathPlineBase(MathPlineKind::Polar, parent, std::move(store))
    {
    }
};

// r(t), a(t), a in degrees.
class CDialMathPlinePP : public CDialMathPlineBase {
    Q_OBJECT
public:
    explicit CDialMathPlinePP(QWidget* parent = nullptr, IniFilePath store = IniFilePath())
        : CDialMathPlineBase(MathPlineKind::PolarParametric, parent, std::move(store))
    {
    }
};
