/*
 * Checks how text is measured, placed, hit and drawn, for single lines, texts along a path,
 * attributes and dimension texts. A style and a set of parameters go through MakeText or
 * MakeCurvedText into a CCurve, whose box, glyph outlines and glyph placements are then compared
 * with the font file's own numbers or with plain geometry. The drawing tests send the entity to a
 * recording device and search the recorded calls. All tests that use the fixtures rely on the
 * fixture font and on the global length tolerance, which is set to 1e-6 before each test and
 * restored after it.
 */
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/DimensionTextFormat.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/CFontSizeFactors.h"
#include "platform/base/Encoding.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/support/FixtureTextFonts.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kPi = std::numbers::pi;
const char* const kFace = "DejaVu Sans";

CFreeTypeFontService& Fonts()
{
    return FixtureTextFonts::Fonts();
}

FontMetricsReference ReadReference(const std::vector<std::string>& texts)
{
    return ReadFontMetricsReference(FixtureFontFile(), texts);
}

CTextStyle FixtureStyle()
{
    CTextStyle s;
    s.name = "Standard";
    s.fontFace = kFace;
    // With a style height of 0 the height comes from the text parameters, which lets each test
    // choose its own.
    s.height = 0.0f;
    return s;
}

struct Box {
    double xmin, ymin, xmax, ymax;
};

// The four numbers are copied out of the path, so a Box taken before a transform still holds the
// old extents after the entity has been laid out again.
Box BoxOf(CCurve& c)
{
    const PathObj* p = c.GetPath(1);
    return {p->box.xmin, p->box.ymin, p->box.xmax, p->box.ymax};
}

class TextLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_fonts.ready);
        LengthTolerance = 1e-6;
    }
    void TearDown() override { LengthTolerance = savedTolerance; }

    // The style lives only for the duration of the call, as does the pointer to it in the
    // parameters. The width matters just for the alignments that stretch or spread the text; the
    // others ignore it.
    static void MakeTextEntity(CCurve& c, const std::string& content, int32_t alignment, double height = 10.0,
                               CPoint2D at = CPoint2D(0.0, 0.0), double angle = 0.0, double width = 0.0)
    {
        const CTextStyle style = FixtureStyle();
        TextParams p;
        p.content = content;
        p.insertPoint = at;
        p.angle = angle;
        p.width = width;
        p.height = height;
        p.alignment = alignment;
        p.style = &style;
        MakeText(c, p);
    }

    FixtureTextFonts m_fonts;
    // Initialised when the fixture is constructed, which is before SetUp, so it holds the value
    // from outside the test.
    double savedTolerance = LengthTolerance;
};

}  // namespace

