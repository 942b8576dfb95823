#include "exchange/dxf/DxfImport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "core/geometry/CPointList.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

namespace {

constexpr double kDegToRad = 0.017453292519943295;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A LINE shorter than this (sum of the coordinate differences) is dropped.
constexpr double kShortLine = 1e-7;
// Bulges below this magnitude give straight segments.
constexpr double kBulgeScale = 10000.0;
// Parameters this close to 0 and 2 pi make an ellipse full.
constexpr double kFullEllipse = 1e-7;
constexpr double kMinPatternScale = 0.001;
constexpr double kMinWidthFactor = 0.0001;
// Text heights: the program's style height per DXF text height.
constexpr double kTextHeightFactor = 1.2;
constexpr double kMTextHeightFactor = 1.5;
// Multi-line texts: lines lie this many text heights apart.
constexpr double kMTextLineSpacing = 1.5;
constexpr double kMTextDirection = 1e-6;
constexpr double kTextRotated = 1e-7;
// A linear dimension this close to the X or Y direction measures along it.
constexpr double kAxisDirection = 1e-7;
// The dimension type's bit for a text the user placed.
constexpr int32_t kDimTextPlacedByUser = 128;
// A leader needs an arrow at least this long (its own, else the drawing's).
constexpr double kMinLeaderArrow = 1e-6;
// Arrowhead kind of a leader: the closed blank arrow of the catalogue.
constexpr int16_t kLeaderArrowKind = 1;
// Flattening of control-point splines: chord deviation per drawing extent.
constexpr double kSplineFlatness = 1e-4;
constexpr int kSplineMaxDepth = 10;
constexpr int kMaxSplineDegree = 8;

std::string TrimRight(std::string_view s)
{
    std::size_t n = s.size();
    while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t' || s[n - 1] == '\r' || s[n - 1] == '\n'))
        --n;
    return std::string(s.substr(0, n));
}

struct EntityStyle {
    int16_t layer = 0;
    int16_t colour = -1;
    int16_t pattern = 0;
    int16_t weight = -1;
    double scale = 1.0;
};

int16_t ImportColour(int16_t dxf)
{
    if (dxf == 256)
        return -1;
    if (dxf == 0)
        return -2;
    return dxf;
}

int16_t PatternIndex(const CQVKCurves& target, const std::string& name)
{
    const CLinePatternTable* table = target.GetLinePatternTable();
    if (!table || name.empty())
        return 0;
    bool found = false;
    const int i = table->Lookup(name, found);
    return found ? static_cast<int16_t>(i) : 0;
}

// Nullopt for an entity on a layer that is off or frozen (and which of the two).
std::optional<EntityStyle> ResolveStyle(const DxfDatabase& db, const CQVKCurves& target, const DxfEntityHeader& h,
                                        std::optional<DxfPassReason>& why)
{
    EntityStyle s;
    const DxfLayerRecord* layer = DxfLayerByHandle(db, h.layer);
    if (layer) {
        if (layer->flags & 1) {
            why = DxfPassReason::LayerFrozen;
            return std::nullopt;
        }
        if (layer->on == 0) {
            why = DxfPassReason::LayerOff;
            return std::nullopt;
        }
        if (CLayerTable* layers = target.GetLayerTable()) {
            bool found = false;
            const int i = layers->FindIndex(layer->name, found);
            s.layer = found ? static_cast<int16_t>(i) : 0;
        }
    }
    s.colour = ImportColour(h.color);
    const DxfLineTypeRecord* lt = h.line_type != 0 ? DxfLineTypeByHandle(db, h.line_type) : nullptr;
    if (!lt && layer)
        lt = DxfLineTypeByHandle(db, layer->line_type);
    s.pattern = lt ? PatternIndex(target, lt->name) : 0;
    s.weight = h.line_weight > 0 ? h.line_weight : -1;
    s.scale = std::max(std::fabs(h.line_type_scale), kMinPatternScale);
    return s;
}

CCurve* Create(CQVKCurves& target, const EntityStyle& s)
{
    const int i = target.AddCurveWithStyle(s.layer, s.colour, s.pattern, s.weight, s.scale, nullptr);
    return target.GetAt(i);
}

CPoint2D P(const DxfPoint3& p)
{
    return CPoint2D(p.x, p.y);
}

// --- control-point splines ----------------------------------------------------------------

struct Homogeneous {
    double x, y, w;
};

// A valid knot vector for n points of degree p: the file's when it fits,
// else clamped and uniform.
std::vector<double> KnotsFor(const DxfSplineData& s, int n, int p)
{
    const std::size_t m = static_cast<std::size_t>(n + p + 1);
    bool ok = s.knots.size() == m && s.knots[static_cast<std::size_t>(p)] < s.knots[static_cast<std::size_t>(n)];
    for (std::size_t i = 1; ok && i < s.knots.size(); ++i)
        ok = std::isfinite(s.knots[i]) && s.knots[i] >= s.knots[i - 1];
    if (ok)
        return s.knots;
    std::vector<double> k(m);
    for (std::size_t i = 0; i < m; ++i) {
        const int v = static_cast<int>(i) - p;
        k[i] = static_cast<double>(std::clamp(v, 0, n - p));
    }
    return k;
}

CPoint2D DeBoor(const std::vector<Homogeneous>& pw, const std::vector<double>& u, int p, double t)
{
    const int n = static_cast<int>(pw.size());
    int k = p;
    while (k < n - 1 && t >= u[static_cast<std::size_t>(k + 1)])
        ++k;
    std::vector<Homogeneous> d(static_cast<std::size_t>(p + 1));
    for (int j = 0; j <= p; ++j)
        d[static_cast<std::size_t>(j)] = pw[static_cast<std::size_t>(j + k - p)];
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double a0 = u[static_cast<std::size_t>(j + k - p)];
            const double a1 = u[static_cast<std::size_t>(j + 1 + k - r)];
            const double a = a1 > a0 ? (t - a0) / (a1 - a0) : 0.0;
            auto& dj = d[static_cast<std::size_t>(j)];
            const auto& dm = d[static_cast<std::size_t>(j - 1)];
            dj = {(1 - a) * dm.x + a * dj.x, (1 - a) * dm.y + a * dj.y, (1 - a) * dm.w + a * dj.w};
        }
    }
    const Homogeneous& r = d[static_cast<std::size_t>(p)];
    return r.w != 0.0 ? CPoint2D(r.x / r.w, r.y / r.w) : CPoint2D(r.x, r.y);
}

