#pragma once
// The "Select Color" dialog over a drawing's palette.

#include "ui/styles/CSelectColorLogic.h"
#include "ui/framework/CContextDialog.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

class CDialSelectColor : public CContextDialog {
public:
    CDialSelectColor(CColorPalette& palette, QWidget* parent = nullptr);

    CSelectColorLogic& Logic() { return m_logic; }
    // Runs the opening steps; called from exec() and by tests that drive the dialog.
    void Prepare();
    QLineEdit* IndexEdit() const { return m_edit; }

    // The Help button's hook.
    std::function<void()> m_help;

    void accept() override;
    int exec() override;

private:
    void Refresh();

    CSelectColorLogic m_logic;
    QWidget* m_view = nullptr;
    QLabel* m_indexText = nullptr;
    QLabel* m_rgbText = nullptr;
    QLineEdit* m_edit = nullptr;
    QPushButton* m_byLayer = nullptr;
    QPushButton* m_byBlock = nullptr;
    QPushButton* m_byBoundary = nullptr;
};
