/*
 * Asks a question with three buttons in a row, each ending the dialog with its own result.
 */
#include "ui/framework/CDialOkCancelModify.h"

#include <QHBoxLayout>
#include <QPushButton>

CDialOkCancelModify::CDialOkCancelModify(const QString& caption, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_ok(new QPushButton(QStringLiteral("&OK"), this)),
      m_modify(new QPushButton(QStringLiteral("&Modify"), this)),
      m_cancel(new QPushButton(QStringLiteral("&Cancel"), this))
{
    setWindowTitle(caption);
    SetControlId(m_ok, 1);
    SetControlId(m_modify, kModify);
    SetControlId(m_cancel, 2);
    m_modify->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    // Closes through done(), so neither accept() nor reject() runs. The result 1002 is non-zero
    // like Accepted, so callers must compare the result of exec() and not just test it for true.
    connect(m_modify, &QPushButton::clicked, this, [this] { done(kModify); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(m_ok);
    layout->addWidget(m_modify);
    layout->addWidget(m_cancel);
}
