#pragma once
// The progress window of long work that can be cancelled: a bar over a range,
// its percentage and a Cancel button. The work calls it between steps; each
// call handles the pending events, so the program stays alive. While it is
// shown its owner window is disabled. Cancel (also Escape, Enter and the close
// box) only raises the window's flag: the work ends the loop and destroys the
// window.

#include <QDialog>
#include <QEvent>
#include <QPointer>

#include <optional>

class CancellationToken;
class QLabel;
class QProgressBar;
class QPushButton;

// Moves a progress window's bar from code that holds only the window: posted
// or sent to it, it acts as CProgressWindow::SetPos with the position.
class ProgressPositionEvent final : public QEvent {
public:
    static constexpr QEvent::Type kType = static_cast<QEvent::Type>(QEvent::User + 1);
    explicit ProgressPositionEvent(int position) : QEvent(kType), m_position(position) {}
    int Position() const { return m_position; }

private:
    int m_position;
};

// The window a progress window disables: the parent's top-level window, or,
// without a parent, the active window (else the first visible main window).
QWidget* ProgressOwner(QWidget* parent);

// For the life of a progress or working window: the owner (ProgressOwner)
// disabled, and given back after, enabled again when it was enabled before,
// otherwise the window that was in front brought forward again.
class CWorkingRestore {
public:
    explicit CWorkingRestore(QWidget* parent);
    ~CWorkingRestore();
    CWorkingRestore(const CWorkingRestore&) = delete;
    CWorkingRestore& operator=(const CWorkingRestore&) = delete;
    QWidget* Main() const { return m_main; }

private:
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_foreground;
    // Disabling the main window takes the keyboard focus from its widget, and
    // the window forgets it: given back, the focus would land on the first
    // widget of the window, which may belong to another drawing and activate it.
    QPointer<QWidget> m_focus;
    bool m_mainWasEnabled = false;
};

class CProgressWindow : public QDialog {
    Q_OBJECT
public:
    // An empty caption is "Loading in progress...".
    explicit CProgressWindow(const QString& caption = {}, bool cancelEnabled = true);
    ~CProgressWindow() override;

    // Shows the window and disables its owner (unless already disabled);
    // true when the window is shown.
    bool Create(QWidget* parent);
    // Destroys the window; the owner is enabled again when Create disabled it.
    void DestroyWindow();
    bool Exists() const { return m_created; }

    void SetRange(int low, int high);
    // Handles pending events, moves the bar and returns its previous position.
    int SetPos(int pos);
    // Handles pending events and tells whether Cancel was pressed.
    bool IsCancelled();
    // A token raised with the window's own flag, for work that polls one.
    void SetCancelToken(CancellationToken* token) { m_token = token; }

    QPushButton* CancelButton() const { return m_cancel; }
    QProgressBar* Bar() const { return m_bar; }
    QLabel* PercentLabel() const { return m_percent; }

protected:
    void accept() override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void PumpPending();
    void OnCancel();

    QPushButton* m_cancel;
    QProgressBar* m_bar;
    QLabel* m_percent;
    int m_low = 0;
    int m_high = 100;
    bool m_cancelled = false;
    bool m_created = false;
    std::optional<CWorkingRestore> m_restore;
    CancellationToken* m_token = nullptr;
};
