/*
 * Checks leaders: a line through given points that may carry text lines or a tolerance frame at
 * its last point. A test makes the leader with one of three makers, usually calls Build to lay the
 * annotation out, and then reads the generated curves relative to GetLeaderEndPoint. The direction
 * of the last segment decides the side on which the annotation lands, and with it justification
 * and offset. Further tests cover extents, drawing, the stored record, copying, whole-entity
 * changes and both families of grips. The stored points are the source from which line and
 * annotation are rebuilt.
 */
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/base/ModelIO.h"
#include "core/model/entities/TextLayout.h"
#include "core/settings/CColorPalette.h"
#include "platform/base/CMioMemFile.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/core/model/DimAnnotationTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using dim_test::PlainStyle;

constexpr double kPi = std::numbers::pi;
constexpr double kTol = 1e-9;

// Builds a point list from literals, in order and with repeats kept, so a test can hand a doubled
// point to the maker.
CPointList Points(std::initializer_list<CPoint2D> list)
{
    CPointList out;
    for (const CPoint2D& p : list)
        out.AddPoint(p.x, p.y);
    return out;
}

// A leader from (0, 0) whose last segment leaves (10, 5) in the direction.
CPointList PointsEndingAt(double direction)
{
    // The last segment is 8 long: direction 0 ends at (18, 5) and pi at (2, 5). Many expected
    // values below rest on these two ends.
    return Points({{0.0, 0.0}, {10.0, 5.0}, {10.0 + 8.0 * std::cos(direction), 5.0 + 8.0 * std::sin(direction)}});
}

class LeaderTest : public dim_test::FixtureFontTest {
protected:
    // Collects the curves that the layout generated, in line order. They are pointers into the
    // leader's own list, not copies, so use them while the leader exists and before it is laid out
    // again.
    static std::vector<CCurve*> Texts(const CCurve& c)
    {
        std::vector<CCurve*> out;
        const CQVKCurves& g = *GetLeaderData(c)->GeneratedTexts;
        for (int i = 0; i < g.GetSize(); ++i)
            out.push_back(g.GetAt(i));
        return out;
    }
    // Lays the annotation out as a drawing would.
    static void Build(CCurve& c)
    {
        // A default context with no device is enough, since the layout only produces primitives
        // and draws nothing. A failure here ends only this helper, so callers check the number of
        // texts before they index them.
        CDrawContext dc;
        ASSERT_TRUE(BuildLeaderPrimitives(c, dc));
    }
};

