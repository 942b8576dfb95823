// Whole-collection copies, block import between collections, dependent
// entities and text styles, layer file merging and the layer combo entries.

#include "core/geometry/path/curve/PathEval.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/kinds/dimension/DimensionKind.h"
#include "core/model/kinds/insert/InsertKind.h"
#include "core/model/kinds/xref/XrefKind.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/StringTable.h"
#include "tests/core/model/ModelTestHelpers.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <numbers>

namespace {

// An insert as the kind records will keep it: the block's name and the
// collection whose block table holds the definition.
class CFakeInsert : public CKindRecord {
public:
    // The copy also takes over the tables pointer, so a cloned insert goes on looking in the old
    // collection until RebindInsertTables points it to the new one.
    std::unique_ptr<CKindRecord> Clone() const override { return std::make_unique<CFakeInsert>(*this); }
    // Only the block name is stored. The tables pointer is not part of the data, so a record that
    // is read back has to be bound to a collection again.
    bool Read(CMemFile& file) override { return ReadStringFromMemFile(file, block); }
    void Write(CMemFile& file) const override { WriteStringToMemFile(file, block); }
    std::string block;
    // Not owned. The collection must outlive each lookup made through this record.
    CQVKCurves* tables = nullptr;
};

// Gives null for other kinds and also for an insert whose record is of another type or absent, so
// callers have to test the result. The record can be changed through it although the curve is
// const.
CFakeInsert* InsertOf(const CCurve& c)
{
    return c.kind == CurveKind::Insert ? dynamic_cast<CFakeInsert*>(c.GetRecord()) : nullptr;
}

// Installs fake insert and reference operations for the duration of a test
// and counts what the collection asked.
class HookedTest : public ::testing::Test {
protected:
    class FakeInsertOps : public CInsertKindOps {
    public:
        explicit FakeInsertOps(HookedTest& test) : m_test(test) {}
        std::string InsertBlockName(const CCurve& c) const override
        {
            const CFakeInsert* r = InsertOf(c);
            return r ? r->block : std::string();
        }
        CBlockDef* InsertBlock(const CCurve& c) const override
        {
            const CFakeInsert* r = InsertOf(c);
            // An insert that was never bound to a collection has no block, which is reported as
            // null rather than followed.
            return r && r->tables ? r->tables->GetBlockTable()->Find(r->block) : nullptr;
        }
        void RebindInsertTables(CCurve& c, CQVKCurves& into) const override
        {
            if (CFakeInsert* r = InsertOf(c))
                r->tables = &into;
            // Counted even if the entity carries no CFakeInsert. The operations are const, but
            // they may change the counters because those belong to the test and are reached by
            // reference.
            ++m_test.rebinds;
        }
        // Only counts the request; the entity stays as it is.
        void ExpandInsert(CCurve&) const override { ++m_test.expansions; }

    private:
        HookedTest& m_test;
    };
    class FakeXrefOps : public CXrefKindOps {
    public:
        explicit FakeXrefOps(HookedTest& test) : m_test(test) {}
        void ReloadReference(CCurve&, const std::string& path) const override
        {
            // A regeneration passes an empty path, so each reload made in these tests has to
            // arrive without one.
            EXPECT_EQ(path, "");
            ++m_test.reloads;
        }

    private:
        HookedTest& m_test;
    };

    void SetUp() override
    {
        // Registering hands back the operations that were in place. They are kept because the
        // registration outlasts a single test and TearDown has to restore them.
        savedInsert = RegisterKindOps(CurveKind::Insert, std::make_unique<FakeInsertOps>(*this));
        savedXref = RegisterKindOps(CurveKind::Xref, std::make_unique<FakeXrefOps>(*this));
    }
    void TearDown() override
    {
        // The fakes hold a reference to this fixture, so they have to be replaced before it is
        // destroyed; a later call through them would reach a dead object.
        RegisterKindOps(CurveKind::Insert, std::move(savedInsert));
        RegisterKindOps(CurveKind::Xref, std::move(savedXref));
        // Set only by a test that replaces the dimension operations itself. Null means there is
        // nothing to put back.
        if (savedDimension)
            RegisterKindOps(CurveKind::LinearDim, std::move(savedDimension));
    }

    // An insert of block name placing blocks from tables.
    static CCurve& AddInsert(CQVKCurves& into, const std::string& name, CQVKCurves* tables)
    {
        CCurve& c = *into.AddNewCurve(nullptr);
        // The segment gives the entity some geometry; the kind is changed to Insert afterwards.
        // InsertOf needs both that kind and the record attached below.
        c.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Polyline);
        c.kind = CurveKind::Insert;
        auto r = std::make_unique<CFakeInsert>();
        r->block = name;
        r->tables = tables;
        c.record = std::move(r);
        return c;
    }
    static CBlockDef* AddBlock(CQVKCurves& owner, const std::string& name)
    {
        CBlockDef* def = owner.GetBlockTable()->Add(&owner, name);
        def->name = name;
        return def;
    }
    // The layer index is stored unchecked, which lets a test place a line on a layer that does not
    // exist.
    static void AddLine(CQVKCurves& into, int16_t layer)
    {
        CCurve& c = *into.AddNewCurve(nullptr);
        c.MakeSegment(CPoint2D(0, 0), CPoint2D(2, 0), CurveKind::Line);
        c.layer = layer;
    }
    // Blocks B0 ... B(n-1), each inserting the next.
    static void AddChain(CQVKCurves& owner, int n)
    {
        for (int i = 0; i < n; ++i) {
            CBlockDef* def = AddBlock(owner, "B" + std::to_string(i));
            AddLine(*def->entities, 0);
            // The last block inserts nothing and ends the chain. The next block is named before it
            // is added, which works because an insert finds its block by name only when asked.
            if (i + 1 < n)
                AddInsert(*def->entities, "B" + std::to_string(i + 1), &owner);
        }
    }

