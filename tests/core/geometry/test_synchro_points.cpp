/*
 * Exercises the binary record of a synchro point array and the array's work on a path: evaluating,
 * projecting, sorting and copying points. Record tests write into a memory file, rewind it or cut
 * its bytes, and read it back. Path tests go through a small adapter over the path library that
 * can be told to fail at chosen parameters. A read that fails must leave the array's earlier
 * points in place.
 */
#include "core/geometry/CSynchroPoint.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "platform/base/CMioMemFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const char* const kNewerVersionText =
    "The file '' has an invalid format version, you need to get a newer version of ombrix to open it.";

// An entity's path on the path library, as the entity will give it.
class PathEntity : public ISynchroPointPath {
public:
    explicit PathEntity(PathObj* path) : m_path(path) {}
    ~PathEntity() override { path_free(m_path); }
    bool HasPath() const override { return m_path != nullptr; }
    bool EvalPointAtParam(int32_t segment, double param, double& x, double& y) const override
    {
        // The set compares doubles exactly, which works because the test inserts the same literal,
        // 0.5, that it stored as the point's parameter.
        if (failing.count(param) != 0)
            return false;
        PathPoint p{};
        if (!path_point_at_param(m_path, PathParam{param, segment}, &p))
            return false;
        x = p.x;
        y = p.y;
        return true;
    }
    void ProjectPoint(double x, double y, int32_t& segment, double& param) const override
    {
        PathParam t{};
        PathPoint foot{};
        if (path_project_point(m_path, PathPoint{x, y}, &t, &foot)) {
            segment = t.span;
            param = t.t;
        }
    }
    std::set<double> failing;  // parameters whose evaluation fails

private:
    PathObj* m_path;
};

std::vector<uint8_t> Bytes(const CMemFile& f)
{
    return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
}

}  // namespace

TEST(SynchroPoints, EmptyRecordIsThirteenBytesAndEachPointTwentyEight)
{
    CSynchroPointArray a;
    CMioMemFile f;
    ASSERT_TRUE(a.Write(&f));
    // A 4-byte little-endian length of 5, five characters without a terminator and a 4-byte count
    // of zero: 4 + 5 + 4 = 13 bytes.
    EXPECT_EQ(Bytes(f), (std::vector<uint8_t>{0x05, 0, 0, 0, 'v', '1', '.', '0', '0', 0, 0, 0, 0}));
    EXPECT_FALSE(a.Write(nullptr));
    EXPECT_FALSE(a.Read(nullptr));

    CSynchroPoint* p = a.AddNew();
    EXPECT_EQ(p->point.flag, 1);
    EXPECT_EQ(p->point.tag2, -1);
    p->point = CPoint2D(1.5, -2.5);
    p->segment = 3;
    p->param = 3.25;
    a.AddNew()->param = 0.5;
    CMioMemFile g;
    a.Write(&g);
    // x, y and param as doubles and segment as a 4-byte integer add up to 28 bytes, which leaves
    // no room for the point's flag and tags.
    EXPECT_EQ(g.GetLength(), 13u + 2 * 28u);

    CSynchroPointArray b;
    g.SeekToBegin();
    ASSERT_TRUE(b.Read(&g));
    ASSERT_EQ(b.GetSize(), 2);
    EXPECT_EQ(b.GetAt(0)->point.x, 1.5);
    EXPECT_EQ(b.GetAt(0)->point.y, -2.5);
    EXPECT_EQ(b.GetAt(0)->segment, 3);
    EXPECT_EQ(b.GetAt(0)->param, 3.25);
    EXPECT_EQ(b.GetAt(1)->param, 0.5);

    // An empty record empties the array.
    f.SeekToBegin();
    ASSERT_TRUE(b.Read(&f));
    EXPECT_EQ(b.GetSize(), 0);
}

TEST(SynchroPoints, NewerVersionIsRefusedAndOlderAccepted)
{
    CSynchroPointArray a;
    a.AddNew()->param = 7.0;
    for (const char* version : {"v1.01", "v2.00"}) {
        // The reporter is shared and keeps its messages, so without clearing it the second version
        // would find two of them.
        TestReporter().messages.clear();
        CMioMemFile f;
        WriteStringToMemFile(f, version);
        f.WriteInt32(0);
        f.SeekToBegin();
        EXPECT_FALSE(a.Read(&f)) << version;
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, 64033);
        EXPECT_EQ(TestReporter().messages[0].text, kNewerVersionText);
        // The refused record has a count of zero, so an array that still holds its point shows
        // that the version is checked before anything is replaced.
        ASSERT_EQ(a.GetSize(), 1);
        EXPECT_EQ(a.GetAt(0)->param, 7.0);
    }
    for (const char* version : {"v1.00", "v0.99"}) {
        CMioMemFile f;
        WriteStringToMemFile(f, version);
        f.WriteInt32(0);
        f.SeekToBegin();
        EXPECT_TRUE(a.Read(&f)) << version;
    }
}

