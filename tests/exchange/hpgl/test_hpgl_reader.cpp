// Plot files read into entities: vertices in millimetres, pens and widths,
// continued polylines, the finishing step, the writer's files read back, and
// bad input that ends quietly.

#include <gtest/gtest.h>

#include "core/geometry/CPoint2D.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/collection/CQVKCurves.h"
#include "exchange/hpgl/CHpglReader.h"
#include "exchange/hpgl/CHpglWriter.h"
#include "core/settings/FileException.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// Joins the segments into one vertex list: the start of the first, then the end of each, so n
// segments give n + 1 vertices. An arc adds just its end point, so comparing these lists says
// nothing about how far it bulges. An entity without segments gives an empty list.
std::vector<CPoint2D> Vertices(CCurve& c)
{
    std::vector<CSegment> segments;
    std::vector<CPoint2D> out;
    if (!c.GetSegments(segments, true) || segments.empty())
        return out;
    out.emplace_back(segments.front().sx, segments.front().sy);
    for (const CSegment& s : segments)
        out.emplace_back(s.ex, s.ey);
    return out;
}

}  // namespace

TEST(HpglReader, Files)
{
    // Without an SC instruction 40 plotter units make one millimetre, so PD200,100 ends at (5,
    // 2.5). The kinds cover each entity made, in order; the vertex lists cover the polylines
    // alone. A case with a point or a circle therefore has fewer lists than kinds, or none.
    const struct {
        const char* name;
        const char* text;
        std::vector<int16_t> kinds;
        std::vector<std::vector<CPoint2D>> vertices;  // of the polylines, in order
    } cases[] = {
        {"pen moves in millimetres", "PU100,100;PD200,100,200,200;", {6}, {{{2.5, 2.5}, {5, 2.5}, {5, 5}}}},
        {"lower case and stray characters", "pu100,100: pd200,100 ,200,200;", {6}, {{{2.5, 2.5}, {5, 2.5}, {5, 5}}}},
        {"continued by a later PD",
         "PU100,100;PD200,100,200,200;\nPD300,300;",
         {6},
         {{{2.5, 2.5}, {5, 2.5}, {5, 5}, {7.5, 7.5}}}},
        {"another pen starts a new polyline",
         "SP1;PU0,0;PD40,0;SP2;PD40,40;",
         {6, 6},
         {{{0, 0}, {1, 0}}, {{1, 0}, {1, 1}}}},
        {"pairs after the first need commas", "PU0,0;PD10 20 30 40;", {6}, {{{0, 0}, {0.25, 0.5}}}},
        {"numbers on the next line are lost", "PU0,0;PD40,0,\n80,0;", {6}, {{{0, 0}, {1, 0}}}},
        {"PU without numbers lifts the pen", "PD0,0,40,0;PU;PA80,80;", {6}, {{{0, 0}, {1, 0}}}},
        {"relative moves", "PU40,40;PR;PD40,0,0,40;", {6}, {{{1, 1}, {2, 1}, {2, 2}}}},
        {"lone dot becomes a point", "PU10,10;PD;PU;", {10}, {}},
        {"circle and zero circle", "PU400,400;CI200;CI0;", {5, 10}, {}},
        {"empty and garbage", "\x01\xff;;,,%%%PD", {10}, {}},
        {"arc with a bad count is ignored", "PU0,0;PD;AA1,1;", {10}, {}},
        // What a drawing file could not hold is left out.
        {"a line beyond the stored range",
         "SP1;PU0,0;PD40,0;SP2;PU0,40;PD100000000000000000,40;",
         {6},
         {{{0, 0}, {1, 0}}}},
        {"a circle beyond the stored range", "PU400,400;CI100000000000000000;CI200;", {5}, {}},
    };
    for (const auto& t : cases) {
        // A new collection and a new reader for each case keep pen, position and entities of one
        // text out of the next.
        CQVKCurves c;
        CHpglReader().ReadText(t.text, c);
        // The count must stop the test when it is wrong, because the loop below indexes the
        // expected kinds by entity number.
        ASSERT_EQ(c.GetSize(), static_cast<int>(t.kinds.size())) << t.name;
        // Counts polylines separately from i, since points and circles have no entry in the vertex
        // lists.
        std::size_t polyline = 0;
        for (int i = 0; i < c.GetSize(); ++i) {
            CCurve& e = *c.GetAt(i);
            EXPECT_EQ(e.GetKind(), t.kinds[static_cast<std::size_t>(i)]) << t.name << " #" << i;
            // Polylines past the listed ones have only their kind checked.
            if (e.GetKind() != CurveKind::Polyline || polyline >= t.vertices.size())
                continue;
            const auto got = Vertices(e);
            const auto& want = t.vertices[polyline++];
            // The sizes must agree before the vertices are compared by index.
            ASSERT_EQ(got.size(), want.size()) << t.name;
            for (std::size_t k = 0; k < got.size(); ++k) {
                EXPECT_NEAR(got[k].x, want[k].x, 1e-12) << t.name << " vertex " << k;
                EXPECT_NEAR(got[k].y, want[k].y, 1e-12) << t.name << " vertex " << k;
            }
        }
    }
}

