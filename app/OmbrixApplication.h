#pragma once
// The program's application object: an exception that escapes an event handler
// reaches the central fault handler instead of ending the program.

#include <QApplication>

class COmbrixApplication : public QApplication {
public:
    COmbrixApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// The handling of notify, for any application object: the event goes to receiver;
// an exception is handed to HandleCaughtException and the event counts as not handled.
bool NotifyGuarded(QObject* receiver, QEvent* event, bool (*deliver)(QObject*, QEvent*, void*), void* context);
