/*
 * Follows glyph outlines from native bytes to the polylines that Glyph appends to a sink.
 * NativeOutline builds buffers in the Windows TrueType layout, with false sizes and counts where a
 * test needs them, and FakeService hands such a buffer to Glyph::Load while counting font
 * selections and restores. Later tests load a real font through the FreeType service, compare the
 * area of a letter with fontTools and check that opened faces are reused. A new Glyph scales by
 * 0.75, so tests that want plain coordinates set the scale to 1.0 first.
 */
#include "platform/gdi/FreeTypeOutlineService.h"
#include "platform/gdi/Glyph.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Makes a 16.16 fixed-point number, with the fraction in units of 1/65536. The fraction adds
// upwards for negative values too: Fx(-1, 0x8000) is -0.5.
Fixed Fx(int value, uint16_t fraction = 0)
{
    // The unsigned form is shifted so that a negative value keeps its bit pattern without a left
    // shift of a negative signed integer.
    return static_cast<Fixed>(static_cast<uint32_t>(value) << 16 | fraction);
}

// Builds native outline buffers.
class NativeOutline {
public:
    // Starts a contour with its 16-byte header: size, type, and the start point's x and y. Later
    // calls to Record extend this contour until the next call here.
    void Contour(PointFx start)
    {
        m_contour = m_bytes.size();
        // Holds the place of the size, which Close fills in once the header is written.
        U32(0);
        U32(TT_POLYGON_TYPE);
        Point(start);
        Close();
    }
    // Appends a record of type, point count and points, then updates the contour size to include
    // it. A countOverride of 0 or more is written in place of the true count, which lets a test
    // claim points that are not there.
    void Record(uint16_t type, std::initializer_list<PointFx> points, int countOverride = -1)
    {
        U16(type);
        U16(countOverride >= 0 ? static_cast<uint16_t>(countOverride) : static_cast<uint16_t>(points.size()));
        for (const PointFx& p : points)
            Point(p);
        Close();
    }
    // Overwrites the size of the current contour.
    void SetContourSize(uint32_t cb) { std::memcpy(m_bytes.data() + m_contour, &cb, 4); }
    std::vector<uint8_t> Bytes() const { return m_bytes; }

private:
    // The size counts from the contour's own start, header included: a header with one
    // single-point record is 16 + 4 + 8 = 28. Since this overwrites the size field, a false size
    // has to be set after the last Record.
    void Close() { SetContourSize(static_cast<uint32_t>(m_bytes.size() - m_contour)); }
    void U32(uint32_t v)
    {
        // Low byte first, as the Windows structures lie in memory.
        m_bytes.insert(m_bytes.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
    }
    void U16(uint16_t v) { m_bytes.insert(m_bytes.end(), {uint8_t(v), uint8_t(v >> 8)}); }
    void Point(PointFx p)
    {
        U32(static_cast<uint32_t>(p.x));
        U32(static_cast<uint32_t>(p.y));
    }

    std::vector<uint8_t> m_bytes;
    // Kept as an offset because m_bytes may move its storage as it grows, which would leave a
    // pointer dangling.
    std::size_t m_contour = 0;
};

class FakeService : public IGlyphOutlineService {
public:
    bool SelectFont(const LogFont&) override
    {
        ++selects;
        return true;
    }
    void RestoreFont() override { ++restores; }
    // Follows the GDI convention of two calls: with size 0 or no buffer it just returns the byte
    // count, and with a buffer it copies the outline. The buffer must hold at least the returned
    // count.
    int64_t GetGlyphOutline(uint32_t, uint32_t, GlyphMetrics&, uint32_t size, void* buffer, const Mat2& m) override
    {
        // Recorded before the failure check, so a test can inspect the rotation even of a load
        // that failed.
        matrix = m;
        if (fail)
            return kGdiError;
        if (size != 0 && buffer != nullptr)
            std::memcpy(buffer, outline.data(), outline.size());
        return static_cast<int64_t>(outline.size());
    }
    int selects = 0;
    int restores = 0;
    bool fail = false;
    Mat2 matrix;
    std::vector<uint8_t> outline;
};

}  // namespace

