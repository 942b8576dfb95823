// Hand edits of a created path: dragged start points, the checks that keep
// the path whole, and the undo history across creations.

#include "HotwireFixtures.h"
#include "cam/hotwire/CCuttingPath.h"
#include "core/geometry/PointDistance.h"
#include "core/model/entities/EntityProjection.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// End 0 of an element is its start and end 1 its finish, in the direction of the path. EXPECT is
// used because ASSERT cannot stand in a function that returns a value.
CPoint2D Start(const CQVKCurves& path, int i)
{
    CPoint2D p;
    EXPECT_TRUE(path.GetAt(i)->GetEndPoint(0, p));
    return p;
}

CPoint2D End(const CQVKCurves& path, int i)
{
    CPoint2D p;
    EXPECT_TRUE(path.GetAt(i)->GetEndPoint(1, p));
    return p;
}

void ExpectContinuous(const CQVKCurves& path)
{
    // Each element must start where the one before it ended. The loop begins at 1, so a path with
    // fewer than two elements passes without a check.
    for (int i = 1; i < path.GetSize(); ++i)
        EXPECT_LT(PointDistance(Start(path, i), End(path, i - 1)), 1e-7) << "element " << i;
}

// Two squares in mode 0: [lead-in, A, lead-in, B, lead-out, A, lead-out].
struct TwoSquares {
    // The parts are kept beside the path because Recreate adds them again. The tests rely on the
    // indices of this layout: element 2 leads into the second square and element 3 is its contour.
    CQVKCurves parts;
    CCuttingPath path;
    TwoSquares()
    {
        AddSquare(parts, 0, 0, 10);
        AddSquare(parts, 20, 0, 10);
        // The home point is set before the parts are added and the path is created. Mode and seed
        // are left at their defaults.
        path.SetHomePoint(CPoint2D(0, 0));
        EXPECT_TRUE(path.AddParts(parts, 1, 0));
        EXPECT_TRUE(path.CreatePath());
    }
    bool Recreate()
    {
        // The old path is reset before the same parts go in again, and CreatePath runs only if
        // they were accepted. The home point is not set again here.
        path.Reset();
        return path.AddParts(parts, 1, 0) && path.CreatePath();
    }
};

std::vector<double> Coordinates(const CQVKCurves& path)
{
    // A flat x, y list of every vertex, for comparing two states of a path with ==, without
    // tolerance. Roles and the borders between elements are not recorded.
    std::vector<double> out;
    for (int i = 0; i < path.GetSize(); ++i) {
        CPointList v;
        path.GetAt(i)->GetVertices(v);
        for (const auto& q : v) {
            out.push_back(q->x);
            out.push_back(q->y);
        }
    }
    return out;
}

}  // namespace

TEST(CuttingPathEdits, ADragNearAContourEndLandsOneBeforeIt)
{
    // The two cases lie on either side of the limit of 1: a drag to 0.5 before the end is pushed
    // back to 1.0, and one to 3 stays at 3.
    struct Case {
        const char* name;
        double fromEnd;  // where the drag ends, measured back from the contour's end
        double landsAt;  // where the new start lies, measured back from the end
    };
    const Case cases[] = {{"0.5 before the end", 0.5, 1.0}, {"3 before the end", 3.0, 3.0}};
    for (const Case& c : cases) {
        TwoSquares t;
        const CQVKCurves& p = t.path.GetPath();
        ASSERT_EQ(p.GetSize(), 7) << c.name;
        // The end of the second lead-in serves as the grab point for the drag.
        const CPoint2D from = End(p, 2);  // where the wire enters the second square
        CCurve& contour = *p.GetAt(3);
        const double length = GetMeasure(contour);
        // Both points are measured on the contour before the drag, because the edit changes the
        // start from which distances count.
        const std::optional<PathPointAngle> to = PointAtDistance(contour, length - c.fromEnd);
        const std::optional<PathPointAngle> lands = PointAtDistance(contour, length - c.landsAt);
        ASSERT_TRUE(to && lands) << c.name;
        ASSERT_TRUE(t.path.MoveInlineStart(from, CPoint2D(to->x, to->y), 0, 0)) << c.name;
        // The path is fetched anew after the edit, and the checks go through this reference
        // instead of the contour taken before.
        const CQVKCurves& q = t.path.GetPath();
        ExpectContinuous(q);
        EXPECT_TRUE(t.path.IsEdited()) << c.name;
        // The lead-in into the second square now ends at the new start.
        ASSERT_EQ(q.GetAt(2)->GetCutAttributes().role, PathRole::LeadIn) << c.name;
        EXPECT_LT(PointDistance(End(q, 2), CPoint2D(lands->x, lands->y)), 1e-6) << c.name;
        EXPECT_EQ(q.GetAt(3)->GetCutAttributes().bubble, 1) << c.name;
        // Moving the start only turns the closed contour round; nothing of it may be lost or cut
        // twice, so its length stays.
        EXPECT_NEAR(GetMeasure(*q.GetAt(3)), length, 1e-6) << c.name;
    }
}