TEST_F(LeaderTest, LandingSideFollowsTheLastSegment)
{
    struct Case {
        const char* name;
        double direction;
        bool right;
    };
    // Exactly vertical counts as left. A tilt of 1e-6 moves the end by only about 8e-6 to the
    // right, and that is already enough to land the text on the right.
    const Case cases[] = {
        {"straight up", kPi / 2, false},
        {"straight down", 3 * kPi / 2, false},
        {"just below straight up", kPi / 2 - 1e-6, true},
        {"just past straight down", 3 * kPi / 2 + 1e-6, true},
        {"to the right", 0.0, true},
        {"to the left", kPi, false},
        {"down to the right", -0.3, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CCurve c;
        MakeLeaderWithText(c, PointsEndingAt(k.direction), 0, PlainStyle(), CLeaderSettings(), {"NOTE"});
        EXPECT_EQ(IsLeaderTextOnRight(c), k.right);
        Build(c);
        const std::vector<CCurve*> texts = Texts(c);
        ASSERT_EQ(texts.size(), 1u);
        // Middle of the top line: left-justified on the right, right-justified on the left.
        EXPECT_EQ(GetTextAlignment(*texts[0]), k.right ? 10 : 12);
        const CPoint2D e = GetLeaderEndPoint(c);
        // The text stands one unit off the end point, away from the line: at x = 19 for direction
        // 0 and at x = 1 for pi.
        EXPECT_NEAR(GetTextInsertionPoint(*texts[0]).x, e.x + (k.right ? 1.0 : -1.0), 1e-9);
    }
}

TEST_F(LeaderTest, AttachmentPlacesTheTextBlock)
{
    struct Case {
        int16_t attachment;
        bool right;
        int32_t alignment;
        double linesAbove;  // first line's y above the end point, in line heights
    };
    // With three lines, 0.0 puts the first line's insertion point level with the end point, 1.5
    // centres the block on it and 2.0 brings the last line level with it. The alignment codes on
    // the left are those on the right plus 2.
    const Case cases[] = {
        {0, true, 7, 0.0},  {1, true, 10, 0.0},  {2, true, 7, 1.5},  {3, true, 10, 2.0},  {4, true, 13, 2.0},
        {0, false, 9, 0.0}, {1, false, 12, 0.0}, {2, false, 9, 1.5}, {3, false, 12, 2.0}, {4, false, 15, 2.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "attachment " << k.attachment << (k.right ? " right" : " left"));
        CLeaderSettings s;
        // Both sides get the same value, so the case's attachment applies wherever the text lands.
        s.leftAttachment = k.attachment;
        s.rightAttachment = k.attachment;
        CCurve c;
        MakeLeaderWithText(c, PointsEndingAt(k.right ? 0.0 : kPi), 0, PlainStyle(), s, {"ONE", "TWO", "THREE"});
        Build(c);
        const std::vector<CCurve*> t = Texts(c);
        ASSERT_EQ(t.size(), 3u);
        const CPoint2D e = GetLeaderEndPoint(c);
        // The line step is measured from the result instead of being fixed here, so the offsets
        // hold for whatever line height the font gives. For 1.5 the three lines stand at +1.5,
        // +0.5 and -0.5 steps from the end point.
        const double d = GetTextInsertionPoint(*t[0]).y - GetTextInsertionPoint(*t[1]).y;
        EXPECT_GT(d, 0.0);
        EXPECT_NEAR(GetTextInsertionPoint(*t[1]).y - GetTextInsertionPoint(*t[2]).y, d, kTol);
        EXPECT_NEAR(GetTextInsertionPoint(*t[0]).y, e.y + k.linesAbove * d, kTol);
        for (CCurve* line : t) {
            EXPECT_EQ(GetTextAlignment(*line), k.alignment);
            EXPECT_NEAR(GetTextInsertionPoint(*line).x, e.x + (k.right ? 1.0 : -1.0), kTol);
        }
    }
}

TEST_F(LeaderTest, OnlyTheBottomLineIsUnderlined)
{
    CLeaderSettings s;
    s.underlineBottomLine = 1;
    CCurve c;
    MakeLeaderWithText(c, PointsEndingAt(0.0), 0, PlainStyle(), s, {"A", "B", "C"});
    Build(c);
    const std::vector<CCurve*> t = Texts(c);
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(GetTextContent(*t[0]), "A");
    EXPECT_EQ(GetTextContent(*t[1]), "B");
    // The underline is made with a pair of %%u codes around the generated text, and the lines
    // above stay free of them.
    EXPECT_EQ(GetTextContent(*t[2]), "%%uC%%u");
}

TEST_F(LeaderTest, AlwaysLeftJustifiedTextOnTheLeftStartsPastTheWidestLine)
{
    CLeaderSettings s;
    s.alwaysLeftJustify = 1;
    CCurve c;
    MakeLeaderWithText(c, PointsEndingAt(kPi), 0, PlainStyle(), s, {"SHORT", "MUCH LONGER LINE"});
    Build(c);
    const std::vector<CCurve*> t = Texts(c);
    ASSERT_EQ(t.size(), 2u);
    // The block is as wide as its longest line, so the width has to come from the laid-out texts.
    // Every line starts at the same x, and the longest one ends one unit short of the end point.
    const double widest = std::max(t[0]->GetExtents().Width(), t[1]->GetExtents().Width());
    const CPoint2D e = GetLeaderEndPoint(c);
    for (CCurve* line : t) {
        // Code 10 is the left-justified one, where text on this side would otherwise get 12.
        EXPECT_EQ(GetTextAlignment(*line), 10);
        EXPECT_NEAR(GetTextInsertionPoint(*line).x, e.x - 1.0 - widest, 1e-6);
    }
}

TEST_F(LeaderTest, ToleranceAnnotationEndsOrStartsAtTheEndPoint)
{
    CToleranceFrameData grid;
    grid.rowSymbol[0] = 'j';
    grid.toleranceValue[0][0] = "0.1";
    for (bool right : {true, false}) {
        SCOPED_TRACE(right ? "right" : "left");
        CCurve c;
        MakeLeaderWithTolerance(c, PointsEndingAt(right ? 0.0 : kPi), 0, PlainStyle(), CLeaderSettings(), grid);
        Build(c);
        const std::vector<CCurve*> t = Texts(c);
        // A tolerance frame arrives as one generated curve, not as one per cell or text.
        ASSERT_EQ(t.size(), 1u);
        ASSERT_EQ(t[0]->GetKind(), CurveKind::Tolerance);
        const PathObj* outline = t[0]->GetPath(1);
        const CPoint2D e = GetLeaderEndPoint(c);
        // The frame touches the end point directly, without the one-unit gap that text gets: its
        // left edge on the right side, its right edge on the left side. The width check below
        // rules out an empty outline that would pass this by chance.
        EXPECT_NEAR(right ? outline->box.xmin : outline->box.xmax, e.x, 1e-9);
        EXPECT_GT(outline->box.xmax - outline->box.xmin, 1.0);
    }
}

// The extents take in the annotation, before and after it is drawn: on the
// right the text block or frame reaches past the end point, on the left it
// reaches back past the line's start.
TEST_F(LeaderTest, ExtentsTakeInTheAnnotation)
{
    CToleranceFrameData grid;
    grid.rowSymbol[0] = 'j';
    grid.toleranceValue[0][0] = "0.125";
    struct Case {
        const char* name;
        double direction;
        bool frame;
    };
    for (const Case& k : {Case{"text right", 0.0, false}, Case{"text left", kPi, false}, Case{"frame right", 0.0, true},
                          Case{"frame left", kPi, true}}) {
        SCOPED_TRACE(k.name);
        CCurve c;
        if (k.frame)
            MakeLeaderWithTolerance(c, PointsEndingAt(k.direction), 0, PlainStyle(), CLeaderSettings(), grid);
        else
            MakeLeaderWithText(c, PointsEndingAt(k.direction), 0, PlainStyle(), CLeaderSettings(),
                               {"A LONG NOTE TEXT"});
        // The box of path 1 covers the line alone. The arguments go in as left, top, right,
        // bottom, with top being the larger y.
        const CRect2D line(c.GetPath(1)->box.xmin, c.GetPath(1)->box.ymax, c.GetPath(1)->box.xmax,
                           c.GetPath(1)->box.ymin);
        const CPoint2D e = GetLeaderEndPoint(c);
        // Taken before Build on purpose: the extents have to count an annotation that has not been
        // laid out yet, and they must agree with those taken afterwards.
        const CRect2D before = c.GetExtents();
        Build(c);
        const CRect2D after = c.GetExtents();
        for (const CRect2D& box : {before, after}) {
            // The line ends at x = 18 on the right, so the box has to pass 28. On the left the
            // line still starts at x = 0, so the annotation has to reach back beyond -10.
            if (k.direction == 0.0)
                EXPECT_GT(box.right, e.x + 10.0);
            else
                EXPECT_LT(box.left, line.left - 10.0);
            EXPECT_GE(box.top, line.top);
            EXPECT_LE(box.bottom, line.bottom);
        }
        EXPECT_NEAR(before.left, after.left, 1e-6);
        EXPECT_NEAR(before.right, after.right, 1e-6);
        // Moved after drawing, the extents go along before the next drawing.
        c.MoveCurve(100.0, 0.0);
        // There is no Build between the move and this call, so a box still at the old place would
        // show up here.
        const CRect2D moved = c.GetExtents();
        EXPECT_NEAR(moved.left, after.left + 100.0, 1e-6);
        EXPECT_NEAR(moved.right, after.right + 100.0, 1e-6);
    }
    // A bare leader is its line.
    CCurve bare;
    MakeLeader(bare, PointsEndingAt(0.0), 0, PlainStyle(), CLeaderSettings());
    EXPECT_NEAR(bare.GetExtents().right, 18.0, kTol);
}

TEST_F(LeaderTest, TextFrameRunsFromAndBackToTheEndPoint)
{
    for (double direction : {0.0, kPi}) {
        CCurve c;
        MakeLeaderWithText(c, PointsEndingAt(direction), 0, PlainStyle(), CLeaderSettings(), {"FRAMED", "TWICE"});
        const CLeaderData* d = GetLeaderData(c);
        // The frame path exists without Build, so it comes from the maker and not from the drawing
        // step.
        ASSERT_NE(d->TextFramePath, nullptr);
        CPointList v;
        c.GetVertices(v, d->TextFramePath.get());
        // Six vertices: the end point, four in between and the end point again, which closes the
        // frame around the text.
        ASSERT_EQ(v.GetSize(), 6);
        const CPoint2D e = GetLeaderEndPoint(c);
        EXPECT_NEAR(v.GetAt(0)->x, e.x, kTol);
        EXPECT_NEAR(v.GetAt(0)->y, e.y, kTol);
        EXPECT_NEAR(v.GetAt(5)->x, e.x, kTol);
        EXPECT_NEAR(v.GetAt(5)->y, e.y, kTol);
        // The first edge lies on the side of the end point.
        EXPECT_NEAR(v.GetAt(1)->x, e.x, 1e-6);
    }
    CCurve bare;
    MakeLeader(bare, PointsEndingAt(0.0), 0, PlainStyle(), CLeaderSettings());
    EXPECT_EQ(GetLeaderData(bare)->TextFramePath, nullptr);
}

TEST_F(LeaderTest, LineIsAPolylineOrASplineThroughThePoints)
{
    // The point (10, 0) comes twice in a row. The polyline drops the repeat and keeps four
    // vertices.
    const CPointList pts = Points({{0, 0}, {5, 5}, {10, 0}, {10, 0}, {15, 5}});
    CCurve poly;
    MakeLeader(poly, pts, 0, PlainStyle(), CLeaderSettings());
    CPointList v;
    poly.GetVertices(v, poly.GetPath(1));
    EXPECT_EQ(v.GetSize(), 4) << "the repeated point is added once";

    CCurve spline;
    MakeLeader(spline, pts, 1, PlainStyle(), CLeaderSettings());
    CPointList sv;
    spline.GetVertices(sv, spline.GetPath(1));
    // A spline gives more vertices than there are points, as it is read back as a curve, but it
    // still starts at the first point and ends at the last.
    EXPECT_GT(sv.GetSize(), 4);
    EXPECT_NEAR(sv.GetAt(0)->x, 0.0, 1e-9);
    EXPECT_NEAR(sv.GetAt(sv.GetSize() - 1)->x, 15.0, 1e-6);

    CCurve single;
    // One point is too few for a spline, yet the path must still hold that point and not be empty.
    MakeLeader(single, Points({{3, 4}}), 1, PlainStyle(), CLeaderSettings());
    CPointList one;
    single.GetVertices(one, single.GetPath(1));
    EXPECT_GE(one.GetSize(), 1);
    EXPECT_NEAR(one.GetAt(0)->x, 3.0, kTol);
}

TEST_F(LeaderTest, ArrowheadOnlyWithTwoPoints)
{
    CColorPalette palette;
    // One point gives no direction for an arrowhead, so nothing is expected there. Two and three
    // points both give exactly one.
    for (int n : {1, 2, 3}) {
        SCOPED_TRACE(n);
        CPointList pts;
        for (int i = 0; i < n; ++i)
            pts.AddPoint(5.0 * i, 2.0 * i);
        CCurve c;
        c.color = 1;
        MakeLeaderWithText(c, pts, 0, PlainStyle(), CLeaderSettings(), {"X"});
        CRecordingDevice device;
        CViewMapping mapping;
        mapping.scaleX = 10.0;
        // The negative y scale turns the drawing's upward y into the device's downward y.
        mapping.scaleY = -10.0;
        mapping.originX = -5.0;
        mapping.originY = 20.0;
        CDrawContext dc;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.palette = &palette;
        dc.Begin();
        EXPECT_TRUE(DrawLeader(c, dc));
        dc.End();
        int polygons = 0;
        // Counts the recorded calls whose text begins with "Polygon". The arrowhead is the only
        // part of this leader that is expected to draw one; the text and its frame must not add to
        // the count.
        for (const std::string& call : device.Calls())
            polygons += call.rfind("Polygon", 0) == 0;
        EXPECT_EQ(polygons, n > 1 ? 1 : 0);
    }
}

TEST_F(LeaderTest, RecordWritesReadsAndWritesTheSameBytes)
{
    CToleranceFrameData grid;
    grid.rowSymbol = {'j', 'r'};
    grid.toleranceModifier[1] = {'m', 0};
    grid.rowSymbol[1] = 'r';
    struct Case {
        const char* name;
        bool withGrid;
        uint8_t spline;
    };
    for (const Case& k : {Case{"texts", false, 0}, Case{"tolerance", true, 0}, Case{"spline", false, 1}}) {
        SCOPED_TRACE(k.name);
        CLeaderSettings s;
        s.annotationType = 2;
        s.maximumPoints = 7;
        s.rightAttachment = 4;
        s.drawFrameText = 1;
        CCurve c;
        c.id = 12;
        if (k.withGrid)
            MakeLeaderWithTolerance(c, PointsEndingAt(1.0), k.spline, PlainStyle(), s, grid);
        else
            MakeLeaderWithText(c, PointsEndingAt(1.0), k.spline, PlainStyle(), s, {"FIRST", "", "%%c10"});
        GetLeaderData(c)->AnnotationAngle = 0.25;
        const std::vector<uint8_t> first = dim_test::EntityBytes(c);
        CCurve back;
        EXPECT_EQ(dim_test::ReadAndWriteAgain(first, back), first);
        // The fields are checked as well as the bytes, because a field that is neither written nor
        // read would still give equal bytes. The angle 0.25 has an exact binary form and can be
        // compared without a tolerance.
        const CLeaderData* d = GetLeaderData(back);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->Settings, s);
        EXPECT_EQ(d->Spline, k.spline);
        EXPECT_EQ(d->ToleranceGrid != nullptr, k.withGrid);
        if (k.withGrid) {
            EXPECT_EQ(*d->ToleranceGrid, grid);
        }
        EXPECT_EQ(d->AnnotationAngle, 0.25);
    }
}

