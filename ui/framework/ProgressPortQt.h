#pragma once
// The progress port that shows the real windows: a working dialog, a working
// bar or a progress window for each request. Installing it also installs the
// Escape filter, which holds the Escape token raised while Escape is down.

#include "platform/base/ProgressPort.h"

#include <QObject>

class QApplication;

class QtProgressPort final : public IProgressPort {
public:
    std::unique_ptr<IProgressView> Open(const ProgressRequest& request) override;
};

class EscapeKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Installs the port and the Escape filter for the application's lifetime.
void InstallProgressPort(QApplication& app);
