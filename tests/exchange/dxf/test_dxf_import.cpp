// DXF drawings turned into the program's entities, styles, layers and block
// definitions: files ezdxf writes, the conversion rules entity by entity, the
// text helpers, the table imports, and a failed import that leaves the
// drawing as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/geometry/CPointList.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfFile.h"
#include "exchange/dxf/DxfImport.h"
#include "exchange/dxf/DxfProgress.h"
#include "platform/base/Cancellation.h"
#include "platform/base/ProgressPort.h"
#include "tests/exchange/dxf/DxfTestSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/support/CurveVertices.h"

using namespace dxfx;

namespace {

// Bound for values that should pass through the conversion as doubles with nothing but rounding
// lost. Checks on float members, on ellipse extents and on circles seen through composed
// placements use looser bounds of their own, since those values go through narrower types or
// longer arithmetic.
constexpr double kExact = 1e-9;

// The arguments come in order of how often tests need them, not in file order: tables are written
// first, then blocks, then entities, because a record must be known before something refers to it.
// The blocks and entities arguments are the bare contents of their sections, while tables must
// bring its own SECTION and ENDSEC lines. An empty blocks argument still gives a BLOCKS section,
// one with nothing in it.
std::string Minimal(const std::string& entities, const std::string& blocks = "", const std::string& tables = "")
{
    return tables + "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

bool LoadBytes(DxfDatabase& db, const std::string& bytes)
{
    // The length is passed beside the pointer, so the text needs no terminator and may hold NUL
    // bytes.
    return DxfLoadMemory(db, 0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// Loads the text into a database, imports its tables and blocks and converts
// its entities into a fresh collection.
std::unique_ptr<CQVKCurves> Import(const std::string& bytes, DxfProgressSink* progress = nullptr)
{
    // The order of the imports matters. Dimension styles look up text styles and layers look up
    // line patterns, so those tables are filled first. Blocks go in before the entities, which
    // keeps by-block colours in the definitions as by block instead of taking the first insert's
    // colour. Null comes back when the text does not load; a failed conversion marks the test as
    // failed but still returns the collection.
    CDxfDrawing dxf;
    dxf.Create();
    if (!LoadBytes(*dxf.Database(), bytes))
        return nullptr;
    auto curves = std::make_unique<CQVKCurves>();
    double ltscale = 0.0;
    dxf.ImportLineTypes(*curves->GetLinePatternTable(), ltscale, true);
    dxf.ImportTextStyles(*curves->GetTextStyleTable(), true);
    dxf.ImportDimStyles(*curves->GetDimensionStyleTable(), *curves->GetTextStyleTable(), true);
    dxf.ImportLayers(*curves->GetLinePatternTable(), *curves->GetLayerTable(), true);
    dxf.ImportBlocks(*curves, true);
    EXPECT_TRUE(dxf.ToCurves(*curves, progress));
    return curves;
}

// Takes 0 for the start and 1 for the end. A curve without end points fails the test without
// stopping it, so the caller goes on with the point as it was constructed.
CPoint2D End(CCurve& c, int which)
{
    CPoint2D p;
    EXPECT_TRUE(c.GetEndPoint(which, p));
    return p;
}

// Halving the sum of opposite sides gives the same middle whichever of top and bottom is the
// larger. It is the middle of the box, so it equals the geometric centre for points, circles and
// full ellipses but not for an arc.
CPoint2D Centre(CCurve& c)
{
    const CRect2D r = c.GetExtents();
    return CPoint2D((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// Difference of two angles in radians, whole turns left out.
double AngleGap(double a, double b)
{
    // The remainder lies between minus pi and pi, so two ways of writing one direction compare as
    // equal: 330 degrees against -30 differ by 360, which leaves 0.
    return std::remainder(a - b, 2 * std::numbers::pi);
}

// Keeps what a conversion sends and can ask it to stop after a chosen number of questions. The
// members are public so that a test can set the limit before the run and read the counts after it.
class Recorder final : public DxfProgressSink {
public:
    void Progress(int percent) override { sent.push_back(percent); }
    // The count goes up before the limit is looked at, so questions are counted even when no stop
    // is wanted. With stop_after at 3 the first three questions answer false and the fourth
    // answers true, because 4 > 3.
    bool Cancelled() override { return ++asked > stop_after && stop_after >= 0; }
    std::vector<int> sent;
    int asked = 0;
    // A negative value means that no stop is ever asked.
    int stop_after = -1;
};

}  // namespace

TEST(DxfImport, ControlCodesAndMultiLineTexts)
{
    // Pairs of raw text and expected UTF-8. Some results are split into two literals because a hex
    // escape takes in as many hex digits as follow it: written as one literal, the 25 after \x98
    // would be read as part of the escape. An unknown code such as %%x loses its percent signs and
    // keeps its letter, while %% with nothing after it stays as it is.
    const struct {
        const char* in;
        const char* out;
    } codes[] = {
        {"%%c25", "\xC3\x98"
                  "25"},
        {"90%%d", "90\xC2\xB0"},
        {"%%p0.1", "\xC2\xB1"
                   "0.1"},
        {"100%%%", "100%"},
        {"%%uunder%%U and %%oover", "under and over"},
        {"%%x", "x"},
        {"50% off", "50% off"},
        {"ends %%", "ends %%"},
        {"a%%", "a%%"},
    };
    for (const auto& c : codes)
        EXPECT_EQ(DxfTranslateControlCodes(c.in), c.out) << c.in;

    // Trailing paragraph breaks are kept as empty lines: a text followed by \P\P gives three
    // lines, the last two empty. The stacked fraction 1^2 becomes 1/2, and escaped backslashes and
    // braces come out as plain characters, whereas unescaped braces only group and vanish.
    const struct {
        const char* in;
        std::vector<std::string> lines;
    } mtexts[] = {
        // Formatting goes, words stay: each paragraph a line.
        {"{\\fArial|b0|i0|c0|p34;Word}\\PSecond", {"Word", "Second"}},
        {"plain", {"plain"}},
        {"A\\~B", {"A B"}},
        {"\\S1^2; in", {"1/2 in"}},
        {"caf\\U+00E9", {"caf\xC3\xA9"}},
        {"back\\\\slash \\{braced\\}", {"back\\slash {braced}"}},
        {"{\\H2.5x;Big} \\Lunder\\l text\\P\\P", {"Big under text", "", ""}},
        {"\\A1;\\C3;coloured", {"coloured"}},
    };
    for (const auto& m : mtexts)
        EXPECT_EQ(DxfSplitMText(m.in), m.lines) << m.in;

    // Each single space separates, so two spaces in a row yield an empty word between them. A
    // caller that wants words alone has to skip the empty ones.
    EXPECT_EQ(DxfSplitWords("one  two three"), (std::vector<std::string>{"one", "", "two", "three"}));
    EXPECT_EQ(DxfSplitWords("single"), (std::vector<std::string>{"single"}));
}

TEST(DxfImport, AlignmentCodesAndDimensionTypes)
{
    // The word packs the vertical justification above the horizontal one: 513 is 2 * 256 + 1, so
    // middle and centred, which gives code 11. Horizontal values 3 (aligned) and 5 (fit) have no
    // counterpart and fall back to 2, the code of plain left text on the baseline.
    const std::pair<uint16_t, int32_t> alignments[] = {{0, 2},    {1, 3},    {2, 5},    {3, 2},    {4, 4},
                                                       {5, 2},    {256, 13}, {257, 14}, {258, 15}, {512, 10},
                                                       {513, 11}, {514, 12}, {768, 7},  {769, 8},  {770, 9}};
    for (const auto& [word, code] : alignments) {
        EXPECT_EQ(DxfTextAlignmentCode(word), code) << word;
        // The words 0, 3 and 5 share code 2 and are placed at the first point. The others are
        // placed at the second, which for them is the real anchor of the text.
        EXPECT_EQ(DxfTextUsesSecondPoint(word), word != 0 && word != 3 && word != 5) << word;
    }

    // The bit of value 32 only marks the dimension's own block: every type
    // reads as without it. The bit of value 128 (text placed by the user) is
    // kept only where a radial row knows it; a diameter or radius without it
    // reads as with it. Two-line angular dimensions (2) make nothing.
    const double deg = std::numbers::pi / 180;
    // Rotation matters for type 0: 0 and 180 degrees lie along X (mode 1), 90 and 270 along Y
    // (mode 2), and others count as rotated (mode 4), while type 1 is aligned (mode 3). The
    // multiples of pi are not exact in a double, so the classifier has to compare angles with some
    // tolerance. For ordinates the bit 64 picks the axis: 70 is 64 + 6 and gives axis 1, plain 6
    // gives axis 2.
    const struct {
        int32_t type;
        double rotation;
        int16_t kind;  // 0: nothing
        int mode, axis, diameter;
    } dims[] = {
        {0, 0.0, 17, 1, 0, 0},        {32, 0.0, 17, 1, 0, 0},      {0, 90 * deg, 17, 2, 0, 0},
        {0, 270 * deg, 17, 2, 0, 0},  {0, 180 * deg, 17, 1, 0, 0}, {0, 30 * deg, 17, 4, 0, 0},
        {32, -45 * deg, 17, 4, 0, 0}, {160, 0.0, 17, 1, 0, 0},     {128, 0.0, 17, 1, 0, 0},
        {1, 0.0, 17, 3, 0, 0},        {33, 0.0, 17, 3, 0, 0},      {161, 0.0, 17, 3, 0, 0},
        {5, 0.0, 20, 0, 0, 0},        {37, 0.0, 20, 0, 0, 0},      {165, 0.0, 20, 0, 0, 0},
        {6, 0.0, 19, 0, 2, 0},        {38, 0.0, 19, 0, 2, 0},      {70, 0.0, 19, 0, 1, 0},
        {102, 0.0, 19, 0, 1, 0},      {230, 0.0, 19, 0, 1, 0},     {131, 0.0, 21, 0, 0, 1},
        {163, 0.0, 21, 0, 0, 1},      {3, 0.0, 21, 0, 0, 1},       {35, 0.0, 21, 0, 0, 1},
        {132, 0.0, 21, 0, 0, 0},      {164, 0.0, 21, 0, 0, 0},     {4, 0.0, 21, 0, 0, 0},
        {36, 0.0, 21, 0, 0, 0},       {2, 0.0, 0, 0, 0, 0},        {34, 0.0, 0, 0, 0, 0},
        {162, 0.0, 0, 0, 0, 0},       {7, 0.0, 0, 0, 0, 0},        {64, 0.0, 0, 0, 0, 0},
        {-1, 0.0, 0, 0, 0, 0},
    };
    for (const auto& d : dims) {
        SCOPED_TRACE(d.type);
        const auto plan = DxfClassifyDimension(d.type, d.rotation);
        // Stops the test on a mismatch, because the checks below read through the plan. A row with
        // kind 0 must give no plan at all, and then there are no fields to compare.
        ASSERT_EQ(plan.has_value(), d.kind != 0);
        if (!plan)
            continue;
        EXPECT_EQ(plan->kind, d.kind);
        EXPECT_EQ(plan->mode, d.mode);
        EXPECT_EQ(plan->axis, d.axis);
        EXPECT_EQ(plan->diameter, d.diameter);
    }
}

TEST(DxfImport, EzdxfFilesImportWithItsKindsLayersAndCoordinates)
{
    // The fixtures need ezdxf, so a machine without it skips the test instead of failing it.
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    for (const char* name : {"r12", "r2000", "r2018"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<CQVKCurves> curves = Import(ReadBytes(Fixtures() / (std::string(name) + ".dxf")));
        ASSERT_NE(curves, nullptr);
        // The listing names what the drawing holds, a line per item, in the order in which the
        // entities must come out. The index next walks the collection in step with it, so a lost
        // or an extra entity shows up at the line where the two part.
        std::istringstream listing(ReadBytes(Fixtures() / (std::string(name) + ".txt")));
        int next = 0;
        // Takes the next entity and checks its kind and layer. The index moves on even when the
        // check fails, so one wrong entity does not shift the lines after it. An entity of another
        // kind comes back as null, which keeps the caller from reading it through getters meant
        // for the expected kind.
        auto take = [&](int16_t kind, const std::string& layer) -> CCurve* {
            CCurve* c = curves->GetAt(next++);
            if (!c) {
                ADD_FAILURE() << "missing entity of kind " << kind;
                return nullptr;
            }
            EXPECT_EQ(c->GetKind(), kind);
            EXPECT_EQ(curves->GetLayerName(c->layer), layer);
            return c->GetKind() == kind ? c : nullptr;
        };
        std::string line;
        while (std::getline(listing, line)) {
            SCOPED_TRACE(line);
            std::istringstream in(line);
            std::string kind, layer;
            in >> kind >> layer;
            if (kind == "LINE") {
                double x1, y1, x2, y2;
                in >> x1 >> y1 >> x2 >> y2;
                if (CCurve* c = take(CurveKind::Line, layer)) {
                    EXPECT_NEAR(End(*c, 0).x, x1, kExact);
                    EXPECT_NEAR(End(*c, 0).y, y1, kExact);
                    EXPECT_NEAR(End(*c, 1).x, x2, kExact);
                    EXPECT_NEAR(End(*c, 1).y, y2, kExact);
                }
            } else if (kind == "CIRCLE") {
                double x, y, r;
                in >> x >> y >> r;
                if (CCurve* c = take(CurveKind::Circle, layer)) {
                    const CRect2D e = c->GetExtents();
                    EXPECT_NEAR(Centre(*c).x, x, kExact);
                    EXPECT_NEAR(Centre(*c).y, y, kExact);
                    EXPECT_NEAR(e.right - e.left, 2 * r, kExact);
                }
            } else if (kind == "ARC") {
                double x, y, r, a0, a1;
                in >> x >> y >> r >> a0 >> a1;
                if (CCurve* c = take(CurveKind::Arc, layer)) {
                    const double s = a0 * std::numbers::pi / 180, t = a1 * std::numbers::pi / 180;
                    // Angles in the listing are in degrees and run counterclockwise. Matching end
                    // 0 to the start angle and end 1 to the end angle also pins the direction: an
                    // arc stored the other way round would have its ends swapped.
                    EXPECT_NEAR(End(*c, 0).x, x + r * std::cos(s), kExact);
                    EXPECT_NEAR(End(*c, 0).y, y + r * std::sin(s), kExact);
                    EXPECT_NEAR(End(*c, 1).x, x + r * std::cos(t), kExact);
                    EXPECT_NEAR(End(*c, 1).y, y + r * std::sin(t), kExact);
                }
            } else if (kind == "TEXT") {
                double x, y, h;
                std::string text;
                in >> x >> y >> h;
                // Reads the rest of the line, so a text may contain spaces. Skipping the white
                // space first drops the blank that separates the height from the text.
                std::getline(in >> std::ws, text);
                if (CCurve* c = take(CurveKind::Text, layer)) {
                    const CTextData* d = c->GetTextData();
                    ASSERT_NE(d, nullptr);
                    EXPECT_EQ(d->content, text);
                    EXPECT_NEAR(d->insertPoint.x, x, kExact);
                    EXPECT_NEAR(d->insertPoint.y, y, kExact);
                    // A single-line text is stored with 1.2 times its height in the file, so 2
                    // becomes 2.4. Multi-line texts and table text styles use the factor 1.5
                    // instead.
                    EXPECT_NEAR(d->style.height, 1.2 * h, 1e-6);  // a float member
                }
            } else if (kind == "POINT") {
                double x, y;
                in >> x >> y;
                if (CCurve* c = take(CurveKind::Point, layer)) {
                    EXPECT_NEAR(Centre(*c).x, x, kExact);
                    EXPECT_NEAR(Centre(*c).y, y, kExact);
                }
            } else if (kind == "SOLID") {
                double x0, y0, x3, y3;
                in >> x0 >> y0 >> x3 >> y3;
                // The listing gives two opposite corners. Smaller and larger values are compared
                // because neither the order of the corners nor the sense of top and bottom is
                // fixed.
                if (CCurve* c = take(CurveKind::Region, layer)) {
                    const CRect2D e = c->GetExtents();
                    EXPECT_NEAR(std::min(e.left, e.right), std::min(x0, x3), kExact);
                    EXPECT_NEAR(std::max(e.left, e.right), std::max(x0, x3), kExact);
                    EXPECT_NEAR(std::min(e.top, e.bottom), std::min(y0, y3), kExact);
                    EXPECT_NEAR(std::max(e.top, e.bottom), std::max(y0, y3), kExact);
                    // The four corners and the first one again, which closes the outline.
                    EXPECT_EQ(CurveVertices(*c).size(), 5u);
                }
            } else if (kind == "POLYLINE") {
                int n;
                in >> n;
                // Coordinates and bulges are read before the entity is taken, so the three arrays
                // have the listing's length whatever the import made.
                std::vector<double> xs(static_cast<std::size_t>(n)), ys(xs.size()), bs(xs.size());
                for (int i = 0; i < n; ++i)
                    in >> xs[static_cast<std::size_t>(i)] >> ys[static_cast<std::size_t>(i)] >>
                        bs[static_cast<std::size_t>(i)];
                if (CCurve* c = take(CurveKind::Polyline, layer)) {
                    const auto v = CurveVertices(*c);
                    ASSERT_EQ(v.size(), static_cast<std::size_t>(n));
                    for (std::size_t i = 0; i < v.size(); ++i) {
                        EXPECT_NEAR(v[i].x, xs[i], kExact);
                        EXPECT_NEAR(v[i].y, ys[i], kExact);
                    }
                    std::vector<CSegment> segments;
                    // A vertex's bulge shapes the segment that leaves it, so segment i goes with
                    // bulge i. The loop ends one short of the vertex count because no segment is
                    // checked after the last vertex. Just the choice between arc and straight line
                    // is compared here, not the size or the sign of the bulge.
                    ASSERT_TRUE(c->GetSegments(segments, true));
                    for (std::size_t i = 0; i + 1 < v.size(); ++i)
                        EXPECT_EQ(segments[i].arc != 0, bs[i] != 0.0) << i;
                }
            } else if (kind == "ELLIPSE") {
                double x, y, mx, my, ratio;
                in >> x >> y >> mx >> my >> ratio;
                if (CCurve* c = take(CurveKind::Ellipse, layer)) {
                    const CRect2D e = c->GetExtents();
                    EXPECT_NEAR(Centre(*c).x, x, 1e-6);
                    EXPECT_NEAR(Centre(*c).y, y, 1e-6);
                    // The half axis has length hypot(mx, my), so the width is twice that. This
                    // holds when the major axis lies along X; a turned ellipse would have a
                    // narrower box.
                    EXPECT_NEAR(std::fabs(e.right - e.left), 2 * std::hypot(mx, my), 1e-3);
                }
            } else if (kind == "SPLINE") {
                // The counts of control points and knots are read to reach the end points behind
                // them. Those end points are what the resulting polyline is held to, since its
                // inner vertices depend on how finely the curve is followed.
                int n, knots;
                double x0, y0, xn, yn;
                in >> n >> knots >> x0 >> y0 >> xn >> yn;
                // Control-point splines follow their curve as a polyline.
                if (CCurve* c = take(CurveKind::Polyline, layer)) {
                    EXPECT_NEAR(End(*c, 0).x, x0, kExact);
                    EXPECT_NEAR(End(*c, 0).y, y0, kExact);
                    EXPECT_NEAR(End(*c, 1).x, xn, kExact);
                    EXPECT_NEAR(End(*c, 1).y, yn, kExact);
                }
            } else if (kind == "MTEXT") {
                double x, y;
                in >> x >> y;
                // "First\PSecond" of height 1: one text per line, 1.5 apart.
                for (const char* word : {"First", "Second"}) {
                    // One line of the listing stands for two entities here, so the loop takes
                    // twice and the index advances by two.
                    if (CCurve* c = take(CurveKind::Text, layer)) {
                        EXPECT_EQ(c->GetTextData()->content, word);
                        EXPECT_NEAR(c->GetTextData()->insertPoint.x, x, kExact);
                        EXPECT_NEAR(c->GetTextData()->insertPoint.y, y, kExact);
                    }
                    y -= 1.5;
                }
            } else if (kind == "INSERT") {
                std::string block;
                double x, y, sx, sy, rotation;
                in >> block >> x >> y >> sx >> sy >> rotation;
                if (CCurve* c = take(CurveKind::Insert, layer)) {
                    EXPECT_EQ(GetInsertBlockName(*c), block);
                    EXPECT_NEAR(GetInsertPoint(*c).x, x, kExact);
                    EXPECT_NEAR(GetInsertPoint(*c).y, y, kExact);
                    double ax = 0, ay = 0;
                    GetInsertScale(*c, ax, ay);
                    EXPECT_NEAR(ax, sx, kExact);
                    EXPECT_NEAR(ay, sy, kExact);
                    // Angles are compared modulo a whole turn, since the file may say 330 degrees
                    // where the placement keeps -30.
                    EXPECT_NEAR(AngleGap(GetInsertAngle(*c), rotation * std::numbers::pi / 180), 0.0, kExact);
                }
            } else if (kind == "DIMENSION") {
                int type;
                std::string block, style;
                double arrow;
                in >> type >> block >> style >> arrow;
                // A linear dimension carrying its arrow size as an override.
                if (CCurve* c = take(CurveKind::LinearDim, layer)) {
                    ASSERT_NE(GetDimensionStyle(*c), nullptr);
                    EXPECT_FLOAT_EQ(GetDimensionStyle(*c)->arrowSize, static_cast<float>(arrow));
                    // Preset to the wrong answer, so the check below passes only if the call
                    // really wrote the flag.
                    bool angular = true;
                    EXPECT_NEAR(GetDimensionMeasurement(*c, angular), 10.0, kExact);
                    EXPECT_FALSE(angular);
                }
            } else if (kind == "LAYER") {
                // A layer line has no entity behind it, so it must not advance the index. It just
                // looks the name up in the layer table.
                bool found = false;
                curves->GetLayerTable()->FindIndex(layer, found);
                EXPECT_TRUE(found);
            }
        }
        // All the entities have been accounted for: anything the import made beyond the listing
        // would leave next short of the size.
        EXPECT_EQ(next, curves->GetSize());
        // The nested blocks became definitions; the inner one holds its line.
        const CBlockDef* inner = curves->GetBlockTable()->Find("INNER");
        ASSERT_NE(inner, nullptr);
        ASSERT_EQ(inner->entities->GetSize(), 1);
        EXPECT_EQ(inner->entities->GetAt(0)->GetKind(), CurveKind::Line);
        EXPECT_NE(curves->GetBlockTable()->Find("OUTER"), nullptr);
    }
}

// Inserts (scaled, rotated, mirrored, nested, with attributes), dimensions
// of every type ezdxf writes and leaders, against what ezdxf itself makes of
// the same files: where the block's lines and circles land, the measured
// values, the leader's points.
TEST(DxfImport, EzdxfInsertsDimensionsAndLeaders)
{
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    // Maps the tag in the listing to the kind expected from it. The value 0 says that the
    // dimension makes no entity; a tag that is not in the table is told apart from that by -1
    // further down.
    const std::pair<const char*, int16_t> dimension_kinds[] = {
        {"linear", CurveKind::LinearDim},       {"aligned", CurveKind::LinearDim},
        {"angular3p", CurveKind::AngularDim},   {"angular2l", 0},
        {"radius", CurveKind::RadialDim},       {"diameter", CurveKind::RadialDim},
        {"ordinate_x", CurveKind::OrdinateDim}, {"ordinate_y", CurveKind::OrdinateDim},
    };
    const struct {
        const char* name;
        const char* end;  // null: as written
    } files[] = {{"inserts_r12", nullptr},
                 {"inserts_r2000", nullptr},
                 {"inserts_r2018", nullptr},
                 {"inserts_r2018", "\n"},
                 {"inserts_r2018", "\r"}};
    for (const auto& [name, end] : files) {
        SCOPED_TRACE(std::string(name) + (end ? (end[0] == '\n' ? " LF" : " CR") : ""));
        const std::string bytes = ReadBytes(InsertFixtures() / (std::string(name) + ".dxf"));
        std::unique_ptr<CQVKCurves> curves = Import(end ? WithLineEnds(bytes, end) : bytes);
        ASSERT_NE(curves, nullptr);
        std::istringstream listing(ReadBytes(InsertFixtures() / (std::string(name) + ".txt")));
        int next = 0, inserts = 0, dimensions = 0, leaders = 0;
        CCurve* last_dimension = nullptr;
        std::string line;
        while (std::getline(listing, line)) {
            SCOPED_TRACE(line);
            std::istringstream in(line);
            std::string kind, layer;
            in >> kind >> layer;
            CCurve* c = nullptr;
            // FLAT lines describe the expansion of the insert before them and are consumed in its
            // branch, so they neither take an entity nor move the index.
            if (kind != "FLAT") {
                c = curves->GetAt(next);
                if (kind == "DIMENSION") {
                    std::string how;
                    in >> how;
                    int16_t want = -1;
                    for (const auto& [h, k] : dimension_kinds)
                        if (how == h)
                            want = k;
                    ASSERT_NE(want, -1) << how;
                    // Leaves before the index moves: the file has this dimension but the
                    // collection does not, and the next line has to meet the entity at the same
                    // index.
                    if (want == 0)
                        continue;  // made nothing
                    ASSERT_NE(c, nullptr);
                    ASSERT_EQ(c->GetKind(), want);
                    int type;
                    double measured;
                    in >> type >> measured;
                    bool angular = false;
                    const double ours = GetDimensionMeasurement(*c, angular);
                    EXPECT_EQ(angular, want == CurveKind::AngularDim);
                    // The program keeps angles in radians and the listing has degrees, hence the
                    // conversion. The listed value may carry a sign, while the measurement is
                    // compared as a size.
                    EXPECT_NEAR(angular ? ours * 180 / std::numbers::pi : ours, std::fabs(measured), kExact);
                    last_dimension = c;
                    ++dimensions;
                }
                ASSERT_NE(c, nullptr);
                ++next;
                EXPECT_EQ(curves->GetLayerName(c->layer), layer);
            }
            if (kind == "INSERT") {
                ASSERT_EQ(c->GetKind(), CurveKind::Insert);
                std::string block;
                double x, y, sx, sy, rotation;
                std::size_t count = 0;
                in >> block >> x >> y >> sx >> sy >> rotation >> count;
                EXPECT_EQ(GetInsertBlockName(*c), block);
                EXPECT_NEAR(GetInsertPoint(*c).x, x, kExact);
                EXPECT_NEAR(GetInsertPoint(*c).y, y, kExact);
                // Scales and rotation as the placement's axes (a mirrored
                // insert may be held as the opposite turn with Y mirrored).
                const CTransform2D t = GetInsertTransform(*c);
                const double a = rotation * std::numbers::pi / 180;
                // Sends the two unit vectors through the placement. X must land on sx times (cos
                // a, sin a) and Y on sy times (-sin a, cos a). Comparing axes and not stored
                // numbers accepts equal placements written differently: scales (-1, 1) at 0
                // degrees and (1, -1) at 180 degrees both send X to (-1, 0) and Y to (0, 1).
                double ux = 1, uy = 0, vx = 0, vy = 1;
                t.TransformVector(ux, uy);
                t.TransformVector(vx, vy);
                EXPECT_NEAR(ux, sx * std::cos(a), kExact);
                EXPECT_NEAR(uy, sx * std::sin(a), kExact);
                EXPECT_NEAR(vx, -sy * std::sin(a), kExact);
                EXPECT_NEAR(vy, sy * std::cos(a), kExact);
                // The expansion, nested inserts flattened, against ezdxf's.
                CQVKCurves* flat = GetInsertCurves(*c);
                ASSERT_NE(flat, nullptr);
                // Checked before the loop, because the loop reads that many lines from the listing
                // and indexes the expansion with the same counter.
                ASSERT_EQ(static_cast<std::size_t>(flat->GetSize()), count);
                for (std::size_t i = 0; i < count; ++i) {
                    // Reads from the same stream as the outer loop, so when the insert is done the
                    // outer loop goes on behind its FLAT lines.
                    ASSERT_TRUE(std::getline(listing, line));
                    SCOPED_TRACE(line);
                    std::istringstream item(line);
                    std::string flat_tag, flat_kind;
                    item >> flat_tag >> flat_kind;
                    CCurve* e = flat->GetAt(static_cast<int>(i));
                    if (flat_kind == "LINE") {
                        double x1, y1, x2, y2;
                        item >> x1 >> y1 >> x2 >> y2;
                        ASSERT_EQ(e->GetKind(), CurveKind::Line);
                        EXPECT_NEAR(End(*e, 0).x, x1, kExact);
                        EXPECT_NEAR(End(*e, 0).y, y1, kExact);
                        EXPECT_NEAR(End(*e, 1).x, x2, kExact);
                        EXPECT_NEAR(End(*e, 1).y, y2, kExact);
                    } else {
                        double cx, cy, r;
                        item >> cx >> cy >> r;
                        // A circle through a composed placement may be held as an
                        // ellipse of equal axes: its extents tell.
                        const CRect2D box = e->GetExtents();
                        EXPECT_TRUE(e->GetKind() == CurveKind::Circle || e->GetKind() == CurveKind::Ellipse);
                        EXPECT_NEAR(Centre(*e).x, cx, 1e-6);
                        EXPECT_NEAR(Centre(*e).y, cy, 1e-6);
                        // Unequal scales turn a circle into an ellipse, and for that kind the
                        // centre alone is compared. A true circle must have the same diameter in
                        // both directions.
                        if (flat_kind == "CIRCLE") {
                            EXPECT_NEAR(std::fabs(box.right - box.left), 2 * r, 1e-6);
                            EXPECT_NEAR(std::fabs(box.top - box.bottom), 2 * r, 1e-6);
                        }
                    }
                }
                ++inserts;
            } else if (kind == "LEADER") {
                ASSERT_EQ(c->GetKind(), CurveKind::Leader);
                double arrow;
                std::size_t n;
                in >> arrow >> n;
                const CLeaderData* d = GetLeaderData(*c);
                ASSERT_NE(d, nullptr);
                EXPECT_FLOAT_EQ(d->Style.arrowSize, static_cast<float>(arrow));
                EXPECT_EQ(d->Style.leaderArrowKind, 1);
                // The leader must keep the same number of vertices, since the loop below indexes
                // its points by the listing's count.
                ASSERT_EQ(static_cast<std::size_t>(d->Points.GetSize()), n);
                for (std::size_t i = 0; i < n; ++i) {
                    double x, y;
                    in >> x >> y;
                    EXPECT_NEAR(d->Points.GetAt(static_cast<int>(i))->x, x, kExact);
                    EXPECT_NEAR(d->Points.GetAt(static_cast<int>(i))->y, y, kExact);
                }
                ++leaders;
            } else if (kind == "LINE") {
                // Read past the insert's attributes.
                double x1, y1, x2, y2;
                in >> x1 >> y1 >> x2 >> y2;
                // A line that follows an insert with attributes must still come out, and at its
                // own place. If the reader lost its position among the attributes, this entity
                // would be missing or wrong.
                ASSERT_EQ(c->GetKind(), CurveKind::Line);
                EXPECT_NEAR(End(*c, 1).x, x2, kExact);
                EXPECT_NEAR(End(*c, 1).y, y2, kExact);
            }
        }
        EXPECT_EQ(next, curves->GetSize());
        EXPECT_EQ(inserts, 5);
        EXPECT_EQ(dimensions, 13);
        // The R12 listing has no leaders, the later two formats have two each. Counting them
        // guards against a listing that is empty or cut short, which would otherwise pass without
        // checking anything.
        EXPECT_EQ(leaders, std::string(name) == "inserts_r12" ? 0 : 2);
        // The last dimension carries arrow size 0.75, DIMTAD 2 and line colour 1 of its own.
        ASSERT_NE(last_dimension, nullptr);
        const CDimensionStyle* style = GetDimensionStyle(*last_dimension);
        ASSERT_NE(style, nullptr);
        EXPECT_FLOAT_EQ(style->arrowSize, 0.75f);
        // DIMTAD 2 in the file reads as placement 1 in the style, so the value is mapped and not
        // copied.
        EXPECT_EQ(style->textVerticalPlacement, 1);
        EXPECT_EQ(style->dimLineColour, 1);
        // Nested blocks are definitions of the drawing, made once each.
        for (const char* block : {"INNER", "OUTER", "TAGGED"})
            EXPECT_NE(curves->GetBlockTable()->Find(block), nullptr) << block;
        // The count does not grow with the number of inserts: the definition is filled once and
        // later inserts refer to it.
        EXPECT_EQ(curves->GetBlockTable()->Find("OUTER")->entities->GetSize(), 3);
    }
}

TEST(DxfImport, EntityRules)
{
    // A small table section with one dashed line type and four layers: 0 is plain, FROZEN has bit
    // 1 of its flags set, OFF has a negative colour, which is how DXF marks a layer switched off,
    // and DASH has the dashed line type.
    const std::string tables =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nCONTINUOUS\n73\n0\n0\nLTYPE\n2\nDASHED\n73\n2\n"
        "40\n3\n49\n2\n49\n-1\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\n0\n6\nCONTINUOUS\n"
        "0\nLAYER\n2\nFROZEN\n70\n1\n6\nCONTINUOUS\n0\nLAYER\n2\nOFF\n62\n-3\n6\nCONTINUOUS\n"
        "0\nLAYER\n2\nDASH\n6\nDASHED\n0\nENDTAB\n0\nENDSEC\n";
    // The numbers in the notes below are the indexes the entities get in the collection. An entity
    // that makes nothing takes no index, so the one after it gets the next free number. Adding an
    // entity in the middle shifts the indexes used in the checks.
    const std::string entities =
        // 0: colour by layer, line weight 0, scale 0; line type by layer
        "0\nLINE\n8\nDASH\n62\n256\n370\n0\n48\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
        // 1: by block, weight 35, scale -2
        "0\nLINE\n8\n0\n62\n0\n370\n35\n48\n-2\n6\nDASHED\n10\n0\n20\n0\n11\n0\n21\n1\n"
        // 2: too short, then a Z-only line: nothing
        "0\nLINE\n10\n0\n20\n0\n11\n0.00000001\n21\n0.00000001\n"
        "0\nLINE\n10\n1\n20\n1\n30\n0\n11\n1\n21\n1\n31\n5\n"
        // frozen and off layers: nothing
        "0\nCIRCLE\n8\nFROZEN\n10\n0\n20\n0\n40\n1\n0\nCIRCLE\n8\nOFF\n10\n0\n20\n0\n40\n1\n"
        // 2: arc from 350 to 10 degrees; from 10 to 10 the arc maker refuses a zero sweep
        "0\nARC\n62\n7\n10\n0\n20\n0\n40\n2\n50\n350\n51\n10\n"
        "0\nARC\n10\n0\n20\n0\n40\n2\n50\n10\n51\n10\n"
        // 3: full ellipse; 4: half
        "0\nELLIPSE\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n6.283185307179586\n"
        "0\nELLIPSE\n10\n0\n20\n0\n11\n2\n21\n0\n40\n0.5\n41\n0\n42\n3.141592653589793\n"
        // 5: closed LWPOLYLINE, second vertex bulge 1, a tiny bulge on the third
        "0\nLWPOLYLINE\n90\n4\n70\n1\n10\n0\n20\n0\n10\n2\n20\n0\n42\n1\n10\n2\n20\n2\n42\n0.00009\n"
        "10\n0\n20\n2\n"
        // 6: polyface mesh of 8 vertices
        "0\nPOLYLINE\n66\n1\n70\n64\n0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n9\n20\n9\n0\nVERTEX\n10\n9\n20\n9\n"
        "0\nVERTEX\n10\n9\n20\n9\n0\nVERTEX\n10\n5\n20\n5\n0\nVERTEX\n10\n6\n20\n6\n0\nVERTEX\n10\n7\n20\n7\n"
        "0\nVERTEX\n10\n8\n20\n8\n0\nSEQEND\n"
        // 7: solid square
        "0\nSOLID\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n"
        // blanks only: nothing
        "0\nTEXT\n10\n0\n20\n0\n40\n1\n1\n  \n"
        // 8: centred text at its second point; 9: aligned text at its insertion point
        "0\nTEXT\n10\n1\n20\n1\n11\n5\n21\n6\n40\n2\n72\n1\n1\ncentre\n"
        "0\nTEXT\n10\n1\n20\n1\n11\n5\n21\n6\n40\n2\n72\n3\n1\naligned  \n"
        // 10, 11: MTEXT rotated by its direction, lines step in +X
        "0\nMTEXT\n10\n0\n20\n0\n40\n2\n11\n0\n21\n1\n71\n1\n1\n{\\fArial;one}\\Ptwo\n"
        // 12: spline through fit points
        "0\nSPLINE\n70\n8\n71\n3\n74\n3\n12\n1\n22\n0\n13\n1\n23\n0\n11\n0\n21\n0\n11\n5\n21\n5\n11\n10\n21\n0\n"
        // one fit point: nothing
        "0\nSPLINE\n70\n8\n71\n3\n74\n1\n11\n0\n21\n0\n"
        // an insert of a block that does not exist: nothing
        "0\nINSERT\n2\nNOWHERE\n10\n0\n20\n0\n";
    std::unique_ptr<CQVKCurves> curves = Import(Minimal(entities, "", tables));
    ASSERT_NE(curves, nullptr);
    // Thirteen entities must survive from the longer list. The test stops here if the number
    // differs, since the checks below index up to 12 without asking again.
    ASSERT_EQ(curves->GetSize(), 13);
    auto at = [&](int i) { return curves->GetAt(i); };

    bool found = false;
    const int dashed = curves->GetLinePatternTable()->Lookup("DASHED", found);
    ASSERT_TRUE(found);
    // Negative colours stand for inherited ones: 256 in the file becomes -1 (by layer) and 0
    // becomes -2 (by block). Palette numbers such as 7 are kept.
    EXPECT_EQ(at(0)->color, -1);
    EXPECT_EQ(at(0)->lineweight, -1);
    // A scale of 0 would shrink the pattern to nothing, so it is raised to 0.001. A negative scale
    // loses its sign, which is why -2 arrives as 2 on the next line entity.
    EXPECT_FLOAT_EQ(at(0)->patternScale, 0.001f);
    EXPECT_EQ(at(0)->linePattern, dashed);  // the layer's line type
    EXPECT_EQ(curves->GetLayerName(at(0)->layer), "DASH");
    EXPECT_EQ(at(1)->color, -2);
    EXPECT_EQ(at(1)->lineweight, 35);
    EXPECT_FLOAT_EQ(at(1)->patternScale, 2.0f);
    EXPECT_EQ(at(1)->linePattern, dashed);

    ASSERT_EQ(at(2)->GetKind(), CurveKind::Arc);
    EXPECT_EQ(at(2)->color, 7);
    // From 350 to 10 degrees the arc passes through zero: it starts at y = 2 * sin(-10 degrees),
    // about -0.347, and ends at the mirrored +0.347. Plain subtraction of the angles would give
    // -340, so the sweep has to be taken modulo a turn.
    EXPECT_NEAR(End(*at(2), 0).y, 2 * std::sin(-10 * std::numbers::pi / 180), kExact);
    EXPECT_NEAR(End(*at(2), 1).y, 2 * std::sin(10 * std::numbers::pi / 180), kExact);
    EXPECT_NEAR(End(*at(2), 1).x, 2 * std::cos(10 * std::numbers::pi / 180), kExact);
    // The parameter range decides the kind: 0 to two pi is a whole ellipse, 0 to pi an elliptical
    // arc.
    EXPECT_EQ(at(3)->GetKind(), CurveKind::Ellipse);
    EXPECT_EQ(at(4)->GetKind(), CurveKind::EllipticalArc);

    {
        const auto v = CurveVertices(*at(5));
        // Four file vertices give five here, because closing the polyline repeats the first one at
        // the end. That makes four segments, the last one leading back to x = 0.
        ASSERT_EQ(v.size(), 5u);
        std::vector<CSegment> s;
        ASSERT_TRUE(at(5)->GetSegments(s, true));
        ASSERT_EQ(s.size(), 4u);
        EXPECT_FALSE(s[0].arc);
        EXPECT_TRUE(s[1].arc);  // a half circle from the second to the third vertex
        // The third vertex has a bulge of 0.00009, small enough to count as straight. Without such
        // a threshold it would become an arc of enormous radius.
        EXPECT_FALSE(s[2].arc);
        EXPECT_FALSE(s[3].arc);
        EXPECT_NEAR(v[4].x, 0.0, kExact);
    }
    {
        const auto v = CurveVertices(*at(6));
        // Eight vertices go in and five come out: the first is kept, the three at (9, 9) are
        // passed over, and the last four follow. So entry 0 has x = 1 and entry i has x = i + 4,
        // which runs from 5 to 8.
        ASSERT_EQ(v.size(), 5u);
        EXPECT_NEAR(v[0].x, 1.0, kExact);
        for (std::size_t i = 1; i < v.size(); ++i)
            EXPECT_NEAR(v[i].x, static_cast<double>(i + 4), kExact);
    }
    {
        ASSERT_EQ(at(7)->GetKind(), CurveKind::Region);
        const auto v = CurveVertices(*at(7));
        ASSERT_EQ(v.size(), 5u);
        // A DXF solid names its corners in a zigzag: the file has (0, 1) third and (1, 1) fourth.
        // The outline has to visit the fourth before the third, or its edges would cross like a
        // bow tie.
        const double want[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(v[static_cast<std::size_t>(i)].x, want[i][0], kExact);
            EXPECT_NEAR(v[static_cast<std::size_t>(i)].y, want[i][1], kExact);
        }
    }
    {
        const CTextData* centre = at(8)->GetTextData();
        ASSERT_NE(centre, nullptr);
        // A centred text gets code 3 and sits at its second point, x = 5. The text has no style in
        // the file, so it gets the name FromDxf and the face Arial. Its height of 2 is stored as
        // 2.4.
        EXPECT_EQ(centre->alignment, 3);
        EXPECT_NEAR(centre->insertPoint.x, 5.0, kExact);
        EXPECT_EQ(centre->style.name, "FromDxf");
        EXPECT_EQ(centre->style.fontFace, "Arial");
        EXPECT_FLOAT_EQ(centre->style.height, 2.4f);
        const CTextData* aligned = at(9)->GetTextData();
        // Aligned text falls back to code 2 and to the first point, x = 1, though the file has a
        // second one. The trailing blanks are cut off, while a text of blanks alone makes no
        // entity.
        EXPECT_EQ(aligned->alignment, 2);
        EXPECT_NEAR(aligned->insertPoint.x, 1.0, kExact);
        EXPECT_EQ(aligned->content, "aligned");
    }
    {
        const CTextData* one = at(10)->GetTextData();
        const CTextData* two = at(11)->GetTextData();
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(one->content, "one");
        EXPECT_EQ(two->content, "two");
        // The direction vector (0, 1) gives the angle of 90 degrees. The lines of a text step
        // downwards in its own frame, and down turned by 90 degrees is +X, so the second line
        // lands at x = 1.5 * 2 = 3 with y unchanged. Attachment 1, top left, reads as code 7.
        EXPECT_EQ(one->alignment, 7);
        EXPECT_NEAR(one->angle, std::numbers::pi / 2, kExact);
        EXPECT_NEAR(two->insertPoint.x, 3.0, kExact);  // 1.5 heights across the direction
        EXPECT_NEAR(two->insertPoint.y, 0.0, kExact);
        EXPECT_FLOAT_EQ(one->style.height, 3.0f);
    }
    EXPECT_EQ(at(12)->GetKind(), CurveKind::Spline);
    EXPECT_NEAR(End(*at(12), 1).x, 10.0, kExact);
}

TEST(DxfImport, DimensionAndLeaderRules)
{
    const std::string block = "0\nBLOCK\n2\n*D1\n70\n1\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
    // Builds a dimension with its line through (0, 5) and its measured points at (1, 0) and (4,
    // 3). Both differences are 3, so horizontal and vertical measure 3 and other directions
    // measure more or less. Extended data goes last, after the entity's own groups.
    auto dimension = [](const std::string& type, const std::string& rotation, const std::string& block_name,
                        const std::string& text, const std::string& xdata = "") {
        return "0\nDIMENSION\n2\n" + block_name + "\n10\n0\n20\n5\n13\n1\n23\n0\n14\n4\n24\n3\n50\n" + rotation +
               "\n70\n" + type + "\n1\n" + text + "\n" + xdata;
    };
    // Style overrides come as pairs between the braces: a 1070 group with the variable's code,
    // then its value. Here 77 is set to 2, 176 to 300 and 41 to 2.5.
    const std::string overrides = "1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n77\n1070\n2\n1070\n176\n1070\n300\n"
                                  "1070\n41\n1040\n2.5\n1002\n}\n";
    const std::string entities =
        // no block: nothing
        dimension("0", "0", "*NONE", "") +
        // 0: vertical by its rotation, with overrides and a text around the measure
        dimension("32", "90", "*D1", "pre <> post", overrides) +
        // an unknown type: nothing
        dimension("7", "0", "*D1", "") +
        // 1: a rotated one measures along its direction; 2: along X by 180 degrees
        dimension("0", "30", "*D1", "own text") + dimension("0", "180", "*D1", "") +
        // leaders: one point, then a spline one of three points with the drawing's arrow size
        "0\nLEADER\n10\n0\n20\n0\n" + "0\nLEADER\n72\n1\n10\n0\n20\n0\n10\n2\n20\n2\n10\n5\n20\n2\n" +
        // one with its own arrow size
        "0\nLEADER\n10\n1\n20\n1\n10\n3\n20\n1\n1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n41\n1040\n0.5\n1002\n}\n";
    // Sets the drawing's arrow size to 3, which a leader falls back to when it has no override of
    // its own.
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$DIMASZ\n40\n3\n0\nENDSEC\n";
    std::unique_ptr<CQVKCurves> curves = Import(header + Minimal(entities, block));
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->GetSize(), 5);
    auto linear = [&](int i) {
        EXPECT_EQ(curves->GetAt(i)->GetKind(), CurveKind::LinearDim) << i;
        return GetLinearDimData(*curves->GetAt(i));
    };
    const CLinearDimData* vertical = linear(0);
    ASSERT_NE(vertical, nullptr);
    EXPECT_EQ(vertical->Orientation, LinearOrientation::Vertical);
    EXPECT_NEAR(vertical->Measure, 3.0, kExact);
    // The overrides arrive mapped: 77 = 2 becomes placement 1, and 300, which is no palette
    // colour, becomes -1 (by layer). The arrow size of 2.5 is taken as it is.
    EXPECT_EQ(vertical->Style.textVerticalPlacement, 1);
    EXPECT_EQ(vertical->Style.dimLineColour, -1);
    EXPECT_FLOAT_EQ(vertical->Style.arrowSize, 2.5f);
    // The marker <> stands for the measured value, so the text is split around it into prefix and
    // suffix and the text itself stays empty. Text without the marker replaces the value, as the
    // next dimension shows.
    EXPECT_EQ(vertical->Text, "");
    EXPECT_EQ(vertical->Style.prefix, "pre ");
    EXPECT_EQ(vertical->Style.suffix, " post");
    const CLinearDimData* rotated = linear(1);
    ASSERT_NE(rotated, nullptr);
    EXPECT_EQ(rotated->Orientation, LinearOrientation::Rotated);
    // The difference (3, 3) projected on the direction at 30 degrees: 3 * 0.866 + 3 * 0.5, about
    // 4.098.
    EXPECT_NEAR(rotated->Measure, 3 * std::cos(std::numbers::pi / 6) + 3 * std::sin(std::numbers::pi / 6), kExact);
    EXPECT_EQ(rotated->Text, "own text");
    const CLinearDimData* flipped = linear(2);
    ASSERT_NE(flipped, nullptr);
    // A turn of 180 degrees lies along the same line as 0, so it counts as horizontal and the
    // measure stays positive.
    EXPECT_EQ(flipped->Orientation, LinearOrientation::Horizontal);
    EXPECT_NEAR(flipped->Measure, 3.0, kExact);

    // Indexes 3 and 4, because the leader with a single point makes nothing. The first takes the
    // arrow size 3 from the header, the second its own 0.5.
    const struct {
        int index;
        float arrow;
        uint8_t spline;
        std::vector<CPoint2D> points;
    } leaders[] = {
        {3, 3.0f, 1, {CPoint2D(0, 0), CPoint2D(2, 2), CPoint2D(5, 2)}},
        {4, 0.5f, 0, {CPoint2D(1, 1), CPoint2D(3, 1)}},
    };
    for (const auto& l : leaders) {
        SCOPED_TRACE(l.index);
        ASSERT_EQ(curves->GetAt(l.index)->GetKind(), CurveKind::Leader);
        const CLeaderData* d = GetLeaderData(*curves->GetAt(l.index));
        ASSERT_NE(d, nullptr);
        EXPECT_FLOAT_EQ(d->Style.arrowSize, l.arrow);
        EXPECT_EQ(d->Spline, l.spline);
        ASSERT_EQ(static_cast<std::size_t>(d->Points.GetSize()), l.points.size());
        for (std::size_t i = 0; i < l.points.size(); ++i) {
            EXPECT_NEAR(d->Points.GetAt(static_cast<int>(i))->x, l.points[i].x, kExact);
            EXPECT_NEAR(d->Points.GetAt(static_cast<int>(i))->y, l.points[i].y, kExact);
        }
    }

    // Without an arrow size of its own or the drawing's, a leader makes nothing.
    const std::string no_arrow = "0\nSECTION\n2\nHEADER\n9\n$DIMASZ\n40\n0\n0\nENDSEC\n";
    curves = Import(no_arrow + Minimal("0\nLEADER\n10\n0\n20\n0\n10\n2\n20\n2\n"));
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(curves->GetSize(), 0);
}

TEST(DxfImport, BlocksFromInserts)
{
    // OUTER stands before INNER, so an insert in a block may name a block that the file defines
    // later. SELF inserts itself, EMPTY has no entities, and B has a base point away from the
    // origin.
    const std::string blocks = "0\nBLOCK\n2\nB\n10\n1\n20\n2\n0\nLINE\n62\n0\n10\n0\n20\n0\n11\n1\n21\n0\n"
                               "0\nCIRCLE\n62\n4\n10\n0\n20\n0\n40\n1\n0\nENDBLK\n"
                               "0\nBLOCK\n2\nSELF\n0\nINSERT\n2\nSELF\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDBLK\n"
                               "0\nBLOCK\n2\nEMPTY\n0\nENDBLK\n"
                               "0\nBLOCK\n2\nOUTER\n0\nINSERT\n62\n0\n2\nINNER\n10\n0\n20\n0\n0\nENDBLK\n"
                               "0\nBLOCK\n2\nINNER\n0\nLINE\n62\n0\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
    const std::string entities = "0\nINSERT\n62\n3\n2\nB\n10\n0\n20\n0\n0\nINSERT\n62\n5\n2\nB\n10\n5\n20\n0\n"
                                 "0\nINSERT\n2\nSELF\n10\n0\n20\n0\n0\nINSERT\n2\nEMPTY\n10\n0\n20\n0\n"
                                 "0\nINSERT\n62\n4\n2\nOUTER\n10\n0\n20\n0\n";
    // Definitions made at the first insert: entities by block take its colour.
    CDxfDrawing dxf;
    // The blocks are left unimported here on purpose. ToCurves then has to make each definition
    // when it meets the first insert that needs it, which is the case the colours below depend on.
    dxf.Create();
    ASSERT_TRUE(LoadBytes(*dxf.Database(), Minimal(entities, blocks)));
    CQVKCurves curves;
    dxf.ImportLayers(*curves.GetLinePatternTable(), *curves.GetLayerTable(), true);
    ASSERT_TRUE(dxf.ToCurves(curves));
    // Two inserts of B, one of SELF and one of OUTER; the insert of the empty block makes nothing.
    ASSERT_EQ(curves.GetSize(), 4);
    const char* names[] = {"B", "B", "SELF"};
    const int16_t colours[] = {3, 5, -1};
    for (int i = 0; i < 3; ++i) {
        CCurve* c = curves.GetAt(i);
        ASSERT_EQ(c->GetKind(), CurveKind::Insert) << i;
        EXPECT_EQ(GetInsertBlockName(*c), names[i]) << i;
        EXPECT_EQ(c->color, colours[i]) << i;
    }
    // The base point (1, 2) of B lands on the insertion point (5, 0).
    EXPECT_NEAR(GetInsertPoint(*curves.GetAt(1)).x, 5.0, kExact);
    EXPECT_NEAR(GetInsertPoint(*curves.GetAt(1)).y, 0.0, kExact);
    ASSERT_EQ(GetInsertCurves(*curves.GetAt(1))->GetSize(), 2);
    // The base point is subtracted before the placement: the line's start (0, 0) lands at (0 - 1 +
    // 5, 0 - 2 + 0) = (4, -2).
    EXPECT_NEAR(End(*GetInsertCurves(*curves.GetAt(1))->GetAt(0), 0).x, 4.0, kExact);
    EXPECT_NEAR(End(*GetInsertCurves(*curves.GetAt(1))->GetAt(0), 0).y, -2.0, kExact);
    CBlockTable& table = *curves.GetBlockTable();
    ASSERT_EQ(table.GetSize(), 4);  // B, SELF, OUTER and INNER once each; EMPTY not at all
    const CBlockDef* b = table.Find("B");
    ASSERT_NE(b, nullptr);
    EXPECT_DOUBLE_EQ(b->baseX, 1.0);
    EXPECT_DOUBLE_EQ(b->baseY, 2.0);
    ASSERT_EQ(b->entities->GetSize(), 2);
    // The first insert of B has colour 3, and the by-block line takes it for good. The second
    // insert has colour 5 but shares the definition, so it does not change the line. The circle
    // has a colour of its own and keeps 4.
    EXPECT_EQ(b->entities->GetAt(0)->color, 3);
    EXPECT_EQ(b->entities->GetAt(1)->color, 4);
    const CBlockDef* self = table.Find("SELF");
    ASSERT_NE(self, nullptr);
    // The block that inserts itself holds its line and the insert of itself, drawn once.
    ASSERT_EQ(self->entities->GetSize(), 2);
    EXPECT_EQ(self->entities->GetAt(0)->GetKind(), CurveKind::Insert);
    // The expansion leaves out the inner insert of SELF, so the line alone remains. Without that
    // cut it would go on for ever.
    EXPECT_EQ(GetInsertCurves(*curves.GetAt(2))->GetSize(), 1);

    // By block down the nesting: the inner insert takes the outer's colour, and so its line.
    const CBlockDef* outer = table.Find("OUTER");
    const CBlockDef* inner = table.Find("INNER");
    ASSERT_NE(outer, nullptr);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(outer->entities->GetSize(), 1);
    EXPECT_EQ(outer->entities->GetAt(0)->color, 4);
    ASSERT_EQ(inner->entities->GetSize(), 1);
    EXPECT_EQ(inner->entities->GetAt(0)->color, 4);
    EXPECT_EQ(GetInsertCurves(*curves.GetAt(3))->GetSize(), 1);

    // Imported with the blocks first, by block stays by block.
    CQVKCurves again;
    // The same loaded file is read into a second collection, now by way of the blocks. No insert
    // is in hand at that point, so there is no colour to take and the line keeps -2.
    ASSERT_TRUE(dxf.ImportBlocks(again, true));
    EXPECT_EQ(again.GetBlockTable()->GetSize(), 4);
    EXPECT_EQ(again.GetBlockTable()->Find("B")->entities->GetAt(0)->color, -2);
}

// A chain of blocks each inserting the next, as deep as a file can hold
// blocks: the import neither runs out of stack nor loses the chain's ends.
TEST(DxfImport, LongChainOfNestedBlocks)
{
    const int depth = 2000;
    std::string blocks;
    for (int i = 0; i < depth; ++i) {
        blocks += "0\nBLOCK\n2\nB" + std::to_string(i) + "\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n";
        // The last block gets no insert, so it ends the chain with its line alone.
        if (i + 1 < depth)
            blocks += "0\nINSERT\n2\nB" + std::to_string(i + 1) + "\n10\n1\n20\n0\n";
        blocks += "0\nENDBLK\n";
    }
    std::unique_ptr<CQVKCurves> curves = Import(Minimal("0\nINSERT\n2\nB0\n10\n0\n20\n0\n", blocks));
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->GetSize(), 1);
    EXPECT_EQ(curves->GetAt(0)->GetKind(), CurveKind::Insert);
    // The expansion follows the chain down to the nesting limit, a line a level.
    EXPECT_EQ(GetInsertCurves(*curves->GetAt(0))->GetSize(), kMaxBlockNesting);
    const CBlockTable& table = *curves->GetBlockTable();
    // The limit applies to drawing, not to defining: all 2000 blocks are in the table, each with
    // its line and its insert, the last one with the line alone.
    EXPECT_EQ(table.GetSize(), depth);
    for (int i = 0; i < depth; ++i) {
        const CBlockDef* b = table.Find("B" + std::to_string(i));
        ASSERT_NE(b, nullptr) << i;
        ASSERT_EQ(b->entities->GetSize(), i + 1 < depth ? 2 : 1) << i;
    }

    // Two blocks that insert each other: each defined once, each insert drawn.
    const std::string pair = "0\nBLOCK\n2\nP\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nINSERT\n2\nQ\n10\n0\n20\n1\n"
                             "0\nENDBLK\n0\nBLOCK\n2\nQ\n0\nINSERT\n2\nP\n10\n0\n20\n1\n0\nCIRCLE\n10\n0\n20\n0\n"
                             "40\n1\n0\nENDBLK\n";
    curves = Import(Minimal("0\nINSERT\n2\nP\n10\n0\n20\n0\n0\nINSERT\n2\nQ\n10\n5\n20\n0\n", pair));
    ASSERT_NE(curves, nullptr);
    ASSERT_EQ(curves->GetSize(), 2);
    EXPECT_EQ(curves->GetBlockTable()->GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(curves->GetAt(i)->GetKind(), CurveKind::Insert);
        // At least the line of P and the circle of Q have to appear. The check is a lower bound,
        // so it does not fix at which repetition the circle of inserts is broken off.
        EXPECT_GE(GetInsertCurves(*curves->GetAt(i))->GetSize(), 2);
    }
}

TEST(DxfImport, TablesIntoTheProgramsTables)
{
    CDxfDrawing dxf;
    dxf.Create();
    // The records are put straight into the database and not read from text, so the import
    // functions are tested apart from the reader.
    DxfDatabase& db = *dxf.Database();
    DxfLineTypeRecord cont;
    cont.name = "CONTINUOUS";
    DxfLineTypeRecord dash;
    dash.name = "DASHED";
    dash.description = "__ __";
    // Positive lengths draw, negative ones skip, and 0 is a dot.
    dash.dashes = {5, -2.5, 0, -2.5};
    dash.dash_count = 4;
    DxfLineTypeRecord hidden;
    hidden.name = "HIDDEN";
    hidden.dashes = {1, -1};
    for (const auto& lt : {cont, dash, hidden})
        ASSERT_NE(DxfAddTableEntry(db, lt), 0);
    DxfTextStyleRecord romans;
    romans.name = "ROMANS";
    romans.font = "romans.shx";
    romans.height = 2;
    romans.width_factor = 0;
    romans.oblique = 15;
    romans.generation = 2;
    ASSERT_NE(DxfAddTableEntry(db, romans), 0);
    DxfDimStyleRecord ds;
    ds.name = "ARCH";
    // Records refer to each other by handle, and a handle exists once the record is in the
    // database. That is why the text style is added before the dimension style and the line types
    // before the layer.
    ds.text_style = DxfTextStyleByName(db, "ROMANS")->handle;
    ds.vars.strings[3] = "OPEN30";   // DIMBLK1
    ds.vars.strings[4] = "NOTHERE";  // DIMBLK2
    ds.vars.strings[0] = "<> mm";
    ds.vars.dimclrd = 300;
    ds.vars.reals[1] = 3.5;  // DIMASZ
    ASSERT_NE(DxfAddTableEntry(db, ds), 0);
    DxfLayerRecord walls;
    walls.name = "WALLS";
    walls.color = 5;
    walls.on = 0;
    walls.line_type = DxfLineTypeByName(db, "HIDDEN")->handle;
    ASSERT_NE(DxfAddTableEntry(db, walls), 0);

    CQVKCurves curves;
    // Without replace: a pattern DASHED already there stays as it is.
    CLinePattern mine("DASHED");
    mine.description = "own";
    curves.GetLinePatternTable()->Add(mine);
    double ltscale = 0;
    // Without replace the two missing patterns are added and the existing one is left alone, which
    // makes three. With replace the second call overwrites DASHED by name, so the count stays at
    // three.
    dxf.ImportLineTypes(*curves.GetLinePatternTable(), ltscale, false);
    EXPECT_EQ(curves.GetLinePatternTable()->GetSize(), 3);
    EXPECT_EQ(curves.GetLinePatternTable()->FindByName("DASHED")->description, "own");
    dxf.ImportLineTypes(*curves.GetLinePatternTable(), ltscale, true);
    ASSERT_EQ(curves.GetLinePatternTable()->GetSize(), 3);
    const CLinePattern* p = curves.GetLinePatternTable()->FindByName("DASHED");
    ASSERT_NE(p, nullptr);
    // A step of length 0 with the pen up comes first, then the file's dashes as plain lengths with
    // a pen flag: -2.5 becomes (2.5, 0), and the dot becomes (0, 1). Four dashes therefore give
    // five steps.
    const double steps[5][2] = {{0, 0}, {5, 1}, {2.5, 0}, {0, 1}, {2.5, 0}};
    ASSERT_EQ(p->penSteps.GetSize(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(p->penSteps.GetAt(i)->x, steps[i][0]) << i;
        EXPECT_EQ(p->penSteps.GetAt(i)->flag, steps[i][1]) << i;
    }
    EXPECT_EQ(p->description, "__ __");
    EXPECT_TRUE(curves.GetLinePatternTable()->FindByName("CONTINUOUS")->solid);

    dxf.ImportTextStyles(*curves.GetTextStyleTable(), true);
    // The name is looked up in lower case although the record has capitals, so the case must not
    // matter.
    const CTextStyle* ts = curves.GetTextStyleTable()->FindByName("romans");
    ASSERT_NE(ts, nullptr);
    EXPECT_EQ(ts->fontFace, "romans");
    // The conversions of a text style: height 2 times 1.5 is 3, a width factor of 0 is read as 1,
    // 15 degrees become 0.2618 radians, and the value 2 in the generation flags means backwards.
    // The font file loses its .shx ending to give the face.
    EXPECT_FLOAT_EQ(ts->height, 3.0f);
    EXPECT_FLOAT_EQ(ts->widthFactor, 1.0f);
    EXPECT_NEAR(ts->obliqueAngle, 0.2618, 1e-4);
    EXPECT_EQ(ts->backwards, 1);

    EXPECT_TRUE(dxf.ImportDimStyles(*curves.GetDimensionStyleTable(), *curves.GetTextStyleTable(), true));
    const CDimensionStyle* arch = curves.GetDimensionStyleTable()->FindByName("ARCH");
    ASSERT_NE(arch, nullptr);
    // OPEN30 is a known arrow name and gets a kind of its own; an unknown name gives kind 0
    // instead of failing the style.
    EXPECT_NE(arch->arrow1Kind, 0);
    EXPECT_EQ(arch->arrow2Kind, 0);
    EXPECT_EQ(arch->dimLineColour, -1);
    EXPECT_FLOAT_EQ(arch->arrowSize, 3.5f);
    // The dimension style holds a text style as a member, filled from the program's table. The
    // text styles therefore have to be imported before this call.
    EXPECT_EQ(arch->textStyle.fontFace, "romans");
    EXPECT_EQ(arch->suffix, " mm");

    // An existing layer WALLS is updated; with replace layer "0" is the table's own.
    CLayer old("WALLS");
    old.colour = 1;
    curves.GetLayerTable()->AddLayer(old, false);
    // Unlike the line patterns, an existing layer takes the file's values even without replace.
    dxf.ImportLayers(*curves.GetLinePatternTable(), *curves.GetLayerTable(), false);
    CLayer* w = curves.GetLayerTable()->FindLayer("WALLS");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->on, 0);
    EXPECT_EQ(w->colour, 5);
    bool found = false;
    // Layers store an index into the line pattern table, so the handle in the file has to be
    // resolved to the pattern of that name in the program's table.
    EXPECT_EQ(w->linePattern, curves.GetLinePatternTable()->Lookup("HIDDEN", found));
    dxf.ImportLayers(*curves.GetLinePatternTable(), *curves.GetLayerTable(), true);
    EXPECT_NE(curves.GetLayerTable()->FindLayer("0"), nullptr);
    EXPECT_NE(curves.GetLayerTable()->FindLayer("WALLS"), nullptr);

    // The viewer's layer list and switches.
    std::vector<std::string> names;
    std::vector<int32_t> on;
    // Fills two lists that run in parallel: the switch of a layer has the same position as its
    // name.
    dxf.GetLayerList(names, on);
    ASSERT_EQ(names.size(), on.size());
    const auto it = std::find(names.begin(), names.end(), "WALLS");
    ASSERT_NE(it, names.end());
    EXPECT_EQ(on[static_cast<std::size_t>(it - names.begin())], 0);
    // Names and switches are matched by position. The entry spelled exactly as the layer comes
    // last and switches it on, and that is the state the layer must end in.
    dxf.SetLayerVisibility({"walls", "WALLS"}, {0, 1});
    EXPECT_EQ(DxfLayerByName(db, "WALLS")->on, 1);
}

TEST(DxfImport, MergingBlocksFromAFile)
{
    const auto file = TestHome() / "arrows.dxf";
    WriteBytes(file,
               Minimal("0\nPOINT\n10\n0\n20\n0\n", "0\nBLOCK\n2\nARROW\n0\nLINE\n8\nX\n10\n0\n20\n0\n11\n1\n21\n0\n"
                                                   "0\nSOLID\n8\nX\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n"
                                                   "0\nENDBLK\n"));
    CDxfDrawing dxf;
    dxf.Create();
    DxfLayerRecord zero;
    zero.name = "0";
    // The target needs a layer 0 before the merge, because the merged entities name a layer X that
    // it does not have and are put on layer 0.
    dxf.AddLayer(zero);
    ASSERT_TRUE(dxf.MergeBlocksFromFile(file));
    const DxfBlock* arrow = DxfBlockByName(*dxf.Database(), "ARROW");
    ASSERT_NE(arrow, nullptr);
    ASSERT_EQ(arrow->entities.entities.size(), 2u);
    const DxfHandle layer0 = DxfLayerByName(*dxf.Database(), "0")->handle;
    EXPECT_EQ(arrow->entities.entities[0].header.layer, layer0);
    // The file's own model space holds a point, which must not come along: a merge takes blocks.
    EXPECT_TRUE(dxf.Database()->model_space.entities.empty());
    // The second time the name exists: its entities go to the model space.
    ASSERT_TRUE(dxf.MergeBlocksFromFile(file));
    // The line and the solid of the block, still without the file's point.
    EXPECT_EQ(dxf.Database()->model_space.entities.size(), 2u);
    EXPECT_FALSE(dxf.MergeBlocksFromFile(TestHome() / "missing.dxf"));
}

TEST(DxfImport, FailedImportLeavesTheDrawingAsItWas)
{
    CQVKCurves drawing;
    // The drawing under test starts with a single circle. Its entity count and kind, its layers
    // and its blocks are the state that each failed import below must leave alone.
    drawing.AddCurveWithStyle(0, 3, -1, -1, 1.0, nullptr);
    drawing.GetAt(0)->MakeCircle(0, 0, 1);
    const int layers = drawing.GetLayerTable()->GetSize();
    const std::string good = Minimal("0\nLINE\n8\nA\n10\n1\n20\n2\n11\n3\n21\n4\n");
    // The layer L names a line type that the file does not define, which makes the import put a
    // question to the user. The reporter answers no, and that has to end the import.
    const std::string question =
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nL\n6\nMISSING\n0\nENDTAB\n0\nENDSEC\n" +
        Minimal("0\nLINE\n8\nL\n10\n0\n20\n0\n11\n1\n21\n1\n");
    // Two inserts of one block. Cutting 30 bytes off the end removes the 15 bytes of the closing
    // lines, the 14 bytes of the second insert's groups and one line end. So the file breaks off
    // inside the second insert, with the block and the first insert already complete.
    const std::string inserts = Minimal("0\nINSERT\n2\nB\n10\n0\n20\n0\n0\nINSERT\n2\nB\n10\n5\n20\n0\n",
                                        "0\nBLOCK\n2\nB\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n");
    const int blocks = drawing.GetBlockTable()->GetSize();
    const struct {
        const char* what;
        // A std::string and not a pointer, because one of the cases has NUL bytes inside and is
        // built with an explicit length. As a plain C string it would end at the first of them.
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"truncated after an insert", inserts.substr(0, inserts.size() - 30)},
        {"garbage", "this is\nno drawing\n"},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0\0SECTION\0\2ENTITIES\0", 42)},
        {"line type refused", question},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = TestHome() / "in.dxf";
        WriteBytes(file, c.bytes);
        // The reporter is shared between the cases and other tests, so its messages are cleared
        // and its answer is set anew each time. Otherwise a message from an earlier case could
        // satisfy the checks.
        TestReporter().messages.clear();
        TestReporter().answer = false;
        EXPECT_EQ(DxfImportDrawing(file, &drawing, false), nullptr);
        // Asserted, since the next step takes the last message of the list.
        ASSERT_FALSE(TestReporter().messages.empty());
        // The old text, then what failed and where on a second line.
        const std::string& said = TestReporter().messages.back().text;
        EXPECT_EQ(said.substr(0, said.find('\n')), "Error while loading the DXF file!");
        ASSERT_NE(said.find('\n'), std::string::npos) << said;
        EXPECT_GT(said.size(), said.find('\n') + 1) << said;
        EXPECT_EQ(drawing.GetSize(), 1);
        EXPECT_EQ(drawing.GetAt(0)->GetKind(), CurveKind::Circle);
        EXPECT_EQ(drawing.GetLayerTable()->GetSize(), layers);
        EXPECT_EQ(drawing.GetBlockTable()->GetSize(), blocks);
    }
    // A good file gives a new collection with the old units; merged, the old entity stays.
    const auto file = TestHome() / "good.dxf";
    WriteBytes(file, good);
    drawing.SetUnits("inch", "in", 25.4);
    // Without merging, the result holds just the file's line, yet it takes over the units set on
    // the drawing. With merging, the result is one old plus one new entity. In both cases the
    // result is a separate collection and the drawing passed in keeps its single circle.
    auto fresh = DxfImportDrawing(file, &drawing, false);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->GetSize(), 1);
    EXPECT_EQ(fresh->unitAbbrev, "in");
    EXPECT_EQ(fresh->GetLayerName(fresh->GetAt(0)->layer), "A");
    auto merged = DxfImportDrawing(file, &drawing, true);
    ASSERT_NE(merged, nullptr);
    EXPECT_EQ(merged->GetSize(), 2);
    EXPECT_EQ(drawing.GetSize(), 1);
}

TEST(DxfImport, ProgressAndStop)
{
    Recorder one;
    auto curves = Import(Minimal("0\nPOINT\n10\n0\n20\n0\n"), &one);
    ASSERT_NE(curves, nullptr);
    EXPECT_EQ(curves->GetSize(), 1);
    EXPECT_EQ(one.sent, std::vector<int>{0});  // the only record lies at position 0

    std::string many;
    for (int i = 0; i < 10; ++i)
        many += "0\nPOINT\n10\n" + std::to_string(i) + "\n20\n0\n";
    Recorder all;
    curves = Import(Minimal(many), &all);
    EXPECT_EQ(curves->GetSize(), 10);
    EXPECT_EQ(all.sent.front(), 0);
    // A lower bound, as the last report may come out at 100 or above. The order matters more to a
    // window: the reports must not go backwards.
    EXPECT_GE(all.sent.back(), 100);
    EXPECT_TRUE(std::is_sorted(all.sent.begin(), all.sent.end()));

    // A stop asked while the fourth entity is in hand ends the walk after it.
    CDxfDrawing dxf;
    dxf.Create();
    ASSERT_TRUE(LoadBytes(*dxf.Database(), Minimal(many)));
    CQVKCurves some;
    Recorder stop;
    // The fourth question is the first to be answered with yes. One question goes with each
    // entity, and the entity in hand is finished, so four of the ten arrive. The conversion still
    // returns true: a stop is no failure here, and what was made so far is kept.
    stop.stop_after = 3;
    EXPECT_TRUE(dxf.ToCurves(some, &stop));
    EXPECT_EQ(some.GetSize(), 4);
}

// The steps around the conversion (tables, blocks, extents, freeing the file's
// data) have no percentage of their own: between them the import keeps a window
// alive and hears a stop, which keeps nothing and reports nothing.
TEST(DxfImport, StepsWithoutAPercentageKeepTheWindowAliveAndHearAStop)
{
    // A sink that ignores percentages and counts the steps between them, so the stop can be placed
    // at a chosen step boundary.
    class Steps final : public DxfProgressSink {
    public:
        void Progress(int) override {}
        // Turns true once more than stopAfter boundaries have passed: with 0 the stop is heard
        // right after the first one. It stays true from then on, so it does not matter how often
        // the import asks.
        bool Cancelled() override { return stopAfter >= 0 && keptAlive > stopAfter; }
        void KeepAlive() override { ++keptAlive; }
        int keptAlive = 0;
        int stopAfter = -1;
    };
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nCONTINUOUS\n73\n0\n0\nENDTAB\n"
                               "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n62\n3\n6\nCONTINUOUS\n0\nENDTAB\n0\nENDSEC\n";
    const std::string blocks = "0\nBLOCK\n2\nB\n10\n0\n20\n0\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n"
                               "0\nLINE\n10\n0\n20\n0\n11\n0\n21\n1\n0\nENDBLK\n";
    const std::string entities = "0\nINSERT\n8\nWALLS\n2\nB\n10\n5\n20\n5\n"
                                 "0\nLINE\n8\nWALLS\n10\n0\n20\n0\n11\n9\n21\n9\n";
    const auto file = TestHome() / "steps.dxf";
    WriteBytes(file, Minimal(entities, blocks, tables));

    Steps watched;
    // The same file is read without and with a sink. Watching an import must not change its
    // result, so the counts and the extents have to agree exactly.
    const auto plain = DxfImportDrawing(file, nullptr, false);
    const auto shown = DxfImportDrawing(file, nullptr, false, &watched);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetSize(), plain->GetSize());
    EXPECT_EQ(shown->GetLayerTable()->GetSize(), plain->GetLayerTable()->GetSize());
    EXPECT_EQ(shown->GetBlockTable()->GetSize(), plain->GetBlockTable()->GetSize());
    EXPECT_EQ(shown->extents.right, plain->extents.right);
    // After the read, the tables, the blocks, the conversion, the extents and the freeing.
    ASSERT_EQ(watched.keptAlive, 6);

    // Every step but the last (the data is freed: the import is done) hears a stop.
    for (int k = 0; k < watched.keptAlive - 1; ++k) {
        SCOPED_TRACE(k);
        Steps stop;
        stop.stopAfter = k;
        TestReporter().messages.clear();
        EXPECT_EQ(DxfImportDrawing(file, nullptr, false, &stop), nullptr);
        // A stop by the user returns null as a failure does, but says nothing. The empty message
        // list is what tells the two apart.
        EXPECT_TRUE(TestReporter().messages.empty());
    }
}

// The window of a load shows at once, handles its events when a step boundary
// or a question comes due, and reads the clock only once in a stride of questions.
TEST(DxfImport, WindowProgressPumpsWhenDueAndHearsAStopAtOnce)
{
    class Port final : public IProgressPort {
    public:
        class View final : public IProgressView {
        public:
            // The view keeps a reference to the port's counter and not a count of its own, because
            // the view belongs to the progress object while the test reads the number from the
            // port. The port must outlive the progress object for that, which the inner scope
            // takes care of.
            explicit View(int& pumps) : m_pumps(pumps) {}
            // A report to the view is what the test counts as one pump.
            void SetProgress(long long, long long) override { ++m_pumps; }
            bool Pump() override { return true; }

        private:
            int& m_pumps;
        };
        std::unique_ptr<IProgressView> Open(const ProgressRequest&) override { return std::make_unique<View>(pumps); }
        int pumps = 0;
    } port;
    // The port is set for the whole process, so the old one is kept and put back at the end.
    IProgressPort* previous = SetProgressPort(&port);
    {
        DxfWindowProgress progress("Loading");
        EXPECT_EQ(port.pumps, 1) << "the window shows at once";
        // One question fewer than the stride. Reading the clock costs more than answering, so
        // these questions must pass without touching it.
        for (int i = 0; i < DxfWindowProgress::kClockStride - 1; ++i)
            EXPECT_FALSE(progress.Cancelled());
        EXPECT_EQ(port.pumps, 1) << "fewer questions than the stride read no clock";

        // One and a half intervals, so the pump is surely due even if the clock and the sleep
        // disagree a little. A step boundary looks at the clock directly and does not wait for the
        // stride to fill up.
        std::this_thread::sleep_for(DxfWindowProgress::kPumpInterval * 3 / 2);
        progress.KeepAlive();
        EXPECT_EQ(port.pumps, 2) << "a step boundary pumps when due";
        progress.KeepAlive();
        EXPECT_EQ(port.pumps, 2) << "and not again before the interval";

        std::this_thread::sleep_for(DxfWindowProgress::kPumpInterval * 3 / 2);
        int asked = 0;
        // The second condition ends the loop if no pump ever comes, so a broken stride shows as a
        // failed check and not as a hanging test. The count of questions starts again at 0 here,
        // but the pump may come sooner, since the questions asked earlier can count towards the
        // stride.
        while (port.pumps == 2 && asked < 10 * DxfWindowProgress::kClockStride) {
            progress.Cancelled();
            ++asked;
        }
        EXPECT_EQ(port.pumps, 3);
        EXPECT_LE(asked, DxfWindowProgress::kClockStride);

        // Reading the token is independent of the clock: the stop is heard at the next question
        // even though the stride has just begun.
        ProgressCancelToken().Cancel();
        EXPECT_TRUE(progress.Cancelled()) << "a stop is heard at the next question";
    }
    // The token is shared by the whole process. Left cancelled, it would stop imports in tests
    // that run later.
    ProgressCancelToken().Reset();
    SetProgressPort(previous);
}

// A text style whose width factor the file leaves out reads as 0: texts and
// multi-line texts in it keep the factor 1 and so their width.
TEST(DxfImport, StyleWithoutWidthFactorKeepsTextsWide)
{
    // The first style leaves out group 41, the second sets it to 0.5. The pair shows that only the
    // missing factor is replaced and a real one is kept.
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n5\n30\n2\nNOWIDTH\n70\n0\n3\ntxt\n"
                               "0\nSTYLE\n5\n31\n2\nNARROW\n70\n0\n3\ntxt\n41\n0.5\n0\nENDTAB\n0\nENDSEC\n";
    const auto curves = Import(Minimal("0\nMTEXT\n7\nNOWIDTH\n10\n1\n20\n1\n40\n2\n1\nHead\n"
                                       "0\nTEXT\n7\nNOWIDTH\n10\n1\n20\n5\n40\n2\n1\nPlain\n"
                                       "0\nMTEXT\n7\nNARROW\n10\n1\n20\n9\n40\n2\n1\nThin\n",
                                       "", tables));
    ASSERT_TRUE(curves);
    ASSERT_EQ(curves->GetSize(), 3);
    const float expected[] = {1.0f, 1.0f, 0.5f};
    for (int i = 0; i < 3; ++i) {
        const CTextData* d = curves->GetAt(i)->GetTextData();
        ASSERT_NE(d, nullptr);
        EXPECT_FLOAT_EQ(d->style.widthFactor, expected[i]) << d->content;
        EXPECT_EQ(d->style.fontFace, "txt") << d->content;
        // The texts start at x = 1, so the right edge must lie more than one unit further. With a
        // factor of 0 the text would have no width and its box would end where it begins.
        EXPECT_GT(curves->GetAt(i)->GetExtents().right, 2.0) << d->content;
    }
}

TEST(DxfImport, HatchesBecomeRegions)
{
    // A square with a square island, hatched with a pattern the drawing does
    // not know, at scale 2 and angle 30: the style keeps the pattern at scale
    // 1 and angle 0, the region the scale and angle.
    const std::string square =
        "92\n3\n72\n0\n73\n1\n93\n4\n10\n0\n20\n0\n10\n20\n20\n0\n10\n20\n20\n20\n10\n0\n20\n20\n97\n0\n";
    const std::string island =
        "92\n2\n72\n0\n73\n1\n93\n4\n10\n5\n20\n5\n10\n8\n20\n5\n10\n8\n20\n8\n10\n5\n20\n8\n97\n0\n";
    // The file's lines: 45 + 30 degrees, offset (-2.245, 2.245) x 2 turned by
    // 30 degrees; dashes 5 and -2.5 at scale 2.
    const double a = 30 * std::numbers::pi / 180;
    const double ox = -2.2450640303 * 2, oy = 2.2450640303 * 2;
    std::ostringstream lines;
    // Seventeen significant digits carry a double through text and back without loss, which the
    // bounds of 1e-9 below rely on.
    lines.precision(17);
    lines << "53\n75\n43\n0\n44\n0\n45\n"
          << ox * std::cos(a) - oy * std::sin(a) << "\n46\n"
          << ox * std::sin(a) + oy * std::cos(a) << "\n79\n2\n49\n5\n49\n-2.5\n";
    // The hatch announces two boundary paths and one family of lines; each count has to agree with
    // the groups that follow it, since the reader goes by the counts.
    const std::string pattern = "0\nHATCH\n62\n3\n2\nMYPAT\n70\n0\n91\n2\n" + square + island +
                                "75\n1\n76\n1\n52\n30\n41\n2\n77\n0\n78\n1\n" + lines.str() + "98\n0\n";
    // Solid: a flood fill in the hatch's colour.
    const std::string solid = "0\nHATCH\n62\n5\n2\nSOLID\n70\n1\n91\n1\n" + square + "75\n0\n76\n1\n98\n0\n";
    // A second hatch of the same pattern at scale 1 shares the style.
    const std::string again = "0\nHATCH\n2\nMYPAT\n70\n0\n91\n1\n" + square +
                              "75\n1\n76\n1\n52\n0\n41\n1\n77\n0\n78\n1\n53\n45\n43\n0\n44\n0\n45\n-2.2450640303\n"
                              "46\n2.2450640303\n79\n2\n49\n2.5\n49\n-1.25\n98\n0\n";
    // A pattern neither the drawing nor the file defines, and a hatch without
    // a boundary: nothing.
    const std::string unknown = "0\nHATCH\n2\nNOLINES\n70\n0\n91\n1\n" + square + "75\n1\n76\n1\n98\n0\n";
    const std::string empty = "0\nHATCH\n2\nSOLID\n70\n1\n91\n0\n75\n0\n76\n1\n98\n0\n";
    std::unique_ptr<CQVKCurves> curves = Import(Minimal(pattern + solid + again + unknown + empty));
    ASSERT_NE(curves, nullptr);
    // Five hatches go in and three regions come out, in file order.
    ASSERT_EQ(curves->GetSize(), 3);

    CCurve& hatched = *curves->GetAt(0);
    ASSERT_EQ(hatched.GetKind(), CurveKind::Region);
    EXPECT_EQ(hatched.color, 3);
    // The inner square becomes an island of the same region and not a region of its own.
    EXPECT_EQ(GetIslandCount(hatched), 1);
    const CRegionData* r = GetRegionData(hatched);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->boundaryVisible, 0);  // a hatch draws no outline of its own
    EXPECT_DOUBLE_EQ(GetHatchScale(hatched), 2.0);
    EXPECT_NEAR(GetHatchAngle(hatched), a, 1e-12);
    const CHatchStyleTable& styles = *curves->GetHatchStyleTable();
    // The first and the third hatch use the same pattern at different scales and angles. One style
    // is enough for both because scale and angle are kept on the region.
    ASSERT_EQ(styles.GetSize(), 1);
    const CHatchStyle* style = styles.GetAt(GetHatchStyle(hatched));
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->name, "MYPAT");
    EXPECT_DOUBLE_EQ(style->scale, 1.0);
    ASSERT_EQ(style->lines.size(), 1u);
    const CHatchLine& family = style->lines[0];
    // The file's 75 degrees less the hatch's 30 leave 45. The offset without scale and angle,
    // (-2.245, 2.245), is at right angles to that line. In the line's own frame it is therefore 0
    // along and 2.245 * sqrt(2) = 3.175 across.
    EXPECT_NEAR(family.angle, std::numbers::pi / 4, 1e-9);
    EXPECT_NEAR(family.deltaX, 0.0, 1e-9);
    EXPECT_NEAR(family.deltaY, 3.175, 1e-9);
    EXPECT_EQ(family.linePattern.solid, 0);
    // The outer square with its first corner repeated. The island's corners are not part of this
    // list.
    EXPECT_EQ(CurveVertices(hatched).size(), 5u);

