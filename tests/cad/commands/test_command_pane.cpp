/*
 * Feeds text to a command pane on its own and checks what it then holds. Print starts a new line
 * and sets the current prompt, typed characters are added behind that prompt, and GetInputText
 * reads the entry back from the last line. Other tests guard the prompt against backspace and
 * mouse edits, and check that old text is dropped once the pane passes its limit.
 */
#include "cad/commands/CommandPane.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The expected current prompt is listed apart from the pane text, because an empty message leaves
// it empty even when "Command: " is written.
struct PrintCase {
    const char* name;
    std::string before;
    std::string message;
    bool colon;
    std::string after;
    std::string currentPrompt;
};

class PanePrint : public testing::TestWithParam<PrintCase> {};

TEST_P(PanePrint, WritesTheLineAsExpected)
{
    const PrintCase& c = GetParam();
    CCommandPane pane;
    pane.OnInitialUpdate();
    pane.SetText(c.before);
    pane.Print(c.message, c.colon, 1000);
    EXPECT_EQ(pane.GetText(), c.after);
    EXPECT_EQ(pane.GetCurrentPrompt(), c.currentPrompt);
}

// With the colon flag, ": " is added unless one of the last two characters is already a colon;
// "Angle <90>:" therefore stays as it is. An empty message means a return to the command prompt,
// which adds nothing if the pane already ends in a bare one. A line break comes first, even in an
// empty pane, unless the text already ends with one.
INSTANTIATE_TEST_SUITE_P(
    Cases, PanePrint,
    testing::Values(PrintCase{"PromptEndingInColonGetsNoSecond", "Command: ", "Specify first point: ", true,
                              "Command: \r\nSpecify first point: ", "Specify first point: "},
                    PrintCase{"PromptWithoutColonGainsOne", "Command: ", "Select objects", true,
                              "Command: \r\nSelect objects: ", "Select objects: "},
                    PrintCase{"MessageKeepsItsText", "Command: ", "Select objects", false,
                              "Command: \r\nSelect objects", "Select objects"},
                    PrintCase{"EmptyOnBarePromptChangesNothing", "Specify first point: \r\nCommand: ", "", true,
                              "Specify first point: \r\nCommand: ", ""},
                    PrintCase{"EmptyAfterOtherLineWritesPrompt", "Command: LINE", "", false,
                              "Command: LINE\r\nCommand: ", ""},
                    PrintCase{"NoBreakAddedAfterLineBreak", "Command: LINE\r\n", "Specify first point: ", true,
                              "Command: LINE\r\nSpecify first point: ", "Specify first point: "},
                    PrintCase{"EmptyPaneGetsBreakFirst", "", "Undone", false, "\r\nUndone", "Undone"},
                    PrintCase{"ColonNearEndCountsOnlyInLastTwo", "Command: ", "Angle <90>:", true,
                              "Command: \r\nAngle <90>:", "Angle <90>:"}),
    [](const testing::TestParamInfo<PrintCase>& info) { return std::string(info.param.name); });

struct InputCase {
    const char* name;
    std::string text;
    bool upperCase;
    std::string entry;
};

class PaneInput : public testing::TestWithParam<InputCase> {};

TEST_P(PaneInput, ReadsTheEntryAfterThePrompt)
{
    const InputCase& c = GetParam();
    CCommandPane pane;
    pane.SetUpperCase(c.upperCase);
    pane.SetText(c.text);
    EXPECT_EQ(pane.GetInputText(), c.entry);
}

