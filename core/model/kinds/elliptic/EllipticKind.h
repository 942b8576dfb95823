#pragma once
// What the ellipse and the elliptical arc answer alike, from the ellipse their
// records keep: EllipticKind.cpp holds those answers. Each kind's own answers
// live in its folder (kinds/ellipse, kinds/ellipticalarc).

#include "core/model/entities/KindOps.h"

struct EllipseValues;

// The ellipse and the elliptical arc: a path drawn on one ellipse that the
// entity's record keeps. They answer alike for grips, snaps, drawing and
// trimming; each answers its own transforms and names its record.
class CEllipticKindOps : public CKindOps {
public:
    using CKindOps::CKindOps;

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;

    // --- geometry queries and edits
    std::optional<CPoint2D> PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                              double fy) const override;
    std::optional<CPoint2D> CenterPoint(CCurve& c, int segment) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    double Area(CCurve& c) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;
    int TrimAt(CCurve& c, double x, double y, const PathParam& position, bool start) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<PathBox> GeometryBox(CCurve& c) const override;
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;

protected:
    // The ellipse values of the entity's record; none when it has no record
    // of the kind.
    virtual EllipseValues* EllipseRecord(CCurve& c) const = 0;
};