TEST(CuttingPathEdits, ADragOntoAnotherPartIsRefused)
{
    TwoSquares t;
    const std::vector<double> before = Coordinates(t.path.GetPath());
    const CPoint2D from = End(t.path.GetPath(), 2);
    EXPECT_FALSE(t.path.MoveInlineStart(from, CPoint2D(7, 2), 0, 0));  // on the first square
    // Exactly one message is expected, and the ASSERT guards the access to the first entry below.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64876);
    // A refused drag must leave no trace: the coordinates are identical, the path does not count
    // as edited, and no undo step exists.
    EXPECT_EQ(Coordinates(t.path.GetPath()), before);
    EXPECT_FALSE(t.path.IsEdited());
    EXPECT_FALSE(t.path.CanUndo());
}

TEST(CuttingPathEdits, UndoRestoresTheCreatedPathAndItsHome)
{
    TwoSquares t;
    EXPECT_FALSE(t.path.CanUndo());
    const std::vector<double> created = Coordinates(t.path.GetPath());
    // With 1 as the third argument the drag moves the home point, while the start points of the
    // contours were dragged with 0. Here it goes from (0, 0) to (-5, 3).
    ASSERT_TRUE(t.path.MoveInlineStart(CPoint2D(0, 0), CPoint2D(-5, 3), 1, 0));
    EXPECT_EQ(t.path.GetHomePoint().x, -5.0);
    // The home point and the start of the first element have to move together, or the wire would
    // set out from a place that is not home.
    EXPECT_LT(PointDistance(Start(t.path.GetPath(), 0), CPoint2D(-5, 3)), 1e-9);
    ASSERT_TRUE(t.path.CanUndo());
    ASSERT_TRUE(t.path.Undo());
    // The undone path must equal the created one exactly, and the home point is part of the
    // restored state. Since there was one edit, one Undo uses up the history.
    EXPECT_EQ(Coordinates(t.path.GetPath()), created);
    EXPECT_LT(PointDistance(t.path.GetHomePoint(), CPoint2D(0, 0)), 1e-9);
    EXPECT_FALSE(t.path.CanUndo());
    // Redo has to bring back the home point as well as the path.
    ASSERT_TRUE(t.path.Redo());
    EXPECT_LT(PointDistance(t.path.GetHomePoint(), CPoint2D(-5, 3)), 1e-9);
}

TEST(CuttingPathEdits, EachCreationStartsANewHistory)
{
    TwoSquares t;
    // An edit is made first, as an empty history after the new creation would otherwise prove
    // nothing.
    ASSERT_TRUE(t.path.MoveInlineStart(CPoint2D(0, 0), CPoint2D(-5, 3), 1, 0));
    ASSERT_TRUE(t.path.CanUndo());
    ASSERT_TRUE(t.Recreate());
    EXPECT_FALSE(t.path.CanUndo());
    // With no history left, Undo reports false.
    EXPECT_FALSE(t.path.Undo());
    EXPECT_FALSE(t.path.IsEdited());
}

TEST(CuttingPathEdits, ShortDragsChangeNothing)
{
    TwoSquares t;
    const std::vector<double> before = Coordinates(t.path.GetPath());
    const CPoint2D from = End(t.path.GetPath(), 2);
    // A drag of 0.05 is too short to count. It returns false like a refused one, leaving
    // coordinates and history alone.
    EXPECT_FALSE(t.path.MoveInlineStart(from, CPoint2D(from.x, from.y + 0.05), 0, 0));
    EXPECT_EQ(Coordinates(t.path.GetPath()), before);
    EXPECT_FALSE(t.path.CanUndo());
}

