/*
 * Turns a queue's wake into an event posted to the context object, so pending calls run on that
 * object's thread.
 */
#include "ui/scripting/ScriptQueueQt.h"

#include "scripting/CUiCallQueue.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

void WakeCallQueueThroughEventLoop(CUiCallQueue& queue, QObject* context)
{
    QPointer<QObject> guard(context);
    queue.SetWake([&queue, guard] {
        // Once the context is destroyed, a wake posts nothing.
        if (guard)
            QMetaObject::invokeMethod(
                guard.data(), [&queue] { queue.ProcessPending(); }, Qt::QueuedConnection);
    });
}
