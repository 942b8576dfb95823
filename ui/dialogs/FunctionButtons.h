#pragma once
// The rows of function buttons that the calculator and the math polyline dialogs
// share: each inserts a text at the caret of an edit, replacing its selection.

#include <QString>

#include <functional>
#include <vector>

class QGridLayout;
class QPushButton;
class QWidget;

struct FunctionButton {
    int id;
    QString caption;
    QString text;  // inserted
};

// The calculator's buttons: "SIN (expr)" inserts "SIN(".
std::vector<FunctionButton> CalculatorFunctionButtons();
// A math polyline dialog's buttons for its sample variable; parametric: the two-formula
// members, whose texts differ slightly.
std::vector<FunctionButton> MathPlineFunctionButtons(char variable, bool parametric);

// Adds the buttons to grid, columns wide, from row firstRow; a click passes the
// button's text to insert. The buttons take no focus, so that the edit keeps its caret.
std::vector<QPushButton*> AddFunctionButtons(QWidget* parent, QGridLayout* grid, int firstRow, int columns,
                                             const std::vector<FunctionButton>& buttons,
                                             const std::function<void(const QString&)>& insert);
