#pragma once
// The "Windows" dialog: the user picks the drawing window a script works on,
// and can arrange the windows from it.

#include "ui/framework/CContextDialog.h"

class CViewCad;
class QListWidget;
class QPushButton;
class QMdiArea;

class CWindowListDialog : public CContextDialog {
public:
    static constexpr int kTemplateId = 130;
    static constexpr int kListId = 1000;

    explicit CWindowListDialog(QMdiArea* area, QWidget* parent = nullptr);

    // The view of the chosen window after OK; null before, after Cancel and with
    // no drawing window.
    CViewCad* ChosenView() const { return m_chosen; }
    QListWidget* List() const { return m_list; }
    void accept() override;

private:
    void Fill();
    void OnSelectionChanged();
    // Restores the selected windows, minimises the others, then arranges them.
    void Arrange(void (QMdiArea::*arrange)());

    QMdiArea* m_area;
    QListWidget* m_list;
    QPushButton* m_ok = nullptr;
    CViewCad* m_chosen = nullptr;
};
