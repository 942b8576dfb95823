// The sum of polylines on a generator curve: waves and their half waves, the
// range ends kept in place, and ranges too small for a sum.

#include "cam/parts3d/PolylineSum.h"
#include "cam/parts3d/TwistRotGeometry.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// The cosine of 30 degrees, sqrt(3) / 2, to the full precision of a double, because the expected
// vertices are compared to 1e-9.
constexpr double kCos30 = 0.8660254037844387;

void VerticalLine(CCurve& c)
{
    // The line is 200 long, so the 201 samples used by the tests lie exactly 1 apart and fall on
    // whole heights, both ends included.
    twistrot::SetPolyline(c, {CPoint2D(100, 0), CPoint2D(100, 200)});
}

}  // namespace

TEST(PolylineSum, MultiFacetedHalfWaveHasItsFacets)
{
    WaveSettings s;
    s.shape = WaveShape::MultiFaceted;
    s.facets = 3;
    s.halfWaves = 1;
    s.heightFactor = 0.5;  // A = 50
    CCurve wave;
    BuildWavePolyline(s, wave);
    const auto v = twistrot::FlatVertices(wave);
    ASSERT_EQ(v.size(), 4u);
    const double a = 50;
    // The vertices lie on a half ellipse centred at (0, 50), with half axes 25 across and 50 up,
    // in three steps of 60 degrees from its lowest point. The second vertex is at -30 degrees: x =
    // 25 * cos 30 = 21.65 and y = 50 - 50 / 2 = 25.
    const CPoint2D expected[] = {CPoint2D(0, 0), CPoint2D(a / 2 * kCos30, 25), CPoint2D(a / 2 * kCos30, 75),
                                 CPoint2D(0, 100)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-9) << i;
    }
}

TEST(PolylineSum, WavesAlternateUnlessForcedPositive)
{
    struct Case {
        WaveShape shape;
        bool positive;
        bool invert;
        double secondPeak;  // x at height 150 (the second half wave's peak)
        double top;
    };
    // The second half wave normally goes to the negative side. Forcing it positive or inverting
    // the whole wave both bring it to +100, so the first half wave would be needed to tell those
    // two apart.
    const Case cases[] = {
        {WaveShape::Triangular, false, false, -100, 200},
        {WaveShape::Triangular, true, false, 100, 200},
        {WaveShape::Triangular, false, true, 100, 200},
        {WaveShape::Sinusoidal, false, false, -50, 200},
    };
    for (const Case& c : cases) {
        WaveSettings s;
        s.shape = c.shape;
        s.forcePositive = c.positive;
        s.invert = c.invert;
        s.halfWaves = 2;
        CCurve wave;
        BuildWavePolyline(s, wave);
        const auto v = twistrot::FlatVertices(wave);
        EXPECT_NEAR(v.back().y, c.top, 1e-9);
        // Heights up to 100 belong to the first half wave and are skipped. Magnitudes are compared
        // but the signed x is stored, so a peak on the wrong side fails.
        double peak = 0;
        for (const CPoint2D& p : v)
            if (p.y > 100 && std::fabs(p.x) > std::fabs(peak))
                peak = p.x;
        EXPECT_NEAR(peak, c.secondPeak, 0.01) << static_cast<int>(c.shape);
    }
    // Squared and forced positive: one step of width A / H over the whole height.
    WaveSettings s;
    s.shape = WaveShape::Squared;
    s.forcePositive = true;
    s.halfWaves = 4;
    CCurve wave;
    BuildWavePolyline(s, wave);
    const auto v = twistrot::FlatVertices(wave);
    // Four vertices are enough for a single step: start, out, up and back. Four half waves still
    // end at 100, while the two half waves above end at 200.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_NEAR(v[1].x, 25, 1e-9);
    EXPECT_NEAR(v[3].y, 100, 1e-9);
}

