// External references: the record, its stored form, loading the referenced
// file into place, drawing it with its own tables, and the reference's
// answers to the collection's hooks, the transforms and the grips.

#include "core/model/drawing/ExternalReference.h"

#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindTransformChain.h"
#include "core/model/base/ModelIO.h"
#include "core/settings/FileUtils.h"

#include <chrono>
#include <cmath>
#include <fstream>

namespace {

// Shows another drawing inside a host drawing through a record attached to a CCurve. MakeXref and
// ReloadXref resolve the stored path, load the file into the record's own drawing, put the saved
// layer flags back, move the entities into host coordinates and rebuild the curve's outline. The
// loaded entities therefore already stand in place, and a changed placement needs a fresh load,
// not a second move. Drawing goes through DrawXref, which lends the context the referenced
// drawing's tables while its entities are drawn. The file format holds the path, placement and
// layer states, but not the loaded entities.
int64_t NowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Gives the drawing an empty curve collection at once, because the constructors and Assign use
// drawing->curves directly.
std::unique_ptr<CCadDrawing> NewDrawing()
{
    auto d = std::make_unique<CCadDrawing>();
    d->curves = std::make_unique<CQVKCurves>();
    return d;
}

// The order matters: scale and rotation work about the origin, so the insertion must come last.
// With sx 2, no rotation and insertion x 10, a point at x 3 goes to 6 and then 16; translating
// first would give 26.
CTransform2D PlacementOf(const XrefPlacement& p)
{
    CTransform2D t;
    t.ScaleAbout(CPoint2D(0.0, 0.0), p.sx, p.sy);
    t.RotateAbout(CPoint2D(0.0, 0.0), p.angle);
    t.Translate(p.insertion.x, p.insertion.y);
    return t;
}

// Tests by opening the file, so that a path that cannot be opened is turned down before it
// replaces the stored one or reaches LoadFile.
bool CanRead(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return static_cast<bool>(in);
}

}  // namespace

// --- the record --------------------------------------------------------------------------------------

CXrefData::CXrefData() : fileTime(NowSeconds()), savedLayers(std::make_unique<CLayerTable>()), drawing(NewDrawing()) {}

// Records only where the file is and how it is placed. Nothing is resolved or loaded here: loaded
// stays 0 until ReloadXref succeeds.
CXrefData::CXrefData(const std::string& storedPath, int16_t storedPathType, int16_t type, const XrefPlacement& where)
    : CXrefData()
{
    path = storedPath;
    pathType = storedPathType;
    referenceType = type;
    baseOffsetX = where.baseOffsetX;
    baseOffsetY = where.baseOffsetY;
    placement = PlacementOf(where);
}

// Both types are set to -1, outside the named values, because no file stands behind this record.
// The entities are copied in the source's own coordinates; MakeXrefFromDrawing moves them
// afterwards.
CXrefData::CXrefData(const CCadDrawing& source, double hostScale, const XrefPlacement& where) : CXrefData()
{
    pathType = -1;
    referenceType = -1;
    baseOffsetX = where.baseOffsetX;
    baseOffsetY = where.baseOffsetY;
    const double own = source.curves ? source.curves->globalPatternScale : 1.0;
    // Converts the source's units to the host's: a host scale of 10 over a source scale of 2 gives
    // 5, so a length of 3 shows as 15. A source scale near zero would blow up the division, so the
    // host scale is used alone.
    unitScale = std::fabs(own) > 1e-12 ? hostScale / own : hostScale;
    placement = PlacementOf(where);
    if (source.curves)
        drawing->curves->CopyFrom(*source.curves);
    // GetTransform subtracts this base point, so it has to come over together with the entities.
    drawing->precision.m_point = source.precision.m_point;
    drawing->precision.m_precision = source.precision.m_precision;
    loaded = 1;
}

CXrefData::~CXrefData() = default;

// Creates a missing collection on demand. This works in a const method because only the pointer to
// the drawing is const here, not the drawing itself.
CQVKCurves& CXrefData::Curves() const
{
    if (!drawing->curves)
        drawing->curves = std::make_unique<CQVKCurves>();
    return *drawing->curves;
}

std::unique_ptr<CKindRecord> CXrefData::Clone() const
{
    auto copy = std::make_unique<CXrefData>();
    copy->Assign(*this);
    return copy;
}