    std::unique_ptr<CKindOps> savedInsert;
    std::unique_ptr<CKindOps> savedXref;
    std::unique_ptr<CKindOps> savedDimension;
    int rebinds = 0;
    int expansions = 0;
    int reloads = 0;
};

using BlockImport = HookedTest;

TEST_F(BlockImport, AnExistingNameIsKeptOrReplacedByMode)
{
    // Mode 0 keeps the target's definition, mode 1 replaces it only at depth 0, and mode 2
    // replaces it at any of the depths tried. Keeping the old definition still counts as success.
    struct {
        const char* name;
        int mode;
        int depth;
        bool replaced;
    } cases[] = {{"keep", 0, 0, false},
                 {"replace at the top", 1, 0, true},
                 {"keep when nested", 1, 1, false},
                 {"always replace", 2, 0, true},
                 {"always replace nested", 2, 3, true}};
    for (const auto& c : cases) {
        CQVKCurves source;
        CBlockDef* door = AddBlock(source, "Door");
        door->text1 = "from the source";
        AddLine(*door->entities, 0);
        AddLine(*door->entities, 0);
        CQVKCurves target;
        // The name differs from the source's only in case, so both must be taken for the same
        // block. This definition is empty while the source's has two lines, so the entity count
        // shows which of them is in the table afterwards.
        CBlockDef* own = AddBlock(target, "door");
        own->text1 = "the target's own";
        EXPECT_TRUE(target.ImportBlockDefinition(door, c.depth, c.mode)) << c.name;
        ASSERT_EQ(target.GetBlockTable()->GetSize(), 1) << c.name;
        CBlockDef* now = target.GetBlockTable()->Find("DOOR");
        EXPECT_EQ(now->text1, c.replaced ? "from the source" : "the target's own") << c.name;
        EXPECT_EQ(now->entities->GetSize(), c.replaced ? 2 : 0) << c.name;
        EXPECT_EQ(now->name, c.replaced ? "Door" : "door") << c.name;
    }
}

TEST_F(BlockImport, StyleReferencesAreMappedByName)
{
    CQVKCurves source;
    model_test::FillKindsCollection(source);  // layer 1 "Walls" on pattern "Dash"
    CLinePattern dots;
    dots.name = "Dots";
    dots.SetFromDefinition("0,-0.2");
    source.GetLinePatternTable()->Add(dots);  // index 1
    CBlockDef* def = AddBlock(source, "Frame");
    def->scale = 2.0;
    AddLine(*def->entities, 1);
    def->entities->GetAt(0)->linePattern = 1;
    // Index 7 has no layer in the source to map by name, so the copy falls back to layer 0.
    AddLine(*def->entities, 7);  // no such layer

    CQVKCurves target;
    target.unitFactor = 25.4;
    // Dots has index 0 here but index 1 in the source, so an index copied without mapping would
    // not lead to it.
    target.GetLinePatternTable()->Add(dots);  // the target knows Dots first
    CLayer other("Other");
    // Other takes index 1, the index of Walls in the source. Walls therefore has to be added as
    // index 2, and the line's layer changes from 1 to 2.
    target.GetLayerTable()->AddLayer(other, false);
    ASSERT_TRUE(target.ImportBlockDefinition(def, 0, 0));
    const CBlockDef* got = target.GetBlockTable()->Find("frame");
    ASSERT_NE(got, nullptr);
    // The definition's scale of 2.0 is divided by the target's unitFactor of 25.4.
    EXPECT_DOUBLE_EQ(got->unitScale, 2.0 / 25.4);
    const CCurve* e = got->entities->GetAt(0);
    EXPECT_EQ(target.GetLayerName(e->layer), "Walls");
    EXPECT_EQ(e->layer, 2);
    EXPECT_EQ(target.GetLinePatternTable()->GetAt(e->linePattern)->name, "Dots");
    // The new layer's own pattern is mapped too: Dash joins the target after Dots.
    EXPECT_EQ(target.GetLinePatternTable()->GetAt(target.GetLayerByIndex(2)->linePattern)->name, "Dash");
    EXPECT_EQ(got->entities->GetAt(1)->layer, 0);
}

TEST_F(BlockImport, NestedBlocksComeAlongToFiftyLevels)
{
    // A chain of 51 is B0 with 50 levels below it, the deepest that succeeds. With 52 the import
    // reports failure, but the 51 blocks within the limit stay in the target.
    struct {
        const char* name;
        int chain;
        bool result;
    } cases[] = {{"fifty nested levels", 51, true}, {"fifty-one nested levels", 52, false}};
    for (const auto& c : cases) {
        CQVKCurves source;
        AddChain(source, c.chain);
        CQVKCurves target;
        EXPECT_EQ(target.ImportBlockDefinition(source.GetBlockTable()->Find("B0"), 0, 0), c.result) << c.name;
        EXPECT_EQ(target.GetBlockTable()->GetSize(), std::min(c.chain, 51)) << c.name;
    }
}

