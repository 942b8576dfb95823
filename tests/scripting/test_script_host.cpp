// Scripts run on their own thread against a view: every call on the view goes
// through the user-interface queue, which this test pumps as the window's
// event loop would.

#include "scripting/CHost_Proxy.h"
#include "scripting/ScriptLimits.h"

#include "tests/scripting/ScriptRunFixture.h"

#include "core/model/collection/UndoHistory.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

struct ScriptFixture : ScriptRunFixture {
    ScriptFixture() : ScriptRunFixture(ScriptLanguage::VBScript, &MakeVbScriptEngine) {}

    bool Waiting() const { return core->Script().waiting != 0; }
    int LiveLines() const
    {
        int n = 0;
        for (int i = 0; i < drawing.curves->GetSize(); ++i)
            if (CCurve* c = drawing.curves->GetAt(i); c && !c->IsErased() && c->GetKind() == CurveKind::Line)
                ++n;
        return n;
    }
};

const char* const kSquare = "Sub Main\n"
                            "  SendCommand \"LINE\"\n"
                            "  SendPoint 0, 0\n"
                            "  Cad.SendPoint 10, 0\n"
                            "  SendPoint 10, 10\n"
                            "  SendPoint 0, 10\n"
                            "  SendCommand \"C\"\n"
                            "End Sub\n";

// With FULL_UNDO_SCRIPT one Undo takes the whole run back; without it the
// commands the script typed keep their own steps, as if typed by hand.
TEST(ScriptHost, AMacroDrawsThroughTheViewAndIsOneUndoStep)
{
    ScriptFixture byHand;
    for (const char* line : {"LINE", "0,0", "10,0", "10,10", "0,10", "C"})
        byHand.core->RunCommandString(line);
    const std::size_t stepsByHand = byHand.drawing.GetUndoHistory().UndoCount();
    ASSERT_GT(stepsByHand, 1u);
    for (int fullUndo : {0, 1}) {
        SCOPED_TRACE(fullUndo);
        ScriptFixture f;
        FullUndoScript() = fullUndo;
        ASSERT_TRUE(f.Start(kSquare));
        ASSERT_TRUE(f.PumpToEnd());
        FullUndoScript() = 0;
        EXPECT_EQ(f.LiveLines(), 4);
        EXPECT_EQ(f.Script().running, 0);
        EXPECT_EQ(f.PaneHas("Script executed"), fullUndo == 1) << f.Text();
        // The history's base step, then the run's one step.
        EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), fullUndo ? std::size_t{2} : stepsByHand);
        if (fullUndo) {
            EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Script execution");
        }
        f.drawing.Undo();
        if (fullUndo) {
            EXPECT_EQ(f.LiveLines(), 0);
        }
    }
}

TEST(ScriptHost, SentValuesAreTypedAsTheViewReadsThem)
{
    ScriptFixture f;
    ASSERT_TRUE(f.Start("Sub Main\n SendDouble 1.5\n SendLong -3\n SendShort 7\n Display Short\nEnd Sub\n"));
    ASSERT_TRUE(f.PumpToEnd());
    EXPECT_TRUE(f.PaneHas("1.500000")) << f.Text();
    EXPECT_TRUE(f.PaneHas("-3"));
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_EQ(TestReporter().messages.back().text, "7");
}

TEST(ScriptHost, GetMembersWaitForTheUserAndEscapeStopsTheRest)
{
    ScriptFixture f;
    ASSERT_TRUE(f.Start("Sub Main\n"
                        "  ok = GetPoint(\"Where\")\n"
                        "  Display CStr(ok) & \" \" & PointX & \" \" & PointY\n"
                        "  ok = GetShortDef(\"Copies\", 3)\n"
                        "  Display CStr(ok) & \" \" & Short\n"
                        "  ok = GetShortDef(\"n\", 7)\n"
                        "  Display CStr(ok) & \" \" & Short\n"
                        "End Sub\n"));
    ASSERT_TRUE(f.PumpUntil([&] { return f.Waiting(); }));
    EXPECT_TRUE(f.PaneHas("Where")) << f.Text();
    f.core->DispatchClick(CPoint2D(4, 5));
    ASSERT_TRUE(f.PumpUntil([&] { return f.Waiting(); }));
    EXPECT_TRUE(f.PaneHas("Copies <3>: ")) << f.Text();
    f.core->OnChar(27, true);  // Escape: this wait and every later member answer False
    ASSERT_TRUE(f.PumpToEnd());
    std::vector<std::string> boxes;
    for (const ReportedMessage& m : TestReporter().messages)
        boxes.push_back(m.text);
    // After Escape nothing is displayed any more; the default is kept all the same.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "True 4 5");
    EXPECT_EQ(f.Script().running, 0);
    EXPECT_EQ(f.Script().stop, 0);
}

