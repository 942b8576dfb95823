/*
 * Checks the data an entity carries around its path: kind, flags, colour, attributes and the
 * record that goes with its kind. The first tests set fields directly or through setters and look
 * at what filters, copies and clearing make of them. The later ones write records or whole
 * CQVKCurves collections into a CMioMemFile, rewind it with SeekToBegin and read them into fresh
 * objects. Many entities are bare, with just the kind set, because the rule under test looks at
 * nothing else.
 */
#include "core/model/entities/CCurve.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/settings/COpzioni.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/entities/TextLayout.h"
#include "platform/base/CMioMemFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace {

struct FilterCase {
    const char* name;
    int16_t kind;
    int32_t mask;
    bool passes;
};

// Runs the test below once for each FilterCase in the table, so a failing kind and mask pair is
// reported under its own name.
class CurveFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(CurveFilter, MaskPassesTheKindsOfItsBitsAndGroups)
{
    const FilterCase& c = GetParam();
    CCurve curve(1);
    curve.kind = c.kind;
    // MatchesFilter answers with a number, so any nonzero result counts as a pass.
    EXPECT_EQ(MatchesFilter(curve, c.mask) != 0, c.passes);
}

// In the single-bit cases, kind k has bit k - 1 up to 23, so region 12 is 0x800. Kind 24 has no
// bit, which moves the later kinds down by one: 25 is bit 23, 0x800000, and 28 is bit 26,
// 0x4000000. Kinds 13 to 15 share the group 0x7000, where any one bit passes all three. The case
// names become test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CurveFilter,
    ::testing::Values(FilterCase{"LineBit", 1, 0x1, true}, FilterCase{"LineOtherBit", 1, 0x2, false},
                      FilterCase{"RegionBit", 12, 0x800, true},
                      FilterCase{"SingleLineTextAnyGroupBit", 13, 0x1000, true},
                      FilterCase{"MultilineTextAnyGroupBit", 14, 0x1000, true},
                      FilterCase{"PictureAnyGroupBit", 15, 0x1000, true}, FilterCase{"TextGroup", 15, 0x7000, true},
                      FilterCase{"TextNotRaster", 16, 0x7000, false},
                      FilterCase{"DimensionGroupBit", 21, 0x10000, true},
                      FilterCase{"LeaderGroupBit", 23, 0x400000, true}, FilterCase{"Insert", 25, 0x800000, true},
                      FilterCase{"PrintArea", 28, 0x4000000, true}, FilterCase{"AllButEmpty", 0, -1, false},
                      FilterCase{"AllButUnused24", 24, -1, false}, FilterCase{"AboveKnownKinds", 29, -1, false}),
    [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(CurveRecord, SetColorClampsOutOfRangeCodesToWhite)
{
    // Codes from -2 to 255 are stored as they are and all others become 7. The range has to be
    // checked before the value is narrowed to 16 bits, where 100000 would turn into -31072.
    const struct {
        int in;
        int16_t stored;
    } cases[] = {{256, 7}, {-3, 7}, {-2, -2}, {-1, -1}, {0, 0}, {255, 255}, {100000, 7}};
    for (const auto& c : cases) {
        CCurve curve(1);
        curve.SetColor(c.in);
        EXPECT_EQ(curve.color, c.stored) << c.in;
    }
}

TEST(CurveRecord, CopyKeepsItsOwnIdAndComesBackLive)
{
    CCurve source(5);
    // A 3-4-5 triangle's long side, so the copied path must measure 5.
    source.MakeLinePath(CPoint2D(0, 0), CPoint2D(3, 4));
    source.kind = CurveKind::Line;
    // A positive mark means erased. The copy must come back with 0, so copying an erased entity
    // gives a live one.
    source.eraseMark = 3;
    source.layer = 2;
    source.name = "edge";
    source.CutAttributes().cutLabel = "1-2";
    CCurve copy(9);
    copy.Copy(source);
    EXPECT_EQ(copy.id, 9);
    EXPECT_EQ(copy.eraseMark, 0);
    EXPECT_FALSE(copy.IsErased());
    EXPECT_EQ(copy.kind, CurveKind::Line);
    EXPECT_EQ(copy.layer, 2);
    EXPECT_EQ(copy.name, "edge");
    EXPECT_EQ(copy.GetCutAttributes().cutLabel, "1-2");
    ASSERT_NE(copy.GetPath(1), nullptr);
    // The copy needs a path of its own; with a shared one, editing or destroying either entity
    // would affect the other.
    EXPECT_NE(copy.GetPath(1), source.GetPath(1));
    EXPECT_DOUBLE_EQ(GetMeasure(copy), 5.0);
}

TEST(CurveRecord, CopyOfARecordlessEntityHasNoRecord)
{
    CCurve source(1);
    source.kind = CurveKind::Spline;  // a spline whose record was never made
    CCurve copy(2);
    copy.Copy(source);
    // Copying must cope with a null record and must not create a default one just because the kind
    // would normally have it.
    EXPECT_EQ(copy.GetRecord(), nullptr);
    EXPECT_EQ(copy.kind, CurveKind::Spline);
}

TEST(CurveRecord, CopyOfAPointDeepCopiesItsRecord)
{
    CCurve source(1);
    source.SetAsPoint(1, 2, 1, 7, 3.5, "target", 4.0);
    CCurve copy(2);
    copy.Copy(source);
    // Changes the source after the copy was made. If the two shared a record, the copy would now
    // read \"other\" and 1.0.
    source.SetPointData(0, 0, 1.0, "other");
    EXPECT_EQ(copy.GetPointLabel(), "target");
    EXPECT_EQ(copy.GetPointDisplayWord(), 7);
    EXPECT_DOUBLE_EQ(copy.GetPointSize(), 3.5);
}

TEST(CurveRecord, DeselectingInModeOneKeepsTheEditedFlag)
{
    CCurve curve(1);
    curve.SetSelected(true, 2);
    curve.SetEdited(true);
    curve.GripPoints().AddPoint(1, 1);
    EXPECT_TRUE(curve.flags & CurveFlag::SecondSelection);
    // Selecting in mode 1 is what brings the grips flag; the earlier selection in mode 2 set the
    // second-selection flag.
    curve.SetSelected(true, 1);
    EXPECT_TRUE(curve.IsSelectedWithGrips());
    // Leaving mode 1 drops all three selection flags and empties the grip list, but the edited
    // flag stays until a deselection in mode 0.
    curve.SetSelected(false, 1);
    EXPECT_FALSE(curve.flags & (CurveFlag::Selected | CurveFlag::Grips | CurveFlag::SecondSelection));
    EXPECT_TRUE(curve.flags & CurveFlag::Edited);
    EXPECT_TRUE(curve.GetGripPoints().IsEmpty());
    curve.SetSelected(false, 0);
    EXPECT_FALSE(curve.flags & CurveFlag::Edited);
}

TEST(CurveRecord, AnErasedEntityIsNeverSelected)
{
    CCurve curve(1);
    curve.SetSelected(true, 0);
    // The mark hides the selection without clearing its flag, which is why the entity reads as
    // selected again once the mark turns negative.
    curve.eraseMark = 4;
    EXPECT_FALSE(curve.IsSelected());
    curve.eraseMark = -4;
    EXPECT_TRUE(curve.IsSelected());
}

TEST(CurveRecord, ClearingWithBothFlagsResetsEverythingButTheName)
{
    CCurve curve(12);
    curve.SetAsPoint(0, 0, 0, 0, 1.0, "", 0);
    curve.layer = 3;
    curve.color = 5;
    curve.linePattern = 2;
    curve.lineweight = 30;
    curve.patternScale = 2.0f;
    curve.name = "kept";
    // Sets the six lowest flag bits at once, so the check for 0 below covers more than the flags a
    // setter would have left.
    curve.flags = 0x3f;
    curve.Clear(true, true);
    EXPECT_EQ(curve.id, 0);
    EXPECT_EQ(curve.kind, 0);
    EXPECT_EQ(curve.layer, 0);
    // Colour, line pattern and lineweight go back to -1, not 0, while the layer goes back to 0 and
    // the pattern scale to 1.
    EXPECT_EQ(curve.color, -1);
    EXPECT_EQ(curve.linePattern, -1);
    EXPECT_EQ(curve.lineweight, -1);
    EXPECT_EQ(curve.patternScale, 1.0f);
    EXPECT_EQ(curve.flags, 0);
    EXPECT_EQ(curve.GetRecord(), nullptr);
    EXPECT_EQ(curve.GetPath(1), nullptr);
    EXPECT_EQ(curve.name, "kept");
}

TEST(CurveRecord, CuttingAttributesStartWithTheirDocumentedValues)
{
    // A const entity that was never written to still answers with the constructed values, so
    // readers need no check for a missing block.
    const CCurve curve(1);
    EXPECT_EQ(curve.GetCutAttributes().partTag, -1);
    EXPECT_EQ(curve.GetCutAttributes().penStyle, 0);
    EXPECT_EQ(curve.GetCutAttributes().penWidth, 0);
    EXPECT_EQ(curve.GetCutAttributes().byte1, 1);
    EXPECT_EQ(curve.GetCutAttributes().letterSpacing, 1.0);
    EXPECT_TRUE(curve.GetCutAttributes().cutLabel.empty());
}

// The block is made on first write; a copy takes the source's block, or the
// constructed values when the source never had one, and owns what it takes.
TEST(CurveRecord, CopyTakesTheCuttingAttributesAsTheSourceHasThem)
{
    struct Case {
        const char* name;
        bool sourceWritten;
        bool targetWritten;
    };
    const Case cases[] = {
        {"neither written", false, false},
        {"source written", true, false},
        {"target written, source not", false, true},
        {"both written", true, true},
    };
    for (const Case& c : cases) {
        CCurve source(1);
        if (c.sourceWritten) {
            source.CutAttributes().cutLabel = "3-1";
            source.CutAttributes().penWidth = 3;
            source.CutAttributes().sortKey = 2.5;
        }
        CCurve target(2);
        // The target's earlier values have to vanish even when the source has no block: both the
        // stale label and the tag of 7 must be gone after the copy.
        if (c.targetWritten) {
            target.CutAttributes().cutLabel = "stale";
            target.CutAttributes().partTag = 7;
        }
        target.Copy(source);
        const CCutAttributes& got = target.GetCutAttributes();
        EXPECT_EQ(got.cutLabel, c.sourceWritten ? "3-1" : "") << c.name;
        EXPECT_EQ(got.penWidth, c.sourceWritten ? 3 : 0) << c.name;
        EXPECT_EQ(got.sortKey, c.sourceWritten ? 2.5 : 0.0) << c.name;
        // No case sets this on the source, so -1 is expected throughout; a 7 here would mean that
        // the copy merged the blocks instead of replacing the target's.
        EXPECT_EQ(got.partTag, -1) << c.name;
        // The copy's block is its own: writing it leaves the source alone.
        target.CutAttributes().cutLabel = "changed";
        EXPECT_EQ(source.GetCutAttributes().cutLabel, c.sourceWritten ? "3-1" : "") << c.name;
    }
}

TEST(CurveRecord, OffsetIsRefusedForPointsTextsDimensionsAndReferences)
{
    for (int16_t k = 0; k <= 28; ++k) {
        CCurve curve(1);
        // Just the kind is set, so CanOffset has to decide without looking at a path or a record.
        // An entity of kind 0 is not refused.
        curve.kind = k;
        const bool refused = k == 10 || k == 14 || (k >= 17 && k <= 23) || k == 25 || k == 26 || k == 27;
        EXPECT_EQ(CanOffset(curve), !refused) << k;
    }
}

TEST(CurveRecord, AttributeIsConstantOnlyWithItsConstantFlagAtOne)
{
    CCurve curve(1);
    curve.kind = CurveKind::Attribute;
    auto data = std::make_unique<CAttributeData>();
    // The field is compared with 1, not tested for nonzero, so a stored 2 does not make the
    // attribute constant.
    data->constant = 2;
    curve.record = std::move(data);
    EXPECT_FALSE(curve.IsConstantAttribute());
    curve.GetAttributeData()->constant = 1;
    EXPECT_TRUE(curve.IsConstantAttribute());
}

TEST(CurveRecord, PointDataOfOtherKindsAndDefaults)
{
    CCurve line(1);
    line.MakeLinePath(CPoint2D(0, 0), CPoint2D(1, 0));
    line.kind = CurveKind::Line;
    // Setting point data on a line is ignored and must not attach a point record to it. The
    // getters then fall back to size 1.0, mode 0 and an empty label.
    line.SetPointData(1, 2, 3.0, "x");
    EXPECT_EQ(line.GetRecord(), nullptr);
    EXPECT_DOUBLE_EQ(line.GetPointSize(), 1.0);
    EXPECT_EQ(line.GetPointDisplayMode(), 0);
    EXPECT_EQ(line.GetPointLabel(), "");
}

TEST(CurveRecord, MakeAttributeFillsTheRecordAndFallsBackToTheDefaultHeight)
{
    CCurve curve(9);
    // Gives the entity a path first, so the test also shows that making an attribute replaces what
    // was there.
    curve.MakeCircle(0, 0, 1);
    CTextStyle style;
    style.fontFace = "Mono";
    style.height = 3.0f;
    // The last argument is the text height. At 0.0 the default from the options is used, and not
    // the 3.0 already in the style.
    curve.MakeAttribute("TAG", "Prompt", "V", 1, 1, 0, 2, 40, CPoint2D(1, 2), 0.5, 12.0, 3, style, 0.0);
    EXPECT_EQ(curve.kind, CurveKind::Attribute);
    // The circle's path gave way to the attribute's text box.
    ASSERT_NE(curve.GetPath(1), nullptr);
    EXPECT_TRUE(curve.IsClosed());
    EXPECT_EQ(curve.IsGeometryChanged(), 1);
    CAttributeData* data = curve.GetAttributeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->tag, "TAG");
    EXPECT_EQ(data->prompt, "Prompt");
    EXPECT_EQ(data->value, "V");
    EXPECT_EQ(data->maxLength, 40);
    EXPECT_DOUBLE_EQ(data->insertPoint.y, 2.0);
    // Centred: the width is the measured one, not the given one.
    EXPECT_GT(data->width, 0.0);
    // The entity's measure is the text width, not the length around its box.
    EXPECT_DOUBLE_EQ(GetMeasure(curve), data->width);
    EXPECT_EQ(data->style.fontFace, "Mono");
    EXPECT_FLOAT_EQ(data->style.height, static_cast<float>(GetOptions().AltezzaTestoDefault));
    EXPECT_TRUE(curve.IsConstantAttribute());

    // Made again: the confirmed and extra mode bytes stay, the height is the given one.
    data->confirmed = 1;
    data->modeExtra = 5;
    curve.MakeAttribute("T2", "", "", 0, 2, 1, 0, 0, CPoint2D(), 0.0, 0.0, 0, style, 2.5);
    // Fetched again, so the checks do not rely on the record object having survived the second
    // call.
    data = curve.GetAttributeData();
    EXPECT_EQ(data->confirmed, 1);
    EXPECT_EQ(data->modeExtra, 5);
    EXPECT_EQ(data->preset, 1);
    EXPECT_FLOAT_EQ(data->style.height, 2.5f);
    EXPECT_FALSE(curve.IsConstantAttribute());
}

