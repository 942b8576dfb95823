/*
 * Loads drawings into CSectionLoader and checks which curves it lists and in what shape. The
 * drawings are written by the program's own CCadDrawing through SaveDrawing, so writer and loader
 * are tested together. Summarise then reduces the loaded curves to plain values that the cases
 * compare. The mode given to the loader decides whether open or closed curves are taken, and the
 * accepted ones end up as polylines.
 */
#include "meshtools/app/CSectionLoader.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The STL chord tolerance the loads run under.
constexpr double kStlTolerance = 0.1;

// A drawing file made by the program's own writer from what fill adds.
fs::path SaveDrawing(const std::string& name, const std::function<void(CQVKCurves&)>& fill, bool compressed = false,
                     double unitFactor = 1.0)
{
    // EXPECT is used for the save because googletest's ASSERT macros return without a value and
    // cannot stand in a function that returns a path. After a failed save the path is still
    // returned, and the load in the test fails next.
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    fill(*drawing.GetCurves());
    // The factor is stored beside the coordinates, which stay as fill gave them. Scaling to
    // millimetres is left to the loader.
    drawing.GetCurves()->unitFactor = unitFactor;
    const fs::path path = TestHome() / name;
    EXPECT_TRUE(drawing.SaveFile(path.string(), compressed));
    return path;
}

void AddLine(CQVKCurves& c, double x0, double y0, double x1, double y1)
{
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
}

// An L of three points and two segments whose ends, (0, 0) and (10, 10), do not meet.
void AddOpenPolyline(CQVKCurves& c)
{
    CCurve* e = c.AddNewCurve(nullptr);
    e->BeginPolyline(0, 0);
    e->AddPoint(10, 0);
    e->AddPoint(10, 10);
}

void AddCircle(CQVKCurves& c)
{
    // A failed ASSERT here leaves only this helper, not the calling test, which goes on with a
    // drawing that lacks the circle.
    ASSERT_TRUE(c.AddNewCurve(nullptr)->MakeCircleCenterRadius(CPoint2D(50, 50), 5));
}

void AddRectangle(CQVKCurves& c)
{
    ASSERT_TRUE(c.AddNewCurve(nullptr)->MakeRectangle(CPoint2D(20, 20), 4, 3, 0, 0));
}

// A quarter circle of radius 10 around the origin, from (10, 0) to (0, 10).
void AddArc(CQVKCurves& c)
{
    ASSERT_TRUE(c.AddNewCurve(nullptr)->MakeArcStartCenterEnd(CPoint2D(10, 0), CPoint2D(0, 0), CPoint2D(0, 10)));
}

// The values of one loaded curve that the cases compare, copied out so that the checks need no
// further calls on the curve.
struct Summary {
    int16_t kind;
    bool closed;
    int segments;
    CPoint2D start;
    CPoint2D end;
};

// Keeps the loader's order, so an index in the result is the same index in GetAt. The loader is
// taken by non-const reference and its curves are only read here.
std::vector<Summary> Summarise(CSectionLoader& loader)
{
    std::vector<Summary> out;
    for (int i = 0; i < loader.GetCount(); ++i) {
        CCurve* e = loader.GetAt(i);
        Summary s{e->GetKind(), e->IsClosed(), 0, {}, {}};
        std::vector<CSegment> segments;
        e->GetSegments(segments, true);
        s.segments = static_cast<int>(segments.size());
        // End 0 is the start of the curve and end 1 its finish.
        e->GetEndPoint(0, s.start);
        e->GetEndPoint(1, s.end);
        out.push_back(s);
    }
    return out;
}

// Compares with a small tolerance, since coordinates may have been through a file and a unit
// scaling.
void ExpectPoint(const CPoint2D& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-7);
    EXPECT_NEAR(p.y, y, 1e-7);
}

}  // namespace

TEST(SectionLoader, OpenModeTurnsALineIntoATwoVertexPolyline)
{
    const fs::path file = SaveDrawing("line.vk1", [](CQVKCurves& c) { AddLine(c, 1, 2, 11, 2); });
    CSectionLoader loader(SectionMode::OpenProfiles);
    ASSERT_TRUE(loader.LoadCadFile(file.string(), kStlTolerance));
    const std::vector<Summary> items = Summarise(loader);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, CurveKind::Polyline);
    EXPECT_FALSE(items[0].closed);
    // Two vertices make one segment, so the line gains no extra points on the way.
    EXPECT_EQ(items[0].segments, 1);
    ExpectPoint(items[0].start, 1, 2);
    ExpectPoint(items[0].end, 11, 2);
    EXPECT_EQ(loader.ItemTexts(), std::vector<std::string>{"Item #1"});
}

