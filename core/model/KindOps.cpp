/*
 * Finds the object that answers kind-dependent operations for a kind code, and holds the answers
 * that do nothing. The registry map is built on first use; GetKindOps reads it and RegisterKindOps
 * swaps its entries. The objects carry no data, so one serves all entities of its kind, and
 * whatever it works on comes in as an argument. The empty bodies are reached through the shared
 * defaults object and through kind classes that do not override them.
 */
#include "core/model/KindOps.h"

#include "core/model/CCurve.h"
#include "core/model/KindOpsClasses.h"

#include <map>

namespace {
// The map is filled within the initialiser of a local static, so a caller gets it complete even
// when the first call comes from another static's initialisation.
std::map<int16_t, std::unique_ptr<CKindOps>>& OpsRegistry()
{
    // Every kind has its object from the start, so that any program that reads
    // entities dispatches them without a set-up call.
    static std::map<int16_t, std::unique_ptr<CKindOps>> registry = [] {
        std::map<int16_t, std::unique_ptr<CKindOps>> r;
        // Assigning through r[kind] means that a kind listed twice would keep the later object and
        // destroy the earlier one.
        auto add = [&r](int16_t kind, std::unique_ptr<CKindOps> ops) { r[kind] = std::move(ops); };
        add(CurveKind::Line, std::make_unique<CLineKindOps>());
        add(CurveKind::ConstructionLine, std::make_unique<CConstructionLineKindOps>());
        add(CurveKind::Ray, std::make_unique<CRayKindOps>());
        add(CurveKind::Arc, std::make_unique<CArcKindOps>());
        add(CurveKind::Circle, std::make_unique<CCircleKindOps>());
        add(CurveKind::Polyline, std::make_unique<CPolylineKindOps>());
        add(CurveKind::Spline, std::make_unique<CSplineKindOps>());
        add(CurveKind::Ellipse, std::make_unique<CEllipseKindOps>());
        add(CurveKind::EllipticalArc, std::make_unique<CEllipticalArcKindOps>());
        add(CurveKind::Point, std::make_unique<CPointKindOps>());
        add(CurveKind::SmartShape, std::make_unique<CSmartShapeKindOps>());
        add(CurveKind::Region, std::make_unique<CRegionKindOps>());
        add(CurveKind::Text, std::make_unique<CTextKindOps>());
        add(CurveKind::MultilineText, std::make_unique<CMultilineTextKindOps>());
        add(CurveKind::TextPicture, std::make_unique<CTextPictureKindOps>());
        add(CurveKind::RasterImage, std::make_unique<CRasterImageKindOps>());
        add(CurveKind::LinearDim, std::make_unique<CLinearDimKindOps>());
        add(CurveKind::ArcLengthDim, std::make_unique<CArcLengthDimKindOps>());
        add(CurveKind::OrdinateDim, std::make_unique<COrdinateDimKindOps>());
        add(CurveKind::AngularDim, std::make_unique<CAngularDimKindOps>());
        add(CurveKind::RadialDim, std::make_unique<CRadialDimKindOps>());
        add(CurveKind::Tolerance, std::make_unique<CToleranceKindOps>());
        add(CurveKind::Leader, std::make_unique<CLeaderKindOps>());
        add(CurveKind::Insert, std::make_unique<CInsertKindOps>());
        add(CurveKind::Attribute, std::make_unique<CAttributeKindOps>());
        add(CurveKind::Xref, std::make_unique<CXrefKindOps>());
        add(CurveKind::PrintSheet, std::make_unique<CPrintSheetKindOps>());
        return r;
    }();
    return registry;
}
}  // namespace

CKindOps& GetKindOps(int16_t kind)
{
    static CKindOps defaults;
    // Uses find, not operator[], so that asking for an unknown code does not add an empty entry to
    // the map.
    const auto it = OpsRegistry().find(kind);
    // An entry may be present but null, for instance after null was registered for the kind; it
    // then gets the defaults as well.
    return it != OpsRegistry().end() && it->second ? *it->second : defaults;
}

// Ownership of the replaced object passes to the caller. References got earlier from GetKindOps
// still point to that object, so they last only as long as the caller keeps it. Handing a null
// result back is valid and returns the kind to the defaults.
std::unique_ptr<CKindOps> RegisterKindOps(int16_t kind, std::unique_ptr<CKindOps> ops)
{
    // Moved out before the assignment below, which would otherwise destroy the old object. For a
    // kind without an entry, operator[] creates a null one, so previous is null.
    std::unique_ptr<CKindOps> previous = std::move(OpsRegistry()[kind]);
    OpsRegistry()[kind] = std::move(ops);
    return previous;
}

// --- transforms, grips, pick, snap points and the collection's questions -----------------------
// The defaults of the operations whose default does nothing; the others are
// defined beside their kinds' answers.

bool CKindOps::UpdateAssociation(CCurve&, CQVKCurves&, int) const
{
    return false;
}

void CKindOps::RebindAssociation(CCurve&, CQVKCurves&, int) const {}

void CKindOps::RefreshReferenceLayers(CCurve&) const {}

void CKindOps::AppendRecordGrips(CCurve&, CPointList&) const {}

void CKindOps::MoveRecordGrip(CCurve&, double, double, int, const GripMoveOutputs&, CVisitTracker*) const {}

void CKindOps::FillRecordSecondaryGrips(CCurve&, CDrawContext*) const {}

void CKindOps::MoveRecordSecondaryGrip(CCurve&, double, double, int, CDrawContext*, const GripMoveOutputs&,
                                       CVisitTracker*) const
{
}

bool CKindOps::HitsRecord(CCurve&, double, double, double) const
{
    return false;
}

std::string CKindOps::InsertBlockName(const CCurve&) const
{
    return {};
}

CBlockDef* CKindOps::InsertBlock(const CCurve&) const
{
    return nullptr;
}

void CKindOps::RebindInsertTables(CCurve&, CQVKCurves&) const {}

void CKindOps::ExpandInsert(CCurve&) const {}

void CKindOps::ReloadReference(CCurve&, const std::string&) const {}

CQVKCurves* CKindOps::ReferenceCurves(const CCurve&) const
{
    return nullptr;
}

bool CKindOps::RebuildFromCopy(CCurve&, const CCurve&) const
{
    return false;
}

int CKindOps::HatchStyle(const CCurve&) const
{
    return -1;
}

void CKindOps::SetHatchStyle(CCurve&, int) const {}

const CTextStyle* CKindOps::CarriedTextStyle(const CCurve&) const
{
    return nullptr;
}

bool CKindOps::AppliesTextStyle() const
{
    return false;
}

void CKindOps::ApplyTextStyle(CCurve&, const CTextStyle&) const {}

void CKindOps::ApplyDimensionStyle(CCurve&, const CDimensionStyle&) const {}

void CKindOps::RefreshInCollection(CQVKCurves&, const CDrawContext*) const {}

void CKindOps::DrawUnderlay(CCurve&, CDrawContext&) const {}

void CKindOps::RefreshBeforeOverlay(CCurve&, CQVKCurves&, CDrawContext&) const {}
