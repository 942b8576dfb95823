/*
 * Runs a small calculator dialog in which the widgets hold the text and m_logic holds the
 * statement, its result and the evaluation. Each action first copies the typed statement into the
 * logic with ReadControls and then lets the logic work. Execute and copy finish with
 * WriteControls, which shows the new state and enables the buttons that need a result. Exit and
 * paste puts the result on the clipboard and ends the dialog accepted.
 */
#include "ui/dialogs/CDialCalculator.h"

#include "ui/dialogs/FunctionButtons.h"

#include <QClipboard>
#include <QDir>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QVBoxLayout>

namespace {

// Everything typed into the statement becomes upper case, as the function names are.
class UpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Changes the text in place, and the line edit takes the changed text over. The answer is
    // Acceptable for any input, so no character is refused here; errors in a statement are left to
    // its execution.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

constexpr int kButtonColumns = 6;

}  // namespace

CDialCalculator::CDialCalculator(QWidget* parent) : CContextDialog(parent)
{
    setWindowTitle(QStringLiteral("Calculator"));
    SetHelpPage(QDir(HelpFolder()).filePath(QStringLiteral("COMPUTE.HTM")));

    m_commandEdit = new QLineEdit(this);
    // The edit is the validator's parent and so deletes it; setValidator alone would not pass on
    // the ownership.
    m_commandEdit->setValidator(new UpperCaseValidator(m_commandEdit));
    m_executeButton = new QPushButton(QStringLiteral("<- Execute"), this);
    m_executeButton->setDefault(true);
    m_resultEdit = new QLineEdit(this);
    m_resultEdit->setReadOnly(true);
    m_copyButton = new QPushButton(QStringLiteral("Copy result to calculator command line...."), this);
    m_pasteButton = new QPushButton(QStringLiteral("Exit and past result tu CAD command line"), this);
    // An auto-default button becomes the dialog's default while it has the focus. Switching this
    // off here and on the buttons below keeps Enter from triggering them in place of Execute.
    m_pasteButton->setAutoDefault(false);
    auto* exitButton = new QPushButton(QStringLiteral("&Exit"), this);
    exitButton->setAutoDefault(false);
    auto* helpButton = new QPushButton(QStringLiteral("Help"), this);
    helpButton->setAutoDefault(false);
    m_copyButton->setAutoDefault(false);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Command :"), this), 0, 0);
    grid->addWidget(m_commandEdit, 0, 1);
    grid->addWidget(m_executeButton, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Result :"), this), 1, 0);
    grid->addWidget(m_resultEdit, 1, 1);
    grid->addWidget(m_copyButton, 1, 2);

    auto* functions = new QGridLayout;
    // Each button's text goes in at the cursor and replaces a selection, so a function can be
    // added in the middle of a statement.
    AddFunctionButtons(this, functions, 0, kButtonColumns, CalculatorFunctionButtons(),
                       [this](const QString& text) { m_commandEdit->insert(text); });

    auto* separator = new QFrame(this);
    separator->setFrameShape(QFrame::HLine);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_pasteButton);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    buttons->addWidget(helpButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(functions);
    layout->addWidget(separator);
    layout->addLayout(buttons);

    connect(m_executeButton, &QPushButton::clicked, this, &CDialCalculator::OnExecute);
    connect(m_copyButton, &QPushButton::clicked, this, &CDialCalculator::OnCopyResult);
    connect(m_pasteButton, &QPushButton::clicked, this, &CDialCalculator::OnOK);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(helpButton, &QPushButton::clicked, this, &CDialCalculator::OnHelp);
    // Comes last because it needs the edits and both result buttons to exist. It gives them their
    // first state from the still unused logic.
    WriteControls();
}

void CDialCalculator::ReadControls()
{
    m_logic.Command() = m_commandEdit->text().toStdString();
}

// Setting the text also moves the cursor to the end and clears the edit's undo history.
void CDialCalculator::WriteControls()
{
    m_commandEdit->setText(QString::fromStdString(m_logic.Command()));
    m_resultEdit->setText(QString::fromStdString(m_logic.Result()));
    // Without a result there is nothing to paste or to copy back.
    m_pasteButton->setEnabled(m_logic.CanPaste());
    m_copyButton->setEnabled(m_logic.CanPaste());
}

// Reading must come first: otherwise the logic would run the previous statement, and WriteControls
// would then replace what the user typed with it.
void CDialCalculator::OnExecute()
{
    ReadControls();
    m_logic.Execute();
    WriteControls();
}

void CDialCalculator::OnCopyResult()
{
    ReadControls();
    m_logic.CopyResultToCommand();
    WriteControls();
}

void CDialCalculator::OnOK()
{
    // This is a public slot and can be called while its button is disabled, so the result is
    // checked again here. Without one the dialog stays open.
    ReadControls();
    if (!m_logic.CanPaste())
        return;
    m_resultEdit->selectAll();
    // The clipboard gets the logic's result directly; the selection above only marks it in the
    // edit.
    QGuiApplication::clipboard()->setText(QString::fromStdString(m_logic.Result()));
    accept();
}