TEST(HpglReader, PensAndWidths)
{
    // With no SP the colour is 0 and the width 35, hundredths of a millimetre. SP0, SP1 and SP9
    // all give colour 7. A width of 0.29 is stored as 28, a negative one falls back to 35, and IN
    // drops both the pen and the width chosen before it.
    const struct {
        const char* text;
        int16_t color;
        int16_t lineweight;
    } cases[] = {
        {"PD40,0;", 0, 35},          {"SP1;PW0.35;PD40,0;", 7, 35},   {"SP0;PW0.29;PD40,0;", 7, 28},
        {"SP9;PW-1;PD40,0;", 7, 35}, {"SP2;PW0.5;IN;PD40,0;", 0, 35},
    };
    for (const auto& t : cases) {
        CQVKCurves c;
        CHpglReader().ReadText(t.text, c);
        // Each text draws one stroke, and GetAt(0) below needs it to exist.
        ASSERT_EQ(c.GetSize(), 1) << t.text;
        EXPECT_EQ(c.GetAt(0)->color, t.color) << t.text;
        EXPECT_EQ(c.GetAt(0)->lineweight, t.lineweight) << t.text;
    }
}

// An import neither extends nor tidies the polylines the drawing had before.
TEST(HpglReader, TouchesOnlyItsOwnEntities)
{
    CQVKCurves c;
    CCurve& dot = *c.AddNewCurve(nullptr);
    // A polyline with a start and no segment is what the finishing step turns into a point when
    // the plot file made it, as in the lone dot case above. This one was there before the import,
    // so it has to stay a polyline.
    dot.BeginPolyline(3, 3);
    CCurve& old = *c.AddNewCurve(nullptr);
    // This polyline ends at (0, 0), where the reader's pen starts, and below it gets the colour
    // and width the reader uses by default. PD40,0 would fit on its end exactly, so only the rule
    // about older entities keeps the two apart.
    old.BeginPolyline(-1, 0);
    old.AddPoint(0, 0);
    old.SetColor(0);
    old.lineweight = 35;
    CHpglReader().ReadText("PD40,0;", c);
    ASSERT_EQ(c.GetSize(), 3);
    EXPECT_EQ(c.GetAt(0)->GetKind(), CurveKind::Polyline);
    // Still the one segment it had: the stroke from (0, 0) to (1, 0) went into the third entity
    // instead.
    EXPECT_EQ(c.GetAt(1)->get_num_tratti_curve(), 1);
    EXPECT_EQ(Vertices(*c.GetAt(2)).size(), 2u);
}

TEST(HpglReader, WriteThenReadKeepsTheGeometry)
{
    // The coordinates are chosen off the grid of 0.025 mm, so writing has to round them. The path
    // has a half turn in each direction: the first arc goes from (10.013, 0.02) up to (10.013,
    // 10.02) counterclockwise, the second from (-3.33, 10.02) down to (-3.33, 4.02) clockwise.
    CQVKCurves source;
    CCurve& p = *source.AddNewCurve(nullptr);
    p.BeginPolyline(0.01, 0.02);
    p.AddPoint(10.013, 0.02);
    p.AddArc(10.013, 5.02, 5, -1.5707963267948966, 3.141592653589793, 1, false);
    p.AddPoint(-3.33, 10.02);
    p.AddArc(-3.33, 7.02, 3, 1.5707963267948966, -3.141592653589793, -1, false);
    p.SetColor(1);
    p.lineweight = 25;
    source.AddNewCurve(nullptr)->MakeCircle(20.004, 20.011, 5.006);

    const std::string text = CHpglWriter().ExportToString(source);
    CQVKCurves back;
    CHpglReader().ReadText(text, back);
    ASSERT_EQ(back.GetSize(), 2) << text;
    const auto want = Vertices(*source.GetAt(0));
    const auto got = Vertices(*back.GetAt(0));
    // Equal counts mean that each arc came back as one segment, not as a chain of chords.
    ASSERT_EQ(got.size(), want.size()) << text;
    for (std::size_t k = 0; k < got.size(); ++k) {
        // One plotter unit is 1/40 mm, or 0.025 mm, which is the largest error allowed on each
        // axis.
        EXPECT_NEAR(got[k].x, want[k].x, 0.025) << k;
        EXPECT_NEAR(got[k].y, want[k].y, 0.025) << k;
    }
    // The width went out as text in millimetres, PW0.25, and has to return as the same whole
    // number.
    EXPECT_EQ(back.GetAt(0)->lineweight, 25);
    EXPECT_EQ(back.GetAt(1)->GetKind(), CurveKind::Circle);
}