void FlattenSpan(CCurve& c, const std::vector<Homogeneous>& pw, const std::vector<double>& u, int p, double t0,
                 const CPoint2D& a, double t1, const CPoint2D& b, double tol, int depth)
{
    const double tm = 0.5 * (t0 + t1);
    const CPoint2D m = DeBoor(pw, u, p, tm);
    // Quarter points as well, so that an S-shaped span is not taken for flat.
    const CPoint2D q1 = DeBoor(pw, u, p, 0.5 * (t0 + tm));
    const CPoint2D q3 = DeBoor(pw, u, p, 0.5 * (tm + t1));
    auto off = [&](const CPoint2D& q) {
        const double dx = b.x - a.x, dy = b.y - a.y;
        const double len = std::hypot(dx, dy);
        if (len == 0.0)
            return std::hypot(q.x - a.x, q.y - a.y);
        return std::fabs((q.x - a.x) * dy - (q.y - a.y) * dx) / len;
    };
    if (depth < kSplineMaxDepth && (off(m) > tol || off(q1) > tol || off(q3) > tol)) {
        FlattenSpan(c, pw, u, p, t0, a, tm, m, tol, depth + 1);
        FlattenSpan(c, pw, u, p, tm, m, t1, b, tol, depth + 1);
        return;
    }
    c.AddPoint(b.x, b.y);
}

// The entity follows the rational B-spline of the control points; false
// (entity empty) for fewer points than degree + 1 or a degree above 8.
bool MakeRationalSpline(CCurve& c, const DxfSplineData& s)
{
    const int n = static_cast<int>(s.control.size());
    const int p = s.degree;
    c.Clear(false, false);
    if (p < 1 || p > kMaxSplineDegree || n < p + 1)
        return false;
    std::vector<Homogeneous> pw(static_cast<std::size_t>(n));
    double lo_x = s.control[0].x, hi_x = lo_x, lo_y = s.control[0].y, hi_y = lo_y;
    for (int i = 0; i < n; ++i) {
        const DxfPoint3& q = s.control[static_cast<std::size_t>(i)];
        double w = static_cast<std::size_t>(i) < s.weights.size() ? s.weights[static_cast<std::size_t>(i)] : 1.0;
        if (!(w > 0.0) || !std::isfinite(w))
            w = 1.0;
        pw[static_cast<std::size_t>(i)] = {q.x * w, q.y * w, w};
        lo_x = std::min(lo_x, q.x), hi_x = std::max(hi_x, q.x);
        lo_y = std::min(lo_y, q.y), hi_y = std::max(hi_y, q.y);
    }
    const std::vector<double> u = KnotsFor(s, n, p);
    const double tol = std::max((hi_x - lo_x) + (hi_y - lo_y), 1.0) * kSplineFlatness;
    const double t_end = u[static_cast<std::size_t>(n)];
    CPoint2D a = DeBoor(pw, u, p, u[static_cast<std::size_t>(p)]);
    c.BeginPolyline(a.x, a.y);
    for (int k = p; k < n; ++k) {
        const double t0 = u[static_cast<std::size_t>(k)], t1 = u[static_cast<std::size_t>(k + 1)];
        if (!(t1 > t0))
            continue;
        // The span's end evaluated just inside it; the last span ends on the curve's end.
        const CPoint2D b = t1 >= t_end ? DeBoor(pw, u, p, t_end) : DeBoor(pw, u, p, t1);
        FlattenSpan(c, pw, u, p, t0, a, t1, b, tol, 0);
        a = b;
    }
    if (c.GetPath(1))
        c.kind = CurveKind::Polyline;
    c.UpdatePathBox();
    return c.GetPath(1) != nullptr;
}

// --- entity kinds -------------------------------------------------------------------------

CTextStyle TextStyleFor(const DxfDatabase& db, const DxfTextData& d, bool mtext)
{
    CTextStyle st;
    const double factor = mtext ? kMTextHeightFactor : kTextHeightFactor;
    st.name = "FromDxf";
    st.fontFace = "Arial";
    st.height = static_cast<float>(d.height * factor);
    st.widthFactor = !mtext && d.width_factor > kMinWidthFactor ? static_cast<float>(d.width_factor) : 1.0f;
    st.obliqueAngle = 0.0f;
    const DxfTextStyleRecord* ds = DxfTextStyleByHandle(db, d.style);
    if (!ds)
        return st;
    if (!mtext && !ds->name.empty())
        st.name = ds->name;
    if (!ds->font.empty())
        st.fontFace = ds->font.substr(0, ds->font.find('.'));
    if (d.height <= 0.0)
        st.height = static_cast<float>(ds->last_height * factor);
    // A style without a width factor (group 41 left out) reads as 0, which
    // would draw the text without width: such a style keeps the factor 1.
    st.widthFactor = ds->width_factor > kMinWidthFactor ? static_cast<float>(ds->width_factor) : 1.0f;
    st.obliqueAngle = static_cast<float>(ds->oblique * kDegToRad);
    if (!mtext) {
        st.backwards = (ds->generation & 2) ? 1 : 0;
        st.upsideDown = (ds->generation & 4) ? 1 : 0;
    }
    return st;
}

