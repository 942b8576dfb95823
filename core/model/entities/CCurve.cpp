/*
 * Manages the life of a curve entity: its memory, its paths and caches, its style and flags, and
 * the record that belongs to its kind. Clear is the common reset, run on construction, on
 * destruction and before a copy. Rarely needed data sits in an extras block that is made on first
 * write, while the const getters answer from shared empty values. The main path can be left
 * waiting, with pathWaits set, until it is asked for. Changes of geometry go through
 * GeometryChanged, which marks the entity and drops what was derived from the old shape.
 */
#include "core/model/entities/CCurve.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/settings/COpzioni.h"
#include "platform/base/FixedSizePool.h"

#include <new>

namespace {
// Colour codes: -2 by block, -1 by layer, 0..255 palette; anything else is white.
constexpr int kMinColor = -2;
constexpr int kMaxColor = 255;
constexpr int16_t kFallbackColor = 7;
}  // namespace

namespace {
// Never destroyed: entities held by static objects may outlive any other
// static, and the pool must still take them back. Built in static storage,
// so that the pool itself is no heap block that stays behind while its slabs
// go back once the last entity is freed.
CFixedSizePool& EntityPool()
{
    alignas(CFixedSizePool) static unsigned char storage[sizeof(CFixedSizePool)];
    // The local static runs the placement new once, on the first call. Blocks have exactly the
    // size of a CCurve, which is why both operators compare sizes first.
    static auto* pool = new (storage) CFixedSizePool(sizeof(CCurve), alignof(CCurve));
    return *pool;
}
}  // namespace

void* CCurve::operator new(std::size_t size)
{
    // A class derived from CCurve with its own size goes to the general heap.
    return size == sizeof(CCurve) ? EntityPool().Allocate() : ::operator new(size);
}

// The size alone tells a pool block from a heap block, so it must equal the one given to operator
// new. For a derived object deleted through a CCurve pointer, that takes a virtual destructor.
void CCurve::operator delete(void* p, std::size_t size) noexcept
{
    if (size == sizeof(CCurve))
        EntityPool().Free(p);
    else
        ::operator delete(p);
}

namespace {
// Where the main path lies in its entity: the entity is found from its path.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
constexpr std::size_t kPathOffset = offsetof(CCurve, path);
#pragma GCC diagnostic pop

// Steps back from the path member to the start of the entity around it. This holds only for the
// path member of a CCurve; a CEntityPath standing anywhere else would yield a wrong address.
CCurve& OwnerOf(const CEntityPath& p)
{
    return *reinterpret_cast<CCurve*>(reinterpret_cast<char*>(const_cast<CEntityPath*>(&p)) - kPathOffset);
}
}  // namespace

// Setting a path, even to null, also cancels a pending one, so a later request cannot replace what
// was set here.
void CEntityPath::reset(PathObj* p)
{
    OwnerOf(*this).pathWaits = false;
    m_path.reset(p);
}

void CEntityPath::MakeWaiting() const
{
    const CCurve& owner = OwnerOf(*this);
    if (owner.pathWaits)
        owner.MakeWaitingPath();
}

void CCurve::LetPathWait()
{
    // The order matters: reset clears pathWaits, so the flag can only be set after it.
    path.reset();
    pathWaits = true;
}

CCurve::CCurve(int32_t idValue) : id(idValue)
{
    Clear(false, false);
}

CCurve::~CCurve()
{
    Clear(false, false);
}

void CCurve::FreeDerivedPath()
{
    derivedPath.reset();
}

// Drops cached data only; the paths and the record itself stay.
void CCurve::FreeCache()
{
    primitives.reset();
    if (extras)
        extras->deviceOutline.reset();
    if (record)
        record->FreeCache();
}

// Goes further than FreeCache by emptying the grip and marker points, which depend on the shape,
// but keeps the paths.
void CCurve::InvalidateCache()
{
    if (extras) {
        extras->gripPoints.RemoveAll();
        extras->markerPoints.RemoveAll();
    }
    FreeCache();
}