TEST_F(TextLayoutTest, ControlCodesExpandInEitherCaseAndCountCharacters)
{
    struct Case {
        const char* in;
        const char* out;
        std::size_t characters;
    };
    const Case cases[] = {
        {"12%%d", "12\u00B0", 3},
        {"12%%D", "12\u00B0", 3},
        {"%%p0.5 %%C20",
         "\u00B1"
         "0.5 \u00F8"
         "20",
         8},
        {"100%%%", "100%", 4},
        {"%%Uabc%%u", "%%uabc%%u", 9},
        // The degree sign is looked for first.
        {"%%%d", "%\u00B0", 2},
        {"plain", "plain", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        const std::string expanded = ExpandTextCodes(c.in);
        EXPECT_EQ(expanded, c.out);
        EXPECT_EQ(CountUtf8Characters(expanded), c.characters);
    }
    // Removing the codes leaves the underlined text in place and joins the pieces again.
    EXPECT_EQ(RemoveUnderlineCode("%%uab%%uc"), "abc");
    EXPECT_TRUE(HasUnderlineCodes(ExpandTextCodes("x%%Uy")));
}

// The box of every alignment code, with and without underline codes, against
// the font file's own numbers: at height 100 a drawing unit is a pixel of the
// measuring font.
TEST_F(TextLayoutTest, BoxesOfAllAlignmentsAgreeWithTheFontFile)
{
    // The expected sizes below are taken straight from the font file, so they hold only while this
    // font has no correction factor of its own.
    ASSERT_DOUBLE_EQ(GetFontSizeFactor(kFace), 1.0);
    const std::string text = "Hello";
    const FontMetricsReference ref = ReadReference({text});
    ASSERT_EQ(ref.advances.size(), 1u);
    // Drawing units per font unit at height 100. With 2000 units to the em it would be 0.05, and
    // an advance of 4000 font units would give a width of 200.
    const double px = 100.0 / ref.unitsPerEm;
    // Ascent and descent are kept as fractions of the text height, so they can be multiplied by h
    // also where the alignment changes the height.
    const double asc = ref.ascent * px / 100.0;
    const double dsc = ref.descent * px / 100.0;
    const double advance = ref.advances[0] * px;
    const CPoint2D at(30.0, -20.0);
    const double given = 250.0;  // width given to Align, Fit and Expand

    struct Expected {
        double x0, y0, ax, ay;  // in units of the width (x) and the height (y) as the table gives
    };
    for (int underline = 0; underline < 2; ++underline) {
        const std::string content = underline ? "%%u" + text + "%%u" : text;
        for (int32_t code = 0; code < kTextAlignmentCount; ++code) {
            SCOPED_TRACE("code " + std::to_string(code) + (underline ? " underlined" : ""));
            CCurve c;
            // The width 250 is passed for every code. For codes other than 0, 1 and 6 the expected
            // width stays the natural one, which shows that the value is ignored there.
            MakeTextEntity(c, content, code, 100.0, at, 0.0, given);
            double h = 100.0;
            double w = advance;
            // Code 0 fits the text to the given width by changing the height in proportion: with
            // an advance of 200, height 100 becomes 100 * 250 / 200 = 125. Codes 1 and 6 reach the
            // same width and keep the height.
            if (code == 0) {
                w = given;
                h = 100.0 * given / advance;
            } else if (code == 1 || code == 6) {
                w = given;
            }
            // Underline codes move the alignment point to the left end of the text, because such a
            // text is output piece by piece from the left. The box is the same with and without
            // them.
            const double u = underline ? 1.0 : 0.0;
            double x0 = 0, y0 = -dsc * h, ax = 0, ay = 0;
            // x0 and y0 give the lower left corner of the box relative to the insertion point, ax
            // and ay the alignment point. With an ascent of 0.9, a descent of 0.2 and h = 100,
            // code 9 starts at y = -110, and the box, 120 high, ends at 10. Codes not listed start
            // at the point itself, with the descent below it.
            switch (code) {
            case 3: x0 = -w / 2, ax = -u * w / 2; break;
            case 4: x0 = -w / 2, y0 = -(dsc + 0.4 * asc) * h, ax = -u * w / 2, ay = -0.4 * asc * h; break;
            case 5: x0 = -w, ax = -u * w; break;
            case 7: y0 = -(dsc + asc) * h; break;
            case 8: x0 = -w / 2, y0 = -(dsc + asc) * h, ax = -u * w / 2; break;
            case 9: x0 = -w, y0 = -(dsc + asc) * h, ax = -u * w; break;
            case 10: y0 = -(dsc + 0.5 * asc) * h, ay = -0.5 * asc * h; break;
            case 11: x0 = -w / 2, y0 = -(dsc + 0.5 * asc) * h, ax = -u * w / 2, ay = -0.5 * asc * h; break;
            case 12: x0 = -w, y0 = -(dsc + 0.5 * asc) * h, ax = -u * w, ay = -0.5 * asc * h; break;
            case 13: y0 = 0; break;
            case 14: x0 = -w / 2, y0 = 0, ax = -u * w / 2; break;
            case 15: x0 = -w, y0 = 0, ax = -u * w; break;
            default: break;
            }
            // A pixel of the measuring font, in drawing units at this height.
            const double pixel = h / 100.0;
            const Box b = BoxOf(c);
            EXPECT_NEAR(b.xmin, at.x + x0, pixel);
            EXPECT_NEAR(b.xmax, at.x + x0 + w, pixel);
            EXPECT_NEAR(b.ymin, at.y + y0, pixel);
            EXPECT_NEAR(b.ymax, at.y + y0 + (1.0 + dsc) * h, pixel);
            const CTextData* d = c.GetTextData();
            ASSERT_NE(d, nullptr);
            EXPECT_NEAR(d->alignPoint.x, at.x + ax, pixel);
            EXPECT_NEAR(d->alignPoint.y, at.y + ay, pixel);
            // Within the rounding of the measured width to whole pixels.
            EXPECT_NEAR(d->style.height, h, h / advance);
            if (code == 1) {
                // Code 1 stretches the letters instead of changing the height, so the factor is
                // the ratio of the widths, for example 250 / 200 = 1.25.
                EXPECT_NEAR(d->style.widthFactor, given / advance, 0.01);
            }
            EXPECT_TRUE(c.IsClosed());
        }
    }
}

// Backwards text runs to the left from the insertion point, so its right edge lies at 0.
// Upside-down text keeps its horizontal place, and its ascent goes below the baseline.
TEST_F(TextLayoutTest, BackwardsAndUpsideDownBoxesTurnOverTheInsertionPoint)
{
    CTextStyle style = FixtureStyle();
    style.backwards = 1;
    TextParams p;
    p.content = "Text";
    p.height = 10.0;
    p.alignment = 2;
    p.style = &style;
    CCurve backwards;
    MakeText(backwards, p);
    EXPECT_LT(BoxOf(backwards).xmin, -1.0);
    EXPECT_NEAR(BoxOf(backwards).xmax, 0.0, 1e-9);

    // The parameters still point to this style, so changing it here is enough for the next
    // MakeText call.
    style.backwards = 0;
    style.upsideDown = 1;
    CCurve upsideDown;
    MakeText(upsideDown, p);
    // Above the baseline only the descent is left; the rest runs below.
    EXPECT_GT(BoxOf(upsideDown).ymax, 0.0);
    EXPECT_LT(BoxOf(upsideDown).ymin, -9.0);

    // Bottom-left puts the box's bottom edge on the point; Left the descent below it.
    CCurve bottom;
    MakeTextEntity(bottom, "Text", 13);
    CCurve left;
    MakeTextEntity(left, "Text", 2);
    EXPECT_NEAR(BoxOf(bottom).ymin, 0.0, 1e-9);
    EXPECT_LT(BoxOf(left).ymin, -1.0);
}

TEST_F(TextLayoutTest, TransformsLayTheTextOutAgain)
{
    CCurve c;
    MakeTextEntity(c, "Rotate", 2, 10.0, CPoint2D(5.0, 5.0));
    const Box before = BoxOf(c);
    // A quarter turn about (5, 5) takes a point (x, y) to (10 - y, x). The lower edge of the box
    // thus becomes the right edge: an edge at y = 3 would end up at x = 7.
    c.Rotate(CPoint2D(5.0, 5.0), kPi / 2);
    const Box after = BoxOf(c);
    // A quarter turn: the length now runs up, the height to the left.
    EXPECT_NEAR(after.ymax - after.ymin, before.xmax - before.xmin, 1e-6);
    EXPECT_NEAR(after.xmax - after.xmin, before.ymax - before.ymin, 1e-6);
    EXPECT_NEAR(after.xmax, 10.0 - before.ymin, 1e-6);

    c.Scale(CPoint2D(5.0, 5.0), 2.0);
    const Box scaled = BoxOf(c);
    // The tolerance is wider than for the rotation, because the text is measured again at its new
    // height instead of having its old box multiplied.
    EXPECT_NEAR(scaled.ymax - scaled.ymin, 2.0 * (after.ymax - after.ymin), 0.1);
    EXPECT_NEAR(GetTextHeight(c), 20.0, 1e-5);
}

TEST_F(TextLayoutTest, StylesKeepTheHeightWhenTheirsIsNotFixed)
{
    CCurve c;
    MakeTextEntity(c, "Styled", 2, 7.0);
    CTextStyle other = FixtureStyle();
    other.name = "Other";
    other.height = 0.0f;
    other.widthFactor = 2.0f;
    const double narrow = BoxOf(c).xmax - BoxOf(c).xmin;
    // The new style has height 0, so the text keeps its 7.0, while the width factor of 2 doubles
    // the box. Further down the same style with height 3.0 overrides the text's own height.
    SetTextStyle(c, other);
    EXPECT_FLOAT_EQ(GetTextHeight(c), 7.0f);
    EXPECT_EQ(GetTextStyleName(c), "Other");
    EXPECT_NEAR(BoxOf(c).xmax - BoxOf(c).xmin, 2.0 * narrow, 0.01);
    other.height = 3.0f;
    SetTextStyle(c, other);
    EXPECT_FLOAT_EQ(GetTextHeight(c), 3.0f);

    CTextStyleTable table;
    // The table gets a style with the same name but another width factor. The text carries its own
    // copy of the style, so it goes out of date when the table changes, and has to be brought up
    // to date by ReapplyTextStyle.
    CTextStyle edited = other;
    edited.widthFactor = 1.0f;
    table.Add(edited);
    EXPECT_TRUE(IsTextStyleOutdated(c, table));
    EXPECT_TRUE(ReapplyTextStyle(c, table));
    EXPECT_FALSE(IsTextStyleOutdated(c, table));
    // For an entity that is not a text the functions answer with false, an empty string or null,
    // so callers need not check the kind first.
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    EXPECT_FALSE(ReapplyTextStyle(line, table));
    EXPECT_EQ(GetTextContent(line), "");
    EXPECT_EQ(GetTextStyleRef(line), nullptr);
}

TEST_F(TextLayoutTest, ContentChangesKeepCodesAndLayAgain)
{
    CCurve c;
    MakeTextEntity(c, "ab", 2);
    const double shortWidth = c.GetTextData()->width;
    // The degree code is expanded when the content is set, so reading it back gives the sign and
    // not "%%d".
    ASSERT_TRUE(SetTextContent(c, "ab%%dcd"));
    EXPECT_EQ(GetTextContent(c), "ab\u00B0cd");
    EXPECT_GT(c.GetTextData()->width, 2.0 * shortWidth);
    // Measured as characters: the degree sign is one advance.
    TextExtent degree = MeasureTextExtent(100.0, FixtureStyle(), "\u00B0");
    TextExtent ab = MeasureTextExtent(100.0, FixtureStyle(), "ab");
    TextExtent all = MeasureTextExtent(100.0, FixtureStyle(), "ab\u00B0");
    EXPECT_NEAR(all.width, ab.width + degree.width, 1.0);
    double ascent = 0, descent = 0;
    EXPECT_TRUE(MeasureFontMetrics(kFace, ascent, descent));
    // Ascent and descent are fractions of the text height. Together they exceed 1, so lines set
    // exactly one text height apart would overlap slightly.
    EXPECT_NEAR(ascent + descent, 1.16, 0.02);
}

// The circle has its centre at (50, 50) and radius 40, so its path starts at (90, 50) and is about
// 251.3 long. Code 2 lays the text forward from there and code 5 backward from the end of the
// path, which on a circle is the same point.
TEST_F(TextLayoutTest, TextOnACircleStartsAtItsRightmostPointGoingCounterClockwise)
{
    CCurve circle;
    circle.MakeCircle(50.0, 50.0, 40.0);
    const CTextStyle style = FixtureStyle();
    for (const int32_t code : {2, 5}) {
        SCOPED_TRACE(code);
        CCurve c;
        ASSERT_TRUE(MakeCurvedText(c, CurvedTextParams{"ABCDEF", 10.0, code, &style, &circle}));
        EXPECT_EQ(c.kind, CurveKind::MultilineText);
        PathPoint start{};
        ASSERT_TRUE(path_start_point(c.GetPath(1), &start));
        EXPECT_NEAR(start.x, 90.0, 1e-9);
        EXPECT_NEAR(start.y, 50.0, 1e-9);
        EXPECT_NEAR(path_length(c.GetPath(1)), 2.0 * kPi * 40.0, 1e-6);
        const std::vector<TextGlyphPlacement> glyphs = GetTextGlyphPlacements(c);
        ASSERT_EQ(glyphs.size(), 6u);
        std::vector<double> at;
        for (const TextGlyphPlacement& g : glyphs) {
            // atan2 returns values from -pi to pi. Negative ones are moved up by a full turn, so
            // that the angles grow steadily along the whole circle and neighbours can be compared
            // directly.
            double a = std::atan2(g.position.y - 50.0, g.position.x - 50.0);
            if (a < 0)
                a += 2 * kPi;
            at.push_back(a);
            EXPECT_NEAR(std::hypot(g.position.x - 50.0, g.position.y - 50.0), 40.0, 1e-3);
            // The baseline runs along the circle, counter-clockwise.
            EXPECT_NEAR(std::remainder(g.angle - (a + kPi / 2), 2 * kPi), 0.0, 1e-3);
        }
        // An angle of 0.2 is 8 units of arc at radius 40, less than one text height from the start
        // point. The glyph list follows the order of laying, so for code 5 it begins with the last
        // character and the angles fall.
        if (code == 2) {
            EXPECT_EQ(glyphs.front().character, U'A');
            EXPECT_LT(at.front(), 0.2);
            for (std::size_t i = 1; i < at.size(); ++i)
                EXPECT_GT(at[i], at[i - 1]);
        } else {
            // Right: laid from the end, last character first, ending at the start point.
            EXPECT_EQ(glyphs.front().character, U'F');
            EXPECT_GT(at.front(), 2 * kPi - 0.2);
            for (std::size_t i = 1; i < at.size(); ++i)
                EXPECT_LT(at[i], at[i - 1]);
        }
    }
}

TEST_F(TextLayoutTest, CurvedTextBasesAndRefusals)
{
    const CTextStyle style = FixtureStyle();
    // A frame path (as pictures and raster images carry) is followed.
    for (const int16_t kind : {CurveKind::TextPicture, CurveKind::RasterImage, CurveKind::Polyline}) {
        SCOPED_TRACE(kind);
        CCurve frame;
        frame.BeginPolyline(0, 0);
        frame.AddPoint(40, 0);
        frame.AddPoint(40, 20);
        frame.AddPoint(0, 20);
        frame.AddPoint(0, 0);
        // The kind is changed after the points are in place, so the same closed frame of 40 by 20
        // serves for all three kinds. Its path length is 2 * (40 + 20) = 120.
        frame.kind = kind;
        EXPECT_TRUE(IsCurvedTextBaseKind(frame));
        CCurve c;
        ASSERT_TRUE(MakeCurvedText(c, CurvedTextParams{"Frame", 5.0, 2, &style, &frame}));
        EXPECT_NEAR(path_length(c.GetPath(1)), 120.0, 1e-9);
        EXPECT_EQ(GetTextGlyphPlacements(c).size(), 5u);
    }
    // Kinds without a path to follow are refused and the entity stays as it was.
    CCurve ray;
    ray.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Ray);
    EXPECT_FALSE(IsCurvedTextBaseKind(ray));
    CCurve kept;
    MakeTextEntity(kept, "kept", 2);
    // The checks on the base come before the entity is touched, so after a refusal, also for a
    // null base, the earlier text and its kind are still there.
    EXPECT_FALSE(MakeCurvedText(kept, CurvedTextParams{"x", 5.0, 2, &style, &ray}));
    EXPECT_FALSE(MakeCurvedText(kept, CurvedTextParams{"x", 5.0, 2, &style, nullptr}));
    EXPECT_EQ(kept.kind, CurveKind::Text);
    EXPECT_EQ(GetTextContent(kept), "kept");

    // Laid again along its own path, from a copy of itself.
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(100, 0), CurveKind::Line);
    CCurve c;
    ASSERT_TRUE(MakeCurvedText(c, CurvedTextParams{"%%uA%%dB", 5.0, 3, &style, &line}));
    // For a text along a path the underline codes are dropped from the content, while the degree
    // code is expanded as usual.
    EXPECT_EQ(GetTextContent(c), "A\u00B0B");
    // The call rewrites c, and the path to follow would be c's own. Taking it from a copy keeps
    // the base intact while the text is being made again.
    CCurve copy;
    copy.Copy(c);
    ASSERT_TRUE(MakeCurvedText(c, CurvedTextParams{GetTextContent(copy), 5.0, 3, &style, &copy}));
    EXPECT_NEAR(path_length(c.GetPath(1)), 100.0, 1e-9);
    const auto glyphs = GetTextGlyphPlacements(c);
    ASSERT_EQ(glyphs.size(), 3u);
    EXPECT_EQ(glyphs[1].character, U'\u00B0');
    // Centred on the line.
    EXPECT_NEAR(glyphs[0].position.x + glyphs[2].position.x, 100.0, 2.0);
}