    CCurve& filled = *curves->GetAt(1);
    ASSERT_EQ(filled.GetKind(), CurveKind::Region);
    // A negative style index means that no line pattern is used; the fill colour comes from the
    // hatch's own colour, and a transparency of 0 makes it opaque.
    EXPECT_LT(GetHatchStyle(filled), 0);
    EXPECT_EQ(GetFillColor(filled), 5);
    EXPECT_EQ(GetFillTransparency(filled), 0);

    CCurve& shared = *curves->GetAt(2);
    EXPECT_EQ(GetHatchStyle(shared), GetHatchStyle(hatched));
    EXPECT_DOUBLE_EQ(GetHatchScale(shared), 1.0);

    // A style of the pattern's name in the drawing is used as it is.
    CDxfDrawing dxf;
    dxf.Create();
    ASSERT_TRUE(LoadBytes(*dxf.Database(), Minimal(again)));
    CQVKCurves own;
    CHatchStyle mine;
    mine.name = "MYPAT";
    mine.lines.emplace_back().deltaY = 7.0;
    CHatchStyle other;
    other.name = "OTHER";
    // Added first so that the wanted style sits at index 1. If the lookup failed and fell back to
    // index 0, the check below would notice.
    own.GetHatchStyleTable()->Add(other);
    own.GetHatchStyleTable()->Add(mine);
    ASSERT_TRUE(dxf.ToCurves(own, nullptr));
    ASSERT_EQ(own.GetSize(), 1);
    EXPECT_EQ(GetHatchStyle(*own.GetAt(0)), 1);
    // Neither a copy nor a renamed style is added for the file's pattern, although its lines
    // differ from those of the style in the drawing.
    EXPECT_EQ(own.GetHatchStyleTable()->GetSize(), 2);
}

