// The stored form of one entity: a record in a memory file.

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/base/ModelIO.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "platform/base/RecordVersion.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {
constexpr int kHeaderSize = 20;
constexpr int kOldHeaderSize = 18;
// Vertex x, y, bulge.
constexpr std::size_t kVertexBytes = 24;
// The box that closes a path block.
constexpr std::size_t kBoxBytes = 32;
// Below this sum of an ellipse's centre coordinates and axes its path is
// always made (the control net squares no value that could overflow).
constexpr double kWaitingPathLimit = 1e100;

bool AllFinite(std::initializer_list<double> values)
{
    for (double v : values)
        if (!geometry_tol::IsStorableCoordinate(v))
            return false;
    return true;
}

void WritePoint(CMemFile& file, const PathPoint& p)
{
    WriteValue(file, p.x);
    WriteValue(file, p.y);
}

PathPoint ReadPoint(CMemFile& file)
{
    const double x = ReadValue<double>(file);
    const double y = ReadValue<double>(file);
    return {x, y};
}

bool HasPathBlock(int16_t kind)
{
    using namespace CurveKind;
    return kind == Arc || kind == Polyline || kind == Region || kind == Text || kind == MultilineText ||
           (kind >= TextPicture && kind <= Leader) || kind == Insert || kind == Attribute || kind == Xref ||
           kind == PrintSheet;
}

// What a circle or arc record stores of its path: centre x and y, radius,
// start and end angle, direction.
using ArcValues = std::array<double, 6>;
ArcValues StoredArcValues(const PathObj* p)
{
    PathPoint c{};
    double r = 0.0, start = 0.0, sweep = 0.0;
    int32_t dir = 1;
    if (p)
        path_arc_data(p, &c, &r, &start, &sweep, &dir);
    return {c.x, c.y, r, start, start + sweep, static_cast<double>(dir)};
}

// The six a circle record stores: those it was read with while its path
// still gives back what it gave when made of them, else the path's own. Made
// again from stored values a path gives them back only up to rounding, so
// without the kept values a record read and written could change at every
// round.
ArcValues StoredCircleValues(const CCurve& c)
{
    const ArcValues given = StoredArcValues(c.path.get());
    if (const CCircleData* d = c.GetCircleData(); d && std::memcmp(d->pathGave.data(), given.data(), sizeof given) == 0)
        return d->values;
    return given;
}

bool IsRegisteredKind(int16_t kind)
{
    using namespace CurveKind;
    return kind == Region || (kind >= TextPicture && kind <= Leader) || kind == Insert || kind == Xref ||
           kind == PrintSheet;
}
}  // namespace

int CCurve::GetRecordHeaderSize(std::string_view version)
{
    return version == "V0.01" ? kOldHeaderSize : kHeaderSize;
}

// --- path block ----------------------------------------------------------------------------------

namespace {
// What a path block stores: line and arc paths as the one-segment polyline
// they equal, no path as the unit line along x.
struct StoredPath {
    std::vector<PathVertex> vertices;
    PathBox box{};
};

StoredPath StoredPathOf(const PathObj* path)
{
    PathObjPtr stand;
    const PathObj* p = path;
    if (!p || p->kind != PATH_POLYLINE) {
        PathPoint s{0.0, 0.0};
        PathPoint e{1.0, 0.0};
        double sweep = 0.0;
        if (p && (p->kind == PATH_LINE || p->kind == PATH_ARC)) {
            path_start_point(p, &s);
            path_end_point(p, &e);
            if (p->kind == PATH_ARC)
                path_arc_swept_angle(p, &sweep);
        }
        const PathPoint pts[2] = {s, e};
        stand.reset(path_poly_from_points(pts, 2));
        if (stand) {
            path_poly_body_of(stand.get())->vertices[0].bulge = std::tan(sweep / 4.0);
            path_update_box(stand.get());
        }
        p = stand.get();
    }
    StoredPath out;
    std::vector<PathVertex>& vertices = out.vertices;
    const int32_t n = p ? path_vertex_count(p) : 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
        PathPoint s{};
        PathPoint e{};
        double bulge = 0.0;
        poly_body_segment_data(path_poly_body_of(p), i, &s, &e, &bulge);
        if (i == 0)
            vertices.push_back({s.x, s.y, bulge});
        else
            vertices.back().bulge = bulge;
        vertices.push_back({e.x, e.y, 0.0});
    }
    if (n == 1) {
        PathPoint s{};
        path_first_point(p, &s);
        vertices.push_back({s.x, s.y, 0.0});
    }
    if (p)
        out.box = p->box;
    return out;
}