void MakeText(CCurve& c, const std::string& text, const CPoint2D& anchor, double rotation, int32_t alignment,
              const CTextStyle& style)
{
    c.Clear(false, false);
    auto data = std::make_unique<CTextData>();
    data->content = text;
    data->insertPoint = anchor;
    data->alignPoint = anchor;
    data->angle = rotation;
    data->width = 0.0;
    data->alignment = alignment;
    data->style = style;
    c.record = std::move(data);
    c.kind = CurveKind::Text;
    // The box path, width and output point: a text without them has no
    // extents and is saved without its frame.
    UpdateTextGeometry(c);
    c.SetGeometryChanged(true);
}

void ConvertText(const DxfDatabase& db, CQVKCurves& target, const EntityStyle& s, const DxfTextData& d)
{
    const std::string text = TrimRight(d.text);
    if (text.empty())
        return;
    const CTextStyle st = TextStyleFor(db, d, false);
    const CPoint2D anchor = DxfTextUsesSecondPoint(d.justification) ? P(d.second) : P(d.point);
    if (CCurve* c = Create(target, s))
        MakeText(*c, text, anchor, d.rotation * kDegToRad, DxfTextAlignmentCode(d.justification), st);
}

void ConvertMText(const DxfDatabase& db, CQVKCurves& target, const EntityStyle& s, const DxfTextData& d)
{
    const CTextStyle st = TextStyleFor(db, d, true);
    const int32_t code = DxfTextAlignmentCode(d.justification);
    double rho = d.rotation;
    if (std::fabs(rho) < kMTextDirection &&
        (std::fabs(d.second.x) > kMTextDirection || std::fabs(d.second.y) > kMTextDirection))
        rho = std::atan2(d.second.y, d.second.x);
    const std::vector<std::string> lines = DxfSplitMText(DxfTranslateControlCodes(d.text));
    // One text per line, each 1.5 heights below the one before, across the
    // text's direction, as the viewer paints them.
    const double step = kMTextLineSpacing * d.height;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (TrimRight(lines[k]).empty())
            continue;
        const CPoint2D anchor(d.point.x + static_cast<double>(k) * step * std::sin(rho),
                              d.point.y - static_cast<double>(k) * step * std::cos(rho));
        if (CCurve* c = Create(target, s))
            MakeText(*c, lines[k], anchor, rho, code, st);
    }
}

void ConvertPolyline(CCurve& c, const DxfPolylineData& d)
{
    const auto& v = d.vertices;  // reversed: the file's first vertex is last
    const int n = static_cast<int>(v.size());
    const int m = d.flags == 64 ? n - 5 : n - 2;
    const DxfVertex& first = v[static_cast<std::size_t>(n - 1)];
    c.BeginPolylineSized(first.x, first.y, std::max(m + 2, 1));
    auto add = [&](const DxfVertex& at, double bulge) {
        if (static_cast<long long>(bulge * kBulgeScale) != 0)
            c.AddVertexReservedBulge(at.x, at.y, bulge);
        else
            c.AddVertexReserved(at.x, at.y);
    };
    for (int i = m; i >= 0; --i) {
        // The segment ending here takes the bulge of the vertex before it in file order.
        const double bulge = i + 1 < n ? v[static_cast<std::size_t>(i + 1)].bulge : 0.0;
        add(v[static_cast<std::size_t>(i)], bulge);
    }
    if (d.flags & 1)
        add(first, v[0].bulge);
    c.UpdatePathBox();
}

void ConvertSpline(const DxfDatabase&, CQVKCurves& target, const EntityStyle& s, const DxfSplineData& stored)
{
    // The arrays hold the file's order reversed.
    DxfSplineData d = stored;
    std::reverse(d.control.begin(), d.control.end());
    std::reverse(d.fit.begin(), d.fit.end());
    std::reverse(d.knots.begin(), d.knots.end());
    std::reverse(d.weights.begin(), d.weights.end());
    const bool has_control = !d.control.empty();
    const bool closed = (d.flags & 1) != 0;
    if (has_control) {
        // Control points win over fit points: they define the curve exactly.
        if (d.control.size() < 2)
            return;
        if (CCurve* c = Create(target, s))
            MakeRationalSpline(*c, d);
        return;
    }
    std::vector<DxfPoint3> pts = d.fit;
    if (pts.size() < 2)
        return;
    if (closed)
        pts.pop_back();
    double d0 = 1.0, d1 = 1.0;
    if (pts.size() >= 2) {
        d0 = std::hypot(pts[1].x - pts[0].x, pts[1].y - pts[0].y);
        const auto& a = pts[pts.size() - 2];
        const auto& b = pts.back();
        d1 = std::hypot(b.x - a.x, b.y - a.y);
    }
    CPointList list;
    for (const DxfPoint3& q : pts)
        list.AddCopy(P(q));
    CCurve* c = Create(target, s);
    if (!c)
        return;
    if (closed)
        c->MakeClosedSpline(&list);
    else
        c->MakeSplineWithTangents(&list, d.start_tangent.x * d0, d.start_tangent.y * d0, d.end_tangent.x * d1,
                                  d.end_tangent.y * d1);
}

void ConvertSolid(CQVKCurves& target, const EntityStyle& s, const DxfSolidData& d)
{
    CCurve outline(-1);
    outline.BeginPolyline(d.corners[0].x, d.corners[0].y);
    for (int i : {1, 3, 2, 0})
        outline.AddPoint(d.corners[static_cast<std::size_t>(i)].x, d.corners[static_cast<std::size_t>(i)].y);
    if (CCurve* c = Create(target, s))
        MakeRegion(*c, outline, true, false, false);
}