TEST_F(BlockImport, AFailedBranchIsNotHiddenByALaterOne)
{
    CQVKCurves source;
    AddChain(source, 52);
    CBlockDef* top = AddBlock(source, "Top");
    AddInsert(*top->entities, "B1", &source);  // 51 levels below Top
    AddBlock(source, "Small");
    // This insert comes after the one that fails: B1 is at level 1, so B51 falls on level 51, one
    // too deep. Small is still imported, but its success must not overwrite the earlier failure in
    // the result.
    AddInsert(*top->entities, "Small", &source);
    CQVKCurves target;
    EXPECT_FALSE(target.ImportBlockDefinition(top, 0, 0));
    EXPECT_NE(target.GetBlockTable()->Find("Small"), nullptr);
}

TEST_F(BlockImport, InsertsOfMissingBlocksAreDropped)
{
    CQVKCurves source;
    CBlockDef* def = AddBlock(source, "Outer");
    AddLine(*def->entities, 0);
    AddInsert(*def->entities, "Nowhere", &source);
    AddLine(*def->entities, 0);
    CQVKCurves target;
    ASSERT_TRUE(target.ImportBlockDefinition(def, 0, 0));
    const CBlockDef* got = target.GetBlockTable()->Find("Outer");
    // Outer held a line, an insert and a line. Without the insert the second line moves up to
    // index 1, while the source definition keeps its 3 entities.
    ASSERT_EQ(got->entities->GetSize(), 2);
    EXPECT_EQ(got->entities->GetAt(1)->kind, CurveKind::Line);
    EXPECT_EQ(def->entities->GetSize(), 3);
}

TEST_F(BlockImport, ABlockThatInsertsItselfIsReplacedOnce)
{
    CQVKCurves source;
    CLayer walls("Walls");
    source.GetLayerTable()->AddLayer(walls, false);
    CBlockDef* self = AddBlock(source, "Loop");
    AddLine(*self->entities, 1);
    AddInsert(*self->entities, "Loop", &source);
    AddLine(*self->entities, 1);
    CQVKCurves target;
    CLayer first("First");
    // First takes index 1, so Walls, which is index 1 in the source, becomes index 2 here.
    target.GetLayerTable()->AddLayer(first, false);
    AddBlock(target, "Loop");
    // Mode 2 replaces a definition at nested levels too, so the insert of Loop inside Loop asks
    // for the same block again. The import has to notice this; otherwise it would replace the
    // definition it is still working on.
    ASSERT_TRUE(target.ImportBlockDefinition(self, 0, 2));
    const CBlockDef* got = target.GetBlockTable()->Find("Loop");
    ASSERT_EQ(got->entities->GetSize(), 3);
    // Mapped once: Walls is index 2 of the target, not the index mapped again.
    EXPECT_EQ(target.GetLayerName(got->entities->GetAt(0)->layer), "Walls");
    EXPECT_EQ(target.GetLayerName(got->entities->GetAt(2)->layer), "Walls");
    // The copied insert must look in the target's table, no longer in the source's.
    EXPECT_EQ(InsertOf(*got->entities->GetAt(1))->tables, &target);
}

TEST_F(BlockImport, CopiedInsertsBringTheirBlock)
{
    CQVKCurves source;
    CBlockDef* def = AddBlock(source, "Chair");
    AddLine(*def->entities, 0);
    CCurve& insert = AddInsert(source, "Chair", &source);
    CQVKCurves byCopy;
    // Copying a single insert, appending it with its id and appending a whole collection are
    // separate ways in. Each has to bring the block definition along, or the new insert would have
    // nothing to place.
    byCopy.InsertCurveCopy(&insert, nullptr, -999);
    EXPECT_NE(byCopy.GetBlockTable()->Find("Chair"), nullptr);
    EXPECT_EQ(InsertOf(*byCopy.GetAt(0))->tables, &byCopy);
    CQVKCurves byId;
    byId.AppendCurveKeepId(&insert);
    EXPECT_NE(byId.GetBlockTable()->Find("Chair"), nullptr);
    CQVKCurves byAppend;
    EXPECT_EQ(byAppend.AppendCurves(source, false, nullptr, false), 1);
    EXPECT_NE(byAppend.GetBlockTable()->Find("Chair"), nullptr);
    EXPECT_EQ(InsertOf(*byAppend.GetAt(0))->tables, &byAppend);
}

TEST_F(BlockImport, UnitChangesRescaleDefinitions)
{
    CQVKCurves c;
    AddBlock(c, "A")->unitScale = 1.0;
    AddBlock(c, "B")->unitScale = 50.8;
    // Each unitScale is multiplied by the old factor over the new one: 1.0 becomes 1/25.4 and 50.8
    // becomes 2.0.
    c.RescaleBlockDefinitions(1.0, 25.4);
    EXPECT_DOUBLE_EQ(c.GetBlockTable()->Find("A")->unitScale, 1.0 / 25.4);
    EXPECT_DOUBLE_EQ(c.GetBlockTable()->Find("B")->unitScale, 2.0);
}

// Turns the list into a map, so that comparisons do not depend on the order in which names were
// met. GetAt returns the name and writes its count into n.
std::map<std::string, uint32_t> Counts(const CNameCountList& names)
{
    std::map<std::string, uint32_t> out;
    for (int i = 0; i < names.GetSize(); ++i) {
        uint32_t n = 0;
        const std::string name = names.GetAt(i, n);
        out[name] = n;
    }
    return out;
}