// A point entity stores its record's position when the path's centre is that
// position within the point tolerance (the exact value typed or imported).
PathPoint StoredPointPosition(const CCurve& c)
{
    PathPoint at{};
    if (const PathObj* p = c.path.get())
        path_arc_centre(p, &at);
    if (const CPointData* d = c.GetPointData();
        d && std::fabs(at.x - d->position.x) <= path_tol_point() && std::fabs(at.y - d->position.y) <= path_tol_point())
        at = {d->position.x, d->position.y};
    return at;
}

bool IsStorableVertex(const PathVertex& v)
{
    return AllFinite({v.x, v.y}) && std::isfinite(v.bulge);
}
}  // namespace

void CCurve::WritePathBlock(CMemFile& file) const
{
    const StoredPath stored = StoredPathOf(path.get());
    const std::vector<PathVertex>& vertices = stored.vertices;
    const PathPoint first = vertices.empty() ? PathPoint{0.0, 0.0} : PathPoint{vertices[0].x, vertices[0].y};
    WritePoint(file, first);
    WriteValue(file, static_cast<int32_t>(vertices.size()));
    for (const PathVertex& v : vertices) {
        WriteValue(file, v.x);
        WriteValue(file, v.y);
        WriteValue(file, v.bulge);
    }
    WriteValue(file, stored.box.xmin);
    WriteValue(file, stored.box.ymin);
    WriteValue(file, stored.box.xmax);
    WriteValue(file, stored.box.ymax);
}

bool CCurve::IsStorablePathBlock() const
{
    for (const PathVertex& v : StoredPathOf(path.get()).vertices)
        if (!IsStorableVertex(v))
            return false;
    return true;
}

bool CCurve::ReadPathBlock(CMemFile& file, bool* outOfRange)
{
    path.reset();
    ReadPoint(file);
    const int32_t n = ReadValue<int32_t>(file);
    if (file.Failed() || !file.CheckCount(n, kVertexBytes) || file.BytesLeft() < n * kVertexBytes + kBoxBytes) {
        file.SetFailed();
        return false;
    }
    if (n == 0) {
        file.Seek(static_cast<int64_t>(kBoxBytes), CMemFile::current);
        return true;
    }
    PathObjPtr made(path_poly_alloc(n + 1, n));
    if (!made)
        return false;
    PathVertex* vertices = path_poly_body_of(made.get())->vertices;
    bool inRange = true;
    for (int32_t i = 0; i < n; ++i) {
        vertices[i].x = ReadValue<double>(file);
        vertices[i].y = ReadValue<double>(file);
        vertices[i].bulge = ReadValue<double>(file);
        inRange = inRange && IsStorableVertex(vertices[i]);
    }
    // The stored box is superseded by the one the vertices give.
    file.Seek(static_cast<int64_t>(kBoxBytes), CMemFile::current);
    if (!inRange) {
        // Read to its end, the block leaves the stream in step: only its
        // entity is lost when the caller can drop that alone.
        if (!outOfRange) {
            file.SetFailed();
            return false;
        }
        *outOfRange = true;
        return !file.Failed();
    }
    made->start = {0.0, 0};
    made->end = {static_cast<double>(n - 1), n >= 2 ? n - 2 : 0};
    path_update_box(made.get());
    path = std::move(made);
    return !file.Failed();
}

// --- records ---------------------------------------------------------------------------------------

bool CCurve::WriteToMemFile(CMemFile& file) const
{
    uint8_t header[kHeaderSize] = {};
    std::memcpy(header + 0, &id, 4);
    std::memcpy(header + 4, &kind, 2);
    std::memcpy(header + 6, &layer, 2);
    std::memcpy(header + 8, &linePattern, 2);
    std::memcpy(header + 10, &lineweight, 2);
    std::memcpy(header + 12, &color, 2);
    std::memcpy(header + 16, &patternScale, 4);
    file.Write(header, sizeof header);
    if (file.CarriesMemoryFields())
        WriteValue(file, eraseMark);
    WriteValue(file, uint8_t{0});
    WriteGeometry(file);
    return true;
}

