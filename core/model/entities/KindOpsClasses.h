#pragma once
// The operations object of each entity kind, made with the kind's facts.
// Otherwise only declarations live here: a kind's answer to one operation is
// defined beside that operation's other answers (CCurveTransform.cpp holds how
// each kind transforms), and kinds whose records live apart define the rest.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/KindOps.h"

// The construction line and the ray: a straight line through two points that
// runs on past both of them or past its second. They answer alike; each states
// only its facts.
class CUnboundedLineKindOps : public CKindOps {
public:
    using CKindOps::CKindOps;

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    std::optional<double> EndDirection(CCurve& c) const override;
    double Measure(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    void NodePoints(CCurve& c, CPointList& out) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
};

class CConstructionLineKindOps : public CUnboundedLineKindOps {
public:
    CConstructionLineKindOps()
        : CUnboundedLineKindOps({.filterBits = KindFilterBit::ConstructionLine, .gripMoveRebuilds = true})
    {
    }
};

class CRayKindOps : public CUnboundedLineKindOps {
public:
    CRayKindOps() : CUnboundedLineKindOps({.filterBits = KindFilterBit::Ray, .gripMoveRebuilds = true}) {}
};

class CSmartShapeKindOps : public CKindOps {
public:
    CSmartShapeKindOps()
        : CKindOps({.filterBits = KindFilterBit::SmartShape,
                    .propertyRows = KindPropertyRows::ClosedCurve,
                    .textCourse = TextCourse::DrawnPath,
                    .patternable = true,
                    .trimmable = true})
    {
    }

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;

    // --- geometry queries and edits
    std::optional<CPoint2D> PerpendicularFoot(CCurve& c, PathObj* p, double qx, double qy, double fx,
                                              double fy) const override;
    int BuildPatternRuns(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, double scale) const override;
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    double Area(CCurve& c) const override;
    std::optional<CPoint2D> Centroid(CCurve& c) const override;
    void AddToPrimitiveList(CCurve& curve, CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                            const CPoint2D& rotationCentre) const override;
    void DrawTransformed(CCurve& curve, CDrawContext& dc, const CPoint2D& position, double scale, double c,
                         double s) const override;
    std::vector<CFaceContour> FaceContours(CCurve& c) const override;
    bool CanTessellate(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    PathObjPtr TangentTarget(CCurve& c, PathObj* p, int segment, double reach) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<PathBox> GeometryBox(CCurve& c) const override;
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    ProfileTake ClosedOutlineTake(CCurve& c) const override;
};

class CMultilineTextKindOps : public CKindOps {
public:
    CMultilineTextKindOps()
        : CKindOps({.filterBits = KindFilterBit::Texts,
                    .propertyRows = KindPropertyRows::Text,
                    .propertyGroup = CurveKind::Text,
                    .textCourse = TextCourse::OwnPath,
                    .selectableVertices = true,
                    .offsettable = false})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    bool HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const override;

    // --- geometry queries and edits
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    void ReverseDirection(CCurve& c) const override;
    double Measure(CCurve& c) const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
};

// The two kinds that show a picture in a rectangular frame, the text picture
// and the raster image. They answer alike from the frame their records keep;
// each names its record, how its frame path is rebuilt and how it takes a
// reflection.
class CFramedPictureKindOps : public CKindOps {
public:
    using CKindOps::CKindOps;

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    bool HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;

protected:
    // The frame a picture's record keeps: the centre, the size, the turn and
    // a further transform about the centre.
    struct Frame {
        CPoint2D& reference;
        double& width;
        double& height;
        double& angle;
        CTransform2D& transform;
    };
    // The frame of the entity's record; none when it has no record of the kind.
    virtual std::optional<Frame> FrameOf(CCurve& c) const = 0;
    // Rebuilds the entity's frame path from its record.
    virtual void RemakeFramePath(CCurve& c) const = 0;
    // Whether a reflection turns the picture half round instead of over, so
    // that it stays readable, upside down.
    virtual bool StaysReadableMirrored() const = 0;
};

class CTextPictureKindOps : public CFramedPictureKindOps {
public:
    CTextPictureKindOps()
        : CFramedPictureKindOps({.filterBits = KindFilterBit::Texts,
                                 .propertyRows = KindPropertyRows::TextPicture,
                                 .textCourse = TextCourse::OwnPath})
    {
    }

protected:
    std::optional<Frame> FrameOf(CCurve& c) const override;
    void RemakeFramePath(CCurve& c) const override;
    bool StaysReadableMirrored() const override { return true; }
};

class CRasterImageKindOps : public CFramedPictureKindOps {
public:
    CRasterImageKindOps()
        : CFramedPictureKindOps({.filterBits = KindFilterBit::RasterImage, .textCourse = TextCourse::OwnPath})
    {
    }

protected:
    std::optional<Frame> FrameOf(CCurve& c) const override;
    void RemakeFramePath(CCurve& c) const override;
    bool StaysReadableMirrored() const override { return false; }
};

// What the seven dimension kinds answer alike: their records transform, grip
// and carry a text style themselves, and they follow the entities they are
// associated with through a collection-wide change.
class CDimensionKindOps : public CKindOps {
public:
    using CKindOps::CKindOps;

    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    const CTextStyle* CarriedTextStyle(const CCurve& c) const override;
    bool AppliesTextStyle() const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;
    std::vector<int32_t> AssociatedIds(const CCurve& c) const override;
    bool FollowChange(CCurve& c, const CDimChangeRecord& change) const override;
    void FollowAssociated(CCurve& c, CQVKCurves& curves, const CDimChangeRecord& change) const override;
};

// The five kinds that measure entities, rebuilt and rebound from them.
class CMeasuringDimKindOps : public CDimensionKindOps {
public:
    CMeasuringDimKindOps()
        : CDimensionKindOps({.filterBits = KindFilterBit::Dimensions,
                             .propertyRows = KindPropertyRows::Dimension,
                             .propertyGroup = CurveKind::LinearDim,
                             .offsettable = false})
    {
    }

    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;
    double Measure(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    bool UpdateAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
    void RebindAssociation(CCurve& c, CQVKCurves& curves, int flag) const override;
};

// Linear, ordinate and radial dimensions answer as their family does.
class CLinearDimKindOps : public CMeasuringDimKindOps {};
class COrdinateDimKindOps : public CMeasuringDimKindOps {};
class CRadialDimKindOps : public CMeasuringDimKindOps {};

// The two kinds measured along an arc, picked by their arc.
class CArcDimKindOps : public CMeasuringDimKindOps {
public:
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;
};

class CArcLengthDimKindOps : public CArcDimKindOps {};
class CAngularDimKindOps : public CArcDimKindOps {};

class CToleranceKindOps : public CDimensionKindOps {
public:
    CToleranceKindOps()
        : CDimensionKindOps({.filterBits = KindFilterBit::Dimensions,
                             .propertyRows = KindPropertyRows::ToleranceFrame,
                             .offsettable = false})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    bool HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const override;

