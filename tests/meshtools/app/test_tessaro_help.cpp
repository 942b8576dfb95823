/*
 * Covers the lookups behind the help: dialog numbers to manual pages, controls to popup topics,
 * and languages to their files. CTessaroContextHelp works from a popup file, which WritePopupFile
 * supplies, and answers each request with an action and a number. For a popup the number is the
 * topic, for a manual page it is the dialog. Whether the file was there decides if the object
 * answers at all.
 */
#include "meshtools/app/TessaroHelp.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// A topic file of the dialogs' popups, as the help folder holds it.
std::filesystem::path WritePopupFile()
{
    const std::filesystem::path file = TestHome() / "program" / kTessaroPopupFileName;
    // A line starting with a semicolon is a remark, and @ starts a topic whose text follows on the
    // next line. Topic numbers may be decimal or hexadecimal: 0x2300001 is (560 << 16) | 1.
    WriteBytes(file, "; popups of the section dialog\n"
                     "@36701351\nThe elements of the file.\n"
                     "@2\nCloses the window.\n"
                     "@0x2300001\nTakes the element.\n");
    return file;
}

}  // namespace

TEST(TessaroHelp, PagesOfTemplatesFollowTheTable)
{
    // Numbers missing from the table give nullopt, not some default page. Neighbours matter here:
    // 431 and 433 share a page while 432 between them has none.
    const std::pair<int, std::optional<std::string>> cases[] = {
        {583, "::/aug.80.009.htm"}, {564, "::/aug.19.308.htm"},
        {562, "::/aug.19.306.htm"}, {565, "::/aug.19.309.htm"},
        {560, "::/aug.80.018.htm"}, {547, "::/aug.80.001.htm"},
        {161, "::/AUG.80.019.htm"},  // case kept as the page file has it
        {343, "::/AUG.18.001.htm"}, {348, "::/AUG.18.001.htm"},
        {431, "::/AUG.24.019.htm"}, {432, std::nullopt},  // between the two parts of one entry
        {433, "::/AUG.24.019.htm"}, {574, "::/aug.80.004.2.htm"},
        {586, "::/aug.80.017.htm"}, {100, std::nullopt},  // the About box
        {587, std::nullopt},        {0, std::nullopt},
        {-1, std::nullopt},
    };
    for (const auto& [id, page] : cases) {
        SCOPED_TRACE(id);
        EXPECT_EQ(TessaroHelpTopic(id), page);
    }
}

TEST(TessaroHelp, DialogRequestsGivePopupsOrThePage)
{
    // The file is written while the argument is evaluated, so it is in place before the help
    // object exists.
    CTessaroContextHelp help(WritePopupFile());
    ASSERT_TRUE(help.IsOn());
    using A = ContextHelpAction;
    struct Case {
        std::optional<int> control;
        ContextHelpRequest expected;
    };
    // Buttons 1, 2 and 9 use their bare number as topic. Other controls put the dialog in the
    // upper 16 bits, so 1191 in dialog 560 becomes 36700160 + 1191 = 36701351. With -1, 0xFFFF,
    // 1000 or no control, the dialog's manual page is opened.
    const Case cases[] = {
        {1191, {A::Popup, 36701351u}},  // (560 << 16) | 1191
        {1, {A::Popup, 1u}},           {2, {A::Popup, 2u}},
        {9, {A::Popup, 9u}},           {1936, {A::Popup, (560u << 16) | 1936u}},
        {-1, {A::ManualPage, 560u}},   {0xFFFF, {A::ManualPage, 560u}},
        {1000, {A::ManualPage, 560u}}, {std::nullopt, {A::ManualPage, 560u}},
    };
    for (const Case& c : cases) {
        // -2 marks a case without a control in the trace, since -1 is itself one of the cases.
        SCOPED_TRACE(c.control.value_or(-2));
        EXPECT_EQ(help.ForDialog(560, c.control), c.expected);
    }
    // The text comes back without the line end it has in the file.
    EXPECT_EQ(help.PopupText(36701351u), std::optional<std::string>("The elements of the file."));
    EXPECT_EQ(help.PopupText(2u), std::optional<std::string>("Closes the window."));
    EXPECT_EQ(help.PopupText(0x2300001u), std::optional<std::string>("Takes the element."));
    // An unknown topic gives nullopt, so it can be told from a topic with empty text.
    EXPECT_EQ(help.PopupText(12345u), std::nullopt);
}

