// The advanced path settings record: built-in values, settings keys, the
// binary block of project files and the coordinate mapping of the writers.

#include "cam/hotwire/CAdvancedPathSettings.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/CMioMemFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// A record in which every member differs from its built-in value.
CAdvancedPathSettings Distinct()
{
    // Adding t keeps the two towers apart, so a mix-up of towers shows. 1/3 and 0.1 have no exact
    // binary form: they show whether a route keeps the bits or rounds, as the settings file does.
    CAdvancedPathSettings s;
    s.m_applyHomeIn = 1;
    s.m_applyHomeOut = 1;
    for (int t = 0; t < 2; ++t) {
        s.m_xHomeIn[t] = 1.125 + t;
        s.m_yHomeIn[t] = 2.25 + t;
        s.m_xHomeOut[t] = 3.5 + t;
        s.m_yHomeOut[t] = -4.75 - t;
        s.m_kx[t] = 1.0 / 3.0 + t;
        s.m_ky[t] = 0.1 + t;
        s.m_ox[t] = 5e-9 + t;
        s.m_oy[t] = -7.0625 + t;
    }
    return s;
}

// The saved block as raw bytes, for checks of the layout and for building damaged blocks.
std::vector<uint8_t> Bytes(const CAdvancedPathSettings& s)
{
    CMioMemFile f;
    EXPECT_EQ(s.Save(&f), 1);
    return f.Detach();
}

// A block whose version text (and its length word) is the one given, with
// the body of a saved record.
std::vector<uint8_t> BlockWithVersion(const std::string& version, const CAdvancedPathSettings& s)
{
    std::vector<uint8_t> saved = Bytes(s);
    CMioMemFile f;
    WriteStringToMemFile(f, version);
    // The first 9 bytes are the length word (4) and "v1.00" (5). They are left out because the new
    // version text has just been written in their place.
    f.Write(saved.data() + 9, saved.size() - 9);
    return f.Detach();
}

}  // namespace

// Scales of 1 and offsets of 0 make the built-in mapping leave coordinates as they are.
TEST(AdvancedPathSettings, WithoutStoredDefaultsHoldsTheBuiltInValues)
{
    CAdvancedPathSettings s;
    EXPECT_EQ(s.m_applyHomeIn, 0);
    EXPECT_EQ(s.m_applyHomeOut, 0);
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(s.m_xHomeIn[t], 0.0);
        EXPECT_EQ(s.m_yHomeIn[t], 0.0);
        EXPECT_EQ(s.m_xHomeOut[t], 0.0);
        EXPECT_EQ(s.m_yHomeOut[t], 0.0);
        EXPECT_EQ(s.m_kx[t], 1.0);
        EXPECT_EQ(s.m_ky[t], 1.0);
        EXPECT_EQ(s.m_ox[t], 0.0);
        EXPECT_EQ(s.m_oy[t], 0.0);
    }
}

TEST(AdvancedPathSettings, NewRecordsReadTheStoredDefaults)
{
    // The defaults are written before the record is made, because the constructor is what reads
    // them.
    IniFilePath store;
    std::filesystem::create_directories(store.GetPath().parent_path());
    store.IniWriteInt("AdvancedPathSettings_Default", "APPLY_HOME_OUT", 1);
    // One tower is stored and the other is not, so kx[1] must change while kx[0] stays at 1.0.
    store.IniWriteDouble("AdvancedPathSettings_Default", "kx1", 2.5);
    store.IniWriteDouble("AdvancedPathSettings_Default", "YHomeIn0", -3.0);
    CAdvancedPathSettings s;
    EXPECT_EQ(s.m_applyHomeOut, 1);
    EXPECT_EQ(s.m_applyHomeIn, 0);
    EXPECT_EQ(s.m_kx[1], 2.5);
    EXPECT_EQ(s.m_kx[0], 1.0);
    EXPECT_EQ(s.m_yHomeIn[0], -3.0);
}

