// The layers manager and the category definition dialog: the list's logic on a
// drawing (new names, removals, searches against an independent matcher, sorting,
// categories, files, Cancel), and the dialogs through their widgets, opened by
// LAYER typed in a real drawing window.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CadViewDialogs.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/ExternalReference.h"
#include "core/model/entities/CCurve.h"
#include "core/model/styles/CLayerCategory.h"
#include "exchange/dxf/DxfExport.h"
#include "platform/base/StringTable.h"
#include "tests/ui/views/OpenViewFixture.h"
#include "ui/dialogs/CDialLayerCategory.h"
#include "ui/dialogs/CDialLayersManager.h"
#include "ui/framework/CLayerListViews.h"
#include "ui/styles/CDialSelectColor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The row is scrolled into view first, because a row outside the view has no usable rectangle. The
// height comes from the row and the horizontal place from the header: a column that starts at 40
// and is 100 wide gives x = 90. The point is in the viewport's coordinates.
QPoint CellCentre(CEditableListCtrl& list, int row, int column)
{
    list.scrollToItem(list.topLevelItem(row));
    const QRect r = list.visualItemRect(list.topLevelItem(row));
    return {list.header()->sectionViewportPosition(column) + list.header()->sectionSize(column) / 2, r.center().y()};
}

// An item view takes its mouse events on the viewport, so the click goes there and not to the list
// widget, whose coordinates may be shifted by the header and frame.
void ClickCell(CEditableListCtrl& list, int row, int column, Qt::KeyboardModifiers modifiers = {})
{
    QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, CellCentre(list, row, column));
}

// The cast gives null both for an unknown id and for an item that is no button. The ASSERT leaves
// only this helper, so the calling test goes on after the failure is recorded.
void Click(CContextDialog& dialog, int id)
{
    auto* button = qobject_cast<QAbstractButton*>(dialog.Item(id));
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// The names come in the order of the rows on screen, so a comparison checks sorting and filtering
// together.
std::vector<std::string> Names(const CEditableListCtrl& list)
{
    std::vector<std::string> out;
    for (int r = 0; r < list.RowCount(); ++r)
        out.push_back(list.CellText(r, CLayerListCtrl::kName).toStdString());
    return out;
}

// Slots with an empty name are left out, as a removed layer keeps its place in the table. The
// result can therefore be shorter than GetSize.
std::vector<std::string> Names(CLayerTable& table)
{
    std::vector<std::string> out;
    for (int i = 0; i < table.GetSize(); ++i)
        if (!table.GetLayer(i)->name.empty())
            out.push_back(table.GetLayer(i)->name);
    return out;
}

// The script prints 1 only after the import has worked, and error output is thrown away. A missing
// interpreter and a missing module both give false, and the caller can skip its check.
bool PythonHas(const char* module)
{
    return CommandOutput(std::string("/usr/bin/python3 -c 'import ") + module + "; print(1)' 2>/dev/null").find('1') !=
           std::string::npos;
}

// A drawing with layers "0" and the given names.
struct Drawing {
    // Attach comes before the first use of the layer table. The names then follow "0" in the given
    // order, so the first of them has index 1.
    explicit Drawing(const std::vector<std::string>& names = {})
    {
        d.Attach("", nullptr);
        for (const std::string& n : names)
            layers().AddLayer(CLayer(n), false);
    }
    CLayerTable& layers() { return *d.GetCurves()->GetLayerTable(); }
    CCadDrawing d;
};

}  // namespace

// --- the list's logic ---------------------------------------------------------------

TEST(LayersManagerLogic, NewLayerNamesStartAtTheRecordCount)
{
    struct Case {
        std::vector<std::string> names;  // after "0"; "-" marks a removed slot
        std::string next;
    } cases[] = {
        {{}, "Layer1"},
        {{"-"}, "Layer2"},  // layer 0 and a removed Layer1
        {{"Layer2"}, "Layer3"},
        {{"layer2", "LAYER3"}, "Layer4"},
        {{"a", "-", "b"}, "Layer4"},
        {{"Layer5", "-", "Layer3"}, "Layer4"},
    };
    for (const Case& c : cases) {
        Drawing drawing;
        for (const std::string& n : c.names) {
            // A removed slot is made by adding a layer and clearing its name, which leaves the
            // record counted.
            const int index = drawing.layers().AddLayer(CLayer(n == "-" ? "gone" : n), false);
            if (n == "-")
                drawing.layers().ClearLayerName(index);
        }
        CLayersManagerLogic logic;
        ASSERT_TRUE(logic.Open(drawing.d.GetCurves(), &drawing.d.categories));
        const int32_t id = logic.NewLayer(std::nullopt);
        const CLayer* made = drawing.layers().FindLayerById(id);
        ASSERT_NE(made, nullptr);
        // The first number tried is the count of records, with "0" and removed slots included, and
        // it rises while the name is taken in any letter case. With "layer2" and "LAYER3" there
        // are three records, "Layer3" is taken, and "Layer4" is the result. With "a", a removed
        // slot and "b" there are four, so "Layer4" is free at once.
        EXPECT_EQ(made->name, c.next) << testing::PrintToString(c.names);
        EXPECT_EQ(id, drawing.layers().GetLastLayerId());
    }
    // A selected layer is the model of the new one.
    Drawing drawing({"Walls"});
    CLayer* walls = drawing.layers().FindLayer("Walls");
    walls->colour = 4;
    walls->print = 0;
    walls->lineweight = 50;
    CLayersManagerLogic logic;
    ASSERT_TRUE(logic.Open(drawing.d.GetCurves(), &drawing.d.categories));
    const CLayer* copy = drawing.layers().FindLayerById(logic.NewLayer(walls->id));
    ASSERT_NE(copy, nullptr);
    // The name is not taken from the model: "0" and "Walls" make two records, hence "Layer2". The
    // colour, print state and lineweight are copied, while the Id is a new one.
    EXPECT_EQ(copy->name, "Layer2");
    EXPECT_EQ(copy->colour, 4);
    EXPECT_EQ(copy->print, 0);
    EXPECT_EQ(copy->lineweight, 50);
    EXPECT_GT(copy->id, walls->id);
}

