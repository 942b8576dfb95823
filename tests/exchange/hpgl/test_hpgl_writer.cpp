// The plot files the HPGL writer makes: exact text for the common kinds,
// only-on-change pens and widths, failure that keeps an old file, and a
// check by an independent HPGL reader.

#include <gtest/gtest.h>

#include "core/geometry/CPoint2D.h"
#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "exchange/hpgl/CHpglWriter.h"
#include "core/settings/FileException.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Colour indices of the default palette.
constexpr int kRed = 1;
// The expected texts show this colour as SP1 and red as SP2: pen numbers are not palette indices.
constexpr int kBlack = 7;

// Colour and width are set on the entity itself, so the expected SP and PW follow from the
// arguments alone.
CCurve& AddLine(CQVKCurves& c, CPoint2D a, CPoint2D b, int color, int16_t lineweight)
{
    CCurve& e = *c.AddNewCurve(nullptr);
    e.MakeSegment(a, b, CurveKind::Line);
    e.SetColor(color);
    e.lineweight = lineweight;
    return e;
}

// The list needs at least one point, because the first one is read without a check to start the
// path.
CCurve& AddPolyline(CQVKCurves& c, std::initializer_list<CPoint2D> points, int color, int16_t lineweight)
{
    CCurve& e = *c.AddNewCurve(nullptr);
    auto it = points.begin();
    e.BeginPolyline(it->x, it->y);
    for (++it; it != points.end(); ++it)
        e.AddPoint(it->x, it->y);
    e.SetColor(color);
    e.lineweight = lineweight;
    return e;
}