TEST(CurveRecord, ArcSegmentFromThreePoints)
{
    CSegment seg;
    // The three points lie on a circle of radius 2 about the origin. Going counter-clockwise from
    // (2, 0) over (0, 2) to (-2, 0) is half a turn, so the sweep is pi and positive.
    ASSERT_TRUE(ArcSegmentFrom3Points(seg, CPoint2D(2, 0), CPoint2D(0, 2), CPoint2D(-2, 0)));
    EXPECT_NE(seg.arc, 0);
    EXPECT_NEAR(seg.radius, 2.0, 1e-12);
    EXPECT_NEAR(seg.cx, 0.0, 1e-12);
    EXPECT_NEAR(seg.sweep, 3.141592653589793, 1e-12);
    // Three points on one line define no circle, so the call has to report failure.
    EXPECT_FALSE(ArcSegmentFrom3Points(seg, CPoint2D(0, 0), CPoint2D(1, 0), CPoint2D(2, 0)));
}

// Texts keep the characters the file's code page lacks (stored as "\\U+XXXX"
// codes), and texts that look like such codes come back as they were.
TEST(CurveRecord, TextsKeepEveryCharacterThroughTheFile)
{
    const char* const texts[] = {
        "plain 25\xC2\xB0 \xC3\x98",        // the code page has these
        "\xE4\xB8\xAD\xE6\x96\x87 1:50",    // CJK
        "\xF0\x9F\x98\x80 beyond 16 bits",  // a pair of UTF-16 units
        "a\\U+0041 and \\U+12",             // written codes stay text
        "\\U+D800 lone half",
        "",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        CTextData t;
        t.content = text;
        CAttributeData a;
        a.value = text;
        CMioMemFile f;
        t.Write(f);
        // Both records go into one file back to back, so the attribute can be read correctly only
        // if the text's Read consumes exactly what its Write produced.
        a.Write(f);
        f.SeekToBegin();
        CTextData tb;
        CAttributeData ab;
        ASSERT_TRUE(tb.Read(f));
        ASSERT_TRUE(ab.Read(f));
        EXPECT_EQ(tb.content, text);
        EXPECT_EQ(ab.value, text);
    }
    // A stored code of zero is no character (it would end the text where it
    // is next read): kept as written, and so through the file again.
    CTextData t;
    // The Zs hold the place of a stored code. Writing the code as content would not do, since text
    // that looks like a code is kept apart from real codes on the way out; the bytes are patched
    // after writing instead.
    t.content = "ab ZZZZZZZ cd";
    CMioMemFile f;
    t.Write(f);
    std::vector<uint8_t> bytes = f.Detach();
    const std::string mark = "ZZZZZZZ";
    const auto at = std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end());
    // Must stop the test here, because the copy below would otherwise write past the end of the
    // buffer.
    ASSERT_NE(at, bytes.end());
    // Seven characters, just like the marker, so the patched bytes keep their length and any
    // stored text length still fits.
    const std::string zero = "\\U+0000";
    std::copy(zero.begin(), zero.end(), at);
    CMioMemFile stored(bytes, 0);
    CTextData read;
    ASSERT_TRUE(read.Read(stored));
    EXPECT_EQ(read.content, "ab \\U+0000 cd");
    CMioMemFile again;
    // The text read back is written and read once more, since keeping the code on the first read
    // is of little use if the next save changes it.
    read.Write(again);
    again.SeekToBegin();
    CTextData back;
    ASSERT_TRUE(back.Read(again));
    EXPECT_EQ(back.content, read.content);
}

