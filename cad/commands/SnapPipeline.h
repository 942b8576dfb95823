#pragma once
// The cursor snapping of one CAD view. Every pointer position passes through
// Snap on its way to the steps: object snap, the background image's pixels,
// grid, tracking guides, polar, parallel, ortho, radial and grip snapping, in
// that fixed order. The pipeline keeps what the last pass found (for the
// tooltip and the painting), the tracking guides the clicks lay down, the
// deferred perpendicular or tangent snap of the last click and the parallel
// snap's guide line; the timer's object snap search feeds it candidates.
//
// It reads the window through ICadViewHost, the snap modes from ViewSwitches,
// and what it needs of the running step through SnapPort, so it runs with no
// engine behind it.

#include "cad/commands/PointerInput.h"
#include "core/geometry/CPoint2D.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/SmartGuides.h"

#include <cstdint>
#include <optional>
#include <string>

class COpzioni;
class ICadViewHost;
class ViewSwitches;
class CSelectedGripArray;
struct CGripHitArrays;

// What a snapping pass reads of the running step.
struct SnapStep {
    bool pointExpected = false;  // the step takes a point
    bool pointGiven = false;     // a point of the step was given already
    SelectionState selectionState = SelectionState::Selecting;
    int32_t commandId = 0;
    int32_t step = 0;
    bool lineDrawing = false;             // the step draws a line from the last point
    CPoint2D lastPoint;                   // where relative snapping counts from
    CPoint2D pickedPoint;                 // the step's picked point (next-point guides)
    CPoint2D cursorPoint;                 // the cursor the search looks around
    CPoint2D lastClicked;                 // the last point clicked or typed
    int16_t bandKind = CurveKind::Empty;  // the kind of the step's rubber band
    // The direction of the last segment given, which relative polar snap counts from (radians).
    double lastSegmentDirection = 0.0;
};

// What the pipeline asks of the view it snaps for.
class SnapPort {
public:
    virtual ~SnapPort() = default;
    virtual SnapStep CurrentStep() const = 0;
    virtual const COpzioni& SnapOptions() const = 0;
    virtual CQVKCurves* SnapCurves() const = 0;
    virtual double SnapPickDistance() const = 0;
    // The pick box, in pixels, whose double is the capture distance of the
    // polar, parallel, radial and guide snaps.
    virtual int32_t CaptureBoxPixels() const = 0;
    // The vertices the cursor snaps onto while a stretch selects or vertices
    // are picked one by one; null otherwise.
    virtual const CSelectedGripArray* VertexTargets() const = 0;
    // The step's rubber band when it has a path (the search snaps along it).
    virtual CCurve* SearchBand() = 0;
    // The search found candidates: the last pointer move runs again.
    virtual void CandidatesFound() = 0;
};

class SnapPipeline {
public:
    // guides: the view's collection that shows the polar, ortho and radial rays.
    SnapPipeline(ICadViewHost& host, const ViewSwitches& switches, SnapPort& port, CQVKCurves& guides);
    SnapPipeline(const SnapPipeline&) = delete;
    SnapPipeline& operator=(const SnapPipeline&) = delete;

    // A raw world point to the snapped one (click: a left release, which
    // takes the object snap candidate and may defer its perpendicular or tangent).
    CPoint2D Snap(const CPoint2D& raw, bool click);
    // The timer's object snap search around the cursor: false when the step
    // takes no point or no snap kind is on (the candidates are dropped).
    bool Search();

    // Distances in drawing units through the view's mapping.
    double PixelsToWorld(double pixels) const;
    double CaptureDistance() const;

    // --- tracking guides ---
    void AddFirstPointGuides(const CPoint2D& point, bool clearFirst);
    void Add45Guides(const CPoint2D& point, bool clearFirst);
    // Along and across the segment from the step's picked point, and the axes.
    void AddNextPointGuides(const CPoint2D& point, bool clearFirst);
    // Along and across every drawn entity through point.
    void AddEntityGuides(const CPoint2D& point, bool clearFirst);
    void AddPolylineEndGuides(CCurve& entity, bool clearFirst);
    // Through the grips the press hit.
    void AddGripGuides(const CGripHitArrays& hits, bool clearFirst);
    void ClearTrackingGuides();
    // Onto the nearest guide within capture, or the meeting point of two: 1 when it moved.
    int SnapToTrackingGuides(CPoint2D& point);
    const CPickedEntityArray& TrackingGuides() const { return m_trackingGuides; }
    // The label of the guide (or guide pair) that last held the cursor.
    const std::string& GuideText() const { return m_guideText; }

    // A point's marker, a diamond with a cross of the size in pixels.
    void AddSnapMarker(CQVKCurves& collection, const CPoint2D& point, int sizePixels) const;

    // --- what the last pass found ---
    const SnapOutcome& Outcome() const { return m_outcome; }
    // A press starts afresh: no grip holds, no deferred snap waits.
    void ForgetPress();

    // --- the deferred perpendicular or tangent snap of the last click ---
    int32_t DeferredKind() const { return m_deferredKind; }
    // The base that the deferred snap gives for the cursor: the foot or
    // tangent point on its entity nearest the place the click snapped to.
    std::optional<CPoint2D> DeferredBase(const CPoint2D& cursor) const;

    // --- the parallel snap's guide line from the last point ---
    void UpdateParallelGuide(const CPoint2D& from);
    const CCurve& ParallelGuide() const { return m_parallelGuide; }
    CCurve& ParallelGuide() { return m_parallelGuide; }
    void ClearParallelGuide() { m_parallelGuide.Clear(false, false); }

private:
    void SnapRelative(CPoint2D& world, const SnapStep& s, bool objectSnapped);
    void SnapToGrips(CPoint2D& world, bool objectSnapped);

    ICadViewHost& m_host;
    const ViewSwitches& m_switches;
    SnapPort& m_port;
    CQVKCurves& m_guides;

    SnapOutcome m_outcome;
    CPickedEntityArray m_trackingGuides;
    std::string m_guideText;
    CCurve m_parallelGuide;
    int32_t m_deferredKind = 0;
    CPoint2D m_deferredPoint;
    int32_t m_deferredEntity = 0;
};
