/*
 * Fills the tables through which the model finds the code for an entity kind: record makers,
 * entity operations, collection operations, parts operations and dimension operations, each looked
 * up by a kind code. The work starts before main, when the constructor of a namespace-scope object
 * calls RegisterModelKinds, which runs RegisterAll through a function-local static. RegisterAll
 * hands every concrete class to its registry by way of small templates that make the object and
 * give up ownership of it. A program that calls RegisterModelKinds again just passes the finished
 * static.
 */
#include "core/model/kinds/KindRegistration.h"

#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/CKindRecord.h"
#include "core/model/entities/CRegion.h"
#include "core/model/drawing/DrawingKinds.h"
#include "core/model/kinds/arc/ArcKind.h"
#include "core/model/kinds/attribute/AttributeKind.h"
#include "core/model/kinds/circle/CircleKind.h"
#include "core/model/kinds/constructionline/ConstructionLineKind.h"
#include "core/model/kinds/dimension/DimensionKind.h"
#include "core/model/kinds/ellipse/EllipseKind.h"
#include "core/model/kinds/ellipticalarc/EllipticalArcKind.h"
#include "core/model/kinds/insert/InsertKind.h"
#include "core/model/kinds/line/LineKind.h"
#include "core/model/kinds/multilinetext/MultilineTextKind.h"
#include "core/model/kinds/picture/FramedPictureKind.h"
#include "core/model/kinds/point/PointKind.h"
#include "core/model/kinds/polyline/PolylineKind.h"
#include "core/model/kinds/printsheet/PrintSheetKind.h"
#include "core/model/kinds/ray/RayKind.h"
#include "core/model/kinds/region/RegionKind.h"
#include "core/model/kinds/smartshape/SmartShapeKind.h"
#include "core/model/kinds/spline/SplineKind.h"
#include "core/model/kinds/text/TextKind.h"
#include "core/model/kinds/xref/XrefKind.h"
#include "core/model/collection/RegionIslandCollection.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/kinds/arc/ArcKindDimension.h"
#include "core/model/kinds/circle/CircleKindDimension.h"
#include "core/model/kinds/constructionline/ConstructionLineKindDimension.h"
#include "core/model/kinds/ellipse/EllipseKindDimension.h"
#include "core/model/kinds/ellipticalarc/EllipticalArcKindDimension.h"
#include "core/model/kinds/line/LineKindDimension.h"
#include "core/model/kinds/polyline/PolylineKindDimension.h"
#include "core/model/kinds/ray/RayKindDimension.h"
#include "core/model/kinds/region/RegionKindDimension.h"