// A single-line text stored without its box (as imports once made them) gets
// its box back on reading: the one the text layout gives it.
TEST(CurveRecord, TextStoredWithoutItsBoxIsLaidOutOnReading)
{
    CQVKCurves curves;
    CCurve* laid = curves.AddNewCurve(nullptr);
    TextParams p;
    p.content = "Heading";
    p.insertPoint = CPoint2D(10, 30);
    p.height = 4.5;
    p.angle = 0.5;
    MakeText(*laid, p);
    CCurve* bare = curves.AddNewCurve(nullptr);
    bare->kind = CurveKind::Text;
    // Copies the record of the laid-out text and zeroes its width. With no path added either, this
    // is the stored form that lacks its box.
    auto data = std::make_unique<CTextData>(*laid->GetTextData());
    data->width = 0.0;
    bare->record = std::move(data);
    ASSERT_EQ(bare->GetPath(1), nullptr);

    CMioMemFile f;
    curves.WriteToMemFile(f, false, false);
    f.SeekToBegin();
    CQVKCurves back;
    ASSERT_TRUE(back.ReadFromMemFile(f, false, true, false, false));
    ASSERT_EQ(back.GetSize(), 2);
    // The bare text was added second, so it is index 1 after reading; the first, untouched text
    // supplies the extents to expect.
    const CRect2D want = laid->GetExtents(), got = back.GetAt(1)->GetExtents();
    EXPECT_NEAR(got.left, want.left, 1e-9);
    EXPECT_NEAR(got.right, want.right, 1e-9);
    EXPECT_NEAR(got.top, want.top, 1e-9);
    EXPECT_NEAR(got.bottom, want.bottom, 1e-9);
    // Guards against both boxes being empty, in which case the four comparisons above would pass
    // without showing anything.
    EXPECT_GT(got.right - got.left, 1.0);
    EXPECT_NEAR(back.GetAt(1)->GetTextData()->style.height, 4.5, 1e-6);
}

