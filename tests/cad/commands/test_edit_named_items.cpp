// The steps that take a saved item by its name: a named selection, a named
// clipboard and a named view. A typed name is taken as it is (in any case);
// "?" shows the list only when there is more than one name, takes a single
// name with its message, and does nothing without names; an unknown name
// changes nothing and asks again.

#include "ModifyTestSupport.h"

#include "cad/commands/CommandDialogs.h"
#include "core/model/collection/UndoHistory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

struct NamedFixture : ModifyFixture {
    std::vector<std::vector<std::string>> listed;  // the names each list got
    std::optional<std::string> answer;             // what the list gives back
    int removedByList = 0;

    NamedFixture()
    {
        SetTempFolder(TestHome() / "Temp");
        CommandDialogs& ports = GetCommandDialogs();
        ports.selectObject = [this](CadViewCore&, const std::vector<std::string>& names) {
            listed.push_back(names);
            return answer;
        };
        ports.selectClipboard = ports.selectObject;
        ports.selectView = [this](CadViewCore&, int& removed) {
            std::vector<std::string> names;
            for (const auto& [name, view] : drawing.namedViews.Views())
                names.push_back(name);
            listed.push_back(names);
            removed = removedByList;
            return answer;
        };
    }
    ~NamedFixture() { GetCommandDialogs() = CommandDialogs{}; }

    void Type(const std::string& text) { core->RunCommandString(text); }
};

// The three commands over their own kind of item, made by the drawing.
struct NamedKind {
    const char* keyword;
    int32_t step;
    int onlyOneMessage;
    const char* onlyOneText;
};

const NamedKind kKinds[] = {
    {"RESTORESEL", 460, 63176, "Only one named selection exists, I automatically select it"},
    {"PASTECLIPNAMED", 461, 63175, "Only one clipboard exists, I automatically select it"},
    {"RESTOREVIEW", 462, 63225, "Only one named View exists, I automatically select it"},
};

// Saves one item of the kind under name: the selection of the line at x, a
// clipboard of it, or the view of the square of side 10 at x.
void SaveItem(NamedFixture& f, const std::string& keyword, const std::string& name, double x)
{
    f.Curves().SelectAll(false, 0);
    CCurve& line = f.AddLine(x, 0, x + 5, 0, true);
    if (keyword == "RESTORESEL")
        ASSERT_TRUE(f.drawing.SaveSelectionSet(name));
    else if (keyword == "PASTECLIPNAMED")
        ASSERT_TRUE(f.drawing.WriteClipboardFile(name, 0, 0));
    else
        f.drawing.SaveNamedView(name, CRect2D(x, 10, x + 10, 0));
    line.SetSelected(false, 0);
}

TEST(NamedItemSteps, QuestionMarkListsOnlyWhenThereIsMoreThanOneName)
{
    for (const NamedKind& kind : kKinds) {
        SCOPED_TRACE(kind.keyword);
        for (int count : {0, 1, 2}) {
            NamedFixture f;
            for (int i = 0; i < count; ++i)
                SaveItem(f, kind.keyword, "item" + std::to_string(i), 20.0 * i);
            f.answer = "item1";
            f.Run(kind.keyword);
            ASSERT_EQ(f.core->GetStep(), kind.step);
            const int entities = static_cast<int>(f.Live().size());
            f.Type("?");
            EXPECT_EQ(f.listed.size(), count > 1 ? 1u : 0u) << count;
            EXPECT_EQ(f.PaneHas(kind.onlyOneText), count == 1) << count;
            EXPECT_EQ(f.core->GetCommandId(), 0) << count;
            // What the chosen (or only) item does.
            const std::string keyword = kind.keyword;
            if (keyword == "RESTORESEL") {
                const int chosen = count == 2 ? 1 : 0;
                for (int i = 0; i < count; ++i)
                    EXPECT_EQ(f.Live()[static_cast<size_t>(i)]->IsSelected(), i == chosen) << count;
            } else if (keyword == "PASTECLIPNAMED") {
                EXPECT_EQ(static_cast<int>(f.Live().size()), entities + (count > 0 ? 1 : 0)) << count;
            } else {
                ASSERT_EQ(f.host.zooms.size(), count > 0 ? 2u : 1u) << count;
                if (count > 0) {
                    EXPECT_DOUBLE_EQ(f.host.zooms.back().left, count == 2 ? 20.0 : 0.0);
                }
            }
        }
    }
}