void CCurve::FreePaths()
{
    path.reset();
    FreeDerivedPath();
    if (extras) {
        extras->gripPoints.RemoveAll();
        extras->markerPoints.RemoveAll();
    }
    FreeCache();
}

void CCurve::GeometryChanged()
{
    flags |= CurveFlag::GeometryChanged;
    InvalidateCache();
}

// The id and style survive unless asked for, and cut attributes and box display are kept in any
// case. The record goes after FreePaths, which still calls its FreeCache.
void CCurve::Clear(bool resetId, bool resetStyle)
{
    FreePaths();
    eraseMark = 0;
    // TessaroTools keeps the synchro points through a clear; the entity frees them.
    if (extras && !IsTessaroTools()) {
        extras->syncPoints.clear();
        // The grip points, marker points and outline are already gone here, so the block is freed
        // unless cut attributes or a box display value remain.
        DropEmptyExtras();
    }
    if (resetId)
        id = 0;
    if (resetStyle)
        ResetStyle();
    flags = 0;
    record.reset();
    kind = CurveKind::Empty;
}

// Copies geometry, style, flags, name and record. The target keeps its own id, and its erase mark
// ends at 0. Grip points, marker points and the device outline are not taken over.
void CCurve::Copy(const CCurve& source)
{
    // Without this test, Clear would wipe the source before anything was read from it.
    if (this == &source)
        return;
    Clear(false, false);
    // A path that waits to be made is made from the copied record in its turn.
    if (source.pathWaits)
        pathWaits = true;
    else if (source.path)
        path.reset(path_clone(source.path.get()));
    if (source.derivedPath)
        derivedPath.reset(path_clone(source.derivedPath.get()));
    if (source.primitives)
        primitives = std::make_unique<CPrimitiveList>(*source.primitives);
    kind = source.kind;
    layer = source.layer;
    linePattern = source.linePattern;
    lineweight = source.lineweight;
    color = source.color;
    patternScale = source.patternScale;
    flags = source.flags;
    name = source.name;
    // The target keeps its own marker points; grip points stay emptied.
    if (source.extras && source.extras->cutAttributes)
        Extras().cutAttributes = std::make_unique<CCutAttributes>(*source.extras->cutAttributes);
    else if (extras)
        extras->cutAttributes.reset();
    // Clear keeps the target's value, so a source value of 0 must be written too when the target
    // has another one.
    if (source.GetBoxDisplay() != 0 || GetBoxDisplay() != 0)
        SetBoxDisplay(source.GetBoxDisplay());
    if (!source.GetSyncPoints().empty())
        SyncPoints() = source.GetSyncPoints();
    // Records of other kinds copy themselves, caches and own collections included.
    if (source.record)
        record = source.record->Clone();
}

// References into the block end when DropEmptyExtras frees it, so they must not be held across a
// Clear.
CCurveExtras& CCurve::Extras()
{
    if (!extras)
        extras = std::make_unique<CCurveExtras>();
    return *extras;
}

// Every content of the block has to be tested here: a member added to CCurveExtras without a test
// would be lost with it.
void CCurve::DropEmptyExtras()
{
    if (extras && extras->gripPoints.IsEmpty() && extras->markerPoints.IsEmpty() && extras->syncPoints.empty() &&
        !extras->deviceOutline && !extras->cutAttributes && extras->boxDisplay == 0)
        extras.reset();
}

// Entities without attributes of their own share one default object, so reading allocates nothing.
// CutAttributes makes a private one for writing.
const CCutAttributes& CCurve::GetCutAttributes() const
{
    static const CCutAttributes kConstructed;
    return extras && extras->cutAttributes ? *extras->cutAttributes : kConstructed;
}