    // --- geometry queries and edits
    double Measure(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
};

class CLeaderKindOps : public CDimensionKindOps {
public:
    CLeaderKindOps()
        : CDimensionKindOps({.filterBits = KindFilterBit::Dimensions,
                             .propertyRows = KindPropertyRows::Dimension,
                             .propertyGroup = CurveKind::LinearDim,
                             .selectableVertices = true,
                             .offsettable = false})
    {
    }

    // --- transforms, grips, pick, snap points and the collection's questions
    bool HitsRecord(CCurve& c, double x, double y, double tol) const override;

    // --- geometry queries and edits
    bool IsClosed(CCurve& c, PathObj* p) const override;
};

class CInsertKindOps : public CKindOps {
public:
    CInsertKindOps() : CKindOps({.filterBits = KindFilterBit::Insert, .offsettable = false}) {}

    // --- transforms, grips, pick, snap points and the collection's questions
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    std::string InsertBlockName(const CCurve& c) const override;
    CBlockDef* InsertBlock(const CCurve& c) const override;
    void RebindInsertTables(CCurve& c, CQVKCurves& collection) const override;
    void ExpandInsert(CCurve& c) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
};

class CAttributeKindOps : public CKindOps {
public:
    CAttributeKindOps() : CKindOps({.filterBits = KindFilterBit::Attribute, .offsettable = false}) {}

    // --- what other entities take from the kind
    PathObjPtr RegionOutline(CCurve& c) const override;
    // --- transforms, grips, pick, snap points and the collection's questions
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    bool HitsShape(CCurve& c, double x, double y, double tol, int* segment, double* param) const override;

    // --- geometry queries and edits
    void DrawKindGeometry(CCurve& c, CDrawContext& dc, const CLinePattern* pattern, CPointList& starts) const override;
    double Measure(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;
    void ApplyTextStyle(CCurve& c, const CTextStyle& style) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
};

class CXrefKindOps : public CKindOps {
public:
    CXrefKindOps() : CKindOps({.filterBits = KindFilterBit::Xref, .offsettable = false}) {}

    // --- transforms, grips, pick, snap points and the collection's questions
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void RefreshReferenceLayers(CCurve& c) const override;
    void ReloadReference(CCurve& c, const std::string& base) const override;
    CQVKCurves* ReferenceCurves(const CCurve& c) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;

    // --- snaps, guides, boxes and what other layers show
    std::optional<std::vector<CPoint2D>> SnapPoints(CCurve& c, SnapKind snap, const SnapQuery& query) const override;
};

class CPrintSheetKindOps : public CKindOps {
public:
    CPrintSheetKindOps() : CKindOps({.filterBits = KindFilterBit::PrintSheet}) {}

    // --- transforms, grips, pick, snap points and the collection's questions
    void TransformShape(CCurve& c, const ShapeTransform& t) const override;
    void MoveRecord(CCurve& c, double dx, double dy) const override;
    void AppendGrips(CCurve& c, GripFamily family, CPointList& list, CDrawContext* context) const override;
    void MoveGrip(CCurve& c, CCurve& copy, const GripMove& move) const override;
    void RefreshInCollection(CQVKCurves& collection, const CDrawContext* context) const override;
    void RefreshBeforeOverlay(CCurve& c, CQVKCurves& collection, CDrawContext& dc) const override;

    // --- geometry queries and edits
    void MovePickedVertices(CCurve& c, double dx, double dy, const std::vector<int>& picked) const override;
    double Measure(CCurve& c) const override;
    bool IsClosed(CCurve& c, PathObj* p) const override;

    // --- snaps, guides, boxes and what other layers show
    void GripGuides(CCurve& c, int grip, GuideWriter& w) const override;
    void SpecialPointGuides(CCurve& c, int index, const CPoint2D& p, GuideWriter& w) const override;
};
