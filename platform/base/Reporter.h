#pragma once
// How core code speaks to the user without knowing about windows: a message
// (string-table id and arguments), a yes/no question, and progress of long work.
// The user interface installs a reporter that shows message boxes; tests install
// one that records what was said.

#include "platform/base/MessageArg.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

enum class MessageType { Information, Warning, Error };

// The answers of the question with a picture preview.
namespace PictureAnswer {
inline constexpr int No = 0;
inline constexpr int NoToNext = 1;
inline constexpr int Yes = 2;
inline constexpr int YesToNext = 3;
}  // namespace PictureAnswer

// A question about some geometry, shown beside a preview of it. The preview
// is the caller's entity collection, passed through untouched: the user
// interface knows how to draw it.
struct PictureQuestion {
    static constexpr int kDialogId = 682;
    std::string caption;
    std::string message;
    bool nextCases = true;  // offer the "also to Next cases" answers
    int answer = PictureAnswer::YesToNext;
    uint32_t previewColour = 0x0000FF;
    const void* preview = nullptr;
};

// What the user picked when traced geometry gives no valid contour: the run
// choice and the precision (the list's index).
struct UnresolvedGeometryChoice {
    static constexpr int kDialogId = 681;
    int choice = 2;
    int precision = 0;
};

class IReporter {
public:
    virtual ~IReporter() = default;
    virtual void ShowMessage(int id, const std::string& text, MessageType type) = 0;
    // True for yes.
    virtual bool AskYesNo(int id, const std::string& text) = 0;
    virtual void BeginProgress(const std::string& /*text*/) {}
    virtual void SetProgress(long long /*done*/, long long /*total*/) {}
    virtual void EndProgress() {}
    // Lets the user interface handle pending events while core code waits;
    // false when the application is quitting.
    virtual bool PumpMessages() { return true; }
    // A file-open dialog starting at path with a filter such as
    // "Drawing (*.vk1)|*.vk1||"; the chosen path, or empty when cancelled.
    virtual std::string ChooseFileToOpen(const std::string& /*path*/, const std::string& /*filter*/) { return {}; }
    // A file-save dialog proposing path, with a filter as above and a default
    // extension ("nc", may be empty); it hides read-only files and asks before
    // overwriting. The chosen path, or empty when cancelled.
    virtual std::string ChooseFileToSave(const std::string& /*path*/, const std::string& /*filter*/,
                                         const std::string& /*defaultExtension*/)
    {
        return {};
    }
    // One of the PictureAnswer values; closing the window answers No.
    virtual int AskPictureQuestion(const PictureQuestion& /*question*/) { return PictureAnswer::No; }
    // The "Unresolved geometry" choice, preset with the given values; nullopt
    // when the user cancels.
    virtual std::optional<UnresolvedGeometryChoice> ChooseUnresolvedGeometry(const UnresolvedGeometryChoice& /*preset*/,
                                                                             const void* /*preview*/)
    {
        return std::nullopt;
    }
    // The "Smart Regions" question about turning geometry into regions, with
    // its button to customise the offers; true for Yes. Without the dialog it
    // is the plain yes/no question.
    virtual bool AskSmartRegions(int id, const std::string& text) { return AskYesNo(id, text); }
    // The "Smart Regions feature customization" dialog; true on OK.
    virtual bool CustomizeSmartRegions() { return false; }
    // The wait cursor on or off: WaitCursorScope (platform/base/WaitCursor.h)
    // turns it on and off; core code takes it away while the user is asked
    // something and back after.
    virtual void SetWaitCursor(bool /*on*/) {}
};

// Never null: without an installed reporter, messages go to the standard error
// stream and questions are answered "no".
IReporter& GetReporter();
// Installs a reporter (null restores the default) and returns the previous one.
IReporter* SetReporter(IReporter* reporter);

// Formats the message text of id with args and shows it.
void ReportMessage(int id, std::initializer_list<MessageArg> args = {}, MessageType type = MessageType::Warning);
// The error "Cannot write file  " with the file after the separator.
void ReportCannotWriteFile(const std::string& file, const char* separator = ":\n");
// How many messages ReportMessage has shown on the calling thread: a reader
// that fails can tell whether one of its parts has said why already.
uint64_t ReportedMessageCount();
bool AskQuestion(int id, std::initializer_list<MessageArg> args = {});

// Scoped progress window around long work.
class ProgressScope {
public:
    explicit ProgressScope(const std::string& text) { GetReporter().BeginProgress(text); }
    ~ProgressScope() { GetReporter().EndProgress(); }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    void Set(long long done, long long total) { GetReporter().SetProgress(done, total); }
};