TEST(NamedItemSteps, TypedNamesAreTakenInAnyCaseAndUnknownOnesAskAgain)
{
    for (const NamedKind& kind : kKinds) {
        SCOPED_TRACE(kind.keyword);
        NamedFixture f;
        SaveItem(f, kind.keyword, "Front", 0);
        SaveItem(f, kind.keyword, "Back", 30);
        const std::vector<char> before = f.FileBytes();
        f.Run(kind.keyword);
        f.Type("Side");
        EXPECT_TRUE(f.PaneHas("Action cannot be completed"));
        EXPECT_EQ(f.core->GetStep(), kind.step);
        EXPECT_EQ(f.FileBytes(), before);  // nothing changed
        f.Type("back");
        EXPECT_EQ(f.core->GetCommandId(), 0);
        EXPECT_TRUE(f.listed.empty());
        const std::string keyword = kind.keyword;
        if (keyword == "RESTORESEL") {
            EXPECT_FALSE(f.Live()[0]->IsSelected());
            EXPECT_TRUE(f.Live()[1]->IsSelected());
        } else if (keyword == "PASTECLIPNAMED") {
            // Pasted where it was copied from, as one undo step.
            ASSERT_EQ(f.Live().size(), 3u);
            EXPECT_TRUE(Near(EndOf(*f.Live()[2], 0), 30, 0));
            EXPECT_EQ(f.Caption(), "Pasting of 1 objects");
        } else {
            EXPECT_DOUBLE_EQ(f.host.zooms.back().left, 30.0);
        }
    }
}

TEST(NamedItemSteps, ACancelledListChangesNothing)
{
    for (const NamedKind& kind : kKinds) {
        SCOPED_TRACE(kind.keyword);
        NamedFixture f;
        SaveItem(f, kind.keyword, "a", 0);
        SaveItem(f, kind.keyword, "b", 30);
        f.Live()[0]->SetSelected(true, 0);
        const std::vector<char> before = f.FileBytes();
        const size_t zooms = f.host.zooms.size();
        f.answer.reset();
        f.Run(kind.keyword);
        f.Type("?");
        EXPECT_EQ(f.listed.size(), 1u);
        EXPECT_EQ(f.listed[0], (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(f.core->GetCommandId(), 0);
        EXPECT_EQ(f.FileBytes(), before);
        EXPECT_TRUE(f.Live()[0]->IsSelected());
        EXPECT_EQ(f.host.zooms.size(), zooms);
    }
}

TEST(NamedItemSteps, ViewsRemovedInTheListCountAsAChangeEvenOnCancel)
{
    for (bool chosen : {false, true}) {
        NamedFixture f;
        SaveItem(f, "RESTOREVIEW", "a", 0);
        SaveItem(f, "RESTOREVIEW", "b", 30);
        f.removedByList = 1;
        if (chosen)
            f.answer = "b";
        const int modified = f.drawing.changesSinceSave;
        f.Run("RESTOREVIEW");
        f.Type("?");
        EXPECT_GT(f.drawing.changesSinceSave, modified) << chosen;
        EXPECT_EQ(f.host.zooms.size(), chosen ? 2u : 1u);
    }
}

TEST(NamedItemSteps, APasteFromAnUnreadableClipboardAddsNothing)
{
    NamedFixture f;
    SaveItem(f, "PASTECLIPNAMED", "only", 0);
    const std::filesystem::path file = f.drawing.GetClipboardFilePath("only", true);
    WriteBytes(file, std::string("qvkV0.03 cut short"));
    const std::vector<char> before = f.FileBytes();
    f.Run("PASTECLIPNAMED");
    f.Type("?");
    EXPECT_TRUE(f.PaneHas("Only one clipboard exists, I automatically select it"));
    EXPECT_TRUE(f.PaneHas("Action cannot be completed"));
    EXPECT_EQ(f.FileBytes(), before);
    EXPECT_EQ(f.core->pasteBuffer.GetSize(), 0);
}

}  // namespace
