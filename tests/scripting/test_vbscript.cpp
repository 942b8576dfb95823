/*
 * Runs script texts through the interpreter on the calling thread, with two fakes in place of the
 * program: a host that keeps message boxes and answers the stop question, and a drawing item that
 * records its calls. Building a ScriptRun sets up the interpreter and executes the text at once,
 * so a test only reads results afterwards: the run status, error number and line, the script's
 * global variables and what the fakes recorded. Scripts that open files find them in the test
 * home, so a test must write such files before it builds the run.
 */
#include "scripting/CVbScript.h"
#include "scripting/ScriptLimits.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

// The program around the interpreter: message boxes are kept, a stop can be
// asked for after a number of statements.
class FakeHost : public IVbHost {
public:
    std::vector<std::string> boxes;
    long stopAfter = -1;  // statements before ShouldStop says yes (-1 never)
    long asked = 0;

    void MsgBox(const std::string& text) override { boxes.push_back(text); }
    bool ShouldStop() override
    {
        // Counted before the comparison, so the answer turns to yes on call stopAfter + 1: with 0
        // the first call stops, with 100000 the call after that many. With -1 calls are counted
        // but never stop the run.
        ++asked;
        return stopAfter >= 0 && asked > stopAfter;
    }
};

// A named item like the drawing's: records the calls of its members.
class FakeCad : public IVbObject {
public:
    std::vector<std::string> calls;
    double pointX = 0.0;

    // Names arrive in lower case however the script writes them, so the comparisons here must be
    // in lower case too. Returning false means the member is unknown, which the script meets as
    // error 438.
    bool Invoke(const std::string& name, std::vector<CVbValue>& args, CVbValue& result) override
    {
        if (name == "sendpoint" || name == "sendcommand" || name == "display") {
            std::string call = name + "(";
            // Arguments are joined by a comma without a space, so "SendPoint 3.5, -4" is recorded
            // as "sendpoint(3.5,-4)".
            for (std::size_t i = 0; i < args.size(); ++i)
                call += (i ? "," : "") + args[i].ToString();
            calls.push_back(call + ")");
            // The calls answer True, so a script can test them: "Not Cad.SendCommand(...)" gives
            // False.
            result = CVbValue::Bool(true);
            return true;
        }
        if (name == "pointx") {
            result = CVbValue::Double(pointX);
            return true;
        }
        return false;
    }
    bool SetProperty(const std::string& name, const CVbValue& value) override
    {
        if (name != "pointx")
            return false;
        pointX = value.ToDouble();
        return true;
    }
};

// The member order matters: script is built from host, so host must be declared before it. The
// item is shared with the interpreter and stays readable here after the run.
struct ScriptRun {
    FakeHost host;
    std::shared_ptr<FakeCad> cad = std::make_shared<FakeCad>();
    CVbScript script{host};
    VbRunResult result;

    explicit ScriptRun(const std::string& text, int offset = 0)
    {
        // The item, the line offset and the folder must be set before Execute, which runs the text
        // to its end inside this constructor.
        script.AddNamedItem("Cad", cad, true);
        script.SetLineOffset(offset);
        script.SetFileFolder(TestHome());
        result = script.Execute(text);
    }
    // Values are compared as text. A name the script never assigned reads as an empty string,
    // which tests use to show that a statement was not reached.
    std::string Global(const char* name) const { return script.GetGlobal(name).ToString(); }
};

}  // namespace