TEST_F(BlockImport, InsertedNamesAreCountedThroughNestedBlocks)
{
    CQVKCurves c;
    CBlockDef* a = AddBlock(c, "A");
    AddInsert(*a->entities, "C", &c);
    AddBlock(c, "C");
    CBlockDef* loop = AddBlock(c, "Loop");
    AddInsert(*loop->entities, "Loop", &c);
    AddInsert(c, "A", &c);
    AddInsert(c, "A", &c);
    AddInsert(c, "Ghost", &c);

    CNameCountList names;
    // An entry left from before must not survive, since collecting starts from an empty list.
    names.Add("stale");
    c.CollectInsertedBlockNames(names);
    // A is inserted twice and each A brings one C, which makes 2 of each. Ghost is counted
    // although no block has that name, and Loop is absent because nothing in the collection
    // inserts it.
    EXPECT_EQ(Counts(names), (std::map<std::string, uint32_t>{{"A", 2}, {"C", 2}, {"Ghost", 1}}));

    // The block that inserts itself is followed 50 levels down and no further.
    CNameCountList inTable;
    c.GetBlockTable()->CollectInsertedNames(inTable);
    // Each definition in the table is a starting point here. A contributes one C; Loop contributes
    // its own insert and one more for each of the 50 levels followed, 51 in all. A is inserted by
    // no definition and does not appear.
    EXPECT_EQ(Counts(inTable), (std::map<std::string, uint32_t>{{"C", 1}, {"Loop", 51}}));
}

using CollectionCopy = HookedTest;

TEST_F(CollectionCopy, CopyAllKeepsIdsLayersStylesAndBlocks)
{
    CQVKCurves other;
    model_test::FillKindsCollection(other);  // layers 0, Walls
    CLayer b("B");
    other.GetLayerTable()->AddLayer(b, false);  // index 2
    CBlockDef* def = AddBlock(other, "OnB");
    AddLine(*def->entities, 2);
    // An entity marked as erased is left behind by the copy. This one has id 3, so the copy is one
    // entity shorter and has no id 3.
    other.GetAt(2)->eraseMark = 4;
    other.GetAt(5)->id = 40;  // out of order ids survive

    CQVKCurves copy;
    copy.CopyAllFrom(other);
    ASSERT_EQ(copy.GetSize(), other.GetSize() - 1);
    EXPECT_EQ(copy.FindCurveById(3), nullptr);
    EXPECT_NE(copy.FindCurveById(40), nullptr);
    // The counter is taken from the last entity copied, not from the 40 in the middle.
    EXPECT_EQ(copy.nextId, other.GetAt(other.GetSize() - 1)->id);
    EXPECT_EQ(copy.GetLayerTable()->GetSize(), 3);
    EXPECT_EQ(copy.GetLayerName(copy.GetAt(0)->layer), "Walls");
    EXPECT_EQ(copy.GetHatchStyleTable()->GetAt(0)->name, "Cross");
    EXPECT_EQ(copy.GetLinePatternTable()->GetSize(), 1);
    const CBlockDef* got = copy.GetBlockTable()->Find("OnB");
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(copy.GetLayerName(got->entities->GetAt(0)->layer), "B");
    ASSERT_NE(copy.GetBlockTable()->Find("Door"), nullptr);

    // A collection that borrows its tables does not replace them; its
    // blocks still reach the owner's table, with the layers they use.
    CQVKCurves owner;
    auto borrowing = CQVKCurves::CreateSharingTables(&owner);
    borrowing->CopyAllFrom(other);
    EXPECT_EQ(borrowing->GetSize(), other.GetSize() - 1);
    // Walls is used only by the entities and stays out of the owner's table. B arrives because the
    // block OnB has a line on it, and the block does go into that table.
    EXPECT_EQ(owner.GetLayerTable()->FindLayer("Walls"), nullptr);
    EXPECT_NE(owner.GetLayerTable()->FindLayer("B"), nullptr);
    EXPECT_EQ(owner.GetHatchStyleTable()->GetSize(), 0);
    EXPECT_NE(owner.GetBlockTable()->Find("OnB"), nullptr);
    borrowing->CopyWithLayersFrom(other);
    // The second copy replaces the entities instead of adding to them, and it leaves out the
    // erased one as well.
    EXPECT_EQ(borrowing->GetSize(), other.GetSize() - 1);
    EXPECT_EQ(owner.GetLayerTable()->FindLayer("Walls"), nullptr);
}

TEST_F(CollectionCopy, CopyWithLayersKeepsEachEntitysLayerAndDropsDerivedPaths)
{
    CQVKCurves other;
    model_test::FillKindsCollection(other);
    CCurve* ellipse = other.GetAt(7);
    ASSERT_EQ(ellipse->kind, CurveKind::Ellipse);
    ASSERT_NE(ellipse->GetPath(), nullptr);  // builds its derived path
    ASSERT_NE(ellipse->derivedPath, nullptr);
    // The current layer now differs from the layer of the first entity, so a copy that put
    // everything on the current layer would be noticed.
    other.GetLayerTable()->SetCurrentLayer(0);
    CQVKCurves copy;
    copy.CopyWithLayersFrom(other);
    ASSERT_EQ(copy.GetSize(), other.GetSize());
    EXPECT_EQ(copy.GetLayerName(copy.GetAt(0)->layer), "Walls");
    // A derived path is rebuilt on demand by GetPath, so the copy starts without one. The source
    // keeps the path it has already built.
    EXPECT_EQ(copy.GetAt(7)->derivedPath, nullptr);
    EXPECT_NE(copy.GetAt(7)->GetPath(), nullptr);
    EXPECT_NE(other.GetAt(7)->derivedPath, nullptr);
    EXPECT_EQ(copy.GetLinePatternTable()->GetAt(0)->name, "Dash");
}

