#pragma once
// The VBScript interpreter of user macros: the subset scripts use (Sub and
// Function, Dim, Const, Set, If/ElseIf, For/Next, For Each, Do/Loop, Select
// Case, Exit, On Error Resume Next with Err, the string and math built-ins,
// MsgBox, CreateObject, ExecuteGlobal and the members of named items such as
// "Cad", qualified or not). The whole text is read before anything runs:
// whatever lies outside the subset is refused with "Line n: ... is not
// supported", n counting the lines of the user's own text.

#include "scripting/VbValue.h"

#include <filesystem>
#include <memory>
#include <string>

// What the interpreter needs of the program around it.
class IVbHost {
public:
    virtual ~IVbHost() = default;
    virtual void MsgBox(const std::string& text) = 0;
    // The object of a program identifier other than the file reader; null
    // refuses it (run-time error 429).
    virtual std::shared_ptr<IVbObject> CreateObject(const std::string& /*progId*/) { return nullptr; }
    // Asked before every statement and every round of a loop, and every few
    // thousand characters while the text is read: true ends the run at once
    // (Escape), endless loops and long texts included.
    virtual bool ShouldStop() { return false; }
};

enum class VbRunStatus { Done, SyntaxError, RuntimeError, Stopped };

struct VbRunResult {
    VbRunStatus status = VbRunStatus::Done;
    std::string message;  // "Line n: ..." for refused text and uncaught errors
    int32_t line = 0;     // in the user's text
    int32_t errorNumber = 0;
};

class CVbScript {
public:
    explicit CVbScript(IVbHost& host);
    ~CVbScript();
    CVbScript(const CVbScript&) = delete;
    CVbScript& operator=(const CVbScript&) = delete;

    // A named item: reached as Name.Member and, with globalMembers, by its
    // members' names alone.
    void AddNamedItem(const std::string& name, std::shared_ptr<IVbObject> item, bool globalMembers);
    // Lines of text put before the user's (the run text's prologue): they are
    // left out of the line numbers of messages.
    void SetLineOffset(int32_t lines) { m_lineOffset = lines; }
    // The folder the file reader of "Scripting.FileSystemObject" reads
    // relative names from (the macro folder).
    void SetFileFolder(const std::filesystem::path& folder) { m_fileFolder = folder; }

    // Reads the whole text, then runs it in the global scope.
    VbRunResult Execute(const std::string& text);
    // A global variable after a run (tests, the host's read-back); Empty when none.
    CVbValue GetGlobal(const std::string& name) const;

    struct Impl;

private:
    int32_t m_lineOffset = 0;
    std::filesystem::path m_fileFolder;
    std::unique_ptr<Impl> m_impl;
};