TEST_F(LeaderTest, SettingsTakeNineteenBytes)
{
    CLeaderSettings s;
    s.annotationType = 1;
    s.annotationReuse = 2;
    s.leaderLine = 1;
    s.noPointLimit = 1;
    // Each byte of this value differs, so the expected 4, 3, 2, 1 shows that the low byte is
    // stored first.
    s.maximumPoints = 0x01020304;
    s.leftAttachment = 3;
    s.rightAttachment = 4;
    s.alwaysLeftJustify = 1;
    s.drawFrameText = 1;
    s.underlineBottomLine = 1;
    CMioMemFile out;
    s.Write(out);
    const std::vector<uint8_t> bytes = out.Detach();
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(CLeaderSettings::kStoredSize));
    // Four 2-byte values, one 4-byte value, two 2-byte values and three single bytes: 8 + 4 + 4 +
    // 3 = 19.
    const std::vector<uint8_t> expected = {1, 0, 2, 0, 1, 0, 1, 0, 4, 3, 2, 1, 3, 0, 4, 0, 1, 1, 1};
    EXPECT_EQ(bytes, expected);
    CMioMemFile in(bytes, 0);
    CLeaderSettings back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back, s);
}

TEST_F(LeaderTest, CutRecordIsRefused)
{
    CToleranceFrameData grid;
    grid.rowSymbol[0] = 'j';
    CCurve c;
    MakeLeaderWithTolerance(c, PointsEndingAt(0.5), 0, PlainStyle(), CLeaderSettings(), grid);
    dim_test::ExpectEveryCutRefused(dim_test::EntityBytes(c));

    // A line count beyond the bytes left is refused before anything is made.
    CLeaderData d;
    d.TextLines = {"kept"};
    CMioMemFile body;
    // The body follows the order of the record: points, one byte, settings, then the line count.
    // Nothing comes after the count, so 0x7fffffff lines cannot be there.
    CPointList().WriteXY(body);
    WriteValue(body, uint8_t{0});
    CLeaderSettings().Write(body);
    WriteValue(body, int32_t{0x7fffffff});
    CMioMemFile in(body.Detach(), 0);
    EXPECT_FALSE(d.Read(in));
    // The line set beforehand is still in place, so a refused read has not cleared or resized the
    // list.
    ASSERT_EQ(d.TextLines.size(), 1u);
    EXPECT_EQ(d.TextLines[0], "kept");
}

