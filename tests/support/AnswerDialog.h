#pragma once
// Answers a modal dialog that a gui test opens through the real widgets: a
// timer looks for the active modal window of the given type and runs the
// answer on it once it shows.

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <utility>

// The timer belongs to owner, so it ends with it even if no dialog came;
// answered turns true once the answer has run.
template <typename Dialog>
void AnswerDialog(QObject* owner, std::function<void(Dialog&)> answer, bool& answered)
{
    auto* poll = new QTimer(owner);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer = std::move(answer), &answered] {
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        answered = true;
        answer(*dialog);
    });
    poll->start();
}

// The same with the timer owned by the application.
template <typename Dialog>
void AnswerDialog(std::function<void(Dialog&)> answer, bool& answered)
{
    AnswerDialog<Dialog>(qApp, std::move(answer), answered);
}
