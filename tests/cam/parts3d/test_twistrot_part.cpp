// TwistRot parts: the default part and its twist (levels, cuts, sections,
// mesh, checked by admesh), the profile and curve operations, and the part
// file (what unzip and crudini see, what comes back, and hostile archives).

#include "cam/parts3d/CTwistRotPart.h"
#include "cam/parts3d/TwistRotGeometry.h"

#include "core/model/drawing/CCadDrawing.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

namespace {

// Builds parts, generates them and compares their profiles, levels, sections and meshes with
// figures worked out by hand. A test sets params or curves first, then calls Generate, and only
// then reads the levels, sections, cuts and mesh; the curve-editing tests mostly read the curve
// straight after the edit. The usual yardstick is the untouched default part, a 16-sided prism
// about radius 100 and 200 high, whose volume DefaultVolume gives. Loops over cases build a new
// part each time, so no setting carries over from one case to the next. Angles are in radians
// throughout.
constexpr double kPi = std::numbers::pi;

// Each test's parts keep their working folders under its own home.
class TwistRotTest : public ::testing::Test {
protected:
    // Runs before the test body, so the temp folder is in place before the first part is
    // constructed.
    void SetUp() override { SetTempFolder(TestHome() / "Temp"); }
};

// Asks the shell whether a command exists; exit status 0 means found. The name goes into the
// command line as it stands, so pass a plain command name.
bool HaveTool(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Reads the first whole number after the colon that follows the label. Searching from the colon
// keeps digits in the label itself out of the result. A missing label or number gives -1, so a
// check against 0 fails instead of passing on a report that lacks the figure.
int AdmeshFigure(const std::string& report, const std::string& label)
{
    const std::size_t at = report.find(label);
    if (at == std::string::npos)
        return -1;
    const std::size_t digit = report.find_first_of("0123456789", report.find(':', at));
    return digit == std::string::npos ? -1 : std::stoi(report.substr(digit));
}

// Unlike AdmeshFigure this reads a decimal number, sign included; stod skips the blanks after the
// colon. A report with no volume gives -1, far from the volume expected.
double AdmeshVolume(const std::string& report)
{
    const std::size_t at = report.find("Volume");
    if (at == std::string::npos)
        return -1;
    return std::stod(report.substr(report.find(':', at) + 1));
}

// The volume of the regular 16-gon prism circumscribed about radius 100, 200 high.
double DefaultVolume()
{
    // A regular n-gon about a circle of radius r has the area n r² tan(pi / n). Here that is
    // 160000 x 0.19891, about 31826, and times the height 200 about 6.365 million.
    return 16 * 100.0 * 100.0 * std::tan(kPi / 16) * 200.0;
}

// Shoelace sum over x and y, with z ignored. The result is positive for a counterclockwise outline
// and negative for a clockwise one, so callers that don't know the direction take the absolute
// value. The modulo joins the last point to the first, so the outline need not repeat its first
// point.
double PolygonArea(const C3DPolyline& s)
{
    double area = 0;
    for (int i = 0; i < s.GetSize(); ++i) {
        const C3DPoint& a = *s[i];
        const C3DPoint& b = *s[(i + 1) % s.GetSize()];
        area += a.x * b.y - b.x * a.y;
    }
    return area / 2;
}

// A closed curve comes back with its first point repeated at the end: a 16-gon gives 17 entries.
twistrot::Points Vertices(const CCurve& c)
{
    return twistrot::FlatVertices(c);
}

}  // namespace

// --- the default part -------------------------------------------------------------------------

TEST_F(TwistRotTest, DefaultPartIsA16GonPrismOf400Levels)
{
    CTwistRotPart part;
    ASSERT_TRUE(part.Generate());
    // The line profile from (100, 0) to (100, 200).
    const auto w = Vertices(part.workingRevolutionCurves[0]);
    // Asserted, not merely expected, because the lines below index the points.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w[0].x, 100, 1e-9);
    EXPECT_NEAR(w[0].y, 0, 1e-9);
    EXPECT_NEAR(w[1].y, 200, 1e-9);
    ASSERT_EQ(part.GetLevelCount(), 400);
    ASSERT_EQ(part.m_sections.GetSize(), 400);
    EXPECT_EQ(part.GetCutCount(), 16);
    EXPECT_EQ(part.GetRealCutCount(), 16);
    EXPECT_NEAR(part.GetCutAngle(0), 0.0, 1e-12);
    // The sides touch the circle of radius 100, so the corners lie further out, at 100 / cos(11.25
    // degrees), about 101.96.
    const double corner = 100 / std::cos(kPi / 16);
    for (int level : {0, 199, 399}) {
        const C3DPolyline& s = *part.m_sections[level];
        ASSERT_EQ(s.GetSize(), 16);
        // The remainder brings the expected angle into the range of atan2. Corner 7 stays at 15 pi
        // / 16, while corner 8, at 17 pi / 16, becomes -15 pi / 16.
        for (int v = 0; v < 16; ++v) {
            EXPECT_NEAR(std::hypot(s[v]->x, s[v]->y), corner, 1e-9);
            // Corner v lies between cut v (at v x 22.5 degrees) and cut v + 1.
            EXPECT_NEAR(std::atan2(s[v]->y, s[v]->x), std::remainder((2 * v + 1) * kPi / 16, 2 * kPi), 1e-9);
            // The first and last levels lie on the two ends, so 400 levels have 399 gaps between
            // them; level 199 is at about 99.75, not at 99.5.
            EXPECT_NEAR(s[v]->z, 200.0 * level / 399, 1e-9);
        }
    }
    // Every cut track is at distance 100 from the axis at every level.
    for (int v = 0; v < part.m_cutTracks.GetSize(); ++v) {
        const C3DPolyline& track = *part.m_cutTracks[v];
        ASSERT_EQ(track.GetSize(), 400);
        // Here x is the distance from the axis and not a position in the section's plane: it is
        // 100 for each track, whichever way its cut faces.
        EXPECT_NEAR(track[0]->x, 100, 1e-9);
        EXPECT_NEAR(track[399]->x, 100, 1e-9);
    }
    ASSERT_EQ(part.m_mesh.solids.size(), 1u);
    CStlSolid& solid = *part.m_mesh.solids[0];
    // The sides give 399 x 2 x 16 = 12768 triangles and the two caps 32, one triangle for each
    // side at each end.
    EXPECT_EQ(solid.triangles.size(), 12800u);  // 399 x 2 x 16 sides, 2 x 16 caps
    solid.InvalidateCache();
    EXPECT_NEAR(solid.GetVolume(false), DefaultVolume(), DefaultVolume() * 1e-9);
    const CStlEdgeStatistics stats = solid.GetStatistics();
    EXPECT_EQ(stats.open, 0);
    EXPECT_EQ(stats.flipped, 0);
}

TEST_F(TwistRotTest, TheTwistTurnsTheSectionsAQuarterWithTheVolumeKept)
{
    CTwistRotPart part;
    // Bottom angle first, then top angle.
    part.params.twistAngle = {0.0, kPi / 2};
    ASSERT_TRUE(part.Generate());
    EXPECT_NEAR(part.GetBottomTwistAngle(), 0.0, 1e-12);
    EXPECT_NEAR(part.GetTopTwistAngle(), kPi / 2, 1e-12);
    const C3DPolyline& bottom = *part.m_sections[0];
    const C3DPolyline& top = *part.m_sections[399];
    for (int v = 0; v < 16; ++v) {
        const double a0 = std::atan2(bottom[v]->y, bottom[v]->x);
        const double a1 = std::atan2(top[v]->y, top[v]->x);
        // Corners are compared by index, so the twist must keep their order. The remainder removes
        // a full turn where atan2 wraps: corner 4 goes from 9 pi / 16 to -15 pi / 16, which leaves
        // -2 pi after the quarter turn is taken off, and so 0.
        EXPECT_NEAR(std::remainder(a1 - a0 - kPi / 2, 2 * kPi), 0.0, 1e-9);
    }
    EXPECT_NEAR(PolygonArea(top), PolygonArea(bottom), 1e-6);
    CStlSolid& solid = *part.m_mesh.solids[0];
    EXPECT_EQ(solid.triangles.size(), 12800u);
    solid.InvalidateCache();
    // The tolerance is wider than for the straight prism, because flat triangles only approximate
    // the twisted sides between two levels.
    EXPECT_NEAR(solid.GetVolume(false), DefaultVolume(), DefaultVolume() * 1e-3);
    EXPECT_EQ(solid.GetStatistics().open, 0);
}

TEST_F(TwistRotTest, LinearTwistOverFiveLevelsStepsByAnEighthOfPi)
{
    struct Case {
        int heightMode;
    };
    for (const Case c : {Case{0}, Case{1}}) {
        CTwistRotPart part;
        part.params.height = 200;
        part.params.levelStep = 40;  // 200 / 40 = 5 levels
        part.params.twistAngle = {0.0, kPi / 2};
        part.params.twistHeightMode = c.heightMode;
        ASSERT_TRUE(part.Generate());
        ASSERT_EQ(part.GetLevelCount(), 5);
        // Five levels have four gaps, so each step is (pi / 2) / 4 = pi / 8 and level 4 reaches pi
        // / 2. Dividing by the number of levels would stop the top short, at 2 pi / 5.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(part.GetTwistAngleAtLevel(i), i * kPi / 8, 1e-12) << c.heightMode << " level " << i;
        // The top level reaches the top angle in both modes.
        EXPECT_NEAR(part.GetTopTwistAngle(), kPi / 2, 1e-12);
    }
}

TEST_F(TwistRotTest, ExportedMeshIsClosedForAdmesh)
{
    if (!HaveTool("admesh"))
        GTEST_SKIP() << "admesh missing";
    struct Case {
        double topTwist;
        const char* name;
    };
    for (const Case c : {Case{0.0, "Part.stl"}, Case{kPi / 2, "Twisted.stl"}}) {
        CTwistRotPart part;
        part.params.twistAngle = {0.0, c.topTwist};
        ASSERT_TRUE(part.Generate());
        const std::filesystem::path path = TestHome() / c.name;
        ASSERT_TRUE(part.m_mesh.WriteBinary(path));
        // The path is quoted for the shell, and error output is merged in so that a failed check
        // prints whatever admesh said.
        const std::string report = CommandOutput("admesh '" + path.string() + "' 2>&1");
        EXPECT_EQ(AdmeshFigure(report, "Number of facets"), 12800) << report;
        // admesh repairs what it finds and counts the repairs, so zeros here mean the mesh needed
        // none.
        EXPECT_EQ(AdmeshFigure(report, "Edges fixed"), 0) << report;
        EXPECT_EQ(AdmeshFigure(report, "Facets removed"), 0) << report;
        EXPECT_EQ(AdmeshFigure(report, "Backwards edges"), 0) << report;
        EXPECT_NEAR(AdmeshVolume(report), DefaultVolume(), DefaultVolume() * 1e-3) << report;
    }
}

// --- levels and profiles ------------------------------------------------------------------------

TEST_F(TwistRotTest, LevelCountsFollowTheStep)
{
    struct Case {
        double step;
        int levels;
    };
    // The count is the height 200 divided by the step, held between 3 and 2500. A step of 0.5
    // gives 400 and 2.0 gives 100; 150 and 1000 would give fewer than 3 and are raised; 0.01 would
    // give 20000 and is cut to 2500.
    for (const Case c : {Case{0.5, 400}, Case{1000.0, 3}, Case{150.0, 3}, Case{0.01, 2500}, Case{2.0, 100}}) {
        CTwistRotPart part;
        part.params.levelStep = c.step;
        ASSERT_TRUE(part.Generate()) << c.step;
        EXPECT_EQ(part.GetLevelCount(), c.levels) << c.step;
    }
}

TEST_F(TwistRotTest, BottomCutoutShortensTheProfileFromBelow)
{
    CTwistRotPart part;
    // The revolution curve moves from 0..200 down to -20..180, and the working curve keeps only
    // the part from 0 up, which leaves 180.
    part.params.cutoutOffset[0] = 20;
    ASSERT_TRUE(part.Generate());
    const auto w = Vertices(part.workingRevolutionCurves[0]);
    ASSERT_EQ(w.size(), 2u);
    EXPECT_NEAR(w.front().y, 0, 1e-9);
    EXPECT_NEAR(w.back().y, 180, 1e-9);
    // The revolution curve itself moved down with it.
    const auto r = Vertices(part.revolutionCurves[0]);
    EXPECT_NEAR(r.front().y, -20, 1e-9);
    EXPECT_NEAR(r.back().y, 180, 1e-9);
}

TEST_F(TwistRotTest, GenerationFailures)
{
    struct Case {
        const char* what;
        void (*set)(CTwistRotPart&);
    };
    // Each case changes a part that would otherwise generate, so the refusal comes from that
    // change. The setters are plain function pointers, so these lambdas cannot capture anything.
    const Case cases[] = {
        {"revolution kind 2", [](CTwistRotPart& p) { p.params.revolutionKind[0] = 2; }},
        {"custom kind without a curve", [](CTwistRotPart& p) { p.params.revolutionKind[0] = 1; }},
        {"cutouts above the height",
         [](CTwistRotPart& p) {
             // 150 + 60 = 210, more than the default height of 200.
             p.params.cutoutOffset[0] = 150;
             p.params.cutoutOffset[1] = 60;
         }},
        {"a chord too short",
         [](CTwistRotPart& p) {
             // With equal distances at both ends the chord is as long as the height, 0.001.
             p.params.height = 0.001;
             p.params.axisDistance[0] = {100, 100};
         }},
    };
    for (const Case& c : cases) {
        CTwistRotPart part;
        c.set(part);
        EXPECT_FALSE(part.Generate()) << c.what;
    }
}

TEST_F(TwistRotTest, AConeToTheAxisHasNoTopCapAndNoEmptyTriangles)
{
    CTwistRotPart part;
    part.params.axisDistance[0] = {100, 0};
    part.params.minAxisDistInternal = 0;
    ASSERT_TRUE(part.Generate());
    CStlSolid& solid = *part.m_mesh.solids[0];
    // At the tip the corners of the section fall together, so a triangle with two corners there
    // would have no area. Such triangles must be left out, and the mesh must still close.
    for (const auto& t : solid.triangles)
        EXPECT_FALSE(t->HasCoincidentVertices());
    solid.InvalidateCache();
    // The cone of the circumscribed 16-gon: a third of the prism.
    EXPECT_NEAR(solid.GetVolume(false), DefaultVolume() / 3, DefaultVolume() / 3 * 2e-3);
    EXPECT_EQ(solid.GetStatistics().open, 0);
}

TEST_F(TwistRotTest, ACupHasOneUpwardBadConcavityFixedFlatAtTheRim)
{
    // Outer wall up to the rim at 100, inner wall down to the axis at 30.
    CCurve cup;
    twistrot::SetPolyline(cup, {CPoint2D(60, 0), CPoint2D(60, 100), CPoint2D(50, 100), CPoint2D(0, 30)});
    // The same cup both ways: without the fix the descending inner wall is reported, with it the
    // wall is replaced and nothing is left to report.
    for (const int fix : {0, 1}) {
        CTwistRotPart part;
        ASSERT_EQ(part.SetRevolutionCurve(cup), 1);
        part.params.revolutionKind[0] = 1;
        part.params.minAxisDistInternal = 0;
        part.params.levelStep = 2;
        part.params.fixConcavities = fix;
        ASSERT_TRUE(part.Generate()) << fix;
        const CPointList& bad = part.GetBadConcavities(0);
        if (fix == 0) {
            ASSERT_EQ(bad.GetSize(), 1);
            EXPECT_EQ(bad.GetAt(0)->flag, 0);  // upward
            // The tolerance is a little over the level step of 2, since a level need not fall
            // exactly on the rim.
            EXPECT_NEAR(bad.GetAt(0)->y, 100, 2.5);
        } else {
            EXPECT_EQ(bad.GetSize(), 0);
            const CPointList& levels = part.m_levels[0];
            // The inner wall is gone: the profile ends on the axis at the rim's height.
            EXPECT_NEAR(levels.GetLast()->x, 0, 1e-9);
            EXPECT_NEAR(levels.GetLast()->y, 100, 2.5);
            for (const auto& p : levels)
                EXPECT_GE(p->y, levels.GetAt(0)->y - 1e-9);
        }
    }
}

// --- curve editing -----------------------------------------------------------------------------

TEST_F(TwistRotTest, HexagonProfile)
{
    CTwistRotPart part;
    ASSERT_EQ(part.MakePolygonRevolutionCurve(6, 100, false), 1);
    const auto v = Vertices(part.revolutionCurves[0]);
    // Only the half right of the axis is kept, with both ends on the axis; 86.6025 is 100 x cos(30
    // degrees). The figures are rounded to four decimals, hence the tolerance of 1e-4.
    const std::vector<CPoint2D> expected = {CPoint2D(0, -100), CPoint2D(86.6025, -50), CPoint2D(86.6025, 50),
                                            CPoint2D(0, 100)};
    ASSERT_EQ(v.size(), expected.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
        EXPECT_NEAR(v[i].x, expected[i].x, 1e-4) << i;
        EXPECT_NEAR(v[i].y, expected[i].y, 1e-4) << i;
    }
    EXPECT_NEAR(part.params.originalCustomHeight, 200, 1e-9);
    // As a custom profile it generates a closed part.
    part.params.revolutionKind[0] = 1;
    ASSERT_TRUE(part.Generate());
    EXPECT_EQ(part.m_mesh.solids[0]->GetStatistics().open, 0);
}

TEST_F(TwistRotTest, ScaleTakesAbsoluteFactorsAndRefusesTinyOnes)
{
    struct Case {
        double k;
        int result;
        double top;
    };
    // The sign of a factor is dropped: -2 takes the top from 200 to 400 and x from 100 to 200,
    // just as 2 does. A refused factor returns 0 and leaves the curve as it was.
    for (const Case c : {Case{-2, 1, 400}, Case{2, 1, 400}, Case{0.0005, 0, 200}, Case{-0.0005, 0, 200}}) {
        CTwistRotPart part;
        twistrot::SetPolyline(part.revolutionCurves[0], {CPoint2D(100, 0), CPoint2D(100, 200)});
        EXPECT_EQ(part.ScaleRevolutionCurve(c.k, c.k), c.result) << c.k;
        const auto v = Vertices(part.revolutionCurves[0]);
        EXPECT_NEAR(v.back().y, c.top, 1e-9) << c.k;
        EXPECT_NEAR(v.back().x, c.top / 2, 1e-9) << c.k;
    }
}

TEST_F(TwistRotTest, SlantIsHeldTo80Degrees)
{
    for (const double degrees : {85.0, 80.0, 30.0}) {
        CTwistRotPart part;
        twistrot::SetPolyline(part.revolutionCurves[0], {CPoint2D(100, 0), CPoint2D(100, 200)});
        ASSERT_EQ(part.SlantRevolutionCurveVertically(degrees * kPi / 180), 1);
        const auto v = Vertices(part.revolutionCurves[0]);
        // 85 degrees is held to 80, so the bottom moves by 200 x tan(80 degrees), about 1134; 30
        // degrees is used as given and moves it by about 115.5.
        const double held = std::min(degrees, 80.0) * kPi / 180;
        // About the top: the bottom moves across by the height times the tangent.
        EXPECT_NEAR(std::fabs(v.front().x - v.back().x), 200 * std::tan(held), 1e-6) << degrees;
        EXPECT_NEAR(v.back().x, 100, 1e-9) << degrees;
    }
}

TEST_F(TwistRotTest, ARevolutionCurveLeftOfTheAxisIsMirrored)
{
    CTwistRotPart part;
    CCurve left;
    // Mirroring gives (80, 250) and (40, 50), and taking off the lowest y, 50, gives (80, 200) and
    // (40, 0). The order is then reversed so that the curve starts at the bottom.
    twistrot::SetPolyline(left, {CPoint2D(-80, 250), CPoint2D(-40, 50)});
    ASSERT_EQ(part.SetRevolutionCurve(left), 1);
    const auto v = Vertices(part.revolutionCurves[0]);
    ASSERT_EQ(v.size(), 2u);
    // Mirrored, moved down to 0, and running upwards.
    EXPECT_NEAR(v.front().x, 40, 1e-9);
    EXPECT_NEAR(v.front().y, 0, 1e-9);
    EXPECT_NEAR(v.back().x, 80, 1e-9);
    EXPECT_NEAR(v.back().y, 200, 1e-9);
    EXPECT_NEAR(part.params.originalCustomHeight, 200, 1e-9);
}

TEST_F(TwistRotTest, SectionAtHeightIsTheNearestLevel)
{
    CTwistRotPart part;
    ASSERT_TRUE(part.Generate());
    CCurve section;
    ASSERT_TRUE(part.GetSectionAtHeight(section, 0, true));
    EXPECT_TRUE(section.IsClosed());
    EXPECT_EQ(Vertices(section).size(), 17u);
    EXPECT_TRUE(part.GetSectionAtHeight(section, 200, true));
    // Levels are about 0.5 apart, so 202 and -1 both lie well beyond the nearest level and are
    // refused, while the end heights 0 and 200 are accepted.
    EXPECT_FALSE(part.GetSectionAtHeight(section, 202, true));
    EXPECT_FALSE(part.GetSectionAtHeight(section, -1, true));
}

TEST_F(TwistRotTest, SafePointIsAddedOnlyWithAnOffset)
{
    CTwistRotPart part;
    ASSERT_TRUE(part.Generate());
    C3DPointArray path;
    path.AddPoint(0, 0, 0);
    path.AddPoint(10, 0, 0);
    part.params.safeOffset[0] = 0;
    // A zero offset counts as success, although the path stays as it was.
    EXPECT_TRUE(part.AddSafePoint(0, path, 1, 1));
    EXPECT_EQ(path.GetSize(), 2);
    part.params.safeOffset[1] = 20;
    // The new point is measured from the path's last point: (10, 0) moved by 20 at 90 degrees
    // gives (10, 20).
    part.params.safeAngle[1] = kPi / 2;
    EXPECT_TRUE(part.AddSafePoint(1, path, 1, 1));
    ASSERT_EQ(path.GetSize(), 3);
    EXPECT_NEAR(path.back()->x, 10, 1e-9);
    EXPECT_NEAR(path.back()->y, 20, 1e-9);
    // The same offset and angle, applied to the top of the default profile: (100, 200) becomes
    // (100, 220).
    const CPoint2D safe = part.GetSafePoint(0, 1);
    EXPECT_NEAR(safe.x, 100, 1e-9);
    EXPECT_NEAR(safe.y, 220, 1e-9);
}

TEST_F(TwistRotTest, AnEllipticSectionIsCutOutsideItsEllipse)
{
    for (const int optimize : {0, 1}) {
        CTwistRotPart part;
        part.params.kxyAxes = 2;
        part.params.rotationsNumber = 12;
        part.params.optimizePosition = optimize;
        part.params.levelStep = 20;
        ASSERT_TRUE(part.Generate());
        const C3DPolyline& s = *part.m_sections[0];
        ASSERT_EQ(s.GetSize(), 12);
        for (int v = 0; v < 12; ++v) {
            // The ellipse has half axes of 100 along x and 50 along y. Dividing by them turns it
            // into the unit circle, so a sum of squares of at least 1 means on or outside the
            // ellipse.
            const double x = s[v]->x / 100, y = s[v]->y * 2 / 100;
            EXPECT_GE(x * x + y * y, 1 - 1e-9) << optimize << " corner " << v;
        }
        // Every cut line touches the ellipse: its cut point lies on it.
        for (int i = 0; i < part.m_cuts.GetSize(); ++i) {
            const double x = part.m_cuts[i]->x / 100, y = part.m_cuts[i]->y * 2 / 100;
            EXPECT_NEAR(x * x + y * y, 1, 1e-9);
        }
        EXPECT_EQ(part.m_mesh.solids[0]->GetStatistics().open, 0);
    }
}

TEST_F(TwistRotTest, ACustomSectionLosesItsReflexCorner)
{
    struct Case {
        int sizeMode;
        double half;  // half side of the real cut section
    };
    // Its real size (100 wide), or scaled to the part's largest diameter (200).
    for (const Case c : {Case{1, 50}, Case{0, 100}}) {
        CTwistRotPart part;
        // A square of side 100 with a notch at the middle of its top edge.
        twistrot::SetPolyline(part.rotationCurve, {CPoint2D(-50, -50), CPoint2D(50, -50), CPoint2D(50, 50),
                                                   CPoint2D(0, 20), CPoint2D(-50, 50), CPoint2D(-50, -50)});
        // A straight cut cannot reach into the notch at (0, 20), so the part is cut to the plain
        // square around it, with one cut for each of its four sides.
        part.params.rotationKind = 1;
        part.params.rotationSizeMode = c.sizeMode;
        // Set by hand because the curve was written straight into the part; it matches the
        // outline's width from -50 to 50.
        part.params.originalCustomWidth = 100;
        part.params.levelStep = 20;
        ASSERT_TRUE(part.Generate()) << c.sizeMode;
        EXPECT_EQ(part.GetCutCount(), 4);
        const auto section = Vertices(part.m_realCutSection);
        ASSERT_EQ(section.size(), 5u);  // closed: four corners and the first again
        for (const CPoint2D& p : section) {
            EXPECT_NEAR(std::fabs(p.x), c.half, 1e-9) << c.sizeMode;
            EXPECT_NEAR(std::fabs(p.y), c.half, 1e-9) << c.sizeMode;
        }
        // The default profile keeps the largest radius at every level.
        const C3DPolyline& s = *part.m_sections[0];
        ASSERT_EQ(s.GetSize(), 4);
        // The expected area is the square of the full side: 10000 at real size and 40000 when
        // scaled.
        EXPECT_NEAR(std::fabs(PolygonArea(s)), 4 * c.half * c.half, 1e-6) << c.sizeMode;
        EXPECT_EQ(part.m_mesh.solids[0]->GetStatistics().open, 0);
    }
}