TEST(LayersManagerLogic, RemovalAsksWithTheCountsAndNoKeepsEverything)
{
    // Every drawing of the table numbers its layers alike: "0" 1, "Empty" 2, "Used" 3.
    const int32_t current = 1, empty = 2, used = 3;
    // The counts tell what could be deleted, not what was. In the first row the answer is No and
    // all three layers stay, yet the result still reports 1 deleted and 1 refused.
    struct Case {
        std::vector<int32_t> ids;
        bool answer;
        int deleted, refused;
        std::string asked;  // empty: the "nothing deleted" message instead
        std::vector<std::string> after;
    } cases[] = {
        {{current, empty},
         false,
         1,
         1,
         "Deleting request for 2 Layers:\n- 1 Layers can be deleted\n- 1 Layers cannot be deleted as current or not "
         "empty\n\nDo you confirm this action?",
         {"0", "Empty", "Used"}},
        {{current, empty, used},
         true,
         1,
         2,
         "Deleting request for 3 Layers:\n- 1 Layers can be deleted\n- 2",
         {"0", "Used"}},
        {{current, used}, true, 0, 2, "", {"0", "Empty", "Used"}},
        {{}, true, 0, 0, "", {"0", "Empty", "Used"}},
    };
    for (const Case& k : cases) {
        Drawing d2({"Empty", "Used"});
        CCurve* e = d2.d.GetCurves()->AddNewCurve(nullptr);
        e->MakeCircle(0, 0, 1);
        // This is the index of the layer in the table, not its Id. Index 2 is "Used", whose Id is
        // 3, and the circle on it is what keeps that layer from being deleted.
        e->layer = 2;
        ASSERT_EQ(d2.layers().FindLayer("Used")->id, used);
        CLayersManagerLogic logic;
        ASSERT_TRUE(logic.Open(d2.d.GetCurves(), &d2.d.categories));
        // The reporter is shared, so old messages are cleared to make the count below belong to
        // this removal alone. The answer must be set before the call, because the question is
        // asked inside it.
        TestReporter().messages.clear();
        TestReporter().answer = k.answer;
        const LayerRemoval r = logic.RemoveLayers(k.ids);
        EXPECT_EQ(r.deleted, k.deleted);
        EXPECT_EQ(r.refused, k.refused);
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        const ReportedMessage& m = TestReporter().messages[0];
        // No question is asked when nothing can be deleted. That holds both for an empty choice
        // and for one in which every layer is refused.
        if (k.asked.empty()) {
            EXPECT_EQ(m.id, 63295);
            EXPECT_EQ(m.text, "No deleted Layers!\nYou can delete only empty and not current Layers.");
        } else {
            EXPECT_EQ(m.id, 63279);
            // Only as much of the text as the table gives is compared, so a row may stop early, as
            // the second does after "- 2".
            EXPECT_EQ(m.text.substr(0, k.asked.size()), k.asked);
        }
        EXPECT_EQ(Names(d2.layers()), k.after);
        // Removed layers keep their slot and Id.
        EXPECT_EQ(d2.layers().GetSize(), 3);
    }
}

// Searches of stars and plain characters pick what an independent matcher
// (Python's fnmatchcase on the lower-cased names) picks.
TEST(LayersManagerLogic, SearchPicksWhatFnmatchPicks)
{
    const std::vector<std::string> names = {"Walls", "WALL-2", "wall", "Doors", "Door_Frame", "a-b-c_d",
                                            "aXbXc", "abab",   "ABBA", "b",     "ba",         "aab",
                                            "Text",  "tExt2",  "x",    "xx",    "axxb_yy",    "Layer1"};
    // The patterns keep to stars and plain characters because fnmatch also gives a meaning to
    // question marks and square brackets, where the two matchers would differ.
    const std::vector<std::string> patterns = {"*",    "",      "w*",    "W*s",  "*A*",  "*ab",  "a*b",   "a*b*c",
                                               "*a*a", "**",    "d*_*e", "b*",   "x",    "*x*",  "*-*",   "*2",
                                               "t*t*", "A**B*", "*b*b*", "wall", "*_*y", "***a", "Layer*"};
    if (!PythonHas("fnmatch"))
        GTEST_SKIP() << "python3 is not available";
    Drawing drawing(names);
    CLayersManagerLogic logic;
    ASSERT_TRUE(logic.Open(drawing.d.GetCurves(), &drawing.d.categories));
    // Mode 1 keeps the drawing's own order. The script prints the names in the order it receives
    // them, so a sorted table would differ even when the same layers were picked.
    logic.SetSortMode(1);
    const fs::path script = TestHome() / "match.py";
    {
        // The block closes the stream, so the whole script is on disk before Python is started.
        std::ofstream out(script);
        // The empty pattern is handled apart, since fnmatch would let it match only an empty name,
        // while an empty search shows every layer.
        out << "import fnmatch,sys\n"
               "names=sys.argv[2:]\n"
               "p=sys.argv[1]\n"
               "print('|'.join(n for n in names if p=='' or fnmatch.fnmatchcase(n.lower(),p.lower())))\n";
    }
    for (const std::string& pattern : patterns) {
        logic.SetSearch(pattern);
        logic.BuildWorkingTable();
        // The drawing's own layer "0" goes first, ahead of the added names, as it does in the
        // table.
        std::string command = "/usr/bin/python3 " + script.string() + " '" + pattern + "' 0";
        for (const std::string& n : names)
            command += " '" + n + "'";
        std::string expected = CommandOutput(command);
        // When nothing matches, the output is a lone line end. The search for another character
        // then gives npos, npos + 1 wraps to 0, and the whole text is erased, which equals an
        // empty result.
        expected.erase(expected.find_last_not_of('\n') + 1);
        std::string got;
        for (const std::string& n : Names(logic.Working()))
            got += (got.empty() ? "" : "|") + n;
        EXPECT_EQ(got, expected) << "pattern '" << pattern << "'";
    }
}