TEST(TessaroHelp, PagesAndSheetsHaveTheirOwnPopupRules)
{
    CTessaroContextHelp help(WritePopupFile());
    using A = ContextHelpAction;
    // A page's buttons carry the page's topics too.
    EXPECT_EQ(help.ForPage(574, 1), (ContextHelpRequest{A::Popup, (574u << 16) | 1u}));
    // 1000 leads to the manual page here too, as it does in a dialog.
    EXPECT_EQ(help.ForPage(574, 1000), (ContextHelpRequest{A::ManualPage, 574u}));
    // A sheet: only its own buttons.
    for (int button : {1, 2, 9, 12321, 12323, 12324, 12325})
        EXPECT_EQ(help.ForSheet(572, button), (ContextHelpRequest{A::Popup, static_cast<uint32_t>(button)})) << button;
    // 12322 lies in the middle of the sheet's button numbers and still gives nothing, so the
    // buttons cannot be tested as one range.
    for (int other : {12322, 12326, 1191})
        EXPECT_EQ(help.ForSheet(572, other), (ContextHelpRequest{A::Nothing, 0u})) << other;
    EXPECT_EQ(help.ForSheet(572, -1), (ContextHelpRequest{A::ManualPage, 572u}));
}

TEST(TessaroHelp, MissingTopicFileTurnsContextHelpOffForTheRun)
{
    const std::filesystem::path file = TestHome() / "program" / kTessaroPopupFileName;
    CTessaroContextHelp help(file);
    EXPECT_FALSE(help.IsOn());
    // Framework hands the request back to the default handling. The same control gives a popup
    // when the file is present.
    EXPECT_EQ(help.ForDialog(560, 1191), (ContextHelpRequest{ContextHelpAction::Framework, 0u}));
    // Found missing once, it stays off even when the file turns up.
    WritePopupFile();
    EXPECT_FALSE(help.IsOn());
    EXPECT_EQ(help.ForSheet(572, 1), (ContextHelpRequest{ContextHelpAction::Framework, 0u}));
    EXPECT_EQ(help.PopupText(2u), std::nullopt);
}

TEST(TessaroHelp, LanguagesTakeTheirTranslationManualAndDateFormat)
{
    // Only language 0 has a translation file and a manual of its own. Numbers outside 0 to 7, such
    // as 8 and -1, give an empty date format rather than an error.
    const struct {
        int language;
        std::optional<std::string> translation;
        const char* manual;
        const char* dateFormat;
    } cases[] = {
        {0, "TessaroToolsITA.qm", "TessaroTools_help_ita", "%d %B %Y"},
        {1, std::nullopt, "TessaroTools_help", "%B %d, %Y "},  // the trailing blank belongs to it
        {2, std::nullopt, "TessaroTools_help", "%d %B %Y"},
        {5, std::nullopt, "TessaroTools_help", "%d %B %Y"},
        {6, std::nullopt, "TessaroTools_help", "%d %B %Y"},  // beyond Ombrix's languages, still day first
        {7, std::nullopt, "TessaroTools_help", "%d %B %Y"},
        {8, std::nullopt, "TessaroTools_help", ""},
        {9, std::nullopt, "TessaroTools_help", ""},
        {-1, std::nullopt, "TessaroTools_help", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        const TessaroLanguageFiles files = TessaroFilesOfLanguage(c.language);
        EXPECT_EQ(files.translation, c.translation);
        EXPECT_EQ(files.manual, c.manual);
        EXPECT_EQ(files.dateFormat, c.dateFormat);
    }
}