TEST(DxfImport, DimensionColoursByBlockAndByLayer)
{
    // DXF 0 is the dimension's own colour (by block), not palette entry 0:
    // a red dimension draws its arrows and text red.
    const struct {
        int32_t dxf;
        int16_t colour;
    } cases[] = {{0, -2}, {256, -1}, {300, -1}, {5, 5}, {7, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dxf);
        CDimensionStyle st;
        // Starts from a value that none of the cases expects, so a colour that was never written
        // shows up.
        st.dimLineColour = st.extLineColour = st.textColour = 99;
        // The codes 176, 177 and 178 set the colours of the dimension line, the extension lines
        // and the text. All three follow the same mapping, and a number outside the palette, such
        // as 300, becomes by layer.
        DxfSetDimVariableInt(st, 176, c.dxf);
        DxfSetDimVariableInt(st, 177, c.dxf);
        DxfSetDimVariableInt(st, 178, c.dxf);
        EXPECT_EQ(st.dimLineColour, c.colour);
        EXPECT_EQ(st.extLineColour, c.colour);
        EXPECT_EQ(st.textColour, c.colour);
        DxfDimVariables vars;
        CDimensionStyle whole;
        // When a whole set of variables is applied, the dimension line colour comes as an argument
        // of its own. It has to go through the same mapping as the single variable.
        DxfSetDimVariables(whole, vars, static_cast<int16_t>(c.dxf));
        EXPECT_EQ(whole.dimLineColour, c.colour);
    }
}

