#pragma once
// What both programs do before their first window: names, locale, reporter.

#include <QString>

class QApplication;

// Sets the program and profile names, puts the numeric locale back to "C" (the
// application object resets it) and installs the message-box reporter.
void InitialiseProgram(QApplication& app, const QString& programName);