// The flag decides more than the case. When it is on, the entry starts after the last colon of the
// line, so "Enter text: a:b" gives "B"; when it is off, it starts after the first, which keeps a
// colon the user typed and gives "a:b". A line with no colon, or with one at its very start, has
// no prompt and yields an empty entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, PaneInput,
    testing::Values(InputCase{"OptionLetterUpperCased", "Specify next point or [Close/Undo]: c", true, "C"},
                    InputCase{"KeywordOnCommandLine", "Command: line", true, "LINE"},
                    InputCase{"TrimmedBothSides", "Command:   move  \r\n", true, "MOVE"},
                    InputCase{"LastColonInMultiToken", "Enter text: a:b", true, "B"},
                    InputCase{"FirstColonForWholeText", "Enter text: a:b", false, "a:b"},
                    InputCase{"OnlyTheLastLine", "Command: LINE\r\nSpecify first point: 10,20", true, "10,20"},
                    InputCase{"NoSeparator", "hello", true, ""}, InputCase{"SeparatorAtStart", ":abc", true, ""},
                    InputCase{"EmptyPane", "", true, ""}),
    [](const testing::TestParamInfo<InputCase>& info) { return std::string(info.param.name); });

TEST(CommandPane, InitialUpdateShowsTheCommandPrompt)
{
    CCommandPane pane;
    std::string shown;
    // The sink is set before the first update, so it receives the opening prompt as well.
    pane.SetTextSink([&](const std::string& t) { shown = t; });
    EXPECT_FALSE(pane.IsInitialised());
    pane.OnInitialUpdate();
    EXPECT_TRUE(pane.IsInitialised());
    EXPECT_EQ(shown, "Command: ");
}

// Each character is converted as it is typed. Switching the flag off affects later characters
// alone, so "LI" stays and "n" follows in lower case.
TEST(CommandPane, TypingUpperCasesUnlessTextIsEntered)
{
    CCommandPane pane;
    pane.OnInitialUpdate();
    pane.TypeChar('l');
    pane.TypeChar('i');
    EXPECT_EQ(pane.GetText(), "Command: LI");
    pane.SetUpperCase(false);
    pane.TypeChar('n');
    EXPECT_EQ(pane.GetText(), "Command: LIn");
}

// The pane keeps its own copy of the text and goes back to it, so an edit that cut into the prompt
// leaves no trace.
TEST(CommandPane, EditsMadeWithTheMouseAreUndone)
{
    CCommandPane pane;
    pane.OnInitialUpdate();
    pane.TypeChar('a');
    pane.OnTextEdited("Comm", true);
    EXPECT_EQ(pane.GetText(), "Command: A");
}

// A row types some bytes after the prompt, then presses backspace a number of times with the caret
// at the end or elsewhere.
struct BackspaceCase {
    const char* name;
    std::string typed;  // after "Command: "
    bool caretAtEnd;
    int presses;
    std::string after;
};

class PaneBackspace : public testing::TestWithParam<BackspaceCase> {};

TEST_P(PaneBackspace, NeverEatsThePrompt)
{
    const BackspaceCase& c = GetParam();
    CCommandPane pane;
    pane.OnInitialUpdate();
    for (char ch : c.typed)
        pane.TypeChar(ch);
    for (int i = 0; i < c.presses; ++i)
        pane.Backspace(c.caretAtEnd);
    EXPECT_EQ(pane.GetText(), c.after);
}

// Five presses on two characters stop at the prompt, and with the caret elsewhere no text goes.
// The last row types a character of two UTF-8 bytes; one press must remove both, or half a
// character would stay in the pane.
INSTANTIATE_TEST_SUITE_P(Cases, PaneBackspace,
                         testing::Values(BackspaceCase{"OnBarePrompt", "", true, 1, "Command: "},
                                         BackspaceCase{"RemovesOneOfTwo", "AB", true, 1, "Command: A"},
                                         BackspaceCase{"StopsAtPrompt", "AB", true, 5, "Command: "},
                                         BackspaceCase{"CaretElsewhereOnlyMoves", "AB", false, 1, "Command: AB"},
                                         BackspaceCase{"WholeUtf8Character", "A\xC2\xB0", true, 1, "Command: A"}),
                         [](const testing::TestParamInfo<BackspaceCase>& info) {
                             return std::string(info.param.name);
                         });