TEST(VbScript, ExpressionsFollowTheLanguage)
{
    struct Case {
        const char* expression;
        const char* value;
    } cases[] = {
        {"7 \\ 2", "3"},
        {"-7 \\ 2", "-3"},
        {"2 ^ 3 ^ 2", "64"},
        {"-2 ^ 2", "-4"},
        {"Int(-2.5)", "-3"},
        {"Fix(-2.5)", "-2"},
        {"CInt(2.5)", "2"},
        {"CInt(3.5)", "4"},
        {"Round(2.5) & Round(3.5) & Round(1.25, 1)", "241.2"},
        {"7 Mod 3", "1"},
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 / 4", "2.5"},
        {"\"a\" & 1 & True", "a1True"},
        {"\"1\" + \"2\"", "12"},
        {"\"1\" + 2", "3"},
        {"Not True", "False"},
        {"Not 0", "-1"},
        {"3 > 2 And 2 > 1", "True"},
        {"1 = 1 Or 1 / 1 = 5", "True"},
        {"6 And 3", "2"},
        {"Len(\"abc\") + Asc(\"A\")", "68"},
        {"Mid(\"abcdef\", 2, 3) & Left(\"xy\", 1) & Right(\"xy\", 1)", "bcdxy"},
        {"UCase(\"aB\") & LCase(\"aB\") & Trim(\"  t  \")", "ABabt"},
        {"InStr(\"hello\", \"l\") & InStr(3, \"hello\", \"l\") & InStr(\"hello\", \"z\")", "330"},
        {"Replace(\"a-b-c\", \"-\", \"+\")", "a+b+c"},
        {"Join(Split(\"a,b,c\", \",\"), \";\")", "a;b;c"},
        {"UBound(Split(\"a b c\"))", "2"},
        {"Sqr(16) + Abs(-3)", "7"},
        {"Hex(255) & Chr(65)", "FFA"},
        {"&HFF + 1", "256"},
        {"IsNumeric(\"1.5\") & IsNumeric(\"x\") & IsEmpty(undefinedName)", "TrueFalseTrue"},
        {"TypeName(1) & TypeName(1.5) & TypeName(\"s\") & TypeName(Nothing)", "LongDoubleStringNothing"},
        {"\"abc\" < \"abd\"", "True"},
        {"10 < 9", "False"},
        {"CStr(0.1 + 0.2)", "0.3"},
        {"StrComp(\"A\", \"a\", vbTextCompare)", "0"},
    };
    for (const Case& c : cases) {
        // Each expression gets its own interpreter, so no variable or error carries over to the
        // next row.
        ScriptRun run(std::string("r = ") + c.expression + "\n");
        ASSERT_EQ(run.result.status, VbRunStatus::Done) << c.expression << ": " << run.result.message;
        EXPECT_EQ(run.Global("r"), c.value) << c.expression;
    }
}

TEST(VbScript, StatementsAndProcedures)
{
    ScriptRun run(R"(
Const Side = 10
Dim total, i, names(2), word
total = 0
For i = 1 To 10 Step 3
    total = total + i
Next
For Each word In Split("x y z")
    names(0) = names(0) & word
Next
Sub Twice(ByRef v)
    v = v * 2
End Sub
Function Square(ByVal n)
    Square = n * n
    If n > 100 Then Exit Function
End Function
Twice total
Call Twice(total)
sq = Square(Side)
k = 0
Do While k < 5
    k = k + 1
    If k = 3 Then Exit Do
Loop
m = 0
Do
    m = m + 2
Loop Until m >= 7
Select Case sq
    Case 1, 2
        kind = "small"
    Case 50 To 150
        kind = "middle"
    Case Else
        kind = "big"
End Select
If total > 1000 Then
    grade = "a"
ElseIf total > 50 Then
    grade = "b"
Else
    grade = "c"
End If
If k = 3 Then one = "y": two = "z" Else one = "n"
)");
    ASSERT_EQ(run.result.status, VbRunStatus::Done) << run.result.message;
    // Doubled twice, since Twice changes its ByRef argument in the caller both as a plain
    // statement and through Call.
    EXPECT_EQ(run.Global("total"), "88");  // (1 + 4 + 7 + 10) * 4
    EXPECT_EQ(run.Global("sq"), "100");
    // Exit Do leaves the loop at 3, before the condition k < 5 could end it.
    EXPECT_EQ(run.Global("k"), "3");
    // The condition stands after the body, so m runs 2, 4, 6, 8 and the loop ends at the first
    // value of at least 7.
    EXPECT_EQ(run.Global("m"), "8");
    // 100 matches neither 1 nor 2 and falls in the range 50 To 150.
    EXPECT_EQ(run.Global("kind"), "middle");
    EXPECT_EQ(run.Global("grade"), "b");
    // On a one-line If the colon keeps both assignments in the Then part. With k = 3 both run and
    // Else is skipped.
    EXPECT_EQ(run.Global("one") + run.Global("two"), "yz");
    // The element starts empty and collects the words x, y and z in the order Split gives them.
    EXPECT_EQ(run.script.GetGlobal("names").Items()[0].ToString(), "xyz");
}