// --- hatches ------------------------------------------------------------------------------------

// A closed polyline through the loop's vertices, each bulge on the segment
// that starts at its vertex.
bool HatchLoopCurve(const DxfHatchLoop& loop, CCurve& c)
{
    const auto& v = loop.vertices;
    if (v.size() < 2)
        return false;
    c.BeginPolylineSized(v[0].x, v[0].y, static_cast<int>(v.size()) + 1);
    auto add = [&](const DxfVertex& at, double bulge) {
        if (static_cast<long long>(bulge * kBulgeScale) != 0)
            c.AddVertexReservedBulge(at.x, at.y, bulge);
        else
            c.AddVertexReserved(at.x, at.y);
    };
    for (std::size_t i = 1; i < v.size(); ++i)
        add(v[i], v[i - 1].bulge);
    add(v[0], v.back().bulge);
    c.kind = CurveKind::Polyline;
    c.UpdatePathBox();
    return true;
}

double LoopArea(const DxfHatchLoop& loop)
{
    double a = 0.0;
    const auto& v = loop.vertices;
    for (std::size_t i = 0; i < v.size(); ++i) {
        const DxfVertex& p = v[i];
        const DxfVertex& q = v[(i + 1) % v.size()];
        a += p.x * q.y - q.x * p.y;
    }
    return std::fabs(a) / 2.0;
}

// The drawing's hatch style of the pattern's name; a style made from the
// file's own pattern lines when the drawing has none of that name. The file
// gives the lines scaled and turned by the hatch's scale and angle: the style
// keeps them at scale 1 and angle 0, the region carries the rest, so hatches
// of one pattern at other scales share the style.
int16_t HatchStyleFor(CQVKCurves& target, const DxfHatchData& d)
{
    CHatchStyleTable* table = target.GetHatchStyleTable();
    if (!table || d.pattern_name.empty())
        return -1;
    bool found = false;
    int index = table->Lookup(d.pattern_name, found);
    if (found)
        return static_cast<int16_t>(index);
    if (d.lines.empty())
        return -1;
    const double scale = std::fabs(d.pattern_scale) > kMinPatternScale ? d.pattern_scale : 1.0;
    const double turn = -d.pattern_angle * kDegToRad;
    const double cs = std::cos(turn), sn = std::sin(turn);
    auto unit = [&](const DxfPoint3& p) {
        return CPoint2D((p.x * cs - p.y * sn) / scale, (p.x * sn + p.y * cs) / scale);
    };
    std::vector<std::string> definition;
    char buf[64];
    for (const DxfHatchPatternLine& line : d.lines) {
        const double angle = line.angle - d.pattern_angle;
        const double a = angle * kDegToRad;
        const CPoint2D base = unit(line.base);
        const CPoint2D offset = unit(line.offset);
        // The offset in the line's own axes: along it, then across.
        const double along = offset.x * std::cos(a) + offset.y * std::sin(a);
        const double across = -offset.x * std::sin(a) + offset.y * std::cos(a);
        std::string text;
        for (double v : {angle, base.x, base.y, along, across}) {
            std::snprintf(buf, sizeof buf, "%s%.17g", text.empty() ? "" : ",", v);
            text += buf;
        }
        for (double dash : line.dashes) {
            std::snprintf(buf, sizeof buf, ",%.17g", dash / scale);
            text += buf;
        }
        definition.push_back(text);
    }
    if (!table->ImportPatPattern(d.pattern_name, std::string(), definition, std::string()))
        return -1;
    index = table->Lookup(d.pattern_name, found);
    if (!found)
        return -1;
    // The file's pattern at its own size: no spreading of dense patterns.
    table->GetAt(index)->scale = 1.0;
    return static_cast<int16_t>(index);
}

// A region of the outermost loop with the others as islands: filled in the
// hatch's colour when solid, else hatched with the pattern. A hatch draws no
// outline of its own.
void ConvertHatch(CQVKCurves& target, const EntityStyle& s, const DxfHatchData& d)
{
    if (d.loops.empty())
        return;
    std::size_t outer = 0;
    for (std::size_t i = 1; i < d.loops.size(); ++i)
        if (LoopArea(d.loops[i]) > LoopArea(d.loops[outer]))
            outer = i;
    CCurve outline(-1);
    if (!HatchLoopCurve(d.loops[outer], outline))
        return;
    const int16_t style = d.solid ? -1 : HatchStyleFor(target, d);
    if (!d.solid && style < 0)
        return;
    CCurve* c = Create(target, s);
    if (!c || !MakeRegion(*c, outline, false, false, false))
        return;
    for (std::size_t i = 0; i < d.loops.size(); ++i) {
        CCurve island(-1);
        if (i != outer && HatchLoopCurve(d.loops[i], island))
            AddIsland(*c, island, false, false, false);
    }
    if (CRegionData* r = GetRegionData(*c))
        r->boundaryVisible = 0;
    if (d.solid) {
        SetFillColor(*c, s.colour > 0 ? s.colour : -1);
        SetFillTransparency(*c, 0);
    } else {
        SetHatchStyle(*c, style);
        SetHatchScale(*c, std::fabs(d.pattern_scale) > kMinPatternScale ? d.pattern_scale : 1.0);
        SetHatchAngle(*c, d.pattern_angle * kDegToRad);
    }
}