TEST(Glyph, CoordinatesAreScaledAndTruncated)
{
    NativeOutline o;
    // The fraction is dropped before scaling: 101 * 0.75 = 75.75 gives 75, where 101.99998 * 0.75
    // would have given 76. The negative coordinate truncates toward zero, to -75 and not -76.
    o.Contour(PointFx{Fx(101, 0xFFFF), Fx(-101)});
    o.Record(TT_PRIM_LINE, {PointFx{Fx(-101), Fx(101)}, PointFx{Fx(0), Fx(0)}});
    Glyph g;
    EXPECT_EQ(g.GetScale(), 0.75);
    g.SetOutline(o.Bytes());
    CGlyphPolylines sink;
    g.AppendContours(sink, 0, 0);
    ASSERT_EQ(sink.Count(), 1u);
    const auto& v = sink.At(0).Vertices();
    // The start, the two line points, and the start again as the closing vertex.
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0], (CGlyphPolylines::Vertex{75, -75}));
    EXPECT_EQ(v[1], (CGlyphPolylines::Vertex{-75, 75}));
    // A contour of one line record is closed back to its start.
    EXPECT_TRUE(sink.At(0).IsClosed());

    // Offsets are added before truncation.
    CGlyphPolylines moved;
    // The glyph keeps its outline after the first call, so it can be appended again elsewhere.
    // Here 75.75 + 10 = 85.75 becomes 85.
    g.AppendContours(moved, 10, -10);
    EXPECT_EQ(moved.At(0).Vertices()[0], (CGlyphPolylines::Vertex{85, -85}));
}

TEST(Glyph, QuadraticsBecomeEightChordsAPiece)
{
    CGlyphPolylines one;
    ASSERT_TRUE(GlyphQuadraticToChords(one.AppendContour(), PointFx{Fx(0), Fx(0)}, PointFx{Fx(64), Fx(128)},
                                       PointFx{Fx(128), Fx(0)}));
    const auto& v = one.At(0).Vertices();
    // The start point plus the ends of eight chords; vertex 4 is therefore at t = 1/2, where y is
    // (0 + 2 * 128 + 0) / 4 = 64.
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[4], (CGlyphPolylines::Vertex{64, 64}));  // the middle of the parabola
    EXPECT_EQ(v.back(), (CGlyphPolylines::Vertex{128, 0}));

    // Three points: (P, p0, mid(p0, p1)) and (mid(p0, p1), p1, p2), 16 chords.
    NativeOutline o;
    o.Contour(PointFx{Fx(0), Fx(0)});
    o.Record(TT_PRIM_QSPLINE, {PointFx{Fx(0), Fx(400)}, PointFx{Fx(400), Fx(400)}, PointFx{Fx(400), Fx(0)}});
    Glyph g;
    g.SetScale(1.0);
    g.SetOutline(o.Bytes());
    CGlyphPolylines sink;
    g.AppendContours(sink, 0, 0);
    ASSERT_EQ(sink.Count(), 1u);
    const auto& w = sink.At(0).Vertices();
    ASSERT_EQ(w.size(), 1u + 16u + 1u);
    // The first curve ends after eight chords at the implied point halfway between (0, 400) and
    // (400, 400). The second ends at index 16, and index 17 closes the contour.
    EXPECT_EQ(w[8], (CGlyphPolylines::Vertex{200, 400}));
    EXPECT_EQ(w[16], (CGlyphPolylines::Vertex{400, 0}));
    EXPECT_TRUE(sink.At(0).IsClosed());
}