TEST(ScriptHost, EscapeEndsAnEndlessLoop)
{
    ScriptFixture f;
    ASSERT_TRUE(f.Start("Sub Main\n  Do: Loop\nEnd Sub\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(f.runner.RunningCount(), 1);
    f.core->OnChar(27, true);
    EXPECT_TRUE(f.PumpToEnd());
}

TEST(ScriptHost, ASecondRunOnTheDocumentIsRefused)
{
    ScriptFixture f;
    ASSERT_TRUE(f.Start("Sub Main\n GetPoint \"Where\"\nEnd Sub\n"));
    ASSERT_TRUE(f.PumpUntil([&] { return f.Waiting(); }));
    EXPECT_FALSE(f.Start("Sub Main\n SendCommand \"LINE\"\nEnd Sub\n"));
    EXPECT_EQ(f.MessageIds(), std::vector<int>{63137});
    f.core->OnChar(27, true);
    EXPECT_TRUE(f.PumpToEnd());
    EXPECT_EQ(f.LiveLines(), 0);
}

// What cannot run is said, and nothing changes.
TEST(ScriptHost, MissingFunctionEngineOrFileIsReported)
{
    struct Case {
        const char* function;
        int language;
        const char* expected;
    };
    for (const Case& c : {Case{"Other", 0, "The function \"Other\" is not in the script file"},
                          Case{"Main", 1, "No script engine runs JScript files"}}) {
        SCOPED_TRACE(c.function);
        ScriptFixture f;
        EXPECT_FALSE(f.Start("Sub Main\nEnd Sub\nfunction Main() {}\n", c.function, c.language));
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_NE(TestReporter().messages[0].text.find(c.expected), std::string::npos)
            << TestReporter().messages[0].text;
        EXPECT_EQ(f.Script().running, 0);
        EXPECT_EQ(f.runner.RunningCount(), 0);
    }
    ScriptFixture f;
    EXPECT_FALSE(f.runner.RunScriptFunction(*f.core, (f.folder / "absent.vbs").string(), "Main", 0));
    EXPECT_FALSE(TestReporter().messages.empty());
}

TEST(ScriptHost, ASyntaxErrorShowsOneBoxAndTheRunEnds)
{
    ScriptFixture f;
    ASSERT_TRUE(f.Start("Sub Main\n  x = \nEnd Sub\n"));
    ASSERT_TRUE(f.PumpToEnd());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_NE(TestReporter().messages[0].text.find("\nSrc: VBScript\nLine:2 Error:"), std::string::npos)
        << TestReporter().messages[0].text;
    EXPECT_EQ(f.Script().running, 0);
}

// The view closed while the script waits: the wait ends, later members answer
// False, the run ends without touching the view.
TEST(ScriptHost, AClosedViewEndsTheWait)
{
    ScriptFixture f;
    ASSERT_TRUE(f.Start("Sub Main\n GetPoint \"Where\"\n SendCommand \"LINE\"\nEnd Sub\n"));
    ASSERT_TRUE(f.PumpUntil([&] { return f.Waiting(); }));
    f.core.reset();
    EXPECT_TRUE(f.PumpToEnd());
    EXPECT_EQ(f.LiveLines(), 0);
}

}  // namespace

namespace {

// Bad scripts: one message each, the drawing as it was, the run over.
TEST(ScriptHost, BadScriptsGiveAMessageAndChangeNothing)
{
    std::string nested = "Sub Main\n";
    for (int i = 0; i < 10000; ++i)
        nested += "If 1 Then\n";
    for (int i = 0; i < 10000; ++i)
        nested += "End If\n";
    nested += "SendCommand \"LINE\"\nEnd Sub\n";
    // A line of 10 MB is larger than a script may be: refused unread.
    const std::string longLine = "Sub Main\n x = " + std::string(10 * 1024 * 1024, '(') + "\nEnd Sub\n";
    for (const std::string& text : {nested, longLine}) {
        ScriptFixture f;
        f.AddLine(0, 0, 1, 1);
        if (text.size() <= kMaxScriptTextBytes) {
            ASSERT_TRUE(f.Start(text));
            ASSERT_TRUE(f.PumpToEnd());
        } else {
            EXPECT_FALSE(f.Start(text));
        }
        EXPECT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(f.Curves().CountLive(), 1);
        EXPECT_EQ(f.Script().running, 0);
        EXPECT_EQ(f.runner.RunningCount(), 0);
    }
    // A script file that cannot be read (a folder of that name).
    ScriptFixture f;
    std::filesystem::create_directories(f.folder / "folder.vbs");
    EXPECT_FALSE(f.runner.RunScriptFunction(*f.core, (f.folder / "folder.vbs").string(), "Main", 0));
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(f.runner.RunningCount(), 0);
}

// A script file larger than the limit is refused before it is read, with a
// message that names it; one at the limit runs.
TEST(ScriptHost, AScriptFileOverTheSizeLimitIsRefusedUnread)
{
    const std::string body = "Sub Main\n  SendCommand \"LINE\"\n  SendPoint 0, 0\n  SendPoint 5, 5\n"
                             "  SendCommand \"\"\nEnd Sub\n";
    for (const std::size_t size : {kMaxScriptTextBytes, kMaxScriptTextBytes + 1}) {
        ScriptFixture f;
        std::string text = body;
        while (text.size() + 64 < size)
            text += "' " + std::string(61, 'c') + "\n";
        text += "'" + std::string(size - text.size() - 2, 'c') + "\n";
        ASSERT_EQ(text.size(), size);
        const bool started = f.Start(text);
        if (size > kMaxScriptTextBytes) {
            EXPECT_FALSE(started);
            ASSERT_EQ(TestReporter().messages.size(), 1u);
            EXPECT_NE(TestReporter().messages[0].text.find("m.vbs\" is larger than 1024 KB"), std::string::npos)
                << TestReporter().messages[0].text;
            EXPECT_EQ(f.runner.RunningCount(), 0);
            EXPECT_EQ(f.Curves().CountLive(), 0);
            continue;
        }
        ASSERT_TRUE(started);
        ASSERT_TRUE(f.PumpToEnd());
        EXPECT_TRUE(TestReporter().messages.empty());
        EXPECT_EQ(f.Curves().CountLive(), 1);
    }
}

}  // namespace
