#pragma once
// One VBScript or JScript file read line by line: its lines, the same lines
// without comments, and the functions it defines with the line of each header
// and their parameters. The reading is a scanner of lines and keywords, not a
// parser of the languages; the script host runs the text, the user-command
// table finds the functions it names.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class ScriptLanguage : int32_t { VBScript = 0, JScript = 1 };

class CScriptFile {
public:
    virtual ~CScriptFile() = default;

    // Reads the file as text and parses it. A file that cannot be opened is
    // reported through the file-exception warning and leaves the text empty.
    virtual bool Load(const std::filesystem::path& path, int language);
    // Takes the text as it stands (tests, the include reader) and parses it.
    void SetText(std::string text, int language);
    void Parse();

    const std::string& GetText() const { return m_text; }
    int GetLanguage() const { return m_language; }
    int GetFunctionCount() const { return static_cast<int>(m_functionNames.size()); }
    std::string GetFunctionName(int index) const;
    // The first function of that name (without regard to case for VBScript,
    // exactly for JScript); -1 when none.
    virtual int FindFunction(const std::string& name) const;
    uint32_t GetFunctionLine(int index) const;
    std::string GetFunctionHeader(int index) const;
    // The parameter names of the function, in order; returns their count.
    int GetFunctionParams(int index, std::vector<std::string>& names) const;

    const std::vector<std::string>& GetLines() const { return m_lines; }
    const std::vector<std::string>& GetCodeLines() const { return m_codeLines; }
    const std::vector<std::string>& GetFunctionNames() const { return m_functionNames; }

    // The text the engine executes: the language's prologue, the script, the
    // call of the function with the parameter text and the epilogue that
    // shows a run-time error and defines IncludeScriptFile.
    std::string ComposeRunText(const std::string& function, const std::string& parameters) const;
    static std::string CallLine(int language, const std::string& function, const std::string& parameters);

private:
    std::string RemoveComment(std::string line, bool& inBlock) const;

    std::string m_text;
    int m_language = 0;
    std::vector<std::string> m_functionNames;
    std::vector<uint32_t> m_functionLines;
    std::vector<std::string> m_lines;
    std::vector<std::string> m_codeLines;
};

// Puts the macro folder in front of a script path kept relative to it; an
// absolute path stays as it is, an empty one becomes the folder itself.
void MakeMacroAbsolute(std::string& path, const std::filesystem::path& macroFolder);