TEST(CuttingPathEdits, AFailedEntryPointRestoresThePath)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 20);
    CCuttingPath path;
    // Mode, seed and home point are set before the parts are added and the path is created, since
    // the creation works from them. The entry point tests compare the raw path.
    path.SetMode(1);
    path.SetSeed(3);
    path.SetHomePoint(CPoint2D(-30, 0));
    ASSERT_TRUE(path.AddParts(parts, 1, 0));
    ASSERT_TRUE(path.CreatePath());
    const std::vector<double> raw = Coordinates(path.GetRawPath());
    CPoint2D entry;
    // The end of the descent is the part's entry point, and MoveEntryPoint needs it to know what
    // is being dragged.
    ASSERT_TRUE(path.GetDescentEnd(0, entry));
    // Without candidates no exit route can be found for the new entry.
    path.GetBubbles().GetAt(0)->m_candidates.RemoveAll();
    // The edit must be undone as a whole when it fails on the way, so the raw path is compared
    // with the copy taken before it, and no undo step may remain.
    EXPECT_FALSE(path.MoveEntryPoint(entry, CPoint2D(entry.x + 4, entry.y - 4), 0));
    EXPECT_EQ(Coordinates(path.GetRawPath()), raw);
    EXPECT_FALSE(path.CanUndo());
}

TEST(CuttingPathEdits, TheEntryPointOfAPartMovesWithItsRoute)
{
    CQVKCurves parts;
    AddSquare(parts, 0, 0, 20);
    CCuttingPath path;
    path.SetMode(1);
    path.SetSeed(3);
    path.SetHomePoint(CPoint2D(-30, 0));
    ASSERT_TRUE(path.AddParts(parts, 1, 0));
    ASSERT_TRUE(path.CreatePath());
    CPoint2D entry;
    ASSERT_TRUE(path.GetDescentEnd(0, entry));
    // A point on the square's top side, away from the entry.
    const CPoint2D to(entry.x < 14 ? 18.0 : 8.0, 24.0);
    ASSERT_TRUE(path.MoveEntryPoint(entry, to, 0));
    EXPECT_TRUE(path.GetBubbles().GetAt(0)->m_entryFixed);
    CPoint2D contourStart;
    // Routes carry negative roles, so the first element with a role of 0 or more is the contour,
    // whose start must be the new entry.
    for (int i = 0; i < path.GetRawPath().GetSize(); ++i)
        if (path.GetRawPath().GetAt(i)->GetCutAttributes().role >= 0) {
            path.GetRawPath().GetAt(i)->GetEndPoint(0, contourStart);
            break;
        }
    EXPECT_LT(PointDistance(contourStart, to), 1e-6);
    ASSERT_TRUE(path.CanUndo());
}

