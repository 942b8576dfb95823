/*
 * Feeds script text to CScriptFile through SetText or Load and reads back what its line scanner
 * made of it: function names, normalised lines, parameters and the text composed for a run. The
 * language number decides the comment marks and the treatment of case: VB names come back in lower
 * case and are found in any case, JS names keep their spelling. Functions are addressed by a
 * zero-based index in order of appearance, which FindFunction gives and the other getters take.
 * The last test covers MakeMacroAbsolute, which completes a macro path in place.
 */
#include "core/settings/CScriptCommandTable.h"
#include "core/settings/CScriptFile.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

constexpr int kVb = 0;
constexpr int kJs = 1;

CScriptFile Parsed(const std::string& text, int language)
{
    CScriptFile f;
    f.SetText(text, language);
    return f;
}

}  // namespace

TEST(CScriptFile, ListsFunctionsByTheLineScanner)
{
    struct Case {
        const char* text;
        int language;
        std::vector<std::string> names;
    } cases[] = {
        {"Sub Main\nEnd Sub\n", kVb, {"main"}},
        {"Sub Main()\nEnd Sub\n", kVb, {"main"}},
        {"Sub A()\n  Public Function B(x)\n' Function C\nprivate sub D\n", kVb, {"a", "b", "d"}},
        // An apostrophe in a string cuts the line before the header's name.
        {"x = \"it's\" : Function Hidden()\nFunction Shown()\n", kVb, {"shown"}},
        {"\tSub   Spaced  ( a,  b )\n", kVb, {"spaced"}},
        {"function a() {}\nvar f = function () {};\nfunction b2(x){}", kJs, {"a", "b2"}},
        {"/* header\nfunction Hidden()\n*/\nfunction Shown() {}\n", kJs, {"Shown"}},
        {"// function Commented()\nfunction Kept() {}\n", kJs, {"Kept"}},
        {"function Exact() {}\n", kJs, {"Exact"}},
    };
    for (const Case& c : cases) {
        const CScriptFile f = Parsed(c.text, c.language);
        EXPECT_EQ(f.GetFunctionNames(), c.names) << c.text;
    }
}

TEST(CScriptFile, NormalisesLinesAndRemovesComments)
{
    // GetText changes just the line ends. GetLines also trims and squeezes runs of blanks, so
    // "\t\tb  =   2" becomes "b = 2". GetCodeLines then cuts at the apostrophe and keeps the blank
    // before it, hence "a = 1 ".
    const CScriptFile vb = Parsed("  a = 1 ' one\r\n\t\tb  =   2\r\n\r\nc\r\n", kVb);
    EXPECT_EQ(vb.GetText(), "  a = 1 ' one\n\t\tb  =   2\n\nc\n");
    EXPECT_EQ(vb.GetLines(), (std::vector<std::string>{"a = 1 ' one", "b = 2", "", "c"}));
    EXPECT_EQ(vb.GetCodeLines(), (std::vector<std::string>{"a = 1 ", "b = 2", "", "c"}));

    // Five lines go in and five come out: a line wholly inside a block comment stays as an empty
    // entry, so the indexes of later lines do not shift.
    const CScriptFile js = Parsed("a(); /* note */ b();\nx = 1; /* open\nstill comment\nend */ y = 2;\nz();\n", kJs);
    EXPECT_EQ(js.GetCodeLines(), (std::vector<std::string>{"a();  b();", "x = 1; ", "", " y = 2;", "z();"}));
}

