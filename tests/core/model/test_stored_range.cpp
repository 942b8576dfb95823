// The range a drawing holds: one check over an entity agrees with the record
// reader, a block holding an entity beyond it reads without that entity
// alone, saves that would write one are refused before a byte is written,
// and transforms that would carry entities beyond it change nothing.

#include "core/geometry/CTransform2D.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/SortedArrays.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/StringTable.h"
#include "tests/core/model/ModelTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace model_test;

namespace {

constexpr double kBeyond = 2e12;

// Every kind the record format stores, each in range.
void FillAllKinds(CQVKCurves& c)
{
    FillKindsCollection(c);
    AppendSquareRegion(c, -80, -80, 10);
}

std::vector<uint8_t> FileBytes(const fs::path& p)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(ReadWholeFile(p, out));
    return out;
}

int CountMessages(int id)
{
    int n = 0;
    for (const auto& m : TestReporter().messages)
        n += m.id == id ? 1 : 0;
    return n;
}

}  // namespace

// Each kind carried beyond the range: the entity check and the record reader
// agree about it, and the block reads back with every other entity, the
// outcome still a success, with one message for what was left out.
TEST(StoredRange, EntityCheckAgreesWithTheReaderAndOneBadRecordIsDroppedAlone)
{
    CQVKCurves probe;
    FillAllKinds(probe);
    const int n = probe.GetSize();
    ASSERT_GT(n, 10);
    ASSERT_EQ(probe.FindUnstorable(false), nullptr);
    int refused = 0;
    for (int i = 0; i < n; ++i) {
        CQVKCurves c;
        FillAllKinds(c);
        CCurve* moved = c.GetAt(i);
        const int16_t kind = moved->kind;
        SCOPED_TRACE("kind " + std::to_string(kind));
        // Made directly in the model, past every entry check.
        moved->MoveCurve(kBeyond, 0.0);
        const bool storable = IsStorable(*moved);
        // Only the smart shape stores nothing its reader refuses.
        EXPECT_EQ(storable, kind == CurveKind::SmartShape);
        refused += storable ? 0 : 1;
        EXPECT_EQ(c.FindUnstorable(false) == moved, !storable);

        const std::vector<uint8_t> bytes = BlockBytes(c);
        CQVKCurves back;
        CMioMemFile f(std::vector<uint8_t>(bytes), 0);
        TestReporter().messages.clear();
        ASSERT_TRUE(back.ReadFromMemFile(f, false, true, false, false));
        EXPECT_FALSE(f.Failed());
        EXPECT_EQ(back.GetSize(), n - (storable ? 0 : 1));
        EXPECT_EQ(CountMessages(IDS_RECORDS_OUT_OF_RANGE), storable ? 0 : 1);
        // What was read is what was in range.
        EXPECT_EQ(back.FindUnstorable(false), nullptr);
        int kept = 0;
        for (int j = 0; j < back.GetSize(); ++j)
            kept += back.GetAt(j)->kind == kind ? 1 : 0;
        int had = 0;
        for (int j = 0; j < n; ++j)
            had += c.GetAt(j)->kind == kind ? 1 : 0;
        EXPECT_EQ(kept, had - (storable ? 0 : 1));
    }
    EXPECT_EQ(refused, n - 1);
}