void CXrefData::Assign(const CXrefData& other)
{
    // The drawing is replaced before the other record's entities are read, so assigning a record
    // to itself would lose them.
    if (this == &other)
        return;
    pathType = other.pathType;
    referenceType = other.referenceType;
    baseOffsetX = other.baseOffsetX;
    baseOffsetY = other.baseOffsetY;
    unitScale = other.unitScale;
    drawing = NewDrawing();
    drawing->precision.m_point = other.drawing->precision.m_point;
    // These entities were already moved into place in the other record, and the same placement is
    // copied, so they must not be transformed again.
    drawing->curves->AppendCurves(other.Curves(), false, nullptr, false);
    loaded = other.loaded;
    fileTime = other.fileTime;
    placement = other.placement;
    resolvedPath = other.resolvedPath;
    savedLayers = std::make_unique<CLayerTable>();
    savedLayers->CopyFrom(*other.savedLayers);
    // A copy no longer lies beside the drawing the relative path was meant
    // for: it keeps the file it found.
    path = other.resolvedPath;
    pathType = XrefPathType::Full;
}

// Example: with base point (10, 0), unit scale 2 and a placement that only moves by (100, 50), the
// point (13, 4) becomes (3, 4), then (6, 8), then (106, 58).
CTransform2D CXrefData::GetTransform() const
{
    CTransform2D t;
    const CPoint2D& base = drawing->precision.m_point;
    t.Translate(-base.x, -base.y);
    t.ScaleAbout(CPoint2D(0.0, 0.0), unitScale, unitScale);
    t.Multiply(placement);
    return t;
}

void CXrefData::ApplyTransform(const CTransform2D& transform)
{
    placement.Multiply(transform);
    // The entities stand where the old placement put them. Emptying them makes the following
    // reload apply the combined transform once to fresh ones.
    Curves().RemoveAllCurves();
}

// Reads in the same order as Write. Values go into locals first and reach the members only when
// all parts were read, so a failed read leaves the record as it was.
bool CXrefData::Read(CMemFile& file)
{
    std::string storedPath;
    if (!ReadStringFromMemFile(file, storedPath))
        return false;
    const int16_t storedPathType = ReadValue<int16_t>(file);
    const int16_t type = ReadValue<int16_t>(file);
    StoredPlacement stored;
    CTransform2D t;
    if (file.Failed() || !ReadStoredPlacement(file, stored, t))
        return false;
    auto layers = std::make_unique<CLayerTable>();
    if (!layers->ReadFromMemFile(file) || file.Failed())
        return false;
    path = std::move(storedPath);
    pathType = storedPathType;
    referenceType = type;
    baseOffsetX = stored.offsetX;
    baseOffsetY = stored.offsetY;
    unitScale = stored.scale;
    placement = t;
    savedLayers = std::move(layers);
    return true;
}

// Tests the same values that Write hands to WriteStoredPlacement; keep the two in step.
bool CXrefData::IsStorable() const
{
    return IsStorablePlacement(StoredPlacement{baseOffsetX, baseOffsetY, unitScale}, placement);
}

void CXrefData::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, path);
    WriteValue(file, pathType);
    WriteValue(file, referenceType);
    WriteStoredPlacement(file, StoredPlacement{baseOffsetX, baseOffsetY, unitScale}, placement);
    savedLayers->WriteToMemFile(file);
}

bool CXrefData::Draw(CCurve& owner, CDrawContext& dc)
{
    return DrawXref(owner, dc) != 0;
}

// --- program-wide ------------------------------------------------------------------------------------

std::string& CurrentDocumentPath()
{
    static std::string path;
    return path;
}

void InstallExternalReferenceKind()
{
    // The static's initializer runs once, so repeated calls do not register the kind again.
    static const bool installed = [] {
        RegisterKindRecord(CurveKind::Xref, [] { return std::make_unique<CXrefData>(); });
        return true;
    }();
    (void)installed;
}

// --- entity operations -------------------------------------------------------------------------------

CXrefData* GetXrefData(const CCurve& c)
{
    // Gives null for another kind, for a missing record and for a record of another type. The
    // other functions here rely on this one test.
    return c.kind == CurveKind::Xref ? dynamic_cast<CXrefData*>(c.record.get()) : nullptr;
}

