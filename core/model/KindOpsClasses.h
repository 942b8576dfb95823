/*
 * Declares one class without data per entity kind, each overriding the operations it answers
 * itself. The registry in KindOps.cpp makes one object of each, and a call through GetKindOps
 * reaches the override, or the CKindOps body where the class has none. An override replaces the
 * inherited work entirely, so a Mirror, Rotate or Scale written here must see to the main path
 * that the default would have mapped. A missing override still compiles and quietly gives the
 * default, so what a class leaves out matters as much as what it lists. A new class has no effect
 * until it is registered.
 */
#pragma once
// The operations object of each entity kind. Only declarations live here: a
// kind's answer to one operation is defined beside that operation's other
// answers (CCurveTransform.cpp holds how each kind mirrors), and the kinds whose
// records live with their own code define the rest beside their records.

#include "core/model/KindOps.h"

// Mirror, Rotate and Scale are inherited and work by mapping the main path. Transform and ScaleXY
// are answered here because the base versions leave the entity unchanged.
class CLineKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    // Straight lines stay straight under separate factors: scaled by 2 and 1 about the origin, the
    // line from (1, 1) to (3, 2) is the one from (2, 1) to (6, 2).
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Answers all the transforms itself but inherits MoveRecord, so a plain translation does not come
// through this class.
class CConstructionLineKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    // Unequal factors change the direction as well as the position: direction (1, 1) scaled by 2
    // and 1 becomes (2, 1), so the slope drops from 1 to 1/2.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Overrides the same operations as CConstructionLineKindOps, but the sense of the direction counts
// here. Mirrored in the y axis, a ray from the origin towards (1, 0) points towards (-1, 0), while
// an endless line along x would look the same as before.
class CRayKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Relies on the base for Mirror, Rotate and Scale, so the mapping of the main path has to get the
// direction of travel right: a mirror turns a sweep of +90 degrees into -90.
class CArcKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    // An arc stays circular only when both factors have the same size. With 2 and 1 it becomes
    // part of an ellipse, which is a case for a replacement entity in target.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Unlike CArcKindOps, this class has its own Mirror, Rotate and Scale. A change to the base
// versions therefore reaches arcs, but not circles unless these overrides call the base.
class CCircleKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    // A radius of 3 scaled by 2 and 1 gives half axes of 6 and 3, which one radius cannot
    // describe.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// ScaleXY is the one operation answered here. Transform is left out because polylines are mapped
// before the kind is asked, so this class is not the place to change how an affine map treats
// them.
class CPolylineKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// MoveRecord shifts the points held in the record after the paths have moved. With dx = 5, a path
// point at 10 is already at 15 and a record point still at 10; shifting the path again would put
// it at 20, away from the record.
class CSplineKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Has no MoveRecord, unlike CSplineKindOps, so a translation gets the inherited answer. A position
// added to the ellipse's record would need an override here to follow the path.
class CEllipseKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    // The longer axis can change places. Half axes of 2 along y and 1 along x, scaled by 3 in x
    // and 1 in y, become 2 along y and 3 along x. When the axes are not parallel to x and y,
    // unequal factors also turn them.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Covers the same operations as CEllipseKindOps, but each of them also has to carry the two ends
// of the arc, not just the axes.
class CEllipticalArcKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    // A mirror reverses the travel from start to end: mirrored in the x axis, an arc running from
    // 0 to 90 degrees runs from 0 to -90.
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    // End angles measured at the centre do not survive unequal factors: a direction of 60 degrees
    // scaled by 2 and 1 becomes about 40.9 degrees.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Shifts its record along with the path, and answers Transform because the base version would
// leave the point where it was. Mirror, Rotate and Scale come from the base.
class CPointKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;

    // --- geometry queries and edits
};

// Transform is asked only of a shape that keeps its axes, since one that loses them has been
// mapped as a polyline by then. The override can count on that and need not cover the other case.
class CSmartShapeKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    // The detour through a polyline belongs to the contract of Transform. ScaleXY carries no such
    // promise, so unequal factors have to be dealt with here.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Besides the transforms, this is the one class here that answers the hatch style pair and
