/*
 * Builds one dialog layout for the four kinds of math polyline from the description its logic
 * object supplies: the title, the formula rows, the range of the variable and the number of
 * points. The constructor fills the edits from the logic; OnOK copies them back, samples the curve
 * and closes the dialog only if the sampling succeeds. An event filter on the formula edits
 * remembers which one had the focus last, and the function buttons insert their text there.
 */
#include "ui/dialogs/CDialMathPline.h"

#include "ui/framework/EditControls.h"
#include "ui/dialogs/FunctionButtons.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kShownDecimals = 4;
constexpr int kButtonColumns = 7;

}  // namespace

CDialMathPlineBase::CDialMathPlineBase(MathPlineKind kind, QWidget* parent, IniFilePath store)
    : CContextDialog(parent), m_logic(kind, std::move(store))
{
    const MathPlineDescription& d = m_logic.Description();
    setWindowTitle(QString::fromUtf8(d.title));

    auto* formulas = new QGridLayout;
    for (int i = 0; i < d.formulaCount; ++i) {
        m_formulaEdits[i] = new QLineEdit(QString::fromStdString(m_logic.formulas[i]), this);
        m_formulaEdits[i]->installEventFilter(this);
        formulas->addWidget(new QLabel(QString::fromUtf8(d.formulaLabels[i]), this), i, 0);
        formulas->addWidget(m_formulaEdits[i], i, 1);
    }

    // The range must be loaded before the edits are made below, since they take minimum, maximum
    // and count from the logic.
    m_logic.LoadRange();
    const QString v(QLatin1Char{d.variable});
    m_minimumEdit = new CEditReal(this);
    m_maximumEdit = new CEditReal(this);
    m_countEdit = new CEditIntPositive(this);
    m_minimumEdit->SetValue(m_logic.minimum, kShownDecimals);
    m_maximumEdit->SetValue(m_logic.maximum, kShownDecimals);
    m_countEdit->SetValue(m_logic.count);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(v + QStringLiteral(" Min = "), this));
    range->addWidget(m_minimumEdit);
    range->addWidget(new QLabel(v + QStringLiteral(" Max = "), this));
    range->addWidget(m_maximumEdit);
    range->addWidget(new QLabel(QStringLiteral("Number of Points = "), this));
    range->addWidget(m_countEdit);

    auto* functions = new QGridLayout;
    AddFunctionButtons(this, functions, 0, kButtonColumns, MathPlineFunctionButtons(d.variable, d.formulaCount == 2),
                       [this](const QString& text) { InsertText(text); });

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    // No help page belongs to these dialogs yet.
    help->setEnabled(!HelpPage().isEmpty());
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(formulas);
    layout->addLayout(range);
    layout->addLayout(functions);
    layout->addWidget(separator);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &CDialMathPlineBase::OnOK);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CDialMathPlineBase::OnHelp);
}

// Clicking a function button leaves the index alone, as the filter is installed on the formula
// edits only. With a single formula the second entry is null and matches nothing. The event is
// passed on so that the edit still takes the focus.
bool CDialMathPlineBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (int i = 0; i < 2; ++i) {
            if (watched == m_formulaEdits[i])
                m_focusIndex = i;
        }
    }
    return CContextDialog::eventFilter(watched, event);
}

void CDialMathPlineBase::InsertText(const QString& text)
{
    // The index starts at 0, so text goes to the first formula until another edit is focused.
    // insert puts it at the cursor and replaces any selected text.
    QLineEdit* edit = m_formulaEdits[m_focusIndex] != nullptr ? m_formulaEdits[m_focusIndex] : m_formulaEdits[0];
    edit->insert(text);
}

void CDialMathPlineBase::OnOK()
{
    // Only the first formulaCount edits exist; with one formula the second pointer is null.
    for (int i = 0; i < m_logic.Description().formulaCount; ++i)
        m_logic.formulas[i] = m_formulaEdits[i]->text().toStdString();
    m_logic.minimum = m_minimumEdit->GetValue();
    m_logic.maximum = m_maximumEdit->GetValue();
    m_logic.count = m_countEdit->GetValue();
    const bool sampled = m_logic.Sample();
    // The count shows as it was used.
    m_countEdit->SetValue(m_logic.count);
    // When the sampling fails the dialog stays open with the entries as typed, so they can be
    // corrected.
    if (sampled)
        accept();
}