bool Converts(DxfEntityKind k)
{
    switch (k) {
    case DxfEntityKind::Line:
    case DxfEntityKind::Point:
    case DxfEntityKind::Circle:
    case DxfEntityKind::Ellipse:
    case DxfEntityKind::Spline:
    case DxfEntityKind::Text:
    case DxfEntityKind::Arc:
    case DxfEntityKind::Solid:
    case DxfEntityKind::Insert:
    case DxfEntityKind::Polyline:
    case DxfEntityKind::Dimension:
    case DxfEntityKind::MText:
    case DxfEntityKind::Leader:
    case DxfEntityKind::Hatch: return true;
    }
    return false;
}

// The style an entity is converted with; none for one that is passed over
// (skipped, of a kind not converted, on a layer that is off or frozen: why
// tells the last two apart).
std::optional<EntityStyle> StyleOf(const DxfDatabase& db, const CQVKCurves& target, const DxfEntity& e,
                                   const int16_t* by_block_colour, std::optional<DxfPassReason>* why = nullptr)
{
    const DxfEntityHeader& h = e.header;
    if (h.skip || !Converts(h.kind) || !DxfDataFitsKind(h.kind, e.data))
        return std::nullopt;
    std::optional<DxfPassReason> reason;
    std::optional<EntityStyle> s = ResolveStyle(db, target, h, reason);
    if (why)
        *why = reason;
    if (s && by_block_colour && h.color == 0)
        s->colour = *by_block_colour;
    return s;
}

void ConvertEntityWith(DxfDatabase& db, CQVKCurves& target, CQVKCurves& owner, const DxfEntity& e,
                       const int16_t* by_block_colour);

// The DXF block an insert places, when it has entities: by handle, or by
// name when the reader found no block of that name.
const DxfBlock* InsertedBlock(DxfDatabase& db, const DxfInsertData& d)
{
    const DxfBlock* block = d.block != -1 ? DxfBlockByHandle(static_cast<const DxfDatabase&>(db), d.block)
                                          : DxfBlockByName(db, d.block_name);
    return block && !block->entities.entities.empty() ? block : nullptr;
}

// A new definition of the block in the owner's table, filled with its
// converted entities; entities by block take the colour given. A definition
// is in the table before its entities are converted, so a block that inserts
// itself finds it and is not converted again. Blocks that the entities
// insert and that have no definition yet are defined first, before the
// insert that uses them, walking down with a stack of our own: a chain of
// blocks as long as a file holds must not run out of the thread's stack.
CBlockDef* DefineBlock(DxfDatabase& db, CQVKCurves& owner, const DxfBlock& block, int16_t colour)
{
    CBlockTable* table = owner.GetBlockTable();
    if (!table)
        return nullptr;
    auto open = [&](const DxfBlock& b) -> CBlockDef* {
        CBlockDef* def = table->Add(&owner, b.record.name);
        if (!def || !def->entities)
            return nullptr;
        def->name = b.record.name;
        def->baseX = b.record.base.x;
        def->baseY = b.record.base.y;
        def->text1 = b.record.second_name;
        return def;
    };
    struct Step {
        const DxfBlock* block;
        CBlockDef* def;
        std::size_t next;  // converting adds no DXF block: the lists stay where they are
        int16_t colour;
    };
    CBlockDef* first = open(block);
    if (!first)
        return nullptr;
    std::vector<Step> steps{{&block, first, 0, colour}};
    while (!steps.empty()) {
        Step& step = steps.back();
        const auto& list = step.block->entities.entities;
        if (step.next == list.size()) {
            steps.pop_back();
            continue;
        }
        const DxfEntity& e = list[step.next];
        if (e.header.kind == DxfEntityKind::Insert) {
            const std::optional<EntityStyle> s = StyleOf(db, *step.def->entities, e, &step.colour);
            const DxfBlock* inner = s ? InsertedBlock(db, std::get<DxfInsertData>(e.data)) : nullptr;
            if (inner && !table->Find(inner->record.name)) {
                // That block first; this insert is converted when it is done.
                CBlockDef* def = open(*inner);
                if (def) {
                    steps.push_back({inner, def, 0, s->colour});
                    continue;
                }
                ++step.next;
                continue;
            }
        }
        ConvertEntityWith(db, *step.def->entities, owner, e, &step.colour);
        ++step.next;
    }
    return first;
}

void ConvertInsert(DxfDatabase& db, CQVKCurves& target, CQVKCurves& owner, const EntityStyle& s, const DxfInsertData& d)
{
    const DxfBlock* block = InsertedBlock(db, d);
    CBlockTable* table = owner.GetBlockTable();
    if (!block) {
        db.passed_over.Add(DxfPassReason::EmptyBlock);
        return;
    }
    if (!table)
        return;
    CBlockDef* def = table->Find(block->record.name);
    if (!def)
        def = DefineBlock(db, owner, *block, s.colour);
    if (!def)
        return;
    if (CCurve* c = Create(target, s))
        MakeInsert(*c, *def, false, owner, CPoint2D(d.point.x, d.point.y), 0.0, 0.0, d.x_scale, d.y_scale,
                   d.rotation * kDegToRad, false);
}

// "<>" in a dimension's text stands for the measurement: the text around it
// goes before and after the measured value (outside the style's own prefix
// and suffix); "<>" alone is the plain measure.
void SplitDimensionText(const std::string& text, std::string& own, CDimensionStyle& style)
{
    const std::size_t at = text.find("<>");
    if (at == std::string::npos) {
        own = text;
        return;
    }
    own.clear();
    style.prefix = text.substr(0, at) + style.prefix;
    style.suffix += text.substr(at + 2);
}