TEST(SectionLoader, EachModeTakesItsOwnKindsAsPolylines)
{
    // Two open and two closed shapes in one file, so each mode has something to take and something
    // to leave out.
    const fs::path file = SaveDrawing("mixed.vk1", [](CQVKCurves& c) {
        AddOpenPolyline(c);
        AddCircle(c);
        AddRectangle(c);
        AddArc(c);
    });
    {
        // Open profiles: the open polyline and the arc, in the file's order.
        CSectionLoader loader(SectionMode::OpenProfiles);
        ASSERT_TRUE(loader.LoadCadFile(file.string(), kStlTolerance));
        const std::vector<Summary> items = Summarise(loader);
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].kind, CurveKind::Polyline);
        EXPECT_EQ(items[0].segments, 2);
        ExpectPoint(items[0].end, 10, 10);
        EXPECT_EQ(items[1].kind, CurveKind::Polyline);
        // The arc stays a single segment inside its polyline. Had it been broken into chords under
        // the 0.1 tolerance, there would be several.
        EXPECT_EQ(items[1].segments, 1);
        ExpectPoint(items[1].start, 10, 0);
        ExpectPoint(items[1].end, 0, 10);
    }
    {
        // Closed profiles: the circle and the rectangle, both closed polylines.
        CSectionLoader loader(SectionMode::ClosedProfiles);
        ASSERT_TRUE(loader.LoadCadFile(file.string(), kStlTolerance));
        const std::vector<Summary> items = Summarise(loader);
        ASSERT_EQ(items.size(), 2u);
        for (const Summary& s : items) {
            EXPECT_EQ(s.kind, CurveKind::Polyline);
            EXPECT_TRUE(s.closed);
        }
        // The rectangle is second, as in the file, and starts at the corner it was made from.
        ExpectPoint(items[1].start, 20, 20);
    }
}

TEST(SectionLoader, ClosedModeWithOpenPolylineAndCircleListsOnlyTheCircle)
{
    // The open polyline comes first, so the circle has to be found behind a curve that the mode
    // leaves out.
    const fs::path file = SaveDrawing("two.vk1", [](CQVKCurves& c) {
        AddOpenPolyline(c);
        AddCircle(c);
    });
    CSectionLoader loader(SectionMode::ClosedProfiles);
    ASSERT_TRUE(loader.LoadCadFile(file.string(), kStlTolerance));
    const std::vector<Summary> items = Summarise(loader);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, CurveKind::Polyline);
    EXPECT_TRUE(items[0].closed);
}

TEST(SectionLoader, DrawingInInchesIsScaledToMillimetres)
{
    // A factor of 25.4 marks the drawing as inches: the end at x = 1 must load as 25.4, and the
    // origin stays where it is.
    const fs::path file = SaveDrawing(
        "inch.vk1", [](CQVKCurves& c) { AddLine(c, 0, 0, 1, 0); }, false, 25.4);
    CSectionLoader loader(SectionMode::OpenProfiles);
    ASSERT_TRUE(loader.LoadCadFile(file.string(), kStlTolerance));
    const std::vector<Summary> items = Summarise(loader);
    ASSERT_EQ(items.size(), 1u);
    ExpectPoint(items[0].start, 0, 0);
    ExpectPoint(items[0].end, 25.4, 0);
}

TEST(SectionLoader, SecondFileAppendsAndNumberingContinues)
{
    // The three lines have different lengths and heights, so every end point below tells which
    // file and which line it came from.
    const fs::path first = SaveDrawing("a.vk1", [](CQVKCurves& c) { AddLine(c, 0, 0, 1, 0); });
    const fs::path second = SaveDrawing("b.vk1", [](CQVKCurves& c) {
        AddLine(c, 0, 5, 2, 5);
        AddLine(c, 0, 7, 3, 7);
    });
    CSectionLoader loader(SectionMode::OpenProfiles);
    ASSERT_TRUE(loader.LoadCadFile(first.string(), kStlTolerance));
    ASSERT_TRUE(loader.LoadCadFile(second.string(), kStlTolerance));
    const std::vector<Summary> items = Summarise(loader);
    ASSERT_EQ(items.size(), 3u);
    ExpectPoint(items[0].end, 1, 0);
    ExpectPoint(items[1].end, 2, 5);
    ExpectPoint(items[2].end, 3, 7);
    // The numbers run on over both loads: the second file's lines become #2 and #3 and do not
    // start again at #1.
    EXPECT_EQ(loader.ItemTexts(), (std::vector<std::string>{"Item #1", "Item #2", "Item #3"}));
}