// Align on a path of length 0 leaves a height of 0; such a text, and one of
// a height too small to measure, is laid without characters instead of
// doubling its measuring scale for ever.
TEST_F(TextLayoutTest, TextsAlongPathsWithoutUsableHeightGetNoGlyphs)
{
    const CTextStyle style = FixtureStyle();
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(50, 0), CurveKind::Line);
    // The height is stored as a float, so 1e-300 becomes 0 there. NaN needs its own case, because
    // every ordering comparison with it is false and a test for "too small" alone would let it
    // through.
    for (const double height : {0.0, -3.0, 1e-300, std::nan("")}) {
        SCOPED_TRACE(height);
        CCurve c;
        ASSERT_TRUE(MakeCurvedText(c, CurvedTextParams{"abc", 5.0, 2, &style, &line}));
        c.GetTextData()->style.height = static_cast<float>(height);
        // The height was written straight into the text data, so the cached glyphs have to be
        // dropped by hand before they are built again.
        c.InvalidateCache();
        EXPECT_FALSE(BuildCurvedTextGlyphs(c));
        EXPECT_TRUE(GetTextGlyphPlacements(c).empty());
        // With no characters to output the call succeeds without a drawing context, so null is
        // accepted in this case.
        EXPECT_TRUE(DrawCurvedText(c, nullptr));
    }
    CCurve tiny;
    // A height of 1e-5 is tiny but can still be measured, so all three characters are placed; the
    // limit for giving up must lie below it.
    ASSERT_TRUE(MakeCurvedText(tiny, CurvedTextParams{"abc", 1e-5, 2, &style, &line}));
    EXPECT_TRUE(BuildCurvedTextGlyphs(tiny));
    EXPECT_EQ(GetTextGlyphPlacements(tiny).size(), 3u);
}