void ConvertDimension(const DxfDatabase& db, CQVKCurves& target, const EntityStyle& s, const DxfDimensionData& d)
{
    const DxfBlock* block = DxfBlockByHandle(db, d.block);
    if (!block || block->entities.entities.empty())
        return;
    const double rotation = d.rotation * kDegToRad;
    const std::optional<DxfDimensionPlan> plan = DxfClassifyDimension(d.type, rotation);
    if (!plan)
        return;
    CDimensionStyle style = DxfDimensionStyleFor(db, target, d);
    CCurve* c = Create(target, s);
    if (!c)
        return;
    const double text_rotation = d.text_rotation * kDegToRad;
    const uint8_t rotated = std::fabs(text_rotation) > kTextRotated ? 1 : 0;
    std::string text;
    SplitDimensionText(d.text, text, style);
    switch (plan->kind) {
    case CurveKind::LinearDim: {
        LinearDimParams p;
        p.DefPoint1 = P(d.def1);
        p.DefPoint2 = P(d.def2);
        p.LinePoint = P(d.definition);
        p.Angle = rotation;
        p.Orientation = static_cast<int16_t>(plan->mode);
        p.TextAngle = text_rotation;
        p.TextAngleSet = 1;
        p.Text = text;
        p.Style = &style;
        MakeLinearDimensionFull(*c, std::move(p));
        // A style that lets the user place the text puts it at the line
        // point; the file says where it is: at its default place, or, with
        // the type's bit of value 128, at the file's text point.
        if (CLinearDimData* made = GetLinearDimData(*c); made && style.placeTextManually == 1) {
            made->TextPlacedByUser = (d.type & kDimTextPlacedByUser) ? 1 : 0;
            made->TextPos = P(d.text_middle);
            LayoutLinearDimension(*c);
            FinishDimensionChange(*c);
        }
        break;
    }
    case CurveKind::AngularDim: {
        AngularDimParams p;
        p.vertex = P(d.def3);
        p.first = P(d.def1);
        p.second = P(d.def2);
        p.arcLocation = P(d.definition);
        p.textAngle = text_rotation;
        p.textAngleSet = rotated;
        p.text = text;
        p.style = &style;
        MakeAngularDimensionFull(*c, p);
        break;
    }
    case CurveKind::OrdinateDim: {
        OrdinateDimParams p;
        p.Origin = P(d.definition);
        p.FeaturePoint = P(d.def1);
        p.LeaderEnd = P(d.def2);
        p.Axis = static_cast<int16_t>(plan->axis);
        p.TextAngle = text_rotation;
        p.TextAngleSet = rotated;
        p.Text = text;
        p.Style = &style;
        MakeOrdinateDimensionFull(*c, std::move(p));
        break;
    }
    case CurveKind::RadialDim: {
        RadialDimParams p;
        p.Centre = plan->diameter ? CPoint2D((d.definition.x + d.def3.x) / 2, (d.definition.y + d.def3.y) / 2)
                                  : P(d.definition);
        p.CirclePoint = P(d.def3);
        p.TextPos = P(d.text_middle);
        p.TextAngle = text_rotation;
        p.TextAngleSet = rotated;
        p.Text = text;
        p.Style = &style;
        p.Diameter = static_cast<uint8_t>(plan->diameter);
        MakeRadialDimensionFull(*c, std::move(p));
        break;
    }
    default: break;
    }
}

void ConvertLeader(const DxfDatabase& db, CQVKCurves& target, const EntityStyle& s, const DxfLeaderData& d)
{
    const double arrow = d.value > kMinLeaderArrow ? d.value : db.arrow_size;
    if (d.points.size() < 2 || !(arrow >= kMinLeaderArrow))
        return;
    CPointList points;
    // Stored last point first.
    for (auto it = d.points.rbegin(); it != d.points.rend(); ++it)
        points.AddCopy(CPoint2D(it->x, it->y));
    CDimensionStyle style;
    style.arrowSize = static_cast<float>(arrow);
    style.leaderArrowKind = kLeaderArrowKind;
    if (CCurve* c = Create(target, s))
        MakeLeader(*c, points, d.path_type == 1 ? 1 : 0, style, CLeaderSettings{});
}

