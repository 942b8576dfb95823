// A circle or arc read from a record keeps the values it was read with: its
// path gives centre, radius and angles back only to a rounding step, so a
// record written from the path alone could move at every save and reload
// (far-out centres and angles of many turns never settle).

#include "core/geometry/path/curve/PathEval.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Centre x and y, radius, start and end angle as a circle record stores them,
// and its direction word.
struct Stored {
    double cx, cy, r, start, end;
    int32_t dir;
};

constexpr std::size_t kCircleBytes = 5 * sizeof(double) + sizeof(int32_t);

double Bits(uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

struct Case {
    const char* name;
    Stored values;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        // What fuzzing found: a centre near zero and 1.6e11, angles of many turns.
        {"found by fuzzing: angles of many turns far out",
         {Bits(0x003f800000000000), Bits(0x4242424242000000), Bits(0x4242424242424242), Bits(0x4242424242424242),
          Bits(0x424242427e424242), 66}},
        {"found by fuzzing: start equal to end",
         {Bits(0x003f800000000000), Bits(0x4242424242000000), Bits(0x4242424242424242), Bits(0x4242424242424242),
          Bits(0x4242424242424242), 83886146}},
        {"thirds and sevenths", {1.0 / 3.0, 2.0 / 7.0, 5.0 / 3.0, 0.1, 2.0, 1}},
        {"whole circle far out", {1e11 / 3.0, -7e10 / 9.0, 12345.6789 / 7.0, 0.0, kTwoPi, 1}},
        {"arc over angle 0 far out", {1.6e11 + 0.1, 3e10 / 7.0, 0.3, 5.9, 0.4, 1}},
        {"clockwise arc", {2.5, -1.5, 1.0 / 3.0, 3.0, 1.0, -1}},
        {"angles of a million turns", {0.0, 0.0, 1.0, 1e6 + 0.1, 1e6 + 2.0, 1}},
        {"small arc", {1e-3 / 3.0, 2e-3, 3e-6, 0.25, 1.25, 1}},
    };
    return cases;
}

std::vector<uint8_t> Record(const CCurve& c)
{
    CMioMemFile out;
    c.WriteToMemFile(out);
    return out.Detach();
}

// A circle record holding the values given: a circle's record with its
// geometry (the record's last bytes) replaced.
std::vector<uint8_t> RecordOf(const Stored& v)
{
    CCurve c(7);
    c.MakeCircle(1.0, 2.0, 3.0);
    std::vector<uint8_t> bytes = Record(c);
    uint8_t* at = bytes.data() + bytes.size() - kCircleBytes;
    for (double d : {v.cx, v.cy, v.r, v.start, v.end}) {
        std::memcpy(at, &d, sizeof d);
        at += sizeof d;
    }
    std::memcpy(at, &v.dir, sizeof v.dir);
    return bytes;
}

bool Read(CCurve& c, const std::vector<uint8_t>& bytes)
{
    CMioMemFile in(bytes, 0);
    return c.ReadFromMemFile(in, nullptr, false);
}

TEST(CircleValues, ARecordReadWritesTheValuesItWasReadWith)
{
    for (const Case& t : Cases()) {
        SCOPED_TRACE(t.name);
        const std::vector<uint8_t> stored = RecordOf(t.values);
        std::vector<uint8_t> previous = stored;
        for (int round = 1; round <= 4; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            CCurve c(1);
            ASSERT_TRUE(Read(c, previous));
            ASSERT_EQ(c.GetKind(), CurveKind::Circle);
            previous = Record(c);
            ASSERT_EQ(previous.size(), stored.size());
            EXPECT_EQ(std::memcmp(previous.data(), stored.data(), stored.size()), 0);
        }
        // A copy keeps them too.
        CCurve read(1);
        ASSERT_TRUE(Read(read, stored));
        CCurve copy(1);
        copy.Copy(read);
        copy.id = read.id;
        EXPECT_EQ(Record(copy), stored);
    }
}

// Once the path changes, what is stored is the path: the values read no
// longer describe it.
TEST(CircleValues, AChangedPathIsStoredAsThePathIs)
{
    struct Change {
        const char* name;
        void (*apply)(CCurve&);
    };
    const Change changes[] = {
        {"moved", [](CCurve& c) { c.MoveCurve(10.0, -5.0); }},
        {"made again", [](CCurve& c) { c.SetArcPath(4.0, 5.0, 6.0, 0.5, 1.5, 1); }},
        {"made a whole circle", [](CCurve& c) { c.MakeCircle(-1.0 / 3.0, 0.25, 2.0); }},
    };
    const Stored values{1.0 / 3.0, 2.0 / 7.0, 5.0 / 3.0, 0.1, 2.0, 1};
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        CCurve c(1);
        ASSERT_TRUE(Read(c, RecordOf(values)));
        change.apply(c);
        PathPoint centre{};
        double r = 0.0;
        ASSERT_TRUE(path_arc_data(c.GetPath(1), &centre, &r, nullptr, nullptr, nullptr));
        const std::vector<uint8_t> bytes = Record(c);
        double written[3];
        std::memcpy(written, bytes.data() + bytes.size() - kCircleBytes, sizeof written);
        EXPECT_EQ(written[0], centre.x);
        EXPECT_EQ(written[1], centre.y);
        EXPECT_EQ(written[2], r);
        EXPECT_NE(written[0], values.cx);
    }
}

// A drawing of far-out circles and arcs saved, reopened and saved again is
// the same file, byte for byte.
TEST(CircleValues, DrawingFileSavedAgainIsTheSameFile)
{
    SetTempFolder(TestHome() / "Temp");
    const auto clock = [] { return int32_t{1700000000}; };
    CCadDrawing d;
    d.clock = clock;
    d.created = clock();
    d.Attach("", nullptr);
    for (const Case& t : Cases()) {
        CCurve* c = d.curves->AddNewCurve(nullptr);
        const int32_t id = c->id;
        ASSERT_TRUE(Read(*c, RecordOf(t.values)));
        c->id = id;
    }
    d.curves->AddNewCurve(nullptr)->MakeCircle(1.6e11 / 3.0, -1.6e11 / 7.0, 1e5 / 3.0);
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        const auto first = TestHome() / (compressed ? "circles-z.vk1" : "circles.vk1");
        const auto second = TestHome() / (compressed ? "circles-z-again.vk1" : "circles-again.vk1");
        ASSERT_TRUE(d.SaveFile(first.string(), compressed));
        CCadDrawing r;
        r.clock = clock;
        r.Attach("", nullptr);
        ASSERT_EQ(r.ReadFile(first.string(), false), 1);
        ASSERT_EQ(r.curves->GetSize(), d.curves->GetSize());
        r.created = d.created;
        ASSERT_TRUE(r.SaveFile(second.string(), compressed));
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(ReadWholeFile(first, a));
        ASSERT_TRUE(ReadWholeFile(second, b));
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size()), 0);
    }
}

}  // namespace
