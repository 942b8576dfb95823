/*
 * Shows progress windows while long work holds the user-interface thread. Each constructor takes
 * hold of the main window through m_restore and shows the dialog over it, and the work then
 * reports through SetProgress. In CWorkingDialog every way of closing leads to Stop, which cancels
 * the token, but clicks arrive only while the caller runs PumpMessages. CWorkingBarDialog repaints
 * itself directly and needs no event loop.
 */
#include "ui/framework/CWorkingDialog.h"

#include "platform/base/Cancellation.h"
#include "ui/framework/CProgressWindow.h"
#include "ui/framework/CProgressWindowLogic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A window of its own stays usable under the main window it disabled.
void ShowOver(QDialog& dialog, QWidget* main)
{
    // Changing the parent hides a widget, so show() has to come after this.
    if (main)
        dialog.setParent(main, dialog.windowFlags() | Qt::Dialog);
    dialog.setEnabled(true);
    dialog.show();
}

}  // namespace

CWorkingDialog::CWorkingDialog(CancellationToken* stop, const QString& caption, const QString& text, QWidget* parent)
    : m_restore(parent), m_stopButton(new QPushButton("STOP", this)), m_bar(new QProgressBar(this)),
      m_text(new QLabel(text, this)), m_stop(stop)
{
    setObjectName("CWorkingDialog");
    m_stopButton->setObjectName("Stop");
    m_bar->setObjectName("ProgressBar");
    m_text->setObjectName("StatusText");
    // Clears a cancel left from earlier work before the button can be pressed; otherwise the new
    // work could stop at once.
    if (m_stop)
        m_stop->Reset();
    setWindowTitle(caption);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_stopButton->setDefault(true);
    m_stopButton->setEnabled(m_stop != nullptr);
    connect(m_stopButton, &QPushButton::clicked, this, [this] { Stop(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    layout->addWidget(m_stopButton, 0, Qt::AlignHCenter);
    setMinimumWidth(320);
    ShowOver(*this, m_restore.Main());
}

CWorkingDialog::~CWorkingDialog()
{
    // Hidden in the body, before m_restore is destroyed as a member.
    hide();
}

bool CWorkingDialog::PumpMessages()
{
    // Runs other handlers too, Stop() among them, so the caller should check its token after this
    // returns.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return !QCoreApplication::closingDown();
}

void CWorkingDialog::SetProgress(long long done, long long total)
{
    m_bar->setValue(WorkingDialogPercent(done, total));
}

void CWorkingDialog::Stop()
{
    // Without a token nothing would stop the work: the window stays.
    if (!m_stop)
        return;
    m_stop->Cancel();
    hide();
}

void CWorkingDialog::accept()
{
    Stop();
}

void CWorkingDialog::reject()
{
    Stop();
}

void CWorkingDialog::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps Qt from closing the window; Stop() alone decides whether it hides.
    event->ignore();
    Stop();
}

CWorkingBarDialog::CWorkingBarDialog(const QString& text, QWidget* parent)
    : m_restore(parent), m_bar(new QProgressBar(this)), m_text(new QLabel(text, this))
{
    setObjectName("CWorkingBarDialog");
    m_bar->setObjectName("ProgressBar");
    m_text->setObjectName("StatusText");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    setMinimumWidth(320);
    ShowOver(*this, m_restore.Main());
}

CWorkingBarDialog::~CWorkingBarDialog()
{
    // The wait cursor ends first, while the window is still there; left to member destruction it
    // would outlast the hide.
    m_waitCursor.reset();
    hide();
}

void CWorkingBarDialog::SetProgress(long long done, long long total)
{
    m_bar->setValue(WorkingDialogPercent(done, total));
    RefreshNow();
    // Created once, on the first progress report, and kept for the dialog's life, so repeated
    // calls do not stack cursors.
    if (!m_waitCursor)
        m_waitCursor.emplace();
}

bool CWorkingBarDialog::RefreshNow()
{
    // Paints at once instead of queuing an update, which would wait for an event loop that the
    // busy thread is not running.
    repaint();
    return true;
}