TEST(LayersManagerLogic, SortModesSourcesAndCategories)
{
    Drawing drawing({"c", "B", "a"});
    CLayersManagerLogic logic;
    ASSERT_TRUE(logic.Open(drawing.d.GetCurves(), &drawing.d.categories));
    logic.BuildWorkingTable();
    // The default order is by name with capitals first: "B" stands before "a".
    EXPECT_EQ(Names(logic.Working()), (std::vector<std::string>{"0", "B", "a", "c"}));
    logic.SetSortMode(1);
    logic.BuildWorkingTable();
    EXPECT_EQ(Names(logic.Working()), (std::vector<std::string>{"0", "c", "B", "a"}));
    // Ids are kept in the working copies.
    EXPECT_EQ(logic.Working().GetLayer(1)->id, drawing.layers().FindLayer("c")->id);

    // A category with automatic selection, one out of range, one under edit.
    CLayerCategory& small = drawing.d.categories.AddNew();
    small.AddNewRule().layerName = "[a-c]";  // no such name: a wildcard of stars only
    // The Ids run "0" 1, "c" 2, "B" 3, "a" 4, so this rule takes the first three. A layer needs to
    // fit only one of the rules. That "a" is missing below also shows that the brackets of the
    // other rule are not read as a range.
    small.AddNewRule().finalId = drawing.layers().FindLayer("B")->id;
    small.autoSelect = 1;
    logic.SetSource(layer_tree::kFirstCategory);
    EXPECT_TRUE(logic.BuildWorkingTable());
    EXPECT_EQ(Names(logic.Working()), (std::vector<std::string>{"0", "c", "B"}));
    // The drawing has one category, so this source points one past the last. The build then
    // returns false and leaves an empty table instead of keeping the previous rows.
    logic.SetSource(layer_tree::kFirstCategory + 1);
    EXPECT_FALSE(logic.BuildWorkingTable());
    EXPECT_TRUE(Names(logic.Working()).empty());
    CLayerCategory fresh;
    fresh.AddNewRule();
    logic.SetSearch("zz*");  // the preview ignores the search
    // The category under edit takes the place of the source as well, which still points out of
    // range here. Its untouched rule accepts all four layers.
    logic.SetCategoryUnderEdit(&fresh);
    logic.BuildWorkingTable();
    EXPECT_EQ(Names(logic.Working()).size(), 4u);
    // The logic was given the address of a local object, so it is detached after the preview. The
    // search "zz*" set above counts again from here and empties the list of the drawing's own
    // layers.
    logic.SetCategoryUnderEdit(nullptr);
    logic.SetSource(layer_tree::kCurrentDrawing);
    logic.BuildWorkingTable();
    EXPECT_TRUE(Names(logic.Working()).empty());
}

TEST(LayersManagerLogic, StatesCurrentLayerAndCancel)
{
    Drawing drawing({"a", "b"});
    CLayersManagerLogic logic;
    ASSERT_TRUE(logic.Open(drawing.d.GetCurves(), &drawing.d.categories));
    // Each layer is named by a pair of its name and its file. An empty file means the drawing's
    // own table.
    logic.SetState(LayerSwitch::On, 0, {{"a", ""}, {"b", ""}});
    logic.SetState(LayerSwitch::Snap, 1, {{"a", ""}});  // snapping switches it on
    EXPECT_EQ(drawing.layers().FindLayer("a")->on, 1);
    EXPECT_EQ(drawing.layers().FindLayer("b")->on, 0);
    logic.SetState(LayerSwitch::Lock, 1, {{"XRef|plan|a", "plan.vk1"}});  // not a layer of the drawing
    EXPECT_EQ(drawing.layers().FindLayer("a")->lock, 0);
    ASSERT_TRUE(logic.MakeCurrent(drawing.layers().FindLayer("b")->id));
    // MakeCurrent takes an Id, but the current layer is read back as an index: "b" is the third
    // record, so 2.
    EXPECT_EQ(drawing.layers().GetCurrentLayer(), 2);
    TestReporter().answer = true;
    // With "b" current and nothing drawn on "a", that layer can be deleted and the Yes takes
    // effect.
    logic.RemoveLayers({drawing.layers().FindLayer("a")->id});
    EXPECT_EQ(Names(drawing.layers()), (std::vector<std::string>{"0", "b"}));
    // Cancel goes back to the table as it was at Open: the removed layer returns, "b" is on again,
    // and index 0 is current.
    logic.Cancel();
    EXPECT_EQ(Names(drawing.layers()), (std::vector<std::string>{"0", "a", "b"}));
    EXPECT_EQ(drawing.layers().FindLayer("b")->on, 1);
    EXPECT_EQ(drawing.layers().GetCurrentLayer(), 0);
}