TEST(Glyph, DamagedOutlinesStopInsideTheBuffer)
{
    // A contour size of 0 would never advance.
    {
        NativeOutline o;
        o.Contour(PointFx{Fx(1), Fx(1)});
        o.SetContourSize(0);
        Glyph g;
        g.SetOutline(o.Bytes());
        CGlyphPolylines sink;
        g.AppendContours(sink, 0, 0);
        // The contour is rejected before its start point reaches the sink.
        EXPECT_EQ(sink.Count(), 0u);
    }
    // A contour larger than the buffer.
    {
        NativeOutline o;
        o.Contour(PointFx{Fx(1), Fx(1)});
        o.Record(TT_PRIM_LINE, {PointFx{Fx(2), Fx(2)}});
        o.SetContourSize(4096);
        Glyph g;
        g.SetOutline(o.Bytes());
        CGlyphPolylines sink;
        g.AppendContours(sink, 0, 0);
        EXPECT_EQ(sink.Count(), 0u);
    }
    // A point count past the contour: the record is dropped, the contour still
    // closed, and the next contour read.
    {
        NativeOutline o;
        o.Contour(PointFx{Fx(1), Fx(1)});
        o.Record(TT_PRIM_LINE, {PointFx{Fx(2), Fx(2)}});
        // Claims 65535 points while holding one.
        o.Record(TT_PRIM_QSPLINE, {PointFx{Fx(3), Fx(3)}}, 0xFFFF);
        o.Contour(PointFx{Fx(8), Fx(8)});
        o.Record(TT_PRIM_LINE, {PointFx{Fx(9), Fx(8)}});
        Glyph g;
        g.SetScale(1.0);
        g.SetOutline(o.Bytes());
        CGlyphPolylines sink;
        g.AppendContours(sink, 0, 0);
        ASSERT_EQ(sink.Count(), 2u);
        // The start, the point of the intact line record and the closing vertex; nothing of the
        // damaged record is drawn.
        EXPECT_EQ(sink.At(0).Vertices().size(), 3u);
        EXPECT_EQ(sink.At(1).Vertices().size(), 3u);
    }
    // Unknown record types are skipped; a buffer under one header gives nothing.
    {
        NativeOutline o;
        o.Contour(PointFx{Fx(1), Fx(1)});
        o.Record(7, {PointFx{Fx(5), Fx(5)}});
        Glyph g;
        g.SetOutline(o.Bytes());
        CGlyphPolylines sink;
        g.AppendContours(sink, 0, 0);
        ASSERT_EQ(sink.Count(), 1u);
        // With no record drawn there is nothing to close, so the start point stands alone.
        EXPECT_EQ(sink.At(0).Vertices().size(), 1u);
        // One byte short of the 16-byte contour header.
        g.SetOutline(std::vector<uint8_t>(15, 0));
        CGlyphPolylines none;
        g.AppendContours(none, 0, 0);
        EXPECT_EQ(none.Count(), 0u);
    }
}

TEST(Glyph, LoadThroughTheService)
{
    FakeService dc;
    Glyph g;
    // Without a font the load is refused before the service is touched, so there is no selection
    // to undo.
    EXPECT_FALSE(g.Load('A', &dc, nullptr));
    EXPECT_EQ(dc.selects, 0);
    EXPECT_FALSE(g.IsLoaded());

    NativeOutline o;
    o.Contour(PointFx{Fx(1), Fx(1)});
    dc.outline = o.Bytes();
    const LogFont font{-1000, 400, 0, "Any"};
    ASSERT_TRUE(g.Load('A', &dc, &font));
    EXPECT_TRUE(g.IsLoaded());
    // The outline is a bare contour header of 16 bytes.
    EXPECT_EQ(g.GetBufferSize(), 16u);
    EXPECT_EQ(dc.restores, 1);
    // 65536 is 1.0 in 16.16 fixed point, so an unrotated glyph passes the identity matrix.
    EXPECT_EQ(dc.matrix.eM11, 65536);
    EXPECT_EQ(dc.matrix.eM12, 0);

    dc.fail = true;
    g.SetRotation(90);
    EXPECT_FALSE(g.Load('B', &dc, &font));
    EXPECT_FALSE(g.IsLoaded());
    // The font is put back even though the outline call failed, so selections and restores stay
    // paired at two each.
    EXPECT_EQ(dc.restores, 2);
    EXPECT_EQ(dc.selects, 2);
    // The rotation is in degrees: 90 gives a cosine of 0 and a sine of 1, the latter stored as
    // 65536 in eM12 and negated in eM21.
    EXPECT_EQ(dc.matrix.eM11, 0);
    EXPECT_EQ(dc.matrix.eM12, 65536);
    EXPECT_EQ(dc.matrix.eM21, -65536);
    g.Free();
    EXPECT_EQ(g.GetBufferSize(), 0u);
}

