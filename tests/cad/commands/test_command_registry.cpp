/*
 * Checks how typed keywords and menu ids lead to commands. An entry pairs a starter row with a
 * factory, and the built-in entries, read through FindCommand and Commands(), are checked for
 * their rows, factories and menu ids. The rules for adding entries are tested on local registries
 * filled by hand, so the built-in one stays as it is. The last tests type into a fixture's core
 * and read back the running command, the last keyword and the undo steps, which shows that the
 * engine starts, interrupts and ends commands through their objects.
 */
#include "CommandTestHost.h"
#include "cad/commands/CadCommand.h"
#include "cad/commands/CommandRegistry.h"
#include "cad/commands/StepCommand.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

struct FoundCase {
    const char* name;
    std::string keyword;
    int commandId;
    int firstStep;
    const char* running;  // the running keyword (family), null for the keyword
};

class RegisteredKeyword : public testing::TestWithParam<FoundCase> {};

TEST_P(RegisteredKeyword, ItsEntryHoldsItsStarterRow)
{
    const FoundCase& c = GetParam();
    const CommandEntry* entry = FindCommand(c.keyword);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->row.keyword, c.keyword);
    EXPECT_EQ(entry->row.commandId, c.commandId);
    EXPECT_EQ(entry->row.firstStep, c.firstStep);
    // Either pointer may be null, and a std::string must not be built from null, so both sides
    // turn null into an empty string. ARC_SER expects "ARC" here, LINE an empty string.
    EXPECT_EQ(entry->row.family ? std::string(entry->row.family) : std::string(), c.running ? c.running : "");
    // An ASSERT, because the next line calls through this pointer.
    ASSERT_NE(entry->make, nullptr);
    EXPECT_NE(entry->make(), nullptr);
}

// gtest builds each test's name from the case's name, so the names must be unique and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RegisteredKeyword,
    testing::Values(FoundCase{"Line", "LINE", 9, 4, nullptr}, FoundCase{"ArcVariant", "ARC_SER", 12, 53, "ARC"},
                    FoundCase{"Move", "MOVE", 64, 247, nullptr}, FoundCase{"RegionBoolean", "UNION", 55, 0, nullptr},
                    FoundCase{"Undo", "U", 0, 0, nullptr}, FoundCase{"SnapToggle", "ENDP", 0, 0, nullptr},
                    FoundCase{"NotYetAvailable", "ERASE", 0, 0, nullptr}),
    [](const testing::TestParamInfo<FoundCase>& info) { return std::string(info.param.name); });

TEST(CommandRegistry, UnknownAndWrongCaseKeywordsAreNotFound)
{
    EXPECT_EQ(FindCommand("FOO"), nullptr);
    // The lookup takes case as it is: "LINE" is an entry, "line" is not.
    EXPECT_EQ(FindCommand("line"), nullptr);
    EXPECT_EQ(FindCommand(""), nullptr);
    // Script keywords and aliases are the engine's, not commands.
    EXPECT_EQ(FindCommand("M_NOTHING"), nullptr);
}

// Counts its runs in a static, because the factory makes the object and the test keeps no hold on
// it. The count outlives a test, so it has to be reset before use.
class CountingCommand : public ImmediateCommand {
public:
    static inline int runs = 0;

protected:
    int Run(CadViewCore&, const std::string&) override { return ++runs; }
};

class OtherCommand : public ImmediateCommand {
protected:
    // Differs from any count of CountingCommand, so the result of Start tells which factory was
    // used.
    int Run(CadViewCore&, const std::string&) override { return -1; }
};

TEST(CommandRegistry, AKeywordRegisteredAgainKeepsItsFirstEntry)
{
    CommandRegistry registry;
    registry.Add({.keyword = "PING", .commandId = 7, .firstStep = 70, .prompt = "First: "},
                 &MakeCommand<CountingCommand>);
    registry.Add({.keyword = "PING", .commandId = 8, .firstStep = 80, .prompt = "Second: "},
                 &MakeCommand<OtherCommand>);
    registry.Add("PONG", &MakeCommand<OtherCommand>);
    // Three calls of Add leave two entries, since the second PING is dropped.
    ASSERT_EQ(registry.Entries().size(), 2u);
    const CommandEntry* ping = registry.Find("PING");
    ASSERT_NE(ping, nullptr);
    EXPECT_EQ(ping->row.commandId, 7);

    CommandFixture f;
    CountingCommand::runs = 0;
    // Start hands back what Run returned: 1 from the first factory, where the second would have
    // given -1.
    EXPECT_EQ(ping->make()->Start(*f.core, "PING", ping->row), 1);
    EXPECT_EQ(CountingCommand::runs, 1);
}

