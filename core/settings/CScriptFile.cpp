/*
 * Splits a script into cleaned lines, the same lines without comments, and a list of function
 * names with the index of each header line. Load and SetText store text and language and end in
 * Parse, which rebuilds these lists; the language decides how comments, keywords and the case of
 * names are treated. The queries read what the last Parse left. ComposeRunText does not use the
 * lists but wraps the stored text and one call into the source to be run.
 */
#include "core/settings/CScriptFile.h"

#include "core/settings/CsvRecordParser.h"
#include "core/settings/FileException.h"
#include "core/settings/TextFile.h"

#include <algorithm>
#include <cctype>

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One pass that copies: replacing in place moved the rest of the text at each
// match, which took minutes on a line of megabytes.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    std::string out;
    out.reserve(s.size());
    // The search goes on behind each match in the source, so inserted text is not searched again.
    // The searched text must not be empty, or it would match at the same position for ever.
    std::size_t done = 0;
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, done)) {
        out.append(s, done, at - done);
        out += to;
        done = at + from.size();
    }
    out.append(s, done, std::string::npos);
    s = std::move(out);
}

// Runs of spaces become one space.
void SqueezeSpaces(std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s)
        if (c != ' ' || out.empty() || out.back() != ' ')
            out += c;
    s = std::move(out);
}

// Trims blanks at both ends and reduces inner ones to single spaces. Tabs have to become spaces
// before the squeeze, so that a mixed run shrinks to one; Parse relies on this when it looks for a
// keyword followed by one space.
std::string Normalise(std::string line)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    std::size_t b = 0, e = line.size();
    while (b < e && blank(line[b]))
        ++b;
    while (e > b && blank(line[e - 1]))
        --e;
    line = line.substr(b, e - b);
    std::replace(line.begin(), line.end(), '\t', ' ');
    SqueezeSpaces(line);
    return line;
}

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$';
}

bool IsVb(int language)
{
    return language == static_cast<int>(ScriptLanguage::VBScript);
}

}  // namespace

bool CScriptFile::Load(const fs::path& path, int language)
{
    m_language = language;
    m_text.clear();
    std::vector<std::string> lines;
    FileErrorCause cause = FileErrorCause::none;
    if (!ReadTextFileLines(path, lines, &cause)) {
        ReportFileException(path.string(), cause);
        // Parsing the emptied text clears the lists, so that no functions of a script loaded
        // earlier remain.
        Parse();
        return false;
    }
    // The last line gets its line break too, even if the file had none, so the call that
    // ComposeRunText appends starts on a line of its own.
    for (const std::string& l : lines)
        m_text += l + "\n";
    Parse();
    return true;
}

void CScriptFile::SetText(std::string text, int language)
{
    m_text = std::move(text);
    m_language = language;
    Parse();
}

// Returns the line without its comments. For JScript, inBlock carries an open block comment from
// one line to the next, so lines must be passed in file order with the same flag, which starts as
// false.
std::string CScriptFile::RemoveComment(std::string line, bool& inBlock) const
{
    if (IsVb(m_language)) {
        // Also inside a string literal: the scanner does not read literals.
        if (const std::size_t quote = line.find('\''); quote != std::string::npos)
            line.erase(quote);
        return line;
    }
    if (const std::size_t at = line.find("//"); at != std::string::npos) {
        line.erase(at);
        return line;
    }
    const bool hasMarks = line.find("/*") != std::string::npos || line.find("*/") != std::string::npos;
    if (!hasMarks)
        return inBlock ? std::string() : line;
    // Each round that changes the line removes at least two characters, so the length of the line
    // is a sufficient bound for both loops.
    const std::size_t rounds = line.size();
    // Comments that open and close on this line.
    for (std::size_t round = 0; round < rounds && line.find("*/") != std::string::npos; ++round) {
        // A closing mark ahead of the first opening one may end a comment from an earlier line, so
        // it is left to the second loop.
        const std::size_t open = line.find("/*"), close = line.find("*/");
        if (open == std::string::npos || open > close)
            break;
        line.erase(open, close + 2 - open);
    }
    // A comment left open from an earlier line, or one this line opens.
    for (std::size_t round = 0;
         round < rounds && (line.find("/*") != std::string::npos || line.find("*/") != std::string::npos); ++round) {
        bool changed = false;
        if (inBlock) {
            const std::size_t close = line.find("*/");
            if (close == std::string::npos)
                return std::string();
            line.erase(0, close + 2);
            inBlock = false;
            changed = true;
        }
        if (const std::size_t open = line.find("/*"); open != std::string::npos) {
            line.erase(open);
            inBlock = true;
            changed = true;
        }
        if (!changed)
            break;  // a stray closing mark outside any comment
    }
    return line;
}

