// Block inserts and external references: placement, expansion, attributes,
// stored form, loading referenced drawings and the guards of that loading.

#include "core/geometry/SortedStringArrays.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/drawing/DrawingKinds.h"
#include "core/model/drawing/ExternalReference.h"
#include "core/model/kinds/insert/InsertKind.h"
#include "core/model/kinds/region/RegionKind.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/StringTable.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr double kEps = 1e-9;

// The stored form as bytes, so two entities can be compared in everything that is written without
// listing their fields. The bytes are copied out because the memory file ends with this function.
std::vector<uint8_t> RecordBytes(const CCurve& c)
{
    CMioMemFile f;
    c.WriteToMemFile(f);
    return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
}

std::vector<uint8_t> CollectionBytes(const CQVKCurves& c)
{
    CMioMemFile f;
    c.WriteToMemFile(f, false, false);
    return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
}

// Returns a reference to the definition held by the table. Tests keep such references while adding
// more blocks, so the table must not move its definitions when it grows.
CBlockDef& AddBlock(CQVKCurves& coll, const std::string& name, double baseX, double baseY)
{
    CBlockDef* def = coll.GetBlockTable()->Add(&coll, name);
    def->name = name;
    def->baseX = baseX;
    def->baseY = baseY;
    return *def;
}

void AddLine(CQVKCurves& coll, CPoint2D a, CPoint2D b)
{
    coll.AddNewCurve(nullptr)->MakeSegment(a, b, CurveKind::Line);
}

// Places an insert without asking for attribute values, which is what the last false means.
// MakeInsert expands at once: tests read GetInsertCurves straight after this call, so the block
// should have its entities before it is inserted.
CCurve& AddInsert(CQVKCurves& coll, const CBlockDef& def, CPoint2D at, double sx, double sy, double angle)
{
    CCurve* c = coll.AddNewCurve(nullptr);
    MakeInsert(*c, def, false, coll, at, 0.0, 0.0, sx, sy, angle, false);
    return *c;
}

CPoint2D StartOf(CCurve& c)
{
    CPoint2D p;
    c.GetEndPoint(0, p);
    return p;
}

// Counts direct members of the collection, leaving out erased ones; it doesn't descend into
// inserts or references.
int CountKind(const CQVKCurves& coll, int16_t kind)
{
    int n = 0;
    for (int i = 0; i < coll.GetSize(); ++i)
        if (coll.GetAt(i)->kind == kind && !coll.GetAt(i)->IsErased())
            ++n;
    return n;
}

// A block point has the base subtracted, is scaled, then rotated, then moved to the insertion
// point. In the first case (2, 1) - (1, 1) = (1, 0), scaled to (2, 0), turned by 90 degrees to (0,
// 2), and moved by (10, 5) to (10, 7). Another order would give a different point because the x
// and y scales differ.
TEST(BlockInsert, PlacementMapsBlockPoints)
{
    struct Case {
        double sx, sy, degrees;
        CPoint2D at, base, blockPoint, expected;
    };
    const Case cases[] = {
        {2.0, 1.0, 90.0, {10, 5}, {1, 1}, {2, 1}, {10, 7}}, {1.0, 1.0, 0.0, {0, 0}, {0, 0}, {3, 4}, {3, 4}},
        {1.0, 1.0, 0.0, {5, 5}, {1, 2}, {1, 2}, {5, 5}},    {3.0, 3.0, 180.0, {0, 0}, {0, 0}, {1, 0}, {-3, 0}},
        {-1.0, 1.0, 0.0, {0, 0}, {0, 0}, {2, 1}, {-2, 1}},
    };
    for (const Case& k : cases) {
        CQVKCurves coll;
        CBlockDef& def = AddBlock(coll, "B", k.base.x, k.base.y);
        AddLine(*def.entities, k.blockPoint, CPoint2D(k.blockPoint.x + 1, k.blockPoint.y));
        CCurve& ins = AddInsert(coll, def, k.at, k.sx, k.sy, k.degrees * std::numbers::pi / 180.0);
        ASSERT_EQ(GetInsertCurves(ins)->GetSize(), 1);
        const CPoint2D p = StartOf(*GetInsertCurves(ins)->GetAt(0));
        EXPECT_NEAR(p.x, k.expected.x, kEps) << k.degrees;
        EXPECT_NEAR(p.y, k.expected.y, kEps) << k.degrees;
        const CPoint2D at = GetInsertPoint(ins);
        EXPECT_NEAR(at.x, k.at.x, kEps);
        EXPECT_NEAR(at.y, k.at.y, kEps);
        // A mirrored placement turns its x axis the other way.
        const double angle = k.degrees * std::numbers::pi / 180.0 + (k.sx < 0.0 ? std::numbers::pi : 0.0);
        // Angles are compared modulo a full turn, so pi and -pi count as the same direction.
        EXPECT_NEAR(std::remainder(GetInsertAngle(ins) - angle, 2 * std::numbers::pi), 0.0, 1e-9);
    }
}

