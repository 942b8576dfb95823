// The drawing's transaction: its changes close as one undo step with their
// caption, and a revert, asked for or forced by a failure half-way, leaves
// the saved drawing byte for byte as it was.

#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CDrawingCommit.h"
#include "platform/base/MemFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int32_t kClock = 1700000000;

struct CommitFixture : ::testing::Test {
    CCadDrawing d;

    CommitFixture()
    {
        d.Attach("", nullptr);
        d.clock = [] { return kClock; };
        d.created = kClock;
        AddLine(0, 0, 10, 0);
        AddLine(10, 0, 10, 10).SetSelected(true, 1);
        AddLine(10, 10, 0, 10);
        d.PushUndo();
    }
    CCurve& AddLine(double x0, double y0, double x1, double y1)
    {
        CCurve* e = d.curves->AddNewCurve(nullptr);
        e->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
        return *e;
    }
    int32_t IdAt(int index) { return d.curves->GetAt(index)->id; }
    std::vector<uint8_t> Saved()
    {
        CMioMemFile f;
        f.m_nFileForm = 1;
        EXPECT_TRUE(d.WriteToMemFile(f, false));
        return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
    }
    // The entity records alone (the drawing's extents are worked out again
    // only when the drawing asks for them).
    std::vector<uint8_t> Entities()
    {
        CMioMemFile f;
        f.m_nFileForm = 1;
        EXPECT_TRUE(d.curves->WriteToMemFile(f, false, false));
        return std::vector<uint8_t>(f.Data(), f.Data() + f.GetLength());
    }
};

std::unique_ptr<CCurve> Segment(double x0, double y0, double x1, double y1)
{
    auto c = std::make_unique<CCurve>();
    c->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
    return c;
}

// One change of each kind, in the order given.
enum class Change { Add, Remove, Modify };

void Apply(CommitFixture& f, CDrawingCommit& commit, const std::vector<Change>& changes)
{
    int round = 0;
    for (Change change : changes) {
        ++round;
        switch (change) {
        case Change::Add:
            ASSERT_TRUE(commit.Add(*Segment(round, 20, round, 30), CDrawingCommit::kCurrentLayer).has_value());
            break;
        case Change::Remove: ASSERT_TRUE(commit.Remove(f.IdAt(round % 3))); break;
        case Change::Modify: {
            CCurve* c = commit.Modify(f.IdAt((round + 1) % 3));
            ASSERT_NE(c, nullptr);
            c->MakeSegment(CPoint2D(-5, -5), CPoint2D(round, 50), CurveKind::Line);
            break;
        }
        }
    }
}

struct CommitCase {
    const char* name;
    std::vector<Change> changes;
};

const std::vector<CommitCase>& Cases()
{
    static const std::vector<CommitCase> cases{
        {"AddOnly", {Change::Add, Change::Add}},
        {"RemoveOnly", {Change::Remove}},
        {"ModifyOnly", {Change::Modify}},
        {"AddRemoveModify", {Change::Add, Change::Remove, Change::Modify}},
        {"ModifyAddRemove", {Change::Modify, Change::Add, Change::Remove}},
        {"RemoveThenModify", {Change::Remove, Change::Modify}},
    };
    return cases;
}

TEST_F(CommitFixture, PushMakesOneUndoStepThatUndoesAndRedoesTheWholeChange)
{
    for (const CommitCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = Saved();
        const std::size_t steps = d.GetUndoHistory().UndoCount();
        {
            CDrawingCommit commit(d);
            Apply(*this, commit, c.changes);
            ASSERT_TRUE(commit.HasChanges());
            ASSERT_TRUE(commit.Push(std::string("Doing ") + c.name));
            EXPECT_FALSE(commit.IsOpen());
        }
        const std::vector<uint8_t> after = Saved();
        EXPECT_NE(after, before);
        EXPECT_EQ(d.GetUndoHistory().UndoCount(), steps + 1);
        EXPECT_EQ(d.GetUndoHistory().GetUndoCaption(), std::string("Doing ") + c.name);
        d.Undo();
        EXPECT_EQ(Saved(), before);
        d.Redo();
        // The header's extents follow the entities both ways.
        EXPECT_EQ(Saved(), after);
        d.Undo();
        EXPECT_EQ(Saved(), before);
    }
}

TEST_F(CommitFixture, RevertLeavesTheSavedDrawingByteIdentical)
{
    for (const CommitCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = Saved();
        const std::size_t steps = d.GetUndoHistory().UndoCount();
        CDrawingCommit commit(d);
        Apply(*this, commit, c.changes);
        commit.Revert();
        EXPECT_EQ(Saved(), before);
        EXPECT_EQ(d.GetUndoHistory().UndoCount(), steps);
        EXPECT_FALSE(commit.Push("too late"));
    }
}

// A failure thrown half-way through the changes: the open commit reverts as
// it goes out of scope.
TEST_F(CommitFixture, AFailureHalfWayLeavesTheSavedDrawingByteIdentical)
{
    for (const CommitCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> before = Saved();
        const std::string caption = d.GetUndoHistory().GetUndoCaption();
        EXPECT_THROW(
            {
                CDrawingCommit commit(d);
                Apply(*this, commit, c.changes);
                throw std::runtime_error("forced failure");
            },
            std::runtime_error);
        EXPECT_EQ(Saved(), before);
        EXPECT_EQ(d.GetUndoHistory().GetUndoCaption(), caption);
        // The next change numbers its entities as if nothing had happened.
        CDrawingCommit next(d);
        const std::optional<int32_t> id = next.Add(*Segment(0, 0, 1, 1), CDrawingCommit::kKeepLayer);
        ASSERT_TRUE(id.has_value());
        EXPECT_EQ(*id, IdAt(2) + 1);
        next.Revert();
    }
}

TEST_F(CommitFixture, MissingOrErasedEntitiesAreRefused)
{
    CDrawingCommit commit(d);
    EXPECT_FALSE(commit.Remove(9999));
    EXPECT_EQ(commit.Modify(9999), nullptr);
    ASSERT_TRUE(commit.Remove(IdAt(0)));
    EXPECT_FALSE(commit.Remove(IdAt(0)));
    EXPECT_EQ(commit.Modify(IdAt(0)), nullptr);
    // An entity is modified or removed, not both.
    ASSERT_NE(commit.Modify(IdAt(1)), nullptr);
    EXPECT_FALSE(commit.Remove(IdAt(1)));
    // An entity the commit added changes freely and goes with a revert.
    const std::optional<int32_t> id = commit.Add(*Segment(0, 0, 1, 1), CDrawingCommit::kCurrentLayer);
    ASSERT_TRUE(id.has_value());
    EXPECT_NE(commit.Modify(*id), nullptr);
    commit.Revert();
    EXPECT_EQ(d.curves->FindCurveById(*id), nullptr);
    EXPECT_FALSE(d.curves->GetAt(0)->IsErased());
    EXPECT_FALSE(d.curves->GetAt(1)->IsErased());
}

}  // namespace