TEST(SectionLoader, CompressedFileListsAsItsPlainTwin)
{
    // One fill serves both files, so they can differ only in how they are stored.
    const auto fill = [](CQVKCurves& c) {
        AddOpenPolyline(c);
        AddLine(c, 3, 4, 5, 6);
        AddArc(c);
    };
    const fs::path plain = SaveDrawing("plain.vk1", fill, false);
    const fs::path packed = SaveDrawing("packed.vk1", fill, true);
    // An outside ZIP reader takes the compressed form.
    EXPECT_NE(CommandOutput("unzip -t '" + packed.string() + "'").find("No errors detected"), std::string::npos);
    CSectionLoader fromPlain(SectionMode::OpenProfiles);
    CSectionLoader fromPacked(SectionMode::OpenProfiles);
    ASSERT_TRUE(fromPlain.LoadCadFile(plain.string(), kStlTolerance));
    ASSERT_TRUE(fromPacked.LoadCadFile(packed.string(), kStlTolerance));
    const std::vector<Summary> a = Summarise(fromPlain);
    const std::vector<Summary> b = Summarise(fromPacked);
    ASSERT_EQ(a.size(), 3u);
    // The sizes must agree before the loop, which indexes both lists with the same counter.
    ASSERT_EQ(b.size(), a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b[i].kind, a[i].kind);
        EXPECT_EQ(b[i].segments, a[i].segments);
        ExpectPoint(b[i].start, a[i].start.x, a[i].start.y);
        ExpectPoint(b[i].end, a[i].end.x, a[i].end.y);
    }
}

TEST(SectionLoader, LengthToleranceIsPutBackAfterLoads)
{
    const fs::path file = SaveDrawing("tol.vk1", [](CQVKCurves& c) { AddCircle(c); });
    // LengthTolerance is a global shared with other cases, so its value is kept here and put back
    // at the end.
    const double before = LengthTolerance;
    // An unusual value, so that a loader putting back some fixed default would not pass by chance.
    LengthTolerance = 0.0123;
    CSectionLoader loader(SectionMode::ClosedProfiles);
    // EXPECT rather than ASSERT from here on: a failing check must not leave the test before the
    // global is restored.
    EXPECT_TRUE(loader.LoadCadFile(file.string(), kStlTolerance));
    EXPECT_EQ(LengthTolerance, 0.0123);
    // A load that fails because the file is missing must restore the tolerance as well.
    EXPECT_FALSE(loader.LoadCadFile((TestHome() / "missing.vk1").string(), kStlTolerance));
    EXPECT_EQ(LengthTolerance, 0.0123);
    LengthTolerance = before;
}

TEST(SectionLoader, TruncatedFileIsReportedAndTheListStaysAsItWas)
{
    const fs::path good = SaveDrawing("good.vk1", [](CQVKCurves& c) { AddLine(c, 0, 0, 4, 0); });
    // Twenty lines make the file long enough that cutting it in half loses real content.
    const fs::path cut = SaveDrawing("cut.vk1", [](CQVKCurves& c) {
        for (int i = 0; i < 20; ++i)
            AddLine(c, 0, i, 10, i);
    });
    const std::string bytes = ReadBytes(cut);
    WriteBytes(cut, bytes.substr(0, bytes.size() / 2));

    CSectionLoader loader(SectionMode::OpenProfiles);
    ASSERT_TRUE(loader.LoadCadFile(good.string(), kStlTolerance));
    // Messages from the earlier steps are dropped, so whatever is found after the next load comes
    // from the cut file.
    TestReporter().messages.clear();
    EXPECT_FALSE(loader.LoadCadFile(cut.string(), kStlTolerance));
    EXPECT_FALSE(TestReporter().messages.empty());
    const std::vector<Summary> items = Summarise(loader);
    // The line of the good file is still the only item: nothing read from the cut file before the
    // failure was left in the list.
    ASSERT_EQ(items.size(), 1u);
    ExpectPoint(items[0].end, 4, 0);
}

TEST(SectionLoader, HighlightMarksOnlyTheChosenItem)
{
    const fs::path file = SaveDrawing("hl.vk1", [](CQVKCurves& c) {
        AddLine(c, 0, 0, 1, 0);
        AddLine(c, 0, 1, 1, 1);
    });
    CSectionLoader loader(SectionMode::OpenProfiles);
    ASSERT_TRUE(loader.LoadCadFile(file.string(), kStlTolerance));
    // The index counts from 0, so this picks the second line. The chosen curve gets colour 1 and
    // the other one has 0.
    loader.Highlight(1);
    EXPECT_EQ(loader.GetAt(0)->color, 0);
    EXPECT_EQ(loader.GetAt(1)->color, 1);
}
