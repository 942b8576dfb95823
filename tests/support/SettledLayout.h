#pragma once
// Waiting for a window's layout to settle before a test records a size, a
// position or a pixel. How many rounds of the event loop a layout takes
// depends on the fonts, the platform plugin and the machine's load; a value
// recorded before it settles is compared later with one taken after.

#include <QApplication>
#include <QElapsedTimer>
#include <QSize>
#include <QTest>
#include <QWidget>

#include <initializer_list>
#include <vector>

// Processes events until the sizes of widgets have stayed the same for a few
// rounds of the event loop in a row; false when they still change after
// timeoutMs.
inline bool WaitForStableSizes(std::initializer_list<const QWidget*> widgets, int timeoutMs = 10000)
{
    constexpr int kQuietRounds = 5;
    constexpr int kRoundMs = 10;
    const auto sizes = [&widgets] {
        std::vector<QSize> s;
        for (const QWidget* w : widgets)
            s.push_back(w->size());
        return s;
    };
    QElapsedTimer clock;
    clock.start();
    std::vector<QSize> last = sizes();
    int quiet = 0;
    while (quiet < kQuietRounds) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(kRoundMs);
        std::vector<QSize> now = sizes();
        quiet = now == last ? quiet + 1 : 0;
        last = std::move(now);
    }
    return true;
}

// Shows window at size (its own when size is empty), waits until it is
// exposed and then until its size and that of watched (the widget whose size
// or pixels the test records, if any) have settled.
inline bool ShowSettled(QWidget& window, QSize size = {}, const QWidget* watched = nullptr)
{
    if (size.isValid())
        window.resize(size);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    return watched ? WaitForStableSizes({&window, watched}) : WaitForStableSizes({&window});
}