TEST_F(LeaderTest, CopyKeepsEverything)
{
    CCurve c(3);
    MakeLeaderWithText(c, PointsEndingAt(2.0), 0, PlainStyle(), CLeaderSettings(), {"COPY"});
    Build(c);
    // Both curves have id 3, so the byte comparison cannot fail on the id alone.
    CCurve copy(3);
    copy.Copy(c);
    EXPECT_EQ(dim_test::EntityBytes(copy), dim_test::EntityBytes(c));
    // The source was laid out before copying, and the copy has its generated text and frame
    // without a Build of its own.
    EXPECT_EQ(GetLeaderData(copy)->GeneratedTexts->GetSize(), 1);
    ASSERT_NE(GetLeaderData(copy)->TextFramePath, nullptr);
}

TEST_F(LeaderTest, AccessorsAnswerNeutrallyForOtherKinds)
{
    // A curve of another kind has no leader data. The accessors then answer with null or zero, and
    // building or drawing returns false, so callers may ask without testing the kind first.
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
    EXPECT_EQ(GetLeaderData(line), nullptr);
    EXPECT_EQ(GetLeaderEndPoint(line).x, 0.0);
    EXPECT_EQ(GetLeaderLandingAngle(line), 0.0);
    CDrawContext dc;
    EXPECT_FALSE(DrawLeader(line, dc));
    EXPECT_FALSE(BuildLeaderPrimitives(line, dc));
}

}  // namespace