TEST(CommandRegistry, StarterPromptIdsReadBackTheirPrompts)
{
    CommandRegistry registry;
    registry.Add({.keyword = "A", .prompt = "Prompt A <%i>: "}, &MakeCommand<OtherCommand>);
    registry.Add({.keyword = "B", .prompt = "Prompt B <%s>: "}, &MakeCommand<OtherCommand>);
    const int idB = registry.StarterPromptId(*registry.Find("B"));
    EXPECT_GE(idB, kStarterPromptIdBase);
    ASSERT_NE(registry.StarterPromptText(idB), nullptr);
    EXPECT_STREQ(registry.StarterPromptText(idB), "Prompt B <%s>: ");
    EXPECT_EQ(registry.StarterPromptText(kStarterPromptIdBase - 1), nullptr);
    // B was added last, so the id after its own belongs to no prompt.
    EXPECT_EQ(registry.StarterPromptText(idB + 1), nullptr);
}

TEST(CommandRegistry, EveryEntryMakesItsCommand)
{
    for (const CommandEntry& entry : Commands().Entries()) {
        ASSERT_NE(entry.make, nullptr) << entry.row.keyword;
        EXPECT_NE(entry.make(), nullptr) << entry.row.keyword;
    }
}

// A menu id names one command: the menus and the tool bars find it by its id.
TEST(CommandRegistry, MenuIdsNameOneEntryEach)
{
    std::set<int32_t> ids;
    for (const CommandEntry& entry : Commands().Entries()) {
        const CommandMenuEntry& menu = entry.row.menu;
        // Id 0 stands for no menu entry. Many rows may share it, so it is left out of the check
        // for repeats.
        if (menu.id == 0)
            continue;
        EXPECT_TRUE(ids.insert(menu.id).second) << entry.row.keyword << " repeats menu id " << menu.id;
        EXPECT_NE(std::string(menu.text), "") << entry.row.keyword;
        // Compares addresses: the lookup must lead to this very entry, not to an equal one.
        EXPECT_EQ(Commands().FindMenu(menu.id), &entry) << entry.row.keyword;
    }
    EXPECT_EQ(Commands().FindMenu(0), nullptr);
    EXPECT_EQ(Commands().FindMenu(1), nullptr);
}

TEST(CommandRegistry, AMenuEntrySendsItsWordsOrItsKeyword)
{
    struct Case {
        int32_t id;
        const char* words;
        MenuSend send;
    };
    for (const Case& c : {Case{33171, "LINE", MenuSend::Parse}, Case{33794, "ZOOM D", MenuSend::Run},
                          Case{33152, "U", MenuSend::Run}, Case{34001, "SHEAR_Y", MenuSend::Run},
                          Case{33182, "ARC_SCE", MenuSend::Parse}, Case{34183, "MATH_PLINE_PP", MenuSend::Run}}) {
        const CommandEntry* entry = Commands().FindMenu(c.id);
        ASSERT_NE(entry, nullptr) << c.id;
        // The words can be a bare keyword, as LINE, or a keyword with an option behind it, as ZOOM
        // D.
        EXPECT_STREQ(MenuWords(*entry), c.words);
        EXPECT_EQ(entry->row.menu.send, c.send) << c.id;
    }
}

TEST(CommandRegistry, TheEngineStartsFromTheRegistryItIsGiven)
{
    CommandFixture f;
    int runs = 0;
    // The scripted start replaces LINE's own. It returns the new count, so ParseCommand gives 1,
    // and it starts no step, so the command id stays 0.
    f.ScriptCommand("LINE", {.start = [&](CadViewCore&, const std::string&) { return ++runs; }});
    EXPECT_EQ(f.core->ParseCommand("LINE", 0), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_EQ(f.State().lastKeyword, "LINE");
}

// A running command object gets the input of its steps that no plugged-in
// handler took: here LINE's Enter ends it with its lines kept as one step.
TEST(CommandRegistry, TheRunningCommandEndsOnEnter)
{
    CommandFixture f;
    const std::size_t before = f.drawing.GetUndoHistory().UndoCount();
    f.core->RunCommandString("LINE");
    f.core->RunCommandString("0,0");
    f.core->RunCommandString("10,0");
    f.core->RunCommandString("");
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), before + 1);
    EXPECT_EQ(f.drawing.GetUndoHistory().GetUndoCaption(), "Inserting new lines");
}

// The interrupted command's object comes back with it.
TEST(CommandRegistry, ATransparentCommandGivesTheRunningOneBack)
{
    CommandFixture f;
    f.core->RunCommandString("LINE");
    f.core->RunCommandString("ZOOM");
    f.core->CancelCommand(1);
    // ZOOM's cancel ended ZOOM alone; 9 is LINE's command id. The points typed below mean nothing
    // unless LINE runs again.
    ASSERT_EQ(f.State().commandId, 9);
    const std::size_t before = f.drawing.GetUndoHistory().UndoCount();
    f.core->RunCommandString("0,0");
    f.core->RunCommandString("10,0");
    f.core->RunCommandString("");
    EXPECT_EQ(f.State().commandId, 0);
    EXPECT_EQ(f.drawing.GetUndoHistory().UndoCount(), before + 1);
}

}  // namespace