TEST(HpglReader, UnreadableFileAppendsNothing)
{
    CQVKCurves c;
    std::string error;
    // The failure is reported in three ways: the return value, the error string and one message to
    // the user. The collection stays as it was.
    EXPECT_FALSE(CHpglReader().ReadFile("/nonexistent/plot.plt", c, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(c.GetSize(), 0);
    // The user is told which file failed and why.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_FILE_FAILURE_ON);
    EXPECT_EQ(TestReporter().messages[0].text, "Failure on /nonexistent/plot.plt\nFile not found");
}

TEST(HpglReader, LongPenDownRunsStayLinear)
{
    // One PD of 200,000 pairs and 20,000 one-pair PDs continuing it: every
    // vertex lands, in order.
    std::string text = "PU0,0;PD";
    // The y values alternate between 1 and 0, so the path zigzags. Commas join all the pairs into
    // one instruction, and the semicolon after the last pair ends it.
    for (int i = 1; i <= 200000; ++i)
        text += std::to_string(i) + "," + std::to_string(i % 2) + (i < 200000 ? "," : ";");
    // Each of these has to find the open polyline and extend it. A search or a copy of the whole
    // path for each one would make the run time grow with the square of the length; the test has
    // no time limit and would just become slow.
    for (int i = 1; i <= 20000; ++i)
        text += "PD" + std::to_string(200000 + i) + ",0;";
    CQVKCurves c;
    CHpglReader reader;
    reader.ReadText(text, c);
    ASSERT_EQ(c.GetSize(), 1);
    const std::vector<CPoint2D> v = Vertices(*c.GetAt(0));
    // One start from PU, 200,000 pairs and 20,000 continuations make 220,001 vertices.
    ASSERT_EQ(v.size(), 220001u);
    // Vertex k lies at x = k / 40, because the start is vertex 0: 200000 / 40 = 5000, and the last
    // one is 220000 / 40 = 5500.
    EXPECT_DOUBLE_EQ(v[200000].x, 5000.0);
    EXPECT_DOUBLE_EQ(v.back().x, 5500.0);
}

TEST(HpglReader, WindowsRotationShapesAndLabels)
{
    struct Case {
        const char* name;
        const char* text;
        std::vector<int16_t> kinds;
        std::vector<CPoint2D> first;  // vertices of the first entity, when it has a path
    };
    // IP spans 4000 units, or 100 mm, and SC maps 0 to 100 onto it, so a user unit is one
    // millimetre here. RO90 takes (400, 0) to (0, 400), which is (0, 10) in millimetres. In the
    // character plot case CP2,1 moves two character widths of 2 and one height of 3, so the pen
    // goes down at (4, 3).
    const Case cases[] = {
        {"user units through IP and SC", "IP0,0,4000,4000;SC0,100,0,100;PU50,50;PD60,50;", {6}, {{50, 50}, {60, 50}}},
        {"SC without numbers goes back to plotter units",
         "IP0,0,4000,4000;SC0,100,0,100;SC;PU40,0;PD80,0;",
         {6},
         {{1, 0}, {2, 0}}},
        {"rotated by 90 degrees", "RO90;PU400,0;PD800,0;", {6}, {{0, 10}, {0, 20}}},
        {"RO with another angle turns rotation off", "RO90;RO45;PU400,0;PD800,0;", {6}, {{10, 0}, {20, 0}}},
        {"rectangle outline to a corner", "PU0,0;EA400,200;", {6}, {{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}}},
        {"relative rectangle outline", "PU40,40;ER-40,-40;", {6}, {{1, 1}, {0, 1}, {0, 0}, {1, 0}, {1, 1}}},
        {"filled rectangle is a region", "PU0,0;RA400,200;", {12}, {}},
        {"a flat rectangle makes nothing", "PU0,0;EA400,0;", {}, {}},
        {"wedge outline and filled wedge", "PU0,0;EW400,0,90;WG400,90,90;", {6, 12}, {}},
        {"a label and what follows it on the line", "DT*;LBHello*PU0,0;PD40,0;", {13, 6}, {}},
        {"a label without terminator takes the rest of the line", "LBrest PD40,0;", {13}, {}},
        {"character plot moves the pen", "SI2,3;CP2,1;PD;PD40,0;", {6}, {{4, 3}, {1, 0}}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        CQVKCurves c;
        CHpglReader reader;
        reader.ReadText(t.text, c);
        std::vector<int16_t> kinds;
        for (int i = 0; i < c.GetSize(); ++i)
            kinds.push_back(c.GetAt(i)->GetKind());
        // A wrong list of kinds does not stop the case, so the size is checked again below before
        // the first entity is read.
        EXPECT_EQ(kinds, t.kinds);
        if (t.first.empty() || c.GetSize() == 0)
            continue;
        const std::vector<CPoint2D> v = Vertices(*c.GetAt(0));
        ASSERT_EQ(v.size(), t.first.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i].x, t.first[i].x, 1e-9) << i;
            EXPECT_NEAR(v[i].y, t.first[i].y, 1e-9) << i;
        }
    }

    // Label settings: size, slant, direction and the terminator.
    CQVKCurves c;
    CHpglReader reader;
    // The label ends at the # set by DT and needs no semicolon after it. SL gives the tangent of
    // the slant, so SL1 is 45 degrees; DI gives run and rise, so DI0,1 writes straight up. Height
    // 4 and width 3 make a width factor of 3 / 4 = 0.75.
    reader.ReadText("SI3,4;SL1;DI0,1;DT#;LBAB#", c);
    ASSERT_EQ(c.GetSize(), 1);
    const CTextData* t = c.GetAt(0)->GetTextData();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->content, "AB");
    EXPECT_FLOAT_EQ(t->style.height, 4.0f);
    EXPECT_FLOAT_EQ(t->style.widthFactor, 0.75f);
    EXPECT_NEAR(t->style.obliqueAngle, std::atan(1.0), 1e-6);
    EXPECT_NEAR(t->angle, std::acos(0.0), 1e-12);
    EXPECT_EQ(t->style.fontFace, "Courier New");
}