TEST(AdvancedPathSettings, SettingsKeysRoundTripAndMissingKeysKeepValues)
{
    const CAdvancedPathSettings written = Distinct();
    IniFilePath store(TestHome() / "s.ini");
    // With an empty section name the keys land in "AdvancedPathSettings", where the checks below
    // look for them.
    written.WriteSettings(store, "");
    // Keys of both towers, written as the settings file keeps reals.
    const char* keys[] = {"XHomeIn0",  "XHomeIn1",  "YHomeIn0", "YHomeIn1", "XHomeOut0", "XHomeOut1",
                          "YHomeOut0", "YHomeOut1", "kx0",      "kx1",      "ky0",       "ky1",
                          "ox0",       "ox1",       "oy0",      "oy1"};
    for (const char* key : keys)
        EXPECT_NE(store.IniReadString("AdvancedPathSettings", key, "missing"), "missing") << key;
    // Reals are kept to eight decimals, so 1/3 comes back slightly changed and is compared within
    // 1e-8 below. Values such as 1.125 + 1 = 2.125 fit in eight decimals and must return exactly.
    EXPECT_EQ(store.IniReadString("AdvancedPathSettings", "kx0", ""), "0.33333333");

    CAdvancedPathSettings read;
    read.ReadSettings(store, "");
    EXPECT_EQ(read.m_applyHomeIn, 1);
    EXPECT_EQ(read.m_xHomeIn[1], 2.125);
    EXPECT_EQ(read.m_yHomeOut[1], -5.75);
    EXPECT_NEAR(read.m_kx[0], 1.0 / 3.0, 1e-8);

    // A section without the keys leaves the record as it is.
    CAdvancedPathSettings kept = Distinct();
    // The record starts from values that are not built in; a read that reset missing keys would
    // therefore be noticed.
    kept.ReadSettings(store, "OtherSection");
    EXPECT_TRUE(kept == Distinct());
}

TEST(AdvancedPathSettings, SaveWritesThe145ByteBlockGroupedByTower)
{
    CAdvancedPathSettings s;
    // Reset puts the built-in values back, so the bytes do not depend on stored defaults; the kx
    // of 1.0 checked at the end comes from here.
    s.Reset();
    s.m_applyHomeIn = 1;
    s.m_xHomeIn[0] = 7.0;
    s.m_oy[1] = -2.0;
    const std::vector<uint8_t> b = Bytes(s);
    // 4 bytes of length, 5 of version text, two 4-byte flags and 2 x 8 reals of 8 bytes: 9 + 8 +
    // 128 = 145.
    ASSERT_EQ(b.size(), 145u);
    const uint8_t head[] = {0x05, 0, 0, 0, 'v', '1', '.', '0', '0'};
    EXPECT_EQ(std::memcmp(b.data(), head, sizeof head), 0);
    int32_t in = 0, out = 0;
    std::memcpy(&in, b.data() + 9, 4);
    std::memcpy(&out, b.data() + 13, 4);
    EXPECT_EQ(in, 1);
    EXPECT_EQ(out, 0);
    double d = 0;
    std::memcpy(&d, b.data() + 17, 8);  // tower 0 home-in X
    EXPECT_EQ(d, 7.0);
    // Each tower takes 64 bytes, with oy as its eighth real, so this one starts at 17 + 64 + 56 =
    // 137 and fills the last 8 bytes.
    std::memcpy(&d, b.data() + 17 + 64 + 7 * 8, 8);  // tower 1 oy
    EXPECT_EQ(d, -2.0);
    std::memcpy(&d, b.data() + 17 + 4 * 8, 8);  // tower 0 kx
    EXPECT_EQ(d, 1.0);
}