TEST(VbScript, ErrorsUnderResumeNextAndUncaught)
{
    // The failed division is skipped and Err keeps number 11 until Err.Clear sets it to 0.
    ScriptRun resumed(
        "On Error Resume Next\nx = 1 / 0\nn = Err.Number\nd = Err.Description\nErr.Clear\nafter = Err.Number\n");
    ASSERT_EQ(resumed.result.status, VbRunStatus::Done);
    EXPECT_EQ(resumed.Global("n"), "11");
    EXPECT_EQ(resumed.Global("d"), "Division by zero");
    EXPECT_EQ(resumed.Global("after"), "0");

    // An error in a procedure without its own handler returns to the caller's.
    ScriptRun nested("On Error Resume Next\nSub Bad\n  a = Split(1)(5)\n  reached = 1\nEnd Sub\nBad\nn = Err.Number\n");
    // Split(1) has one element, so index 5 is out of range, error 9. The rest of Bad is given up
    // and the run goes on after the call, which is why "reached" stays empty.
    EXPECT_EQ(nested.Global("n"), "9");
    EXPECT_EQ(nested.Global("reached"), "");

    ScriptRun uncaught("a = 1\n\nb = \"x\" * 2\n", 0);
    EXPECT_EQ(uncaught.result.status, VbRunStatus::RuntimeError);
    EXPECT_EQ(uncaught.result.errorNumber, 13);
    // Blank lines count: the faulty multiplication stands on the third line of the text.
    EXPECT_EQ(uncaught.result.line, 3);

    ScriptRun constant("Const c = 1\nc = 2\n");
    // Assigning to a constant is an error at run time, so its number is in the result like that of
    // other uncaught errors.
    EXPECT_EQ(constant.result.errorNumber, 501);
}

TEST(VbScript, RefusesWhatItDoesNotSupportBeforeRunning)
{
    struct Case {
        const char* text;
        int line;
        const char* words;
    } cases[] = {
        {"MsgBox \"first\"\nClass Foo\nEnd Class\n", 2, "Class is not supported"},
        {"x = 1\n\nWith obj\nEnd With\n", 3, "With is not supported"},
        {"ReDim a(5)\n", 1, "ReDim is not supported"},
        {"While x\nWend\n", 1, "While is not supported"},
        {"On Error GoTo Handler\n", 1, "On Error with a label is not supported"},
        {"Dim a(2, 3)\n", 1, "more than one dimension are not supported"},
        {"x = \"open\n", 1, "closing quote is not supported"},
        {"x = 1 # 2\n", 1, "'#' is not supported"},
        {"If x Then\ny = 1\n", 3, "'end' expected"},
    };
    for (const Case& c : cases) {
        ScriptRun run(c.text);
        EXPECT_EQ(run.result.status, VbRunStatus::SyntaxError) << c.text;
        EXPECT_EQ(run.result.line, c.line) << c.text;
        EXPECT_NE(run.result.message.find(c.words), std::string::npos) << run.result.message;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // message begins with the line number.
        EXPECT_EQ(run.result.message.rfind("Line " + std::to_string(c.line) + ": ", 0), 0u) << run.result.message;
        // The first row has a MsgBox ahead of the refused Class. No box appears, so the whole text
        // is checked before its first statement runs.
        EXPECT_TRUE(run.host.boxes.empty()) << "nothing runs: " << c.text;
    }
    // The lines of the run text's prologue are not the user's.
    ScriptRun shifted("On error resume next\n\nx = 1\nReDim y(2)\n", 2);
    EXPECT_EQ(shifted.result.message, "Line 2: ReDim is not supported");
}