// Binary mode keeps CR LF as it is in the file, which the tests compare. A file that cannot be
// opened gives an empty string.
std::string ReadText(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

TEST(HpglWriter, LineAndPolylineGiveTheFourLines)
{
    // At 40 units per millimetre (10, 5) becomes 400,200. A single line is written as PU and PD
    // with its two ends; a polyline lowers the pen with a bare PD first and then lists its other
    // vertices. Both have width 25, so PW stands only in the first, while the change from red to
    // black needs a new SP.
    CQVKCurves c;
    AddLine(c, {0, 0}, {10, 5}, kRed, 25);
    AddPolyline(c, {{0, 0}, {10, 0}, {10, 10}}, kBlack, 25);
    CHpglWriter w;
    EXPECT_EQ(w.ExportToString(c), "IN;\n"
                                   "SP2;PW0.25;PU0,0;PD400,200;\n"
                                   "SP1;PU0,0;PD;PD400,0,400,400;\n"
                                   "SP0;\n");
}

TEST(HpglWriter, KindsAndQuestions)
{
    // The builders capture nothing, so they convert to plain function pointers. The answer is No
    // to each question here, so arcs and circles keep their own instructions. The polyline with an
    // arc shows how a path is split: a PD up to the arc, AA with the centre and the sweep of 180
    // degrees, then a new PD from the arc's end.
    const struct {
        const char* name;
        void (*build)(CQVKCurves&);
        bool yes;
        const char* body;  // between "IN;\n" and "SP0;\n"
    } cases[] = {
        {"empty", [](CQVKCurves&) {}, false, ""},
        {"circle exact",
         [](CQVKCurves& c) {
             CCurve& e = *c.AddNewCurve(nullptr);
             e.MakeCircle(10, 20, 5);
             e.SetColor(kBlack);
             e.lineweight = 35;
         },
         false, "SP1;PW0.35;PU400,800;CI200;\n"},
        {"point keeps the pen",
         [](CQVKCurves& c) {
             AddLine(c, {0, 0}, {1, 0}, kRed, 25);
             c.AddNewCurve(nullptr)->SetAsPoint(2, 3, 0, 0, 5.0, "", 0);
         },
         false, "SP2;PW0.25;PU0,0;PD40,0;\nPU80,120;PD;PU;\n"},
        {"same pen and width written once",
         [](CQVKCurves& c) {
             AddLine(c, {0, 0}, {1, 0}, kRed, 25);
             AddLine(c, {0, 1}, {1, 1}, kRed, 25);
             AddLine(c, {0, 2}, {1, 2}, kRed, 35);
         },
         false, "SP2;PW0.25;PU0,0;PD40,0;\nPU0,40;PD40,40;\nPW0.35;PU0,80;PD40,80;\n"},
        {"erased entity left out",
         [](CQVKCurves& c) {
             // The erased line is the only entity, so the empty body also shows that its pen and
             // width are not written.
             AddLine(c, {0, 0}, {1, 0}, kRed, 25).eraseMark = 1;
         },
         false, ""},
        {"polyline with an arc",
         [](CQVKCurves& c) {
             CCurve& e = AddPolyline(c, {{0, 0}, {10, 0}}, kBlack, 25);
             e.AddArc(10, 5, 5, -1.5707963267948966, 3.141592653589793, 1, false);
             e.AddPoint(0, 10);
         },
         false, "SP1;PW0.25;PU0,0;PD;PD400,0;AA400,200,180.0000;PD0,400;\n"},
    };
    for (const auto& t : cases) {
        CQVKCurves c;
        t.build(c);
        // A new writer for each case, so no case starts with the pen or the width of the one
        // before.
        CHpglWriter w([&](HpglQuestion) { return t.yes; });
        EXPECT_EQ(w.ExportToString(c), std::string("IN;\n") + t.body + "SP0;\n") << t.name;
    }
}

TEST(HpglWriter, FlattenedCircleStaysWithinTheTolerance)
{
    CQVKCurves c;
    CCurve& e = *c.AddNewCurve(nullptr);
    e.MakeCircle(0, 0, 10);
    int asked = 0;
    // Says Yes to circles alone and counts the calls. As the drawing has no arc, pattern or hatch,
    // a count of one also shows that questions without a subject are not asked.
    CHpglWriter w([&](HpglQuestion q) {
        ++asked;
        return q == HpglQuestion::FlattenCircles;
    });
    const std::string text = w.ExportToString(c);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(text.find("CI"), std::string::npos);
    // The path starts at angle 0 of the circle, 10 mm or 400 units to the right of its centre, and
    // goes on as a polyline.
    EXPECT_NE(text.find("PU400,0;PD;PD"), std::string::npos) << text;
}

TEST(HpglWriter, FailedExportKeepsTheOldFile)
{
    const auto dir = std::filesystem::temp_directory_path() / "hpgl_writer_test";
    std::filesystem::create_directories(dir);
    CQVKCurves c;
    AddLine(c, {0, 0}, {10, 5}, kRed, 25);
    std::string error;
    // The folder does not exist, and the check below shows that the export does not create it.
    EXPECT_FALSE(CHpglWriter().Export(dir / "missing" / "out.plt", c, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_FILE_FAILURE_ON);
    // rfind with position 0 tests whether the message starts with this text. The reason after the
    // line break is left open.
    EXPECT_EQ(TestReporter().messages[0].text.rfind("Failure on " + (dir / "missing" / "out.plt").string() + "\n", 0),
              0u)
        << TestReporter().messages[0].text;

    const auto target = dir / "out.plt";
    // A file left by an earlier run would hide whether the export below really made this one.
    std::filesystem::remove(target);
    ASSERT_TRUE(CHpglWriter().Export(target, c, &error)) << error;
    // Lines end in CR LF in the file.
    EXPECT_EQ(ReadText(target), "IN;\r\nSP2;PW0.25;PU0,0;PD400,200;\r\nSP0;\r\n");
    // A read-only file stays as it was, and the user is told.
    TestReporter().messages.clear();
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    // Adds a second line, so a write that got through would change the content compared below.
    AddLine(c, {0, 0}, {1, 1}, kBlack, 25);
    EXPECT_FALSE(CHpglWriter().Export(target, c, &error));
    EXPECT_EQ(ReadText(target), "IN;\r\nSP2;PW0.25;PU0,0;PD400,200;\r\nSP0;\r\n");
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    // Gives back the write permission, so the file does not stay locked in the temporary folder.
    std::filesystem::permissions(target, std::filesystem::perms::owner_all);
}

// The independent reader takes every instruction we write.
TEST(HpglWriter, IndependentReaderIgnoresNothing)
{
    // The shell finds the program or returns a non-zero status. Without it there is nothing to
    // compare with, so the test is skipped rather than failed.
    if (std::system("command -v hp2xx >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "hp2xx is not installed";
    const auto dir = std::filesystem::temp_directory_path() / "hpgl_writer_hp2xx";
    std::filesystem::create_directories(dir);
    CQVKCurves c;
    AddLine(c, {0, 0}, {10, 5}, kRed, 25);
    CCurve& p = AddPolyline(c, {{0, 0}, {10, 0}}, kBlack, 35);
    p.AddArc(10, 5, 5, -1.5707963267948966, 3.141592653589793, 1, false);
    p.AddPoint(0, 10);
    c.AddNewCurve(nullptr)->MakeCircle(20, 20, 5);
    c.AddNewCurve(nullptr)->SetAsPoint(2, 3, 0, 0, 5.0, "", 0);
    std::string error;
    ASSERT_TRUE(CHpglWriter().Export(dir / "in.plt", c, &error)) << error;
    // Changing into the folder first puts the output and the log beside the plot file. The quotes
    // keep a path with spaces in one piece, and the log takes both output streams.
    const std::string cmd = "cd '" + dir.string() + "' && hp2xx -m svg -f out.svg in.plt > log.txt 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << ReadText(dir / "log.txt");
    const std::string log = ReadText(dir / "log.txt");
    EXPECT_NE(log.find("HPGL command(s) ignored: 0"), std::string::npos) << log;
    // Its range is our extents in plotter units.
    c.RecalcExtents(false);
    const CRect2D e = c.GetExtents(false);
    char range[160];
    // The text has to match the log exactly, so %g is used for the numbers. The circle reaches 25
    // mm and the lines start at 0, which makes the range (0, 0) ... (1000, 1000). Taking the
    // smaller and the larger side avoids relying on the direction of the rectangle's y axis.
    std::snprintf(range, sizeof range, "Coordinate range: (%g, %g) ... (%g, %g)", std::min(e.left, e.right) * 40,
                  std::min(e.top, e.bottom) * 40, std::max(e.left, e.right) * 40, std::max(e.top, e.bottom) * 40);
    EXPECT_NE(log.find(range), std::string::npos) << range << "\n" << log;
}