void CScriptFile::Parse()
{
    m_functionNames.clear();
    m_functionLines.clear();
    m_lines.clear();
    m_codeLines.clear();
    if (m_text.empty())
        return;
    // This changes m_text itself, so GetText and ComposeRunText give the text with plain line
    // feeds. A lone carriage return stays in it but also ends a line below.
    ReplaceAll(m_text, "\r\n", "\n");
    std::string copy = m_text;
    // With a closing line break, "a" and "a\n" both give one line, and no empty line is added at
    // the end.
    if (copy.back() != '\n')
        copy += '\n';
    bool inBlock = false;
    std::size_t start = 0;
    while (start < copy.size()) {
        std::size_t end = copy.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = copy.size();
        const std::string raw = copy.substr(start, end - start);
        start = end + 1;
        std::string line = Normalise(raw);
        // Both lists get one entry for each line, blank ones included, so a single zero-based
        // index serves for both and is what m_functionLines stores.
        m_lines.push_back(line);
        m_codeLines.push_back(RemoveComment(line, inBlock));
    }
    for (std::size_t i = 0; i < m_codeLines.size(); ++i) {
        std::string line = m_codeLines[i];
        if (line.empty())
            continue;
        // Brackets become spaces so that the name ends at the next space: "function Foo(a, b) {"
        // turns into "function Foo a, b {", which yields "Foo".
        std::replace(line.begin(), line.end(), '(', ' ');
        std::replace(line.begin(), line.end(), ')', ' ');
        SqueezeSpaces(line);
        std::string key = "function ";
        if (IsVb(m_language)) {
            // The whole line is lowered, so VBScript function names are stored in lower case;
            // GetFunctionHeader still shows the original spelling.
            line = Lower(line);
            if (line.find(key) == std::string::npos)
                key = "sub ";
        }
        // "End Function" has no space behind the keyword once trimmed and does not match. If a
        // removed comment left a space there, the name comes out empty and is dropped below.
        const std::size_t at = line.find(key);
        if (at == std::string::npos)
            continue;
        std::string name = line.substr(at + key.size());
        name.erase(0, name.find_first_not_of(" \t"));
        if (const std::size_t space = name.find(' '); space != std::string::npos)
            name.erase(space);
        // An anonymous function ("var f = function () {") names nothing.
        if (name.empty() || !std::all_of(name.begin(), name.end(), IsNameChar))
            continue;
        m_functionNames.push_back(name);
        m_functionLines.push_back(static_cast<uint32_t>(i));
    }
}

std::string CScriptFile::GetFunctionName(int index) const
{
    return index >= 0 && index < GetFunctionCount() ? m_functionNames[static_cast<std::size_t>(index)] : std::string();
}

int CScriptFile::FindFunction(const std::string& name) const
{
    for (int i = 0; i < GetFunctionCount(); ++i) {
        const std::string& own = m_functionNames[static_cast<std::size_t>(i)];
        if (IsVb(m_language) ? Lower(own) == Lower(name) : own == name)
            return i;
    }
    return -1;
}

// Returns the zero-based line of the header. A bad index also gives 0, so check the index first
// where the first line matters.
uint32_t CScriptFile::GetFunctionLine(int index) const
{
    return index >= 0 && index < GetFunctionCount() ? m_functionLines[static_cast<std::size_t>(index)] : 0;
}

std::string CScriptFile::GetFunctionHeader(int index) const
{
    if (index < 0 || index >= GetFunctionCount())
        return {};
    // Taken from m_lines, so a comment on the header line is still included.
    return m_lines[m_functionLines[static_cast<std::size_t>(index)]];
}