// A text's placement is stored beside its box: a placement beyond the range
// is refused by the writer and dropped by the reader like any other value,
// and a text stored without its box is not laid out beyond the range (what
// read as a success then wrote a block its own reader refused).
TEST(StoredRange, TextPlacementsBeyondTheRangeAreDroppedAlone)
{
    struct Case {
        const char* name;
        int16_t kind;
        bool boxless;
        std::function<void(CPoint2D& insert, CPoint2D& align, double& width, float& height)> spoil;
    };
    const Case cases[] = {
        {"text placed beyond, its box in range", CurveKind::Text, false,
         [](CPoint2D& insert, CPoint2D&, double&, float&) { insert.x = kBeyond; }},
        {"text stored without its box, placed beyond", CurveKind::Text, true,
         [](CPoint2D& insert, CPoint2D& align, double&, float&) { insert.x = align.x = 2.0155e108; }},
        {"text stored without its box, of a height beyond", CurveKind::Text, true,
         [](CPoint2D&, CPoint2D&, double&, float& height) { height = 1e13f; }},
        // Every stored value in range: only the box laid out on reading is not.
        {"text stored without its box, laid out beyond", CurveKind::Text, true,
         [](CPoint2D& insert, CPoint2D& align, double&, float& height) {
             insert.x = align.x = 9e11;
             height = 5e11f;
         }},
        {"multi-line text aligned beyond", CurveKind::MultilineText, false,
         [](CPoint2D&, CPoint2D& align, double&, float&) { align.y = -kBeyond; }},
        {"text of a width beyond", CurveKind::Text, false,
         [](CPoint2D&, CPoint2D&, double& width, float&) { width = kBeyond; }},
        {"attribute placed beyond", CurveKind::Attribute, false,
         [](CPoint2D& insert, CPoint2D&, double&, float&) { insert.y = std::nan(""); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CQVKCurves c;
        FillAllKinds(c);
        const int n = c.GetSize();
        CCurve* spoilt = nullptr;
        for (int i = 0; i < n && !spoilt; ++i)
            if (c.GetAt(i)->kind == k.kind)
                spoilt = c.GetAt(i);
        ASSERT_NE(spoilt, nullptr);
        if (CTextData* d = spoilt->GetTextData())
            k.spoil(d->insertPoint, d->alignPoint, d->width, d->style.height);
        else
            k.spoil(spoilt->GetAttributeData()->insertPoint, spoilt->GetAttributeData()->alignPoint,
                    spoilt->GetAttributeData()->width, spoilt->GetAttributeData()->style.height);
        if (k.boxless)
            spoilt->path.reset();
        const bool storedInRange = IsStorable(*spoilt);
        EXPECT_EQ(storedInRange, std::string(k.name) == "text stored without its box, laid out beyond");
        EXPECT_EQ(c.FindUnstorable(false), storedInRange ? nullptr : spoilt);

        CMioMemFile f(BlockBytes(c), 0);
        TestReporter().messages.clear();
        CQVKCurves back;
        ASSERT_TRUE(back.ReadFromMemFile(f, false, true, false, false));
        EXPECT_EQ(back.GetSize(), n - 1);
        EXPECT_EQ(CountMessages(IDS_RECORDS_OUT_OF_RANGE), 1);
        EXPECT_EQ(back.FindUnstorable(false), nullptr);
        // What was read writes a block that reads back whole.
        const std::vector<uint8_t> once = BlockBytes(back);
        CQVKCurves again;
        CMioMemFile g(std::vector<uint8_t>(once), 0);
        ASSERT_TRUE(again.ReadFromMemFile(g, false, true, false, false));
        EXPECT_EQ(again.GetSize(), n - 1);
        EXPECT_EQ(BlockBytes(again), once);
    }
}

TEST(StoredRange, ValuesAtTheEdgeOfTheRange)
{
    struct Case {
        const char* name;
        double x;
        bool storable;
    };
    const Case cases[] = {
        {"at the range", geometry_tol::kLargestCoordinate, true},
        {"negative at the range", -geometry_tol::kLargestCoordinate, true},
        {"just beyond", std::nextafter(geometry_tol::kLargestCoordinate, 2e12), false},
        {"infinite", INFINITY, false},
        {"not a number", NAN, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        CCurve line(1);
        line.MakeSegment(CPoint2D(0, 0), CPoint2D(t.x, 0), CurveKind::Line);
        EXPECT_EQ(IsStorable(line), t.storable);
        if (std::isfinite(t.x)) {
            CCurve circle(2);
            circle.MakeCircle(0, 0, std::fabs(t.x));
            EXPECT_EQ(IsStorable(circle), t.storable);
        }
    }
}

// A record of a block definition, a cut record and a record after the bad
// one: only the bad record is lost, a cut one still fails the block.
TEST(StoredRange, BadRecordBetweenGoodOnesAndInBlockDefinitions)
{
    CQVKCurves c;
    FillAllKinds(c);
    CBlockDef* door = c.GetBlockTable()->GetAt(0);
    ASSERT_NE(door, nullptr);
    CCurve* inner = door->entities->AddNewCurve(nullptr);
    inner->MakeSegment(CPoint2D(0, 0), CPoint2D(kBeyond, 0), CurveKind::Line);
    EXPECT_EQ(c.FindUnstorable(false), inner);
    const std::vector<uint8_t> bytes = BlockBytes(c);
    CQVKCurves back;
    CMioMemFile f(std::vector<uint8_t>(bytes), 0);
    TestReporter().messages.clear();
    ASSERT_TRUE(back.ReadFromMemFile(f, false, true, false, false));
    EXPECT_EQ(back.GetSize(), c.GetSize());
    ASSERT_NE(back.GetBlockTable()->GetAt(0), nullptr);
    EXPECT_EQ(back.GetBlockTable()->GetAt(0)->entities->GetSize(), 1);
    // Nested blocks count into the one message of the outermost read.
    EXPECT_EQ(CountMessages(IDS_RECORDS_OUT_OF_RANGE), 1);

    // Cut inside the bad record: the stream is out of step, the block fails.
    CQVKCurves plain;
    plain.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(kBeyond, 0), CurveKind::Line);
    std::vector<uint8_t> cut = BlockBytes(plain);
    cut.resize(cut.size() - 4);
    CQVKCurves none;
    CMioMemFile g(std::move(cut), 0);
    EXPECT_FALSE(none.ReadFromMemFile(g, false, true, false, false));
}

class StoredRangeFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTempFolder(TestHome() / "Temp");
        d.clock = [] { return 1700000000; };
        d.Attach("", nullptr);
        FillAllKinds(*d.curves);
    }
    CCadDrawing d;
};