TEST(VbScript, NamedItemMembersQualifiedOrNot)
{
    ScriptRun run(
        "Cad.SendPoint 1, 2\nSendPoint 3.5, -4\nok = Not Cad.SendCommand(\"LINE\")\nCad.PointX = 7\nx = PointX\n"
        "If Display(\"hi\") = True Then shown = 1\n");
    ASSERT_EQ(run.result.status, VbRunStatus::Done) << run.result.message;
    // Calls with and without "Cad." reach the same item, in script order. Display is called inside
    // a condition and is recorded like the others.
    EXPECT_EQ(run.cad->calls,
              (std::vector<std::string>{"sendpoint(1,2)", "sendpoint(3.5,-4)", "sendcommand(LINE)", "display(hi)"}));
    EXPECT_EQ(run.Global("ok"), "False");
    // Written through SetProperty with the qualifier and read back through Invoke without it.
    EXPECT_EQ(run.Global("x"), "7");
    EXPECT_EQ(run.Global("shown"), "1");

    ScriptRun missing("Cad.NoSuchMember 1\n");
    EXPECT_EQ(missing.result.errorNumber, 438);
}

TEST(VbScript, IncludesThroughTheFileReaderAndExecuteGlobal)
{
    WriteBytes(TestHome() / "lib.vbs", "Function Twice(n)\n  Twice = 2 * n\nEnd Function\nloaded = \"yes\"\n");
    // The Sub is called above its own definition, so procedures must be known before the first
    // statement runs. ExecuteGlobal is called inside that Sub, yet what it defines must be visible
    // outside.
    ScriptRun run(R"(On Error Resume Next
IncludeScriptFile "lib.vbs"
r = Twice(21)
Sub IncludeScriptFile (FileName)
	Dim fso
	set fso = CreateObject("Scripting.FileSystemObject")
   Const ForReading = 1
   Dim f
   set f = fso.OpenTextFile(FileName,ForReading)
   Dim s
   s = f.ReadAll()
   f.Close()
   set fso = nothing
   ExecuteGlobal s
End sub
)");
    ASSERT_EQ(run.result.status, VbRunStatus::Done) << run.result.message;
    // Under Resume Next a failed include would still end with Done, so only these values prove
    // that the file was read and executed.
    EXPECT_EQ(run.Global("r"), "42");
    EXPECT_EQ(run.Global("loaded"), "yes");

    // Writing is refused; a missing file is an error the script can read.
    ScriptRun refused("On Error Resume Next\nSet fso = CreateObject(\"Scripting.FileSystemObject\")\n"
                      "Set f = fso.OpenTextFile(\"lib.vbs\", 2)\nw = Err.Number\nErr.Clear\n"
                      "Set g = fso.OpenTextFile(\"missing.vbs\")\nm = Err.Number\n"
                      "Set x = CreateObject(\"Other.Thing\")\no = Err.Number\n");
    // Mode 2 asks for writing and gives 70, a missing file gives 53 and an unknown object 429. Err
    // is not cleared before the last one, so the newer error must replace the older.
    EXPECT_EQ(refused.Global("w"), "70");
    EXPECT_EQ(refused.Global("m"), "53");
    EXPECT_EQ(refused.Global("o"), "429");
}

TEST(VbScript, MessageBoxesAndTheRunTextEpilogue)
{
    ScriptRun run(
        "On error resume next\n\nx = 1 / 0\n\nif Err.Number>0 then\n\tMsgBox (\"Error # \" & CStr(Err.Number) & "
        "\": \" & Err.Source & \" -  \" & Err.Description )\nend if\n");
    // The run counts as done because Resume Next handled the error. It reaches the user only
    // through the text's own closing lines, which show one box.
    ASSERT_EQ(run.result.status, VbRunStatus::Done) << run.result.message;
    ASSERT_EQ(run.host.boxes.size(), 1u);
    EXPECT_EQ(run.host.boxes[0], "Error # 11: Script runtime error -  Division by zero");
}