TEST_F(TextLayoutTest, TextsAreHitOnTheirLettersOnly)
{
    // "HO" at height 10 from the origin: the H stem near x = 1, the O hole near its middle.
    CCurve c;
    MakeTextEntity(c, "HO", 2);
    const auto glyphs = GetTextGlyphOutlines(c);
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_EQ(glyphs[0].character, U'H');
    ASSERT_EQ(glyphs[1].contours.size(), 2u);  // outer ring and hole
    EXPECT_GT(glyphs[1].fontArea[0] * glyphs[1].fontArea[1], -1e300);
    // The extremes start beyond any real coordinate so that the first point replaces them. Both
    // rings are scanned, and the outer one decides the result.
    double oLeft = 1e9, oRight = -1e9, oTop = -1e9, oBottom = 1e9;
    for (const auto& contour : glyphs[1].contours)
        for (const CPoint2D& p : contour) {
            oLeft = std::min(oLeft, p.x);
            oRight = std::max(oRight, p.x);
            oTop = std::max(oTop, p.y);
            oBottom = std::min(oBottom, p.y);
        }
    const double holeX = (oLeft + oRight) / 2, holeY = (oTop + oBottom) / 2;
    const double stemX = glyphs[0].contours[0].front().x;
    struct Case {
        const char* what;
        double x, y, tol;
        bool hit;
    };
    // The points are derived from the outlines, so the cases do not depend on the exact letter
    // shapes. A point 0.1 outside the ring is hit with tolerance 0.2, while the middle of the hole
    // is not hit, although it lies inside both the box and the outer ring.
    const Case cases[] = {
        {"inside the O's hole", holeX, holeY, 0.05, false},
        {"on the O's ring", oLeft + 0.3, holeY, 0.05, true},
        {"near the ring, within the tolerance", oLeft - 0.1, holeY, 0.2, true},
        {"box corner, away from the letters", BoxOf(c).xmin + 0.01, BoxOf(c).ymin + 0.01, 0.05, false},
        {"on the box outline below the letters", holeX, BoxOf(c).ymin, 0.05, false},
        {"outside the box", -5.0, 5.0, 0.5, false},
        {"the H's stem", stemX + 0.2, 3.0, 0.05, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(HitTestText(c, k.x, k.y, k.tol), k.hit);
    }
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    // The point lies exactly on the line, but this function answers for texts alone.
    EXPECT_FALSE(HitTestText(line, 5, 0, 1));
}

TEST_F(TextLayoutTest, GlyphOutlinesFollowTheTextAngleAndHeight)
{
    CCurve flat;
    MakeTextEntity(flat, "I", 2, 20.0);
    CCurve turned;
    MakeTextEntity(turned, "I", 2, 20.0, CPoint2D(0, 0), kPi / 2);
    const auto a = GetTextGlyphOutlines(flat);
    const auto b = GetTextGlyphOutlines(turned);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    double h = 0, w = 0;
    // The baseline is at y = 0, so the largest y is the height of the letter. After a quarter turn
    // a point (x, y) lies at (-y, x), and the same height shows up as the smallest x with its sign
    // changed.
    for (const CPoint2D& p : a[0].contours[0])
        h = std::max(h, p.y);
    for (const CPoint2D& p : b[0].contours[0])
        w = std::min(w, p.x);
    // The cap height of "I" is most of the text height, and a quarter turn puts it to the left.
    EXPECT_GT(h, 10.0);
    EXPECT_LT(h, 20.0);
    EXPECT_NEAR(-w, h, 0.5);
    // Outlines are taken from the font at a fixed large size and scaled to the text afterwards. In
    // GDI a negative height asks for the character height without the internal leading.
    EXPECT_EQ(LogFont(GlyphOutlineFont(FixtureStyle())).lfHeight, -1000);
}

TEST_F(TextLayoutTest, AttributesGetTheirBoxFromTheLayout)
{
    CCurve a;
    a.MakeAttribute("TAG", "Prompt", "Value", 0, 0, 0, 0, 0, CPoint2D(10, 10), 0.0, 0.0, 14, FixtureStyle(), 5.0);
    ASSERT_NE(a.GetPath(1), nullptr);
    const Box b = BoxOf(a);
    EXPECT_NEAR(b.ymin, 10.0, 1e-9);  // bottom centre on the point
    EXPECT_NEAR((b.xmin + b.xmax) / 2, 10.0, 1e-9);
    // The text is measured at height 100 and then scaled to the attribute's height of 5, hence the
    // factor 0.05: a measured width of 240 would give 12.
    EXPECT_NEAR(a.GetAttributeData()->width, MeasureTextExtent(100, FixtureStyle(), "Value").width * 0.05, 1e-9);
    EXPECT_EQ(GetTextContent(a), "Value");
    const auto glyphs = GetTextGlyphOutlines(a);
    ASSERT_EQ(glyphs.size(), 5u);
    const CPoint2D onV = glyphs[0].contours[0].front();
    EXPECT_TRUE(HitTestText(a, onV.x, onV.y, 0.05));
}

TEST_F(TextLayoutTest, DimensionTextsAreMeasuredWithTheFontService)
{
    CDimensionStyle s;
    s.textStyle.fontFace = kFace;
    const DimensionTextSizes sizes = MeasureTexts(s, TextFontMetrics(), "AB", 0.0, true);
    // Text is measured at height 100, so 0.01 brings it to height 1 before the text height and the
    // feature scale are applied. With a scale of 1 and a height of 2.5 the unit is 0.025.
    const double unit = s.featureScale * s.textHeight * 0.01;
    EXPECT_NEAR(sizes.widths[0], MeasureTextExtent(100.0, s.textStyle, "AB").width * unit * s.textStyle.widthFactor,
                1e-9);
    EXPECT_GT(sizes.widths[0], 0.0);
}

// --- drawing -----------------------------------------------------------------------------------

namespace {

// Adds a recording device to the text fixture, with a view of 10 pixels per drawing unit. The
// vertical scale is negative because drawing coordinates grow upwards and device coordinates
// downwards. The context holds plain pointers to the other members, so it must not outlive the
// fixture.
struct DrawFixture : TextLayoutTest {
    CRecordingDevice device{1024, 768, 96, &Fonts()};
    CViewMapping mapping;
    CColorPalette palette;
    CDrawContext dc;

    void SetUp() override
    {
        TextLayoutTest::SetUp();
        mapping.scaleX = 10.0;
        mapping.scaleY = -10.0;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.palette = &palette;
    }
    std::vector<std::string> Draw(CCurve& c, const char* prefix = nullptr)
    {
        dc.Begin();
        // Cleared after Begin, so that the setup calls and those of an earlier Draw are left out.
        // This is what allows tests to count calls exactly.
        device.Clear();
        c.Draw(dc);
        dc.End();
        std::vector<std::string> out;
        // Without a prefix all calls are returned. With one, rfind from position 0 keeps the calls
        // that start with it, so "LineTo" does not match a call that merely contains it.
        for (const std::string& call : device.Calls())
            if (!prefix || call.rfind(prefix, 0) == 0)
                out.push_back(call);
        return out;
    }
    static bool Has(const std::vector<std::string>& calls, const std::string& text)
    {
        for (const std::string& c : calls)
            if (c.find(text) != std::string::npos)
                return true;
        return false;
    }
};

}  // namespace

TEST_F(DrawFixture, SingleLineTextsAreOutputByTheirAlignment)
{
    struct Case {
        int32_t code;
        const char* content;
        const char* align;
    };
    const Case cases[] = {
        {2, "Text", "SetTextAlign left baseline"},       {3, "Text", "SetTextAlign center baseline"},
        {5, "Text", "SetTextAlign right baseline"},      {8, "Text", "SetTextAlign center top"},
        {15, "Text", "SetTextAlign right bottom"},       {10, "Text", "SetTextAlign left baseline"},
        {3, "%%uTe%%uxt", "SetTextAlign left baseline"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.code) + " " + k.content);
        CCurve c;
        // The insertion point (10, 10) lies at x = 100 on the device, which the TextOut check
        // below looks for, and height 2 gives 20 pixels, enough for the text to be drawn as
        // letters.
        MakeTextEntity(c, k.content, k.code, 2.0, CPoint2D(10, 10));
        const auto calls = Draw(c);
        EXPECT_TRUE(Has(calls, k.align));
        if (HasUnderlineCodes(k.content)) {
            // With underline codes the text goes out in pieces, with the font switched between
            // them. In the update mode GDI ignores the coordinates given and continues at the
            // current position, so each piece follows the one before; this works from the left,
            // which is why code 3 is not centred here.
            EXPECT_TRUE(Has(calls, "updatecp"));
            EXPECT_TRUE(Has(calls, "TextOut 0 0 \"Te\"") || Has(calls, "\"Te\""));
            EXPECT_TRUE(Has(calls, "underline"));
            EXPECT_TRUE(Has(calls, "\"xt\""));
        } else {
            EXPECT_TRUE(Has(calls, "TextOut 100 "));
            EXPECT_TRUE(Has(calls, "\"Text\""));
        }
    }
}

