/*
 * Shows messages, questions and file choices as Qt dialogs over one parent widget, and long work
 * in a progress view. BeginProgress opens the view through the installed port, SetProgress and
 * PumpMessages go to it while it exists, and EndProgress destroys it. With no view, progress
 * values are dropped and PumpMessages runs Qt's own event queue instead.
 */
#include "platform/qt/QtReporter.h"

#include "platform/qt/DialogFilter.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

QtReporter::QtReporter(QWidget* parent) : m_parent(parent) {}

QtReporter::~QtReporter() = default;

void QtReporter::ShowMessage(int, const std::string& text, MessageType type)
{
    const QString title = QApplication::applicationName();
    const QString body = QString::fromStdString(text);
    switch (type) {
    case MessageType::Information: QMessageBox::information(m_parent, title, body); break;
    case MessageType::Warning: QMessageBox::warning(m_parent, title, body); break;
    case MessageType::Error: QMessageBox::critical(m_parent, title, body); break;
    }
}

bool QtReporter::AskYesNo(int, const std::string& text)
{
    return QMessageBox::question(m_parent, QApplication::applicationName(), QString::fromStdString(text),
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void QtReporter::BeginProgress(const std::string& text)
{
    // The old view goes first, so that two are not open at once when a step begins before the last
    // one was ended.
    m_progress.reset();
    // Without a port no window shows; the work runs on unchanged.
    if (IProgressPort* port = GetProgressPort())
        m_progress = port->Open({ProgressKind::Window, text, {}, &ProgressCancelToken()});
}

void QtReporter::SetProgress(long long done, long long total)
{
    if (m_progress)
        m_progress->SetProgress(done, total);
}

void QtReporter::EndProgress()
{
    m_progress.reset();
}

bool QtReporter::PumpMessages()
{
    if (m_progress)
        return m_progress->Pump();
    // Handles pending events for about 20 ms at most, so that a caller in a work loop gets control
    // back. False tells it that the application is shutting down.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !QCoreApplication::closingDown();
}

std::string QtReporter::ChooseFileToOpen(const std::string& path, const std::string& filter)
{
    return QFileDialog::getOpenFileName(m_parent, QString(), QString::fromStdString(path), DialogFilter(filter))
        .toStdString();
}

std::string QtReporter::ChooseFileToSave(const std::string& path, const std::string& filter,
                                         const std::string& defaultExtension)
{
    // The dialog asks before it overwrites (Qt's default) and shows no read-only choice.
    QFileDialog dialog(m_parent, QString(), QString::fromStdString(path), DialogFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    std::string ext = defaultExtension;
    // Leading stars and dots are stripped, so "*.abc" and ".abc" both become "abc". An extension
    // made only of such signs ends up empty and sets no suffix.
    while (!ext.empty() && (ext.front() == '*' || ext.front() == '.'))
        ext.erase(ext.begin());
    if (!ext.empty())
        dialog.setDefaultSuffix(QString::fromStdString(ext));
    dialog.selectFile(QString::fromStdString(path));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

void QtReporter::SetWaitCursor(bool on)
{
    if (QGuiApplication::instance() == nullptr)
        return;
    // A question asked outside a long step takes the cursor away and asks for
    // it back: outside a scope that must not leave the wait cursor set.
    if (on && !m_waitCursor && WaitCursorScope::Active()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // Qt keeps override cursors on a stack; this flag pairs one set with one restore, so
        // repeated calls cannot leave an extra cursor behind.
        m_waitCursor = true;
    } else if (!on && m_waitCursor) {
        QGuiApplication::restoreOverrideCursor();
        m_waitCursor = false;
    }
}
