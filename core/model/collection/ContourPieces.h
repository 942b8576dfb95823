#pragma once
// Tests and edits of single open or closed pieces that the contour assembly,
// the join and the clean-up share: touching, lying along, shared end
// stretches, the same contour twice, closing and appending.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/path/base/PathObj.h"

#include <deque>
#include <memory>
#include <optional>

class CCurve;
class CQVKCurves;

// Lines and arcs become polylines (kind 6) with the same course; polylines
// stay. False for other kinds or without a path.
bool MakePolylinePiece(CCurve& c);
// Every segment of the path is straight (lines too).
bool HasOnlyStraightSegments(CCurve& c);
// Appends the closing vertex at the start point; lines and arcs become
// polylines first. False when the piece has no ends or is already closed.
bool ClosePath(CCurve& c);
// Appends the source's course (from its start) to the end of the target,
// which becomes a polyline. False when either has no usable path.
bool AppendCurvePath(CCurve& target, CCurve& source);
// How far beyond a piece's box another piece may lie and still touch it.
double TouchReach(double tol);
// An end of one lies within tol of an end of the other, or they meet once
// both are lengthened by tol at their ends (only pieces whose boxes come
// within TouchReach of each other are tested).
bool PiecesTouch(CCurve& a, CCurve& b, double tol);
// The same with the lengthened copies made beforehand (LengthenedPiece), for
// callers that test each piece against many others.
bool PiecesTouch(CCurve& a, CCurve& b, CCurve& aLong, CCurve& bLong, double tol);
// A copy of the piece lengthened by tol at its open ends; closed pieces stay
// as they are.
std::unique_ptr<CCurve> LengthenedPiece(CCurve& c, double tol);
// An end of c lies within tol of an end of a piece of the group, or c crosses
// a piece once both are lengthened by tol at their ends.
bool TouchesAny(CCurve& c, CQVKCurves& group, double tol);
// The type of LiesAlong that compares positions only.
inline constexpr int kAlongEndsOnly = 2;
// Both ends of d and the point halfway along it lie within tol of f; unless
// type is kAlongEndsOnly, d's direction at each end also runs within 0.1
// radians (either way round) of f's direction at the nearest point.
bool LiesAlong(CCurve& d, CCurve& f, double tol, int type);
// When an end of d lies on f (within 1.01 tol + 1e-7), cuts from d the
// longest stretch from that end that runs along f, up to the foot of an end
// of f or to a vertex of d; d becomes a polyline. True when d was cut.
bool TrimSharedEnd(CCurve& d, CCurve& f, double tol, int type);
// Two closed pieces that run over the same course within tol (either way
// round, from any start): boxes within tol, lengths and areas within 5 tol,
// every vertex of each within tol of the other.
bool IsSameContour(CCurve& a, CCurve& b, double tol);
// Strict end distance tests of the assembly: closer than tol.
bool PointsCloser(const CPoint2D& a, const CPoint2D& b, double tol);
// Appends the partner's course to the end of the target (a polyline): a line
// partner adds its far end, an arc or polyline its segments. reverseTarget
// turns the target round first, reversePartner the partner.
void JoinCurvePair(CCurve& target, CCurve& partner, bool reverseTarget, bool reversePartner);

// A polyline that a join walk grows at both ends. Joining a piece in front of
// a long chain through AppendCurvePath copies the whole chain each time (the
// piece takes the chain, the chain then takes the piece's place); here the
// vertices sit in a deque, so a join at either end costs the length of the
// piece joined. Finish writes the chain into the entity exactly as the joins
// one by one would have left it: vertices, box, path range and the attributes
// of the last piece joined in front.
class CJoinChain {
public:
    // Whether p can be joined in front without copying the chain: a polyline
    // of one block of at least two vertices.
    static bool CanLead(CCurve& p);
    bool Active() const { return !m_vertices.empty(); }
    // Starts a chain from c's course (a polyline path of at least two
    // vertices); false, nothing started, otherwise.
    bool Begin(CCurve& c);
    CPoint2D Start() const { return CPoint2D(m_vertices.front().x, m_vertices.front().y); }
    CPoint2D End() const { return CPoint2D(m_vertices.back().x, m_vertices.back().y); }
    // The chain becomes p followed by the chain (p as CanLead allows), and
    // takes p's attributes; p itself is left as it is.
    void Prepend(CCurve& p);
    // The chain goes on with q's course; false, nothing changed, when q is no
    // polyline of at least two vertices.
    bool Append(CCurve& q);
    // Writes the chain into c (the entity it was begun from) and ends it.
    void Finish(CCurve& c);

private:
    std::deque<PathVertex> m_vertices;
    // The box the joins give the path; it keeps what they kept.
    PathBox m_box{};
    // The box of the segments other than the first and the last: those never
    // change again, while the ends may still move to meet a partner.
    std::optional<PathBox> m_inner;
    std::unique_ptr<CCurve> m_lead;
    bool m_appendedAfterLead = false;
};
