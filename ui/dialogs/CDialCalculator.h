#pragma once
// A small calculator over the drafting view: a statement is typed (in upper case),
// executed, and its result shown with twelve decimals; the result can be fed back
// into the statement or leave with the dialog for the command line (through the
// clipboard). Variables and answers last while the dialog is open.

#include "ui/framework/CContextDialog.h"
#include "ui/dialogs/CalculatorLogic.h"

class QLineEdit;
class QPushButton;

class CDialCalculator : public CContextDialog {
    Q_OBJECT
public:
    explicit CDialCalculator(QWidget* parent = nullptr);

    QLineEdit* CommandEdit() const { return m_commandEdit; }
    QLineEdit* ResultEdit() const { return m_resultEdit; }
    QPushButton* ExecuteButton() const { return m_executeButton; }
    QPushButton* CopyResultButton() const { return m_copyButton; }
    QPushButton* ExitAndPasteButton() const { return m_pasteButton; }
    const CalculatorLogic& Logic() const { return m_logic; }

public slots:
    void OnExecute();
    void OnCopyResult();
    // Exit and paste: the result goes to the clipboard and the dialog ends accepted.
    void OnOK();

private:
    void ReadControls();
    void WriteControls();

    CalculatorLogic m_logic;
    QLineEdit* m_commandEdit;
    QLineEdit* m_resultEdit;
    QPushButton* m_executeButton;
    QPushButton* m_copyButton;
    QPushButton* m_pasteButton;
};