CCutAttributes& CCurve::CutAttributes()
{
    CCurveExtras& e = Extras();
    if (!e.cutAttributes)
        e.cutAttributes = std::make_unique<CCutAttributes>();
    return *e.cutAttributes;
}

const CPointList& CCurve::GetGripPoints() const
{
    static const CPointList kNone;
    return extras ? extras->gripPoints : kNone;
}

// Makes the extras block even if the caller only reads; GetGripPoints does not.
CPointList& CCurve::GripPoints()
{
    return Extras().gripPoints;
}

const CPointList& CCurve::GetMarkerPoints() const
{
    static const CPointList kNone;
    return extras ? extras->markerPoints : kNone;
}

CPointList& CCurve::MarkerPoints()
{
    return Extras().markerPoints;
}

const std::vector<CSynchroPoint>& CCurve::GetSyncPoints() const
{
    static const std::vector<CSynchroPoint> kNone;
    return extras ? extras->syncPoints : kNone;
}

std::vector<CSynchroPoint>& CCurve::SyncPoints()
{
    return Extras().syncPoints;
}

int32_t CCurve::GetBoxDisplay() const
{
    return extras ? extras->boxDisplay : 0;
}

// Zero on an entity without extras is already what GetBoxDisplay returns, so no block is made for
// it.
void CCurve::SetBoxDisplay(int32_t value)
{
    if (value != 0 || extras)
        Extras().boxDisplay = value;
}

// Null if none was made. The entity owns the outline and FreeCache deletes it, so the pointer does
// not outlive a SetColor or a geometry change.
CDeviceOutline* CCurve::GetDeviceOutline() const
{
    return extras ? extras->deviceOutline.get() : nullptr;
}

CDeviceOutline& CCurve::DeviceOutline()
{
    CCurveExtras& e = Extras();
    if (!e.deviceOutline)
        e.deviceOutline = std::make_unique<CDeviceOutline>();
    return *e.deviceOutline;
}

// Values outside the range become 7: both -3 and 256 do, while -2 and 255 are kept.
void CCurve::SetColor(int value)
{
    color = (value < kMinColor || value > kMaxColor) ? kFallbackColor : static_cast<int16_t>(value);
    FreeCache();
}

// Unlike SetColor, this leaves the caches as they are.
void CCurve::CopyStyle(const CCurve& other)
{
    layer = other.layer;
    color = other.color;
    linePattern = other.linePattern;
    lineweight = other.lineweight;
    patternScale = other.patternScale;
}

void CCurve::ResetStyle()
{
    layer = 0;
    linePattern = -1;
    lineweight = -1;
    color = -1;
    patternScale = 1.0f;
}

// Selecting with mode 1 sets the grips bit and with mode 2 the second selection bit; each call
// clears the one that does not apply. Deselecting clears both and empties the grip points.
void CCurve::SetSelected(bool on, int mode)
{
    if (on) {
        flags |= CurveFlag::Selected;
        if (mode == 1)
            flags |= CurveFlag::Grips;
        else
            flags &= static_cast<uint16_t>(~CurveFlag::Grips);
    } else {
        flags &= static_cast<uint16_t>(~(CurveFlag::Selected | CurveFlag::Grips));
    }
    if (on && mode == 2)
        flags |= CurveFlag::SecondSelection;
    else
        flags &= static_cast<uint16_t>(~CurveFlag::SecondSelection);
    // Only deselecting with mode 0 ends the edited state; other modes leave that bit alone.
    if (!on && mode == 0)
        flags &= static_cast<uint16_t>(~CurveFlag::Edited);
    if (!on)
        if (extras)
            extras->gripPoints.RemoveAll();
}

// A positive erase mark hides the selection without clearing its bit, so the entity counts as
// selected again once the mark is back at 0.
bool CCurve::IsSelected() const
{
    return (flags & CurveFlag::Selected) && eraseMark <= 0;
}