TEST_F(CollectionCopy, CopyByRecordIdsSkipsRepeatsAndAbsentIds)
{
    CQVKCurves src;
    for (int i = 0; i < 6; ++i)
        AddLine(src, 0);
    CQVKCurves into;
    // The source has ids 1 to 6. The second 3 repeats the record before it and is skipped, 0 and
    // 99 match nothing, and the last 3 follows 99 and is copied again. The result is 3, 5, 3, so
    // an id may occur twice.
    const std::vector<int32_t> records = {3, 3, 0, 5, 99, 3};
    into.CopyCurvesByIds(src, &records);
    ASSERT_EQ(into.GetSize(), 3);
    EXPECT_EQ(into.GetAt(0)->id, 3);
    EXPECT_EQ(into.GetAt(1)->id, 5);
    EXPECT_EQ(into.GetAt(2)->id, 3);  // not the previous record's id
    EXPECT_EQ(into.nextId, 3);
    // Without a list nothing is copied, and what is already there stays.
    into.CopyCurvesByIds(src, nullptr);
    EXPECT_EQ(into.GetSize(), 3);
}

TEST(Collection, AppendingToItselfCopiesWhatItHeld)
{
    CQVKCurves c;
    model_test::FillKindsCollection(c);
    // Taken before the append, because source and target are the same collection and its size
    // grows during the copy. Only the first n entities may be copied, or the loop would chase its
    // own additions.
    const int n = c.GetSize();
    EXPECT_EQ(c.AppendCurves(c, false, nullptr, false), n);
    ASSERT_EQ(c.GetSize(), 2 * n);
    EXPECT_EQ(c.GetLayerName(c.GetAt(n)->layer), "Walls");
    // The appended entities get new ids that continue the count, so the last of the 2n entities
    // has id 2n.
    EXPECT_EQ(c.GetAt(2 * n - 1)->id, 2 * n);
}

TEST_F(CollectionCopy, LastStartDirection)
{
    constexpr double kPi = std::numbers::pi;
    CQVKCurves c;
    // An empty collection has no direction to give and answers 0.
    EXPECT_EQ(c.GetLastStartDirection(), 0.0);
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(0, 5), CurveKind::Line);
    EXPECT_NEAR(c.GetLastStartDirection(), kPi / 2, 1e-12);
    c.AppendEmptyCurve();  // nothing to give a direction
    // The empty curve is passed over and the line before it, which points straight up, still
    // decides.
    EXPECT_NEAR(c.GetLastStartDirection(), kPi / 2, 1e-12);
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(-3, 0), CurveKind::Line);
    // A line to the left may be reported as plus or minus pi, as both are the same direction; the
    // absolute value accepts either.
    EXPECT_NEAR(std::abs(c.GetLastStartDirection()), kPi, 1e-12);
}

TEST_F(CollectionCopy, RegenerationRebuildsDependentKinds)
{
    CQVKCurves c;
    model_test::FillKindsCollection(c);
    AddInsert(c, "Door", &c);
    AddInsert(c, "Door", &c);
    CCurve& xref = *c.AddNewCurve(nullptr);
    xref.kind = CurveKind::Xref;
    // An empty list is enough to show that regeneration throws away the stored primitives of an
    // ordinary line of the collection as well.
    c.GetAt(0)->primitives = std::make_unique<CPrimitiveList>();
    CCurve* along = nullptr;
    for (int i = 0; i < c.GetSize(); ++i)
        if (c.GetAt(i)->kind == CurveKind::MultilineText)
            along = c.GetAt(i);
    ASSERT_NE(along, nullptr);
    const std::string content = along->GetTextData()->content;
    along->primitives = std::make_unique<CPrimitiveList>();
    c.RegenDependentCurves();
    // The text along a path is laid again along its own path: same text, same
    // path, its characters to be laid at the next drawing.
    EXPECT_EQ(along->kind, CurveKind::MultilineText);
    EXPECT_EQ(along->GetTextData()->content, content);
    EXPECT_EQ(along->primitives, nullptr);
    // It covers no more than its path.
    EXPECT_GT(GetMeasure(*along), 0.0);
    EXPECT_LE(GetMeasure(*along), path_length(along->GetPath(1)) + 1e-9);
    // One expansion for each of the two inserts added above, and one reload for the single
    // reference.
    EXPECT_EQ(expansions, 2);
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(c.GetAt(0)->primitives, nullptr);
}

// Stands in for an undo step. It keeps only the id and the size hint of each entity reported to
// it, which is enough to check what was recorded and how often.
class RecordingStep : public ICurveUndoRecorder {
public:
    void RecordCurve(const CCurve& entity, int sizeHint) override
    {
        ids.push_back(entity.id);
        hints.push_back(sizeHint);
    }
    std::vector<int32_t> ids;
    std::vector<int> hints;
};