// DrawUnderlay. Its record has points of its own to shift, hence MoveRecord.
class CRegionKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    // The base also returns -1 for other kinds, so -1 alone does not tell a region without a hatch
    // from an entity that is not a region.
    int HatchStyle(const CCurve& c) const override;
    // The base version does nothing, so a caller may set a hatch style across mixed kinds without
    // checking each one first.
    void SetHatchStyle(CCurve& c, int index) const override;
    // Has to run before the outline is drawn; painted afterwards, the fill would cover it.
    void DrawUnderlay(CCurve& c, CDrawContext& dc) const override;

    // --- geometry queries and edits
};

// Does not override AppliesTextStyle, so this kind answers false to it, and ApplyTextStyle called
// on it does nothing. A style change for such a text cannot go through this object.
class CTextKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    // The direction of the text matters. Along x, factors of 2 and 1 double the width and keep the
    // height; at 45 degrees the same factors also slant the letters.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Answers the same transforms as CTextKindOps but has no MoveRecord, so translation takes the
// inherited answer.
class CMultilineTextKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Overrides the same six operations as CTextKindOps, including MoveRecord, so its record is
// shifted separately once the path has moved.
class CTextPictureKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// The picture's placement has to stay in step with the path, so each transform and the translation
// are answered here.
class CRasterImageKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    // No rotation gives the same result as a mirror, so an angle alone cannot record it; the
    // picture has to be flipped as well.
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    // An upright 4 by 4 image scaled by 2 and 1 is 8 by 4. Turned by 45 degrees first, it becomes
    // a rhombus with corners that are no longer square, which a width, a height and an angle
    // cannot describe.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Overrides the same sixteen operations as the four other dimension classes that follow, so a
// changed rule for one of them has to be carried through all five. The notes on grips, text style
// and association here hold for those classes too.
class CLinearDimKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    // Adds to a list that may already hold entries, so those must be left in place.
    void AppendRecordGrips(CCurve& c, CPointList& list) const override;
    // The index has to mean the same grip as in AppendRecordGrips; reordering one without the
    // other would move the wrong point.
    void MoveRecordGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& outputs,
                        CVisitTracker* store) const override;
    // Fills a list that belongs to the entity, not one passed in. It arrives empty, so there is
    // nothing to clear first.
    void FillRecordSecondaryGrips(CCurve& c, CDrawContext* context) const override;
    // The counterpart of FillRecordSecondaryGrips: index counts in the second family, so it must
    // not be mixed up with an index of the first.
    void MoveRecordSecondaryGrip(CCurve& c, double x, double y, int index, CDrawContext* context,
                                 const GripMoveOutputs& outputs, CVisitTracker* store) const override;
    const CTextStyle* CarriedTextStyle(const CCurve& c) const override;
    // Goes together with ApplyTextStyle. Overriding this one alone would announce a style change
    // that the empty base version never makes.
    bool AppliesTextStyle() const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;
    // The result reports whether the dimension changed, so it should be true only after a real
    // rebuild; the base answers false.
    bool UpdateAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    void RebindAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;

    // --- geometry queries and edits
};

// Repeats the operations of CLinearDimKindOps for a dimension that measures along an arc.
class CArcLengthDimKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    // The measured length grows with the factor: radius 3 with a quarter turn is about 4.71 long,
    // and about 9.42 after scaling by 2.
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    // Under unequal factors the measured arc stops being circular, so radius times sweep no longer
    // gives its length.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void AppendRecordGrips(CCurve& c, CPointList& list) const override;
    void MoveRecordGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& outputs,
                        CVisitTracker* store) const override;
    void FillRecordSecondaryGrips(CCurve& c, CDrawContext* context) const override;
    void MoveRecordSecondaryGrip(CCurve& c, double x, double y, int index, CDrawContext* context,
                                 const GripMoveOutputs& outputs, CVisitTracker* store) const override;
    const CTextStyle* CarriedTextStyle(const CCurve& c) const override;
    bool AppliesTextStyle() const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;
    bool UpdateAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    void RebindAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;

    // --- geometry queries and edits
};