// A drawing holding an entity beyond the range (made in the model, past the
// entries) is not saved: the message names the entity, the old file keeps
// every byte, plain and compressed, and the drawing keeps its changes.
TEST_F(StoredRangeFiles, SaveRefusesAnEntityBeyondTheRangeAndKeepsTheOldFile)
{
    const fs::path p = TestHome() / "range.vk1";
    ASSERT_TRUE(d.SaveFile(p.string(), false));
    const std::vector<uint8_t> old = FileBytes(p);
    CCurve* far = d.curves->AddNewCurve(nullptr);
    far->MakeSegment(CPoint2D(0, 0), CPoint2D(kBeyond, 0), CurveKind::Line);
    d.PushUndo();
    const int changes = d.changesSinceSave;
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed ? "compressed" : "plain");
        TestReporter().messages.clear();
        EXPECT_FALSE(d.SaveFile(p.string(), compressed));
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, IDS_SAVE_OUT_OF_RANGE);
        EXPECT_NE(TestReporter().messages[0].text.find(std::to_string(far->id)), std::string::npos)
            << TestReporter().messages[0].text;
        EXPECT_EQ(FileBytes(p), old);
        EXPECT_EQ(d.changesSinceSave, changes);
    }
    // Neither the in-memory stream nor a clipboard file carries it.
    CMioMemFile stream;
    stream.m_nFileForm = 1;
    EXPECT_FALSE(d.WriteToMemFile(stream, false));
    far->SetSelected(true, 0);
    TestReporter().messages.clear();
    EXPECT_FALSE(d.WriteClipboardFile("far", 0, 0));
    EXPECT_EQ(CountMessages(IDS_SAVE_OUT_OF_RANGE), 1);
    EXPECT_FALSE(fs::exists(d.GetClipboardFilePath("far", true)));
    // A selection without it copies.
    d.curves->SelectAll(false, 0);
    d.curves->GetAt(0)->SetSelected(true, 0);
    EXPECT_TRUE(d.WriteClipboardFile("near", 0, 0));

    // Brought back into range, the drawing saves and reopens whole.
    far->MakeSegment(CPoint2D(0, 0), CPoint2D(5, 0), CurveKind::Line);
    ASSERT_TRUE(d.SaveFile(p.string(), false));
    CCadDrawing r;
    ASSERT_EQ(r.LoadFile(p.string()), 1);
    EXPECT_EQ(r.curves->GetSize(), d.curves->GetSize());
}