TEST(DxfImport, DimensionUnitFormats)
{
    // DXF counts the formats from 1 (scientific, decimal, engineering,
    // architectural, fractional); the style from 0. The system's own format
    // reads as decimal; the alternate units have plain architectural and
    // fractional besides the stacked ones.
    const struct {
        int32_t dxf;
        int16_t linear;
        int16_t alternate;
    } cases[] = {{1, 0, 0}, {2, 1, 1}, {3, 2, 2}, {4, 3, 3}, {5, 4, 4}, {6, 1, 3}, {7, 1, 4}, {8, 1, 1}, {0, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dxf);
        CDimensionStyle st;
        // Code 277 is the format of the main units, 273 that of the alternate ones.
        DxfSetDimVariableInt(st, 277, c.dxf);
        DxfSetDimVariableInt(st, 273, c.dxf);
        EXPECT_EQ(st.linearFormat, c.linear);
        EXPECT_EQ(st.altFormat, c.alternate);
    }
    // A DIMSTYLE without the two variables is decimal, as DXF defaults them.
    const std::string tables = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nSTYLE\n0\nSTYLE\n2\nSTANDARD\n3\ntxt\n0\nENDTAB\n"
                               "0\nTABLE\n2\nDIMSTYLE\n0\nDIMSTYLE\n2\nPLAIN\n0\nENDTAB\n0\nENDSEC\n";
    std::unique_ptr<CQVKCurves> curves = Import(Minimal("", "", tables));
    ASSERT_NE(curves, nullptr);
    const CDimensionStyle* plain = curves->GetDimensionStyleTable()->FindByName("PLAIN");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->linearFormat, 1);
    EXPECT_EQ(plain->altFormat, 1);
}