TEST_F(DrawFixture, SmallTextsDrawTheirBoxAndTooTallOnesNothing)
{
    // 0.5 units at 10 px per unit: 5 px, below the minimum of 6.
    CCurve small;
    MakeTextEntity(small, "Small", 2, 0.5, CPoint2D(10, 10));
    const auto calls = Draw(small);
    EXPECT_FALSE(Has(calls, "TextOut"));
    // The four edges of the box stand in for the letters.
    EXPECT_EQ(Draw(small, "LineTo").size(), 4u);

    CCurve huge;
    // A height of 2000 units would be 20000 pixels, and for such a text neither the letters nor
    // the box are drawn.
    MakeTextEntity(huge, "Huge", 2, 2000.0, CPoint2D(0, 0));
    const auto none = Draw(huge);
    EXPECT_FALSE(Has(none, "TextOut"));
    EXPECT_FALSE(Has(none, "LineTo"));

    // A text along a path of 7 px is drawn as its path whatever the minimum.
    dc.minimumTextHeight = 1;
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(50, 0), CurveKind::Line);
    const CTextStyle style = FixtureStyle();
    CCurve curved;
    // The height is 0.7 * 10 = 7 pixels, well above the minimum of 1 set here, and still the path
    // is drawn instead of the letters. The line ends at 50 units, which is 500 pixels.
    ASSERT_TRUE(MakeCurvedText(curved, CurvedTextParams{"abc", 0.7, 2, &style, &line}));
    const auto path = Draw(curved);
    EXPECT_FALSE(Has(path, "TextOut"));
    EXPECT_TRUE(Has(path, "LineTo 500 0"));
}