// An ordinate is read along x or y from a reference point, so it depends on the direction of the
// axes as well as on distances.
class COrdinateDimKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    // Turning changes what is measured: rotated by 90 degrees about the origin, the point (3, 0)
    // goes to (0, 3), and its x ordinate drops from 3 to 0.
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void AppendRecordGrips(CCurve& c, CPointList& list) const override;
    void MoveRecordGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& outputs,
                        CVisitTracker* store) const override;
    void FillRecordSecondaryGrips(CCurve& c, CDrawContext* context) const override;
    void MoveRecordSecondaryGrip(CCurve& c, double x, double y, int index, CDrawContext* context,
                                 const GripMoveOutputs& outputs, CVisitTracker* store) const override;
    const CTextStyle* CarriedTextStyle(const CCurve& c) const override;
    bool AppliesTextStyle() const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;
    bool UpdateAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    void RebindAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;

    // --- geometry queries and edits
};

// Measures an angle, so the transforms affect its value differently from the dimensions that
// measure lengths.
class CAngularDimKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    // A uniform scale moves the points but keeps the angle: 90 degrees stays 90 whatever the
    // factor, zero aside.
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    // Unequal factors do change the angle: the 45 degrees between (1, 0) and (1, 1) shrink to
    // about 26.6 when scaled by 2 and 1.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void AppendRecordGrips(CCurve& c, CPointList& list) const override;
    void MoveRecordGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& outputs,
                        CVisitTracker* store) const override;
    void FillRecordSecondaryGrips(CCurve& c, CDrawContext* context) const override;
    void MoveRecordSecondaryGrip(CCurve& c, double x, double y, int index, CDrawContext* context,
                                 const GripMoveOutputs& outputs, CVisitTracker* store) const override;
    const CTextStyle* CarriedTextStyle(const CCurve& c) const override;
    bool AppliesTextStyle() const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;
    bool UpdateAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    void RebindAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;

    // --- geometry queries and edits
};

// The measured radius follows a uniform scale directly: 5 becomes 10 with a factor of 2.
class CRadialDimKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    // With factors of 2 and 1 a circle of radius 5 reaches 10 along x and 5 along y, so there is
    // no single radius left to show.
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void AppendRecordGrips(CCurve& c, CPointList& list) const override;
    void MoveRecordGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& outputs,
                        CVisitTracker* store) const override;
    void FillRecordSecondaryGrips(CCurve& c, CDrawContext* context) const override;
    void MoveRecordSecondaryGrip(CCurve& c, double x, double y, int index, CDrawContext* context,
                                 const GripMoveOutputs& outputs, CVisitTracker* store) const override;
    const CTextStyle* CarriedTextStyle(const CCurve& c) const override;
    bool AppliesTextStyle() const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;
    bool UpdateAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    void RebindAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;

    // --- geometry queries and edits
};

// Has the grips and text style operations of the dimensions but neither the association pair nor
// HitsRecord. It is therefore never rebuilt from other entities through this object, and the
// base's false leaves picking to the path test.
class CToleranceKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void AppendRecordGrips(CCurve& c, CPointList& list) const override;
    void MoveRecordGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& outputs,
                        CVisitTracker* store) const override;
    void FillRecordSecondaryGrips(CCurve& c, CDrawContext* context) const override;
    void MoveRecordSecondaryGrip(CCurve& c, double x, double y, int index, CDrawContext* context,
                                 const GripMoveOutputs& outputs, CVisitTracker* store) const override;
    const CTextStyle* CarriedTextStyle(const CCurve& c) const override;
    bool AppliesTextStyle() const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;

    // --- geometry queries and edits
};