void CCurve::WriteGeometry(CMemFile& file) const
{
    using namespace CurveKind;
    // The kinds whose path can wait store their record: a save makes no path.
    const PathObj* p = pathWaits ? nullptr : path.get();
    switch (kind) {
    case Line:
    case ConstructionLine:
    case Ray: {
        PathPoint s{};
        PathPoint e{};
        path_first_point(p, &s);
        path_last_point(p, &e);
        WritePoint(file, s);
        WritePoint(file, e);
        return;
    }
    case Circle: {
        const ArcValues v = StoredCircleValues(*this);
        WritePoint(file, {v[0], v[1]});
        WriteValue(file, v[2]);
        WriteValue(file, v[3]);
        WriteValue(file, v[4]);
        WriteValue(file, static_cast<int32_t>(v[5]));
        return;
    }
    case Spline:
        if (const CSplineData* d = GetSplineData())
            d->Write(file);
        else
            CSplineData().Write(file);
        return;
    case Ellipse:
    case EllipticalArc: {
        // The values the ellipse was made of, not those its path gives back:
        // those move by a rounding step at every save and reload.
        const EllipseValues e = GetEllipseValues().value_or(EllipseValues{});
        WritePoint(file, {e.centre.x, e.centre.y});
        WriteValue(file, e.a);
        WriteValue(file, e.b);
        WriteValue(file, e.rotation);
        if (kind == EllipticalArc) {
            const CEllipticalArcData* d = GetEllipticalArcData();
            WriteValue(file, d ? d->startAngle : 0.0);
            WriteValue(file, d ? d->endAngle : 0.0);
        }
        return;
    }
    case Point: {
        WritePoint(file, StoredPointPosition(*this));
        if (const CPointData* d = GetPointData())
            d->Write(file);
        else
            CPointData().Write(file);
        return;
    }
    case SmartShape:
        if (const CSmartShapeData* d = GetSmartShapeData())
            d->Write(file);
        else
            CSmartShapeData().Write(file);
        return;
    default: break;
    }
    if (kind == Region) {
        // The region's own fields come before its outline.
        WriteRegionBody(*this, file);
        return;
    }
    if (!HasPathBlock(kind))
        return;
    WritePathBlock(file);
    if (kind == Text || kind == MultilineText) {
        if (const CTextData* d = GetTextData())
            d->Write(file);
        else
            CTextData().Write(file);
    } else if (kind == Attribute) {
        if (const CAttributeData* d = GetAttributeData())
            d->Write(file);
        else
            CAttributeData().Write(file);
    } else if (record) {
        record->Write(file);
    }
}

RecordStatus CCurve::ReadRecord(CMemFile& file, std::string_view version)
{
    if (kind != CurveKind::Empty)
        Clear(false, false);
    flags |= CurveFlag::GeometryChanged;
    const int headerSize = GetRecordHeaderSize(version);
    uint8_t header[kHeaderSize] = {};
    std::memcpy(header + 16, &patternScale, 4);
    if (!file.ReadExact(header, static_cast<std::size_t>(headerSize)))
        return RecordStatus::FormatError;
    std::memcpy(&id, header + 0, 4);
    std::memcpy(&kind, header + 4, 2);
    std::memcpy(&layer, header + 6, 2);
    std::memcpy(&linePattern, header + 8, 2);
    std::memcpy(&lineweight, header + 10, 2);
    std::memcpy(&color, header + 12, 2);
    std::memcpy(&patternScale, header + 16, 4);
    if (file.CarriesMemoryFields())
        eraseMark = ReadValue<int16_t>(file);
    if (VersionIsNewer(version, "V0.02"))
        ReadValue<uint8_t>(file);
    if (file.Failed())
        return RecordStatus::FormatError;
    return ReadGeometry(file);
}

