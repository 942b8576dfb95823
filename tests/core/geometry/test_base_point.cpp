/*
 * Checks how a drawing base point gets its defaults, how it is written to and read from a
 * versioned memory block, and how version texts are ordered. The input blocks are built by hand
 * from a version string and raw doubles, so reading is tested against a layout spelled out here
 * and not only against the class's own output. The length tolerance is shared state, so tests that
 * expect it as a default set it through a scope object first. Messages gathered by the test
 * reporter tell a refused version, which reports one, from a damaged block, which reports none.
 */
#include "core/geometry/CDrawingBasePoint.h"
#include "core/geometry/GeometryTolerances.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/StringTable.h"
#include "tests/core/geometry/GeometryTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Compared as a whole, so any change of wording in the reported message fails the test.
const char* const kNewerVersionText =
    "The file '' has an invalid format version, you need to get a newer version of ombrix to open it.";

using geometry_test::LengthToleranceScope;

// Puts nothing between the version and the doubles, so a caller can imitate an older or truncated
// record by leaving values out: {3, 4} after "v1.00" has no precision.
std::vector<uint8_t> Block(const std::string& version, std::initializer_list<double> values)
{
    CMioMemFile f;
    WriteStringToMemFile(f, version);
    for (double v : values)
        f.WriteDouble(v);
    return f.Detach();
}

}  // namespace

TEST(DrawingBasePoint, ConstructedAtTheOriginWithTheLengthTolerance)
{
    // Must come before the constructor, which takes its precision from the tolerance in force at
    // that moment.
    LengthToleranceScope tol(0.001);
    const CDrawingBasePoint bp;
    EXPECT_EQ(bp.m_point.x, 0.0);
    EXPECT_EQ(bp.m_point.y, 0.0);
    EXPECT_EQ(bp.m_point.tag1, -1);
    EXPECT_EQ(bp.m_precision, 0.001);
    std::string text;
    EXPECT_EQ(GetVersion101(text), "v1.01");
    EXPECT_EQ(text, "v1.01");
}

TEST(DrawingBasePoint, WritesTheVersionedBlock)
{
    CDrawingBasePoint bp;
    bp.m_point = CPoint2D(1.5, -2.0);
    bp.m_precision = 0.0001;
    CMioMemFile f;
    EXPECT_TRUE(bp.Write(f));
    // Fixes the order on disk: version, x, y, precision.
    EXPECT_EQ(std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength()), Block("v1.01", {1.5, -2.0, 0.0001}));

    f.SeekToBegin();
    CDrawingBasePoint back;
    // A marker in a field the block does not hold; it would be lost if Read replaced the whole
    // point.
    back.m_point.tag2 = 42;
    ASSERT_TRUE(back.Read(f));
    EXPECT_EQ(back.m_point.x, 1.5);
    EXPECT_EQ(back.m_point.y, -2.0);
    EXPECT_EQ(back.m_point.tag2, 42) << "only x and y are read";
    EXPECT_EQ(back.m_precision, 0.0001);
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(DrawingBasePoint, OlderBlocksRead)
{
    LengthToleranceScope tol(0.005);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        double precision;
    } cases[] = {
        {"v1.00 has no precision", Block("v1.00", {3, 4}), 0.005},
        {"v1.01 has one", Block("v1.01", {3, 4, 0.25}), 0.25},
        {"v0.99 reads as v1.00", Block("v0.99", {3, 4}), 0.005},
    };
    for (auto& c : cases) {
        CMioMemFile file(c.bytes, 0);
        CDrawingBasePoint bp;
        // No case expects 9.0, so a Read that left the old precision alone for a v1.00 block would
        // be noticed.
        bp.m_precision = 9.0;
        ASSERT_TRUE(bp.Read(file)) << c.name;
        EXPECT_EQ(bp.m_point.x, 3.0) << c.name;
        EXPECT_EQ(bp.m_point.y, 4.0) << c.name;
        EXPECT_EQ(bp.m_precision, c.precision) << c.name;
        EXPECT_EQ(file.GetPosition(), file.GetLength()) << c.name;
    }
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(DrawingBasePoint, NewerVersionIsRefusedWithMessage64033)
{
    for (const char* version : {"v1.02", "v2.00", "w"}) {
        TestReporter().messages.clear();
        // The data behind the version is complete, so only the version can cause the refusal.
        CMioMemFile f(Block(version, {3, 4, 0.25}), 0);
        CDrawingBasePoint bp;
        bp.m_point = CPoint2D(7, 8);
        bp.m_precision = 0.5;
        EXPECT_FALSE(bp.Read(f)) << version;
        EXPECT_EQ(bp.m_point.x, 7.0) << version;
        EXPECT_EQ(bp.m_point.y, 8.0) << version;
        EXPECT_EQ(bp.m_precision, 0.5) << version;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << version;
        EXPECT_EQ(TestReporter().messages[0].id, 64033);
        EXPECT_EQ(TestReporter().messages[0].id, IDS_INVALID_FORMAT_VERSION);
        EXPECT_EQ(TestReporter().messages[0].text, kNewerVersionText);
    }
}

TEST(DrawingBasePoint, BlocksCutShortFailAndChangeNothing)
{
    // The second case announces a string of 5 bytes but supplies only 2.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"version cut short", {5, 0, 0, 0, 'v', '1'}},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"v1.01 without precision", Block("v1.01", {3, 4})});
    all.push_back({"v1.00 without y", Block("v1.00", {3})});
    for (auto& c : all) {
        CMioMemFile f(c.bytes, 0);
        CDrawingBasePoint bp;
        bp.m_point = CPoint2D(7, 8);
        bp.m_precision = 0.5;
        EXPECT_FALSE(bp.Read(f)) << c.name;
        EXPECT_TRUE(f.Failed()) << c.name;
        // In "v1.01 without precision" x and y are readable, so the old 7 shows that nothing is
        // stored until the whole block has been read.
        EXPECT_EQ(bp.m_point.x, 7.0) << c.name;
        EXPECT_EQ(bp.m_precision, 0.5) << c.name;
    }
    EXPECT_TRUE(TestReporter().messages.empty()) << "a damaged block is no newer version";
}

TEST(RecordVersion, ComparesByteWise)
{
    EXPECT_TRUE(VersionIsNewer("v1.02", "v1.01"));
    // With an equal beginning the longer text counts as newer.
    EXPECT_TRUE(VersionIsNewer("v1.001", "v1.00"));
    EXPECT_FALSE(VersionIsNewer("v1.00", "v1.00"));
    EXPECT_FALSE(VersionIsNewer("", "v1.00"));
    EXPECT_FALSE(VersionIsNewer("V9.99", "v1.00")) << "upper case sorts first";
    EXPECT_TRUE(VersionIsNewer("\xC3\xA9", "v1.00")) << "bytes compare unsigned";
}