void ConvertEntityWith(DxfDatabase& db, CQVKCurves& target, CQVKCurves& owner, const DxfEntity& e,
                       const int16_t* by_block_colour)
{
    const DxfEntityHeader& h = e.header;
    std::optional<DxfPassReason> why;
    const std::optional<EntityStyle> resolved = StyleOf(db, target, e, by_block_colour, &why);
    if (!resolved) {
        if (why)
            db.passed_over.Add(*why);
        return;
    }
    const EntityStyle& s = *resolved;
    const int before = target.GetSize();
    switch (h.kind) {
    case DxfEntityKind::Line: {
        const auto& d = std::get<DxfLineData>(e.data);
        if (std::fabs(d.end.x - d.start.x) + std::fabs(d.end.y - d.start.y) > kShortLine)
            if (CCurve* c = Create(target, s))
                c->MakeSegment(P(d.start), P(d.end), CurveKind::Line);
        break;
    }
    case DxfEntityKind::Point: {
        const auto& d = std::get<DxfPointData>(e.data);
        if (CCurve* c = Create(target, s))
            c->SetAsPoint(d.point.x, d.point.y, 0, 0, 5.0, std::string(), 0.0);
        break;
    }
    case DxfEntityKind::Circle: {
        const auto& d = std::get<DxfCircleData>(e.data);
        if (CCurve* c = Create(target, s))
            c->MakeCircle(d.centre.x, d.centre.y, d.radius);
        break;
    }
    case DxfEntityKind::Ellipse: {
        const auto& d = std::get<DxfEllipseData>(e.data);
        const double a = std::hypot(d.major_axis.x, d.major_axis.y);
        const double b = a * d.ratio;
        const double axis = std::atan2(d.major_axis.y, d.major_axis.x);
        CCurve* c = Create(target, s);
        if (!c)
            break;
        if (std::fabs(d.start) < kFullEllipse && std::fabs(d.end - kTwoPi) < kFullEllipse)
            c->MakeEllipse(d.centre.x, d.centre.y, a, b, axis);
        else
            c->MakeEllipticalArc(d.centre.x, d.centre.y, a, b, axis, d.start, d.end, true, true);
        break;
    }
    case DxfEntityKind::Arc: {
        const auto& d = std::get<DxfArcData>(e.data);
        const double a1 = d.start_angle * kDegToRad;
        double a2 = d.end_angle * kDegToRad;
        while (a2 < a1)
            a2 += kTwoPi;
        const CPoint2D centre = P(d.centre);
        const CPoint2D start(centre.x + d.radius * std::cos(a1), centre.y + d.radius * std::sin(a1));
        const CPoint2D end(centre.x + d.radius * std::cos(a2), centre.y + d.radius * std::sin(a2));
        if (CCurve* c = Create(target, s))
            c->MakeArcStartCenterEnd(start, centre, end);
        break;
    }
    case DxfEntityKind::Polyline: {
        const auto& d = std::get<DxfPolylineData>(e.data);
        // A record without vertices (or a mesh too short to have its own) has no path to start.
        const int n = static_cast<int>(d.vertices.size());
        if (n < 1 || (d.flags == 64 && n < 5))
            break;
        if (CCurve* c = Create(target, s))
            ConvertPolyline(*c, d);
        break;
    }
    case DxfEntityKind::Spline: ConvertSpline(db, target, s, *std::get<DxfBoxed<DxfSplineData>>(e.data)); break;
    case DxfEntityKind::Solid: ConvertSolid(target, s, std::get<DxfSolidData>(e.data)); break;
    case DxfEntityKind::Text: ConvertText(db, target, s, *std::get<DxfBoxed<DxfTextData>>(e.data)); break;
    case DxfEntityKind::MText: ConvertMText(db, target, s, *std::get<DxfBoxed<DxfTextData>>(e.data)); break;
    case DxfEntityKind::Insert: ConvertInsert(db, target, owner, s, std::get<DxfInsertData>(e.data)); break;
    case DxfEntityKind::Dimension:
        ConvertDimension(db, target, s, *std::get<DxfBoxed<DxfDimensionData>>(e.data));
        break;
    case DxfEntityKind::Leader: ConvertLeader(db, target, s, std::get<DxfLeaderData>(e.data)); break;
    case DxfEntityKind::Hatch: ConvertHatch(target, s, *std::get<DxfBoxed<DxfHatchData>>(e.data)); break;
    }
    // An entity whose maker refused the geometry goes again at once; only
    // this conversion's entities are looked at.
    while (target.GetSize() > before) {
        CCurve* last = target.GetAt(target.GetSize() - 1);
        if (!last || last->GetKind() == CurveKind::Text || last->GetPath(1))
            break;
        target.RemoveLastCurve();
    }
}

}  // namespace

std::optional<DxfDimensionPlan> DxfClassifyDimension(int32_t type, double rotation)
{
    // Bit 32 marks a block of this dimension alone; bit 128 text the user
    // placed, which only the radial rows carry (a diameter or radius takes
    // its text point either way); bit 64 the X ordinate.
    int32_t t = type & ~32;
    if (t == 3 || t == 4)
        t += 128;
    else if ((t & 128) && t != 131 && t != 132)
        t &= ~128;
    DxfDimensionPlan plan;
    switch (t) {
    case 0:
        plan.kind = CurveKind::LinearDim;
        // Along X or Y by the rotation; any other direction stays as given.
        if (std::fabs(std::sin(rotation)) <= kAxisDirection)
            plan.mode = LinearOrientation::Horizontal;
        else if (std::fabs(std::cos(rotation)) <= kAxisDirection)
            plan.mode = LinearOrientation::Vertical;
        else
            plan.mode = LinearOrientation::Rotated;
        return plan;
    case 1:
        plan.kind = CurveKind::LinearDim;
        plan.mode = LinearOrientation::Aligned;
        return plan;
    case 5: plan.kind = CurveKind::AngularDim; return plan;
    case 6:
        plan.kind = CurveKind::OrdinateDim;
        plan.axis = OrdinateAxis::Y;
        return plan;
    case 70:  // 64 + 6: the ordinate of the X axis
        plan.kind = CurveKind::OrdinateDim;
        plan.axis = OrdinateAxis::X;
        return plan;
    case 131:
        plan.kind = CurveKind::RadialDim;
        plan.diameter = 1;
        return plan;
    case 132:
        plan.kind = CurveKind::RadialDim;
        plan.diameter = 0;
        return plan;
    default: return std::nullopt;
    }
}

void DxfConvertEntity(DxfDatabase& db, CQVKCurves& target, CQVKCurves& owner, const DxfEntity& entity)
{
    ConvertEntityWith(db, target, owner, entity, nullptr);
}

bool DxfConvertModelSpace(DxfDatabase& db, CQVKCurves& curves, DxfProgressSink* progress)
{
    const auto& list = db.model_space.entities;
    const std::size_t n = list.size();
    int last = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const bool stop = progress && progress->Cancelled();
        ConvertEntityWith(db, curves, curves, list[i], nullptr);
        // The cursor is past the entity in hand; the last record's position is n - 1.
        if (progress && n > 1) {
            const int percent = static_cast<int>(static_cast<double>(i + 1) * 100.0 / static_cast<double>(n - 1));
            if (percent > last) {
                last = percent;
                progress->Progress(percent);
            }
        }
        if (stop)
            break;
    }
    return true;
}

bool DxfToCurves(DxfDatabase& db, CQVKCurves& curves, DxfProgressSink* progress)
{
    if (progress)
        progress->Progress(0);
    return DxfConvertModelSpace(db, curves, progress);
}