// The layers of a referenced drawing: listed beside the drawing's own under their
// file's title, filtered by the tree and by categories; only On, Snap and Print
// change them, and Cancel leaves those changes.
TEST(LayersManagerLogic, ReferencedDrawingsLayers)
{
    SetTempFolder(TestHome() / "Temp");
    Drawing plan({"Walls", "Doors"});
    const fs::path path = TestHome() / "plan.vk1";
    // The plan must be on disk before the host refers to it, since the reference is loaded from
    // this path.
    ASSERT_TRUE(plan.d.SaveFile(path.string(), false));
    Drawing host({"Own"});
    CCurve& ref = *host.d.GetCurves()->AddNewCurve(nullptr);
    MakeXref(ref, path.string(), XrefPathType::Full, XrefType::Attachment, XrefPlacement{}, "");
    CXrefData* data = GetXrefData(ref);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->loaded);
    // Layers of a reference are addressed by their file, and the resolved path counts before the
    // stored one. The same text is used below for the source and for the state changes.
    const std::string file = data->resolvedPath.empty() ? data->path : data->resolvedPath;

    CLayersManagerLogic logic;
    ASSERT_TRUE(logic.Open(host.d.GetCurves(), &host.d.categories));
    ASSERT_EQ(logic.ReferencedFiles().size(), 1u);
    EXPECT_EQ(logic.ReferencedFiles()[0].title, "plan");
    // One sorted list of the names the rules' file cell offers.
    std::vector<std::string> files{"Current drawing", file};
    std::sort(files.begin(), files.end());
    EXPECT_EQ(logic.FileNames(), files);
    logic.BuildWorkingTable();
    // A referenced layer is listed as "XRef", the file's title and its own name, joined by bars.
    // This keeps the plan's layer "0" apart from the host's.
    EXPECT_EQ(Names(logic.Working()),
              (std::vector<std::string>{"0", "Own", "XRef|plan|0", "XRef|plan|Doors", "XRef|plan|Walls"}));
    EXPECT_EQ(logic.TotalLayerCount(), 5);
    logic.SetSource(layer_tree::kXRef, file, false);
    logic.BuildWorkingTable();
    EXPECT_EQ(Names(logic.Working()).size(), 3u);
    // The empty file with the last argument true stands for all references together, unlike the
    // single file chosen above.
    logic.SetSource(layer_tree::kXRef, "", true);
    logic.SetSearch("w*");
    logic.BuildWorkingTable();
    // The pattern has no leading star and still finds the layer, so the search looks at the
    // layer's own name and not at the "XRef|plan|" before it.
    EXPECT_EQ(Names(logic.Working()), (std::vector<std::string>{"XRef|plan|Walls"}));
    // The search would also narrow the category lists below, so it is cleared first.
    logic.SetSearch("");

    // Categories by source.
    struct Case {
        // Each row sets one condition of a single rule. File names are matched without regard to
        // case and may hold stars: "*PLAN.VK1" finds the saved "plan.vk1". The name pattern "d*"
        // is held against the layer's own name, as in the search.
        const char* name;
        std::function<void(CLayerFilterRule&)> set;
        std::vector<std::string> shown;
    } cases[] = {
        {"references",
         [](CLayerFilterRule& r) { r.fileType = 1; },
         {"XRef|plan|0", "XRef|plan|Doors", "XRef|plan|Walls"}},
        {"the drawing", [](CLayerFilterRule& r) { r.fileName = "current DRAWING"; }, {"0", "Own"}},
        {"by file",
         [](CLayerFilterRule& r) { r.fileName = "*PLAN.VK1"; },
         {"XRef|plan|0", "XRef|plan|Doors", "XRef|plan|Walls"}},
        {"doors anywhere", [](CLayerFilterRule& r) { r.layerName = "d*"; }, {"XRef|plan|Doors"}},
    };
    for (const Case& c : cases) {
        // The old category is removed first, so that the new one is again the one kFirstCategory
        // points to.
        host.d.categories.RemoveAll();
        c.set(host.d.categories.AddNew().AddNewRule());
        logic.SetSource(layer_tree::kFirstCategory);
        logic.BuildWorkingTable();
        EXPECT_EQ(Names(logic.Working()), c.shown) << c.name;
    }

    // This is the layer inside the loaded reference, not the working copy in the list, so the
    // checks below see what really reached the referenced drawing.
    CLayer* walls = data->Curves().GetLayerTable()->FindLayer("Walls");
    ASSERT_NE(walls, nullptr);
    logic.SetState(LayerSwitch::On, 0, {{"XRef|plan|Walls", file}});
    logic.SetState(LayerSwitch::Lock, 1, {{"XRef|plan|Walls", file}});
    EXPECT_EQ(walls->on, 0);
    EXPECT_EQ(walls->lock, 0);
    TestReporter().messages.clear();
    EXPECT_EQ(logic.RemoveLayers({}).deleted, 0);  // only reference rows chosen
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 63295);
    // Accept also writes the states of the referenced layers into the reference's saved layers,
    // kept in the host. The plan's file is not written here.
    logic.Accept();
    ASSERT_NE(data->SavedLayers().FindLayer("Walls"), nullptr);
    EXPECT_EQ(data->SavedLayers().FindLayer("Walls")->on, 0);
    logic.Cancel();
    EXPECT_EQ(walls->on, 0) << "Cancel leaves the referenced layers' states";
}