TEST(DxfImport, DimensionTextWhereTheFilePutsIt)
{
    // A style that lets the user place the text (DIMUPT): the text stays at
    // its default place unless the type's bit 128 says the user moved it to
    // the text point (11, 21).
    const std::string block = "0\nBLOCK\n2\n*D1\n70\n1\n0\nLINE\n10\n0\n20\n0\n11\n1\n21\n0\n0\nENDBLK\n";
    // The text point (7, 9) lies well away from the dimension line at y = 5, so a text moved there
    // cannot be mistaken for one at its default place. The variable with code 288 is given as an
    // override on the dimension itself.
    auto dimension = [](const std::string& type, const std::string& upt) {
        return "0\nDIMENSION\n2\n*D1\n10\n0\n20\n5\n11\n7\n21\n9\n13\n0\n23\n0\n14\n10\n24\n0\n50\n0\n70\n" + type +
               "\n1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n288\n1070\n" + upt + "\n1002\n}\n";
    };
    // The first two rows differ in the bit alone: 160 is 128 + 32. Both set the variable to 1, and
    // still only the row with the bit places the text. So the variable gives permission, and the
    // type says whether it was used.
    const struct {
        const char* type;
        const char* upt;
        uint8_t placed;
    } cases[] = {{"32", "1", 0}, {"160", "1", 1}, {"32", "0", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.upt);
        std::unique_ptr<CQVKCurves> curves = Import(Minimal(dimension(c.type, c.upt), block));
        ASSERT_NE(curves, nullptr);
        ASSERT_EQ(curves->GetSize(), 1);
        const CLinearDimData* d = GetLinearDimData(*curves->GetAt(0));
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->TextPlacedByUser, c.placed);
        if (c.placed) {
            EXPECT_NEAR(d->TextPos.x, 7.0, kExact);
            EXPECT_NEAR(d->TextPos.y, 9.0, kExact);
        }
        // The dimension line stays where the file puts it.
        EXPECT_NEAR(d->DimLineStart.y, 5.0, kExact);
    }
}

