// The layers of a multi-file set by name, over real layer tables.

#include "core/model/styles/CLayerNameMap.h"
#include "core/model/styles/CLayerTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// AddLayer stores its own layer, so the reference returned is to the one in the table, found by
// the index it gives. Callers keep such references while adding more layers, so the table must not
// move its layers when it grows.
CLayer& Add(CLayerTable& table, const std::string& name, int number)
{
    CLayer layer(name);
    layer.id = number;
    const int index = table.AddLayer(layer, true);
    return *table.GetLayer(index);
}

// The names of a table, without the layer "0" every table starts with.
std::vector<std::string> Names(CLayerTable& table)
{
    std::vector<std::string> names;
    for (int i = 1; i < table.GetSize(); ++i)
        names.push_back(table.GetLayer(i)->name);
    return names;
}

// AddLayerTable calls this to turn a layer's line pattern index into a name. New layers have -3
// and get "Solid line"; the layer set to 4 below gets "Dash".
std::string PatternName(int index)
{
    return index == -3 ? "Solid line" : "Dash";
}

}  // namespace

TEST(CLayerNameMap, KeysGroupReferenceLayersAndSwitchTogether)
{
    CLayerTable a, b;
    CLayer& walls = Add(a, "WALLS", 10);
    CLayer& xwalls = Add(a, "XREF1|WALLS", 11);
    Add(b, "WALLS", 2).linePattern = 4;
    CLayerNameMap map;
    std::vector<std::string> patternNames;
    // Besides filling the map, this writes the file name and line pattern name into the table's
    // own layers, as the checks on walls show. The map also switches these layers later, so the
    // tables must outlive it.
    map.AddLayerTable("a.vk1", a, PatternName, &patternNames);
    map.AddLayerTable("b.vk1", b, PatternName, &patternNames);
    // Five layers give four keys, because "XREF1|WALLS" falls under the key of "WALLS" in the same
    // file.
    EXPECT_EQ(map.GetKeyCount(), 4);  // a|0, a|WALLS, b|0, b|WALLS
    // Each name is listed once and in sorted order: "Solid line" is met first, in a.vk1, but comes
    // last.
    EXPECT_EQ(patternNames, (std::vector<std::string>{"Dash", "Solid line"}));
    EXPECT_EQ(CLayerNameMap::FileNameOf(walls), "a.vk1");
    EXPECT_EQ(walls.linePatternName, "Solid line");
    map.SetVisibleByName("a.vk1", "WALLS", false);
    EXPECT_EQ(walls.on, 0);
    EXPECT_EQ(xwalls.on, 0);
    EXPECT_EQ(b.FindLayer("WALLS")->on, 1);
    // A name with its reference prefix leads to the same key, so both layers change. They were
    // switched off above, and turning snapping on brings them back.
    map.SetSnapByName("a.vk1", "XREF1|WALLS", true);  // snapping switches the layers on
    EXPECT_TRUE(walls.on && xwalls.on);
    map.SetPrintByName("c.vk1", "WALLS", false);  // no such key
    EXPECT_EQ(walls.print, 1);
}

TEST(CLayerNameMap, FillLayerListFiltersOrdersAndRenames)
{
    CLayerTable a;
    a.GetLayer(0)->id = 1;
    // The names and numbers are chosen to sort differently: by number L2 comes before L10, while
    // as text "L10" comes before "L2".
    Add(a, "L10", 10);
    Add(a, "L2", 2);
    Add(a, "WALL", 5);
    CLayerNameMap map;
    // Both the name lookup and the list of pattern names may be null.
    map.AddLayerTable("dir/a.vk1", a, nullptr, nullptr);

    CLayerTable byNumber;
    // Order 1 sorts by layer number; order 0, used below, sorts by key.
    map.FillLayerList("", byNumber, "", "L*", 1, nullptr, nullptr);
    EXPECT_EQ(Names(byNumber), (std::vector<std::string>{"L2", "L10"}));
    const CLayer& copy = *byNumber.GetLayer(1);
    // The filled table holds copies prepared for display: locked, and neither add nor select set.
    EXPECT_EQ(copy.lock, 1);
    EXPECT_FALSE(copy.add || copy.select);
    CLayerTable byKey;
    map.FillLayerList("", byKey, "", "L*", 0, nullptr, nullptr);
    EXPECT_EQ(Names(byKey), (std::vector<std::string>{"L10", "L2"}));

    CLayerTable one, two;
    map.FillLayerList("", one, "", "W*", 0, nullptr, nullptr);
    map.FillLayerList("", two, "", "W**", 0, nullptr, nullptr);
    EXPECT_EQ(Names(one), (std::vector<std::string>{"WALL"}));
    EXPECT_EQ(Names(two), Names(one));

    CLayerTable other;
    // The file filter ignores case but compares the folder too.
    map.FillLayerList("", other, "DIR/A.VK1", "L*", 0, nullptr, nullptr);
    EXPECT_EQ(Names(other).size(), 2u);
    CLayerTable none;
    map.FillLayerList("", none, "b.vk1", "", 0, nullptr, nullptr);
    EXPECT_TRUE(Names(none).empty());

    CLayerTable grouped;
    map.FillLayerList("G", grouped, "", "WALL", 0, nullptr, nullptr);
    ASSERT_EQ(Names(grouped).size(), 1u);
    // With a group name the copy is called group, file and layer. The file part loses its folder
    // and extension, "dir/a.vk1" becoming "a", so the full path has to be read from the layer's
    // file name.
    EXPECT_EQ(Names(grouped)[0], "G|a|WALL");
    EXPECT_EQ(CLayerNameMap::FileNameOf(*grouped.GetLayer(1)), "dir/a.vk1");

    CLayerTable filtered;
    map.FillLayerList(
        "", filtered, "", "", 0, [](const CLayer& l, const void*) { return l.id > 4; }, nullptr);
    // Of the numbers 1, 2, 5 and 10, the filter lets 5 and 10 pass: WALL and L10.
    EXPECT_EQ(Names(filtered).size(), 2u);
    CLayerTable nothing;
    // An order other than 0 or 1, here 2, lists no layers.
    map.FillLayerList("", nothing, "", "", 2, nullptr, nullptr);
    EXPECT_TRUE(Names(nothing).empty());
}
