// TwistRot parts: the passes that keep sections, profiles and quadrants
// cuttable (section concavities, end bulges, resampling after a fix, level
// counts of the quadrants), the cut count of a rounded section shape, the
// section shape from a region or a quarter, and smoothing, filleting and
// chamfering of the generator curves.

#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/TwistRotGeometry.h"
#include "cam/parts3d/TwistRotMessages.h"

#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CRegion.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using twistrot::Points;

namespace {

// Sets the temp folder ahead of the test body, so parts built inside a test find it in place. The
// tests feed curves straight into a part, call Generate and then read its levels, cut count and
// mesh.
class TwistRotModelTest : public ::testing::Test {
protected:
    void SetUp() override { SetTempFolder(TestHome() / "Temp"); }
};

// The ring is filled without repeating its first point at the end. The height of 5 is a marker
// that lets the section test see whether z was touched.
void FillRing(C3DPolyline& s, const std::vector<CPoint2D>& points)
{
    for (const CPoint2D& p : points)
        s.AddPoint(p.x, p.y, 5.0);
}

// Returned by pointer, so a call written as *Polyline(...) has its curve just until the end of
// that full expression. Keep the pointer in a variable, as the region test does, when the curve is
// needed longer.
std::unique_ptr<CCurve> Polyline(const Points& points)
{
    auto c = std::make_unique<CCurve>();
    twistrot::SetPolyline(*c, points);
    return c;
}

bool HaveTool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// admesh's count of facets with an edge that has no neighbour, -1 when it
// does not report one.
int AdmeshDisconnected(const std::filesystem::path& stl)
{
    // The error stream is merged into the text, so the label is found whichever stream the tool
    // prints it on.
    const std::string report = CommandOutput("admesh --exact '" + stl.string() + "' 2>&1");
    const std::size_t at = report.find("Total disconnected facets");
    if (at == std::string::npos)
        return -1;
    // Takes the number after the first colon that follows the label; stoi skips leading blanks and
    // stops at the first character that is not a digit.
    return std::stoi(report.substr(report.find(':', at) + 1));
}

// Checks the mesh twice: by its own count of open edges, then by writing it as STL and asking
// admesh. Without admesh the first check stands alone. The name becomes a file name, so it must be
// valid as one and unique within a test. A failed ASSERT leaves this helper but not the calling
// test.
void ExpectClosedPart(CTwistRotPart& part, const std::string& name)
{
    ASSERT_EQ(part.m_mesh.solids.GetSize(), 1);
    EXPECT_EQ(part.m_mesh.solids[0]->GetStatistics().open, 0) << name;
    if (!HaveTool("admesh"))
        return;
    const std::filesystem::path path = TestHome() / (name + ".stl");
    ASSERT_TRUE(part.m_mesh.WriteBinary(path));
    // A report without the expected label yields -1, which fails here rather than passing as
    // closed.
    EXPECT_EQ(AdmeshDisconnected(path), 0) << name;
}

}  // namespace

// --- sections ----------------------------------------------------------------------------------

