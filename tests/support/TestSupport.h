#pragma once
// What every test program gets from the shared main: its own OMBRIX_HOME folder
// per test (HOME and the XDG folders too), and a reporter that records the
// messages core code shows.

#include "platform/base/Reporter.h"

#include <filesystem>
#include <string>
#include <vector>

struct ReportedMessage {
    int id;
    std::string text;
    bool question;
};

class CapturingReporter final : public IReporter {
public:
    void ShowMessage(int id, const std::string& text, MessageType) override { messages.push_back({id, text, false}); }
    bool AskYesNo(int id, const std::string& text) override
    {
        messages.push_back({id, text, true});
        if (!answers.empty()) {
            const bool next = answers.front();
            answers.erase(answers.begin());
            return next;
        }
        return answer;
    }
    void BeginProgress(const std::string& text) override { progressTexts.push_back(text); }
    std::string ChooseFileToOpen(const std::string&, const std::string&) override { return chosenFile; }
    std::string ChooseFileToSave(const std::string& path, const std::string&, const std::string&) override
    {
        proposedSaveFiles.push_back(path);
        return chosenSaveFile;
    }

    std::vector<ReportedMessage> messages;
    std::vector<std::string> progressTexts;
    bool answer = false;                         // what questions are answered
    std::vector<bool> answers;                   // answers of the next questions, in turn, before `answer`
    std::string chosenFile;                      // what a file-open dialog returns (empty: cancelled)
    std::string chosenSaveFile;                  // what a file-save dialog returns (empty: cancelled)
    std::vector<std::string> proposedSaveFiles;  // the names the save dialogs proposed
};

// The reporter of the running test, emptied before each test.
CapturingReporter& TestReporter();

// The OMBRIX_HOME folder of the running test: empty at its start, removed after it.
std::filesystem::path TestHome();

// Whole files as bytes, for what tests write and check; WriteBytes makes missing folders.
void WriteBytes(const std::filesystem::path& path, const std::string& bytes);
std::string ReadBytes(const std::filesystem::path& path);

// Runs a command through the shell and returns what it wrote to standard
// output (empty when it could not be started), for the independent readers
// the tests check files with.
std::string CommandOutput(const std::string& command);

// What the independent font reader (tests/data/fonts/win_metrics.py) finds in
// a font file: win ascent, descent, units per em and the advance sum of each text.
struct FontMetricsReference {
    double ascent = 0;
    double descent = 0;
    double unitsPerEm = 0;
    std::vector<double> advances;
};
FontMetricsReference ReadFontMetricsReference(const std::filesystem::path& fontFile,
                                              const std::vector<std::string>& texts);

// The folder of small fixtures, tests/data.
std::filesystem::path TestDataFolder();

// Points HOME and the XDG folders at an empty folder of the test program, so
// that nothing in the real home is read; called by the shared mains before
// anything (Qt, fontconfig) looks there.
void IsolateUserFolders();

// Installs the per-test listener, which gives each test its own empty
// OMBRIX_HOME and points HOME and the XDG folders there; called by the shared mains.
void InstallTestEnvironment();