// A ".lay" or ".lca" file cut short or of the other kind is named in a message and
// changes nothing.
TEST(LayersManagerLogic, DamagedLayerAndCategoryFilesChangeNothing)
{
    Drawing source({"Walls", "Doors"});
    const fs::path lay = TestHome() / "good.lay";
    ASSERT_TRUE(source.layers().SaveLayersFile(lay));
    CLayerCategoryList categories;
    categories.AddNew().AddNewRule();
    const fs::path lca = TestHome() / "good.lca";
    ASSERT_TRUE(categories.SaveFile(lca));
    // The damaged files are made from the bytes of good ones, so each differs from a readable file
    // only by its cut or by its kind.
    const std::string layBytes = ReadBytes(lay), lcaBytes = ReadBytes(lca);
    struct Case {
        const char* name;
        std::string bytes;
        // Chooses both the loader and the file's extension. A file of the other kind thus carries
        // the expected extension and has to be recognised by its content.
        bool asLayers;
    } cases[] = {
        {"lay cut short", layBytes.substr(0, layBytes.size() - 3), true},
        {"lay cut in its head", layBytes.substr(0, 7), true},
        {"categories as layers", lcaBytes, true},
        {"lca cut short", lcaBytes.substr(0, lcaBytes.size() - 1), false},
        {"layers as categories", layBytes, false},
        {"text", "hello, world", false},
    };
    for (const Case& c : cases) {
        // The drawing starts with a layer and a category of its own, so that a partly loaded file
        // or a list cleared too early would show.
        Drawing drawing({"Mine"});
        drawing.d.categories.AddNew().name = "Kept";
        CLayersManagerLogic logic;
        ASSERT_TRUE(logic.Open(drawing.d.GetCurves(), &drawing.d.categories));
        const fs::path path = TestHome() / (std::string("bad") + (c.asLayers ? ".lay" : ".lca"));
        WriteBytes(path, c.bytes);
        TestReporter().messages.clear();
        // The answer is Yes, so a false result cannot come from a question that was declined.
        TestReporter().answer = true;
        EXPECT_FALSE(c.asLayers ? logic.LoadLayers(path) : logic.LoadCategories(path, true)) << c.name;
        // Exactly one message is allowed: the error has to be reported, but not a second time by
        // another level.
        ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
        EXPECT_NE(TestReporter().messages[0].text.find(path.string()), std::string::npos)
            << c.name << ": " << TestReporter().messages[0].text;
        EXPECT_EQ(Names(drawing.layers()), (std::vector<std::string>{"0", "Mine"})) << c.name;
        ASSERT_EQ(drawing.d.categories.GetCount(), 1) << c.name;
        EXPECT_EQ(drawing.d.categories.GetAt(0)->name, "Kept") << c.name;
    }
    // The good files merge and append.
    Drawing drawing({"Mine"});
    CLayersManagerLogic logic;
    ASSERT_TRUE(logic.Open(drawing.d.GetCurves(), &drawing.d.categories));
    TestReporter().answer = true;
    EXPECT_TRUE(logic.LoadLayers(lay));
    EXPECT_NE(drawing.layers().FindLayer("Walls"), nullptr);
    EXPECT_NE(drawing.layers().FindLayer("Doors"), nullptr);
    EXPECT_TRUE(logic.LoadCategories(lca, false));
    EXPECT_TRUE(logic.LoadCategories(lca, false));
    // With false as the second argument the loaded categories are added to those present. The same
    // file read twice gives two entries, as equal ones are not joined.
    EXPECT_EQ(drawing.d.categories.GetCount(), 2);
}

// --- the dialogs through their widgets ------------------------------------------------

class LayersManagerDialog : public OpenViewTest {
protected:
    void SetUp() override
    {
        SetTempFolder(TestHome() / "Temp");
        Open(MakeFixtureCurves());
        // The LAYER command opens whatever dialog is registered here. The entry is shared by the
        // program, so TearDown takes it out again before other tests run.
        GetCadViewDialogs().layers = [](CViewCad& view) { return CDialLayersManager::Run(view.GetDrawing(), &view); };
    }
    void TearDown() override { GetCadViewDialogs().layers = nullptr; }

    // Types LAYER and runs steps on the manager while it is open.
    void RunManager(const std::function<void(CDialLayersManager&)>& steps)
    {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<CDialLayersManager*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr) << "LAYER opens the layers manager";
            ran = true;
            steps(*dialog);
            // Steps that leave the dialog open end here as a Cancel. Without this the modal loop
            // would go on and the test would hang. A test that wants OK has to call accept itself.
            if (dialog->isVisible())
                dialog->reject();
        });
        Type("LAYER");
        // If no manager was open, the ASSERT left only the timer's function, so the flag reports
        // it here as well.
        EXPECT_TRUE(ran);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    CLayerTable& Layers() { return *m_doc.GetDrawing()->GetCurves()->GetLayerTable(); }
};