TEST(Glyph, CubicsSplitIntoCloseQuadratics)
{
    const FontPointD p0{0, 0}, c1{0, 100}, c2{100, 100}, p3{100, 0};
    const auto pieces = CubicToQuadratics(p0, c1, c2, p3);
    ASSERT_EQ(pieces.size(), static_cast<std::size_t>(kCubicPieces));
    // Compared exactly, because the last piece has to end on the cubic's own end point for the
    // next curve to join without a gap.
    EXPECT_EQ(pieces.back().second.x, 100.0);
    EXPECT_EQ(pieces.back().second.y, 0.0);
    // The cubic's top, at t = 1/2, is the end of the second piece.
    EXPECT_NEAR(pieces[1].second.x, 50.0, 1e-9);
    // At t = 1/2 the height is (3 * 100 + 3 * 100) / 8 = 75.
    EXPECT_NEAR(pieces[1].second.y, 75.0, 1e-9);
    // The first quadratic's middle lies near the cubic at t = 1/8.
    const FontPointD a = p0, q = pieces[0].first, b = pieces[0].second;
    const double mx = (a.x + 2 * q.x + b.x) / 4, my = (a.y + 2 * q.y + b.y) / 4;
    const double t = 0.125, u = 1 - t;
    // The cubic written out with its zero terms left off. At t = 1/8 it passes through about
    // (4.30, 32.81).
    const double cx = 3 * u * t * t * 100 + t * t * t * 100, cy = 3 * u * u * t * 100 + 3 * u * t * t * 100;
    EXPECT_NEAR(mx, cx, 0.05);
    EXPECT_NEAR(my, cy, 0.05);
}

TEST(Glyph, LetterOMatchesTheFontsOwnArea)
{
    const std::filesystem::path font = TestDataFolder() / "fonts" / "DejaVuSans.ttf";
    CFreeTypeOutlineService dc(false);
    ASSERT_TRUE(dc.AddFontFile(font));
    const LogFont description{-1000, 400, 0, "DejaVu Sans"};
    Glyph g;
    ASSERT_TRUE(g.Load('O', &dc, &description));
    CGlyphPolylines sink;
    g.AppendContours(sink, 0, 0);
    ASSERT_EQ(sink.Count(), 2u);
    double net = 0.0;
    for (std::size_t i = 0; i < sink.Count(); ++i) {
        EXPECT_TRUE(sink.At(i).IsClosed());
        // The counter's area has the opposite sign, so the sum is the area of the ring alone.
        net += sink.At(i).SignedArea();
    }
    // Outer and counter run opposite ways.
    EXPECT_LT(sink.At(0).SignedArea() * sink.At(1).SignedArea(), 0.0);
    EXPECT_GT(g.GetMetrics().gmCellIncX, 0);

    const std::string script = "from fontTools.ttLib import TTFont\n"
                               "from fontTools.pens.areaPen import AreaPen\n"
                               "import sys\n"
                               "f = TTFont(sys.argv[1])\n"
                               "gs = f.getGlyphSet()\n"
                               "p = AreaPen(gs)\n"
                               "gs[f.getBestCmap()[ord('O')]].draw(p)\n"
                               "print(p.value, f['head'].unitsPerEm)\n";
    // The shell receives the script inside double quotes, so the Python text may use only single
    // quotes.
    const std::string out = CommandOutput("/usr/bin/python3 -c \"" + script + "\" '" + font.string() + "'");
    double area = 0.0, upem = 0.0;
    ASSERT_EQ(std::sscanf(out.c_str(), "%lf %lf", &area, &upem), 2) << "fontTools: " << out;
    // Turns font units into output units: 0.75 is the glyph's scale and 1000 the em height. At
    // 2048 units per em this is about 0.366, and an area takes its square, about 0.134.
    const double k = 0.75 * 1000 / upem;
    const double expected = std::fabs(area) * k * k;
    // Two percent leaves room for curves flattened to chords and vertices truncated to whole
    // numbers.
    EXPECT_NEAR(std::fabs(net), expected, 0.02 * expected);

    // A cell height gives a smaller em than the same em height.
    const LogFont cell{1000, 400, 0, "DejaVu Sans"};
    Glyph c;
    ASSERT_TRUE(c.Load('O', &dc, &cell));
    CGlyphPolylines cellSink;
    c.AppendContours(cellSink, 0, 0);
    ASSERT_EQ(cellSink.Count(), 2u);
    EXPECT_LT(std::fabs(cellSink.At(0).SignedArea()), std::fabs(sink.At(0).SignedArea()));

    // A space has no outline: loaded, but no contour.
    ASSERT_TRUE(g.Load(' ', &dc, &description));
    CGlyphPolylines space;
    g.AppendContours(space, 0, 0);
    EXPECT_EQ(space.Count(), 0u);
}

