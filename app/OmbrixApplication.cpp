/*
 * Wraps event delivery in a try block. The override hands NotifyGuarded a plain function pointer
 * and itself as context, so the guard does not depend on this class.
 */
#include "app/OmbrixApplication.h"

#include "platform/base/CaughtException.h"

#include <exception>

namespace {
constexpr const char* kPlace = "COmbrixApp-origine sconosciuta";
}  // namespace

COmbrixApplication::COmbrixApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool COmbrixApplication::notify(QObject* receiver, QEvent* event)
{
    return NotifyGuarded(
        receiver, event,
        [](QObject* r, QEvent* e, void* self) {
            // The qualified name reaches the base version; a plain notify call would come back
            // here without end.
            return static_cast<COmbrixApplication*>(self)->QApplication::notify(r, e);
        },
        this);
}

bool NotifyGuarded(QObject* receiver, QEvent* event, bool (*deliver)(QObject*, QEvent*, void*), void* context)
{
    try {
        return deliver(receiver, event, context);
    } catch (const std::exception& error) {
        HandleCaughtException(kPlace, error);
    } catch (...) {
        HandleCaughtException(kPlace, std::string_view("unknown exception"));
    }
    return false;
}