TEST_F(LayersManagerDialog, LayerTypedCreatesRenamesSwitchesAndFilters)
{
    RunManager([&](CDialLayersManager& dialog) {
        CLayerListCtrl& list = *dialog.List();
        EXPECT_EQ(Names(list), (std::vector<std::string>{"0"}));
        EXPECT_EQ(dialog.CurrentText()->text(), "0");
        EXPECT_EQ(dialog.Tree()->topLevelItem(0)->text(0), "All Layers");

        // New Layer: selected, named from the record count.
        Click(dialog, CDialLayersManager::kNewLayer);
        ASSERT_EQ(Names(list), (std::vector<std::string>{"0", "Layer1"}));
        EXPECT_TRUE(list.RowHasStates(1, ListRowState::Selected));
        EXPECT_EQ(dialog.StatusText()->text(), "Selected 1 Layers of 2.");

        // Renaming: an empty name is refused, the typed one cleaned.
        ClickCell(list, 1, CLayerListCtrl::kName);
        ASSERT_TRUE(list.IsEditingCell());
        list.GetEditControl()->clear();
        QTest::keyClick(list.GetEditControl(), Qt::Key_Return);
        ASSERT_FALSE(TestReporter().messages.empty());
        // The refusal is reported and the old name stays in the table.
        EXPECT_EQ(TestReporter().messages.back().id, 63296);
        EXPECT_NE(Layers().FindLayer("Layer1"), nullptr);
        ClickCell(list, 1, CLayerListCtrl::kName);
        ASSERT_TRUE(list.IsEditingCell());
        list.GetEditControl()->clear();
        QTest::keyClicks(list.GetEditControl(), "a*b|c d");
        QTest::keyClick(list.GetEditControl(), Qt::Key_Return);
        // The star and the bar became "-" and the blank became "_", so "a*b|c d" is stored as
        // "a-b-c_d".
        ASSERT_NE(Layers().FindLayer("a-b-c_d"), nullptr);

        // Off, colour 3 through the colour dialog, then current.
        list.clearSelection();
        // The number cell is used to choose the row without starting an edit of its name.
        ClickCell(list, 1, CLayerListCtrl::kNumber);
        Click(dialog, CDialLayersManager::kFirstSwitch + 1);  // "Turn Off"
        EXPECT_EQ(Layers().FindLayer("a-b-c_d")->on, 0);
        // The list is sorted by name, so the row is looked up after the change instead of being
        // taken as 1.
        const int row = list.FindRowByName("a-b-c_d");
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.CellText(row, CLayerListCtrl::kOn), "Off");
        // The click on the colour cell opens a second modal dialog and waits for it. Its answer
        // must be queued before the click, as with the manager itself.
        QTimer::singleShot(0, [] {
            auto* colour = dynamic_cast<CDialSelectColor*>(QApplication::activeModalWidget());
            ASSERT_NE(colour, nullptr);
            colour->IndexEdit()->setText("3");
            colour->accept();
        });
        ClickCell(list, row, CLayerListCtrl::kColour);
        EXPECT_EQ(Layers().FindLayer("a-b-c_d")->colour, 3);

        // Filter: the search and the tree.
        QTest::keyClicks(dialog.SearchEdit(), "A-*");
        // The list follows the typing without a further key. The capital in "A-*" still finds the
        // name in small letters.
        EXPECT_EQ(Names(list), (std::vector<std::string>{"a-b-c_d"}));
        dialog.SearchEdit()->clear();
        EXPECT_EQ(Names(list).size(), 2u);

        // Make it current, which leaves it shown; OK.
        list.clearSelection();
        ClickCell(list, list.FindRowByName("a-b-c_d"), CLayerListCtrl::kElements);
        // The button is enabled with one layer selected; with two selected it is not, as the
        // removal test shows.
        ASSERT_TRUE(dialog.Item(CDialLayersManager::kMakeCurrent)->isEnabled());
        Click(dialog, CDialLayersManager::kMakeCurrent);
        EXPECT_EQ(Layers().GetCurrent()->name, "a-b-c_d");
        QTest::qWait(300);  // the current-layer text follows on the timer
        EXPECT_EQ(dialog.CurrentText()->text(), "a-b-c_d");
        dialog.accept();
    });

    // Saved and reopened, the layer keeps its name, state and colour.
    const fs::path path = TestHome() / "layers.vk1";
    ASSERT_TRUE(m_doc.GetDrawing()->SaveFile(path.string(), false));
    // A second drawing object reads the file, so the values below come from disk and not from the
    // one that was edited.
    CCadDrawing reopened;
    ASSERT_EQ(reopened.ReadFile(path.string(), false), 1);
    const CLayer* layer = reopened.GetCurves()->GetLayerTable()->FindLayer("a-b-c_d");
    ASSERT_NE(layer, nullptr);
    // The layer is current and still off: making it current does not switch it on.
    EXPECT_EQ(layer->on, 0);
    EXPECT_EQ(layer->colour, 3);
    EXPECT_EQ(reopened.GetCurves()->GetLayerTable()->GetCurrent()->name, "a-b-c_d");

    // An independent DXF reader finds the layer's name, colour and line type.
    if (!PythonHas("ezdxf"))
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const fs::path dxf = TestHome() / "layers.dxf";
    // The export starts from the reopened drawing, so it covers the saved file as well as the DXF
    // writer.
    ASSERT_TRUE(DxfExportCurves(*reopened.GetCurves(), dxf, DxfExportOptions{}));
    const fs::path py = TestHome() / "layers.py";
    {
        std::ofstream out(py);
        // DXF marks a layer that is off by a negative colour number. This one is off, so the sign
        // is dropped before the colour is compared with 3.
        out << "import ezdxf,sys\n"
               "d=ezdxf.readfile(sys.argv[1])\n"
               "l=d.layers.get('a-b-c_d')\n"
               "print(l.dxf.name, abs(l.dxf.color), l.dxf.linetype)\n";
    }
    // Python's error output is joined to the normal one, so a failure in the script shows up in
    // the compared name instead of an empty text.
    std::istringstream read(CommandOutput("/usr/bin/python3 " + py.string() + " " + dxf.string() + " 2>&1"));
    std::string name, linetype;
    int colour = 0;
    read >> name >> colour >> linetype;
    EXPECT_EQ(name, "a-b-c_d");
    EXPECT_EQ(colour, 3);
    // Line type names are not case-sensitive in DXF, so the comparison uses capitals on both
    // sides.
    EXPECT_EQ(QString::fromStdString(linetype).toUpper(), "CONTINUOUS");
}