namespace {

// Registers a maker instead of an object, because every entity needs a record of its own while
// operations can be shared. The lambda captures nothing and returns a fresh record owned by
// whoever called it. Record must have a default constructor and convert to the pointer type the
// registry expects.
template <class Record>
void AddRecord(int16_t kind)
{
    RegisterKindRecord(kind, [] { return std::make_unique<Record>(); });
}

// Makes one operations object for the kind and passes its ownership to the registry. The object is
// built without arguments, so whatever describes the kind has to be set in the default constructor
// of Ops, as the arc's class does with its traits.
template <class Ops>
void AddOps(int16_t kind)
{
    RegisterKindOps(kind, std::make_unique<Ops>());
}

// Makes a new object on every call, so one class may serve several kinds: CDimensionCollectionOps
// is registered seven times below and yields seven separate objects.
template <class Ops>
void AddCollectionOps(int16_t kind)
{
    RegisterKindCollectionOps(kind, std::make_unique<Ops>());
}

// Takes the same form as the two helpers above, but is called for fewer kinds, since only some
// have a class for building parts.
template <class Ops>
void AddPartsOps(int16_t kind)
{
    RegisterKindPartsOps(kind, std::make_unique<Ops>());
}

// What dimensions take from the kinds they measure; the others give none.
void RegisterDimensionOps()
{
    using namespace CurveKind;
    // Nine kinds are listed. Having an entry in another table does not bring one here: Spline, for
    // example, has entity, collection and parts operations but no dimension operations.
    RegisterKindDimensionOps(Line, std::make_unique<CLineDimensionOps>());
    RegisterKindDimensionOps(ConstructionLine, std::make_unique<CConstructionLineDimensionOps>());
    RegisterKindDimensionOps(Ray, std::make_unique<CRayDimensionOps>());
    RegisterKindDimensionOps(Arc, std::make_unique<CArcDimensionOps>());
    RegisterKindDimensionOps(Circle, std::make_unique<CCircleDimensionOps>());
    RegisterKindDimensionOps(Polyline, std::make_unique<CPolylineDimensionOps>());
    RegisterKindDimensionOps(Ellipse, std::make_unique<CEllipseDimensionOps>());
    RegisterKindDimensionOps(EllipticalArc, std::make_unique<CEllipticalArcDimensionOps>());
    RegisterKindDimensionOps(Region, std::make_unique<CRegionDimensionOps>());
}

// Each group below is a separate list and nothing here checks one against another, so a new kind
// needs its own line in every group that applies to it. The kind code is a plain int16_t, which
// means that a class paired with the wrong code still compiles and would then answer for the wrong
// entities.
void RegisterAll()
{
    using namespace CurveKind;
    InstallStyleSymbols();
    InstallRegionIslandLists();
    RegisterDimensionOps();

    // Ten kinds get their record maker here. Line, Arc, Text and others have operations below
    // without a line in this group.
    AddRecord<CRegionData>(Region);
    AddRecord<CTextPictureData>(TextPicture);
    AddRecord<CRasterImageData>(RasterImage);
    AddRecord<CLinearDimData>(LinearDim);
    AddRecord<COrdinateDimData>(OrdinateDim);
    AddRecord<CRadialDimData>(RadialDim);
    AddRecord<CArcLengthDimData>(ArcLengthDim);
    AddRecord<CAngularDimData>(AngularDim);
    AddRecord<CToleranceData>(Tolerance);
    AddRecord<CLeaderData>(Leader);
    // Inserts, references and print sheets.
    InstallDrawingKinds();

    // The entity operations and the collection operations that follow cover the same 27 kinds in
    // the same order, so the two groups can be compared line by line after a change.
    AddOps<CLineKindOps>(Line);
    AddOps<CConstructionLineKindOps>(ConstructionLine);
    AddOps<CRayKindOps>(Ray);
    AddOps<CArcKindOps>(Arc);
    AddOps<CCircleKindOps>(Circle);
    AddOps<CPolylineKindOps>(Polyline);
    AddOps<CSplineKindOps>(Spline);
    AddOps<CEllipseKindOps>(Ellipse);
    AddOps<CEllipticalArcKindOps>(EllipticalArc);
    AddOps<CPointKindOps>(Point);
    AddOps<CSmartShapeKindOps>(SmartShape);
    AddOps<CRegionKindOps>(Region);
    AddOps<CTextKindOps>(Text);
    AddOps<CMultilineTextKindOps>(MultilineText);
    AddOps<CTextPictureKindOps>(TextPicture);
    AddOps<CRasterImageKindOps>(RasterImage);
    AddOps<CLinearDimKindOps>(LinearDim);
    AddOps<CArcLengthDimKindOps>(ArcLengthDim);
    AddOps<COrdinateDimKindOps>(OrdinateDim);
    AddOps<CAngularDimKindOps>(AngularDim);
    AddOps<CRadialDimKindOps>(RadialDim);
    AddOps<CToleranceKindOps>(Tolerance);
    AddOps<CLeaderKindOps>(Leader);
    AddOps<CInsertKindOps>(Insert);
    AddOps<CAttributeKindOps>(Attribute);
    AddOps<CXrefKindOps>(Xref);
    AddOps<CPrintSheetKindOps>(PrintSheet);

    AddCollectionOps<CLineCollectionOps>(Line);
    AddCollectionOps<CConstructionLineCollectionOps>(ConstructionLine);
    AddCollectionOps<CRayCollectionOps>(Ray);
    AddCollectionOps<CArcCollectionOps>(Arc);
    AddCollectionOps<CCircleCollectionOps>(Circle);
    AddCollectionOps<CPolylineCollectionOps>(Polyline);
    AddCollectionOps<CSplineCollectionOps>(Spline);
    AddCollectionOps<CEllipseCollectionOps>(Ellipse);
    AddCollectionOps<CEllipticalArcCollectionOps>(EllipticalArc);
    AddCollectionOps<CPointCollectionOps>(Point);
    AddCollectionOps<CSmartShapeCollectionOps>(SmartShape);
    AddCollectionOps<CRegionCollectionOps>(Region);
    AddCollectionOps<CTextCollectionOps>(Text);
    AddCollectionOps<CMultilineTextCollectionOps>(MultilineText);
    AddCollectionOps<CTextPictureCollectionOps>(TextPicture);
    AddCollectionOps<CRasterImageCollectionOps>(RasterImage);
    // The dimension kinds, with Tolerance and Leader, share one collection class although each has
    // its own entity operations class above.
    AddCollectionOps<CDimensionCollectionOps>(LinearDim);
    AddCollectionOps<CDimensionCollectionOps>(ArcLengthDim);
    AddCollectionOps<CDimensionCollectionOps>(OrdinateDim);
    AddCollectionOps<CDimensionCollectionOps>(AngularDim);
    AddCollectionOps<CDimensionCollectionOps>(RadialDim);
    AddCollectionOps<CDimensionCollectionOps>(Tolerance);
    AddCollectionOps<CDimensionCollectionOps>(Leader);
    AddCollectionOps<CInsertCollectionOps>(Insert);
    AddCollectionOps<CAttributeCollectionOps>(Attribute);
    AddCollectionOps<CXrefCollectionOps>(Xref);
    AddCollectionOps<CPrintSheetCollectionOps>(PrintSheet);

    // Eleven kinds have parts operations. The dimensions, pictures, points, construction lines,
    // rays, inserts, attributes, references and print sheets are left out.
    AddPartsOps<CLinePartsOps>(Line);
    AddPartsOps<CArcPartsOps>(Arc);
    AddPartsOps<CCirclePartsOps>(Circle);
    AddPartsOps<CPolylinePartsOps>(Polyline);
    AddPartsOps<CSplinePartsOps>(Spline);
    AddPartsOps<CEllipsePartsOps>(Ellipse);
    AddPartsOps<CEllipticalArcPartsOps>(EllipticalArc);
    AddPartsOps<CSmartShapePartsOps>(SmartShape);
    AddPartsOps<CRegionPartsOps>(Region);
    AddPartsOps<CTextPartsOps>(Text);
    AddPartsOps<CMultilineTextPartsOps>(MultilineText);
}

// Runs before the initialisers of the program's other objects, so that none
// of them meets a kind without its object.
struct CModelKindsAtStart {
    // Goes through RegisterModelKinds and not straight to RegisterAll, so that the start-up call
    // and a later explicit call share the same once-only guard.
    CModelKindsAtStart() { RegisterModelKinds(); }
};
// With GCC and Clang a lower init_priority runs earlier, and objects without the attribute run
// after all that have one. Code reached from RegisterAll therefore runs before ordinary globals
// with run-time initialisers exist and must not depend on them. Nothing refers to this object by
// name, so a linker picking members from a static library would have no reason to take it; that is
// why the registration has to be linked whole.
__attribute__((init_priority(200))) const CModelKindsAtStart g_modelKindsAtStart;

}  // namespace

// May be called from any place that needs the kinds, before or after the start-up object has run,
// but not from inside RegisterAll: entering the static again during its own initialisation is
// undefined.
void RegisterModelKinds()
{
    // RegisterAll returns void, so the comma expression supplies the true that initialises the
    // static. The language runs this initialiser once, even when several threads arrive together;
    // if it throws, the static stays uninitialised and the next call tries again.
    static const bool registered = (RegisterAll(), true);
    (void)registered;
}
