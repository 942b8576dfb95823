#pragma once
// Working windows of long work on the user-interface thread. Both disable the
// main window (or the active window) while they exist and give it back when
// they go: enabled again when it was enabled before, otherwise the window that
// was in front is brought forward again.
//
// CWorkingDialog: a bar, a status text and STOP, which raises the caller's
// token and hides the window; the work stops at its next step. Escape acts as
// STOP when there is a token; without one Escape and Enter are ignored, so the
// window never vanishes while the work runs on.
// CWorkingBarDialog: no caption and no stop; it only repaints itself between
// phases and reads no input.

#include "platform/base/WaitCursor.h"
#include "ui/framework/CProgressWindow.h"

#include <QDialog>
#include <QPointer>

#include <optional>

class CancellationToken;
class QLabel;
class QProgressBar;
class QPushButton;

class CWorkingDialog : public QDialog {
    Q_OBJECT
public:
    // The token (may be null: no stop) is reset; the window shows at once.
    CWorkingDialog(CancellationToken* stop, const QString& caption, const QString& text, QWidget* parent = nullptr);
    ~CWorkingDialog() override;

    // Handles every pending event; false when the application is closing.
    bool PumpMessages();
    void SetProgress(long long done, long long total);

    QPushButton* StopButton() const { return m_stopButton; }
    QProgressBar* Bar() const { return m_bar; }
    QLabel* StatusText() const { return m_text; }

protected:
    void accept() override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Stop();

    CWorkingRestore m_restore;
    QPushButton* m_stopButton;
    QProgressBar* m_bar;
    QLabel* m_text;
    CancellationToken* m_stop;
};

class CWorkingBarDialog : public QDialog {
    Q_OBJECT
public:
    explicit CWorkingBarDialog(const QString& text, QWidget* parent = nullptr);
    ~CWorkingBarDialog() override;

    // Moves the bar, repaints at once and shows the wait cursor.
    void SetProgress(long long done, long long total);
    bool RefreshNow();

    QProgressBar* Bar() const { return m_bar; }
    QLabel* StatusText() const { return m_text; }

protected:
    void reject() override {}

private:
    CWorkingRestore m_restore;
    QProgressBar* m_bar;
    QLabel* m_text;
    std::optional<WaitCursorScope> m_waitCursor;
};