TEST_F(StoredRangeFiles, SymbolFileRefusesAnEntityBeyondTheRange)
{
    CSymbol s;
    s.curves.AddNewCurve(nullptr)->MakeCircle(0, 0, kBeyond);
    const fs::path p = TestHome() / "far.vks";
    TestReporter().messages.clear();
    EXPECT_FALSE(s.SaveFile(p));
    EXPECT_EQ(CountMessages(IDS_SAVE_OUT_OF_RANGE), 1);
    EXPECT_FALSE(fs::exists(p));
}

// The drawing file carries the drawing's own symbols: one beyond the range
// fails the save as an entity of the drawing does.
TEST_F(StoredRangeFiles, DrawingWithASymbolBeyondTheRangeIsNotSaved)
{
    auto symbol = std::make_unique<CSymbol>();
    symbol->name = "far";
    CCurve* far = symbol->curves.AddNewCurve(nullptr);
    far->MakeCircle(kBeyond, 0, 1);
    d.symbols.Add(std::move(symbol));
    const fs::path p = TestHome() / "symbol.vk1";
    TestReporter().messages.clear();
    EXPECT_FALSE(d.SaveFile(p.string(), false));
    EXPECT_EQ(CountMessages(IDS_SAVE_OUT_OF_RANGE), 1);
    EXPECT_FALSE(fs::exists(p));
    far->MakeCircle(0, 0, 1);
    EXPECT_TRUE(d.SaveFile(p.string(), false));
}