TEST(PolylineSum, SettingsBelowTheirLeastTakeIt)
{
    WaveSettings s;
    s.halfWaves = 0;
    s.heightFactor = 0.001;
    s.facets = 1;
    const WaveSettings c = CorrectedWaveSettings(s);
    EXPECT_EQ(c.halfWaves, 1);
    EXPECT_DOUBLE_EQ(c.heightFactor, 0.01);
    EXPECT_EQ(c.facets, 2);
    // The other two fields of s still hold their low values, since the correction returns a copy.
    // Only the height factor changes here, to show that a valid one passes through.
    s.heightFactor = 1;
    EXPECT_DOUBLE_EQ(CorrectedWaveSettings(s).heightFactor, 1);
}

TEST(PolylineSum, AWaveKeepsTheRangeEnds)
{
    CCurve curve;
    VerticalLine(curve);
    WaveSettings s;
    s.halfWaves = 2;
    CCurve wave;
    BuildWavePolyline(s, wave);
    const SumRange range = CorrectedRange(curve, {50, 150});
    ASSERT_TRUE(SumPolyline(curve, wave, 201, range));
    const auto v = twistrot::FlatVertices(curve);
    bool moved = false;
    for (const CPoint2D& p : v) {
        // The tolerance counts samples at 50 and 150 themselves as outside, so the range ends must
        // stay on the line. The flag then makes sure that a sum which does nothing cannot pass.
        if (p.y <= 50 + 1e-9 || p.y >= 150 - 1e-9)
            EXPECT_NEAR(p.x, 100, 1e-9) << p.y;
        else
            moved = moved || std::fabs(p.x - 100) > 1;
    }
    EXPECT_TRUE(moved);
    EXPECT_NEAR(v.front().y, 0, 1e-9);
    EXPECT_NEAR(v.back().y, 200, 1e-9);
    // Drawn downwards, the same wave gives the same sum.
    CCurve again, reversed;
    // The sum changes its curve in place, so the second run needs a fresh line.
    VerticalLine(again);
    auto w = twistrot::FlatVertices(wave);
    std::reverse(w.begin(), w.end());
    twistrot::SetPolyline(reversed, w);
    ASSERT_TRUE(SumPolyline(again, reversed, 201, range));
    const auto v2 = twistrot::FlatVertices(again);
    ASSERT_EQ(v2.size(), v.size());
    for (std::size_t i = 0; i < v.size(); ++i)
        EXPECT_NEAR(v2[i].x, v[i].x, 1e-9);
}

TEST(PolylineSum, ARangeOfTwoSamplesIsRefused)
{
    CCurve curve;
    VerticalLine(curve);
    CCurve wave;
    BuildWavePolyline(WaveSettings{}, wave);
    // The reporter is shared, so old messages are cleared before the count of one can be tied to
    // this call.
    TestReporter().messages.clear();
    EXPECT_FALSE(SumPolyline(curve, wave, 201, {100, 101}));  // samples at 100 and 101 only
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64769);
    EXPECT_EQ(twistrot::FlatVertices(curve).size(), 2u);  // unchanged
    TestReporter().messages.clear();
    // With samples 1 apart, 100 to 102 spans three of them and is still refused, whereas 100 to
    // 110 spans eleven and is accepted.
    EXPECT_FALSE(CheckSumRange(curve, {100, 102}, 201));
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_TRUE(CheckSumRange(curve, {100, 110}, 201));
}

TEST(PolylineSum, RangesAreHeldToTheCurve)
{
    CCurve curve;
    VerticalLine(curve);
    // The ends come in swapped and beyond the curve: 250 is held to 200, -20 to 0, and the smaller
    // becomes the bottom.
    const SumRange r = CorrectedRange(curve, {250, -20});
    EXPECT_DOUBLE_EQ(r.bottom, 0);
    EXPECT_DOUBLE_EQ(r.top, 200);
    const SumRange s = CorrectedRange(curve, {150, 50});
    EXPECT_DOUBLE_EQ(s.bottom, 50);
    EXPECT_DOUBLE_EQ(s.top, 150);
}
