/*
 * Builds the function buttons from one table of ids and names, so that the dialogs show the same
 * functions in the same order. The two list makers turn each table entry into a caption and a text
 * to insert, and AddFunctionButtons makes the widgets from such a list. The click itself is left
 * to the caller's insert function.
 */
#include "ui/dialogs/FunctionButtons.h"

#include <QGridLayout>
#include <QPushButton>

namespace {

struct Function {
    int id;
    const char* name;
};

// In the order the dialogs show them.
constexpr Function kFunctions[] = {
    {1799, "SIN"},  {1801, "COS"},  {1803, "TAN"},  {1804, "SINH"}, {1805, "COSH"}, {1806, "TANH"}, {1802, "ASIN"},
    {1798, "ACOS"}, {1800, "ATAN"}, {1807, "RAD"},  {1808, "DEG"},  {1797, "ABS"},  {1811, "LN"},   {1810, "EXP"},
    {1812, "LOG"},  {1814, "SQRT"}, {1813, "LOGN"}, {1809, "ANS"},  {1815, "POW"},
};

// These two functions take a second argument, so their captions, and in the math polyline dialogs
// their texts, are written apart.
constexpr int kLognId = 1813;
constexpr int kPowId = 1815;

}  // namespace

std::vector<FunctionButton> CalculatorFunctionButtons()
{
    std::vector<FunctionButton> buttons;
    for (const Function& f : kFunctions) {
        const QString name = QString::fromLatin1(f.name);
        QString caption = name + QStringLiteral(" (expr)");
        if (f.id == kLognId)
            caption = QStringLiteral("LOGN (expr,n)");
        else if (f.id == kPowId)
            caption = QStringLiteral("POW (a,b)");
        // The bracket stays open for the user to type the arguments: LOGN too inserts just
        // "LOGN(".
        buttons.push_back({f.id, caption, name + QLatin1Char('(')});
    }
    return buttons;
}

// For the variable x, SIN gives the caption "SIN (x)" and the text "SIN(x)". LOGN inserts
// "LOGN(x,2)" when parametric and "LOGN(x, 2)" otherwise; the 2 is a sample to be overtyped.
std::vector<FunctionButton> MathPlineFunctionButtons(char variable, bool parametric)
{
    const QString v(QLatin1Char{variable});
    std::vector<FunctionButton> buttons;
    for (const Function& f : kFunctions) {
        const QString name = QString::fromLatin1(f.name);
        QString caption = name + QStringLiteral(" (") + v + QLatin1Char(')');
        QString text = name + QLatin1Char('(') + v + QLatin1Char(')');
        if (f.id == kLognId) {
            caption = QStringLiteral("LOGN (") + v + QStringLiteral(",n)");
            text = QStringLiteral("LOGN(") + v + (parametric ? QStringLiteral(",2)") : QStringLiteral(", 2)"));
        } else if (f.id == kPowId) {
            caption = QStringLiteral("POW (") + v + (parametric ? QStringLiteral(", b)") : QStringLiteral(",b)"));
            text = QStringLiteral("POW(") + v + QStringLiteral(", 2)");
        }
        buttons.push_back({f.id, caption, text});
    }
    return buttons;
}

std::vector<QPushButton*> AddFunctionButtons(QWidget* parent, QGridLayout* grid, int firstRow, int columns,
                                             const std::vector<FunctionButton>& buttons,
                                             const std::function<void(const QString&)>& insert)
{
    std::vector<QPushButton*> made;
    int index = 0;
    for (const FunctionButton& b : buttons) {
        auto* button = new QPushButton(b.caption, parent);
        button->setFocusPolicy(Qt::NoFocus);
        // In a QDialog a push button is auto-default unless told otherwise, and Enter could then
        // press a function button.
        button->setAutoDefault(false);
        button->setProperty("controlId", b.id);
        const QString text = b.text;
        // insert and text are captured by value because the references end with this call, while
        // clicks come later.
        QObject::connect(button, &QPushButton::clicked, parent, [insert, text] { insert(text); });
        // Fills row by row, so columns must not be 0. With 4 columns, index 5 goes to row firstRow
        // + 1, column 1.
        grid->addWidget(button, firstRow + index / columns, index % columns);
        made.push_back(button);
        ++index;
    }
    return made;
}