namespace {

// Between the steps that have no percentage of their own: the window handles its
// events when they are due, and a stop ends the import (nothing of it is kept).
bool StoppedBetweenSteps(DxfProgressSink* progress)
{
    if (!progress)
        return false;
    progress->KeepAlive();
    return progress->Cancelled();
}

}  // namespace

std::unique_ptr<CQVKCurves> DxfImportDrawing(const std::filesystem::path& file_name, const CQVKCurves* existing,
                                             bool merge, DxfProgressSink* progress)
{
    CDxfDrawing dxf;
    if (!dxf.Create())
        return nullptr;
    std::string why;
    if (!dxf.LoadDxf(file_name, progress, &why)) {
        // A load the user stopped is no error to report.
        if (!(progress && progress->Cancelled())) {
            std::string text = kDxfLoadError;
            if (!why.empty()) {
                text += '\n';
                text += why;
            }
            GetReporter().ShowMessage(0, text, MessageType::Error);
        }
        return nullptr;
    }
    if (StoppedBetweenSteps(progress))
        return nullptr;
    auto curves = std::make_unique<CQVKCurves>();
    if (existing) {
        if (merge)
            curves->CopyAllFrom(*existing);
        else
            curves->SetUnits(existing->unitName, existing->unitAbbrev, existing->unitFactor);
    }
    const bool replace = !merge;
    double ltscale = 1.0;
    dxf.ImportLineTypes(*curves->GetLinePatternTable(), ltscale, replace);
    if (curves->GetLinePatternTable()->GetSize() == 0) {
        CLinePattern solid("Solid");
        solid.description = "Solid line";
        curves->GetLinePatternTable()->Add(solid);
    }
    dxf.ImportTextStyles(*curves->GetTextStyleTable(), replace);
    if (curves->GetTextStyleTable()->GetSize() == 0)
        curves->GetTextStyleTable()->EnsureStandard();
    dxf.ImportDimStyles(*curves->GetDimensionStyleTable(), *curves->GetTextStyleTable(), replace);
    if (curves->GetDimensionStyleTable()->GetSize() == 0)
        curves->GetDimensionStyleTable()->EnsureStandard();
    dxf.ImportLayers(*curves->GetLinePatternTable(), *curves->GetLayerTable(), replace);
    if (curves->GetLayerTable()->GetSize() == 0)
        curves->GetLayerTable()->AddLayer(CLayer("0"), false);
    if (StoppedBetweenSteps(progress))
        return nullptr;
    dxf.ImportBlocks(*curves, replace, progress);
    if (StoppedBetweenSteps(progress))
        return nullptr;
    if (!dxf.ToCurves(*curves, progress)) {
        GetReporter().ShowMessage(0, kDxfLoadError, MessageType::Error);
        return nullptr;
    }
    if (StoppedBetweenSteps(progress))
        return nullptr;
    curves->RecalcExtents(false);
    if (StoppedBetweenSteps(progress))
        return nullptr;
    const DxfPassedOver passed = std::move(dxf.Database()->passed_over);
    // Freeing the file's data is a step of its own.
    dxf.Destroy();
    if (progress)
        progress->KeepAlive();
    DxfReportPassedOver(passed);
    return curves;
}

std::string DxfPassedOverText(const DxfPassedOver& passed)
{
    std::string lines;
    auto line = [&](int id, std::initializer_list<MessageArg> args) {
        lines += '\n';
        lines += FormatStringId(id, args);
    };
    if (const long long n = passed.Of(DxfPassReason::UnsupportedKind)) {
        std::string kinds;
        for (const auto& [name, count] : passed.kinds) {
            if (!kinds.empty())
                kinds += ", ";
            kinds += name;
            kinds += ' ';
            kinds += std::to_string(count);
        }
        line(IDS_DXF_PASSED_KINDS, {n, kinds});
    }
    if (const long long n = passed.Of(DxfPassReason::LayerOff))
        line(IDS_DXF_PASSED_LAYER_OFF, {n});
    if (const long long n = passed.Of(DxfPassReason::LayerFrozen))
        line(IDS_DXF_PASSED_LAYER_FROZEN, {n});
    if (const long long n = passed.Of(DxfPassReason::EmptyBlock))
        line(IDS_DXF_PASSED_EMPTY_BLOCK, {n});
    if (const long long n = passed.Of(DxfPassReason::BadNumber))
        line(IDS_DXF_PASSED_BAD_NUMBER, {n});
    return FormatStringId(IDS_DXF_PASSED_OVER, {passed.Total()}) + lines;
}

void DxfReportPassedOver(const DxfPassedOver& passed)
{
    if (passed.Total() > 0)
        GetReporter().ShowMessage(IDS_DXF_PASSED_OVER, DxfPassedOverText(passed), MessageType::Warning);
}

int LoadDxfFile(CCadDrawing& drawing, std::string& path, bool replace, DxfProgressSink* progress)
{
    ClearXrefLoadLists();
    std::unique_ptr<CQVKCurves> imported = DxfImportDrawing(path, drawing.GetCurves(), !replace, progress);
    // A conversion stopped half-way is dropped whole: the drawing keeps what it had.
    if (imported && progress && progress->Cancelled())
        imported.reset();
    if (!imported) {
        drawing.ResizeTolerances();
        return 0;
    }
    path = std::filesystem::path(path).replace_extension(".vk1").string();
    // Attaching frees the drawing's former collection, which can be large.
    drawing.Attach(path, std::move(imported));
    if (progress)
        progress->KeepAlive();
    drawing.limits = drawing.extents;
    drawing.ResizeTolerances();
    return 1;
}