TEST_F(TwistRotModelTest, SectionConcavitiesAreFoundAndMergedAway)
{
    // A square whose upper side is pushed in at (0, 20). Fixing moves that corner up to (0, 50)
    // and keeps it as a fifth vertex on the straight side.
    const std::vector<CPoint2D> notched = {CPoint2D(-50, -50), CPoint2D(50, -50), CPoint2D(50, 50), CPoint2D(0, 20),
                                           CPoint2D(-50, 50)};
    struct Case {
        const char* name;
        std::vector<CPoint2D> ring;
        bool concave;
        std::vector<CPoint2D> fixed;  // empty: unchanged
    };
    // In the last case the ring turns counter-clockwise about the origin until the edge from (10,
    // -60) to (0, -50) turns back. Its midpoint is ((10 + 0) / 2, (-60 - 50) / 2) = (5, -55), and
    // both of its ends move there.
    const Case cases[] = {
        {"square", {CPoint2D(-50, -50), CPoint2D(50, -50), CPoint2D(50, 50), CPoint2D(-50, 50)}, false, {}},
        // The notch is pulled onto the chord of its neighbours: the square again.
        {"square with a notch",
         notched,
         true,
         {CPoint2D(-50, -50), CPoint2D(50, -50), CPoint2D(50, 50), CPoint2D(0, 50), CPoint2D(-50, 50)}},
        // Coincident corners (two cuts meeting at one point) are one corner, not a reversal.
        {"square with doubled corners",
         {CPoint2D(-50, -50), CPoint2D(50, -50), CPoint2D(50, -50), CPoint2D(50, 50), CPoint2D(-50, 50),
          CPoint2D(-50, -50)},
         false,
         {}},
        // An edge that runs back about the axis collapses to its midpoint; the
        // vertices keep their places in the ring.
        {"edge running back",
         {CPoint2D(50, 0), CPoint2D(0, 50), CPoint2D(-50, 0), CPoint2D(0, -50), CPoint2D(10, -60), CPoint2D(0, -50)},
         true,
         {CPoint2D(50, 0), CPoint2D(0, 50), CPoint2D(-50, 0), CPoint2D(0, -50), CPoint2D(5, -55), CPoint2D(5, -55)}},
    };
    CTwistRotPart part;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C3DPolyline s;
        FillRing(s, c.ring);
        EXPECT_EQ(part.SectionHasConcavity(s), c.concave);
        part.FixSectionConcavities(s);
        // An empty list stands for a ring that must pass through the fix unchanged.
        const std::vector<CPoint2D>& expected = c.fixed.empty() ? c.ring : c.fixed;
        // The fix moves vertices but neither drops nor adds them, so index i means the same corner
        // before and after. ASSERT is needed because the loop below indexes the expected list by
        // the ring's size.
        ASSERT_EQ(s.GetSize(), static_cast<int>(expected.size()));
        for (int i = 0; i < s.GetSize(); ++i) {
            EXPECT_NEAR(s[i]->x, expected[i].x, 1e-9) << i;
            EXPECT_NEAR(s[i]->y, expected[i].y, 1e-9) << i;
            // Compared exactly: the fix works in the plane and has no business with z.
            EXPECT_EQ(s[i]->z, 5.0) << i;
        }
        // One call has to be enough; the ring must then pass the same check that flagged it.
        EXPECT_FALSE(part.SectionHasConcavity(s));
    }
}

// --- profiles ----------------------------------------------------------------------------------

TEST_F(TwistRotModelTest, AnEndBulgeIsCutFlatAtTheEndHeight)
{
    // From (60, 20) the profile dips to (80, 0) and comes back through the
    // start's height at (100, 20) before it rises.
    const Points profile = {CPoint2D(60, 20), CPoint2D(80, 0), CPoint2D(100, 20), CPoint2D(100, 120), CPoint2D(0, 120)};
    // The same profile is generated without and with the fix, so the first round shows that the
    // dip really reaches the levels when nothing removes it.
    for (const int cut : {0, 1}) {
        CTwistRotPart part;
        ASSERT_EQ(part.SetRevolutionCurve(*Polyline(profile)), 1);
        part.params.revolutionKind[0] = 1;
        part.params.fixConcavities = cut;
        part.params.fixConcavitiesCutEnds = cut;
        part.params.minAxisDistInternal = 0;
        part.params.levelStep = 2;
        ASSERT_TRUE(part.Generate()) << cut;
        const CPointList& l = part.m_levels[0];
        // The list holds pointers, hence the comparison through them; the lowest level need not be
        // the first one.
        const double lowest =
            (*std::min_element(l.begin(), l.end(), [](const auto& a, const auto& b) { return a->y < b->y; }))->y;
        if (cut) {
            // Cut at the start's height, which then is the part's bottom.
            EXPECT_NEAR(lowest, l.GetAt(0)->y, 1e-9);
            // The dip from x = 60 down to 80 and up to 100 is replaced by one flat step: the first
            // level is at x = 60, the second at x = 100 and the same height.
            EXPECT_NEAR(l.GetAt(0)->x, 60, 1e-9);
            EXPECT_NEAR(l.GetAt(1)->x, 100, 1e-6);
            EXPECT_NEAR(l.GetAt(1)->y, l.GetAt(0)->y, 1e-9);
            // The profile ran from y = 0 to 120. Cut at y = 20, it is 120 - 20 = 100 high.
            EXPECT_NEAR(part.workingRevolutionCurves[0].GetExtents().Height(), 100, 1e-6);
        } else {
            // The dip lies 20 below the start. Asking for more than 10 leaves room for levels that
            // do not land exactly on its lowest point.
            EXPECT_LT(lowest, l.GetAt(0)->y - 10);
        }
        ExpectClosedPart(part, "bulge" + std::to_string(cut));
    }
}