TEST(AdvancedPathSettings, SaveThenLoadIsBitExact)
{
    const CAdvancedPathSettings s = Distinct();
    CMioMemFile f(Bytes(s), 0);
    CAdvancedPathSettings read;
    read.Reset();
    ASSERT_EQ(read.Load(&f), 1);
    EXPECT_TRUE(read == s);
    // Comparing bytes as well does not rely on operator==, which could overlook a member.
    EXPECT_EQ(Bytes(read), Bytes(s));
    // Load must stop exactly at the end of its block, since project files may hold other data
    // after it.
    EXPECT_EQ(f.BytesLeft(), 0u);
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(AdvancedPathSettings, LoadRefusesAnythingButAWholeV100Block)
{
    const CAdvancedPathSettings source = Distinct();
    const std::vector<uint8_t> good = Bytes(source);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases = {
        {"newer version", BlockWithVersion("v1.01", source)},
        {"older version", BlockWithVersion("v0.99", source)},
        {"longer text", BlockWithVersion("v1.000", source)},
        {"100 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"144 bytes", std::vector<uint8_t>(good.begin(), good.begin() + 144)},
        {"empty", {}},
        {"huge length word",
         [&] {
             std::vector<uint8_t> b = good;
             // The length word is little-endian, so its top byte turns 5 into 0x7f000005, far more
             // than the block holds.
             b[3] = 0x7f;
             return b;
         }()},
    };
    for (const Case& c : cases) {
        // The reporter outlives a single case; without clearing, the count of one message below
        // would include earlier ones.
        TestReporter().messages.clear();
        CMioMemFile f(c.bytes, 0);
        CAdvancedPathSettings s;
        s.Reset();
        // A refused load must leave the record untouched, even with 144 bytes, where just the last
        // byte of the last real is missing.
        const CAdvancedPathSettings before = s;
        EXPECT_EQ(s.Load(&f), 0) << c.name;
        EXPECT_TRUE(s == before) << c.name;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
        EXPECT_EQ(TestReporter().messages[0].id, 64033) << c.name;
    }
}

// A null file returns 0 without a message, unlike a damaged block, which also reports one.
TEST(AdvancedPathSettings, NullFilesDoNothing)
{
    CAdvancedPathSettings s;
    EXPECT_EQ(s.Save(nullptr), 0);
    EXPECT_EQ(s.Load(nullptr), 0);
    s.TransformCurves(nullptr, nullptr, 0);
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(AdvancedPathSettings, MapAppliesScaleOffsetAndUnit)
{
    CAdvancedPathSettings s;
    s.Reset();
    s.m_kx[1] = 2.0;
    s.m_ox[1] = 5.0;
    s.m_ky[0] = 3.0;
    s.m_oy[0] = -1.0;
    // The unit is program-wide, so it is put back at the end for the tests that follow. The EXPECT
    // checks do not leave the function when they fail, so that line is still reached.
    const int previous = GetUnitOfMeasure().GetCode();
    struct Case {
        int unit;
        double x1, y0;
    };
    // With code 0, 10 gives 10 * 2 + 5 = 25 and 10 * 3 - 1 = 29. With code 1 the value is divided
    // by 25.4 before scaling, so the offset counts in the output unit: x is about 5.787.
    for (const Case& c : {Case{0, 25.0, 29.0}, Case{1, 10.0 / 25.4 * 2.0 + 5.0, 10.0 / 25.4 * 3.0 - 1.0}}) {
        GetUnitOfMeasure().SetCode(c.unit);
        EXPECT_NEAR(s.MapX(10.0, 1), c.x1, 1e-12) << c.unit;
        EXPECT_NEAR(s.MapY(10.0, 0), c.y0, 1e-12) << c.unit;
        // Tower 0 has no scale or offset in x, so the unit conversion is all that remains.
        EXPECT_EQ(s.MapX(10.0, 0), GetUnitOfMeasure().FromMM(10.0)) << c.unit;
        // The millimetre forms never convert.
        EXPECT_EQ(s.MapXMM(10.0, 1), 25.0) << c.unit;
        EXPECT_EQ(s.MapYMM(10.0, 0), 29.0) << c.unit;
    }
    GetUnitOfMeasure().SetCode(previous);
}

TEST(AdvancedPathSettings, TransformCurvesScalesAboutTheOriginThenMoves)
{
    struct Case {
        const char* name;
        double kx, ky, ox, oy;
        CPoint2D start, end;  // of the transformed line (1,2)-(3,4)
    };
    // The small cases can tell a copy from a transform: a scale of 1.00000005 would move x = 3 by
    // 1.5e-7, and the offset is 1e-8, both above the 1e-9 allowed below. The last case fixes the
    // order: x = 1 gives 1 * 2 + 1 = 3, whereas moving first would give 4.
    const Case cases[] = {
        {"identity", 1, 1, 0, 0, {1, 2}, {3, 4}},
        {"scale below the tolerance is a copy", 1.00000005, 1, 0, 0, {1, 2}, {3, 4}},
        {"offset below the tolerance is no move", 1, 1, 1e-8, 0, {1, 2}, {3, 4}},
        {"scale", 2, 3, 0, 0, {2, 6}, {6, 12}},
        {"move", 1, 1, 3, -1, {4, 1}, {6, 3}},
        {"scale and move", 2, 1, 1, 1, {3, 3}, {7, 5}},
    };
    for (const Case& c : cases) {
        CQVKCurves source, destination;
        source.AddNewCurve(nullptr)->MakeSegment(CPoint2D(1, 2), CPoint2D(3, 4), CurveKind::Line);
        CAdvancedPathSettings s;
        s.Reset();
        // Tower 0 keeps its built-in values, so using the wrong tower would return the line
        // unchanged and fail the cases that scale or move.
        s.m_kx[1] = c.kx;
        s.m_ky[1] = c.ky;
        s.m_ox[1] = c.ox;
        s.m_oy[1] = c.oy;
        s.TransformCurves(&source, &destination, 1);
        // ASSERT ends the test here, because the lines below read curve 0.
        ASSERT_EQ(destination.GetSize(), 1) << c.name;
        CPoint2D a, b;
        ASSERT_TRUE(destination.GetAt(0)->GetEndPoint(0, a)) << c.name;
        ASSERT_TRUE(destination.GetAt(0)->GetEndPoint(1, b)) << c.name;
        EXPECT_NEAR(a.x, c.start.x, 1e-9) << c.name;
        EXPECT_NEAR(a.y, c.start.y, 1e-9) << c.name;
        EXPECT_NEAR(b.x, c.end.x, 1e-9) << c.name;
        EXPECT_NEAR(b.y, c.end.y, 1e-9) << c.name;
    }
}
