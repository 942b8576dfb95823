/*
 * Checks a file kept in memory: how its buffer grows, where reads stop, how typed values are
 * stored and who owns the bytes. Writes and reads share one position, so a test that reads back
 * what it wrote first seeks to the beginning. A failed typed read or count check raises the flag
 * behind Failed(), while a write that cannot be done throws CMemoryException.
 */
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
    // The growth step is 100 bytes: 3 bytes need one step and 3 + 250 = 253 bytes need three, so
    // the buffer is 300 while the length stays exact.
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
    // The position is 2 after the first write, so three more bytes would end at 5, one past the
    // buffer, and a growth step of 0 forbids enlarging it.
    EXPECT_THROW(f.Write("abc", 3), CMemoryException);
    EXPECT_EQ(f.GetLength(), 4u);
}

TEST(MemFile, TypedValuesAreLittleEndianAndCheckedOnRead)
{
    CMemFile f;
    f.WriteInt32(-2);
    f.WriteUInt16(0x1234);
    f.WriteDouble(1.5);
    // 4 + 2 + 8 bytes with no padding, so the 16-bit value starts at offset 4.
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
    // A failed read sets its target to 0; the -2 read before does not survive.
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
    // This count times this size does not fit in 64 bits, so the check must not rely on a wrapped
    // product.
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

TEST(MemFile, ViewReadsBytesItDoesNotOwnAndCannotBeWritten)
{
    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6};
    CMemFile f;
    f.AttachView(bytes.data(), bytes.size());
    EXPECT_EQ(f.GetLength(), 6u);
    // The same address shows that the view makes no copy, so the caller's bytes must outlive it.
    EXPECT_EQ(f.Data(), bytes.data());
    int32_t v = 0;
    ASSERT_TRUE(f.ReadInt32(v));
    EXPECT_EQ(v, 0x04030201);
    EXPECT_FALSE(f.ReadInt32(v));  // two bytes left
    EXPECT_TRUE(f.Failed());
    f.SeekToBegin();
    EXPECT_THROW(f.Write("x", 1), CMemoryException);
    EXPECT_EQ(bytes[0], 1);
    // A plain file hands nothing back; a detached view is a copy.
    f.ReleaseBefore(4);
    f.SeekToBegin();
    uint8_t first = 0;
    EXPECT_EQ(f.Read(&first, 1), 1u);
    EXPECT_EQ(f.Detach(), bytes);
    EXPECT_EQ(f.GetLength(), 0u);
}

namespace {
// A view that hands back what lies before the position, as a file over
// memory of its own does.
class HandingBackFile : public CMemFile {
public:
    // Only the limit moves; the vector keeps its bytes, so a refused read comes from the file's
    // own check.
    void ReleaseBefore(uint64_t position) override { SetReleasedBelow(position); }
};
}  // namespace

TEST(MemFile, ReadsOfHandedBackBytesFailInsteadOfReadingThem)
{
    const std::vector<uint8_t> bytes{1, 2, 3, 4, 5, 6, 7, 8};
    HandingBackFile f;
    f.AttachView(bytes.data(), bytes.size());
    f.Seek(4, CMemFile::begin);
    f.ReleaseBefore(4);
    uint8_t b = 0;
    ASSERT_TRUE(f.ReadUInt8(b));
    EXPECT_EQ(b, 5);
    f.Seek(2, CMemFile::begin);
    EXPECT_FALSE(f.ReadUInt8(b));
    EXPECT_TRUE(f.Failed());
    EXPECT_EQ(f.BytesLeft(), 0u);
    // Attaching anew forgets what was handed back.
    f.Attach(std::vector<uint8_t>{9}, 0);
    // Offset 0 lies below the old limit of 4, so this read works only because the limit was
    // dropped.
    ASSERT_TRUE(f.ReadUInt8(b));
    EXPECT_EQ(b, 9);
}