bool CCurve::IsSelectedWithGrips() const
{
    return IsSelected() && (flags & CurveFlag::Grips);
}

void CCurve::SetEdited(bool on)
{
    if (on)
        flags |= CurveFlag::Edited;
    else
        flags &= static_cast<uint16_t>(~CurveFlag::Edited);
}

// Changes the bit alone; GeometryChanged also drops the caches and the grip and marker points.
void CCurve::SetGeometryChanged(bool on)
{
    if (on)
        flags |= CurveFlag::GeometryChanged;
    else
        flags &= static_cast<uint16_t>(~CurveFlag::GeometryChanged);
}

// --- kind records ----------------------------------------------------------------------------

namespace {
// The cast is unchecked, so whoever sets one of these kinds must store a record of the matching
// type with it. Another kind, or a missing record, gives null.
template <class Record>
Record* RecordOfKind(const CCurve& c, std::initializer_list<int16_t> kinds)
{
    for (int16_t k : kinds)
        if (c.kind == k)
            return static_cast<Record*>(c.record.get());
    return nullptr;
}
}  // namespace

CSplineData* CCurve::GetSplineData() const
{
    return RecordOfKind<CSplineData>(*this, {CurveKind::Spline});
}
CCircleData* CCurve::GetCircleData() const
{
    // Only a circle read from a file keeps its values; one made otherwise may
    // carry a record of the kind it was.
    return kind == CurveKind::Circle ? dynamic_cast<CCircleData*>(record.get()) : nullptr;
}
CEllipseData* CCurve::GetEllipseData() const
{
    // An ellipse had no record before, so one reached by another way than
    // MakeEllipse may carry a record of the kind it was.
    return kind == CurveKind::Ellipse ? dynamic_cast<CEllipseData*>(record.get()) : nullptr;
}
CEllipticalArcData* CCurve::GetEllipticalArcData() const
{
    return RecordOfKind<CEllipticalArcData>(*this, {CurveKind::EllipticalArc});
}
CPointData* CCurve::GetPointData() const
{
    return RecordOfKind<CPointData>(*this, {CurveKind::Point});
}
CSmartShapeData* CCurve::GetSmartShapeData() const
{
    return RecordOfKind<CSmartShapeData>(*this, {CurveKind::SmartShape});
}
CTextData* CCurve::GetTextData() const
{
    // Both text kinds share one record type.
    return RecordOfKind<CTextData>(*this, {CurveKind::Text, CurveKind::MultilineText});
}
CAttributeData* CCurve::GetAttributeData() const
{
    return RecordOfKind<CAttributeData>(*this, {CurveKind::Attribute});
}

// Does nothing unless the entity is a point that already has its record; none is made here.
void CCurve::SetPointData(int32_t displayMode, int32_t displayWord, double size, const std::string& label)
{
    CPointData* data = GetPointData();
    if (!data)
        return;
    data->displayMode = displayMode;
    data->displayWord = displayWord;
    data->size = size;
    data->label = label;
    // Comes after the new values are stored, so that nothing cached from the old ones remains.
    GeometryChanged();
}

int32_t CCurve::GetPointDisplayMode() const
{
    const CPointData* d = GetPointData();
    return d ? d->displayMode : 0;
}
int32_t CCurve::GetPointDisplayWord() const
{
    const CPointData* d = GetPointData();
    return d ? d->displayWord : 0;
}
// Without a point record the size is 1.0, not 0 as for the display values.
double CCurve::GetPointSize() const
{
    const CPointData* d = GetPointData();
    return d ? d->size : 1.0;
}
std::string CCurve::GetPointLabel() const
{
    const CPointData* d = GetPointData();
    return d ? d->label : std::string();
}

// Only the value 1 counts as constant; any other value, or an entity of another kind, gives false.
bool CCurve::IsConstantAttribute() const
{
    const CAttributeData* d = GetAttributeData();
    return d && d->constant == 1;
}
