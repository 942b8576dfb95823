#include "platform/qt/QtReporter.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>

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
    m_progress = std::make_unique<QProgressDialog>(QString::fromStdString(text), QString(), 0, 100, m_parent);
    m_progress->setWindowModality(Qt::ApplicationModal);
    m_progress->setMinimumDuration(0);
    m_progress->setValue(0);
}

void QtReporter::SetProgress(long long done, long long total)
{
    if (!m_progress)
        return;
    long long percent = total > 0 ? done * 100 / total : 0;
    m_progress->setValue(static_cast<int>(std::clamp(percent, 0LL, 100LL)));
    QCoreApplication::processEvents();
}

void QtReporter::EndProgress()
{
    m_progress.reset();
}

bool QtReporter::PumpMessages()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return !QCoreApplication::closingDown();
}