// Sits between the dimensions and CToleranceKindOps: it answers HitsRecord, so a click can hit its
// record, but it inherits the association pair that does nothing.
class CLeaderKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void AppendRecordGrips(CCurve& c, CPointList& list) const override;
    void MoveRecordGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& outputs,
                        CVisitTracker* store) const override;
    void FillRecordSecondaryGrips(CCurve& c, CDrawContext* context) const override;
    void MoveRecordSecondaryGrip(CCurve& c, double x, double y, int index, CDrawContext* context,
                                 const GripMoveOutputs& outputs, CVisitTracker* store) const override;
    const CTextStyle* CarriedTextStyle(const CCurve& c) const override;
    bool AppliesTextStyle() const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;

    // --- geometry queries and edits
};

// Besides the transforms and the first family of grips, answers the four questions about the
// placed block and its expansion. There is no second family of grips, so that list stays empty for
// an insert.
class CInsertKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void AppendRecordGrips(CCurve& c, CPointList& list) const override;
    void MoveRecordGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& outputs,
                        CVisitTracker* store) const override;
    // Returns a string by value, so the result stays usable after the insert has changed or gone.
    std::string InsertBlockName(const CCurve& c) const override;
    // The base gives null for the other kinds, so a caller has to test the result before using it.
    CBlockDef* InsertBlock(const CCurve& c) const override;
    // Leaves the insert with an empty expansion, so ExpandInsert has to follow before the block's
    // content is there again.
    void RebindInsertTables(CCurve& c, CQVKCurves& collection) const override;
    // Empties the expansion before filling it, so repeated calls do not pile up copies of the
    // block's content.
    void ExpandInsert(CCurve& c) const override;

    // --- geometry queries and edits
};

// Overrides the same six operations as CTextKindOps and, like it, leaves the text style operations
// to the base.
class CAttributeKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;

    // --- geometry queries and edits
};

// Shares the transforms and the first grip family with CInsertKindOps, but answers for a loaded
// drawing instead of a block. The insert operations are inherited, so asking a reference for its
// block gives null.
class CXrefKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void ScaleXY(CCurve& c, const CPoint2D& centre, double sx, double sy, CQVKCurves* target, CUndoStep* step,
                 int expectedCount) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void Transform(CCurve& c, const CTransform2D& t, CQVKCurves* target) const override;
    void AppendRecordGrips(CCurve& c, CPointList& list) const override;
    void MoveRecordGrip(CCurve& c, double x, double y, int index, const GripMoveOutputs& outputs,
                        CVisitTracker* store) const override;
    // The table is a copy, so layer changes made later in the referenced drawing do not show here
    // until this runs again.
    void RefreshReferenceLayers(CCurve& c) const override;
    void ReloadReference(CCurve& c, const std::string& base) const override;
    // Null when no drawing is loaded, and also for kinds that are no reference, so the result has
    // to be checked first.
    CQVKCurves* ReferenceCurves(const CCurve& c) const override;

    // --- geometry queries and edits
};

// Inherits Transform and ScaleXY, which leave the entity as it is, so a sheet takes part in
// mirroring, turning and uniform scaling but not in general affine maps or separate factors.
class CPrintSheetKindOps : public CKindOps {
public:
    // --- transforms, grips, pick, snap points and the collection's questions
    void Mirror(CCurve& c, const CPoint2D& a, const CPoint2D& b) const override;
    void Rotate(CCurve& c, const CPoint2D& centre, double angle) const override;
    void Scale(CCurve& c, const CPoint2D& centre, double factor) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void AppendRecordGrips(CCurve& c, CPointList& list) const override;
    // Takes the collection and no entity, so a single call on the kind's object covers the sheets
    // of that collection, and the override has to find them itself.
    void RefreshInCollection(CQVKCurves& collection, const CDrawContext* context) const override;
    // Handles one sheet at draw time, whereas RefreshInCollection follows a change to the
    // collection. It has to finish before the sheet is drawn, or the old state would be painted.
    void RefreshBeforeOverlay(CCurve& c, CQVKCurves& collection, CDrawContext& dc) const override;

    // --- geometry queries and edits
};