// Circles and arcs keep their values in their paths, which give them back
// only up to rounding: a record read and written again must still give the
// bytes it was read from the second time, whatever values it holds. A stored
// ellipse without extent in one axis has no curve and is dropped.
TEST(CurveRecord, CurvedRecordsWriteBackAsTheyWereRead)
{
    struct Case {
        const char* name;
        std::function<void(CCurve&)> make;
        // False where the reader is expected to drop the entity. The collection is then empty, and
        // writing it twice must still give equal bytes.
        bool kept;
    };
    const Case cases[] = {
        {"arc about a centre next to zero",
         [](CCurve& c) {
             c.SetArcPath(5.6247248729565118e-305, 3.5656808582577903e-308, 2.0000004768372719, 0, 1, 0);
             c.kind = CurveKind::Circle;
         },
         true},
        {"arc far out",
         [](CCurve& c) {
             c.SetArcPath(1e9 + 0.1, -3e8, 1e-3 + 1e-12, 2.5, 7.1, 1);
             c.kind = CurveKind::Circle;
         },
         true},
        {"circle", [](CCurve& c) { c.MakeCircle(1.0 / 3.0, 2.0 / 7.0, 1e-3 / 3.0); }, true},
        {"ellipse of a point", [](CCurve& c) { c.MakeEllipse(0.0, -1.4582244039112795e-302, 7.29e-304, 8e-317, 0); },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQVKCurves curves;
        c.make(*curves.AddNewCurve(nullptr));
        CMioMemFile first;
        curves.WriteToMemFile(first, false, false);
        first.SeekToBegin();
        CQVKCurves once;
        ASSERT_TRUE(once.ReadFromMemFile(first, false, true, false, false));
        ASSERT_EQ(once.GetSize(), c.kept ? 1 : 0);
        // The second output is compared with the third, not with the first: the first read may
        // round the values once, but after that they must no longer drift.
        CMioMemFile second;
        once.WriteToMemFile(second, false, false);
        second.SeekToBegin();
        CQVKCurves twice;
        ASSERT_TRUE(twice.ReadFromMemFile(second, false, true, false, false));
        CMioMemFile third;
        twice.WriteToMemFile(third, false, false);
        // Checked before the bytes are compared, as memcmp reads the second file's length from
        // both buffers.
        ASSERT_EQ(second.GetLength(), third.GetLength());
        EXPECT_EQ(std::memcmp(second.Data(), third.Data(), second.GetLength()), 0);
    }
}

}  // namespace

