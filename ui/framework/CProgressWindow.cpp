#include "ui/framework/CProgressWindow.h"

#include "platform/base/Cancellation.h"
#include "platform/base/StringTable.h"
#include "ui/framework/CProgressWindowLogic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {
// The window's bar: a flat strip, painted only when the length of its filled
// part in pixels changes. The style's own bar (gradients, antialiasing) costs
// many times more to paint, and the work behind the window pays for each
// paint; a step of the value that moves no pixel paints nothing.
class ProgressStrip final : public QProgressBar {
public:
    explicit ProgressStrip(QWidget* parent) : QProgressBar(parent)
    {
        // It fills every pixel itself: nothing beneath it is painted again.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    // Asks for a paint of the pixels between the filled length shown and the
    // one the value gives, when they differ.
    void Refresh()
    {
        const int length = FilledLength();
        if (length == m_shownLength)
            return;
        if (m_shownLength < 0)
            update();
        else
            update(QRect(std::min(length, m_shownLength) + 1, 1, std::abs(length - m_shownLength), height() - 2));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect r = rect();
        painter.fillRect(r, palette().color(QPalette::Base));
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        m_shownLength = FilledLength();
        if (m_shownLength > 0)
            painter.fillRect(QRect(r.left() + 1, r.top() + 1, m_shownLength, r.height() - 2),
                             palette().color(QPalette::Highlight));
    }

private:
    int FilledLength() const
    {
        const int inner = std::max(width() - 2, 0);
        const int64_t span = static_cast<int64_t>(maximum()) - minimum();
        if (span <= 0)
            return 0;
        const int64_t done = std::clamp<int64_t>(static_cast<int64_t>(value()) - minimum(), 0, span);
        return static_cast<int>(done * inner / span);
    }

    int m_shownLength = -1;
};
}  // namespace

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

CWorkingRestore::CWorkingRestore(QWidget* parent)
    : m_main(ProgressOwner(parent)), m_foreground(QApplication::activeWindow())
{
    if (m_main) {
        m_mainWasEnabled = m_main->isEnabled();
        m_focus = m_main->focusWidget();
        if (m_mainWasEnabled)
            m_main->setEnabled(false);
    }
}

CWorkingRestore::~CWorkingRestore()
{
    if (m_main && m_mainWasEnabled) {
        m_main->setEnabled(true);
        // While the window is not active this only makes the widget the one
        // that gets the focus when the window is active again.
        if (m_focus && m_focus->window() == m_main->window() && m_focus->isEnabled())
            m_focus->setFocus(Qt::OtherFocusReason);
    } else if (m_foreground)
        m_foreground->activateWindow();
}

CProgressWindow::CProgressWindow(const QString& caption, bool cancelEnabled)
    : m_cancel(new QPushButton(tr("Cancel"), this)), m_bar(new ProgressStrip(this)), m_percent(new QLabel(" 0 %", this))
{
    setObjectName("CProgressWindow");
    m_cancel->setObjectName("Cancel");
    m_bar->setObjectName("ProgressBar");
    m_percent->setObjectName("Percent");
    setWindowTitle(caption.isEmpty() ? QString::fromStdString(GetStringText(IDS_LOADING_PROGRESS)) : caption);
    m_bar->setRange(m_low, m_high);
    m_bar->setValue(m_low);
    m_bar->setTextVisible(false);
    // Of a fixed size wide enough for "100%", and filling its own background:
    // a new percentage repaints the label alone and lays nothing out again.
    m_percent->setFixedSize(m_percent->fontMetrics().horizontalAdvance(" 100 %"), m_percent->sizeHint().height());
    m_percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_percent->setAutoFillBackground(true);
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
    m_restore.emplace(parent);
    if (QWidget* owner = m_restore->Main(); owner && owner != this)
        setParent(owner, windowFlags() | Qt::Dialog);
    // A window of its own stays usable under the owner it disabled.
    setEnabled(true);
    show();
    m_created = true;
    return true;
}

void CProgressWindow::DestroyWindow()
{
    m_restore.reset();
    m_created = false;
    hide();
}

void CProgressWindow::SetRange(int low, int high)
{
    m_low = low;
    m_high = high;
    m_bar->setRange(low, high);
    static_cast<ProgressStrip*>(m_bar)->Refresh();
}

int CProgressWindow::SetPos(int pos)
{
    PumpPending();
    const int previous = m_bar->value();
    m_bar->setValue(pos);
    static_cast<ProgressStrip*>(m_bar)->Refresh();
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
