// Closed contours from heaps of open pieces: joining at shared ends, grouping
// touching pieces, joining within the part tolerance, tracing the faces of
// the pieces' planar arrangement, and as a last resort a traced picture.

#include "core/model/parts/ContourAssembly.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/ContourPieces.h"
#include "core/model/parts/EdgeGraph.h"
#include "core/model/entities/EndPointGrid.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/parts/PartRunState.h"
#include "platform/base/Cancellation.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// Closed pieces smaller than this are noise, not parts.
constexpr double kMinContourArea = 0.01;
// An open piece whose closed area stays below this is dropped without asking.
constexpr double kMinClosableArea = 2.0;
// The first grouping pass takes what closes at this tolerance without asking.
constexpr double kTightPartTolerance = 0.001;
// Only exact continuations are joined before grouping.
constexpr double kExactJoinTolerance = 1e-7;
// Progress windows appear from this many pieces or seeds on.
constexpr int kProgressPieces = 500;
// The progress window is updated once per this many pieces, at 0, 100, 200 and so on, not at every
// piece.
constexpr int kProgressStep = 100;
// Above this many seeds the face search shows its progress, and TraceFaces first asks whether a
// single contour is wanted.
constexpr int kProgressSeeds = 10;
// Seeds of the unbounded face lie this far outside the group's box.
constexpr double kOuterSeedDistance = 10.0;
// Seeds beside a piece lie this far to its left and right, measured from its halfway point.
constexpr double kSideSeedDistance = 2.0;
// A contour whose box is within this of the whole result's box frames the others.
constexpr double kFrameBoxTolerance = 0.1;
// Gap left in the preview between the frame, drawn aside, and the other contours.
constexpr double kFrameShift = 20.0;
constexpr int16_t kRed = 1;
constexpr int32_t kWidePen = 3;

// Built at the first call and shared by the whole program. AssembleGroups tests it before calling
// it, so with no stage set the picture step is skipped.
RasterContourStage& RasterStage()
{
    static RasterContourStage stage;
    return stage;
}

// The wait cursor is taken off while the user decides and is on afterwards, whatever it was
// before. The question holds only a pointer to the preview, which must therefore live until the
// answer is in.
int Ask(const std::string& caption, const std::string& message, const CQVKCurves& preview)
{
    PictureQuestion q;
    q.caption = caption;
    q.message = message;
    q.nextCases = false;
    q.preview = &preview;
    IReporter& r = GetReporter();
    r.SetWaitCursor(false);
    const int answer = r.AskPictureQuestion(q);
    r.SetWaitCursor(true);
    return answer;
}

// Polled between pieces and between groups, so that a cancelled run stops with its collections in
// a usable state.
bool Aborted()
{
    return GetPartRunState().abort.IsCancelled();
}

// The end point table with a grid over its records.
class CEndTable {
public:
    // The list is held by reference and must outlive the table. The grid starts empty, so points
    // already in the list are not matched.
    CEndTable(CPointList& list, double tol) : m_list(list), m_tol(tol), m_grid(tol) {}
    // Raises the count of a record within the tolerance or starts a new one. A record stays where
    // its first point lay: with a tolerance of 0.1, ends at x = 0, 0.08 and 0.15 give a record at
    // 0 with count 2 and another at 0.15 with count 1.
    void Count(double x, double y)
    {
        int found = -1;
        m_grid.ForEachNear(x, y, m_tol, [&](const CEndPointGrid<int>::Entry& e) {
            // The lowest index wins, so the choice does not depend on the order in which the grid
            // visits its entries.
            if (found < 0 || e.item < found)
                found = e.item;
        });
        if (found >= 0) {
            ++m_list.GetAt(found)->tag1;
            return;
        }
        const int i = m_list.AddPointEx(x, y, 1);
        m_grid.Add(i, 0, x, y);
    }
    // Number of ends counted at the point: 0 means none is known there, 1 a free end, 2 a plain
    // joint, and 3 or more a branch where the continuation is not clear.
    int32_t At(const CPoint2D& p) const
    {
        int found = -1;
        m_grid.ForEachNear(p.x, p.y, m_tol, [&](const CEndPointGrid<int>::Entry& e) {
            if (found < 0 || e.item < found)
                found = e.item;
        });
        return found >= 0 ? m_list.GetAt(found)->tag1 : 0;
    }

private:
    CPointList& m_list;
    double m_tol;
    CEndPointGrid<int> m_grid;
};

