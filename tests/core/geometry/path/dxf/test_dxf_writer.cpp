/*
 * Exercises the text DXF writer by building paths in memory, writing them into the test's home
 * folder and taking the resulting bytes apart again. Paths owns the objects, write_list saves them
 * and returns the file's bytes, and pairs_of cuts those into (code, value) pairs for
 * count_entities and value_after to query. Further tests drive the layers below directly: number
 * and group formatting, the order of sections, and single entities written to an open file. The
 * last groups cover what happens to an existing file when saving fails or goes through a link,
 * then read the output back with the library's own reader and with ezdxf.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/dxf/PathDxfReader.h"
#include "core/geometry/path/dxf/PathDxfWriter.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSplineInterp.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "tests/core/geometry/path/dxf/test_dxf_support.h"
#include "tests/support/TestSupport.h"

using namespace dxftest;

namespace {

constexpr double k_pi = 3.14159265358979323846;

double deg(double d)
{
    return d * k_pi / 180.0;
}

// The (code, value) pairs of a text DXF written with CR LF.
std::vector<std::pair<int, std::string>> pairs_of(const std::string& bytes)
{
    // A wrong line end or an odd number of lines gives an empty result, so a malformed file shows
    // up as zero entities and not as a crash. The codes arrive padded, such as "  0", and
    // std::stoi skips the leading blanks; a code line that is not a number makes it throw.
    std::vector<std::string> lines;
    std::vector<std::pair<int, std::string>> out;
    if (!crlf_lines(bytes, &lines) || lines.size() % 2 != 0)
        return out;
    for (std::size_t i = 0; i < lines.size(); i += 2)
        out.emplace_back(std::stoi(lines[i]), lines[i + 1]);
    return out;
}

// Looks at every group with code 0, so it counts structural markers such as SECTION, ENDSEC and
// EOF as well as drawing entities.
int count_entities(const std::vector<std::pair<int, std::string>>& pairs, const std::string& name)
{
    int n = 0;
    for (const auto& p : pairs)
        if (p.first == 0 && p.second == name)
            ++n;
    return n;
}

// The value of the first group `code` after the n-th entity named `name`.
std::string value_after(const std::vector<std::pair<int, std::string>>& pairs, const std::string& name, int code,
                        int nth = 0)
{
    // Starting at -1 makes the first match number 0. The counter sits last in the && chain, so it
    // moves only when both the code and the name match.
    int seen = -1;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i].first == 0 && pairs[i].second == name && ++seen == nth) {
            // The search ends at the next group 0, which starts another entity; without that stop,
            // a group missing here would be taken from the entity that follows. The two marker
            // strings separate a missing group from a missing entity, and std::stod throws on
            // either.
            for (std::size_t j = i + 1; j < pairs.size() && pairs[j].first != 0; ++j)
                if (pairs[j].first == code)
                    return pairs[j].second;
            return "<absent>";
        }
    }
    return "<no entity>";
}

// Owns a list of paths to write.
struct Paths {
    // The owner frees the list and the paths in it when the test ends. add hands back a borrowed
    // pointer, which lets a test alter a path after it has joined the list but must not be freed
    // by the caller.
    PathListOwner owner{path_list_new()};
    PathObj* add(PathObj* p)
    {
        path_list_append(owner.list, p);
        return p;
    }
};

// Each vertex is x, y and bulge, the bulge shaping the span that leaves that vertex. The bounding
// box is refreshed only after the vertices are in place, because the allocation alone knows
// nothing about them.
PathObj* polyline(std::initializer_list<PathVertex> vertices)
{
    const int32_t n = static_cast<int32_t>(vertices.size());
    PathObj* p = path_poly_alloc(n, n);
    int32_t i = 0;
    for (const PathVertex& v : vertices)
        path_poly_body_of(p)->vertices[i++] = v;
    path_update_box(p);
    return p;
}

// Builds a spline of order 4, which is degree 3, so n control points give n - 3 spans. Each point
// fills three consecutive doubles, x, y and 1.0, and point i therefore starts at index 3 * i. The
// box is updated last, once the control points are known.
PathObj* cubic_spline(std::initializer_list<PathPoint> points)
{
    const int32_t n = static_cast<int32_t>(points.size());
    PathObj* p = path_spline_new(n, 4, 2);
    int32_t i = 0;
    for (const PathPoint& q : points) {
        path_spline_body_of(p)->control[3 * i] = q.x;
        path_spline_body_of(p)->control[3 * i + 1] = q.y;
        path_spline_body_of(p)->control[3 * i + 2] = 1.0;
        ++i;
    }
    path_update_box(p);
    return p;
}

// The file name is fixed, so a second call in the same test replaces the first result. The bytes
// are returned even when the write reports failure, which lets tests check what a partly refused
// list leaves behind; pass ok to learn the outcome.
std::string write_list(const Paths& paths, const PathDxfAttributes* attributes = nullptr, bool* ok = nullptr)
{
    const auto file = TestHome() / "out.dxf";
    const bool written = path_dxf_write_paths(file, PATH_DXF_MODE_TEXT, paths.owner.list, attributes);
    if (ok)
        *ok = written;
    return read_bytes(file);
}

// Three empty sections take six lines each, and the ENTITIES heading takes four more, so entities
// begin at index 22. The last four lines are the closing ENDSEC and EOF, 26 in all.
const char* const k_empty_file[] = {
    "  0",    "SECTION", "  2",    "HEADER",   "  0",     "ENDSEC", "  0",    "SECTION", "  2",
    "TABLES", "  0",     "ENDSEC", "  0",      "SECTION", "  2",    "BLOCKS", "  0",     "ENDSEC",
    "  0",    "SECTION", "  2",    "ENTITIES", "  0",     "ENDSEC", "  0",    "EOF",
};

}  // namespace

// Trailing zeros go, but one decimal stays: 370.0 keeps its integer digits and gives "370.0".
// Rounding happens at the requested count, so 2/3 with 6 decimals ends in 7. Huge magnitudes, here
// from 1e18 up, collapse to 1.0E+20 with their sign. A nonzero value that rounds away keeps its
// zeros, so 1e-7 gives "0.000000" while a true zero gives "0.0".
TEST(DxfWriter, RealsTakeTheFewestDecimals)
{
    PathToleranceScope scope(10.0, 1e-12);
    struct Case {
        double value;
        int32_t decimals;
        const char* text;
    } cases[] = {
        {2.0, 12, "2.0"},
        {1.25, 12, "1.25"},
        {0.0, 12, "0.0"},
        {-3.5, 12, "-3.5"},
        {1.0 / 3.0, 12, "0.333333333333"},
        {2.0 / 3.0, 6, "0.666667"},
        {1e19, 12, "1.000000E+20"},
        {1e18, 12, "1.000000E+20"},
        {-1e18, 12, "-1.000000E+20"},
        {-5e20, 12, "-1.000000E+20"},
        {123.456, 12, "123.456"},
        {0.1, 12, "0.1"},
        {370.0, 12, "370.0"},
        {1e-7, 6, "0.000000"},
    };
    for (const Case& c : cases) {
        std::string text;
        ASSERT_TRUE(path_dxf_format_real(c.value, c.decimals, &text)) << c.value;
        EXPECT_EQ(text, c.text) << c.value;
    }
    std::string text;
    // Not-a-number has no DXF spelling, so it must be refused and not printed;
    // RefusedEntityWritesNothing relies on this to keep such a line out of the file.
    EXPECT_FALSE(path_dxf_format_real(std::nan(""), 12, &text));
}

// Codes are padded to three columns and integers to six, sign included, so -12 gets three blanks.
// Every call replaces the content of out, which is why each comparison sees one group alone. The
// value is passed by address, and its type has to suit the group code: text for 0, a double for
// 10, a 32-bit integer for 70.
TEST(DxfWriter, GroupLinesAreRightAligned)
{
    PathToleranceScope scope(10.0, 1e-12);
    // This context is filled in by hand and has no file behind it, so plain delete is used in
    // place of path_dxf_close.
    std::unique_ptr<PathDxfFile> ctx(new PathDxfFile);
    ctx->decimals = 12;
    std::string out;
    ASSERT_TRUE(path_dxf_format_group(ctx.get(), 0, "LINE", &out));
    EXPECT_EQ(out, "  0\r\nLINE\r\n");
    const double x = 2.0;
    ASSERT_TRUE(path_dxf_format_group(ctx.get(), 10, &x, &out));
    EXPECT_EQ(out, " 10\r\n2.0\r\n");
    // Group 230 comes out with sixteen decimals although the context asks for twelve, so the
    // extrusion direction does not follow the context's setting.
    const double third = 1.0 / 3.0;
    ASSERT_TRUE(path_dxf_format_group(ctx.get(), 230, &third, &out));
    EXPECT_EQ(out, "230\r\n0.3333333333333333\r\n");
    const int32_t flags = 1;
    ASSERT_TRUE(path_dxf_format_group(ctx.get(), 70, &flags, &out));
    EXPECT_EQ(out, " 70\r\n     1\r\n");
    const int32_t negative = -12;
    ASSERT_TRUE(path_dxf_format_group(ctx.get(), 62, &negative, &out));
    EXPECT_EQ(out, " 62\r\n   -12\r\n");
    ASSERT_TRUE(path_dxf_format_group(ctx.get(), 1001, "APP", &out));
    EXPECT_EQ(out, "1001\r\nAPP\r\n");
    // A line break inside a value would split the group.
    EXPECT_FALSE(path_dxf_format_group(ctx.get(), 8, "A\nB", &out));
}

TEST(DxfWriter, EmptyListGivesTheFourEmptySections)
{
    Paths paths;
    bool ok = false;
    const std::string bytes = write_list(paths, nullptr, &ok);
    EXPECT_TRUE(ok);
    std::vector<std::string> lines;
    ASSERT_TRUE(crlf_lines(bytes, &lines));
    // The exact count has to hold before the loop, since k_empty_file has 26 entries and a longer
    // file would index past its end.
    ASSERT_EQ(lines.size(), 26u);
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], k_empty_file[i]) << "line " << i + 1;
}

// The 22 lines before the first entity match the empty file. LINE and ARC then take eight groups
// each, 32 lines, and the closing ENDSEC and EOF take 4, which makes 58. With no attributes given,
// both entities land on layer "0".
TEST(DxfWriter, LineAndQuarterArcLayout)
{
    PathToleranceScope scope(10.0, 1e-12);
    Paths paths;
    paths.add(path_line_new({1.5, -2.0}, {10.0, 5.25}));
    paths.add(path_arc_new({2.0, 3.0}, 4.0, 0.0, k_pi / 2.0, 1));
    bool ok = false;
    const std::string bytes = write_list(paths, nullptr, &ok);
    EXPECT_TRUE(ok);
    std::vector<std::string> lines;
    ASSERT_TRUE(crlf_lines(bytes, &lines));
    ASSERT_EQ(lines.size(), 58u);
    for (std::size_t i = 0; i < 22; ++i)
        EXPECT_EQ(lines[i], k_empty_file[i]) << "line " << i + 1;
    const std::vector<std::string> entities = {
        "  0", "LINE", "  8", "0",   " 10", "1.5", " 20", "-2.0", " 30", "0.0",    " 11", "10.0",
        " 21", "5.25", " 31", "0.0", "  0", "ARC", "  8", "0",    " 10", "2.0",    " 20", "3.0",
        " 30", "0.0",  " 40", "4.0", " 50", "0.0", " 51", "90.0", "  0", "ENDSEC", "  0", "EOF",
    };
    for (std::size_t i = 0; i < entities.size(); ++i)
        EXPECT_EQ(lines[22 + i], entities[i]) << "line " << 23 + i;
}

TEST(DxfWriter, ArcsAndCircles)
{
    PathToleranceScope scope(1000.0, 1e-8);
    // Marks a case without angles. Exact comparison is fine because the same constant is copied
    // into the table, and no expected angle is negative.
    const double absent = -1.0;
    // A DXF arc runs counter-clockwise from group 50 to group 51, so a clockwise path is written
    // with its ends exchanged. Starting at 10 degrees and sweeping 30 clockwise ends at -20, that
    // is 340, giving 50 = 340 and 51 = 10. A counter-clockwise end is not wrapped: 350 plus 20
    // stays 370. A sweep 3e-8 radians short of a full turn, about 1.7e-6 degrees, is still an ARC
    // and matches 360 within the margin below.
    struct Case {
        const char* name;
        double start;
        double sweep;
        int32_t direction;
        const char* entity;
        double a50;
        double a51;
    } cases[] = {
        {"full circle", 0.0, 2 * k_pi, 1, "CIRCLE", absent, absent},
        {"almost full", 0.0, 2 * k_pi - 3e-8, 1, "ARC", 0.0, 360.0},
        {"clockwise", deg(10), deg(30), -1, "ARC", 340.0, 10.0},
        {"counter-clockwise past 360", deg(350), deg(20), 1, "ARC", 350.0, 370.0},
        {"clockwise from 0", 0.0, deg(90), -1, "ARC", 270.0, 0.0},
    };
    for (const Case& c : cases) {
        Paths paths;
        paths.add(path_arc_new({1.0, 1.0}, 2.0, c.start, c.sweep, c.direction));
        const auto pairs = pairs_of(write_list(paths));
        // Stops here when the entity is missing, because the std::stod calls below would throw on
        // the "<no entity>" marker.
        ASSERT_EQ(count_entities(pairs, c.entity), 1) << c.name;
        EXPECT_NEAR(std::stod(value_after(pairs, c.entity, 40)), 2.0, 1e-6) << c.name;
        if (c.a50 == absent) {
            EXPECT_EQ(value_after(pairs, c.entity, 50), "<absent>") << c.name;
            EXPECT_EQ(value_after(pairs, c.entity, 51), "<absent>") << c.name;
        } else {
            EXPECT_NEAR(std::stod(value_after(pairs, c.entity, 50)), c.a50, 1e-5) << c.name;
            EXPECT_NEAR(std::stod(value_after(pairs, c.entity, 51)), c.a51, 1e-5) << c.name;
        }
    }
    // Angles that come out whole are written short.
    Paths cw;
    // The loop above accepts near values; this compares the text itself, so rounding noise from
    // converting radians to degrees would show up as extra decimals.
    cw.add(path_arc_new({1.0, 1.0}, 2.0, deg(10), deg(30), -1));
    const auto pairs = pairs_of(write_list(cw));
    EXPECT_EQ(value_after(pairs, "ARC", 40), "2.0");
    EXPECT_EQ(value_after(pairs, "ARC", 50), "340.0");
    EXPECT_EQ(value_after(pairs, "ARC", 51), "10.0");
}

TEST(DxfWriter, ClosedAndOpenPolylines)
{
    PathToleranceScope scope(10.0, 1e-12);
    {
        Paths paths;
        // The last vertex repeats the first, so it is dropped and bit 1 of group 70 says closed
        // instead: five vertices in, four out, the final one being (0, 3).
        paths.add(polyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 0}}));
        const auto pairs = pairs_of(write_list(paths));
        EXPECT_EQ(count_entities(pairs, "POLYLINE"), 1);
        EXPECT_EQ(value_after(pairs, "POLYLINE", 66), "     1");
        EXPECT_EQ(value_after(pairs, "POLYLINE", 70), "     1");
        EXPECT_EQ(count_entities(pairs, "VERTEX"), 4);
        EXPECT_EQ(count_entities(pairs, "SEQEND"), 1);
        EXPECT_EQ(value_after(pairs, "VERTEX", 10, 3), "0.0");
        EXPECT_EQ(value_after(pairs, "VERTEX", 20, 3), "3.0");
    }
    {
        Paths paths;
        // The last vertex (0, 1) lies on the line back to the start but is not equal to it, so the
        // polyline stays open and all five vertices are written.
        paths.add(polyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 1, 0}}));
        const auto pairs = pairs_of(write_list(paths));
        EXPECT_EQ(value_after(pairs, "POLYLINE", 70), "     0");
        EXPECT_EQ(count_entities(pairs, "VERTEX"), 5);
        EXPECT_EQ(value_after(pairs, "VERTEX", 20, 4), "1.0");
    }
    {
        Paths paths;
        // A nonzero bulge sets bit 2 of group 70. Vertices without a bulge carry no group 42 at
        // all, so its absence means a straight span.
        paths.add(polyline({{0, 0, 0.5}, {4, 0, 0}, {4, 3, 0}}));
        const auto pairs = pairs_of(write_list(paths));
        EXPECT_EQ(value_after(pairs, "POLYLINE", 70), "     2");
        EXPECT_EQ(value_after(pairs, "VERTEX", 42, 0), "0.5");
        EXPECT_EQ(value_after(pairs, "VERTEX", 42, 1), "<absent>");
    }
}

TEST(DxfWriter, TrimmedPolylineWritesItsRange)
{
    PathToleranceScope scope(10.0, 1e-12);
    Paths paths;
    PathObj* p = paths.add(polyline({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}));
    // A parameter holds the position t along the whole polyline and the index of its span. Start
    // 0.5 lies halfway from (0, 0) to (2, 0), at (1, 0); end 2.5 lies halfway from (2, 2) to (0,
    // 2), at (1, 2). The two corners between them are written unchanged, which gives four
    // vertices.
    p->start = {0.5, 0};
    p->end = {2.5, 2};
    const auto pairs = pairs_of(write_list(paths));
    ASSERT_EQ(count_entities(pairs, "VERTEX"), 4);
    const char* expected[4][2] = {{"1.0", "0.0"}, {"2.0", "0.0"}, {"2.0", "2.0"}, {"1.0", "2.0"}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(value_after(pairs, "VERTEX", 10, i), expected[i][0]) << i;
        EXPECT_EQ(value_after(pairs, "VERTEX", 20, i), expected[i][1]) << i;
    }
}

// Six control points of order 4 make three spans. Eight steps per span plus the end point give 3 x
// 8 + 1 = 25 fit vertices, and with the six control points that is 31. Group 75 = 6 marks a cubic,
// and bit 4 of group 70 a spline-fit polyline.
TEST(DxfWriter, CubicSplineBecomesSplineFitPolyline)
{
    PathToleranceScope scope(10.0, 1e-12);
    Paths paths;
    paths.add(cubic_spline({{0, 0}, {1, 2}, {3, 3}, {5, 2}, {6, 0}, {8, 1}}));
    const auto pairs = pairs_of(write_list(paths));
    EXPECT_EQ(value_after(pairs, "POLYLINE", 75), "     6");
    EXPECT_EQ(value_after(pairs, "POLYLINE", 70), "     4");
    ASSERT_EQ(count_entities(pairs, "VERTEX"), 31);
    int control = 0;
    int fit = 0;
    for (int i = 0; i < 31; ++i) {
        const std::string flags = value_after(pairs, "VERTEX", 70, i);
        if (flags == "    16")
            ++control;
        else if (flags == "     8")
            ++fit;
        // The order in the file is the first control point, then the 25 fit vertices at 1 to 25,
        // then the other five control points at 26 to 30. Vertex flag 16 marks a control point and
        // 8 a fit point.
        const bool expect_control = i == 0 || i >= 26;
        EXPECT_EQ(flags, expect_control ? "    16" : "     8") << i;
    }
    EXPECT_EQ(control, 6);
    EXPECT_EQ(fit, 25);
    // The clamped spline passes through its end control points.
    EXPECT_EQ(value_after(pairs, "VERTEX", 10, 1), "0.0");
    EXPECT_EQ(value_after(pairs, "VERTEX", 10, 25), "8.0");
    EXPECT_EQ(value_after(pairs, "VERTEX", 20, 25), "1.0");
}

TEST(DxfWriter, SplinesOfOtherOrdersAndClosedSplines)
{
    PathToleranceScope scope(10.0, 1e-12);
    {
        // Quadratic: 75 = 5; 1 + (8 x 3 + 1) + 4 vertices for 5 control points.
        Paths paths;
        // Order 3 gives 5 - 2 = 3 spans. The fit vertices again follow the first control point,
        // with the remaining four after them.
        PathObj* q = paths.add(path_spline_new(5, 3, 2));
        const double cp[5][2] = {{0, 0}, {1, 1}, {2, 0}, {3, 1}, {4, 0}};
        for (int i = 0; i < 5; ++i) {
            path_spline_body_of(q)->control[3 * i] = cp[i][0];
            path_spline_body_of(q)->control[3 * i + 1] = cp[i][1];
            path_spline_body_of(q)->control[3 * i + 2] = 1.0;
        }
        path_update_box(q);
        const auto pairs = pairs_of(write_list(paths));
        EXPECT_EQ(value_after(pairs, "POLYLINE", 75), "     5");
        EXPECT_EQ(count_entities(pairs, "VERTEX"), 1 + 25 + 4);
    }
    {
        // Straight spans: the control points themselves, no spline fit.
        Paths paths;
        const PathPoint pts[3] = {{0, 0}, {1, 2}, {3, 1}};
        paths.add(path_spline_from_points(pts, 3, nullptr));
        const auto pairs = pairs_of(write_list(paths));
        EXPECT_EQ(value_after(pairs, "POLYLINE", 75), "<absent>");
        EXPECT_EQ(value_after(pairs, "POLYLINE", 70), "     0");
        EXPECT_EQ(count_entities(pairs, "VERTEX"), 3);
        EXPECT_EQ(value_after(pairs, "VERTEX", 10, 2), "3.0");
    }
    {
        // A closed cubic is written periodic: its frame points around the
        // fit vertices, one fit vertex fewer, and it reads back closed.
        Paths paths;
        const PathPoint pts[4] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
        PathObj* c = paths.add(path_spline_closed(pts, 4, PATH_KNOTS_CLAMPED));
        ASSERT_NE(c, nullptr);
        const int32_t n = path_spline_body_of(c)->count;
        ASSERT_TRUE(path_spline_is_closed(path_spline_body_of(c)));
        const std::string bytes = write_list(paths);
        const auto pairs = pairs_of(bytes);
        EXPECT_EQ(value_after(pairs, "POLYLINE", 70), "     5");
        // The last three control points of the closed spline do not appear as frame vertices. A
        // closed curve needs no extra end point, so the fit count is exactly eight per span. With
        // n = 7, for example, there would be 4 frames and 32 fit vertices, 36 in total.
        const int frames = n - 3;
        EXPECT_EQ(count_entities(pairs, "VERTEX"), frames + 8 * (n - 3));
        // Set to the opposite of the expected result, so the check below passes only if the reader
        // really reports success.
        bool failed = true;
        const auto back = read_all_paths(bytes, nullptr, &failed);
        EXPECT_FALSE(failed);
        ASSERT_EQ(back.size(), 1u);
        // Reading adds the three wrapped control points again, so the count returns to the
        // original n.
        EXPECT_EQ(path_spline_body_of(back[0].get())->count, frames + 3);
        EXPECT_TRUE(path_is_closed(back[0].get()));
    }
}

TEST(DxfWriter, EllipseBecomesArcPolyline)
{
    PathToleranceScope scope(1000.0, 1e-8);
    Paths paths;
    // The centre is (1, 2) and the half axis along x is 3, so the first vertex lies at (4, 2).
    // Being closed, the sixteen arcs need just sixteen vertices, with no repeated end.
    paths.add(path_ellipse_new({1, 2}, 3.0, 1.0, 0.0));
    const auto pairs = pairs_of(write_list(paths));
    ASSERT_EQ(count_entities(pairs, "POLYLINE"), 1);
    // Sixteen arcs around, closed; bulges kept, but no curve-fit flag.
    EXPECT_EQ(value_after(pairs, "POLYLINE", 70), "     1");
    EXPECT_EQ(count_entities(pairs, "VERTEX"), 16);
    EXPECT_NEAR(std::stod(value_after(pairs, "VERTEX", 10, 0)), 4.0, 1e-9);
    EXPECT_NEAR(std::stod(value_after(pairs, "VERTEX", 20, 0)), 2.0, 1e-9);
    EXPECT_NE(value_after(pairs, "VERTEX", 42, 0), "<absent>");
}

// Two different outcomes for a path that yields no entity: a circle of radius zero is skipped and
// the write still succeeds, while a corner makes it report failure. Even then the later line is
// written and the file is finished with its EOF, so a false result does not mean the file is
// missing.
TEST(DxfWriter, DegenerateArcIsLeftOutAndCornerFails)
{
    Paths paths;
    paths.add(path_circle_new({3, 3}, 0.0));
    paths.add(path_line_new({0, 0}, {1, 1}));
    bool ok = false;
    auto pairs = pairs_of(write_list(paths, nullptr, &ok));
    EXPECT_TRUE(ok);
    EXPECT_EQ(count_entities(pairs, "CIRCLE"), 0);
    EXPECT_EQ(count_entities(pairs, "LINE"), 1);

    Paths with_corner;
    with_corner.add(path_corner_new({0, 0}, {1, 0}, {0, 1}));
    with_corner.add(path_line_new({0, 0}, {1, 1}));
    pairs = pairs_of(write_list(with_corner, nullptr, &ok));
    EXPECT_FALSE(ok);
    EXPECT_EQ(count_entities(pairs, "LINE"), 1);
    EXPECT_EQ(count_entities(pairs, "EOF"), 1);
}

TEST(DxfWriter, AttributesAndExtrusion)
{
    PathToleranceScope scope(10.0, 1e-12);
    // The two _absent flags are inverted: zero means the value is there. A zero-filled struct
    // therefore claims a linetype and a colour, and code that wants neither has to set both flags
    // to 1.
    PathDxfAttributes attributes{};
    std::strcpy(attributes.layer, "CUT");
    // The handle is set but must not reach the file: the same attributes go to each entity of the
    // list, whereas a DXF handle has to be unique within a drawing.
    std::strcpy(attributes.handle, "1F");
    attributes.linetype_absent = 0;
    std::strcpy(attributes.linetype, "DASHED");
    attributes.elevation = 2.0;
    attributes.thickness = 0.5;
    attributes.colour_absent = 0;
    attributes.colour = 3;
    // Only z is nonzero, yet all three extrusion groups are expected, 210 and 220 as "0.0".
    attributes.extrusion[2] = 1.0;
    Paths paths;
    paths.add(path_line_new({0, 0}, {1, 1}));
    paths.add(path_arc_new({0, 0}, 1.0, 0.0, k_pi, 1));
    const auto pairs = pairs_of(write_list(paths, &attributes));
    for (const char* name : {"LINE", "ARC"}) {
        EXPECT_EQ(value_after(pairs, name, 8), "CUT") << name;
        EXPECT_EQ(value_after(pairs, name, 5), "<absent>") << name;
        EXPECT_EQ(value_after(pairs, name, 6), "DASHED") << name;
        EXPECT_EQ(value_after(pairs, name, 39), "0.5") << name;
        EXPECT_EQ(value_after(pairs, name, 62), "     3") << name;
        EXPECT_EQ(value_after(pairs, name, 210), "0.0") << name;
        EXPECT_EQ(value_after(pairs, name, 220), "0.0") << name;
        EXPECT_EQ(value_after(pairs, name, 230), "1.0") << name;
    }
    // A line keeps its z; an arc is raised by the elevation.
    EXPECT_EQ(value_after(pairs, "LINE", 30), "0.0");
    EXPECT_EQ(value_after(pairs, "ARC", 30), "2.0");
}

TEST(DxfWriter, SectionStateMachine)
{
    const auto file = TestHome() / "sections.dxf";
    // Held as a raw pointer because the result of path_dxf_close is checked below; the deleter of
    // FilePtr would discard it.
    PathDxfFile* f = path_dxf_open(file, PATH_DXF_MODE_WRITE | PATH_DXF_MODE_TEXT);
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(path_dxf_end_section(f, PATH_DXF_HEADER));
    // Jumping straight to BLOCKS writes the skipped HEADER and TABLES as empty sections, which is
    // why the finished file has four sections after only two explicit calls.
    ASSERT_TRUE(path_dxf_begin_section(f, PATH_DXF_BLOCKS));
    // The low four bits record sections begun and the next four sections ended. HEADER (0x01,
    // 0x10) and TABLES (0x02, 0x20) are begun and ended, while BLOCKS (0x04) is only begun, 0x37
    // in total.
    EXPECT_EQ(f->state & 0xff, 0x01u | 0x10u | 0x02u | 0x20u | 0x04u);
    // Sections go forward only: one already passed cannot be opened again, and only the section
    // that is open can be ended.
    EXPECT_FALSE(path_dxf_begin_section(f, PATH_DXF_TABLES));
    EXPECT_FALSE(path_dxf_begin_section(f, PATH_DXF_HEADER));
    EXPECT_FALSE(path_dxf_end_section(f, PATH_DXF_TABLES));
    EXPECT_FALSE(path_dxf_begin_section(f, 7));

    // An INSERT is welcome inside BLOCKS only, or with a known block.
    EntityPtr insert(path_dxf_entity_new(PATH_DXF_INSERT, f));
    path_dxf_set_string(insert.get(), 2, "NOPE");
    EXPECT_TRUE(path_dxf_write_entity(f, insert.get()));
    ASSERT_TRUE(path_dxf_end_section(f, PATH_DXF_BLOCKS));

    // Between the sections an entity has no place.
    EntityPtr line(path_dxf_entity_new(PATH_DXF_LINE, f));
    EXPECT_FALSE(path_dxf_write_entity(f, line.get()));
    ASSERT_TRUE(path_dxf_begin_section(f, PATH_DXF_ENTITIES));
    // The same line was refused a moment ago and is accepted now, so a refusal leaves the entity
    // usable. Writing does not take it over either: the EntityPtr still owns it and frees it after
    // the file is closed.
    EXPECT_TRUE(path_dxf_write_entity(f, line.get()));
    EXPECT_FALSE(path_dxf_begin_section(f, PATH_DXF_ENTITIES));
    // No block called NOPE was ever defined, so the insert that BLOCKS accepted is refused here.
    EXPECT_FALSE(path_dxf_write_entity(f, insert.get()));
    ASSERT_TRUE(path_dxf_end_section(f, PATH_DXF_ENTITIES));
    EXPECT_FALSE(path_dxf_end_section(f, PATH_DXF_ENTITIES));
    // Once ENTITIES has been ended, nothing more can be drawn; only closing the file remains, and
    // that adds the EOF.
    EXPECT_FALSE(path_dxf_write_entity(f, line.get()));
    EXPECT_TRUE(path_dxf_close(f));

    const auto pairs = pairs_of(read_bytes(file));
    EXPECT_EQ(count_entities(pairs, "SECTION"), 4);
    EXPECT_EQ(count_entities(pairs, "ENDSEC"), 4);
    EXPECT_EQ(count_entities(pairs, "INSERT"), 1);
    EXPECT_EQ(count_entities(pairs, "LINE"), 1);
    EXPECT_EQ(count_entities(pairs, "EOF"), 1);
}

TEST(DxfWriter, LooseVerticesGetTheirSeqend)
{
    const auto file = TestHome() / "loose.dxf";
    PathDxfFile* f = path_dxf_open(file, PATH_DXF_MODE_WRITE | PATH_DXF_MODE_TEXT);
    ASSERT_NE(f, nullptr);
    EntityPtr pl(path_dxf_entity_new(PATH_DXF_POLYLINE, f));
    path_dxf_set_string(pl.get(), 8, "L1");
    EntityPtr v(path_dxf_entity_new(PATH_DXF_VERTEX, f));
    path_dxf_set_string(v.get(), 8, "L1");
    EntityPtr line(path_dxf_entity_new(PATH_DXF_LINE, f));
    // No section was begun by hand: on a fresh file the first entity brings the ENTITIES heading
    // with it, and the loop below depends on finding that.
    EXPECT_TRUE(path_dxf_write_entity(f, pl.get()));  // no children: no SEQEND yet
    EXPECT_TRUE(path_dxf_write_entity(f, v.get()));
    EXPECT_TRUE(path_dxf_write_entity(f, v.get()));
    EXPECT_TRUE(path_dxf_write_entity(f, line.get()));  // closes the sequence first
    // A vertex is accepted without a POLYLINE before it and starts a new open sequence, which then
    // needs its own SEQEND.
    EXPECT_TRUE(path_dxf_write_entity(f, v.get()));
    EXPECT_TRUE(path_dxf_close(f));  // and the one still open
    const auto pairs = pairs_of(read_bytes(file));
    EXPECT_EQ(count_entities(pairs, "SEQEND"), 2);
    EXPECT_EQ(value_after(pairs, "SEQEND", 8, 0), "L1");
    // The ordering: POLYLINE VERTEX VERTEX SEQEND LINE VERTEX SEQEND ENDSEC.
    std::vector<std::string> names;
    bool in_entities = false;
    for (const auto& p : pairs) {
        // Collection starts after the group 2 that names the section, so the SECTION marker in
        // front of it stays out of the list.
        if (p.first == 2 && p.second == "ENTITIES")
            in_entities = true;
        else if (in_entities && p.first == 0)
            names.push_back(p.second);
    }
    const std::vector<std::string> expected = {"POLYLINE", "VERTEX", "VERTEX", "SEQEND", "LINE",
                                               "VERTEX",   "SEQEND", "ENDSEC", "EOF"};
    EXPECT_EQ(names, expected);
}

TEST(DxfWriter, RefusedEntityWritesNothing)
{
    Paths paths;
    paths.add(path_line_new({0, 0}, {1, 1}));
    // The bad coordinate is only the x of the end point, so groups before it could already have
    // been formatted. The entity must be dropped as a whole, with no stray LINE heading left, and
    // its neighbours on both sides must still be written.
    paths.add(path_line_new({0, 0}, {std::nan(""), 1}));
    paths.add(path_line_new({2, 2}, {3, 3}));
    bool ok = true;
    const std::string bytes = write_list(paths, nullptr, &ok);
    EXPECT_FALSE(ok);
    const auto pairs = pairs_of(bytes);
    ASSERT_FALSE(pairs.empty());
    EXPECT_EQ(count_entities(pairs, "LINE"), 2);
    EXPECT_EQ(bytes.find("nan"), std::string::npos);

    PathDxfAttributes bad{};
    // A line break in the layer would split the group and shift every later code and value, so the
    // entity is refused instead.
    std::strcpy(bad.layer, "A\r\nB");
    bad.linetype_absent = 1;
    bad.colour_absent = 1;
    Paths one;
    one.add(path_line_new({0, 0}, {1, 1}));
    const std::string refused = write_list(one, &bad, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(count_entities(pairs_of(refused), "LINE"), 0);
    // Thirteen pairs are the 26 lines of the empty file. This also shows that the zero count above
    // comes from a well-formed file and not from pairs_of giving up.
    EXPECT_EQ(pairs_of(refused).size(), 13u);  // still the complete empty file
}

TEST(DxfWriter, OpenFailsWithoutAFolder)
{
    Paths paths;
    paths.add(path_line_new({0, 0}, {1, 1}));
    // The writer does not create missing folders, so both the open and the whole-list write fail
    // and nothing appears on disk.
    const auto file = TestHome() / "missing" / "out.dxf";
    EXPECT_EQ(path_dxf_open(file, PATH_DXF_MODE_WRITE | PATH_DXF_MODE_TEXT), nullptr);
    EXPECT_FALSE(path_dxf_write_paths(file, PATH_DXF_MODE_TEXT, paths.owner.list, nullptr));
    EXPECT_FALSE(std::filesystem::exists(file));
    // Binary mode is refused for writing even where the folder exists. Closing a null file counts
    // as success, so a caller can close without checking first.
    EXPECT_EQ(path_dxf_open(TestHome() / "bin.dxf", PATH_DXF_MODE_WRITE | PATH_DXF_MODE_BINARY), nullptr);
    EXPECT_TRUE(path_dxf_close(nullptr));
}

TEST(DxfWriter, FailedWriteKeepsTheOldFile)
{
    const auto file = TestHome() / "keep.dxf";
    write_bytes(file, "OLD CONTENT");
    Paths paths;
    // Each LINE takes at least 79 bytes, so 2000 of them come to more than 150 kB, far past the
    // 4096 bytes allowed below.
    for (int i = 0; i < 2000; ++i)
        paths.add(path_line_new({1.0 * i, 0.5}, {i + 0.25, 7.125}));

    // Let the file system refuse everything past 4 kB, as a full disk would.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the size limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write call fails with an error instead, and the writer has to notice it.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; an ordinary process may raise that again up to the hard
    // limit, but could not undo a lowered hard limit.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = path_dxf_write_paths(file, PATH_DXF_MODE_TEXT, paths.owner.list, nullptr);
    // The limit and the signal handler are restored before anything is checked, since they hold
    // for the whole process and would also affect whatever the test program writes next. That is
    // why the result is kept in ok first.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_FALSE(ok);
    EXPECT_EQ(read_bytes(file), "OLD CONTENT");
    int files = 0;
    // Only keep.dxf should be in the folder, so a temporary file left behind would make this 2.
    for (const auto& entry : std::filesystem::directory_iterator(TestHome()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "the temporary file is removed";

    // Without the limit the same list is written and replaces the old file.
    EXPECT_TRUE(path_dxf_write_paths(file, PATH_DXF_MODE_TEXT, paths.owner.list, nullptr));
    EXPECT_EQ(count_entities(pairs_of(read_bytes(file)), "LINE"), 2000);
}

TEST(DxfWriter, FailedRenameIsReported)
{
    // The target is a folder: the file cannot be put in its place.
    const auto target = TestHome() / "folder.dxf";
    std::filesystem::create_directory(target);
    // The inner folder makes the target non-empty, so finding it afterwards shows that nothing was
    // cleared away to make room for the file.
    std::filesystem::create_directory(target / "inside");
    Paths paths;
    paths.add(path_line_new({0, 0}, {1, 1}));
    EXPECT_FALSE(path_dxf_write_paths(target, PATH_DXF_MODE_TEXT, paths.owner.list, nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(target / "inside"));
    // Folders are not counted, so the expected number is zero and any leftover temporary file
    // shows up.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestHome()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 0);
}

TEST(DxfWriter, SavingOntoALinkUpdatesItsTarget)
{
    const auto target = TestHome() / "real.dxf";
    const auto link = TestHome() / "link.dxf";
    write_bytes(target, "OLD CONTENT");
    // Owner read and write plus group read, 0640, is a mode a newly created file would not usually
    // get. Finding it afterwards shows that the new content took over the old file's permissions.
    std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                             std::filesystem::perms::group_read);
    // The link text is relative and has to be resolved against the folder of the link, not the
    // current directory. Renaming a new file onto the link's own path would replace the link and
    // leave real.dxf with its old content.
    std::filesystem::create_symlink("real.dxf", link);
    Paths paths;
    paths.add(path_line_new({0, 0}, {1, 1}));
    ASSERT_TRUE(path_dxf_write_paths(link, PATH_DXF_MODE_TEXT, paths.owner.list, nullptr));
    ASSERT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(std::filesystem::read_symlink(link), "real.dxf");
    EXPECT_EQ(count_entities(pairs_of(read_bytes(target)), "LINE"), 1);
    EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
}

TEST(DxfWriter, ReadOnlyFileIsRefusedAndKept)
{
    const auto file = TestHome() / "locked.dxf";
    write_bytes(file, "OLD CONTENT");
    // On POSIX a rename needs write permission on the folder, not on the file it replaces. Writing
    // a temporary file and renaming it would therefore overwrite a read-only file, so the refusal
    // has to come from a check of its own.
    std::filesystem::permissions(file, std::filesystem::perms::owner_read);
    Paths paths;
    paths.add(path_line_new({0, 0}, {1, 1}));
    EXPECT_EQ(path_dxf_open(file, PATH_DXF_MODE_WRITE | PATH_DXF_MODE_TEXT), nullptr);
    EXPECT_FALSE(path_dxf_write_paths(file, PATH_DXF_MODE_TEXT, paths.owner.list, nullptr));
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(read_bytes(file), "OLD CONTENT");
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TestHome()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 1) << "no temporary file is left";
}

// Compares points on the curves and not the stored numbers, because a path may come back with
// another parameter range. Each fraction f is applied to the path's own range before the two
// positions are compared.
TEST(DxfWriter, WrittenPathsReadBack)
{
    PathToleranceScope scope(10.0, 1e-12);
    Paths paths;
    paths.add(path_line_new({1, 2}, {3, 4}));
    paths.add(path_arc_new({0, 0}, 2.0, deg(30), deg(100), 1));
    paths.add(path_circle_new({5, 5}, 1.5));
    paths.add(polyline({{0, 0, 0.25}, {3, 0, 0}, {3, 3, -0.5}, {0, 0, 0}}));
    const std::string bytes = write_list(paths);
    bool failed = true;
    const auto read = read_all_paths(bytes, nullptr, &failed);
    EXPECT_FALSE(failed);
    ASSERT_EQ(read.size(), 4u);
    const auto originals = paths.owner.paths();
    for (std::size_t i = 0; i < read.size(); ++i) {
        const PathObj* a = originals[i];
        const PathObj* b = read[i].get();
        EXPECT_EQ(a->kind, b->kind) << i;
        for (double f : {0.0, 0.3, 0.5, 0.9, 1.0}) {
            // The span index starts at 0 and t may lie beyond it, so the parameter has to be
            // normalised before use. On the polyline with three spans, where t runs from 0 to 3, f
            // = 0.5 gives t = 1.5, which belongs to span 1.
            PathParam pa{a->start.t + f * (a->end.t - a->start.t), 0};
            PathParam pb{b->start.t + f * (b->end.t - b->start.t), 0};
            path_param_normalise_span(a, &pa);
            path_param_normalise_span(b, &pb);
            PathPoint qa{}, qb{};
            ASSERT_TRUE(path_point_at_param(a, pa, &qa));
            ASSERT_TRUE(path_point_at_param(b, pb, &qb));
            EXPECT_NEAR(qa.x, qb.x, 1e-9) << i << " at " << f;
            EXPECT_NEAR(qa.y, qb.y, 1e-9) << i << " at " << f;
        }
    }
}

TEST(DxfWriter, EzdxfReadsWhatWeWrite)
{
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    PathToleranceScope scope(10.0, 1e-12);
    Paths paths;
    paths.add(path_line_new({0, 0}, {10, 5}));
    paths.add(path_arc_new({2, 3}, 4.0, 0.0, k_pi / 2.0, 1));
    paths.add(path_arc_new({1, 1}, 2.0, deg(10), deg(30), -1));
    paths.add(path_circle_new({5, 5}, 1.5));
    paths.add(polyline({{0, 0, 1.0}, {2, 0, 0}, {2, 2, 0}}));
    paths.add(polyline({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}, {0, 0, 0}}));
    paths.add(cubic_spline({{0, 0}, {1, 2}, {3, 3}, {5, 2}, {6, 0}, {8, 1}}));
    PathDxfAttributes attributes{};
    std::strcpy(attributes.layer, "CUT");
    // The struct is zero-filled, which would mean that a linetype and a colour are given, so both
    // are switched off here.
    attributes.linetype_absent = 1;
    attributes.colour_absent = 1;
    const auto file = TestHome() / "checked.dxf";
    ASSERT_TRUE(path_dxf_write_paths(file, PATH_DXF_MODE_TEXT, paths.owner.list, &attributes));

    std::string out;
    const auto script = TestDataFolder() / "dxf" / "check_written.py";
    // Error output is merged into out, so a failing script shows its traceback in the test
    // message.
    ASSERT_TRUE(run_python(quote(script) + " " + quote(file), &out)) << out;
    std::istringstream lines(out);
    std::vector<std::string> found;
    for (std::string line; std::getline(lines, line);)
        found.push_back(line);
    // A POLYLINE line ends with its group 70, group 75 and vertex count, and a VERTEX line holds
    // x, y, bulge and flags. The clockwise arc appears as 340 to 10, its ends exchanged as in
    // ArcsAndCircles.
    std::vector<std::string> expected = {
        "LINE CUT 0 0 10 5", "ARC CUT 2 3 4 0 90", "ARC CUT 1 1 2 340 10", "CIRCLE CUT 5 5 1.5",  "POLYLINE CUT 2 0 3",
        "VERTEX 0 0 1 0",    "VERTEX 2 0 0 0",     "VERTEX 2 2 0 0",       "POLYLINE CUT 1 0 4",  "VERTEX 0 0 0 0",
        "VERTEX 4 0 0 0",    "VERTEX 4 3 0 0",     "VERTEX 0 3 0 0",       "POLYLINE CUT 4 6 31",
    };
    // Guards the indexing below: 14 listed lines plus the 31 vertices of the spline. The exact
    // total is checked at the end.
    ASSERT_GE(found.size(), expected.size() + 31);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(found[i], expected[i]) << i;
    // Relative to the first spline vertex, 0 is the first control point, 1 and 25 are the first
    // and last fit points, and 30 is the last control point. Both ends coincide with control
    // points because the spline is clamped.
    EXPECT_EQ(found[expected.size()], "VERTEX 0 0 0 16");
    EXPECT_EQ(found[expected.size() + 1], "VERTEX 0 0 0 8");
    EXPECT_EQ(found[expected.size() + 25], "VERTEX 8 1 0 8");
    EXPECT_EQ(found[expected.size() + 30], "VERTEX 8 1 0 16");
    EXPECT_EQ(found.size(), expected.size() + 31);
}