namespace {

// Every value an entity keeps, nested expansions included, one line each.
void DumpEntities(CQVKCurves& curves, const std::string& indent, std::ostringstream& out)
{
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve& c = *curves.GetAt(i);
        // Optional parts are written as 0 or 1, so the dump tells whether a part exists without
        // going into it. Layers and line patterns appear as indexes, which makes the text depend
        // on the order of the tables too.
        out << indent << c.GetKind() << ' ' << c.layer << ' ' << c.color << ' ' << c.linePattern << ' ' << c.lineweight
            << ' ' << c.patternScale << ' ' << c.flags << ' ' << c.eraseMark << " '" << c.name << "' "
            << c.GetBoxDisplay() << ' ' << c.GetSyncPoints().size() << ' ' << (c.record ? 1 : 0) << ' '
            << (c.derivedPath ? 1 : 0) << ' ' << (c.primitives ? 1 : 0);
        if (const PathObj* p = c.path.get()) {
            out << " path " << p->kind << ' ' << p->box.xmin << ' ' << p->box.ymin << ' ' << p->box.xmax << ' '
                << p->box.ymax << ' ' << p->start.t << ' ' << p->start.span << ' ' << p->end.t << ' ' << p->end.span
                << ' ' << p->tag;
            CPoint2D a, b;
            // End points are written when both exist. Leaving them out for other curves keeps
            // undefined numbers out of the dump, which would make the hash vary.
            if (c.GetEndPoint(0, a, c.path.get()) && c.GetEndPoint(1, b, c.path.get()))
                out << " ends " << a.x << ' ' << a.y << ' ' << b.x << ' ' << b.y;
        }
        out << '\n';
        // An insert's expansion follows its own line, two blanks further in, so the text shows
        // which entities belong to which insert.
        if (CQVKCurves* expanded = GetInsertCurves(c))
            DumpEntities(*expanded, indent + "  ", out);
    }
}