TEST(HpglReader, LabelsAndElementsAreBounded)
{
    // A label of 100 KiB is cut to the bound and told once, with the count of labels cut.
    const std::size_t bound = CHpglReader::kMaxLabelLength;
    TestReporter().messages.clear();
    CQVKCurves labels;
    // The labels try both sides of the bound: far above it, far below it, one character over it
    // and exactly on it. The one exactly on it is kept whole, so the message counts two cuts and
    // not three. With no DT in the text, the character 3 ends a label.
    CHpglReader().ReadText("PU0,0;LB" + std::string(100 * 1024, 'W') + "\x03;LBshort\x03;LB" +
                               std::string(bound + 1, 'M') + "\x03;LB" + std::string(bound, 'K') + "\x03;",
                           labels);
    ASSERT_EQ(labels.GetSize(), 4);
    const std::size_t lengths[] = {bound, 5, bound, bound};
    for (int i = 0; i < 4; ++i) {
        const auto* text = dynamic_cast<const CTextData*>(labels.GetAt(i)->record.get());
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->content.size(), lengths[i]) << i;
    }
    // Two labels were cut, yet there is one message: it comes once for the file, with the total.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text,
              "2 label(s) of the plot file were longer than 256 characters and were cut there.");

    // One element past the bound: the elements up to it are read, the rest is not, and that is told.
    TestReporter().messages.clear();
    std::string circles = "PU400,400;";
    // The loop includes the bound, so it writes one circle more than may be read.
    for (int i = 0; i <= CHpglReader::kMaxElements; ++i)
        circles += "CI1;";
    // The stroke stands on a line of its own after the surplus circle. Reading that went on with
    // the next line would add a polyline and break the exact count.
    circles += "\nPU0,0;PD40,0;";
    CQVKCurves many;
    CHpglReader().ReadText(circles, many);
    EXPECT_EQ(many.GetSize(), CHpglReader::kMaxElements);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text,
              "The plot file holds more than 1000000 elements: the rest of it was not read.");
}