TEST(CurveRecord, SplinePointsReadAndWriteTheirCountAndCoordinates)
{
    CSplineData d;
    // The first element spells out std::pair, which gives the list its type; the plain braces
    // after it could not do that on their own.
    for (const auto& [x, y] : {std::pair{0.0, 0.0}, {0.0, 1e-9}, {2.0, 3.0}, {2.0, 3.0}, {4.0, -1.0}})
        d.points.AddPoint(x, y);
    // Of the five points, (0, 1e-9) lies too close to the first and the second (2, 3) repeats its
    // neighbour, so three remain and index 1 is (2, 3).
    d.points.RemoveClosePoints(1e-6);
    ASSERT_EQ(d.points.GetSize(), 3);
    EXPECT_EQ(d.points.GetAt(1)->x, 2.0);
    // An index at or past the size gives null instead of reading beyond the array.
    EXPECT_EQ(d.points.GetAt(3), nullptr);
    d.hasTangents = 1;
    d.endTangentY = -2.5;
    CMioMemFile f;
    d.Write(f);
    // A 4-byte count and three points of two doubles, 48 bytes, come before the remaining 40, so
    // 92 bytes in all. Changing this size would change the stored layout.
    EXPECT_EQ(f.GetLength(), 4u + 3 * 16 + 8 + 32);
    f.SeekToBegin();
    CSplineData back;
    ASSERT_TRUE(back.Read(f));
    ASSERT_EQ(back.points.GetSize(), 3);
    EXPECT_EQ(back.points.GetAt(2)->y, -1.0);
    EXPECT_EQ(back.endTangentY, -2.5);
    // A count beyond the bytes left is refused; the points stay as they were.
    CMioMemFile cut;
    // Announces four points, which need 64 bytes, but a single double of 8 follows. The count has
    // to be checked before the old points are cleared, or the failed load would lose them.
    cut.WriteInt32(4);
    cut.WriteDouble(1.0);
    cut.SeekToBegin();
    EXPECT_FALSE(back.points.Load(cut));
    EXPECT_EQ(back.points.GetSize(), 3);
}
