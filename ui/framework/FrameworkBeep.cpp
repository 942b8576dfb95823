/*
 * Sounds the system beep unless a hook is installed; the one hook lives in a function's static and
 * is swapped whole.
 */
#include "ui/framework/FrameworkBeep.h"

#include <QApplication>

#include <utility>

namespace {

std::function<void()>& Hook()
{
    static std::function<void()> hook;
    return hook;
}

}  // namespace

void FrameworkBeep()
{
    if (Hook())
        Hook()();
    else
        QApplication::beep();
}

std::function<void()> SetFrameworkBeepHook(std::function<void()> hook)
{
    return std::exchange(Hook(), std::move(hook));
}
