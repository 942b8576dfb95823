#include "platform/base/MemFile.h"

#include <gtest/gtest.h>

TEST(MemFile, WriteOfNothingChangesNothing)
{
    CMemFile f;
    f.Write("x", 0);
    EXPECT_EQ(f.GetLength(), 0u);
    EXPECT_EQ(f.GetBufferSize(), 0u);
}

TEST(MemFile, GrowsInWholeSteps)
{
    CMemFile f(100);
    f.Write("abc", 3);
    EXPECT_EQ(f.GetBufferSize(), 100u);
    std::vector<char> big(250, 'x');
    f.Write(big.data(), big.size());
    EXPECT_EQ(f.GetBufferSize(), 300u);
    EXPECT_EQ(f.GetLength(), 253u);
}

TEST(MemFile, ReadsStopAtTheEnd)
{
    CMemFile f;
    f.Write("abcdef", 6);
    char buf[8] = {};
    f.Seek(4, CMemFile::begin);
    EXPECT_EQ(f.Read(buf, 8), 2u);  // across the end: what is left
    EXPECT_EQ(std::string(buf, 2), "ef");
    EXPECT_EQ(f.Read(buf, 8), 0u);  // at the end
    f.Seek(100, CMemFile::begin);
    EXPECT_EQ(f.Read(buf, 1), 0u);  // past the end
    EXPECT_EQ(f.Read(buf, 0), 0u);
}

TEST(MemFile, AttachedBufferWithoutGrowthCannotBeWrittenBeyondIt)
{
    CMemFile f(std::vector<uint8_t>{1, 2, 3, 4}, 0);
    EXPECT_EQ(f.GetLength(), 4u);
    f.Write("ab", 2);  // inside the buffer
    EXPECT_THROW(f.Write("abc", 3), CMemoryException);
    EXPECT_EQ(f.GetLength(), 4u);
}

TEST(MemFile, TypedValuesAreLittleEndianAndCheckedOnRead)
{
    CMemFile f;
    f.WriteInt32(-2);
    f.WriteUInt16(0x1234);
    f.WriteDouble(1.5);
    ASSERT_EQ(f.GetLength(), 14u);
    EXPECT_EQ(f.Data()[0], 0xFE);
    EXPECT_EQ(f.Data()[4], 0x34);
    f.SeekToBegin();
    int32_t i = 0;
    uint16_t w = 0;
    double d = 0;
    EXPECT_TRUE(f.ReadInt32(i) && f.ReadUInt16(w) && f.ReadDouble(d));
    EXPECT_EQ(i, -2);
    EXPECT_EQ(w, 0x1234);
    EXPECT_EQ(d, 1.5);
    EXPECT_FALSE(f.Failed());
    EXPECT_FALSE(f.ReadInt32(i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(f.Failed());
}

TEST(MemFile, CountsBeyondTheBytesLeftAreRefused)
{
    CMemFile f;
    for (int k = 0; k < 10; ++k)
        f.WriteDouble(k);
    f.SeekToBegin();
    EXPECT_TRUE(f.CheckCount(10, sizeof(double)));
    EXPECT_FALSE(f.Failed());
    EXPECT_FALSE(f.CheckCount(11, sizeof(double)));
    EXPECT_TRUE(f.Failed());
    f.ClearFailed();
    EXPECT_FALSE(f.CheckCount(-1, 1));
    EXPECT_FALSE(f.CheckCount(INT64_MAX, 8));
}

TEST(MemFile, DetachHandsOverTheContents)
{
    CMemFile f;
    f.Write("hello", 5);
    auto bytes = f.Detach();
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "hello");
    EXPECT_EQ(f.GetLength(), 0u);
}