TEST(VbScript, StopEndsEndlessLoopsAndDeepTextIsRefused)
{
    // "Do: Loop" never ends by itself; the host's stop ends it.
    FakeHost host;
    // The loop has an empty body, so the host must be asked within the loop itself for the stop to
    // take effect.
    host.stopAfter = 100000;
    CVbScript script(host);
    const VbRunResult r = script.Execute("Do: Loop\n");
    EXPECT_EQ(r.status, VbRunStatus::Stopped);

    std::string deep;
    for (int i = 0; i < 10000; ++i)
        deep += "If 1 Then\n";
    for (int i = 0; i < 10000; ++i)
        deep += "End If\n";
    ScriptRun nested(deep);
    // Too many nested blocks are refused as a syntax error, before a statement runs. Endless
    // recursion shows only while running and ends with error 28.
    EXPECT_EQ(nested.result.status, VbRunStatus::SyntaxError);
    EXPECT_NE(nested.result.message.find("nesting deeper than"), std::string::npos);

    ScriptRun recursive("Function F(n)\n  F = F(n + 1)\nEnd Function\nx = F(1)\n");
    EXPECT_EQ(recursive.result.errorNumber, 28);

    // A run-away text or array ends in an error, not in the machine's memory.
    ScriptRun doubling("s = \"a\"\nDo\n  s = s & s\nLoop\n");
    // The text doubles on every pass, so few passes reach the limit on a string's length, error
    // 14. The array below is refused by its size with error 7.
    EXPECT_EQ(doubling.result.errorNumber, 14);
    ScriptRun huge("Dim a(100000000)\n");
    EXPECT_EQ(huge.result.errorNumber, 7);

    // A 10 MB line is read as one text.
    ScriptRun longLine("s = \"" + std::string(10 * 1024 * 1024, 'a') + "\"\nn = Len(s)\n");
    // Execute takes this text although it is longer than ExecuteGlobal allows, and Len shows that
    // nothing was cut off.
    EXPECT_EQ(longLine.Global("n"), std::to_string(10 * 1024 * 1024));
}

// Escape is heard while a long text is read, before its first statement: a
// text whose last line is refused ends stopped, not with the refusal.
TEST(VbScript, EscapeIsHeardWhileALongTextIsRead)
{
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "x = x + 1\n";
    // Reading up to this line would end in a syntax error, so a Stopped status proves that the
    // stop came earlier.
    text += "Class\n";
    FakeHost host;
    host.stopAfter = 0;
    CVbScript script(host);
    const VbRunResult r = script.Execute(text);
    EXPECT_EQ(r.status, VbRunStatus::Stopped) << r.message;
    // One question is enough: after the first yes the host is not asked again.
    EXPECT_EQ(host.asked, 1);
}

// A text executed or a file read beyond its limit is an error the script can
// read (7, out of memory), not minutes of reading.
TEST(VbScript, ExecutedTextsAndReadFilesAreBounded)
{
    const std::filesystem::path big = TestHome() / "big.txt";
    WriteBytes(big, "x\n");
    // Grows the file to one byte over the limit without writing that much data from the test.
    std::filesystem::resize_file(big, kMaxScriptReadBytes + 1);
    ScriptRun run("On Error Resume Next\n"
                  "ExecuteGlobal Space(" +
                  std::to_string(kMaxScriptTextBytes + 1) +
                  ")\n"
                  "e = Err.Number\nd = Err.Description\nErr.Clear\n"
                  "ExecuteGlobal \"k = 5\"\n"
                  "Set fso = CreateObject(\"Scripting.FileSystemObject\")\n"
                  "Set f = fso.OpenTextFile(\"big.txt\")\n"
                  "r = Err.Number\nrd = Err.Description\n");
    ASSERT_EQ(run.result.status, VbRunStatus::Done) << run.result.message;
    // The text handed to ExecuteGlobal is one character over the limit.
    EXPECT_EQ(run.Global("e"), "7");
    EXPECT_NE(run.Global("d").find("executed text of more than"), std::string::npos) << run.Global("d");
    // The refusal leaves the interpreter usable: the short text executed after it sets k.
    EXPECT_EQ(run.Global("k"), "5");
    EXPECT_EQ(run.Global("r"), "7");
    // The description names the file. Err was cleared after the first refusal, so this text
    // belongs to the read.
    EXPECT_NE(run.Global("rd").find("big.txt"), std::string::npos) << run.Global("rd");
}