RecordStatus CCurve::ReadGeometry(CMemFile& file)
{
    using namespace CurveKind;
    const int16_t k = kind;
    // A value beyond the stored range is found once its record has been read
    // to the end, so that the collection can drop that record alone.
    bool outOfRange = false;
    const auto done = [&](bool usable) {
        if (file.Failed())
            return RecordStatus::FormatError;
        if (outOfRange)
            return RecordStatus::OutOfRange;
        return usable ? RecordStatus::Ok : RecordStatus::Unusable;
    };
    switch (k) {
    case Line:
    case ConstructionLine:
    case Ray: {
        const PathPoint s = ReadPoint(file);
        const PathPoint e = ReadPoint(file);
        if (file.Failed())
            return RecordStatus::FormatError;
        if (!AllFinite({s.x, s.y, e.x, e.y}))
            return RecordStatus::OutOfRange;
        MakeLinePath(CPoint2D(s.x, s.y), CPoint2D(e.x, e.y));
        kind = k;
        return done(true);
    }
    case Circle: {
        const PathPoint c = ReadPoint(file);
        const double r = ReadValue<double>(file);
        const double start = ReadValue<double>(file);
        const double end = ReadValue<double>(file);
        const int32_t dir = ReadValue<int32_t>(file);
        if (file.Failed())
            return RecordStatus::FormatError;
        if (!AllFinite({c.x, c.y, r, start, end}))
            return RecordStatus::OutOfRange;
        SetArcPath(c.x, c.y, r, start, end, dir);
        kind = k;
        auto kept = std::make_unique<CCircleData>();
        kept->values = {c.x, c.y, r, start, end, static_cast<double>(dir)};
        kept->pathGave = StoredArcValues(path.get());
        record = std::move(kept);
        return done(true);
    }
    case Spline: {
        CSplineData data;
        if (!data.Read(file))
            return RecordStatus::FormatError;
        for (const CPoint2D& p : data.points)
            if (!AllFinite({p.x, p.y}))
                return RecordStatus::OutOfRange;
        if (!AllFinite({data.startTangentX, data.startTangentY, data.endTangentX, data.endTangentY}))
            return RecordStatus::OutOfRange;
        const int32_t hasTangents = data.hasTangents;
        const int32_t closed = data.closed;
        // Moved, not copied: the points are the record's own from here.
        record = std::make_unique<CSplineData>(std::move(data));
        kind = Spline;
        // The path is made from the points when first asked for.
        const bool made = MakeSplineFromRecord(hasTangents ? 2 : closed ? 1 : 0, true);
        // The makers reset these flags from the variant they ran; keep the stored words.
        if (CSplineData* d = GetSplineData()) {
            d->hasTangents = hasTangents;
            d->closed = closed;
        }
        return done(made);
    }
    case Ellipse:
    case EllipticalArc: {
        const PathPoint c = ReadPoint(file);
        const double a = ReadValue<double>(file);
        const double b = ReadValue<double>(file);
        const double rot = ReadValue<double>(file);
        double start = 0.0, end = 0.0;
        if (k == EllipticalArc) {
            start = ReadValue<double>(file);
            end = ReadValue<double>(file);
        }
        if (file.Failed())
            return RecordStatus::FormatError;
        if (!AllFinite({c.x, c.y, a, b, rot, start, end}))
            return RecordStatus::OutOfRange;
        // An axis no longer than the length tolerance leaves no curve: its
        // path gives back neither the axes nor the centre it was made of.
        if (!(std::fabs(a) > geometry_tol::kLength) || !(std::fabs(b) > geometry_tol::kLength))
            return RecordStatus::Unusable;
        if (k == Ellipse)
            MakeEllipse(c.x, c.y, a, b, rot);
        else
            MakeEllipticalArc(c.x, c.y, a, b, rot, start, end, true, true);
        // The path is made when first used. Values of moderate size always
        // make one; huge ones are tried now so that a record whose path
        // cannot be made is dropped here.
        const double magnitude = std::fabs(c.x) + std::fabs(c.y) + std::fabs(a) + std::fabs(b);
        return done(magnitude < kWaitingPathLimit || path.get() != nullptr);
    }
    case Point: {
        const PathPoint pos = ReadPoint(file);
        CPointData data;
        if (!data.Read(file) || file.Failed())
            return RecordStatus::FormatError;
        if (!AllFinite({pos.x, pos.y}))
            return RecordStatus::OutOfRange;
        SetAsPoint(pos.x, pos.y, data.displayMode, data.displayWord, data.size, data.label, data.value4);
        return done(true);
    }
    case SmartShape: {
        CSmartShapeData data;
        if (!data.Read(file))
            return RecordStatus::FormatError;
        SetSmartShape(data);
        return done(true);
    }
    default: break;
    }
    if (k == Region)
        return ReadRegionBody(*this, file, &outOfRange) ? done(true) : RecordStatus::FormatError;
    if (!HasPathBlock(k))
        return done(true);
    if (!ReadPathBlock(file, &outOfRange))
        return RecordStatus::FormatError;
    if (k == Text || k == MultilineText) {
        auto data = std::make_unique<CTextData>();
        if (!data->Read(file))
            return RecordStatus::FormatError;
        // A placement beyond the stored range is refused as the writer refuses
        // it; the record has been read to its end, so it is dropped alone.
        outOfRange = outOfRange || !data->IsStorable();
        record = std::move(data);
        // Texts saved without their box (imported before imports laid them
        // out: stored as the stand-in unit line) get it back, and with it
        // their extents. A laid-out box is a closed four-corner polyline.
        const bool boxless = !path || path->kind != PATH_POLYLINE || path_poly_body_of(path.get())->count < 4;
        if (k == Text && boxless && !outOfRange) {
            UpdateTextGeometry(*this);
            UpdatePathBox();
            // A box laid out beyond the range could never be stored again.
            outOfRange = !IsStorablePathBlock();
        }
        return done(true);
    }
    if (k == Attribute) {
        auto data = std::make_unique<CAttributeData>();
        if (!data->Read(file))
            return RecordStatus::FormatError;
        outOfRange = outOfRange || !data->IsStorable();
        record = std::move(data);
        return done(true);
    }
    if (IsRegisteredKind(k)) {
        // Records have no length: without a reader the rest of the stream is unreadable.
        std::unique_ptr<CKindRecord> data = MakeRegisteredKindRecord(k);
        if (!data || !data->Read(file))
            return RecordStatus::FormatError;
        record = std::move(data);
    }
    return done(true);
}