TEST(BlockInsert, KindsAreInstalledOnceWithTheirRecordReaders)
{
    // The second call must leave the registrations usable, since more than one place may ask for
    // them. The casts below yield null if another object had been registered for the kind.
    InstallDrawingKinds();
    InstallDrawingKinds();
    for (const int16_t kind : {CurveKind::Insert, CurveKind::Xref, CurveKind::PrintSheet})
        EXPECT_NE(MakeRegisteredKindRecord(kind), nullptr) << kind;
    EXPECT_NE(dynamic_cast<CInsertKindOps*>(&GetKindOps(CurveKind::Insert)), nullptr);
    EXPECT_NE(dynamic_cast<CRegionKindOps*>(&GetKindOps(CurveKind::Region)), nullptr);
}

TEST(BlockInsert, RealValuesLoseTrailingZerosOnlyAfterTheDecimalPoint)
{
    // "100" keeps its zeros because it has no decimal point, and "7.000" loses the point together
    // with the zeros.
    const std::pair<std::string, std::string> cases[] = {{"12.500000", "12.5"}, {"100", "100"}, {"1.05", "1.05"},
                                                         {"7.000", "7"},        {"abc", "abc"}, {"", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(TrimRealText(in), out) << in;
}

TEST(BlockInsert, SelfInsertingBlocksDrawOnce)
{
    // A inserts itself; B and C insert each other.
    CQVKCurves coll;
    CBlockDef& a = AddBlock(coll, "A", 0, 0);
    AddLine(*a.entities, {0, 0}, {1, 0});
    AddInsert(*a.entities, a, {5, 0}, 1, 1, 0);
    CBlockDef& b = AddBlock(coll, "B", 0, 0);
    CBlockDef& c = AddBlock(coll, "C", 0, 0);
    AddLine(*b.entities, {0, 0}, {0, 1});
    AddLine(*c.entities, {0, 0}, {2, 2});
    AddInsert(*b.entities, c, {1, 0}, 1, 1, 0);
    AddInsert(*c.entities, b, {1, 0}, 1, 1, 0);
    struct Case {
        const CBlockDef* block;
        int lines;
    };
    // A gives its own line once. B gives its own line and that of C, while the B inside C is left
    // out, so the count is 2. Without that stop the expansion would have no end.
    for (const Case k : {Case{&a, 1}, Case{&b, 2}}) {
        CCurve& ins = AddInsert(coll, *k.block, {0, 0}, 1, 1, 0);
        EXPECT_EQ(CountKind(*GetInsertCurves(ins), CurveKind::Line), k.lines) << k.block->name;
        // The listing of nested blocks stops at the nesting limit.
        CStringCountTable names(1);
        ListInsertBlocks(ins, names, true);
        EXPECT_GE(names.GetSize(), 1);
        EXPECT_LE(names.GetSize(), 2);
    }
}

TEST(BlockInsert, NestedInsertsFlattenAndExplodeOneLevel)
{
    CQVKCurves coll;
    CBlockDef& inner = AddBlock(coll, "Inner", 0, 0);
    AddLine(*inner.entities, {0, 0}, {1, 0});
    CBlockDef& outer = AddBlock(coll, "Outer", 0, 0);
    AddLine(*outer.entities, {0, 0}, {0, 1});
    AddInsert(*outer.entities, inner, {10, 0}, 1, 1, 0);
    // The value -2 marks a colour taken from the insert. The insert gets the same value below, so
    // there is no real colour to inherit and the exploded line has to fall back.
    outer.entities->GetAt(0)->color = -2;
    CCurve& ins = AddInsert(coll, outer, {100, 0}, 1, 1, 0);
    ins.color = -2;
    // Expands again after the colour change, so the members reflect the insert's present state.
    // The flattened result holds two lines, and the inner one starts at 100 + 10 = 110.
    ExpandInsert(ins);
    ASSERT_EQ(CountKind(*GetInsertCurves(ins), CurveKind::Line), 2);
    const CPoint2D nested = StartOf(*GetInsertCurves(ins)->GetAt(1));
    EXPECT_NEAR(nested.x, 110.0, kEps);

    CQVKCurves pieces;
    // Exploding opens one level: the outer line comes out as a line, while the inner block stays
    // an insert instead of becoming a second line.
    ASSERT_EQ(Explode(ins, &pieces, nullptr, 1), 1);
    EXPECT_EQ(CountKind(pieces, CurveKind::Line), 1);
    EXPECT_EQ(CountKind(pieces, CurveKind::Insert), 1);
    // By-block colour resolves to 7 for an insert that is itself by block.
    EXPECT_EQ(pieces.GetAt(0)->color, 7);
}

TEST(BlockInsert, MissingBlockExpandsToNothing)
{
    CQVKCurves coll;
    CBlockDef& def = AddBlock(coll, "Gone", 2, 3);
    AddLine(*def.entities, {0, 0}, {1, 0});
    CCurve& ins = AddInsert(coll, def, {7, 7}, 1, 1, 0);
    // The block is looked up by its stored name, so a name that isn't in the table stands for a
    // deleted block. The placement is reset as well: the point is no longer (7, 7) and the
    // transform is the identity.
    GetInsertData(ins)->blockName = "Elsewhere";
    ExpandInsert(ins);
    EXPECT_EQ(GetInsertCurves(ins)->GetSize(), 0);
    EXPECT_EQ(GetInsertPoint(ins).x, 0.0);
    EXPECT_TRUE(GetInsertTransform(ins).IsIdentity());
}

TEST(BlockInsert, AttributesShowTheirValuesAndAskThroughThePrompt)
{
    CQVKCurves coll;
    CBlockDef& def = AddBlock(coll, "Tag", 0, 0);
    CTextStyle style;
    style.height = 2.5f;
    struct Case {
        std::string value;
        int16_t type;
        uint8_t invisible;
        std::string shown;  // empty: no text made
    };
    // The real value loses its trailing zeros while "100" stays as it is. An invisible attribute
    // and one with an empty value make no text, yet the prompt is still asked for both.
    const Case cases[] = {{"12.500000", 2, 0, "12.5"}, {"100", 1, 0, "100"}, {"x", 0, 1, ""}, {"", 0, 0, ""}};
    for (const Case& k : cases) {
        def.attributes->RemoveAllCurves();
        CCurve* a = def.attributes->AddNewCurve(nullptr);
        a->MakeAttribute("LABEL", "Value?", k.value, k.invisible, 0, 0, k.type, 0, CPoint2D(0, 0), 0.0, 0.0, 2, style,
                         2.5);
        // An attribute shows its value once confirmed; before that it shows its name, as the date
        // test checks.
        a->GetAttributeData()->confirmed = 1;
        int asked = 0;
        // The prompt is a handler shared by the whole program. This one captures the local counter
        // by reference, so it has to be removed before the counter goes out of scope at the end of
        // the pass.
        InputAttributeValuesPrompt() = [&](const std::string& name, CQVKCurves& attributes) {
            ++asked;
            EXPECT_EQ(name, "Tag");
            EXPECT_EQ(attributes.GetSize(), 1);
            return true;
        };
        CCurve* ins = coll.AddNewCurve(nullptr);
        MakeInsert(*ins, def, false, coll, CPoint2D(0, 0), 0, 0, 1, 1, 0, true);
        InputAttributeValuesPrompt() = nullptr;
        EXPECT_EQ(asked, 1);
        CQVKCurves& shown = *GetInsertCurves(*ins);
        if (k.shown.empty()) {
            EXPECT_EQ(CountKind(shown, CurveKind::Text), 0) << k.value;
        } else {
            ASSERT_EQ(CountKind(shown, CurveKind::Text), 1) << k.value;
            EXPECT_EQ(shown.GetAt(0)->GetTextData()->content, k.shown);
        }
    }
}

TEST(BlockInsert, DatesAreShownInTheProgramsFormat)
{
    CQVKCurves coll;
    CBlockDef& def = AddBlock(coll, "D", 0, 0);
    CTextStyle style;
    CCurve* a = def.attributes->AddNewCurve(nullptr);
    a->MakeAttribute("DATE", "", "12/31/2026", 0, 1, 0, 3, 0, CPoint2D(0, 0), 0.0, 0.0, 2, style, 1.0);
    a->GetAttributeData()->confirmed = 1;
    EXPECT_EQ(AttributeDisplayText(*a), "12/31/2026");
    // Until a formatter is set, a date appears as stored. With one, "12/31/2026" is read as month,
    // day and year, and the handler receives (2026, 12, 31). Text that doesn't parse is shown
    // unchanged.
    AttributeDateFormat() = [](int y, int m, int d) {
        return std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(y);
    };
    EXPECT_EQ(AttributeDisplayText(*a), "31.12.2026");
    a->GetAttributeData()->value = "not a date";
    EXPECT_EQ(AttributeDisplayText(*a), "not a date");
    a->GetAttributeData()->confirmed = 0;
    EXPECT_EQ(AttributeDisplayText(*a), "DATE");
    // The formatter is shared by the whole program, so leaving it set would change how dates
    // appear in later tests.
    AttributeDateFormat() = nullptr;
}

// The block contains an insert of itself, so the expansion must hold the line alone. Afterwards
// the context must not be left inside the insert, and blockColor must be 7 and not the insert's
// own 3, or entities drawn next would take this insert's colour.
TEST(BlockInsert, DrawingShowsTheExpansionOnceWithTheInsertAsByBlock)
{
    CQVKCurves coll;
    CBlockDef& def = AddBlock(coll, "Self", 0, 0);
    AddLine(*def.entities, {0, 0}, {10, 0});
    AddInsert(*def.entities, def, {0, 5}, 1, 1, 0);
    CCurve& ins = AddInsert(coll, def, {0, 0}, 1, 1, 0);
    ins.color = 3;
    ins.InvalidateCache();
    CRecordingDevice device;
    CViewMapping mapping;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    EXPECT_EQ(DrawInsert(ins, dc), 1);
    EXPECT_EQ(GetInsertCurves(ins)->GetSize(), 1);
    EXPECT_FALSE(device.Calls().empty());
    EXPECT_FALSE(dc.insideInsert);
    EXPECT_EQ(dc.blockColor, 7);
}

TEST(BlockInsert, CopyIsExpandedAgainOnDemand)
{
    CQVKCurves coll;
    CBlockDef& def = AddBlock(coll, "B", 0, 0);
    AddLine(*def.entities, {0, 0}, {1, 0});
    CCurve& ins = AddInsert(coll, def, {3, 0}, 1, 1, 0);
    CCurve copy(-1);
    copy.Copy(ins);
    ASSERT_NE(GetInsertCurves(copy), nullptr);
    // A copy gets a collection of its own that starts empty, so callers must expand it before
    // reading members. The copy belongs to no collection, so what is needed to find the block has
    // to come along with Copy.
    EXPECT_EQ(GetInsertCurves(copy)->GetSize(), 0);
    ExpandInsert(copy);
    EXPECT_EQ(GetInsertCurves(copy)->GetSize(), 1);
}

TEST(BlockInsert, TransformsComposeOntoThePlacement)
{
    CQVKCurves coll;
    CBlockDef& def = AddBlock(coll, "B", 0, 0);
    AddLine(*def.entities, {0, 0}, {1, 0});
    CCurve& ins = AddInsert(coll, def, {3, 0}, 1, 1, 0);
    // Moving by (1, 2) takes (3, 0) to (4, 2); a quarter turn about the origin maps (x, y) to (-y,
    // x), giving (-2, 4). The one grip is the insertion point, so moving it to the origin moves
    // the whole insert.
    ins.MoveCurve(1, 2);
    EXPECT_NEAR(GetInsertPoint(ins).x, 4.0, kEps);
    EXPECT_NEAR(GetInsertPoint(ins).y, 2.0, kEps);
    ins.Rotate(CPoint2D(0, 0), std::numbers::pi / 2);
    EXPECT_NEAR(GetInsertPoint(ins).x, -2.0, kEps);
    EXPECT_NEAR(GetInsertPoint(ins).y, 4.0, kEps);
    CPointList grips;
    ASSERT_TRUE(ins.GetGripPoints(grips, true));
    ASSERT_EQ(grips.GetSize(), 1);
    ins.MoveGripPoint(0.0, 0.0, 0);
    EXPECT_NEAR(GetInsertPoint(ins).x, 0.0, kEps);
}

// A collection holding one entity of each stored form, written, read back and
// written again.
TEST(BlockInsert, RecordsRoundTripByteIdenticalAndRefuseCutShortOnes)
{
    CQVKCurves coll;
    CBlockDef& def = AddBlock(coll, "B", 1, 1);
    AddLine(*def.entities, {0, 0}, {1, 0});
    CTextStyle style;
    CCurve* attr = def.attributes->AddNewCurve(nullptr);
    attr->MakeAttribute("T", "P", "V", 0, 1, 0, 0, 0, CPoint2D(1, 1), 0.0, 0.0, 2, style, 1.0);
    CCurve& turned = AddInsert(coll, def, {10, 5}, 2, 1, std::numbers::pi / 2);
    AddInsert(coll, def, {0, 0}, 1, 1, 0);
    CCurve* ref = coll.AddNewCurve(nullptr);
    // The reporter answers no, so nothing MakeXref may ask can bring in a file and change what is
    // recorded.
    TestReporter().answer = false;
    MakeXref(*ref, "", XrefPathType::Full, XrefType::Overlay, XrefPlacement{{1, 2}, 0.5, 0.25, 2, 3, 0.3}, "");
    for (CCurve* c : {&turned, coll.GetAt(1), ref}) {
        const std::vector<uint8_t> bytes = RecordBytes(*c);
        CMioMemFile f(bytes, 0);
        CCurve back(-1);
        ASSERT_TRUE(back.ReadFromMemFile(f, nullptr, false)) << c->kind;
        EXPECT_EQ(RecordBytes(back), bytes) << c->kind;
    }
    // Cuts the stored form at many lengths and reads each piece into a collection that already
    // holds a line. A refused read must leave that collection as it was, byte for byte, so reading
    // can't add entities before it knows the data is complete.
    const std::vector<uint8_t> whole = CollectionBytes(coll);
    CQVKCurves target;
    AddLine(target, {5, 5}, {6, 6});
    const std::vector<uint8_t> before = CollectionBytes(target);
    // About 97 cuts keep the run short: 970 bytes would give steps of 10. The lower bound of 1
    // keeps the loop moving when there are fewer than 97 bytes.
    const long step = std::max<long>(1, static_cast<long>(whole.size()) / 97);
    for (long cut = static_cast<long>(whole.size()) - 1; cut > 0; cut -= step) {
        CMioMemFile f(std::vector<uint8_t>(whole.begin(), whole.begin() + cut), 0);
        EXPECT_FALSE(target.ReadFromMemFile(f, false, true, false, false)) << cut;
        EXPECT_EQ(CollectionBytes(target), before) << cut;
    }
    bool reported = false;
    for (const ReportedMessage& m : TestReporter().messages)
        reported = reported || m.id == IDS_UNKNOWN_FILE_FORMAT;
    EXPECT_TRUE(reported);
}

// --- external references ---------------------------------------------------------------------------

class ExternalReferenceTest : public ::testing::Test {
protected:
    // The document path is shared by the whole program and decides how relative references
    // resolve, so it must not leak into the next test.
    void TearDown() override { CurrentDocumentPath().clear(); }

    // Writes a real drawing below the test home, creating its folders, and returns the full path.
    // The fill function gets the collection of a fresh drawing, so a second call with the same
    // name replaces the file's content.
    std::string Save(const std::string& relative, const std::function<void(CQVKCurves&)>& fill)
    {
        const std::filesystem::path p = TestHome() / relative;
        std::filesystem::create_directories(p.parent_path());
        CCadDrawing d;
        d.Attach("", nullptr);
        fill(*d.curves);
        EXPECT_TRUE(d.SaveFile(p.string(), false));
        return p.string();
    }
};

TEST_F(ExternalReferenceTest, RelativePathResolvesAgainstTheHostAndCopiesKeepTheFullPath)
{
    const std::string part = Save("w/parts/a.vk1", [](CQVKCurves& c) { AddLine(c, {0, 0}, {4, 0}); });
    // Must be set before MakeXref, which resolves the relative path against the folder of the host
    // document; the host file itself need not exist.
    CurrentDocumentPath() = (TestHome() / "w" / "host.vk1").string();
    CCurve ref(-1);
    MakeXref(ref, "parts\\a.vk1", XrefPathType::Relative, XrefType::Attachment, XrefPlacement{{10, 0}}, "");
    const CXrefData* d = GetXrefData(ref);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->resolvedPath, part);
    EXPECT_EQ(d->loaded, 1);
    ASSERT_EQ(GetXrefCurves(ref)->GetSize(), 1);
    EXPECT_NEAR(StartOf(*GetXrefCurves(ref)->GetAt(0)).x, 10.0, kEps);
    EXPECT_NEAR(ref.GetExtents().right, 14.0, kEps);

    CCurve copy(-1);
    copy.Copy(ref);
    // The copy holds the full path, so it no longer depends on which document is current. Unlike a
    // copied insert, it has its entities at once.
    EXPECT_EQ(GetXrefData(copy)->path, part);
    EXPECT_EQ(GetXrefData(copy)->pathType, XrefPathType::Full);
    EXPECT_EQ(GetXrefCurves(copy)->GetSize(), 1);
}

TEST_F(ExternalReferenceTest, MissingFilesAskAndADeclinedPromptLeavesAnEmptyReference)
{
    const std::string other = Save("elsewhere/b.vk1", [](CQVKCurves& c) { AddLine(c, {0, 0}, {1, 1}); });
    struct Case {
        bool answer;
        std::string chosen;
        int loaded;
    };
    // Three outcomes: the user declines, agrees but picks no file, or picks another drawing. The
    // last leaves one entity and replaces the stored path, which is why loaded serves both as the
    // expected entity count and as the switch for the path checks.
    for (const Case& k : {Case{false, "", 0}, Case{true, "", 0}, Case{true, other, 1}}) {
        // The reporter is shared, so its messages are cleared to make sure that the first one
        // belongs to this case.
        TestReporter().messages.clear();
        TestReporter().answer = k.answer;
        TestReporter().chosenFile = k.chosen;
        CCurve ref(-1);
        MakeXref(ref, (TestHome() / "missing.vk1").string(), XrefPathType::Full, XrefType::Attachment, XrefPlacement{},
                 "");
        EXPECT_EQ(ref.kind, CurveKind::Xref);
        EXPECT_EQ(GetXrefCurves(ref)->GetSize(), k.loaded);
        ASSERT_FALSE(TestReporter().messages.empty());
        EXPECT_EQ(TestReporter().messages[0].id, IDS_REFERENCED_FILE_NOT_FOUND);
        if (k.loaded) {
            EXPECT_EQ(GetXrefData(ref)->path, other);
            EXPECT_EQ(GetXrefData(ref)->pathType, XrefPathType::Full);
        }
    }
    TestReporter().chosenFile.clear();
}

TEST_F(ExternalReferenceTest, OverlaysInsideReferencedDrawingsAreSkipped)
{
    const std::string c = Save("c.vk1", [](CQVKCurves& coll) { AddLine(coll, {0, 0}, {1, 0}); });
    const std::string b = Save("b.vk1", [&](CQVKCurves& coll) {
        AddLine(coll, {0, 0}, {0, 1});
        MakeXref(*coll.AddNewCurve(nullptr), c, XrefPathType::Full, XrefType::Overlay, XrefPlacement{}, "");
    });
    // The host shows b without its overlay; b opened on its own shows both.
    CCurve ref(-1);
    MakeXref(ref, b, XrefPathType::Full, XrefType::Attachment, XrefPlacement{}, "");
    CQVKCurves& shown = *GetXrefCurves(ref);
    // The overlay stays in the referenced drawing as an entity but has no content. Opened
    // directly, b is itself the top drawing, so its overlay does load its one line.
    ASSERT_EQ(CountKind(shown, CurveKind::Xref), 1);
    for (int i = 0; i < shown.GetSize(); ++i)
        if (shown.GetAt(i)->kind == CurveKind::Xref) {
            EXPECT_EQ(GetXrefCurves(*shown.GetAt(i))->GetSize(), 0);
        }
    CCadDrawing opened;
    ASSERT_EQ(opened.LoadFile(b), 1);
    for (int i = 0; i < opened.curves->GetSize(); ++i)
        if (opened.curves->GetAt(i)->kind == CurveKind::Xref) {
            EXPECT_EQ(GetXrefCurves(*opened.curves->GetAt(i))->GetSize(), 1);
        }
}

TEST_F(ExternalReferenceTest, CircularAndTooDeepReferencesAreRefusedWithAMessage)
{
    // a -> b -> a.
    const std::string a = (TestHome() / "a.vk1").string();
    const std::string b = (TestHome() / "b.vk1").string();
    // The file a has to exist before b can refer to it, so it is written once as a plain line and
    // then replaced by a version that refers to b. That second save closes the circle.
    Save("a.vk1", [](CQVKCurves& coll) { AddLine(coll, {0, 0}, {1, 0}); });
    TestReporter().answer = false;
    Save("b.vk1", [&](CQVKCurves& coll) {
        MakeXref(*coll.AddNewCurve(nullptr), a, XrefPathType::Full, XrefType::Attachment, XrefPlacement{}, "");
    });
    Save("a.vk1", [&](CQVKCurves& coll) {
        AddLine(coll, {0, 0}, {1, 0});
        MakeXref(*coll.AddNewCurve(nullptr), b, XrefPathType::Full, XrefType::Attachment, XrefPlacement{}, "");
    });
    // Building the files may already have reported the circle, so the messages are dropped to
    // count those of the load below alone.
    TestReporter().messages.clear();
    CCadDrawing host;
    ASSERT_EQ(host.LoadFile(a), 1);
    int circular = 0;
    for (const ReportedMessage& m : TestReporter().messages)
        circular += m.id == IDS_CIRCULAR_REFERENCE ? 1 : 0;
    EXPECT_EQ(circular, 1);

    // A chain deeper than the limit stops with one message.
    const int n = CCadDrawing::kMaxReferenceDepth + 3;
    std::string next;
    for (int i = n; i >= 0; --i)
        next = Save("chain/f" + std::to_string(i) + ".vk1", [&](CQVKCurves& coll) {
            AddLine(coll, {0, 0}, {1, 0});
            if (!next.empty())
                MakeXref(*coll.AddNewCurve(nullptr), next, XrefPathType::Full, XrefType::Attachment, XrefPlacement{},
                         "");
        });
    TestReporter().messages.clear();
    CCadDrawing chain;
    ASSERT_EQ(chain.LoadFile(next), 1);
    int deep = 0;
    for (const ReportedMessage& m : TestReporter().messages)
        deep += m.id == IDS_REFERENCE_TOO_DEEP ? 1 : 0;
    EXPECT_EQ(deep, 1);
    // The same file loads again later.
    CCadDrawing again;
    // Loading a once more must succeed: a list of files being loaded that wasn't cleared
    // afterwards would report a circle here.
    EXPECT_EQ(again.LoadFile(a), 1);
}

TEST_F(ExternalReferenceTest, TransformsReloadIntoPlaceAndOverlaysDrawOnlyAtTheTop)
{
    const std::string part = Save("moved.vk1", [](CQVKCurves& c) { AddLine(c, {1, 0}, {2, 0}); });
    CCurve ref(-1);
    MakeXref(ref, part, XrefPathType::Full, XrefType::Overlay, XrefPlacement{{10, 0}}, "");
    // No reload is asked for: Rotate itself has to bring the entities into the new place. The line
    // starts 1 from the part's origin, placed at 10, so it starts at (11, 0) and turns to (0, 11);
    // the later move by 1 makes that 12.
    ref.Rotate(CPoint2D(0, 0), std::numbers::pi / 2);
    ASSERT_EQ(GetXrefCurves(ref)->GetSize(), 1);
    const CPoint2D p = StartOf(*GetXrefCurves(ref)->GetAt(0));
    EXPECT_NEAR(p.x, 0.0, kEps);
    EXPECT_NEAR(p.y, 11.0, kEps);
    EXPECT_NEAR(GetXrefInsertPoint(ref).y, 10.0, kEps);
    EXPECT_NEAR(GetXrefAngle(ref), std::numbers::pi / 2, kEps);
    ref.MoveCurve(0, 1);
    EXPECT_NEAR(StartOf(*GetXrefCurves(ref)->GetAt(0)).y, 12.0, kEps);

    CRecordingDevice device;
    CViewMapping mapping;
    CDrawContext dc;
    dc.device = &device;
    dc.mapping = &mapping;
    EXPECT_EQ(DrawXref(ref, dc), 1);
    EXPECT_FALSE(device.Calls().empty());
    // The depth raised for nested drawing must be lowered again, or the next overlay at the top
    // would be taken for a nested one.
    EXPECT_EQ(dc.referenceDepth, 0);
    device.Clear();
    // At depth 1 the same overlay counts as nested, so nothing is drawn and the result is 0.
    dc.referenceDepth = 1;
    EXPECT_EQ(DrawXref(ref, dc), 0);
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(ExternalReferenceTest, AReferenceWhoseFileIsMissingSurvivesSavingAndReopening)
{
    // The referenced file goes missing between sessions: the host opened
    // without it (the prompt declined) and saved keeps the reference, its
    // outline where it was, for the day the file is back.
    const std::string part = Save("gone/part.vk1", [](CQVKCurves& c) { AddLine(c, {0, 0}, {4, 2}); });
    const std::string host = Save("gone/host.vk1", [&](CQVKCurves& c) {
        CCurve* ref = c.AddNewCurve(nullptr);
        MakeXref(*ref, part, XrefPathType::Full, XrefType::Attachment, XrefPlacement{{10, 0}}, "");
    });
    std::filesystem::remove(part);
    TestReporter().answer = false;
    CRect2D outline;
    // The first session opens the host without the part and saves it; the second opens what was
    // saved, so a loss on either side shows. With no entities loaded, the box from 10 to 10 + 4 =
    // 14 has to come from the stored outline.
    for (int session = 0; session < 2; ++session) {
        SCOPED_TRACE(session);
        CCadDrawing d;
        d.Attach("", nullptr);
        ASSERT_NE(d.LoadFile(host, true, false), 0);
        ASSERT_EQ(d.curves->GetSize(), 1);
        CCurve* ref = d.curves->GetAt(0);
        ASSERT_EQ(ref->kind, CurveKind::Xref);
        EXPECT_EQ(GetXrefCurves(*ref)->GetSize(), 0);
        EXPECT_EQ(GetXrefData(*ref)->path, part);
        const CRect2D box = ref->GetExtents();
        EXPECT_NEAR(box.left, 10.0, kEps);
        EXPECT_NEAR(box.right, 14.0, kEps);
        if (session == 0)
            EXPECT_TRUE(d.SaveFile(host, false));
    }
}

TEST_F(ExternalReferenceTest, SavedLayerStatesLieOverEveryReload)
{
    const std::string part = Save("layers.vk1", [](CQVKCurves& c) {
        c.GetLayerTable()->AddLayer(CLayer("Hidden"), false);
        AddLine(c, {0, 0}, {1, 0});
    });
    CCurve ref(-1);
    MakeXref(ref, part, XrefPathType::Full, XrefType::Attachment, XrefPlacement{}, "");
    // The file has the layer as it was saved, so the change lives in the loaded copy and a plain
    // reload would undo it. SaveXrefLayerStates has to run before the reload to carry it over;
    // layer 0, left alone, stays on.
    GetXrefCurves(ref)->GetLayerTable()->FindLayer("Hidden")->on = 0;
    SaveXrefLayerStates(ref);
    ReloadXref(ref, "");
    EXPECT_EQ(GetXrefCurves(ref)->GetLayerTable()->FindLayer("Hidden")->on, 0);
    EXPECT_EQ(GetXrefCurves(ref)->GetLayerTable()->FindLayer("0")->on, 1);
}

}  // namespace