TEST_F(DrawFixture, ExpandSpreadsTheCharactersAndSelectionFillsTheGlyphs)
{
    CCurve c;
    MakeTextEntity(c, "abc", 6, 2.0, CPoint2D(0, 0), 0.0, 30.0);
    const auto calls = Draw(c);
    const int32_t extent = Fonts().GetTextExtent(LogFont{-20, 0, 0, kFace}, "abc")->cx;
    // Three characters have two gaps, so the room left over from the 300 pixels (30 units) is
    // shared between two: an extent of 60 would give 240 / 2 = 120 extra pixels for each.
    const int32_t extra = (300 - extent) / 2;
    EXPECT_TRUE(Has(calls, "SetTextCharacterExtra " + std::to_string(extra)));

    CCurve one;
    // A single character has no gap to widen, so the spacing must not be set at all, and dividing
    // by the number of gaps has to be avoided.
    MakeTextEntity(one, "a", 6, 2.0, CPoint2D(0, 0), 0.0, 30.0);
    EXPECT_FALSE(Has(Draw(one), "SetTextCharacterExtra"));

    c.SetSelected(true, 0);
    const auto selected = Draw(c);
    // A selected text is filled through its letter shapes: the glyphs are recorded as a path, the
    // path becomes the clip region, and a pattern fill covers it. The saved device state has to be
    // restored, or the clip would cut off whatever is drawn next.
    EXPECT_TRUE(Has(selected, "BeginPath"));
    EXPECT_TRUE(Has(selected, "SelectClipPath"));
    EXPECT_TRUE(Has(selected, "PatBlt"));
    EXPECT_TRUE(Has(selected, "RestoreDC"));
}

TEST_F(DrawFixture, TextsAlongPathsDrawEachCharacterTurned)
{
    CCurve circle;
    circle.MakeCircle(0.0, 0.0, 20.0);
    const CTextStyle style = FixtureStyle();
    CCurve c;
    ASSERT_TRUE(MakeCurvedText(c, CurvedTextParams{"abcd", 2.0, 2, &style, &circle}));
    const auto calls = Draw(c);
    EXPECT_TRUE(Has(calls, "SetTextAlign center baseline"));
    // Each character has a direction of its own, so it needs its own output call under its own
    // world transform; one call for the whole string could not follow the circle.
    EXPECT_EQ(Draw(c, "TextOut").size(), 4u);
    EXPECT_TRUE(Has(calls, "SetWorldTransform"));
    // Drawing leaves the glyphs on the entity as primitives, one per character, and they are
    // checked after the draw calls for that reason.
    ASSERT_NE(c.GetPrimitives(), nullptr);
    EXPECT_EQ(c.GetPrimitives()->GetCount(), 4);
}