CQVKCurves* GetXrefCurves(const CCurve& c)
{
    const CXrefData* d = GetXrefData(c);
    return d ? &d->Curves() : nullptr;
}

void MakeXref(CCurve& c, const std::string& path, int16_t pathType, int16_t referenceType,
              const XrefPlacement& placement, const std::string& basePath)
{
    c.FreePaths();
    if (!GetXrefData(c))
        c.record = std::make_unique<CXrefData>(path, pathType, referenceType, placement);
    // The kind has to be set before ReloadXref, which finds the record through GetXrefData and
    // would otherwise return without loading.
    c.kind = CurveKind::Xref;
    ClearXrefLoadLists();
    ReloadXref(c, basePath);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

void MakeXrefFromDrawing(CCurve& c, const CCadDrawing& loaded, double hostScale, const XrefPlacement& placement)
{
    c.FreePaths();
    if (!GetXrefData(c))
        c.record = std::make_unique<CXrefData>(loaded, hostScale, placement);
    c.kind = CurveKind::Xref;
    CXrefData* d = GetXrefData(c);
    d->Curves().TransformAll(d->GetTransform());
    UpdateXrefOutline(c);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

void ReloadXref(CCurve& c, const std::string& basePath)
{
    CXrefData* d = GetXrefData(c);
    if (!d)
        return;
    // Comes before the early returns, so a reference with no path, or an overlay met inside a
    // referenced drawing, ends up empty rather than showing old entities.
    UnloadXref(c);
    if (d->path.empty())
        return;
    std::string base = basePath;
    if (base.empty())
        base = CurrentDocumentPath();
    else if (d->referenceType == XrefType::Overlay)
        return;
    // A path is resolved once and then kept, even if a later call brings another base. Code that
    // gives the record a new path must clear resolvedPath too.
    if (d->resolvedPath.empty()) {
        if (d->pathType == XrefPathType::Full || d->pathType == XrefPathType::None) {
            d->resolvedPath = d->path;
        } else if (d->pathType == XrefPathType::Relative) {
            std::filesystem::path full;
            d->resolvedPath = MakeAbsolutePath(d->path, full, base) ? full.string() : d->path;
        }
    }
    std::string found = d->resolvedPath;
    int browsed = 0;
    const bool usable = !found.empty() && CCurve::LocateReferencedFile(found, browsed) && CanRead(found);
    if (usable) {
        if (browsed) {
            d->resolvedPath = found;
            d->path = found;
            d->pathType = XrefPathType::Full;
        }
        if (d->Drawing().LoadFile(d->resolvedPath, false, true) != 0) {
            d->loaded = 1;
            // Must follow the load, since the flags are set on the layers the file has just
            // brought in.
            ApplyXrefLayerStates(c);
            int64_t time = 0;
            if (GetFileModifiedTime(d->resolvedPath, time))
                d->fileTime = time;
        }
    }
    d->Curves().TransformAll(d->GetTransform());
    // A drawing that did not load leaves the outline the reference had (read
    // with it from the host's file): an empty one would be written, and the
    // reference dropped as a failed one when the host is read again.
    if (d->loaded || !c.GetPath(1))
        UpdateXrefOutline(c);
}

// Drops the entities and layers but keeps path, placement and saved layer states, which ReloadXref
// needs. Layer choices not yet saved by SaveXrefLayerStates are lost here.
void UnloadXref(CCurve& c)
{
    CXrefData* d = GetXrefData(c);
    if (!d)
        return;
    d->Curves().RemoveAllCurves();
    if (CLayerTable* layers = d->Curves().GetLayerTable())
        layers->RemoveAll();
    d->loaded = 0;
}

// Call it after the entities have been moved into place, because the outline is taken from them as
// they stand.
void UpdateXrefOutline(CCurve& c)
{
    CXrefData* d = GetXrefData(c);
    if (!d)
        return;
    SetContentOutline(c, d->Curves());
}

CReferenceContextScope::CReferenceContextScope(CXrefData& reference, CDrawContext& dc)
    : m_dc(dc), m_symbols(dc.symbolLibrary), m_linePatterns(dc.linePatterns), m_hatchStyles(dc.hatchStyles),
      m_palette(dc.palette), m_lineweights(dc.lineweights), m_unitFactor(dc.unitFactor), m_unitScale(dc.unitScale),
      m_lineweightScale(dc.lineweightScale)
{
    CCadDrawing& drawing = reference.Drawing();
    CQVKCurves& curves = reference.Curves();
    // The lookup holds a reference to the record's drawing, so the record must outlive the scope.
    dc.symbolLibrary = [&drawing](const std::string& name) -> const CSymbol* {
        return drawing.symbols.FindByName(name);
    };
    dc.linePatterns = curves.GetLinePatternTable();
    dc.hatchStyles = curves.GetHatchStyleTable();
    drawing.palette.SetWhiteBlackEntries(dc.darkBackground);
    dc.palette = &drawing.palette;
    dc.lineweights = &drawing.lineweights;
    // The names do not pair up one to one: the context's unitFactor takes globalPatternScale, and
    // its unitScale takes the collection's unitFactor, or 1 when that is not positive.
    dc.unitFactor = curves.globalPatternScale;
    dc.unitScale = curves.unitFactor > 0.0 ? curves.unitFactor : 1.0;
    dc.lineweightScale = curves.defaultScale;
    ++dc.referenceDepth;
}

CReferenceContextScope::~CReferenceContextScope()
{
    --m_dc.referenceDepth;
    m_dc.symbolLibrary = m_symbols;
    m_dc.linePatterns = m_linePatterns;
    m_dc.hatchStyles = m_hatchStyles;
    m_dc.palette = m_palette;
    m_dc.lineweights = m_lineweights;
    m_dc.unitFactor = m_unitFactor;
    m_dc.unitScale = m_unitScale;
    m_dc.lineweightScale = m_lineweightScale;
}

int DrawXref(CCurve& c, CDrawContext& dc)
{
    CXrefData* d = GetXrefData(c);
    if (!d)
        return 0;
    // Must be tested before the scope raises the depth, or overlays placed directly in the host
    // would vanish as well.
    if (dc.referenceDepth > 0 && d->referenceType == XrefType::Overlay)
        return 0;
    const CReferenceContextScope scope(*d, dc);
    d->Curves().DrawAll(dc);
    return 1;
}

// The saved table is emptied first, so a drawing without a layer table leaves no states behind.
// Call it while the file is loaded.
void SaveXrefLayerStates(CCurve& c)
{
    CXrefData* d = GetXrefData(c);
    if (!d)
        return;
    d->SavedLayers().RemoveAll();
    if (CLayerTable* layers = d->Curves().GetLayerTable())
        d->SavedLayers().CopyFrom(*layers);
}

// Matches layers by name and takes over three flags only; everything else stays as the file has
// it. Saved layers missing from the file are skipped, and layers without a saved state keep the
// file's flags.
void ApplyXrefLayerStates(CCurve& c)
{
    CXrefData* d = GetXrefData(c);
    CLayerTable* loaded = d ? d->Curves().GetLayerTable() : nullptr;
    if (!loaded)
        return;
    CLayerTable& saved = d->SavedLayers();
    for (int i = 0; i < saved.GetSize(); ++i) {
        const CLayer* s = saved.GetLayer(i);
        CLayer* l = s ? loaded->FindLayer(s->name) : nullptr;
        if (!l)
            continue;
        l->on = s->on;
        l->snap = s->snap;
        l->print = s->print;
    }
}

CTransform2D GetXrefTransform(const CCurve& c)
{
    const CXrefData* d = GetXrefData(c);
    return d ? d->GetTransform() : CTransform2D();
}

// Sends the base point through the full transform. It lands on the origin first, so the result is
// the point to which the placement takes the origin, including later moves.
CPoint2D GetXrefInsertPoint(const CCurve& c)
{
    const CXrefData* d = GetXrefData(c);
    if (!d)
        return CPoint2D(0.0, 0.0);
    CPoint2D p = d->Drawing().precision.m_point;
    d->GetTransform().TransformPoint(p);
    return p;
}

// The angle is read back from the transform by turning direction 0, because the record stores no
// angle of its own and later transforms change only the placement.
double GetXrefAngle(const CCurve& c)
{
    if (!GetXrefData(c))
        return 0.0;
    double angle = 0.0;
    GetXrefTransform(c).TransformAngle(angle);
    return angle;
}
