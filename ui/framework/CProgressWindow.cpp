#include "ui/framework/CProgressWindow.h"

#include "platform/base/Cancellation.h"
#include "platform/base/StringTable.h"
#include "ui/framework/CProgressWindowLogic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QWidget* ProgressOwner(QWidget* parent)
{
    if (parent)
        return parent->window();
    if (QWidget* active = QApplication::activeWindow())
        return active;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(w) && w->isVisible())
            return w;
    return nullptr;
}

CProgressWindow::CProgressWindow(const QString& caption, bool cancelEnabled)
    : m_cancel(new QPushButton(tr("Cancel"), this)), m_bar(new QProgressBar(this)), m_percent(new QLabel(" 0 %", this))
{
    setObjectName("CProgressWindow");
    m_cancel->setObjectName("Cancel");
    m_bar->setObjectName("ProgressBar");
    m_percent->setObjectName("Percent");
    setWindowTitle(caption.isEmpty() ? QString::fromStdString(GetStringText(IDS_LOADING_PROGRESS)) : caption);
    m_bar->setRange(m_low, m_high);
    m_bar->setValue(m_low);
    m_bar->setTextVisible(false);
    m_cancel->setEnabled(cancelEnabled);
    m_cancel->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    auto* row = new QHBoxLayout;
    row->addWidget(m_bar, 1);
    row->addWidget(m_percent);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    setMinimumWidth(320);
}

CProgressWindow::~CProgressWindow()
{
    if (m_created)
        DestroyWindow();
}

bool CProgressWindow::Create(QWidget* parent)
{
    if (m_created)
        return true;
    m_owner = ProgressOwner(parent);
    if (m_owner && m_owner->isEnabled()) {
        m_owner->setEnabled(false);
        m_ownerDisabled = true;
    }
    if (m_owner && m_owner != this)
        setParent(m_owner, windowFlags() | Qt::Dialog);
    // A window of its own stays usable under the owner it disabled.
    setEnabled(true);
    show();
    m_created = true;
    return true;
}

void CProgressWindow::DestroyWindow()
{
    if (m_ownerDisabled && m_owner)
        m_owner->setEnabled(true);
    m_ownerDisabled = false;
    m_created = false;
    hide();
}

void CProgressWindow::SetRange(int low, int high)
{
    m_low = low;
    m_high = high;
    m_bar->setRange(low, high);
}

int CProgressWindow::SetPos(int pos)
{
    PumpPending();
    const int previous = m_bar->value();
    m_bar->setValue(pos);
    const QString text = QString::fromStdString(ProgressPercentText(ProgressWindowPercent(pos, m_low, m_high)));
    if (m_percent->text() != text)
        m_percent->setText(text);
    return previous;
}

bool CProgressWindow::IsCancelled()
{
    PumpPending();
    return m_cancelled;
}

void CProgressWindow::PumpPending()
{
    if (m_created)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void CProgressWindow::OnCancel()
{
    m_cancelled = true;
    if (m_token)
        m_token->Cancel();
}

void CProgressWindow::accept()
{
    // Only Cancel ends the work; the window stays until the work is done.
}

void CProgressWindow::reject()
{
    OnCancel();
}

void CProgressWindow::closeEvent(QCloseEvent* event)
{
    OnCancel();
    event->ignore();
}

bool CProgressWindow::event(QEvent* event)
{
    if (event->type() == ProgressPositionEvent::kType) {
        SetPos(static_cast<ProgressPositionEvent*>(event)->Position());
        return true;
    }
    return QDialog::event(event);
}
