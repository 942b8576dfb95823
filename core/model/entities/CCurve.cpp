#include "core/model/entities/CCurve.h"

#include "core/geometry/path/curve/PathBuild.h"
#include "core/model/base/ModelTolerance.h"
#include "core/settings/COpzioni.h"
#include "platform/base/FixedSizePool.h"

namespace {
// Colour codes: -2 by block, -1 by layer, 0..255 palette; anything else is white.
constexpr int kMinColor = -2;
constexpr int kMaxColor = 255;
constexpr int16_t kFallbackColor = 7;

constexpr int32_t kTextFilterGroup = 0x7000;
constexpr int32_t kDimensionFilterGroup = 0x7f0000;

int32_t FilterBitsOf(int16_t kind)
{
    using namespace CurveKind;
    if (kind >= Line && kind <= Region)
        return 1 << (kind - 1);
    switch (kind) {
    case Text:
    case MultilineText:
    case TextPicture: return kTextFilterGroup;
    case RasterImage: return 0x8000;
    case Insert: return 0x800000;
    case Attribute: return 0x1000000;
    case Xref: return 0x2000000;
    case PrintSheet: return 0x4000000;
    default:
        if (kind >= LinearDim && kind <= Leader)
            return kDimensionFilterGroup;
        return 0;
    }
}
}  // namespace

namespace {
// Never destroyed: entities held by static objects may outlive any other
// static, and the pool must still take them back.
CFixedSizePool& EntityPool()
{
    static auto* pool = new CFixedSizePool(sizeof(CCurve), alignof(CCurve));
    return *pool;
}
}  // namespace

void* CCurve::operator new(std::size_t size)
{
    // A class derived from CCurve with its own size goes to the general heap.
    return size == sizeof(CCurve) ? EntityPool().Allocate() : ::operator new(size);
}

void CCurve::operator delete(void* p, std::size_t size) noexcept
{
    if (size == sizeof(CCurve))
        EntityPool().Free(p);
    else
        ::operator delete(p);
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

void CCurve::FreeCache()
{
    primitives.reset();
    deviceOutline.reset();
    if (record)
        record->FreeCache();
}

void CCurve::InvalidateCache()
{
    gripPoints.RemoveAll();
    markerPoints.RemoveAll();
    FreeCache();
}

void CCurve::FreePaths()
{
    path.reset();
    FreeDerivedPath();
    FreeCache();
    gripPoints.RemoveAll();
    markerPoints.RemoveAll();
}

void CCurve::GeometryChanged()
{
    flags |= CurveFlag::GeometryChanged;
    InvalidateCache();
}

void CCurve::Clear(bool resetId, bool resetStyle)
{
    FreePaths();
    eraseMark = 0;
    syncPoints.clear();
    if (resetId)
        id = 0;
    if (resetStyle)
        ResetStyle();
    flags = 0;
    record.reset();
    kind = CurveKind::Empty;
}

void CCurve::Copy(const CCurve& source)
{
    if (this == &source)
        return;
    Clear(false, false);
    if (source.path)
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
    if (source.cutAttributes)
        cutAttributes = std::make_unique<CCutAttributes>(*source.cutAttributes);
    else
        cutAttributes.reset();
    boxDisplay = source.boxDisplay;
    syncPoints = source.syncPoints;
    // Records of other kinds copy themselves, caches and own collections included.
    if (source.record)
        record = source.record->Clone();
}

const CCutAttributes& CCurve::GetCutAttributes() const
{
    static const CCutAttributes kConstructed;
    return cutAttributes ? *cutAttributes : kConstructed;
}

CCutAttributes& CCurve::CutAttributes()
{
    if (!cutAttributes)
        cutAttributes = std::make_unique<CCutAttributes>();
    return *cutAttributes;
}

void CCurve::SetColor(int value)
{
    color = (value < kMinColor || value > kMaxColor) ? kFallbackColor : static_cast<int16_t>(value);
    FreeCache();
}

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
    if (!on && mode == 0)
        flags &= static_cast<uint16_t>(~CurveFlag::Edited);
    if (!on)
        gripPoints.RemoveAll();
}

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

void CCurve::SetGeometryChanged(bool on)
{
    if (on)
        flags |= CurveFlag::GeometryChanged;
    else
        flags &= static_cast<uint16_t>(~CurveFlag::GeometryChanged);
}

int32_t CCurve::MatchesFilter(int32_t mask) const
{
    return mask & FilterBitsOf(kind);
}

// --- kind records ----------------------------------------------------------------------------

namespace {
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
    return RecordOfKind<CTextData>(*this, {CurveKind::Text, CurveKind::MultilineText});
}
CAttributeData* CCurve::GetAttributeData() const
{
    return RecordOfKind<CAttributeData>(*this, {CurveKind::Attribute});
}

void CCurve::SetPointData(int32_t displayMode, int32_t displayWord, double size, const std::string& label)
{
    CPointData* data = GetPointData();
    if (!data)
        return;
    data->displayMode = displayMode;
    data->displayWord = displayWord;
    data->size = size;
    data->label = label;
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

bool CCurve::IsConstantAttribute() const
{
    const CAttributeData* d = GetAttributeData();
    return d && d->constant == 1;
}
