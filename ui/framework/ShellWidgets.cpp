/*
 * Helpers for dialogs and windows: filling a percent combo, sizing a window to the main frame,
 * stopping short labels from wrapping, scroll bar sizes and a file chooser. They are independent
 * of each other and keep no state; what they need comes from the widget passed in, the
 * application's style and screen, or the program's settings. Those that change a widget do nothing
 * when given null.
 */
#include "ui/framework/ShellWidgets.h"

#include "core/model/base/ProgramVariant.h"
#include "core/settings/CPlatformVersionInfo.h"
#include "core/settings/ShellUtils.h"
#include "platform/base/Folders.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {
constexpr int kOneLineHeight = 20;
}  // namespace

void FillPercentCombo(QComboBox* combo)
{
    if (!combo)
        return;
    // Selection and text are read before clear, which wipes both; the new selection is then worked
    // out from them.
    const bool hadSelection = combo->currentIndex() >= 0;
    const std::string previous = hadSelection ? combo->currentText().toStdString() : std::string();
    const std::vector<std::string> texts = GetPercentComboTexts();
    combo->clear();
    for (const std::string& t : texts)
        combo->addItem(QString::fromStdString(t));
    combo->setCurrentIndex(FindPercentComboSelection(texts, previous, hadSelection));
}

void FitWindowToMainFrame(QWidget* window, double widthFraction, QWidget* mainWindow)
{
    if (!window)
        return;
    QRect reference;
    if (mainWindow) {
        reference = mainWindow->frameGeometry();
    } else if (const QScreen* screen = QApplication::primaryScreen()) {
        // Only the size of the free screen area is used, moved to the origin, so a task bar at the
        // left or top does not shift the window.
        reference = QRect(QPoint(0, 0), screen->availableGeometry().size());
    }
    const QScreen* screen = QApplication::primaryScreen();
    const QSize full = screen ? screen->size() : reference.size();
    const QStyle* style = QApplication::style();
    const int edge = style->pixelMetric(QStyle::PM_DefaultFrameWidth);
    const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    // Only a negative position counts: with an edge of 1, a frame starting at -8 gives -7, while
    // one starting at 300 gives 1.
    const int left = reference.left() < 0 ? edge + reference.left() : edge;
    const int top = reference.top() < 0 ? edge + frame + reference.top() : edge + frame;
    // The larger of screen and inner frame width is scaled and cut to whole pixels. With a screen
    // of 1920, a frame of 1936, an edge of 1 and a fraction of 0.5 that is half of 1934, so 967.
    // The height is not scaled.
    const int width = static_cast<int>(widthFraction * std::max(full.width(), reference.width() - 2 * edge));
    const int height = std::max(full.height(), reference.height() - 2 * (frame + edge));
    window->setGeometry(left, top, width, height);
    window->update();
}

void SetStaticNoWrap(QWidget* dialog)
{
    if (!dialog)
        return;
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        // A label with no horizontal flag at all counts as left-aligned too.
        const bool left = (label->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignLeft ||
                          (label->alignment() & Qt::AlignHorizontal_Mask) == 0;
        // The present height decides, so the dialog must have its sizes already: a label 19 high
        // stops wrapping, one 20 high is left as it is.
        if (left && label->height() < kOneLineHeight)
            label->setWordWrap(false);
    }
}

void SetProgramStaticNoWrap(QWidget* dialog)
{
    if (!IsTessaroTools())
        SetStaticNoWrap(dialog);
}

namespace {

// The newer shell look draws one pixel more around a scroll bar.
int ShellLookExtra()
{
    return GetPlatformVersionInfo().HasVersion4ShellLook() ? 1 : 0;
}

}  // namespace

int GetVScrollBarWidth()
{
    // A style value of 17 gives 18 with the newer look and 17 without it.
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + ShellLookExtra();
}

int GetHScrollBarHeight()
{
    return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent) + ShellLookExtra();
}

std::optional<std::filesystem::path> ChooseDataFile(QWidget* parent, bool save, const QString& filter,
                                                    const std::string& extension)
{
    // The extension is expected without its dot, which is added here and again below.
    const QString start = QString::fromStdString((GetDataFolder() / ("*." + extension)).string());
    const QString name = save ? QFileDialog::getSaveFileName(parent, QString(), start, filter)
                              : QFileDialog::getOpenFileName(parent, QString(), start, filter);
    // An empty name means that the user cancelled the dialog.
    if (name.isEmpty())
        return std::nullopt;
    std::filesystem::path p = name.toStdString();
    // When saving, "part" gets the extension, but a name that has one already, even a different
    // one, is kept. A name chosen for opening is never changed.
    if (save && p.extension().empty())
        p += "." + extension;
    return p;
}