TEST_F(TwistRotModelTest, ConcavitiesLeftByThePassesAreResampledAway)
{
    // More teeth, each turning inwards and down, than fixing passes.
    Points saw = {CPoint2D(50, 0)};
    // Tooth k goes out to (70, 10k + 8) and back to (55, 10k + 4). For k = 0 the profile drops
    // from height 8 to 4, then climbs to 18 at the next tip, so there are 60 places where it runs
    // downwards.
    for (int k = 0; k < 60; ++k) {
        saw.emplace_back(70, 10 * k + 8);
        saw.emplace_back(55, 10 * k + 4 + 10 * 0.0);
    }
    // The closing tip continues the pattern at 10 * 60 + 8, so the last tooth too has a rising
    // side after it.
    saw.emplace_back(70, 608);
    struct Case {
        int fix;
        bool flagged;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        CTwistRotPart part;
        ASSERT_EQ(part.SetRevolutionCurve(*Polyline(saw)), 1);
        part.params.revolutionKind[0] = 1;
        part.params.fixConcavities = c.fix;
        part.params.minAxisDistInternal = 0;
        part.params.levelStep = 1;
        ASSERT_TRUE(part.Generate()) << c.fix;
        // The flag tells that the part was altered by the fix; it must stay false when fixing is
        // switched off, however bad the profile is.
        EXPECT_EQ(part.ConcavitiesFixed(), c.flagged);
        if (c.fix) {
            EXPECT_EQ(part.GetBadConcavities(0).GetSize(), 0);
            // Resampled by height: the levels climb.
            const CPointList& l = part.m_levels[0];
            // Starts at 1 to compare each level with the one before; equal heights are allowed, a
            // step down is not.
            for (int i = 1; i < l.GetSize(); ++i)
                EXPECT_GE(l.GetAt(i)->y, l.GetAt(i - 1)->y - 1e-9) << i;
        } else {
            // Well over the number of places a clean profile would have: nearly all of the 60
            // teeth must still be reported, which shows that the input does test the fix.
            EXPECT_GT(part.GetBadConcavities(0).GetSize(), 50);
        }
    }
}

TEST_F(TwistRotModelTest, ResamplePointListSpacesHeightsEvenly)
{
    CPointList l;
    for (const CPoint2D& p : {CPoint2D(10, 0), CPoint2D(30, 10), CPoint2D(30, 40)})
        l.AddPoint(p.x, p.y);
    // Five points over a height of 40 lie 40 / (5 - 1) = 10 apart. The height of 10 falls on the
    // bend at x = 30, and from there up x stays 30.
    ASSERT_TRUE(CTwistRotPart::ResamplePointList(l, 5));
    ASSERT_EQ(l.GetSize(), 5);
    const double x[] = {10, 30, 30, 30, 30};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(l.GetAt(i)->y, 10.0 * i, 1e-9) << i;
        EXPECT_NEAR(l.GetAt(i)->x, x[i], 1e-9) << i;
    }
    CPointList one;
    one.AddPoint(1, 1);
    // A single point spans no height to divide, so the call is refused and the list is left as it
    // was.
    EXPECT_FALSE(CTwistRotPart::ResamplePointList(one, 5));
    EXPECT_EQ(one.GetSize(), 1);
}