TEST_F(LayersManagerDialog, RemovalAndCancelGiveTheTableBack)
{
    // The layer is added before the manager opens, so it belongs to the state that Cancel
    // restores.
    Layers().AddLayer(CLayer("Empty"), false);
    RunManager([&](CDialLayersManager& dialog) {
        CLayerListCtrl& list = *dialog.List();
        ASSERT_EQ(Names(list), (std::vector<std::string>{"0", "Empty"}));
        Click(dialog, CDialLayersManager::kSelectAll);
        EXPECT_EQ(dialog.StatusText()->text(), "Selected 2 Layers of 2.");
        EXPECT_FALSE(dialog.Item(CDialLayersManager::kMakeCurrent)->isEnabled());
        TestReporter().messages.clear();
        // The two answers are used in turn, No for the first removal and Yes for the second.
        TestReporter().answers = {false, true};
        // Of the two rows "0" is current and is refused, but "Empty" can go, so the question is
        // asked and not the message that nothing can be deleted.
        Click(dialog, CDialLayersManager::kRemove);  // No: both stay
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, 63279);
        EXPECT_EQ(Names(list).size(), 2u);
        // Everything is selected again, so the second removal does not depend on what the No left
        // selected.
        Click(dialog, CDialLayersManager::kSelectAll);
        Click(dialog, CDialLayersManager::kRemove);  // Yes: the empty one goes
        EXPECT_EQ(Names(list), (std::vector<std::string>{"0"}));
        EXPECT_EQ(Layers().FindLayer("Empty"), nullptr);
        Click(dialog, CDialLayersManager::kNewLayer);
        // The removed layer still has its record, so two are counted and the new name is "Layer2",
        // not "Layer1".
        EXPECT_EQ(Names(list), (std::vector<std::string>{"0", "Layer2"}));
        QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    EXPECT_NE(Layers().FindLayer("Empty"), nullptr) << "Cancel brings the removed layer back";
    EXPECT_EQ(Layers().FindLayer("Layer2"), nullptr);
}

// "N" opens the category definition on a new category with one rule that matches
// every layer; a name pattern narrows the preview; OK puts it in the tree.
TEST_F(LayersManagerDialog, NewCategoryThroughItsDialog)
{
    Layers().AddLayer(CLayer("Walls"), false);
    Layers().AddLayer(CLayer("Doors"), false);
    RunManager([&](CDialLayersManager& dialog) {
        bool defined = false;
        // This dialog opens on top of the manager and is modal too. Its steps are queued before
        // the click on New Category, which returns only when it has closed.
        QTimer::singleShot(0, [&] {
            auto* category = qobject_cast<CDialLayerCategory*>(QApplication::activeModalWidget());
            ASSERT_NE(category, nullptr);
            defined = true;
            EXPECT_EQ(category->NameEdit()->text(), "Category 1");
            ASSERT_EQ(category->Rules()->RowCount(), 1);
            // The single rule of a new category sets no condition, so "0", "Walls" and "Doors" all
            // pass.
            EXPECT_EQ(category->Preview()->RowCount(), 3);
            EXPECT_EQ(category->PreviewCount()->text(), "Filtered 3 Layers of 3");
            EXPECT_FALSE(category->Item(CDialLayerCategory::kRemoveRule)->isEnabled());
            // The name pattern cell, edited in place: the first click chooses the row.
            CLayerFilterListCtrl& rules = *category->Rules();
            ClickCell(rules, 0, CLayerFilterListCtrl::kName);
            // Remove becomes available once a rule row is chosen. The cell is not yet being edited
            // after this first click, so a second one is needed.
            EXPECT_TRUE(category->Item(CDialLayerCategory::kRemoveRule)->isEnabled());
            ClickCell(rules, 0, CLayerFilterListCtrl::kName);
            ASSERT_TRUE(rules.IsEditingCell());
            rules.GetEditControl()->selectAll();
            QTest::keyClicks(rules.GetEditControl(), "w*");
            QTest::keyClick(rules.GetEditControl(), Qt::Key_Return);
            // The preview is rebuilt when the edit is finished with Return, while the dialog is
            // still open.
            EXPECT_EQ(Names(*category->Preview()), (std::vector<std::string>{"Walls"}));
            EXPECT_EQ(category->PreviewCount()->text(), "Filtered 1 Layers of 3");
            category->NameEdit()->setText("Structure");
            // The check box found here is the one for automatic selection, as the stored value 1
            // shows afterwards.
            QTest::mouseClick(category->findChild<QCheckBox*>(), Qt::LeftButton);
            category->accept();
        });
        Click(dialog, CDialLayersManager::kNewCategory);
        EXPECT_TRUE(defined);
        CCadDrawing& d = *m_doc.GetDrawing();
        ASSERT_EQ(d.categories.GetCount(), 1);
        EXPECT_EQ(d.categories.GetAt(0)->name, "Structure");
        EXPECT_EQ(d.categories.GetAt(0)->autoSelect, 1);
        // The category's tree item is chosen: its layers shown and all selected.
        ASSERT_NE(dialog.Tree()->currentItem(), nullptr);
        EXPECT_EQ(dialog.Tree()->currentItem()->text(0), "Structure");
        EXPECT_EQ(Names(*dialog.List()), (std::vector<std::string>{"Walls"}));
        // The layer is selected without a click in the list, which is the effect of autoSelect.
        EXPECT_EQ(dialog.StatusText()->text(), "Selected 1 Layers of 1.");

        // Cancelling a new category leaves none behind.
        QTimer::singleShot(0, [] {
            if (auto* category = qobject_cast<CDialLayerCategory*>(QApplication::activeModalWidget()))
                category->reject();
        });
        Click(dialog, CDialLayersManager::kNewCategory);
        EXPECT_EQ(d.categories.GetCount(), 1);
        dialog.accept();
    });
}

// OK after switching the layer of selected entities off: they leave the selection
// and the drawing counts as changed; Cancel after the same leaves both alone.
TEST_F(LayersManagerDialog, OkDropsWhatCanNoLongerBeSelected)
{
    CQVKCurves& curves = *m_doc.GetDrawing()->GetCurves();
    // Cancel runs first because it leaves layer "0" on, so the second round starts from the same
    // state. After OK the layer stays off, and the order could not be turned round.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        // The entities are selected anew in each round, with the count taken before the dialog
        // opens as the measure for both outcomes.
        for (int i = 0; i < curves.GetSize(); ++i)
            curves.GetAt(i)->SetSelected(true, 1);
        const int selected = curves.CountSelected();
        ASSERT_GT(selected, 0);
        const int32_t changes = m_doc.GetDrawing()->changesSinceSave.load();
        RunManager([&](CDialLayersManager& dialog) {
            CLayerListCtrl& list = *dialog.List();
            ClickCell(list, list.FindRowByName("0"), CLayerListCtrl::kElements);
            Click(dialog, CDialLayersManager::kFirstSwitch + 1);
            // The switch reaches the drawing's table at once, while the dialog is open. It is
            // Cancel that has to undo it, not OK that applies it.
            EXPECT_EQ(Layers().GetLayer(0)->on, 0);
            // Without accept, RunManager closes the dialog as a Cancel.
            if (ok)
                dialog.accept();
        });
        // OK leaves no entity selected, because all those selected lie on the layer that was
        // switched off.
        EXPECT_EQ(curves.CountSelected(), ok ? 0 : selected);
        EXPECT_EQ(Layers().GetLayer(0)->on, ok ? 0 : 1);
        EXPECT_EQ(m_doc.GetDrawing()->changesSinceSave > changes, ok);
    }
}