TEST(CScriptFile, FindsFunctionsAndTheirParameters)
{
    const CScriptFile vb = Parsed("Sub Square(Side, Count)\nEnd Sub\nFunction Area\nEnd Function\n", kVb);
    EXPECT_EQ(vb.FindFunction("SQUARE"), 0);
    EXPECT_EQ(vb.FindFunction("area"), 1);
    EXPECT_EQ(vb.FindFunction("missing"), -1);
    std::vector<std::string> params;
    EXPECT_EQ(vb.GetFunctionParams(0, params), 2);
    EXPECT_EQ(params, (std::vector<std::string>{"side", "count"}));
    // The vector still holds "side" and "count" from the call before; for a header without
    // parentheses the returned count of 0 is what is checked.
    EXPECT_EQ(vb.GetFunctionParams(1, params), 0);
    EXPECT_EQ(vb.GetFunctionHeader(0), "Sub Square(Side, Count)");
    EXPECT_EQ(vb.GetFunctionLine(1), 2u);
    // An index past the last function gives an empty name.
    EXPECT_EQ(vb.GetFunctionName(5), "");

    const CScriptFile js = Parsed("function Go(a, b) {\n}\n", kJs);
    EXPECT_EQ(js.FindFunction("go"), -1);
    EXPECT_EQ(js.FindFunction("Go"), 0);
    EXPECT_EQ(js.GetFunctionParams(0, params), 2);
    EXPECT_EQ(params, (std::vector<std::string>{"a", "b"}));
}

TEST(CScriptFile, ComposesTheRunText)
{
    EXPECT_EQ(CScriptFile::CallLine(kJs, "f", "1, 2"), "f(1, 2);\n\n");
    EXPECT_EQ(CScriptFile::CallLine(kVb, "f", "1, 2"), "f 1, 2\n\n");

    // Searching backwards from position 0 can match at the start alone, so the result 0 means
    // "begins with". The call follows the script, and its empty argument list leaves the blank
    // after "main".
    const CScriptFile vb = Parsed("Sub Main\nEnd Sub\n", kVb);
    const std::string vbText = vb.ComposeRunText("main", "");
    EXPECT_EQ(
        vbText.rfind("On error resume next\n\nSub Main\nEnd Sub\nmain \n\n\nSub IncludeScriptFile (FileName)\n", 0),
        0u);
    EXPECT_NE(vbText.find("   ExecuteGlobal s\nEnd sub\n"), std::string::npos);

    const CScriptFile js = Parsed("function f(a, b)\n{\n  return a + b;\n}\n", kJs);
    const std::string jsText = js.ComposeRunText("f", "1, 2");
    EXPECT_EQ(jsText, ReadBytes(TestDataFolder() / "scripting" / "run_text.js"));
    // The composed text is valid script for an independent parser.
    if (!CommandOutput("command -v node").empty()) {
        // The check option makes node parse the file without running it; "ok" is printed when node
        // exits with success.
        const fs::path file = TestHome() / "run_text.js";
        WriteBytes(file, jsText);
        EXPECT_EQ(CommandOutput("node --check '" + file.string() + "' >/dev/null 2>&1 && echo ok"), "ok\n");
    }
}

TEST(CScriptFile, UnreadableFileIsReportedAndListsNothing)
{
    CScriptFile f;
    EXPECT_FALSE(f.Load(TestHome() / "missing.vbs", kVb));
    EXPECT_EQ(f.GetFunctionCount(), 0);
    EXPECT_FALSE(TestReporter().messages.empty());
}

TEST(MakeMacroAbsolute, OnlyRelativeNamesGetTheFolder)
{
    const fs::path macros = "/home/user/Documents/Macro";
    struct Case {
        std::string path, expected;
    } cases[] = {
        {"", "/home/user/Documents/Macro/"},
        {"square.vbs", "/home/user/Documents/Macro/square.vbs"},
        {"sub/square.vbs", "/home/user/Documents/Macro/sub/square.vbs"},
        {"/home/user/Documents/Macro/square.vbs", "/home/user/Documents/Macro/square.vbs"},
        // Elsewhere on the disk: the old prefix test would have glued the folder in front.
        {"/opt/scripts/square.vbs", "/opt/scripts/square.vbs"},
        {"/h", "/h"},
    };
    // The loop variable is a copy because MakeMacroAbsolute rewrites the string it is given.
    for (Case c : cases) {
        MakeMacroAbsolute(c.path, macros);
        EXPECT_EQ(c.path, c.expected);
    }
}