TEST_F(CollectionCopy, TextStylesFollowTheTable)
{
    CQVKCurves c;
    model_test::FillKindsCollection(c);  // text 12 carries Title, the others Standard
    CCurve* text = c.GetAt(11);
    CCurve* attr = c.GetAt(13);
    ASSERT_EQ(text->GetTextData()->style.name, "Title");
    // No style in the table has this name, so the attribute has to keep its style and must not be
    // counted as changed.
    attr->GetAttributeData()->style.name = "Unknown";
    CTextStyle* title = c.GetTextStyleTable()->FindByName("Title");
    title->fontFace = "Serif";
    title->height = 0.0f;  // not fixed: texts keep their height

    RecordingStep step;
    EXPECT_EQ(c.ApplyTextStyles(&step), 1);
    EXPECT_EQ(text->GetTextData()->style.fontFace, "Serif");
    EXPECT_FLOAT_EQ(text->GetTextData()->style.height, 7.5f);
    EXPECT_TRUE(text->IsGeometryChanged());
    EXPECT_EQ(step.ids, std::vector<int32_t>{text->id});
    // The hint is a hundredth of the collection's size, rounded down, plus 10; a collection of
    // fewer than 100 entities gives 10.
    EXPECT_EQ(step.hints, std::vector<int>{c.GetSize() / 100 + 10});
    EXPECT_EQ(attr->GetAttributeData()->style.name, "Unknown");
    // Nothing differs any more; and a missing recorder is fine.
    EXPECT_EQ(c.ApplyTextStyles(nullptr), 0);
    title->fontStyle = 1;
    // A height other than 0 is fixed by the style, so this time the text gives up its 7.5 for 3.0.
    title->height = 3.0f;
    EXPECT_EQ(c.ApplyTextStyles(nullptr), 1);
    EXPECT_FLOAT_EQ(text->GetTextData()->style.height, 3.0f);

    // A dimension's style is applied through its kind, once that kind can.
    CCurve& dim = *c.AddNewCurve(nullptr);
    dim.kind = CurveKind::LinearDim;
    // The copy keeps the name Title, so it is matched with the table's entry, and it differs from
    // that entry only in the font face set next.
    CTextStyle dimStyle = *title;
    dimStyle.fontFace = "Mono";
    // The dimension kind's operations: its carried style, and once given
    // one, how a style is applied.
    class FakeDimensionOps : public CLinearDimKindOps {
    public:
        const CCurve* dim = nullptr;
        CTextStyle* style = nullptr;
        // Empty at first, which makes AppliesTextStyle answer false. ApplyTextStyle may be called
        // only once this is set, since calling an empty std::function throws.
        std::function<void(CCurve&, const CTextStyle&)> apply;
        const CTextStyle* CarriedTextStyle(const CCurve& e) const override { return &e == dim ? style : nullptr; }
        bool AppliesTextStyle() const override { return static_cast<bool>(apply); }
        void ApplyTextStyle(CCurve& e, const CTextStyle& s) const override { apply(e, s); }
    };
    auto fake = std::make_unique<FakeDimensionOps>();
    // The reference is taken before ownership goes to the registry. Moving the unique_ptr does not
    // move the object, so the test can still change it afterwards.
    FakeDimensionOps& ops = *fake;
    ops.dim = &dim;
    ops.style = &dimStyle;
    savedDimension = RegisterKindOps(CurveKind::LinearDim, std::move(fake));
    // The face differs from the table's, but the kind cannot apply a style yet, so nothing is
    // changed or counted.
    EXPECT_EQ(c.ApplyTextStyles(nullptr), 0);
    int applied = 0;
    ops.apply = [&](CCurve& e, const CTextStyle& s) {
        EXPECT_EQ(&e, &dim);
        // Writes the new style to the object that CarriedTextStyle returns, so the dimension then
        // carries what was applied to it.
        dimStyle = s;
        ++applied;
    };
    EXPECT_EQ(c.ApplyTextStyles(nullptr), 1);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(dimStyle.fontFace, "Serif");
}

TEST_F(CollectionCopy, PointSymbolsOncePerNameInNameOrder)
{
    std::map<std::string, std::unique_ptr<CSymbol>> library;
    for (const char* name : {"Star", "arrow", "Circle"}) {
        auto s = std::make_unique<CSymbol>();
        s->name = name;
        library[name] = std::move(s);
    }
    // Answers null for a name the library does not hold, as happens with Nope.
    const SymbolFinder find = [&](const std::string& name) -> const CSymbol* {
        const auto it = library.find(name);
        return it == library.end() ? nullptr : it->second.get();
    };
    CQVKCurves c;
    c.AddNewCurve(nullptr)->SetAsPoint(0, 0, 1, 0, 1.0, "Star", 0.0);
    c.AddNewCurve(nullptr)->SetAsPoint(1, 0, 1, 0, 1.0, "arrow", 0.0);
    c.AddNewCurve(nullptr)->SetAsPoint(2, 0, 1, 0, 1.0, "Star", 0.0);
    c.AddNewCurve(nullptr)->SetAsPoint(3, 0, 0, 0, 1.0, "Circle", 0.0);  // a plain marker
    c.AddNewCurve(nullptr)->SetAsPoint(4, 0, 1, 0, 1.0, "Nope", 0.0);
    std::vector<std::unique_ptr<CSymbol>> out;
    // An entry that is already there shows that the result replaces the list and is not added to
    // it.
    out.push_back(std::make_unique<CSymbol>());
    c.CollectPointSymbols(find, out);
    ASSERT_EQ(out.size(), 2u);
    // The order ignores case: by character code the capital S of Star would come before the small
    // a of arrow. Star is used by two points but appears once.
    EXPECT_EQ(out[0]->name, "arrow");
    EXPECT_EQ(out[1]->name, "Star");
    // The list owns copies, so the symbols in the library are neither handed over nor shared.
    EXPECT_NE(out[1].get(), library["Star"].get());
    // Without a finder no symbol can be looked up, and the list is still emptied.
    c.CollectPointSymbols(nullptr, out);
    EXPECT_TRUE(out.empty());
}