// Rule edits act at once, the name only on OK; removing needs exactly one chosen
// rule, and a category without rules previews nothing.
TEST(LayerCategoryDialog, RulesEditInPlaceAndCancelKeepsTheName)
{
    Drawing drawing({"Walls", "Doors"});
    CLayersManagerLogic logic;
    ASSERT_TRUE(logic.Open(drawing.d.GetCurves(), &drawing.d.categories));
    CLayerCategory& category = drawing.d.categories.AddNew();
    category.name = "Old";
    category.AddNewRule().layerName = "W*";
    // The preview is built by the logic, so it has to know the edited category before the dialog
    // is filled.
    logic.SetCategoryUnderEdit(&category);
    CDialLayerCategory dialog(logic, nullptr, category, false, nullptr);
    dialog.Prepare();
    dialog.show();
    // The clicks on cells need a laid-out window, as their position is taken from the rows and the
    // header.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    QWidget* remove = dialog.Item(CDialLayerCategory::kRemoveRule);
    CLayerFilterListCtrl& rules = *dialog.Rules();
    EXPECT_EQ(Names(*dialog.Preview()), (std::vector<std::string>{"Walls"}));
    EXPECT_EQ(dialog.PreviewCount()->text(), "Filtered 1 Layers of 3");
    EXPECT_FALSE(remove->isEnabled());

    Click(dialog, CDialLayerCategory::kAddRule);  // a rule of "any": everything
    ASSERT_EQ(rules.RowCount(), 2);
    // A layer passes when it fits one rule, so the open rule beside "W*" brings in all three
    // layers instead of narrowing the list.
    EXPECT_EQ(dialog.Preview()->RowCount(), 3);
    rules.selectAll();
    EXPECT_FALSE(remove->isEnabled()) << "two rules chosen";
    rules.clearSelection();
    // The mark column chooses the row without opening an editor in it.
    ClickCell(rules, 1, CLayerFilterListCtrl::kMark);
    ASSERT_TRUE(remove->isEnabled());
    Click(dialog, CDialLayerCategory::kRemoveRule);
    ASSERT_EQ(category.rules.size(), 1u);
    // The count alone would not tell which rule went, so the pattern of the remaining one is
    // checked.
    EXPECT_EQ(category.rules[0].layerName, "W*");
    EXPECT_EQ(dialog.Preview()->RowCount(), 1);
    rules.clearSelection();
    ClickCell(rules, 0, CLayerFilterListCtrl::kMark);
    Click(dialog, CDialLayerCategory::kRemoveRule);
    EXPECT_TRUE(category.rules.empty());
    EXPECT_EQ(dialog.Preview()->RowCount(), 0);
    EXPECT_EQ(dialog.PreviewCount()->text(), "Filtered 0 Layers of 3");

    dialog.NameEdit()->setText("New");
    dialog.reject();
    EXPECT_EQ(category.name, "Old");
    EXPECT_TRUE(category.rules.empty()) << "rule edits stay after Cancel";
}
