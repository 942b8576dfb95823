#pragma once
// Synchro points of contours: the places of the two profiles of a tapered
// part that the wire must reach at the same moment. An entity keeps its own
// list; a region keeps one for its outline (its own) and one in each island.
// Here they are placed by click or at corners, kept on their contour after
// edits, turned round with it, carried onto an offset contour, and stored
// with the entity's record.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CSegment.h"
#include "core/geometry/CSynchroPoint.h"

#include <optional>
#include <vector>

class CCurve;
class CMemFile;

// No synchro point within this of a contour's start or end, no new start
// within this of a synchro point (path-position units).
inline constexpr double kSynchroMinGap = 0.001;
// An offset corner arc whose centre lies this near the source vertex takes
// the vertex's synchro point (drawing units).
inline constexpr double kSynchroCornerCentreReach = 0.1;

inline constexpr const char* kSynchroTooNearStart = "The selected Synchro Point is too near to the starting point!";
inline constexpr const char* kStartTooNearSynchro = "The new Starting Point is too near to an existing Synchro Point!";

// The entity record, then its own synchro list and that of each island.
bool WriteWithSynchro(const CCurve& c, CMemFile& file);
// The same back; false on a short or damaged record, the entity unchanged.
bool ReadWithSynchro(CCurve& c, CMemFile& file);

// A place on a contour: -1 the outline, k island k.
struct ContourPoint {
    CPoint2D point;
    int contour = -1;
    double position = 0.0;
};
// The nearest point of the outline and, for a region, of its islands (an
// island wins only when strictly nearer).
std::optional<ContourPoint> FindNearestContourPoint(CCurve& c, double x, double y, double tol);
// The synchro list of a contour (-1 the outline); null for a missing island.
std::vector<CSynchroPoint>* ContourSynchroList(CCurve& c, int contour);
// The entity of a contour (-1 the entity itself).
CCurve* ContourEntity(CCurve& c, int contour);

// A synchro point at the nearest contour point; false when none is found or
// when it is too near the start or the end (with a message).
bool AddSynchroPoint(CCurve& c, double x, double y, double tol, bool sort);
// Moves the start of a closed contour to the nearest point of the click and
// carries the synchro points along; refused (with a message) when a synchro
// point lies too near the new start.
bool MoveStartPointByClick(CCurve& c, double x, double y, double tol);
// Coordinates again from the stored positions, on every contour.
bool UpdateSynchroPoints(CCurve& c);
// Positions again from the coordinates, sorted, on every contour.
bool RelocateSynchroPoints(CCurve& c);
// After the contour was reversed: the list in reverse order, then relocated.
void ReverseSynchroPoints(CCurve& c);
void ClearSynchroPoints(CCurve& c);
// The path position of the contour's end: its segment count.
double GetEndPosition(CCurve& c);

struct CornerCounts {
    int corners = 0;
    int arcChanges = 0;
    int segments = 0;
};
// Junctions of consecutive segments (not the closing one of a closed contour).
CornerCounts CountCorners(CCurve& c, double angleTol);
bool IsCorner(const CSegment& a, const CSegment& b, double angleTol);
bool IsArcLineChange(const CSegment& a, const CSegment& b);
enum class CornerSynchroType { CornerOrArcChange = 0, Corner = 1, ArcChange = 2, Every = 3 };
// The entity's own list becomes points at the junctions of the type.
void AddSynchroAtCorners(CCurve& c, CornerSynchroType type, double angleTol);

// The target becomes the region offset of this contour (with islands) by the
// distance, its start and synchro points carried over.
bool OffsetWithSynchro(CCurve& c, CCurve& target, double distance);
bool OffsetKeepingStart(CCurve& c, CCurve& target, double distance);
// The target's synchro points become this entity's carried onto it.
bool TransferSynchroPoints(CCurve& c, CCurve& target, double tol);
// Carries one synchro point onto the entity and appends it to its list.
bool MapSynchroPoint(CCurve& e, const CSynchroPoint& source, double tol);
struct PathPlace {
    double position = 0.0;
    CPoint2D point;
};
// The point's place on the entity's path, or the nearest point of it.
std::optional<PathPlace> ProjectOrNearest(CCurve& c, const CPoint2D& point, double tol);