int CScriptFile::GetFunctionParams(int index, std::vector<std::string>& names) const
{
    names.clear();
    if (index < 0 || index >= GetFunctionCount())
        return 0;
    // The line without comments is used, lowered for VBScript because the stored name is in lower
    // case; its parameter names therefore come out in lower case too.
    std::string line = m_codeLines[m_functionLines[static_cast<std::size_t>(index)]];
    if (IsVb(m_language))
        line = Lower(line);
    const std::string& name = m_functionNames[static_cast<std::size_t>(index)];
    const std::size_t at = line.find(" " + name);
    if (at == std::string::npos)
        return 0;
    // For "function Foo(a, b) {" the rest is "(a, b) {". Without brackets and spaces it is "a,b{",
    // and cutting at the brace leaves "a,b", which gives the names a and b.
    std::string rest = line.substr(at + 1 + name.size());
    std::replace(rest.begin(), rest.end(), '(', ' ');
    std::replace(rest.begin(), rest.end(), ')', ' ');
    rest.erase(std::remove(rest.begin(), rest.end(), ' '), rest.end());
    // A JScript header carries its body's brace on the same line.
    if (!IsVb(m_language))
        if (const std::size_t brace = rest.find('{'); brace != std::string::npos)
            rest.erase(brace);
    if (rest.empty())
        return 0;
    const CsvRecordParser parser(',', 0);
    rest += '\n';
    std::string field;
    while (!rest.empty() && parser.Parse(rest, field)) {
        const std::string trimmed = Normalise(field);
        // Empty fields are skipped, so the result counts names rather than commas.
        if (!trimmed.empty())
            names.push_back(trimmed);
    }
    return static_cast<int>(names.size());
}

std::string CScriptFile::CallLine(int language, const std::string& function, const std::string& parameters)
{
    // VBScript gets "Foo 1, 2" and JScript "Foo(1, 2);", each followed by an empty line.
    return IsVb(language) ? function + " " + parameters + "\n\n" : function + "(" + parameters + ");\n\n";
}

std::string CScriptFile::ComposeRunText(const std::string& function, const std::string& parameters) const
{
    // The error mode must come before the script: a failing statement then does not stop the run,
    // and the check of Err.Number at the very end can still show the error.
    if (IsVb(m_language))
        return "On error resume next\n\n" + m_text + CallLine(m_language, function, parameters) +
               "\n"
               "Sub IncludeScriptFile (FileName)\n"
               "\tDim fso\n"
               "\tset fso = CreateObject(\"Scripting.FileSystemObject\")\n"
               "   Const ForReading = 1\n"
               "   Dim f\n"
               "   set f = fso.OpenTextFile(FileName,ForReading)\n"
               "   Dim s\n"
               "   s = f.ReadAll()\n"
               "   f.Close()\n"
               "   set fso = nothing\n"
               "   ExecuteGlobal s\n"
               "End sub\n"
               "\n"
               "if Err.Number>0 then\n"
               "\tMsgBox (\"Error # \" & CStr(Err.Number) & \": \" & Err.Source & \" -  \" & Err.Description )\n"
               "end if\n";
    // Script and call sit inside the try block, so an error thrown by either reaches the catch
    // block, which displays it. IncludeScriptFile only returns the file's text here, while the
    // VBScript one runs it with ExecuteGlobal.
    return "try\n{\n" + m_text + CallLine(m_language, function, parameters) +
           "\n"
           "function IncludeScriptFile(file)\n"
           "{\n"
           "var fso, f;\n"
           "fso = new ActiveXObject('Scripting.FileSystemObject');\n"
           "f = fso.OpenTextFile(file, 1);\n"
           "str = f.ReadAll();\n"
           "f.Close();\n"
           "return str\n"
           "}\n"
           "\n"
           "}\n"
           "catch(err)\n"
           "{\n"
           "Cad.Display(\"Error: \" + err.description + \" - 0x\" + hex(err.number));\n"
           "function hex(nmb)\n"
           "{\n"
           "\tnmb = nmb & 0xffff;"
           "\tif (nmb > 0)\n"
           "\t\treturn nmb.toString(16);\n"
           "\telse\n"
           "\t\treturn (nmb + 0x100000000).toString(16);\n"
           "}\n"
           "}\n\n";
}

void MakeMacroAbsolute(std::string& path, const fs::path& macroFolder)
{
    // The folder gets exactly one slash at the joint: "C:/Macro" and "a.vbs" give
    // "C:/Macro/a.vbs". With an empty folder a relative path stays as it is.
    std::string folder = macroFolder.generic_string();
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (path.empty()) {
        path = folder;
        return;
    }
    // Only a name kept relative to the folder gets it in front; an absolute
    // path (a script elsewhere on the disk) is left as it is.
    if (fs::path(path).is_absolute())
        return;
    path = folder + path;
}
