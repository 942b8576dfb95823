#pragma once
// Pieces the three grip families share between their files.

#include "core/model/entities/CCurve.h"

#include <string>

// The arc's midpoint as the drag store keeps it: the stored one when the
// slot's flag is set, else `fresh`, which is then stored for the rest of the
// drag. Without a store (or a slot at the cursor) `fresh` itself.
CPoint2D StoredMidpoint(CVisitTracker* store, bool firstSlot, const CPoint2D& fresh);

// A vertex move of a polyline path's vertex list: vertex i goes to p, an arc
// on either side is bent again through its midpoint from the store. The arc
// before the vertex is only looked at when arcBefore is set.
void MoveVertexInList(std::vector<PathVertex>& v, std::size_t i, double px, double py, CVisitTracker* store,
                      bool arcBefore);

// A segment move of a polyline path's vertex list: an arc segment is bent
// through P, a straight one moves by d with its arc neighbours re-fitted
// through their midpoints from the store.
void MoveSegmentInList(std::vector<PathVertex>& v, std::size_t i, double px, double py, double dx, double dy,
                       CVisitTracker* store);

// Puts the entity back as the copy holds it; id, selection and erase state
// stay as the entity has them.
void RestoreFromCopy(CCurve& c, const CCurve& copy);

// " - Arc: radius = %.2f, angle = %.2f°, chord %.2f, length %.2f".
std::string ArcStatusText(double radius, double sweepDegrees, double chord, double length);

// Gives the guide a line from a to b (nothing without a guide).
void SetGuideLine(CCurve* guide, const CPoint2D& a, const CPoint2D& b);
void SetOutputPoint(CPoint2D* out, const CPoint2D& p);

// --- the second family's handles (CCurveSecondaryGrips.cpp) ---------------------------------------
void AppendArcHandles(CCurve& c, CPointList& list);
void AppendCircleCentreHandle(CCurve& c, CPointList& list);
void AppendEllipseHandles(CCurve& c, CPointList& list);
void AppendPointLabelHandle(CCurve& c, CPointList& list, CDrawContext* context);
void AppendSmartShapeHandles(CCurve& c, CPointList& list);
void AppendSplineTangentHandles(CCurve& c, CPointList& list);
void MoveArcHandle(CCurve& c, CCurve& copy, const CPoint2D& p, int index, double dx, double dy,
                   const GripMoveOutputs& outputs);
void MoveCircleCentre(CCurve& c, CCurve& copy, const CPoint2D& p, int index);
void MoveEllipseHandle(CCurve& c, const CCurve& copy, const CPoint2D& p, int index, const GripMoveOutputs& out);
void MoveMultilineTextSegment(CCurve& c, const CPoint2D& p, int index, double dx, double dy, CVisitTracker* store);
void MovePointLabel(CCurve& c, const CPoint2D& p, const GripMoveOutputs& out);
void MovePolylineSegment(CCurve& c, double px, double py, int index, double dx, double dy, CVisitTracker* store);
void MoveSmartShapeHandle(CCurve& c, const CPoint2D& p, int index, double dx, double dy);
void MoveSplineTangent(CCurve& c, int index, double dx, double dy, const GripMoveOutputs& out);