// A step prompt is protected like the command prompt, though it holds a default value and its own
// colon. The first press removes the 7 and the second finds nothing to remove.
TEST(CommandPane, BackspaceKeepsThePromptOfAStep)
{
    CCommandPane pane;
    pane.OnInitialUpdate();
    pane.Print("Specify offset of left line from mid line <5.0000>: ", true, 1000);
    pane.TypeChar('7');
    pane.Backspace(true);
    pane.Backspace(true);
    EXPECT_EQ(pane.GetLastLine(), "Specify offset of left line from mid line <5.0000>: ");
}

// After a line break there is no entry on the last line. Backspace must not join it to the line
// above, where the text has already been entered.
TEST(CommandPane, BackspaceAfterEnterLeavesTheLineBreak)
{
    CCommandPane pane;
    pane.OnInitialUpdate();
    pane.TypeChar('U');
    pane.NewLine();
    pane.Backspace(true);
    EXPECT_EQ(pane.GetText(), "Command: U\r\n");
}

// Text goes straight behind a waiting prompt. After a line break there is none, so "Command: " is
// written first, and the inserted text becomes the current prompt.
TEST(CommandPane, InsertedTextStartsANewCommandLine)
{
    CCommandPane pane;
    pane.OnInitialUpdate();
    pane.InsertInputText("LINE", 1000);
    EXPECT_EQ(pane.GetText(), "Command: LINE");
    pane.NewLine();
    pane.InsertInputText("U", 1000);
    EXPECT_EQ(pane.GetText(), "Command: LINE\r\nCommand: U");
    EXPECT_EQ(pane.GetCurrentPrompt(), "U");
    pane.NewLine();
    pane.RestoreCommandPrompt();
    EXPECT_EQ(pane.GetLastLine(), "Command: ");
}

TEST(CommandPane, LongTextIsCutAtFirstLineBreakAfterFifty)
{
    // 1001 characters; breaks at 20 (too early to count) and at 120.
    std::string text = std::string(20, 'a') + "\r\n" + std::string(98, 'b') + "\r\n";
    ASSERT_EQ(text.size(), 122u);
    text += std::string(1001 - text.size(), 'c');
    ASSERT_EQ(text.size(), 1001u);
    // The cut falls at position 120, in front of the break, so the kept text begins with that
    // break and has 1001 - 120 = 881 characters.
    EXPECT_EQ(CCommandPane::TrimToLimit(text, 1000), text.substr(120));

    // The pane starts exactly at the limit of 1000. The inserted character makes it 1001, so the
    // same cut shows that trimming counts the new text too.
    CCommandPane pane;
    pane.SetText(text.substr(0, 1000));
    pane.InsertInputText("c", 1000);
    EXPECT_EQ(pane.GetText(), text.substr(120));
}

// With no line break to cut at, the limit itself decides: of 1200 characters 1000 stay, and the
// newest are among them.
TEST(CommandPane, OneLongLineKeepsItsEnd)
{
    const std::string text = std::string(600, 'a') + std::string(600, 'b');
    const std::string cut = CCommandPane::TrimToLimit(text, 1000);
    EXPECT_EQ(cut.size(), 1000u);
    EXPECT_EQ(cut.back(), 'b');
}

// Each print adds 38 characters, a break and a prompt of 36, so without trimming the pane would
// reach about 19000. The newest prompt must survive whole, since the entry is read from the last
// line.
TEST(CommandPane, ManyPrintsStayWithinTheLimit)
{
    CCommandPane pane;
    pane.OnInitialUpdate();
    for (int i = 0; i < 500; ++i)
        pane.Print("Specify next point or [Close/Undo]: ", true, 1000);
    EXPECT_LE(pane.GetText().size(), 1000u);
    EXPECT_EQ(pane.GetLastLine(), "Specify next point or [Close/Undo]: ");
}

}  // namespace
