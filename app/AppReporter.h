#pragma once
// The program's reporter: the message boxes and progress of the plain Qt
// reporter, and the program's own dialogs for the questions that have one.

#include "platform/qt/QtReporter.h"

class AppReporter final : public IReporter {
public:
    void ShowMessage(int id, const std::string& text, MessageType type) override;
    bool AskYesNo(int id, const std::string& text) override;
    void BeginProgress(const std::string& text) override;
    void SetProgress(long long done, long long total) override;
    void EndProgress() override;
    bool PumpMessages() override;
    std::string ChooseFileToOpen(const std::string& path, const std::string& filter) override;
    std::string ChooseFileToSave(const std::string& path, const std::string& filter,
                                 const std::string& defaultExtension) override;
    void SetWaitCursor(bool on) override;
    // Dialogs 581 and 573.
    bool AskSmartRegions(int id, const std::string& text) override;
    bool CustomizeSmartRegions() override;
    // Dialogs 682 and 681, on copies of the question's curves.
    int AskPictureQuestion(const PictureQuestion& question) override;
    std::optional<UnresolvedGeometryChoice> ChooseUnresolvedGeometry(const UnresolvedGeometryChoice& preset,
                                                                     const void* preview) override;

private:
    QtReporter m_base;
};