// Counts both ends of every piece. A piece missing either end counts for neither, and a closed
// piece whose ends coincide gives its point a count of 2 by itself.
void FillEndTable(CQVKCurves& c, CEndTable& table)
{
    std::optional<PartRunProgress> progress;
    const int n = c.GetSize();
    if (n > kProgressPieces)
        progress.emplace();
    for (int i = 0; i < n; ++i) {
        if (progress && i % kProgressStep == 0)
            progress->Set(i, n);
        CPoint2D s, e;
        CCurve* p = c.GetAt(i);
        if (!p->GetEndPoint(0, s) || !p->GetEndPoint(1, e))
            continue;
        table.Count(s.x, s.y);
        table.Count(e.x, e.y);
    }
}

// Cell size for the box grids: the mean of the pieces' longer box sides. Boxes of 10 x 4 and 20 x
// 6 with tolerance 0.5 give (10 + 20) / 2 = 15. The lower limits keep the cell above zero when all
// pieces are tiny, and an empty collection gets at least 1.
double GridCell(CQVKCurves& c, double tol)
{
    double sum = 0.0;
    int n = 0;
    for (int i = 0; i < c.GetSize(); ++i) {
        const CRect2D b = c.GetAt(i)->GetExtents();
        sum += std::max(b.Width(), b.Height());
        ++n;
    }
    return std::max({n ? sum / n : 1.0, 4.0 * tol, 1e-6});
}

}  // namespace

// Hands back the stage that was set before, so that a caller can put it in place again afterwards.
RasterContourStage SetRasterContourStage(RasterContourStage stage)
{
    RasterContourStage old = std::move(RasterStage());
    RasterStage() = std::move(stage);
    return old;
}

void CQVKCurves::CountEndPoints(CPointList& table, double tol)
{
    CEndTable t(table, tol);
    FillEndTable(*this, t);
}

// Works on a copy, because the assembly takes the pieces it uses out of its working collection;
// this collection stays as it was.
void CQVKCurves::AssembleContours(CQVKCurves& out, double tol, bool multiContour)
{
    if (GetSize() == 0)
        return;
    CQVKCurves work;
    work.CopyFrom(*this);
    AssembleContoursUsingUp(work, out, tol, multiContour);
}

// Moves from the strict to the lenient: exact joins, then groups at the tight tolerance without
// questions, then what is left at the caller's tolerance with questions allowed. Pieces that gave
// no contour remain in work.
void AssembleContoursUsingUp(CQVKCurves& work, CQVKCurves& out, double tol, bool multiContour)
{
    // As a copy would have them: without empty entities.
    for (int i = work.GetSize() - 1; i >= 0; --i)
        if (work.GetAt(i)->kind < 1)
            work.RemoveCurveAt(i);
    if (work.GetSize() == 0)
        return;
    // Lines are worked on as one-segment polylines, so that they can be
    // lengthened and joined like the rest.
    for (int i = 0; i < work.GetSize(); ++i)
        if (work.GetAt(i)->GetKind() == CurveKind::Line)
            MakePolylinePiece(*work.GetAt(i));
    work.JoinAtSharedEnds(false, kExactJoinTolerance);
    if (Aborted())
        return;
    // With a single contour wanted, finished simple contours leave at once; the negative tolerance
    // turns off the search for duplicates. With several wanted they stay, so that they are grouped
    // with the pieces touching them.
    if (!multiContour)
        work.MoveClosedContours(out, -1.0, true);
    work.AssembleGroups(out, work, kTightPartTolerance, false, multiContour);
    work.AssembleGroups(out, work, tol, true, multiContour);
}

