#pragma once
// The user-interface queue of script runs woken through Qt's event loop: a
// call from a run thread becomes an event that the loop delivers.

class CUiCallQueue;
class QObject;

// context lives on the user-interface thread; the queue's calls run there.
void WakeCallQueueThroughEventLoop(CUiCallQueue& queue, QObject* context);
