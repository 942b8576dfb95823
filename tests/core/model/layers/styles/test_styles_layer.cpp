// The styles layer of the model linked alone: the layer table keeps its
// layers by name and by id.

#include "core/model/styles/CLayerTable.h"

#include <gtest/gtest.h>

TEST(StylesLayer, LayersAreFoundByNameAndId)
{
    CLayerTable table;
    const int before = table.GetSize();
    CLayer layer;
    layer.name = "Cuts";
    const int index = table.AddLayer(layer, false);
    ASSERT_GE(index, 0);
    EXPECT_EQ(table.GetSize(), before + 1);
    CLayer* added = table.FindLayer("Cuts");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(table.FindLayerById(added->id), added);
    EXPECT_EQ(table.FindLayer("Missing"), nullptr);
}