// --- the stored range -------------------------------------------------------------------------------

bool IsStorable(const CCurve& c)
{
    // The values checked are those WriteGeometry stores and ReadGeometry
    // refuses beyond the range, taken the way the writer takes them.
    using namespace CurveKind;
    // The kinds whose path can wait are checked by their record: a check
    // makes no path.
    const PathObj* p = c.PathWaits() ? nullptr : c.path.get();
    switch (c.kind) {
    case Line:
    case ConstructionLine:
    case Ray: {
        PathPoint s{};
        PathPoint e{};
        path_first_point(p, &s);
        path_last_point(p, &e);
        return AllFinite({s.x, s.y, e.x, e.y});
    }
    case Circle: {
        const ArcValues v = StoredCircleValues(c);
        return AllFinite({v[0], v[1], v[2], v[3], v[4]});
    }
    case Spline: {
        const CSplineData* d = c.GetSplineData();
        if (!d)
            return true;
        for (const CPoint2D& point : d->points)
            if (!AllFinite({point.x, point.y}))
                return false;
        return AllFinite({d->startTangentX, d->startTangentY, d->endTangentX, d->endTangentY});
    }
    case Ellipse:
    case EllipticalArc: {
        const EllipseValues e = c.GetEllipseValues().value_or(EllipseValues{});
        const CEllipticalArcData* d = c.kind == EllipticalArc ? c.GetEllipticalArcData() : nullptr;
        return AllFinite(
            {e.centre.x, e.centre.y, e.a, e.b, e.rotation, d ? d->startAngle : 0.0, d ? d->endAngle : 0.0});
    }
    case Point: {
        const PathPoint at = StoredPointPosition(c);
        return AllFinite({at.x, at.y});
    }
    case SmartShape: return true;
    default: break;
    }
    if (c.kind == Region) {
        if (!c.IsStorablePathBlock())
            return false;
        if (const CRegionData* d = GetRegionData(c))
            for (int i = 0; i < d->GetIslandCount(); ++i)
                if (const CCurve* island = d->GetIsland(i); island && !island->IsStorablePathBlock())
                    return false;
        return true;
    }
    if (!HasPathBlock(c.kind))
        return true;
    return c.IsStorablePathBlock() && (!c.record || c.record->IsStorable());
}
