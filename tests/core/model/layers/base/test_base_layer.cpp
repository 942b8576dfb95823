// The base layer of the model linked alone: the file fields every layer reads
// and writes, the id search over sorted records and the scope of a referenced
// drawing being read.

#include "core/model/base/IdSearch.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ReferencedFileScope.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

TEST(BaseLayer, FieldsReadBackAsWritten)
{
    CMioMemFile f;
    WriteValue<int32_t>(f, -7);
    WriteValue<double>(f, 2.5);
    WriteValue<uint16_t>(f, 65535);
    f.SeekToBegin();
    EXPECT_EQ(ReadValue<int32_t>(f), -7);
    EXPECT_EQ(ReadValue<double>(f), 2.5);
    EXPECT_EQ(ReadValue<uint16_t>(f), 65535);
}

TEST(BaseLayer, IdSearchFindsThePlaceOfAnId)
{
    struct Item {
        int32_t id;
    };
    std::vector<std::unique_ptr<Item>> items;
    for (int32_t id : {2, 5, 9})
        items.push_back(std::make_unique<Item>(Item{id}));
    EXPECT_EQ(IndexOfIdIn(items, 5), 1);
    EXPECT_EQ(IndexOfIdIn(items, 4), -1);
    bool found = true;
    EXPECT_EQ(FindIdPositionIn(items, 6, &found), 2);
    EXPECT_FALSE(found);
}

TEST(BaseLayer, ReferenceScopesNestAndRestore)
{
    EXPECT_TRUE(ReferencedFileBeingRead().empty());
    {
        ReferencedFileScope outer("a/outer.vk1");
        EXPECT_EQ(ReferencedFileBeingRead(), "a/outer.vk1");
        EXPECT_TRUE(ReferenceLoadingDeferred());
        {
            ReferencedFileScope inner("b/inner.vk1");
            EXPECT_EQ(ReferencedFileBeingRead(), "b/inner.vk1");
        }
        EXPECT_EQ(ReferencedFileBeingRead(), "a/outer.vk1");
    }
    EXPECT_TRUE(ReferencedFileBeingRead().empty());
    EXPECT_FALSE(ReferenceLoadingDeferred());
}