TEST(BlockDefinition, SelectionBecomesEntitiesAndSortedAttributes)
{
    CQVKCurves source;
    CLayer side("Side");
    source.GetLayerTable()->AddLayer(side, false);
    const auto addAttribute = [&](const std::string& tag, uint8_t invisible) {
        CCurve& a = *source.AddNewCurve(nullptr);
        a.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Polyline);
        a.kind = CurveKind::Attribute;
        // The attributes lie on layer 1 of the source so that their move to layer 0 in the
        // definition can be seen.
        a.layer = 1;
        auto d = std::make_unique<CAttributeData>();
        d->tag = tag;
        d->invisible = invisible;
        a.record = std::move(d);
        a.SetSelected(true, 1);
    };
    source.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(5, 0), CurveKind::Line);
    source.GetAt(0)->layer = 1;
    source.GetAt(0)->SetSelected(true, 1);
    addAttribute("P", 0);
    addAttribute("HIDDEN", 1);
    addAttribute("Q", 0);
    addAttribute("R", 0);
    source.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(5, 5), CurveKind::Line);  // not selected

    struct {
        const char* name;
        bool sort;
        std::vector<std::string> tags;
    } cases[] = {{"selection order", false, {"HIDDEN", "P", "Q", "R"}},
                 {"sorted by the user", true, {"HIDDEN", "R", "Q", "P"}}};
    for (const auto& c : cases) {
        CQVKCurves owner;
        CBlockDef def(&owner);
        // A line of length 9 from before. The definition must be replaced as a whole, so only the
        // selected line of length 5 may be found afterwards.
        def.entities->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(9, 0), CurveKind::Line);
        std::size_t sorted = 0;
        const AttributeSorter reverse = [&](std::vector<CCurve*>& list) {
            // The sorter is given the visible attributes only, 3 of the 4. HIDDEN is placed first
            // without asking, and P, Q, R reversed give R, Q, P behind it.
            sorted = list.size();
            std::reverse(list.begin(), list.end());
        };
        // An empty sorter is never called and leaves the order of selection, so sorted stays 0.
        def.SetFromSelection(source, c.sort ? reverse : AttributeSorter());
        ASSERT_EQ(def.entities->GetSize(), 1) << c.name;
        EXPECT_EQ(GetMeasure(*def.entities->GetAt(0)), 5.0) << c.name;
        EXPECT_EQ(sorted, c.sort ? 3u : 0u) << c.name;
        std::vector<std::string> tags;
        for (int i = 0; i < def.attributes->GetSize(); ++i) {
            tags.push_back(def.attributes->GetAt(i)->GetAttributeData()->tag);
            EXPECT_EQ(def.attributes->GetAt(i)->layer, 0) << c.name;
        }
        EXPECT_EQ(tags, c.tags) << c.name;
    }
}

TEST(LayerTable, LoadedLayersMergeOnlyWhenConfirmed)
{
    const auto makeTable = [](CLayerTable& t) {
        t.AddLayer(CLayer("A"), false);        // 1
        t.AddLayer(CLayer("Removed"), false);  // 2
        t.AddLayer(CLayer("B"), false);        // 3
        // Clearing the name frees slot 2 without moving B from index 3, so indices held by
        // entities stay valid.
        t.ClearLayerName(2);
    };
    CLayerTable loaded;
    loaded.GetLayer(0)->colour = 2;
    CLayer b("b");
    b.colour = 9;
    // This index has a meaning only in the loaded table. In the drawing Dash is found by its name,
    // at index 0.
    b.linePattern = 5;
    b.linePatternName = "Dash";
    loaded.AddLayer(b, false);
    loaded.AddLayer(CLayer("X"), false);  // index 2, the free slot
    loaded.AddLayer(CLayer("Y"), false);
    loaded.AddLayer(CLayer(""), false);  // a removed slot of the file

    struct {
        const char* name;
        bool answer;
    } cases[] = {{"confirmed", true}, {"declined", false}};
    for (const auto& c : cases) {
        CQVKCurves drawing;
        CLinePattern dash;
        dash.name = "Dash";
        drawing.GetLinePatternTable()->Add(dash);
        CLayerTable& t = *drawing.GetLayerTable();
        makeTable(t);
        t.SetCurrentLayer(3);
        // The table's bytes before the merge; after a refusal the table must write exactly the
        // same ones.
        CMioMemFile before;
        t.WriteToMemFile(before);
        TestReporter().answer = c.answer;
        TestReporter().messages.clear();
        EXPECT_EQ(t.MergeLoadedLayers(loaded, drawing), c.answer) << c.name;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << c.name;
        EXPECT_TRUE(TestReporter().messages[0].question) << c.name;
        // New are X and Y; updated are layer 0 and b, which matches B regardless of case. The
        // removed slot with its empty name is in neither count.
        EXPECT_EQ(TestReporter().messages[0].text,
                  "Layers loading:\n- 2 new Layers added\n- 2 existing Layers updated\n\nDo you confirm this action?")
            << c.name;
        if (c.answer) {
            // X fills the free slot 2 and Y is appended as index 4, which gives 5 slots: 0, A, X,
            // b and Y.
            ASSERT_EQ(t.GetSize(), 5) << c.name;
            EXPECT_EQ(t.GetLayer(0)->colour, 2) << c.name;
            EXPECT_EQ(t.GetLayer(3)->name, "b") << c.name;
            EXPECT_EQ(t.GetLayer(3)->colour, 9) << c.name;
            EXPECT_EQ(t.GetLayer(3)->linePattern, 0) << c.name;  // found again by name
            EXPECT_EQ(t.GetLayer(2)->name, "X") << c.name;
            EXPECT_EQ(t.GetLayer(4)->name, "Y") << c.name;
            bool found = false;
            EXPECT_EQ(t.FindIndex("x", found), 2) << c.name;
        } else {
            CMioMemFile after;
            t.WriteToMemFile(after);
            EXPECT_EQ(after.Detach(), before.Detach()) << c.name;
            bool found = false;
            t.FindIndex("X", found);
            EXPECT_FALSE(found) << c.name;
        }
        // The current layer is an index, so it stays 3 whether or not the merge took place.
        EXPECT_EQ(t.GetCurrentLayer(), 3) << c.name;
    }
}

