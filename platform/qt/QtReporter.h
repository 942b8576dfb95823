#pragma once
// Shows the messages of core code in message boxes and its long work in the
// progress window of the installed progress port (Cancel raises the progress
// cancel token).

#include "platform/base/ProgressPort.h"
#include "platform/base/Reporter.h"

#include <memory>

class QWidget;

class QtReporter final : public IReporter {
public:
    explicit QtReporter(QWidget* parent = nullptr);
    ~QtReporter() override;

    void ShowMessage(int id, const std::string& text, MessageType type) override;
    bool AskYesNo(int id, const std::string& text) override;
    void BeginProgress(const std::string& text) override;
    void SetProgress(long long done, long long total) override;
    void EndProgress() override;
    bool PumpMessages() override;
    std::string ChooseFileToOpen(const std::string& path, const std::string& filter) override;
    std::string ChooseFileToSave(const std::string& path, const std::string& filter,
                                 const std::string& defaultExtension) override;
    // The override cursor, shown once however often it is asked for, and only
    // while a WaitCursorScope is open.
    void SetWaitCursor(bool on) override;

private:
    QWidget* m_parent;
    std::unique_ptr<IProgressView> m_progress;
    bool m_waitCursor = false;
};
