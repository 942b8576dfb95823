#pragma once
// The three-answer confirmation: OK, Modify (the default button) or Cancel. exec()
// gives QDialog::Accepted, QDialog::Rejected or kModify.

#include "ui/framework/CContextDialog.h"

class QPushButton;

class CDialOkCancelModify : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 427;
    static constexpr int kModify = 1002;

    CDialOkCancelModify(const QString& caption, QWidget* parent = nullptr);
    QPushButton* OkButton() const { return m_ok; }
    QPushButton* ModifyButton() const { return m_modify; }
    QPushButton* CancelButton() const { return m_cancel; }

private:
    QPushButton* m_ok;
    QPushButton* m_modify;
    QPushButton* m_cancel;
};
