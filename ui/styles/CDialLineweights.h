/*
 * Declares a dialog whose state lives in m_logic while its widgets display and edit it; exec,
 * accept and reject tie the logic's start and end to those of the dialog.
 */
#pragma once
// The "Lineweight manager" dialog over a drawing's line-weight table.

#include "ui/styles/CLineweightManagerLogic.h"
#include "ui/framework/CContextDialog.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;

class CDialLineweights : public CContextDialog {
public:
    CDialLineweights(CLineweightTable& table, QWidget* parent = nullptr);

    CLineweightManagerLogic& Logic() { return m_logic; }
    // Loads the controls from the table without opening the logic; exec opens it first.
    void Prepare();
    QListWidget* CodeList() const { return m_codes; }
    QListWidget* ColorList() const { return m_colors; }

    // Called by the Help button; may stay empty, in which case the button does nothing.
    std::function<void()> m_help;

    void accept() override;
    void reject() override;
    int exec() override;

private:
    void FillLists();
    void UpdateButtons();
    void ReadControls();

    CLineweightManagerLogic m_logic;
    QListWidget* m_codes = nullptr;
    QListWidget* m_colors = nullptr;
    QComboBox* m_apply = nullptr;
    QRadioButton* m_mm = nullptr;
    QRadioButton* m_inch = nullptr;
    QCheckBox* m_screen = nullptr;
    QCheckBox* m_print = nullptr;
    QPushButton* m_setDefault = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_applyButton = nullptr;
};
