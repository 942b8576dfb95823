/*
 * Passes plain messages, yes/no questions, progress, file choices and the wait cursor straight to
 * the Qt reporter held as a member, and answers the smart-region, picture and unresolved-geometry
 * questions with dialogs of its own. Those dialogs live on the stack and are read back after exec
 * returns, so such a call blocks until the user has answered. Their parent is whichever window is
 * active at that moment.
 */
#include "app/AppReporter.h"

#include "ui/cam/PictureDialogs.h"
#include "ui/cam/SmartRegionsDialogs.h"

#include <QApplication>

void AppReporter::ShowMessage(int id, const std::string& text, MessageType type)
{
    m_base.ShowMessage(id, text, type);
}

bool AppReporter::AskYesNo(int id, const std::string& text)
{
    return m_base.AskYesNo(id, text);
}

void AppReporter::BeginProgress(const std::string& text)
{
    m_base.BeginProgress(text);
}

void AppReporter::SetProgress(long long done, long long total)
{
    m_base.SetProgress(done, total);
}

void AppReporter::EndProgress()
{
    m_base.EndProgress();
}

bool AppReporter::PumpMessages()
{
    return m_base.PumpMessages();
}

std::string AppReporter::ChooseFileToOpen(const std::string& path, const std::string& filter)
{
    return m_base.ChooseFileToOpen(path, filter);
}

std::string AppReporter::ChooseFileToSave(const std::string& path, const std::string& filter,
                                          const std::string& defaultExtension)
{
    return m_base.ChooseFileToSave(path, filter, defaultExtension);
}

void AppReporter::SetWaitCursor(bool on)
{
    m_base.SetWaitCursor(on);
}

// The id plays no part in the answer; closing the dialog without accepting it counts as no.
bool AppReporter::AskSmartRegions(int /*id*/, const std::string& text)
{
    CDialSmartRegions dialog(QString::fromStdString(text), QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

bool AppReporter::CustomizeSmartRegions()
{
    CDialSmartRegionsSettings dialog(QApplication::activeWindow());
    return dialog.exec() == QDialog::Accepted;
}

// The questions' previews are the contour code's curve collections.
int AppReporter::AskPictureQuestion(const PictureQuestion& question)
{
    CDialPictureQuestion dialog(static_cast<const CQVKCurves*>(question.preview), QApplication::activeWindow());
    dialog.caption = QString::fromStdString(question.caption);
    dialog.question = QString::fromStdString(question.message);
    dialog.nextCasesAllowed = question.nextCases ? 1 : 0;
    dialog.answer = question.answer;
    dialog.textColour = question.previewColour;
    // The result of exec is not looked at: the preset answer stands unless the dialog changes it.
    dialog.exec();
    return dialog.answer;
}

std::optional<UnresolvedGeometryChoice> AppReporter::ChooseUnresolvedGeometry(const UnresolvedGeometryChoice& preset,
                                                                              const void* preview)
{
    // The cast from the untyped pointer is not checked at run time, so the caller must pass a
    // CQVKCurves.
    CDialUnresolvedGeometry dialog(static_cast<const CQVKCurves*>(preview), QApplication::activeWindow());
    dialog.choice = preset.choice;
    dialog.precision = preset.precision;
    // Cancel gives nullopt and not the preset, so the caller can tell it from a preset accepted
    // unchanged.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    UnresolvedGeometryChoice chosen;
    chosen.choice = dialog.choice;
    chosen.precision = dialog.precision;
    return chosen;
}