// FNV-1a of the text: the dump itself is long.
uint64_t TextHash(const std::string& text)
{
    uint64_t h = 1469598103934665603ull;
    // Read as unsigned char, so a byte above 127 gives the same value on each platform. A signed
    // char would be widened with ones in front and change the hash. The multiplication overflows
    // on purpose, which for an unsigned type wraps round.
    for (const unsigned char ch : text) {
        h ^= ch;
        h *= 1099511628211ull;
    }
    return h;
}

}  // namespace

// A chain of blocks placed turned, scaled and mirrored, each holding a line,
// an arc, a circle and a by-block line besides the insert of the next: every
// block definition and the model space, with the inserts' expansions, read to
// the last bit as they were read when each copy was first cloned and then
// transformed.
TEST(DxfImport, NestedChainExpansionsKeepEveryValue)
{
    // Single digits are needed here: the number is pasted behind "0." and "1." to give every block
    // slightly different coordinates. At 10 or more, "1.10" would be the same value as "1.1".
    const int depth = 9;
    std::string blocks;
    for (int i = 0; i < depth; ++i) {
        const std::string n = std::to_string(i);
        blocks += "0\nBLOCK\n2\nC" + n + "\n10\n0." + n + "\n20\n-0.25\n";
        blocks +=
            "0\nLINE\n8\nL" + n + "\n62\n" + std::to_string(1 + i % 7) + "\n10\n0\n20\n0\n11\n1." + n + "\n21\n0.3\n";
        blocks += "0\nLINE\n62\n0\n10\n-2\n20\n1\n11\n-2.5\n21\n1.75\n";
        blocks += "0\nARC\n10\n3\n20\n1\n40\n0.7\n50\n15\n51\n250\n";
        blocks += "0\nCIRCLE\n10\n-1\n20\n2\n40\n0.5\n";
        if (i + 1 < depth) {
            // The X scale cycles through 1.5, 0.5 and -1. The Y scale equals it for even i and is
            // 1.25 for odd i, so the chain mixes even, uneven and mirrored placements: level 1 has
            // (0.5, 1.25), level 2 has (-1, -1) and level 5 has (-1, 1.25). Each level also turns
            // by 17.5 degrees more than the one before.
            const double scale = i % 3 == 0 ? 1.5 : (i % 3 == 1 ? 0.5 : -1.0);
            std::ostringstream insert;
            insert.precision(17);
            insert << "0\nINSERT\n2\nC" << i + 1 << "\n62\n0\n10\n"
                   << 1 + i << "\n20\n0.5\n41\n"
                   << scale << "\n42\n"
                   << (i % 2 == 0 ? scale : 1.25) << "\n50\n"
                   << 17.5 * i << "\n";
            blocks += insert.str();
        }
        blocks += "0\nENDBLK\n";
    }
    // The second insert enters the chain in the middle, at C4. It has to use the definitions that
    // already exist, with a placement of its own.
    const std::string entities = "0\nINSERT\n2\nC0\n62\n3\n10\n10\n20\n-4\n50\n33\n0\nINSERT\n2\nC4\n10\n-7\n20\n2\n"
                                 "41\n2\n42\n2\n";
    std::unique_ptr<CQVKCurves> curves = Import(Minimal(entities, blocks));
    ASSERT_NE(curves, nullptr);
    std::ostringstream out;
    // With fewer digits two different doubles could print alike, and a change in the last bits
    // would go unseen.
    out.precision(17);
    const CBlockTable& table = *curves->GetBlockTable();
    ASSERT_EQ(table.GetSize(), depth);
    for (int i = 0; i < table.GetSize(); ++i) {
        out << "block " << table.GetAt(i)->name << '\n';
        DumpEntities(*table.GetAt(i)->entities, "  ", out);
    }
    out << "model\n";
    DumpEntities(*curves, "  ", out);
    const std::string dump = out.str();
    // The expansion of the model space's first insert holds every level.
    EXPECT_EQ(GetInsertCurves(*curves->GetAt(0))->GetSize(), 4 * depth);
    // The hash covers the text, so a change to the fields, their order or the number format in the
    // dump changes it as surely as a changed coordinate does. On a mismatch the whole dump is
    // printed, because the hash alone would not show what differs.
    EXPECT_EQ(TextHash(dump), 1786417828048417130ull) << dump;
}