namespace {

TEST_F(LeaderTest, WholeEntityChangesMoveThePointsAndRebuild)
{
    struct Case {
        const char* name;
        void (*apply)(CCurve&);
        CPoint2D end;
        double angle;
    };
    // Each change starts from the end point (18, 5) and the angle 0.2. The quarter turn takes (18,
    // 5) to (-5, 18) and adds pi / 2. Mirroring about the y axis would turn the angle into pi -
    // 0.2, but the annotation is kept readable, which gives -0.2. Moving, scaling and dragging the
    // last point leave the angle alone.
    const Case cases[] = {
        {"move", [](CCurve& c) { c.MoveCurve(2.0, 3.0); }, CPoint2D(20.0, 8.0), 0.2},
        {"rotate", [](CCurve& c) { c.Rotate(CPoint2D(0, 0), kPi / 2); }, CPoint2D(-5.0, 18.0), 0.2 + kPi / 2},
        {"mirror", [](CCurve& c) { c.Mirror(CPoint2D(0, 0), CPoint2D(0, 1)); }, CPoint2D(-18.0, 5.0), -0.2},
        {"scale", [](CCurve& c) { c.Scale(CPoint2D(0, 0), 0.5); }, CPoint2D(9.0, 2.5), 0.2},
        {"grip", [](CCurve& c) { c.MoveGripPoint(30.0, 1.0, 2); }, CPoint2D(30.0, 1.0), 0.2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CCurve c(1);
        MakeLeaderWithText(c, Points({{0, 0}, {10, 5}, {18, 5}}), 0, PlainStyle(), CLeaderSettings(), {"T"});
        GetLeaderData(c)->AnnotationAngle = 0.2;
        k.apply(c);
        EXPECT_NEAR(GetLeaderEndPoint(c).x, k.end.x, 1e-9);
        EXPECT_NEAR(GetLeaderEndPoint(c).y, k.end.y, 1e-9);
        EXPECT_NEAR(GetLeaderData(c)->AnnotationAngle, k.angle, 1e-9);
        CPoint2D last;
        // Read from path 1 and not from the stored points, to show that the drawn line follows
        // them.
        ASSERT_TRUE(c.GetEndPoint(1, last));
        EXPECT_NEAR(last.x, k.end.x, 1e-9) << "the line is rebuilt";
        CPointList grips;
        ASSERT_TRUE(c.GetGripPoints(grips, true));
        EXPECT_EQ(grips.GetSize(), 3);
    }
}

// Second-family handles: a leg's midpoint drags the leg's two points, the
// annotation handle turns the annotation and never upside down.
TEST_F(LeaderTest, HandlesDragLegsAndTurnTheAnnotation)
{
    struct Case {
        const char* name;
        int grip;
        CPoint2D to;
        CPoint2D first, second, end;
        double angle;
    };
    // The first leg's midpoint is (5, 2.5), so dragging it to (5, 5) lifts both its points by 2.5
    // and leaves the end alone. The last leg's midpoint (14, 5) goes to (14, 0) and lowers its
    // points by 5. The annotation turns about the end point: (14, 1) lies at -3 * pi / 4 from it,
    // which is flipped by pi to pi / 4. Handle 3 does not exist, so nothing changes.
    const Case cases[] = {
        {"first leg", 0, CPoint2D(5.0, 5.0), {0.0, 2.5}, {10.0, 7.5}, {18.0, 5.0}, 0.0},
        {"last leg", 1, CPoint2D(14.0, 0.0), {0.0, 0.0}, {10.0, 0.0}, {18.0, 0.0}, 0.0},
        {"annotation up", 2, CPoint2D(18.0, 9.0), {0.0, 0.0}, {10.0, 5.0}, {18.0, 5.0}, kPi / 2},
        {"annotation to the left reads forward", 2, CPoint2D(14.0, 1.0), {0.0, 0.0}, {10.0, 5.0}, {18.0, 5.0}, kPi / 4},
        {"beyond the handles", 3, CPoint2D(40.0, 40.0), {0.0, 0.0}, {10.0, 5.0}, {18.0, 5.0}, 0.0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CCurve c(1);
        MakeLeaderWithText(c, Points({{0, 0}, {10, 5}, {18, 5}}), 0, PlainStyle(), CLeaderSettings(), {"T"});
        c.GetSecondaryGripPoints(nullptr);
        ASSERT_EQ(c.GetGripPoints().GetSize(), 3);
        EXPECT_NEAR(c.GetGripPoints().GetAt(1)->x, 14.0, 1e-9);
        // Without a built annotation the handle stands a text height out.
        EXPECT_NEAR(c.GetGripPoints().GetAt(2)->x, 18.0 + 2.5, 1e-9);
        // Starts at a value that no case produces, so the check for handle 2 proves that the move
        // wrote the pivot of the turn, which is the end point.
        CPoint2D anchor(-1, -1);
        GripMoveOutputs out;
        out.anchor = &anchor;
        c.MoveSecondaryGripPoint(k.to.x, k.to.y, k.grip, nullptr, out, nullptr);
        const CLeaderData* d = GetLeaderData(c);
        EXPECT_NEAR(d->Points.GetAt(0)->x, k.first.x, 1e-9);
        EXPECT_NEAR(d->Points.GetAt(0)->y, k.first.y, 1e-9);
        EXPECT_NEAR(d->Points.GetAt(1)->x, k.second.x, 1e-9);
        EXPECT_NEAR(d->Points.GetAt(1)->y, k.second.y, 1e-9);
        EXPECT_NEAR(GetLeaderEndPoint(c).x, k.end.x, 1e-9);
        EXPECT_NEAR(GetLeaderEndPoint(c).y, k.end.y, 1e-9);
        EXPECT_NEAR(d->AnnotationAngle, k.angle, 1e-9);
        if (k.grip == 2) {
            EXPECT_NEAR(anchor.x, 18.0, 1e-9);
            EXPECT_NEAR(anchor.y, 5.0, 1e-9);
        }
        CPoint2D last;
        ASSERT_TRUE(c.GetEndPoint(1, last));
        // The end keeps x = 18 in all these cases, so only y can reveal a line that was not
        // rebuilt.
        EXPECT_NEAR(last.y, k.end.y, 1e-9) << "the line is rebuilt";
    }
    // A leader without an annotation has leg handles only.
    CCurve bare(2);
    MakeLeader(bare, Points({{0, 0}, {10, 0}}), 0, PlainStyle(), CLeaderSettings());
    bare.GetSecondaryGripPoints(nullptr);
    // Two points make one leg, hence a single handle.
    EXPECT_EQ(bare.GetGripPoints().GetSize(), 1);
}

}  // namespace