TEST(Glyph, AFontIsOpenedOncePerFaceForTheLettersOfATextAndAfterANewFontFileAgain)
{
    const std::filesystem::path font = TestDataFolder() / "fonts" / "DejaVuSans.ttf";
    CFreeTypeOutlineService dc(false);
    const LogFont em{-1000, 400, 0, "DejaVu Sans"};
    Glyph g;
    // Without any font file nothing matches; the miss is remembered.
    EXPECT_FALSE(g.Load('A', &dc, &em));
    EXPECT_FALSE(g.Load('B', &dc, &em));
    // The failed search counts as one opening, and the second letter does not repeat it.
    EXPECT_EQ(dc.FacesOpened(), 1u);

    // A new font file may match better: the face is looked for again, then
    // kept for every letter and every height of that face.
    ASSERT_TRUE(dc.AddFontFile(font));
    const std::string letters = "The quick brown fox";
    std::vector<int> advances;
    for (char ch : letters) {
        ASSERT_TRUE(g.Load(static_cast<unsigned char>(ch), &dc, &em)) << ch;
        advances.push_back(g.GetMetrics().gmCellIncX);
    }
    const LogFont cell{1000, 400, 0, "DejaVu Sans"};
    ASSERT_TRUE(g.Load('T', &dc, &cell));
    // The same letter T is narrower at the cell height, so the kept face must be sized anew for
    // each request.
    EXPECT_LT(g.GetMetrics().gmCellIncX, advances.front());
    // One for the miss and one for the face found after the file was added; nineteen characters
    // and a second height add none.
    EXPECT_EQ(dc.FacesOpened(), 2u);

    // The letters read from the kept face are the letters a fresh service reads.
    for (std::size_t i = 0; i < letters.size(); ++i) {
        Glyph a, b;
        ASSERT_TRUE(a.Load(static_cast<unsigned char>(letters[i]), &dc, &em));
        // A new service for each letter has no size or glyph left over from earlier loads, so a
        // difference would reveal state leaking through the kept face. The first comparison comes
        // right after the load at cell height.
        CFreeTypeOutlineService one(false);
        ASSERT_TRUE(one.AddFontFile(font));
        ASSERT_TRUE(b.Load(static_cast<unsigned char>(letters[i]), &one, &em));
        EXPECT_EQ(a.GetMetrics().gmCellIncX, b.GetMetrics().gmCellIncX) << letters[i];
        CGlyphPolylines sa, sb;
        a.AppendContours(sa, 0, 0);
        b.AppendContours(sb, 0, 0);
        ASSERT_EQ(sa.Count(), sb.Count()) << letters[i];
        for (std::size_t k = 0; k < sa.Count(); ++k)
            EXPECT_EQ(sa.At(k).SignedArea(), sb.At(k).SignedArea()) << letters[i];
    }
    EXPECT_EQ(dc.FacesOpened(), 2u);
}