// Splits the pieces into touching groups and tries each group with ever stronger means until one
// yields contours. It reads the work argument, not its own entities; the callers here pass the
// same collection as both.
void CQVKCurves::AssembleGroups(CQVKCurves& out, CQVKCurves& work, double tol, bool allowClosing, bool multiContour)
{
    if (work.GetSize() == 0)
        return;
    work.RemoveOverlaps(tol, 0);
    // Used-up pieces are struck out by id at the end, so ids must tell them apart; a repeated id
    // would take an unrelated piece along.
    work.RenumberIds();
    const int n = work.GetSize();
    // Touching pieces are found through a grid of their boxes; a group is
    // everything reachable from its first piece, in collection order.
    CBoxGrid<int> grid(GridCell(work, tol));
    std::vector<CRect2D> boxes(static_cast<std::size_t>(n));
    // Each piece lengthened by tol once, for the touching test of every pair.
    std::vector<std::unique_ptr<CCurve>> lengthened(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        lengthened[static_cast<std::size_t>(i)] = LengthenedPiece(*work.GetAt(i), tol);
        boxes[static_cast<std::size_t>(i)] = work.GetAt(i)->GetExtents();
        const CRect2D& b = boxes[static_cast<std::size_t>(i)];
        grid.Add(i, b.left, b.bottom, b.right, b.top);
    }
    std::vector<char> used(static_cast<std::size_t>(n), 0);
    std::set<int32_t> consumed;
    int first = 0;
    while (!Aborted()) {
        while (first < n && used[static_cast<std::size_t>(first)])
            ++first;
        if (first >= n)
            break;
        std::vector<int> members{first};
        used[static_cast<std::size_t>(first)] = 1;
        // The list grows while it is walked, hence the index: push_back may move the storage and
        // would break an iterator. Each newly found piece is later searched for neighbours of its
        // own.
        for (std::size_t k = 0; k < members.size(); ++k) {
            const CRect2D& b = boxes[static_cast<std::size_t>(members[k])];
            CCurve* m = work.GetAt(members[k]);
            const double reach = TouchReach(tol);
            for (int j : grid.Near(b.left - reach, b.bottom - reach, b.right + reach, b.top + reach)) {
                if (used[static_cast<std::size_t>(j)] ||
                    !PiecesTouch(*m, *work.GetAt(j), *lengthened[static_cast<std::size_t>(members[k])],
                                 *lengthened[static_cast<std::size_t>(j)], tol))
                    continue;
                // Marked as soon as it is found, so that a piece touching several members enters
                // the group once.
                used[static_cast<std::size_t>(j)] = 1;
                members.push_back(j);
            }
        }
        // Back to collection order, because joining and overlap removal choose by position and
        // would otherwise depend on the order of discovery.
        std::sort(members.begin(), members.end());
        CQVKCurves group;
        for (int j : members)
            group.InsertCurveCopy(work.GetAt(j), nullptr, CQVKCurves::kCurrentLayer);

        CQVKCurves result;
        bool handled = false;
        if (group.GetSize() == 1 && allowClosing)
            handled = group.OfferToCloseSingleContour(result, tol);
        // Each stage runs only if the one before reported failure. A stage may have added contours
        // and still report failure, as joining does when several are wanted and pieces are left
        // over; the next one then adds to the same result.
        if (!handled && !group.JoinIntoContours(result, tol, multiContour) &&
            !group.TraceFaces(result, tol, multiContour) && allowClosing && RasterStage()) {
            GetReporter().SetWaitCursor(false);
            RasterStage()(group, result);
            GetReporter().SetWaitCursor(true);
        }
        // A group without a result is not marked as used, so its pieces stay for the next pass. A
        // group with one is used up whole, including pieces that ended up in no contour.
        if (result.GetSize() > 0) {
            result.DropEnclosingContour(result, multiContour);
            for (int i = 0; i < result.GetSize(); ++i)
                out.InsertCurveCopy(result.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
            for (int j : members)
                consumed.insert(work.GetAt(j)->id);
        }
    }
    // Runs after a cancel too, so groups already delivered do not remain as loose pieces. Going
    // backwards keeps the lower indexes valid.
    for (int i = work.GetSize() - 1; i >= 0; --i)
        if (consumed.count(work.GetAt(i)->id))
            work.RemoveCurveAt(i);
}

// Joins pieces where exactly two ends meet. The ends are counted once, before any joining: a join
// uses up both ends at its point and leaves the counts elsewhere correct. Without allowReverse
// only an end meeting a start is joined, so directions are kept.
void CQVKCurves::JoinAtSharedEnds(bool allowReverse, double tol)
{
    if (GetSize() < 2)
        return;
    WaitUntilNotBusy();
    CPointList list;
    CEndTable table(list, tol);
    FillEndTable(*this, table);

    // Joined-away pieces leave holes until the end, so that indexes stay;
    // partners are found through a grid of the current end points.
    CPieceEnds ends(tol);
    const auto drop = [&](CCurve* c) { ends.Drop(c, m_curves, !m_entitiesNotOwned); };
    ends.PlaceAll(m_curves);
    // The first piece in collection order, other than L, with an end (0
    // start, 1 end) closer than tol to the point.
    const auto firstAt = [&](CCurve* l, const CPoint2D& p, int end) -> CCurve* {
        CCurve* best = nullptr;
        ends.ForEachNear(p.x, p.y, tol, [&](const CPieceEnds::Entry& e) {
            if (e.item != l && e.end == end && (!best || ends.PlaceOf(e.item) < ends.PlaceOf(best)))
                best = e.item;
        });
        return best;
    };

    std::optional<PartRunProgress> progress;
    const int n = GetSize();
    if (n > kProgressPieces)
        progress.emplace();
    // A piece joined in front of L takes L's course and L then becomes a copy
    // of it; while that goes on L is held as a chain and written once.
    CJoinChain chain;
    // Writes the held chain into its piece and enters the new ends in the grid. Until then the
    // piece's own path is out of date. Without an active chain it does nothing.
    const auto finish = [&](CCurve* l) {
        if (chain.Active()) {
            chain.Finish(*l);
            ends.Enter(l);
        }
    };
    int i = 0;
    while (i < n - 1 && !Aborted()) {
        if (progress && i % kProgressStep == 0)
            progress->Set(i, n);
        CCurve* l = m_curves[static_cast<std::size_t>(i)];
        CPoint2D s, e;
        // While a chain is held its ends are the true ones, as the piece still has its old path.
        if (chain.Active()) {
            s = chain.Start();
            e = chain.End();
        } else if (!l || !l->GetEndPoint(0, s) || !l->GetEndPoint(1, e)) {
            ++i;
            continue;
        }
        bool joined = false;
        // Two ends here are one of l and one of a partner. If both belong to l, it is closed and
        // the search, which skips l, finds no partner.
        if (table.At(s) == 2) {
            CCurve* p = allowReverse ? firstAt(l, s, 0) : nullptr;
            CCurve* pe = firstAt(l, s, 1);
            bool reverse = p != nullptr;
            // Of the two possible partners the one earlier in the collection wins. One found by
            // its start has to be turned round to lead into l.
            if (pe && (!p || ends.PlaceOf(pe) < ends.PlaceOf(p))) {
                p = pe;
                reverse = false;
            }
            if (p) {
                // The ends leave the grid before the path changes, or later searches would find l
                // at places it no longer reaches.
                ends.Leave(l);
                MakePolylinePiece(*p);
                if (reverse)
                    Reverse(*p);
                if (CJoinChain::CanLead(*p) && (chain.Active() || chain.Begin(*l))) {
                    chain.Prepend(*p);
                    drop(p);
                    joined = true;
                } else {
                    // Finishing a chain enters the ends again, so they have to be taken out a
                    // second time before the plain join.
                    finish(l);
                    ends.Leave(l);
                    // Here p is the leading piece and receives the whole course. Copying it back
                    // lets l keep its slot and its id, so the loop can go on from the same index.
                    if (AppendCurvePath(*p, *l)) {
                        const int32_t id = l->id;
                        l->Copy(*p);
                        l->id = id;
                        drop(p);
                        joined = true;
                    }
                    ends.Enter(l);
                }
            }
        }
        // The end read above still holds, since a join in front of l leaves its far end in place.
        if (table.At(e) == 2) {
            CCurve* q = firstAt(l, e, 0);
            bool reverse = false;
            if (allowReverse) {
                CCurve* qe = firstAt(l, e, 1);
                if (qe && (!q || ends.PlaceOf(qe) < ends.PlaceOf(q))) {
                    q = qe;
                    reverse = true;
                }
            }
            if (q) {
                ends.Leave(l);
                if (!chain.Active())
                    MakePolylinePiece(*l);
                MakePolylinePiece(*q);
                if (reverse)
                    Reverse(*q);
                if (chain.Active() && chain.Append(*q)) {
                    drop(q);
                    joined = true;
                } else {
                    finish(l);
                    ends.Leave(l);
                    if (AppendCurvePath(*l, *q)) {
                        drop(q);
                        joined = true;
                    }
                    ends.Enter(l);
                }
            }
        }
        // The index moves on only when neither end found a partner, so each piece grows as far as
        // it can first.
        if (!joined) {
            finish(l);
            ++i;
        }
    }
    // Only a cancel leaves the loop with a chain still held; without this the joined course would
    // be lost, as its pieces are already dropped.
    if (chain.Active())
        finish(m_curves[static_cast<std::size_t>(i)]);
    m_curves.erase(std::remove(m_curves.begin(), m_curves.end(), nullptr), m_curves.end());
}

// Removes pieces that run along another one and trims those that only share a stretch at their
// ends. Of two equal pieces the earlier one goes, because it is tested first.
void CQVKCurves::RemoveOverlaps(double tol, int type)
{
    const int n = GetSize();
    if (n < 2)
        return;
    CBoxGrid<int> grid(GridCell(*this, tol));
    for (int i = 0; i < n; ++i) {
        const CRect2D b = GetAt(i)->GetExtents();
        grid.Add(i, b.left, b.bottom, b.right, b.top);
    }
    std::vector<char> gone(static_cast<std::size_t>(n), 0);
    for (int d = 0; d < n; ++d) {
        if (gone[static_cast<std::size_t>(d)])
            continue;
        CCurve* dc = GetAt(d);
        CRect2D box = dc->GetExtents();
        // Both pieces may be off by the tolerance, so the search box is widened by twice that
        // amount.
        box.Inflate(2 * tol, 2 * tol);
        for (int f : grid.Near(box.left, box.bottom, box.right, box.top)) {
            // Each pair is handled once, from its earlier piece; later pieces already removed are
            // passed over.
            if (f <= d || gone[static_cast<std::size_t>(f)])
                continue;
            CCurve* fc = GetAt(f);
            if (!box.Overlaps(fc->GetExtents()))
                continue;
            if (LiesAlong(*dc, *fc, tol, type)) {
                gone[static_cast<std::size_t>(d)] = 1;
                break;
            }
            if (LiesAlong(*fc, *dc, tol, type))
                gone[static_cast<std::size_t>(f)] = 1;
            else
                TrimSharedEnd(*dc, *fc, tol, type);
        }
    }
    for (int i = n - 1; i >= 0; --i)
        if (gone[static_cast<std::size_t>(i)])
            RemoveCurveAt(i);
}

// Takes closed contours of at least the minimum area out of this collection and returns how many
// were new to out. A contour out already holds is removed here too but not counted. A negative
// tolerance skips that comparison, and simpleOnly leaves contours that are not simple behind.
int CQVKCurves::MoveClosedContours(CQVKCurves& out, double tol, bool simpleOnly)
{
    int count = 0;
    std::vector<CCurve*> keep;
    std::vector<CCurve*> taken;
    for (CCurve* c : m_curves) {
        PathObj* p = c->GetPath();
        const bool move = p && c->IsClosed() && CCurve::GetPathArea(p, true) >= kMinContourArea &&
                          (!simpleOnly || IsSimpleClosed(*c));
        (move ? taken : keep).push_back(c);
    }
    if (taken.empty())
        return 0;
    WaitUntilNotBusy();
    m_curves = std::move(keep);
    for (CCurve* c : taken) {
        if (tol < 0.0 || !out.ContainsSameContour(*c, tol)) {
            out.InsertCurveCopy(c, nullptr, CQVKCurves::kCurrentLayer);
            ++count;
        }
        // The out collection got a copy, so the original is deleted unless its entities belong to
        // someone else.
        if (!m_entitiesNotOwned)
            delete c;
    }
    return count;
}

bool CQVKCurves::ContainsSameContour(CCurve& entity, double tol)
{
    for (CCurve* c : m_curves)
        if (IsSameContour(*c, entity, tol))
            return true;
    return false;
}

// True means the group is settled and no other stage should try it, even if nothing was added: the
// piece was too small to close, or the user declined. False passes it on. With a tolerance of 0.5,
// a gap of 0.3 goes on to the other stages and a gap of 5 is dealt with here.
bool CQVKCurves::OfferToCloseSingleContour(CQVKCurves& out, double tol)
{
    if (GetSize() != 1)
        return false;
    CCurve* piece = GetAt(0);
    CPoint2D s, e;
    if (!piece->GetEndPoint(0, s) || !piece->GetEndPoint(1, e))
        return false;
    // Small gaps are the face stage's: both ends lengthened by tol cross.
    if (PointsCloser(s, e, tol))
        return false;
    // Closing is tried on a copy, since the preview has to show the piece still open and a refusal
    // must leave it unchanged.
    CCurve closed(-1);
    closed.Copy(*piece);
    if (!ClosePath(closed) || CCurve::GetPathArea(closed.GetPath(), true) < kMinClosableArea)
        return true;
    const int answer =
        Ask("Open contour", "The contour in the 2D Preview is opened.\nDo you want to force it to be closed?", *this);
    if (answer >= PictureAnswer::Yes && ClosePath(*piece))
        out.InsertCurveCopy(piece, nullptr, CQVKCurves::kCurrentLayer);
    return true;
}

// Joins a copy, so that the next stage still finds the pieces untouched. Four sides of a square
// plus one loose line count as success when one contour is wanted, but as failure when several
// are, although the square is already in out.
bool CQVKCurves::JoinIntoContours(CQVKCurves& out, double tol, bool multiContour)
{
    CQVKCurves copy;
    copy.CopyFrom(*this);
    copy.JoinCurves(tol, false);
    const int added = copy.MoveClosedContours(out, tol, true);
    return multiContour ? copy.GetSize() == 0 : added > 0;
}

// Cuts the pieces at their crossings, clears loose ends and reads contours off the faces that
// remain. Lengthening comes first, so that pieces stopping just short of each other cross and can
// be cut there.
bool CQVKCurves::TraceFaces(CQVKCurves& out, double tol, bool multiContour)
{
    CQVKCurves work;
    work.CopyFrom(*this);
    work.ExtendOpenEnds(tol, 0);
    work.BreakAtIntersections(3, false, false, 0, false, false, false);
    work.JoinAtSharedEnds(true, tol);
    work.RemoveDanglingEnds(tol);
    if (!multiContour) {
        // Joining again pays off because a removed loose end can turn a branch into a plain joint:
        // a point with three ends was passed over, and with two left it is joined.
        work.JoinAtSharedEnds(true, tol);
        if (work.MoveClosedContours(out, tol, true) > 0)
            return true;
    }
    CPointList seeds;
    bool stopAtFirst = true;
    if (multiContour) {
        // Two seeds per piece, so six pieces are enough to exceed ten seeds and bring up the
        // question. Yes empties the list and leads to the outer seeds below; No has every seed
        // searched. With ten seeds or fewer the first one that yields a contour ends the search.
        work.AddSideSeeds(seeds, kSideSeedDistance);
        if (seeds.GetSize() > kProgressSeeds) {
            const std::string message = "These lines create a very Dirty Geometry (still " +
                                        std::to_string(work.GetSize()) +
                                        " dirty curves).\nDo you see or want just a single Contour here? (Select "
                                        "No if you see and expect multiple contours)\n";
            if (Ask("Very Dirty Geometry", message, work) >= PictureAnswer::Yes)
                seeds.RemoveAll();
            else
                stopAtFirst = false;
        }
    }
    // Eight points around the box lie in the unbounded face, whose inner border is the outline of
    // the whole group. For a box from 0,0 to 100,50 the first two are -10,25 and -10,60.
    if (seeds.GetSize() == 0) {
        work.RecalcExtents(false);
        const CRect2D b = work.GetExtents(false);
        const double d = kOuterSeedDistance;
        const double cx = 0.5 * (b.left + b.right);
        const double cy = 0.5 * (b.bottom + b.top);
        for (const auto& [x, y] : {std::pair{b.left - d, cy},
                                   {b.left - d, b.top + d},
                                   {cx, b.top + d},
                                   {b.right + d, b.top + d},
                                   {b.right + d, cy},
                                   {b.right + d, b.bottom - d},
                                   {cx, b.bottom - d},
                                   {b.left - d, b.bottom - d}})
            seeds.AddPoint(x, y);
    }
    return work.ExtractFacesAtSeeds(seeds, out, tol, stopAtFirst);
}

// The ends are counted once, before anything is removed, so this is a single pass: a piece left
// loose by the removal of its neighbour stays. Pieces without readable ends stay as well.
void CQVKCurves::RemoveDanglingEnds(double tol)
{
    CPointList list;
    CEndTable table(list, tol);
    FillEndTable(*this, table);
    for (int i = GetSize() - 1; i >= 0; --i) {
        CPoint2D s, e;
        CCurve* c = GetAt(i);
        if (c->GetEndPoint(0, s) && c->GetEndPoint(1, e) && (table.At(s) == 1 || table.At(e) == 1))
            RemoveCurveAt(i);
    }
}

void CQVKCurves::AddSideSeeds(CPointList& points, double distance)
{
    for (CCurve* c : m_curves) {
        // The half-length point is read off a polyline course.
        CCurve piece(-1);
        piece.Copy(*c);
        MakePolylinePiece(piece);
        // A level segment from 0,0 to 10,0 has its middle at 5,0 and angle 0, which gives the
        // seeds 5,2 and 5,-2, one in each neighbouring face.
        const std::optional<PathPointAngle> m = PointAtDistance(piece, 0.5 * GetMeasure(piece));
        if (!m)
            continue;
        points.AddPoint(m->x + distance * std::cos(m->angle + M_PI / 2),
                        m->y + distance * std::sin(m->angle + M_PI / 2));
        points.AddPoint(m->x + distance * std::cos(m->angle - M_PI / 2),
                        m->y + distance * std::sin(m->angle - M_PI / 2));
    }
}

// Builds a planar graph of the pieces and collects the loops of the face around each seed. Returns
// true if at least one contour was new to out.
bool CQVKCurves::ExtractFacesAtSeeds(const CPointList& seeds, CQVKCurves& out, double tol, bool stopAtFirst)
{
    std::optional<PartRunProgress> progress;
    if (seeds.GetSize() > kProgressSeeds) {
        GetPartRunState().abort.Reset();
        progress.emplace();
    }
    std::unique_ptr<CEdgeGraph> graph = CreateEdgeGraph();
    if (!graph)
        return false;
    graph->SetCancelFlag(EscapeToken().Flag());
    bool approximated = false;
    // The build tolerance never falls below the exact joining tolerance, so a tolerance of 0
    // becomes 1e-7. Once the graph exists, every way out has to free it.
    if (!AddToEdgeGraph(*graph, approximated) ||
        graph->Build(tol > kExactJoinTolerance ? tol : kExactJoinTolerance) == EdgeGraphStatus::Cancelled) {
        FreeEdgeGraph(graph);
        return false;
    }
    int n = 0;
    for (int k = 0; k < seeds.GetSize() && (!stopAtFirst || n == 0); ++k) {
        if (progress)
            progress->Set(k, seeds.GetSize());
        if (EscapeToken().IsCancelled())
            break;
        const CPoint2D* seed = seeds.GetAt(k);
        std::optional<CEdgeGraphLoops> face = graph->ExtractLoops(seed->x, seed->y);
        // A seed without a face ends the whole search; contours found until then still count.
        if (!face)
            break;
        for (const CEdgeGraphLoop& loop : face->loops) {
            if (loop.empty())
                continue;
            CQVKCurves contour;
            CCurve* c = contour.AddNewCurve(nullptr);
            // The loop is rebuilt from its nodes: the start of the first half edge, then the end
            // of each one in turn.
            const CEdgeGraphNode* start = loop.front().FromNode();
            c->BeginPolyline(start->x, start->y);
            for (const CEdgeGraphHalfEdge& h : loop)
                c->AddPoint(h.ToNode()->x, h.ToNode()->y);
            c->InvalidateCache();
            // The graph holds curves as chords: arcs are fitted back and
            // collinear vertices merged before the contour is taken.
            contour.CleanClosedContours();
            // Seeds in the same face yield the same loops again. The comparison with out adds each
            // contour once and counts only new ones, so a repeat does not trigger stopAtFirst.
            n += contour.MoveClosedContours(out, tol, true);
        }
    }
    FreeEdgeGraph(graph);
    return n > 0;
}

// Drops the first contour after sorting by area if its box matches the box of the whole result, as
// it then frames the others. With ask set the user may keep it; otherwise it goes without a
// question.
void CQVKCurves::DropEnclosingContour(CQVKCurves& result, bool ask)
{
    if (result.GetSize() < 2)
        return;
    result.SortClosedByArea(false);
    CCurve* frame = result.GetAt(0);
    const CRect2D fb = frame->GetExtents();
    const CRect2D all = result.GetRangeExtents(0, -1);
    // All four sides must agree. If the first contour spans 0 to 100 and another beside it reaches
    // 150, the right sides differ by 50 and nothing is dropped.
    if (std::fabs(fb.left - all.left) > kFrameBoxTolerance || std::fabs(fb.right - all.right) > kFrameBoxTolerance ||
        std::fabs(fb.top - all.top) > kFrameBoxTolerance || std::fabs(fb.bottom - all.bottom) > kFrameBoxTolerance)
        return;
    if (ask) {
        CQVKCurves preview;
        preview.CopyFrom(result);
        CCurve* shown = preview.GetAt(0);
        // Only the preview copy is moved and coloured. A frame 100 wide shifts by 120 to the left,
        // which leaves a gap of 20 beside the others.
        shown->MoveCurve(-(fb.Width() + kFrameShift), 0.0);
        shown->SetColor(kRed);
        shown->CutAttributes().penWidth = kWidePen;
        const std::string message = "I found " + std::to_string(result.GetSize()) +
                                    " Contours, and the one showed in Red at the left side is the sum of the "
                                    "others.\nDo you want to keep this Red contour as well?";
        if (Ask("Full Contour", message, preview) >= PictureAnswer::Yes)
            return;
    }
    result.RemoveCurveAt(0);
}