// Parts side by side and one above another, cut top down: the entry of any
// part moves (its route down, contour and route up start from the new
// entry), the parts are cut in the same order, and every element of the
// other parts stays as it was, routes that end off their contour included.
TEST(CuttingPathEdits, TheEntryPointMovesOnALayoutOfSeveralParts)
{
    struct Case {
        const char* name;
        // Lower left corners. A spacing of 40 leaves a gap of 20 between neighbours, and the third
        // square of the last case sits above such a gap.
        std::vector<std::pair<double, double>> corners;  // of 20 x 20 squares
    };
    const Case cases[] = {
        {"two side by side", {{0, 0}, {40, 0}}},
        {"three in a row", {{0, 0}, {40, 0}, {80, 0}}},
        {"three, one above", {{0, 0}, {40, 0}, {20, 40}}},
    };
    for (const Case& c : cases) {
        // Each part takes its turn on a path built from scratch, so no edit carries over to the
        // next. The number counts places in the cutting order, not entries of the corner list.
        for (std::size_t moved = 0; moved < c.corners.size(); ++moved) {
            // Adds the layout and the part to every failure message in this round, including those
            // from Start and End.
            SCOPED_TRACE(std::string(c.name) + ", part " + std::to_string(moved));
            CQVKCurves parts;
            for (const auto& [x, y] : c.corners)
                AddSquare(parts, x, y, 20);
            CCuttingPath path;
            path.SetMode(1);
            path.SetSeed(3);
            path.SetHomePoint(CPoint2D(-30, 0));
            ASSERT_TRUE(path.AddParts(parts, 1, 0));
            ASSERT_TRUE(path.CreatePath());
            const int bubbles = path.GetBubbles().GetSize();
            ASSERT_EQ(bubbles, static_cast<int>(c.corners.size()));
            // The bubbles in the order the path meets them.
            const auto cutOrder = [&path] {
                // The lambda reads the raw path again on each call, so the same one serves before
                // and after the move. One descent per part is expected, which makes the list the
                // cutting order.
                std::vector<int32_t> order;
                const CQVKCurves& raw = path.GetRawPath();
                for (int i = 0; i < raw.GetSize(); ++i)
                    if (raw.GetAt(i)->GetCutAttributes().role == PathRole::Descent)
                        order.push_back(raw.GetAt(i)->GetCutAttributes().bubble);
                return order;
            };
            const std::vector<int32_t> before = cutOrder();
            ASSERT_EQ(before.size(), c.corners.size());
            // Turns a place in the cutting order into the bubble number that the path calls take.
            const int b = before[moved];
            // Each element of the other parts, and how much of each part is cut.
            const auto otherElements = [&path](int bubble) {
                std::vector<double> out;
                const CQVKCurves& raw = path.GetRawPath();
                for (int i = 0; i < raw.GetSize(); ++i) {
                    CCurve& e = *raw.GetAt(i);
                    if (e.GetCutAttributes().bubble == bubble)
                        continue;
                    // Negative roles are compared as they are, while all others are entered as 0,
                    // so a different number on a contour does not count as a change.
                    out.push_back(e.GetCutAttributes().role < 0 ? e.GetCutAttributes().role : 0);
                    CPointList v;
                    e.GetVertices(v);
                    for (const auto& q : v) {
                        out.push_back(q->x);
                        out.push_back(q->y);
                    }
                }
                return out;
            };
            const auto cutLength = [&path](int bubble) {
                // Adds up the cut elements of one bubble, so the total does not depend on how many
                // pieces the contour is in.
                double cut = 0.0;
                const CQVKCurves& raw = path.GetRawPath();
                for (int i = 0; i < raw.GetSize(); ++i)
                    if (PathRole::IsCut(raw.GetAt(i)->GetCutAttributes().role) &&
                        raw.GetAt(i)->GetCutAttributes().bubble == bubble)
                        cut += GetMeasure(*raw.GetAt(i));
                return cut;
            };
            // The elements and lengths are recorded before the move, for the comparisons after it.
            const std::vector<double> others = otherElements(b);
            std::vector<double> lengths;
            for (int k = 0; k < bubbles; ++k)
                lengths.push_back(cutLength(k));
            const CRect2D box = path.GetBubbles().GetAt(b)->m_contour->GetExtents();
            CPoint2D entry;
            ASSERT_TRUE(path.GetDescentEnd(b, entry));
            // A point on the part's top side, away from the entry.
            const double midX = (box.left + box.right) / 2.0;
            // The target lies 2 inside the corner on the far half of the top side. On a box from 0
            // to 20 the middle is 10, so an entry at 6 gives 18.
            const CPoint2D to(entry.x < midX ? box.right - 2.0 : box.left + 2.0, box.top);
            ASSERT_TRUE(path.MoveEntryPoint(entry, to, 0));
            EXPECT_TRUE(path.GetBubbles().GetAt(b)->m_entryFixed);
            EXPECT_EQ(cutOrder(), before);
            // Compared without tolerance: the other parts' elements must be left alone, not merely
            // rebuilt to nearly the same place.
            EXPECT_EQ(otherElements(b), others);
            // The moved part: down to the new entry, round the whole contour
            // from there in one piece, and up again from it.
            const CQVKCurves& raw = path.GetRawPath();
            CPoint2D newEntry;
            ASSERT_TRUE(path.GetDescentEnd(b, newEntry));
            EXPECT_LT(PointDistance(newEntry, to), 1e-6);
            int pieces = 0;
            for (int i = 0; i < raw.GetSize(); ++i) {
                const CCurve& e = *raw.GetAt(i);
                if (e.GetCutAttributes().bubble != b)
                    continue;
                const int32_t role = e.GetCutAttributes().role;
                if (PathRole::IsCut(role)) {
                    // A contour cut as one closed piece starts and ends at the new entry, so both
                    // its ends are compared with the same point.
                    ++pieces;
                    EXPECT_LT(PointDistance(Start(raw, i), to), 1e-6);
                    EXPECT_LT(PointDistance(End(raw, i), to), 1e-6);
                    // Guards the look at the element before; the ASSERT further down does the same
                    // for the one after.
                    ASSERT_GT(i, 0);
                    EXPECT_EQ(raw.GetAt(i - 1)->GetCutAttributes().role, PathRole::Descent);
                    ASSERT_LT(i + 1, raw.GetSize());
                    EXPECT_EQ(raw.GetAt(i + 1)->GetCutAttributes().role, PathRole::Ascent);
                    EXPECT_LT(PointDistance(Start(raw, i + 1), to), 1e-6);
                }
            }
            // Without this count, a part with no cut element would pass the loop unchecked.
            EXPECT_EQ(pieces, 1);
            // Covers the moved part as well, where a small tolerance is allowed because its
            // contour now begins at another point.
            for (int k = 0; k < bubbles; ++k)
                EXPECT_NEAR(cutLength(k), lengths[static_cast<std::size_t>(k)], 1e-6) << "part " << k;
            EXPECT_TRUE(path.CanUndo());
        }
    }
}
