#pragma once
// The tapered outlines of a slice: the contours of its bottom face are paired
// with those of its top face (the section of the slice above), each pair
// starts at matching points and gets matching synchro points, and each pair
// becomes one tapered part cut from a sheet of the slice's thickness. Sets of
// contours that cannot be paired without doubt (one contour holding the
// centroids of two of the other face) fall back to a single united outline
// used as both faces.
//
// Lengths are millimetres, angles radians.

#include "core/geometry/CPoint2D.h"

#include <optional>
#include <utility>
#include <vector>

class CCurve;
class CQVKCurves;
class CTaperedPart;

// Corner angles tried in turn until both contours show as many corners.
inline constexpr double kCornerAngles[] = {1.3962634015954636, 0.9599310885968813, 0.6108652381980153,
                                           0.4363323129985824};  // 80, 55, 35, 25 degrees
// Offsets below this are no offset (plain corners are searched then).
inline constexpr double kTaperedMinimumOffsetMM = 0.1;
// Synchro points nearer than this to the next one are dropped in pairs.
inline constexpr double kSynchroMinimumSpacingMM = 5.0;
// A synchro point this near (|dx| + |dy|) its side's start is not set.
inline constexpr double kSynchroStartClearanceMM = 1.0;
// The tapering angle is never limited below this (10 degrees).
inline constexpr double kMinimumTaperingLimit = 0.17453292519943295;
// Short segments merged before an offset, for the corner-based synchro types.
inline constexpr double kShortSegmentMM = 3.0;
inline constexpr int kTaperedTopFillColor = 3;
inline constexpr int kTaperedBottomFillColor = 4;

enum class SynchroType { None = 0, Smart = 1, SharpPoints = 2, Faces = 3 };

struct TaperedSettings {
    double offsetMM = 1.0;  // the slice's local offset
    SynchroType synchroType = SynchroType::Smart;
    int limitTaperingAngle = 0;
    double maxTaperingAngle = 0.7853981633974483;
    int forceToUntapered = 0;
    double thickness = 10.0;
};

// Whether contours come out of an offset: corners are then judged at
// straight-arc junctions as well.
enum class ContourOrigin { Plain, Offset };

// Points where the contour turns by at least the angle (and at most a full
// turn less it), in path order.
std::vector<CPoint2D> CollectCorners(CCurve& c, double angle, ContourOrigin origin);
// The corner lists of both contours at the first of kCornerAngles where both
// are non-empty and of equal size; the lists of the last attempt otherwise.
// True on success.
bool FindCornerPairs(CCurve& c0, CCurve& c1, ContourOrigin origin, std::vector<CPoint2D>& p0,
                     std::vector<CPoint2D>& p1);
// The closest pair of points, the first of equals (a outer, b inner).
std::optional<std::pair<CPoint2D, CPoint2D>> FindClosestPointPair(const std::vector<CPoint2D>& a,
                                                                  const std::vector<CPoint2D>& b);
// Both contours counter-clockwise.
void MakeCounterClockwise(CCurve& a, CCurve& b);
// Restarts both contours at matching points: near corners when there are
// some, else at the closest vertices (densified when those are far apart).
void AlignStartPointPair(CCurve& a, CCurve& b, ContourOrigin origin);

// Pairs the contours of two lists by their centroids into outA and outB
// (partners at equal indexes). With pairAlone a contour without a partner is
// paired with itself. A contour holding the centroids of two contours of the
// other list makes the pairing doubtful: the lists are then merged into
// united and both outputs are copies of it. Answers whether that happened.
bool MatchContours(CQVKCurves& a, CQVKCurves& b, CQVKCurves& outA, CQVKCurves& outB, bool pairAlone,
                   CQVKCurves& united);
// Pairs the islands of two regions in place (unpaired islands dropped); false
// when the island pairing was doubtful (the regions are then left as they were).
bool MatchIslands(CCurve& a, CCurve& b);

// Where the sides of the pair meet on the same parameter order and at least
// the minimum spacing apart; the others are dropped from both lists.
void CleanSynchroPointPair(CCurve& a, CCurve& b);
// The outline pair and each island pair (when the counts match).
void CleanSynchroPoints(CTaperedPart& part);
// Synchro points on a contour pair by the type; answers whether the part's
// automatic synchro points were set instead.
bool MakeSynchroPoints(CTaperedPart& part, CCurve& c0, CCurve& c1, SynchroType type, ContourOrigin origin);
// Moves points of the pair so that no wire leans more than the angle over the
// thickness; answers which sides changed (bit 0 side0, bit 1 side1).
int LimitTaperingAngleOfPair(CCurve& side0, CCurve& side1, double maxAngle, double thickness);

// Drops the short segments between two long ones (longer than twice the
// length) from the outline and each island of an all-straight contour: the
// long one before runs on to the short one's end.
void MergeShortSegments(CCurve& entity, double length);

// The face contours of a slice, offset when the slice asks for it (after
// their short segments were merged, for the corner-based synchro types).
void OffsetFaceContours(CQVKCurves& face, const TaperedSettings& settings, CQVKCurves& out);

// The tapered outlines of a slice: bottom and top lists paired (or one united
// outline for both when forced or doubtful). Answers the united flag.
bool BuildTaperedOutlines(CQVKCurves& bottomFace, CQVKCurves& topFace, const TaperedSettings& settings,
                          CQVKCurves& united, CQVKCurves& taperedBottom, CQVKCurves& taperedTop);
// Restarts every pair (and island pair) at matching points.
void AlignStartPoints(CQVKCurves& taperedBottom, CQVKCurves& taperedTop, const TaperedSettings& settings);
// The part of one pair: bottom as its first side, top as its second, with
// synchro points by the settings and the tapering limit applied; a side that
// the limit moved is copied back over its outline.
void MakeTaperedPart(CTaperedPart& part, CCurve& bottom, CCurve& top, const TaperedSettings& settings);