TEST(SynchroPoints, RecordCutAtAnyByteReturnsFalseAndKeepsThePoints)
{
    CSynchroPointArray source;
    for (int i = 0; i < 3; ++i)
        source.AddNew()->param = i;
    CMioMemFile whole;
    source.Write(&whole);
    const std::vector<uint8_t> bytes = Bytes(whole);
    // Three points give 13 + 3 * 28 = 97 bytes, so the cuts run from an empty file to one lacking
    // just its last byte.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        CSynchroPointArray a;
        a.AddNew()->param = 42.0;
        CMioMemFile f(std::vector<uint8_t>(bytes.begin(), bytes.begin() + cut), 0);
        EXPECT_FALSE(a.Read(&f)) << cut;
        ASSERT_EQ(a.GetSize(), 1) << cut;
        EXPECT_EQ(a.GetAt(0)->param, 42.0);
    }
    // A count far beyond the bytes left, and a negative one.
    for (int32_t count : {1 << 30, -1}) {
        // 28 * 2^30 is 7 * 2^32, so a size worked out in 32 bits would wrap to 0 and seem to fit;
        // the 8 bytes that follow the count don't hold even one point.
        CMioMemFile f;
        WriteStringToMemFile(f, "v1.00");
        f.WriteInt32(count);
        f.WriteDouble(1.0);
        f.SeekToBegin();
        CSynchroPointArray a;
        a.AddNew();
        EXPECT_FALSE(a.Read(&f));
        EXPECT_EQ(a.GetSize(), 1);
    }
}

TEST(SynchroPoints, EvaluateProjectSortAndCopy)
{
    // Parameters run from 0 to 1 along this line of length 10, so 0.2 lies at x = 2 and 0.9 at x =
    // 9.
    PathEntity line(path_line_new(PathPoint{0, 0}, PathPoint{10, 0}));
    CSynchroPointArray a;
    for (double t : {0.2, 0.5, 0.9})
        a.AddNew()->param = t;
    line.failing.insert(0.5);
    EXPECT_FALSE(a.EvaluateAll(line));
    // The third point is still evaluated after the second fails.
    EXPECT_DOUBLE_EQ(a.GetAt(0)->point.x, 2.0);
    EXPECT_DOUBLE_EQ(a.GetAt(2)->point.x, 9.0);
    line.failing.clear();
    EXPECT_TRUE(a.EvaluateAll(line));
    EXPECT_TRUE(CSynchroPointArray().EvaluateAll(line));

    // Without a path nothing moves.
    PathEntity none(nullptr);
    a.GetAt(0)->point.x = 99;
    // EvaluateOn answers false without a path while ProjectOnto answers true, so true from the
    // latter doesn't mean that a projection took place.
    EXPECT_FALSE(a.GetAt(0)->EvaluateOn(none));
    EXPECT_EQ(a.GetAt(0)->point.x, 99);
    EXPECT_TRUE(a.GetAt(0)->ProjectOnto(none));

    // Projection takes the points' parameters, then orders them along the path.
    const double xs[] = {7, 1, 9.5, 3, 3, 0.5, 8};
    CSynchroPointArray b;
    for (double x : xs)
        b.AddNew()->point = CPoint2D(x, 1.0);
    EXPECT_TRUE(b.ProjectAll(line));
    // The two points at x = 3 get the same parameter, 0.3, so neighbours may be equal; x = 0.5
    // gives the smallest, 0.05.
    for (int i = 0; i + 1 < b.GetSize(); ++i)
        EXPECT_LE(b.GetAt(i)->param, b.GetAt(i + 1)->param);
    EXPECT_DOUBLE_EQ(b.GetAt(0)->param, 0.05);
    EXPECT_EQ(b.GetAt(0)->point.y, 1.0);  // the point itself stays

    // Copies carry every member of the point; an empty source empties.
    b.GetAt(0)->point.tag3 = 5;
    CSynchroPointArray c;
    c.CopyFrom(b);
    ASSERT_EQ(c.GetSize(), b.GetSize());
    EXPECT_EQ(c.GetAt(0)->point.tag3, 5);
    EXPECT_NE(c.GetAt(0), b.GetAt(0));
    c.CopyFrom(CSynchroPointArray());
    EXPECT_EQ(c.GetSize(), 0);
}