TEST_F(TwistRotModelTest, MultiquadrantLevelsAgreeInCountAndHeight)
{
    struct Case {
        const char* name;
        bool custom1;    // quadrant 1 a hexagon profile
        double bulge2;   // quadrant 2's bulge
        bool symmetric;  // quadrants 2 and 3 copies of 0 and 1
    };
    const Case cases[] = {{"custom quadrant", true, 0, false},
                          {"bulged quadrant", false, 60, false},
                          {"custom with copies", true, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTwistRotPart part;
        part.params.enableMultiquadrant = 1;
        part.params.levelStep = 4;
        if (c.custom1) {
            // The polygon call fills the curve of the active quadrant, so quadrant 1 is made
            // active for it and quadrant 0 is put back afterwards. Without the switch the hexagon
            // would land in quadrant 0, the one the others are measured against.
            part.params.activeQuadrant = 1;
            ASSERT_EQ(part.MakePolygonRevolutionCurve(6, 100, true), 1);
            // Having a custom curve is not enough here: the kind selects it for this quadrant.
            part.params.revolutionKind[1] = 1;
            part.params.activeQuadrant = 0;
        }
        part.params.bulge[2] = c.bulge2;
        part.params.multiquadrant180Symmetry = c.symmetric;
        part.params.multiquadrant270Symmetry = c.symmetric;
        ASSERT_TRUE(part.Generate());
        const int n = part.m_levels[0].GetSize();
        // The default height of 200 divided by the level step of 4 gives 50 levels.
        EXPECT_EQ(n, 50);
        for (int q = 1; q < 4; ++q) {
            // Neighbouring quadrants can be joined level by level only if the counts agree.
            // ASSERT, because the loops below use the count of quadrant 0 as the index range for
            // the others.
            ASSERT_EQ(part.m_levels[q].GetSize(), n) << q;
            // Line and arc quadrants keep their own spacing; the custom ones
            // are resampled at the heights of the straight quadrant 0.
            if (part.params.revolutionKind[q] != 1)
                continue;
            for (int i = 0; i < n; ++i)
                EXPECT_NEAR(part.m_levels[q].GetAt(i)->y, part.m_levels[0].GetAt(i)->y, 1e-6) << q << " " << i;
        }
        if (c.symmetric)
            for (int i = 0; i < n; ++i) {
                // Exact equality, unlike the heights above: quadrant 2 is a copy of 0 and quadrant
                // 3 of 1, not a new calculation that might round differently.
                EXPECT_EQ(part.m_levels[2].GetAt(i)->x, part.m_levels[0].GetAt(i)->x);
                EXPECT_EQ(part.m_levels[3].GetAt(i)->x, part.m_levels[1].GetAt(i)->x);
            }
        ExpectClosedPart(part, c.name);
    }
}

TEST_F(TwistRotModelTest, ACustomProfileScaledToItsOwnHeightGivesThePartThatHeight)
{
    struct Case {
        int mode;       // 1: the part's height, 0: the height the profile was given
        double height;  // the part's height asked
        double expected;
    };
    // In both rounds the curve is 150 high when Generate runs. Mode 0 takes it back to the given
    // 100 and the 300 asked for gives way; mode 1 scales it by 300 / 150 = 2.
    for (const Case c : {Case{0, 300, 100}, Case{1, 300, 300}}) {
        CTwistRotPart part;
        CCurve profile;
        twistrot::SetPolyline(profile, {CPoint2D(50, 0), CPoint2D(70, 50), CPoint2D(50, 100)});
        ASSERT_EQ(part.SetRevolutionCurve(profile), 1);
        // As a height-scaled profile leaves it: 150 high, given as 100.
        CTwistRotPart::ScaleCurveXY(part.revolutionCurves[0], CPoint2D(0, 0), 1.0, 1.5);
        part.params.revolutionKind[0] = 1;
        part.params.revolutionHeightMode = c.mode;
        part.params.height = c.height;
        part.params.levelStep = 5;
        ASSERT_TRUE(part.Generate()) << c.mode;
        // Read from the part's own generator curve, not from the working copy: Generate rescales
        // the stored curve itself.
        EXPECT_NEAR(part.revolutionCurves[0].GetExtents().Height(), c.expected, 1e-9) << c.mode;
        // The part's height is written back to match. If it stayed at 300 in mode 0, it would
        // describe a part three times as high as its profile.
        EXPECT_NEAR(part.params.height, c.expected, 1e-9) << c.mode;
        // The section at the top is found at the part's height.
        CCurve top;
        // The top is the limit of the valid range, where a height slightly off the profile's end
        // would find no section.
        EXPECT_TRUE(part.GetSectionAtHeight(top, c.expected, true)) << c.mode;
    }
}

// --- the section shape -------------------------------------------------------------------------

TEST_F(TwistRotModelTest, ARoundedSectionIsCutWithAtMostTheMostCuts)
{
    struct Case {
        int most;
        bool rounded;
        int cuts;  // -1: at most `most`, at least 3
    };
    // The first two cases round the corners of a square of four sides; the third leaves them sharp
    // and allows fewer cuts than it has sides.
    for (const Case c : {Case{75, true, -1}, Case{8, true, -1}, Case{3, false, 4}}) {
        CTwistRotPart part;
        ASSERT_EQ(part.MakePolygonRotationCurve(4, 100, true), 1);
        if (c.rounded) {
            // Filleting has to come before Generate, which takes its cuts from the shape as it
            // then stands.
            ASSERT_EQ(part.FilletRotationCurve(25), 1);
        }
        part.params.rotationKind = 1;
        part.params.maxCutCount = c.most;
        part.params.optimizeCutTolerance = 0.1;
        part.params.levelStep = 20;
        ASSERT_TRUE(part.Generate()) << c.most;
        if (c.cuts > 0) {
            EXPECT_EQ(part.GetCutCount(), c.cuts);  // no arcs: the square's sides, whatever the most
        } else {
            EXPECT_LE(part.GetCutCount(), c.most);
            // With 75 cuts allowed, at least 12 must be used, so the arcs are really followed.
            // With 8 allowed, the count may fall to the four sides of the bare square.
            EXPECT_GE(part.GetCutCount(), c.most == 75 ? 12 : 4);
        }
        ExpectClosedPart(part, "rounded" + std::to_string(c.most));
    }
}

TEST_F(TwistRotModelTest, SectionShapeFromARegionDropsItsIslands)
{
    // Both outlines repeat their first point at the end, which is what closes them. The outer one
    // is 100 by 60 with its centre at (60, 40).
    const auto outline =
        Polyline({CPoint2D(10, 10), CPoint2D(110, 10), CPoint2D(110, 70), CPoint2D(10, 70), CPoint2D(10, 10)});
    const auto hole =
        Polyline({CPoint2D(40, 30), CPoint2D(60, 30), CPoint2D(60, 50), CPoint2D(40, 50), CPoint2D(40, 30)});
    for (const bool island : {false, true}) {
        // Cleared on each round, so the message looked for below belongs to this region alone.
        TestReporter().messages.clear();
        CCurve region;
        ASSERT_EQ(MakeRegion(region, *outline, true, false, false), 1);
        if (island) {
            ASSERT_EQ(AddIsland(region, *hole, true, false, false), 1);
        }
        CTwistRotPart part;
        ASSERT_EQ(part.SetRotationCurve(region), 1);
        const bool told = std::any_of(TestReporter().messages.begin(), TestReporter().messages.end(),
                                      [](const ReportedMessage& m) { return m.id == twistrot_msg::kIslandsDropped; });
        // The user is told when an island is dropped, and not bothered when there was none.
        EXPECT_EQ(told, island);
        const CRect2D box = part.rotationCurve.GetExtents();
        // The shape is moved so that its centre lies on the axis: x from 10..110 to -50..50, y
        // from 10..70 to -30..30.
        EXPECT_NEAR(box.left, -50, 1e-9);
        EXPECT_NEAR(box.right, 50, 1e-9);
        EXPECT_NEAR(box.bottom, -30, 1e-9);
        EXPECT_NEAR(box.top, 30, 1e-9);
        // Four corners and the repeated first one; vertices of the island would raise the count.
        EXPECT_EQ(twistrot::FlatVertices(part.rotationCurve).size(), 5u);
        EXPECT_NEAR(part.params.originalCustomWidth, 100, 1e-9);
    }
    // Open or flat shapes are refused.
    CTwistRotPart part;
    // The first shape ends away from its start. The second does close, but its points lie on one
    // line and enclose no area.
    EXPECT_EQ(part.SetRotationCurve(*Polyline({CPoint2D(0, 0), CPoint2D(10, 0), CPoint2D(10, 10)})), 0);
    EXPECT_EQ(part.SetRotationCurve(*Polyline({CPoint2D(0, 0), CPoint2D(10, 0), CPoint2D(20, 0), CPoint2D(0, 0)})), 0);
}

TEST_F(TwistRotModelTest, SectionShapeFromAQuarterInEveryDirection)
{
    struct Case {
        const char* name;
        Points quarter;
        bool accepted;
    };
    // The accepted quarters each span 50 by 30 but differ in position and drawing direction, so
    // they must give the same shape. The flat one spans 50 by just 0.5, and the closed one has no
    // free ends to put on the axes.
    const Case cases[] = {
        {"left and up", {CPoint2D(150, 20), CPoint2D(100, 50)}, true},
        {"right and down", {CPoint2D(100, 50), CPoint2D(150, 20)}, true},
        {"right and up", {CPoint2D(-150, 20), CPoint2D(-100, 50)}, true},
        {"left and down", {CPoint2D(150, -20), CPoint2D(100, -50)}, true},
        {"too flat", {CPoint2D(150, 20), CPoint2D(100, 20.5)}, false},
        {"closed", {CPoint2D(0, 0), CPoint2D(50, 0), CPoint2D(0, 30), CPoint2D(0, 0)}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTwistRotPart part;
        ASSERT_EQ(part.SetRotationQuarterCurve(*Polyline(c.quarter)), c.accepted ? 1 : 0);
        if (!c.accepted) {
            // A refused quarter must leave no trace: the kind is not switched to custom and the
            // curve stays empty.
            EXPECT_EQ(part.params.rotationKind, 0);
            EXPECT_EQ(part.rotationCurve.GetKind(), 0);
            continue;
        }
        EXPECT_EQ(part.params.rotationKind, 1);
        // A diamond of half diagonals 50 and 30 about the axis.
        const Points ring = twistrot::FlatVertices(part.rotationCurve);
        // A diamond with half diagonals 50 and 30 has the area 2 * 50 * 30 = 3000. The sign is
        // dropped because it depends on the direction in which the ring runs.
        EXPECT_NEAR(std::fabs(twistrot::SignedArea(ring)), 2 * 50 * 30, 1e-6);
        const CRect2D box = part.rotationCurve.GetExtents();
        EXPECT_NEAR(box.right, 50, 1e-9);
        EXPECT_NEAR(box.top, 30, 1e-9);
        // The quarter for redrawing is the one given, on the axes.
        CCurve back;
        ASSERT_TRUE(part.GetRotationQuarterCurve(back));
        const Points q = twistrot::FlatVertices(back);
        // Must hold before front() and back() are used, which are undefined on an empty list.
        ASSERT_GE(q.size(), 2u);
        // It comes back running from the x axis at (50, 0) to the y axis at (0, 30), whichever way
        // the user drew it.
        EXPECT_NEAR(q.front().x, 50, 1e-9);
        EXPECT_NEAR(q.front().y, 0, 1e-9);
        EXPECT_NEAR(q.back().x, 0, 1e-9);
        EXPECT_NEAR(q.back().y, 30, 1e-9);
        part.params.levelStep = 20;
        ASSERT_TRUE(part.Generate());
        // Four straight sides, so four cuts.
        EXPECT_EQ(part.GetCutCount(), 4);
    }
    // A shape that misses the positive y axis gives no quarter.
    CTwistRotPart part;
    // This rectangle covers x from 10 to 50 and so does not meet the line x = 0, where a quarter
    // would have to end.
    twistrot::SetPolyline(part.rotationCurve, {CPoint2D(10, -10), CPoint2D(50, -10), CPoint2D(50, 10), CPoint2D(10, 10),
                                               CPoint2D(10, -10)});
    CCurve none;
    EXPECT_FALSE(part.GetRotationQuarterCurve(none));
}

// --- smoothing, filleting, chamfering ------------------------------------------------------------

TEST_F(TwistRotModelTest, SmoothFilletAndChamferOfTheGeneratorCurves)
{
    // Three vertices with a single corner at (100, 100). Rounding or cutting it turns two segments
    // into three; the square's four corners turn four sides into eight segments.
    const Points bent = {CPoint2D(100, 0), CPoint2D(100, 100), CPoint2D(50, 200)};
    const Points square = {CPoint2D(-50, -50), CPoint2D(50, -50), CPoint2D(50, 50), CPoint2D(-50, 50),
                           CPoint2D(-50, -50)};
    enum class Op { Smooth, Fillet, Chamfer };
    struct Case {
        const char* name;
        int curve;  // generator curve index: 0 revolution, 4 rotation, 5 twist, 6 axis 0
        Points start;
        Op op;
        int result;
        int segments;  // of the result; -1: more than the start's vertices
    };
    const Case cases[] = {
        {"revolution smooth", 0, bent, Op::Smooth, 1, -1},
        {"revolution fillet", 0, bent, Op::Fillet, 1, 3},
        {"revolution chamfer", 0, bent, Op::Chamfer, 1, 3},
        {"rotation fillet closes", 4, square, Op::Fillet, 1, 8},
        {"rotation chamfer closes", 4, square, Op::Chamfer, 1, 8},
        {"twist smooth", 5, bent, Op::Smooth, 1, -1},
        {"axis chamfer", 6, bent, Op::Chamfer, 1, 3},
        {"two vertices not smoothed", 5, {CPoint2D(0, 0), CPoint2D(10, 100)}, Op::Smooth, 0, 1},
        {"a straight line has no corner", 6, {CPoint2D(0, 0), CPoint2D(0, 100)}, Op::Fillet, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTwistRotPart part;
        // Written straight into the generator curve, past the setters that would centre or check
        // it, so the coordinates below are still those of the table.
        twistrot::SetPolyline(part.GeneratorCurve(c.curve), c.start);
        // Neither of the expected results, so an operation that was not run cannot pass.
        int r = -1;
        switch (c.op) {
        case Op::Smooth:
            // Of the indices in the table, what remains for the last branch is 6, the first axis
            // curve; a new case with another index needs its own branch here and in the two below.
            r = c.curve == 0   ? part.SmoothRevolutionCurve()
                : c.curve == 4 ? part.SmoothRotationCurve()
                : c.curve == 5 ? part.SmoothTwistCurve()
                               : part.SmoothAxisCurve(0);
            break;
        case Op::Fillet:
            r = c.curve == 0   ? part.FilletRevolutionCurve(10)
                : c.curve == 4 ? part.FilletRotationCurve(10)
                : c.curve == 5 ? part.FilletTwistCurve(10)
                               : part.FilletAxisCurve(0, 10);
            break;
        case Op::Chamfer:
            r = c.curve == 0   ? part.ChamferRevolutionCurve(10)
                : c.curve == 4 ? part.ChamferRotationCurve(10)
                : c.curve == 5 ? part.ChamferTwistCurve(10)
                               : part.ChamferAxisCurve(0, 10);
            break;
        }
        EXPECT_EQ(r, c.result);
        CCurve& curve = part.GeneratorCurve(c.curve);
        std::vector<CSegment> segments;
        ASSERT_TRUE(curve.GetSegments(segments, true));
        // For -1 the result needs more segments than the start's vertices plus two: more than 5
        // for the bent curve with its three vertices.
        if (c.segments > 0)
            EXPECT_EQ(static_cast<int>(segments.size()), c.segments);
        else
            EXPECT_GT(segments.size(), c.start.size() + 2);
        // The ends stay where they were.
        CPoint2D a, b;
        ASSERT_TRUE(curve.GetEndPoint(0, a) && curve.GetEndPoint(1, b));
        // Closed curves are left out: all four corners of the square are worked on, including the
        // one where the ring starts, so that point is no longer on the curve.
        if (c.start.front().x != c.start.back().x || c.start.front().y != c.start.back().y) {
            EXPECT_NEAR(a.x, c.start.front().x, 1e-6);
            EXPECT_NEAR(a.y, c.start.front().y, 1e-6);
            EXPECT_NEAR(b.x, c.start.back().x, 1e-6);
            EXPECT_NEAR(b.y, c.start.back().y, 1e-6);
        }
        if (c.op == Op::Chamfer && c.result == 1 && c.curve != 4) {
            // The corner at (100, 100) cut 10 along both sides.
            EXPECT_NEAR(segments[0].ey, 90, 1e-6);
            EXPECT_NEAR(segments[1].ex, 100 - 10 / std::sqrt(5.0), 1e-6);
        }
        if (c.op == Op::Fillet && c.result == 1) {
            // One arc for each corner: four on the ring, where the closing corner counts as well,
            // and one on the bent curve.
            const auto arcs = std::count_if(segments.begin(), segments.end(), [](const CSegment& s) { return s.arc; });
            EXPECT_EQ(arcs, c.curve == 4 ? 4 : 1);
        }
    }
    // A curve made only of an arc is not filleted.
    CTwistRotPart part;
    // A lone arc has no corner between two segments, so there is nothing to round and the result
    // is 0.
    ASSERT_TRUE(part.revolutionCurves[0].MakeArc3Points(CPoint2D(100, 0), CPoint2D(120, 100), CPoint2D(100, 200)));
    EXPECT_EQ(part.FilletRevolutionCurve(5), 0);
}