TEST(LayerTable, ComboEntriesShowTheNamedLayersAndTheManager)
{
    CLayerTable t;
    CLayer hidden("Hidden");
    hidden.on = 0;
    hidden.lock = 1;
    hidden.colour = 4;
    t.AddLayer(hidden, false);
    t.AddLayer(CLayer("Gone"), false);
    t.AddLayer(CLayer("Top"), false);
    // Gone keeps its slot but has no name any more, so the list passes over it and Top still has
    // index 3.
    t.ClearLayerName(2);
    t.SetCurrentLayer(3);
    const CLayerComboContents combo = t.FillLayerCombo();
    ASSERT_EQ(combo.items.size(), 4u);
    const std::vector<std::pair<std::string, int>> expected = {
        {"  0", 0}, {"  Hidden", 1}, {"  Top", 3}, {"  Layer manager....", -1}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(combo.items[i].text, expected[i].first);
        EXPECT_EQ(combo.items[i].value, expected[i].second);
        // The value is the index in the layer table, while the image counts the lines shown. They
        // part after the removed layer: Top has value 3 but image 2. The manager's line has no
        // layer and no image, so both are -1.
        EXPECT_EQ(combo.items[i].image, i < 3 ? static_cast<int>(i) : -1);
    }
    ASSERT_EQ(combo.images.size(), 3u);
    const CLayerStateBitmap& h = combo.images[1];
    EXPECT_EQ(h.width, 160);
    EXPECT_EQ(h.height, 20);
    std::vector<std::pair<int, int>> states;
    for (const auto& s : h.states)
        states.emplace_back(s.x, s.resource);
    // Off, may add, locked, not selectable or snappable while off, printed.
    EXPECT_EQ(states,
              (std::vector<std::pair<int, int>>{{0, 381}, {20, 389}, {40, 388}, {60, 383}, {80, 382}, {100, 379}}));
    // The cells are 20 wide: six states from 0 to 100, then the colour at 120 and the mark of the
    // current layer at 140, which fills the width of 160.
    EXPECT_EQ(h.swatchX, 120);
    EXPECT_EQ(h.swatchColour, 4);
    EXPECT_FALSE(h.hasCurrentMark);
    EXPECT_TRUE(combo.images[2].hasCurrentMark);
    EXPECT_EQ(combo.images[2].currentMark.x, 140);
    EXPECT_EQ(combo.images[2].currentMark.resource, 402);
    // Layer 0 is on and shows 380 in the cell where the layer that is off shows 381.
    EXPECT_EQ(combo.images[0].states[0].resource, 380);
}

// Patches the first occurrence of from (after start) in bytes.
bool Patch(std::vector<uint8_t>& bytes, const std::string& from, const std::string& to, std::size_t start = 0)
{
    // The search begins at start, so a caller can pass over earlier occurrences. A false result
    // means that nothing was changed.
    const auto it =
        std::search(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.end(), from.begin(), from.end());
    if (it == bytes.end())
        return false;
    // The new text is written over the old in place, so it must not be longer than from. With
    // equal lengths, as used here, everything behind it keeps its position.
    std::copy(to.begin(), to.end(), it);
    return true;
}

TEST(CollectionBlock, AFailedTableRecordFailsTheWholeRead)
{
    CQVKCurves source;
    model_test::FillKindsCollection(source);
    const std::vector<uint8_t> good = model_test::BlockBytes(source);
    // The block definition "Door" follows its version; its entities follow
    // its name, flag word and erase mark.
    const std::string door = std::string("\x04\0\0\0Door", 8);
    // The position of the length and name of Door in the bytes. The third case starts its search
    // here, so that it changes the format mark of the block's entities and not one that comes
    // earlier.
    const auto doorAt = std::search(good.begin(), good.end(), door.begin(), door.end()) - good.begin();
    struct {
        const char* name;
        std::string from;
        std::string to;
        std::size_t start;
        int message;
    } cases[] = {
        {"newer layer record", "v1.01", "v1.09", 0, IDS_INVALID_FORMAT_VERSION},
        {"newer block definition", "v1.00" + door, "v1.07" + door, 0, IDS_INVALID_FORMAT_VERSION},
        {"block entities of an unknown format", "qvk", "xyz", static_cast<std::size_t>(doorAt),
         IDS_UNKNOWN_FILE_FORMAT},
    };
    for (const auto& c : cases) {
        // Each case damages its own copy, so exactly one record is wrong at a time.
        std::vector<uint8_t> bad = good;
        ASSERT_TRUE(Patch(bad, c.from, c.to, c.start)) << c.name;
        CQVKCurves target;
        // The target has an entity and a layer of its own. A failed read must leave both in place
        // and add no block, even when the failure comes only after other tables have been read.
        target.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
        target.GetLayerTable()->AddLayer(CLayer("Kept"), false);
        TestReporter().messages.clear();
        CMioMemFile f(bad, 0);
        EXPECT_FALSE(target.ReadFromMemFile(f, false, true, false, false)) << c.name;
        EXPECT_EQ(target.GetSize(), 1) << c.name;
        EXPECT_NE(target.GetLayerTable()->FindLayer("Kept"), nullptr) << c.name;
        EXPECT_EQ(target.GetBlockTable()->GetSize(), 0) << c.name;
        ASSERT_FALSE(TestReporter().messages.empty()) << c.name;
        // The first message must name the actual cause; further ones may follow it.
        EXPECT_EQ(TestReporter().messages[0].id, c.message) << c.name;
    }
}

}  // namespace