// Transforms whose result would leave the range are refused whole: the block
// bytes stay the same, one message, false. The same transforms kept within
// the range go through.
TEST(StoredRange, TransformsThatWouldLeaveTheRangeChangeNothing)
{
    using Op = std::function<bool(CQVKCurves&)>;
    const CPoint2D origin(0, 0);
    const double pi = std::numbers::pi;
    const auto selectAll = [](CQVKCurves& c) { c.SelectAll(true, 0); };
    // The first entity is a line; its end point is grip 1.
    const auto stretchLineEnd = [](CQVKCurves& c, double dx, double dy) {
        CSelectedGripArray grips;
        grips.Add(c.GetAt(0)->id, 1, CPoint2D(100, 50));
        return c.MoveGripGroups(dx, dy, grips);
    };
    struct Case {
        const char* name;
        Op op;
        bool leaves;
    };
    const Case cases[] = {
        {"move", [](CQVKCurves& c) { return c.MoveAll(kBeyond, 0); }, true},
        {"move within", [](CQVKCurves& c) { return c.MoveAll(1e6, -1e6); }, false},
        {"scale", [&](CQVKCurves& c) { return c.ScaleAll(origin, 1e11); }, true},
        {"scale within", [&](CQVKCurves& c) { return c.ScaleAll(origin, 1000); }, false},
        {"rotate about a far centre", [&](CQVKCurves& c) { return c.RotateAll(CPoint2D(9e11, 0), pi); }, true},
        {"rotate", [&](CQVKCurves& c) { return c.RotateAll(origin, pi / 3); }, false},
        {"mirror about a far line", [](CQVKCurves& c) { return c.MirrorAll(CPoint2D(8e11, 0), CPoint2D(8e11, 1)); },
         true},
        {"mirror", [](CQVKCurves& c) { return c.MirrorAll(CPoint2D(0, 0), CPoint2D(1, 1)); }, false},
        {"scale x and y", [&](CQVKCurves& c) { return c.ScaleXYAll(origin, 1, 1e11, nullptr); }, true},
        {"transform",
         [&](CQVKCurves& c) {
             CTransform2D t;
             t.ScaleAbout(origin, 1e11, 1e11);
             return c.TransformAll(t);
         },
         true},
        {"rectangular array",
         [&](CQVKCurves& c) {
             selectAll(c);
             return c.ArrayRectangular(3, 1, 6e11, 1, 0, 0);
         },
         true},
        {"rectangular array within",
         [&](CQVKCurves& c) {
             selectAll(c);
             return c.ArrayRectangular(3, 2, 500, 500, 0, 0);
         },
         false},
        {"polar array about a far centre",
         [&](CQVKCurves& c) {
             selectAll(c);
             return c.ArrayPolar(CPoint2D(9e11, 0), true, 0, 0, 0, 2, 2 * pi, 0);
         },
         true},
        {"align scaled",
         [&](CQVKCurves& c) {
             selectAll(c);
             return c.AlignSelection(origin, CPoint2D(1, 0), origin, CPoint2D(1e11, 0), true, nullptr);
         },
         true},
        {"stretch", [&](CQVKCurves& c) { return stretchLineEnd(c, kBeyond, 0); }, true},
        {"stretch within", [&](CQVKCurves& c) { return stretchLineEnd(c, 5, 5); }, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        CQVKCurves c;
        FillAllKinds(c);
        const std::vector<uint8_t> before = BlockBytes(c);
        const int size = c.GetSize();
        TestReporter().messages.clear();
        const bool done = t.op(c);
        EXPECT_EQ(done, !t.leaves);
        EXPECT_EQ(c.FindUnstorable(false), nullptr);
        if (t.leaves) {
            EXPECT_EQ(c.GetSize(), size);
            c.SelectAll(false, 0);
            CQVKCurves reference;
            FillAllKinds(reference);
            EXPECT_EQ(BlockBytes(c), BlockBytes(reference));
            ASSERT_EQ(TestReporter().messages.size(), 1u);
            EXPECT_EQ(TestReporter().messages[0].id, IDS_TRANSFORM_OUT_OF_RANGE);
        } else {
            EXPECT_NE(BlockBytes(c), before);
            EXPECT_EQ(CountMessages(IDS_TRANSFORM_OUT_OF_RANGE), 0);
        }
    }
}

// A circle as large as the range turned about its centre: its box corners
// leave the range, the circle does not.
TEST(StoredRange, TransformNearTheEdgeIsDecidedByTheResult)
{
    CQVKCurves c;
    c.AddNewCurve(nullptr)->MakeCircle(0, 0, 0.9e12);
    TestReporter().messages.clear();
    EXPECT_TRUE(c.RotateAll(CPoint2D(0, 0), std::numbers::pi / 4));
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_TRUE(IsStorable(*c.GetAt(0)));

    // Each plain kind alone, carried just past the range by its own size.
    struct Case {
        const char* name;
        std::function<void(CCurve&)> make;
    };
    const Case kinds[] = {{"circle", [](CCurve& e) { e.MakeCircle(0, 0, 4e11); }},
                          {"arc", [](CCurve& e) { e.MakeArcCenterRadiusAngles(CPoint2D(0, 0), 4e11, 0.0, 0.5); }},
                          {"point", [](CCurve& e) { e.SetAsPoint(4e11, 0, 0, 0, 1.0, "", 0.0); }},
                          {"polyline", [](CCurve& e) {
                               e.BeginPolyline(0, 0);
                               e.AddPoint(0, 4e11);
                           }}};
    for (const Case& k : kinds) {
        SCOPED_TRACE(k.name);
        CQVKCurves one;
        k.make(*one.AddNewCurve(nullptr));
        ASSERT_TRUE(IsStorable(*one.GetAt(0)));
        const std::vector<uint8_t> before = BlockBytes(one);
        EXPECT_FALSE(one.ScaleAll(CPoint2D(0, 0), 3.0));
        EXPECT_EQ(BlockBytes(one), before);
        EXPECT_TRUE(one.ScaleAll(CPoint2D(0, 0), 2.0));
        EXPECT_TRUE(IsStorable(*one.GetAt(0)));
    }
}

TEST(StoredRange, ImportsLeaveOutWhatTheRangeCannotHold)
{
    CQVKCurves c;
    FillAllKinds(c);
    const int had = c.GetSize();
    CQVKCurves incoming;
    incoming.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
    incoming.AddNewCurve(nullptr)->MakeCircle(kBeyond, 0, 1);
    incoming.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(2, 1), CurveKind::Line);
    c.AppendCurves(incoming, false, nullptr, false);
    TestReporter().messages.clear();
    // Only what came in is looked at.
    EXPECT_EQ(c.RemoveUnstorableFrom(had), 1);
    EXPECT_EQ(c.GetSize(), had + 2);
    EXPECT_EQ(CountMessages(IDS_OBJECTS_OUT_OF_RANGE), 1);
    EXPECT_EQ(c.FindUnstorable(false), nullptr);
    TestReporter().messages.clear();
    EXPECT_EQ(c.RemoveUnstorableFrom(0), 0);
    EXPECT_TRUE(TestReporter().messages.empty());
}
