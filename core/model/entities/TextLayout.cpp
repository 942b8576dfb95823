// Layout and measuring of single-line texts, attributes and texts along paths.

#include "core/model/entities/TextLayout.h"

#include "core/model/base/ProgramVariant.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/entities/CCurve.h"
#include "core/model/styles/DimensionTextFormat.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelTolerance.h"
#include "platform/gdi/FontFallback.h"
#include "core/model/styles/CTextStyle.h"
#include "core/settings/CFontSizeFactors.h"
#include "core/settings/COpzioni.h"
#include "platform/base/Encoding.h"
#include "platform/gdi/FreeTypeOutlineService.h"
#include "platform/gdi/Glyph.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Heights, widths and factors below this count as zero.
constexpr double kTextTolerance = 1e-7;
constexpr int32_t kBoldWeight = 900;
constexpr int32_t kThinWeight = 100;
// Characters are measured one by one at a height of at least this many
// pixels, so that the integer extents of small texts keep their precision.
constexpr double kMinCharacterMeasureHeight = 30.0;
// The doubling of the measuring scale stops after this many steps: a height
// too small to reach the minimum by then is laid without characters.
constexpr int kMaxMeasureDoublings = 48;
// Characters are never measured taller than this many pixels; a larger height
// is measured at this one and scaled.
constexpr double kMaxCharacterMeasureHeight = 4096.0;
// Measuring fonts are made at most this many pixels high.
constexpr double kMaxMeasureFontPixels = 100000.0;
// Without any usable font a character is taken this wide, with this ascent
// and descent, in parts of the em height.
constexpr double kFallbackAdvance = 0.6;
constexpr double kFallbackAscent = 0.8;
constexpr double kFallbackDescent = 0.2;
// The font outlines are read at this em height.
constexpr int32_t kOutlineFontHeight = 1000;
// Oblique angles are kept short of a right angle.
constexpr double kMaxObliqueAngle = 1.5393804002589986;

// Both pointers are borrowed replacements set from outside. While one is null, the service built
// into this module answers instead.
IFontService* g_fontService = nullptr;
IGlyphOutlineService* g_outlineService = nullptr;

// The service is a local static, so it is made at the first call that needs it and not at program
// start.
IFontService& OwnFontService()
{
    static CFreeTypeFontService service(true);
    return service;
}

IGlyphOutlineService& OwnOutlineService()
{
    static CFreeTypeOutlineService service(true);
    return service;
}

double DefaultTextHeight()
{
    return GetOptions().AltezzaTestoDefault;
}

// Negative heights fall under the tolerance too and are replaced by the default from the options.
double UsableHeight(double h)
{
    return h < kTextTolerance ? DefaultTextHeight() : h;
}

// The fields of a single-line text or an attribute that the layout uses.
struct TextRecordRef {
    std::string* content = nullptr;
    CPoint2D* insertPoint = nullptr;
    CPoint2D* alignPoint = nullptr;
    double* angle = nullptr;
    double* width = nullptr;
    int32_t* alignment = nullptr;
    CTextStyle* style = nullptr;
};

// The entity is const, yet the pointers lead to its live record and allow writing: the width rule
// and the layout change the text through them. They go stale as soon as the record is replaced.
std::optional<TextRecordRef> SingleLineFields(const CCurve& c)
{
    if (c.kind == CurveKind::Text) {
        if (CTextData* d = c.GetTextData())
            return TextRecordRef{&d->content, &d->insertPoint, &d->alignPoint, &d->angle,
                                 &d->width,   &d->alignment,   &d->style};
    } else if (c.kind == CurveKind::Attribute) {
        if (CAttributeData* d = c.GetAttributeData())
            return TextRecordRef{&d->value, &d->insertPoint, &d->alignPoint, &d->angle,
                                 &d->width, &d->alignment,   &d->style};
    }
    return std::nullopt;
}

// Single-line texts use the same record type, so the kind has to be tested as well; the record
// alone does not tell a curved text.
CTextData* CurvedTextData(const CCurve& c)
{
    return c.kind == CurveKind::MultilineText ? c.GetTextData() : nullptr;
}

void CopyStyleFields(CTextStyle& to, const CTextStyle& from)
{
    to.name = from.name;
    to.fontFace = from.fontFace;
    to.fontStyle = from.fontStyle;
    to.height = from.height;
    to.backwards = from.backwards;
    to.upsideDown = from.upsideDown;
    to.widthFactor = from.widthFactor;
    to.obliqueAngle = from.obliqueAngle;
}

bool IsBold(const CTextStyle& s)
{
    return s.fontStyle == 1 || s.fontStyle == 3;
}

// The width rule of single-line texts (see RemeasureText).
TextExtent ApplyTextWidthRule(TextRecordRef f, double m)
{
    const TextExtent e = MeasureTextExtent(m, *f.style, *f.content);
    const double h = f.style->height;
    const double factor = f.style->widthFactor;
    // The natural width at the text's own height, before the width factor. Measured 400 wide at m
    // = 100, a text of height 2.5 has a scaled width of 10; with factor 0.8 the default case
    // stores a width of 8.
    const double scaled = std::abs(h / m) * e.width;
    switch (*f.alignment) {
    case static_cast<int32_t>(TextAlignment::Align):
        // Solves height so that the text fills the given width with its factor unchanged: height
        // 2.5, scaled width 10, factor 0.8 and width 16 give 2.5 * 16 / 10 / 0.8 = 5. An empty
        // text or a zero factor would divide by zero and leaves the height alone.
        if (scaled > kTextTolerance && std::abs(factor) > kTextTolerance)
            f.style->height = static_cast<float>(h * *f.width / scaled / factor);
        break;
    case static_cast<int32_t>(TextAlignment::Fit):
        if (scaled > kTextTolerance)
            f.style->widthFactor = static_cast<float>(*f.width / scaled);
        break;
    // Height, factor and width all stay as they are; DrawText reaches the width by spreading the
    // characters.
    case static_cast<int32_t>(TextAlignment::Expand): break;
    default: *f.width = scaled * factor; break;
    }
    return e;
}

struct BoxOffsets {
    double x0 = 0.0;
    double y0 = 0.0;
    double ax = 0.0;
    double ay = 0.0;
};

// Where the box corner and the output point lie from the insertion point,
// along and across the baseline.
BoxOffsets OffsetsOf(int32_t code, double w, double h, double asc, double dsc, bool underline)
{
    BoxOffsets o;
    // Normally the device alignment centres or right-aligns the text, so the output point needs no
    // shift along the baseline. Underlined texts are output from the left, and the shift must then
    // be in the anchor.
    const double u = underline ? 1.0 : 0.0;
    switch (code) {
    case 3: o = {-w / 2, -dsc * h, -u * w / 2, 0.0}; break;
    // With w = 10, h = 2, asc = 0.9 and dsc = 0.2 the box corner lies at -5, -1.12 and the output
    // point at 0, -0.72; for an underlined text the output point moves to -5, -0.72.
    case 4: o = {-w / 2, -(dsc + 0.4 * asc) * h, -u * w / 2, -0.4 * asc * h}; break;
    case 5: o = {-w, -dsc * h, -u * w, 0.0}; break;
    case 7: o = {0.0, -(dsc + asc) * h, 0.0, 0.0}; break;
    case 8: o = {-w / 2, -(dsc + asc) * h, -u * w / 2, 0.0}; break;
    case 9: o = {-w, -(dsc + asc) * h, -u * w, 0.0}; break;
    case 10: o = {0.0, -(dsc + 0.5 * asc) * h, 0.0, -0.5 * asc * h}; break;
    case 11: o = {-w / 2, -(dsc + 0.5 * asc) * h, -u * w / 2, -0.5 * asc * h}; break;
    case 12: o = {-w, -(dsc + 0.5 * asc) * h, -u * w, -0.5 * asc * h}; break;
    case 13: o = {0.0, 0.0, 0.0, 0.0}; break;
    case 14: o = {-w / 2, 0.0, -u * w / 2, 0.0}; break;
    case 15: o = {-w, 0.0, -u * w, 0.0}; break;
    default: o = {0.0, -dsc * h, 0.0, 0.0}; break;  // 0, 1, 2, 6
    }
    return o;
}

void LayoutText(CCurve& c, TextRecordRef f)
{
    const TextExtent e = ApplyTextWidthRule(f, kTextMeasureHeight);
    const double asc = e.ascent / kTextMeasureHeight;
    const double dsc = e.descent / kTextMeasureHeight;
    // Height and width are read only after the width rule, which may just have changed either of
    // them. Reading them earlier would build the box for the old size.
    const double h = f.style->height;
    const double w = *f.width;
    BoxOffsets o = OffsetsOf(*f.alignment, w, h, asc, dsc, HasUnderlineCodes(*f.content));
    double boxHeight = (1.0 + dsc) * h;
    double boxLength = w;
    // A mirrored text runs the other way from the insertion point, so the box length and both
    // offsets along the baseline change sign together. The upside-down case does the same across
    // the baseline.
    if (f.style->backwards) {
        boxLength = -boxLength;
        o.x0 = -o.x0;
        o.ax = -o.ax;
    }
    if (f.style->upsideDown) {
        boxHeight = -boxHeight;
        o.y0 = -o.y0;
        o.ay = -o.ay;
    }
    const double t = *f.angle;
    const double ux = std::cos(t), uy = std::sin(t);
    // The second axis is the baseline direction turned a quarter counter-clockwise: at an angle of
    // 90 degrees u is (0, 1) and v is (-1, 0). Offsets are given in these two axes and turned into
    // world coordinates here.
    const double vx = -uy, vy = ux;
    const CPoint2D& p = *f.insertPoint;
    const PathPoint c0{p.x + o.x0 * ux + o.y0 * vx, p.y + o.x0 * uy + o.y0 * vy};
    f.alignPoint->x = p.x + o.ax * ux + o.ay * vx;
    f.alignPoint->y = p.y + o.ax * uy + o.ay * vy;
    const PathPoint corners[5] = {
        c0,
        {c0.x + boxLength * ux, c0.y + boxLength * uy},
        {c0.x + boxLength * ux + boxHeight * vx, c0.y + boxLength * uy + boxHeight * vy},
        {c0.x + boxHeight * vx, c0.y + boxHeight * vy},
        c0,
    };
    // The old paths go first, then the entity takes ownership of the new one. The first corner is
    // repeated as the fifth point to close the box.
    c.FreePaths();
    c.path.reset(path_poly_from_points(corners, 5));
}

// A polyline copy of the path: polylines as they are, lines and arcs as one
// segment, anything else sampled within the length tolerance.
PathObj* PolylineCopyOf(const PathObj* p)
{
    // The result is a separate object that the caller must own, even when the source is already a
    // polyline. Null means there was no path or its end points or arc data could not be read.
    if (!p)
        return nullptr;
    if (p->kind == PATH_POLYLINE)
        return path_clone(p);
    if (p->kind == PATH_LINE) {
        PathPoint a{}, b{};
        if (!path_start_point(p, &a) || !path_end_point(p, &b))
            return nullptr;
        const PathPoint points[2] = {a, b};
        return path_poly_from_points(points, 2);
    }
    if (p->kind == PATH_ARC) {
        PathPoint centre{}, s{}, e{};
        double r = 0.0, start = 0.0, sweep = 0.0;
        int32_t dir = 1;
        if (!path_arc_data(p, &centre, &r, &start, &sweep, &dir) || !path_start_point(p, &s) || !path_end_point(p, &e))
            return nullptr;
        PathObj* out = NewPolylinePathAt(s.x, s.y);
        AppendArcToPath(out, CPoint2D(centre.x, centre.y), CPoint2D(e.x, e.y), r, start, sweep, dir);
        return out;
    }
    return PathToPolylinePath(p, ModelLengthTolerance());
}

// The width over the path and, for Align and Fit, the height or width factor.
TextExtent MeasureCurvedText(CCurve& c, CTextData& d)
{
    const TextExtent e = MeasureTextExtent(kTextMeasureHeight, d.style, d.content);
    const PathObj* p = c.GetPath(1);
    // A missing path counts as length 0. Align then sets the height to 0, which
    // BuildCurvedTextGlyphs refuses to lay.
    const double lp = p ? path_length(p) : 0.0;
    const double h = d.style.height;
    const double f = d.style.widthFactor;
    const double scaled = std::abs(h / kTextMeasureHeight) * e.width;
    switch (d.alignment) {
    case static_cast<int32_t>(TextAlignment::Align):
        d.width = lp;
        if (scaled > kTextTolerance && std::abs(f) > kTextTolerance)
            d.style.height = static_cast<float>(h * d.width / scaled / f);
        break;
    case static_cast<int32_t>(TextAlignment::Fit):
        d.width = lp;
        if (scaled > kTextTolerance)
            d.style.widthFactor = static_cast<float>(d.width / scaled);
        break;
    case static_cast<int32_t>(TextAlignment::Expand): d.width = lp; break;
    // The width never exceeds the path: a text naturally 60 long on a path of 50 gets 50, and the
    // glyph layout then closes up the characters with a negative gap.
    default: d.width = std::min(lp, scaled * f); break;
    }
    return e;
}

char32_t FirstCharacter(std::string_view utf8)
{
    const std::u32string cps = Utf8CodePoints(utf8);
    return cps.empty() ? 0 : cps.front();
}

}  // namespace

// --- services -------------------------------------------------------------------------------------

IFontService& TextFontService()
{
    return g_fontService ? *g_fontService : OwnFontService();
}

void SetTextFontService(IFontService* service)
{
    // The service is not owned, so it must stay alive until another one or null is set. Null
    // brings back the built-in service.
    g_fontService = service;
}

IGlyphOutlineService& TextOutlineService()
{
    return g_outlineService ? *g_outlineService : OwnOutlineService();
}

void SetTextOutlineService(IGlyphOutlineService* service)
{
    g_outlineService = service;
}

namespace {
class CFontServiceMetrics : public IFontMetrics {
public:
    std::pair<double, double> TextExtent(const std::string& face, bool bold, double height,
                                         const std::string& text) const override
    {
        CTextStyle style;
        style.fontFace = face;
        style.fontStyle = bold ? 1 : 0;
        // The leading :: is needed because the method of the same name hides the type inside this
        // class. Measuring goes through the current font service on each call, so this object
        // holds no state and one static instance is enough.
        const ::TextExtent e = MeasureTextExtent(height, style, text);
        return {e.width, e.height};
    }
};
}  // namespace

const IFontMetrics& TextFontMetrics()
{
    static const CFontServiceMetrics metrics;
    return metrics;
}

// --- control codes --------------------------------------------------------------------------------

std::string ExpandTextCodes(std::string_view content)
{
    struct Code {
        char letter;
        const char* replacement;
    };
    // In this order: the degree, plus-minus and diameter signs, the percent
    // sign, then the underline switch in lower case.
    static constexpr Code kCodes[] = {{'d', "\u00B0"}, {'p', "\u00B1"}, {'c', "\u00F8"}, {'%', "%"}, {'u', "%%u"}};
    // Each code gets a full pass over the result of the pass before, so the table order matters.
    // "%%%d" becomes a percent sign and a degree sign because the degree pass runs first; with the
    // percent pass first it would become "%d".
    std::string text(content);
    for (const Code& code : kCodes) {
        std::string out;
        out.reserve(text.size());
        std::size_t i = 0;
        while (i < text.size()) {
            // A code needs three characters, so "%%" cut off at the end of the text is copied as
            // it stands. Letters match in either case, which turns "%%U" into the "%%u" that the
            // other functions search for.
            if (i + 2 < text.size() && text[i] == '%' && text[i + 1] == '%' &&
                std::tolower(static_cast<unsigned char>(text[i + 2])) == code.letter) {
                out += code.replacement;
                i += 3;
            } else {
                out += text[i++];
            }
        }
        text = std::move(out);
    }
    return text;
}

// Only the lower-case form is looked for; content has to pass through ExpandTextCodes first for
// "%%U" to count.
bool HasUnderlineCodes(std::string_view content)
{
    return content.find("%%u") != std::string_view::npos;
}

std::string RemoveUnderlineCode(std::string_view content)
{
    std::string out;
    out.reserve(content.size());
    std::size_t i = 0;
    while (i < content.size()) {
        if (content.substr(i, 3) == "%%u") {
            i += 3;
        } else {
            out += content[i++];
        }
    }
    return out;
}

// --- measuring ------------------------------------------------------------------------------------

LogFont TextMeasureFont(double m, const CTextStyle& style)
{
    LogFont font;
    font.lfFaceName = ResolveInstalledFamily(style.fontFace);
    // The size factor is read from a file: keep the em height a font can have.
    double em = std::trunc(m * GetFontSizeFactor(style.fontFace));
    // Written as a negated comparison so that a value that is not a number is caught too. This has
    // to happen before the conversion to an integer below, which is undefined for such a value.
    if (!(em >= 1.0))
        em = 1.0;
    em = std::min(em, kMaxMeasureFontPixels);
    // A negative height asks for the em height rather than the cell height, as usual for a
    // LogFont. MeasureTextExtent turns the sign round again for its fallback.
    font.lfHeight = -static_cast<int32_t>(em);
    font.lfWeight = IsBold(style) ? kBoldWeight : 0;
    return font;
}

TextExtent MeasureTextExtent(double m, const CTextStyle& style, std::string_view content)
{
    const std::string text = RemoveUnderlineCode(content);
    LogFont font = TextMeasureFont(m, style);
    // Measured in the face that draws it (a CJK text may need a wider one).
    font.lfFaceName = ResolveInstalledFamily(style.fontFace, text);
    IFontService& fonts = TextFontService();
    // Extent and metrics must both be there; with one missing, all values come from the fallback
    // so that they belong together. At an em of 100, five characters are then 300 wide with ascent
    // 80, descent 20 and height 100.
    const auto extent = fonts.GetTextExtent(font, text);
    const auto metrics = fonts.GetMetrics(font);
    TextExtent e;
    if (extent && metrics) {
        e.width = extent->cx;
        e.height = extent->cy;
        e.ascent = metrics->ascent;
        e.descent = metrics->descent;
        return e;
    }
    const double em = -font.lfHeight;
    e.width = kFallbackAdvance * em * static_cast<double>(CountUtf8Characters(text));
    e.ascent = std::round(kFallbackAscent * em);
    e.descent = std::round(kFallbackDescent * em);
    e.height = e.ascent + e.descent;
    return e;
}

// The face is used as given, without the lookup of an installed family or the size factor. The
// results are parts of the measuring height, and on failure both outputs keep their values.
bool MeasureFontMetrics(const std::string& face, double& ascent, double& descent)
{
    LogFont font;
    font.lfFaceName = face;
    font.lfHeight = -static_cast<int32_t>(kTextMeasureHeight);
    font.lfWeight = kThinWeight;
    const auto metrics = TextFontService().GetMetrics(font);
    if (!metrics)
        return false;
    ascent = metrics->ascent / kTextMeasureHeight;
    descent = metrics->descent / kTextMeasureHeight;
    return true;
}

// --- making and editing ---------------------------------------------------------------------------

namespace {
// Empties the entity's paths and caches and gives it a text record (its own
// when it is a text already) holding the content in the style (the default
// one when null) at the height. The content and the style may be the
// entity's own: both are copied before the record changes.
CTextData& FreshTextRecord(CCurve& c, std::string content, const CTextStyle* style, double height)
{
    const CTextStyle copied = style ? *style : CTextStyle();
    c.FreePaths();
    c.FreeCache();
    // A text or curved text keeps its record, and with it the fields not set here; any other kind
    // has its record replaced. The cast below relies on this test.
    if (!c.GetTextData() || (c.kind != CurveKind::Text && c.kind != CurveKind::MultilineText))
        c.record = std::make_unique<CTextData>();
    auto* d = static_cast<CTextData*>(c.record.get());
    d->content = std::move(content);
    CopyStyleFields(d->style, copied);
    d->style.height = static_cast<float>(UsableHeight(height));
    return *d;
}
}  // namespace

void MakeText(CCurve& c, const TextParams& params)
{
    CTextData& d = FreshTextRecord(c, ExpandTextCodes(params.content), params.style, params.height);
    d.insertPoint = params.insertPoint;
    d.angle = params.angle;
    d.width = params.width;
    d.alignment = params.alignment;
    // The kind must be set before the layout: SingleLineFields chooses by kind and would otherwise
    // return nothing, and its result is used here without a check. The given width matters for
    // Align, Fit and Expand; otherwise the layout overwrites it.
    c.kind = CurveKind::Text;
    LayoutText(c, *SingleLineFields(c));
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

bool IsCurvedTextBaseKind(const CCurve& c)
{
    return GetKindOps(c.kind).Facts().textCourse != TextCourse::None;
}

namespace {
// The full turn of the circle drawn along p: from its rightmost point,
// counter-clockwise, in two half turns; null when p is no circle.
PathObjPtr FullCircleCourse(const PathObj* p)
{
    PathPoint centre{};
    double r = 0.0, start = 0.0, sweep = 0.0;
    int32_t dir = 1;
    // A radius of zero or less has no course to write along and is refused like a path that is no
    // arc.
    if (!p || !path_arc_data(p, &centre, &r, &start, &sweep, &dir) || r <= 0.0)
        return nullptr;
    const CPoint2D m(centre.x, centre.y);
    // With centre 0, 0 and radius 2 the course starts at 2, 0, passes -2, 0 and ends at 2, 0
    // again. Where the drawn arc itself starts has no influence.
    PathObjPtr out(NewPolylinePathAt(m.x + r, m.y));
    AppendArcToPath(out.get(), m, CPoint2D(m.x - r, m.y), r, 0.0, kPi, 1);
    AppendArcToPath(out.get(), m, CPoint2D(m.x + r, m.y), r, kPi, kPi, 1);
    return out;
}
}  // namespace

PathObjPtr CurvedTextCourse(const CCurve& base)
{
    // The const is cast away to call GetPath. What is returned is a new path, so changing it does
    // not touch the base.
    auto& c = const_cast<CCurve&>(base);
    switch (GetKindOps(c.kind).Facts().textCourse) {
    case TextCourse::None: return nullptr;
    case TextCourse::OwnPath: return PathObjPtr(PolylineCopyOf(c.GetPath(1)));
    case TextCourse::DrawnPath: return PathObjPtr(PolylineCopyOf(c.GetPath(0)));
    case TextCourse::FullCircle: return FullCircleCourse(c.GetPath(1));
    }
    return nullptr;
}

bool MakeCurvedText(CCurve& c, const CurvedTextParams& params)
{
    if (!params.base)
        return false;
    // The course is copied before the target changes, because FreshTextRecord frees the target's
    // paths. The base kind is read before that as well, so the base may be the target itself.
    PathObjPtr basePath = CurvedTextCourse(*params.base);
    if (!basePath)
        return false;
    // A course copied from the polyline a curve is drawn along is fitted
    // with arcs again.
    const bool fit = GetKindOps(params.base->kind).Facts().textCourse == TextCourse::DrawnPath;
    CTextData& d =
        FreshTextRecord(c, RemoveUnderlineCode(ExpandTextCodes(params.content)), params.style, params.height);
    d.alignment = params.alignment;
    c.path = std::move(basePath);
    c.kind = CurveKind::MultilineText;
    if (fit)
        FitArcs(c, ModelLengthTolerance());
    // This has to come after the path and the kind are set: the measuring reads the length of path
    // 1, and an entity of another kind is passed over.
    UpdateCurvedTextOffset(c);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
    return true;
}

bool MakeCurvedTextFromText(CCurve& target, const CCurve& text)
{
    const CTextData* d = text.kind == CurveKind::Text ? text.GetTextData() : nullptr;
    const CAttributeData* a = text.kind == CurveKind::Attribute ? text.GetAttributeData() : nullptr;
    if (!d && !a)
        return false;
    const CPoint2D p = d ? d->insertPoint : a->insertPoint;
    const double angle = d ? d->angle : a->angle;
    const double w = d ? d->width : a->width;
    const int32_t alignment = d ? d->alignment : a->alignment;
    const CTextStyle& style = d ? d->style : a->style;
    const std::string& content = d ? d->content : a->value;
    // The text is rebuilt on a straight line through its insertion point, as long as its width on
    // each side used. A centred text of width 10 at 0, 0 gets the line from -10 to 10; the glyph
    // layout then starts at (20 - 10) / 2 = 5, so the text covers -5 to 5.
    const CPoint2D ahead(p.x + w * std::cos(angle), p.y + w * std::sin(angle));
    const CPoint2D behind(p.x + w * std::cos(angle + kPi), p.y + w * std::sin(angle + kPi));
    int32_t newAlignment = alignment;
    CPoint2D s = p;
    CPoint2D e = ahead;
    switch (alignment) {
    case 2: newAlignment = 3; break;
    case 3:
    case 4: s = behind; break;
    case 5:
        // A right-aligned text gets a line just as long as its width and ending at the insertion
        // point. Centring on that line gives the same place, so the code can change to 3.
        newAlignment = 3;
        s = behind;
        e = p;
        break;
    case 8:
    case 11:
    case 14: s = behind; break;
    case 9:
    case 12:
    case 15:
        s = behind;
        e = p;
        break;
    default: break;
    }
    CCurve frame;
    frame.MakeSegment(s, e, CurveKind::Line);
    // Without a proper line there is nothing to write along; the target has not been touched up to
    // here.
    if (frame.kind != CurveKind::Line)
        return false;
    CurvedTextParams params;
    params.content = content;
    params.height = style.height;
    params.alignment = newAlignment;
    params.style = &style;
    params.base = &frame;
    if (!MakeCurvedText(target, params))
        return false;
    target.SetColor(text.color);
    target.SetLayer(text.layer);
    return true;
}

bool SetTextContent(CCurve& c, std::string_view content)
{
    CTextData* d = c.GetTextData();
    if (!d)
        return false;
    // The expanded string is built completely before it is assigned, so the argument may be a view
    // into the entity's own content.
    d->content = ExpandTextCodes(content);
    if (c.kind == CurveKind::Text)
        LayoutText(c, *SingleLineFields(c));
    else
        UpdateCurvedTextOffset(c);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
    return true;
}

std::string GetTextContent(const CCurve& c)
{
    if (const CTextData* d = c.GetTextData())
        return d->content;
    if (const CAttributeData* a = c.GetAttributeData())
        return a->value;
    return {};
}

CPoint2D GetTextInsertionPoint(const CCurve& c)
{
    // An entity without such fields gives 0, 0, which a caller cannot tell from a text that really
    // lies at the origin.
    if (const auto f = SingleLineFields(c))
        return *f->insertPoint;
    return CPoint2D(0.0, 0.0);
}

double GetTextAngle(const CCurve& c)
{
    if (const auto f = SingleLineFields(c))
        return *f->angle;
    return 0.0;
}

// Curved texts have no single-line fields and answer 0 here, whatever code their record holds.
int32_t GetTextAlignment(const CCurve& c)
{
    if (const auto f = SingleLineFields(c))
        return *f->alignment;
    return 0;
}

bool HasTextStyle(const CCurve& c)
{
    // The dimension test relies on the order of CurveKind: all values from LinearDim to Leader
    // count, so a kind inserted between them is included as well.
    return c.kind == CurveKind::Text || c.kind == CurveKind::MultilineText || c.kind == CurveKind::Attribute ||
           (c.kind >= CurveKind::LinearDim && c.kind <= CurveKind::Leader);
}

// The pointer leads into the entity, or comes from the kind's own code for dimensions, and is not
// for keeping. Null means the entity carries no style.
const CTextStyle* GetTextStyleRef(const CCurve& c)
{
    if (const CTextData* d = c.GetTextData())
        return &d->style;
    if (const CAttributeData* a = c.GetAttributeData())
        return &a->style;
    if (c.IsDimension())
        return GetKindOps(c.kind).CarriedTextStyle(c);
    return nullptr;
}

double GetTextHeight(const CCurve& c)
{
    const CTextStyle* s = GetTextStyleRef(c);
    return s ? s->height : 0.0;
}

std::string GetTextStyleName(const CCurve& c)
{
    const CTextStyle* s = GetTextStyleRef(c);
    return s ? s->name : std::string();
}

void SetTextStyle(CCurve& c, const CTextStyle& style)
{
    if (c.IsDimension()) {
        // A dimension keeps its text height; its own code rebuilds it.
        GetKindOps(c.kind).ApplyTextStyle(c, style);
        return;
    }
    CTextStyle* own = nullptr;
    if (CTextData* d = c.GetTextData())
        own = &d->style;
    else if (CAttributeData* a = c.GetAttributeData())
        own = &a->style;
    if (!own)
        return;
    const float previous = own->height;
    const CTextStyle copy = style;  // the style may be the entity's own
    CopyStyleFields(*own, copy);
    // A style without a height of its own leaves the size of the text alone: a text of 2.5 given a
    // style of height 0 stays at 2.5. Only if the old height counts as zero too does the default
    // step in.
    if (own->height < kTextTolerance)
        own->height = static_cast<float>(UsableHeight(previous));
    // TessaroTools leaves a single-line text's and an attribute's box and
    // reference points to the next operation that lays them out.
    if (!(IsTessaroTools() && (c.kind == CurveKind::Text || c.kind == CurveKind::Attribute)))
        UpdateTextGeometry(c);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

bool IsTextStyleOutdated(const CCurve& c, const CTextStyleTable& table)
{
    const CTextStyle* own = GetTextStyleRef(c);
    if (!own)
        return false;
    // The entity holds its own copy of the style, so edits in the table do not reach it by
    // themselves; the copy is compared with the entry of the same name. A name missing from the
    // table does not count as outdated.
    const CTextStyle* named = table.FindByName(own->name);
    return named && !named->IsEqual(*own);
}

bool ReapplyTextStyle(CCurve& c, const CTextStyleTable& table)
{
    const CTextStyle* own = GetTextStyleRef(c);
    if (!own)
        return false;
    const CTextStyle* named = table.FindByName(own->name);
    if (!named)
        return false;
    // The style is applied even when it equals the entity's copy; true means that the name was
    // found, not that something changed.
    SetTextStyle(c, *named);
    return true;
}

void UpdateTextGeometry(CCurve& c)
{
    if (const auto f = SingleLineFields(c)) {
        LayoutText(c, *f);
    } else if (CurvedTextData(c)) {
        // The baseline offset follows the height; the characters are laid
        // again at the next drawing.
        UpdateCurvedTextOffset(c);
    }
    c.InvalidateCache();
}

bool RemeasureText(CCurve& c, double m, TextExtent* metrics)
{
    const auto f = SingleLineFields(c);
    // The width rule divides by m, so a measuring height of zero or less is refused before any
    // field changes.
    if (!f || m <= 0.0)
        return false;
    // This writes the new width, height or factor into the text but builds no box, so the path
    // keeps its old shape until LayoutText runs. The returned metrics are in units of the
    // measuring height m.
    const TextExtent e = ApplyTextWidthRule(*f, m);
    if (metrics)
        *metrics = e;
    return true;
}

// --- texts along paths ----------------------------------------------------------------------------

void UpdateCurvedTextOffset(CCurve& c)
{
    CTextData* d = CurvedTextData(c);
    if (!d)
        return;
    const TextExtent e = MeasureCurvedText(c, *d);
    const double asc = e.ascent / kTextMeasureHeight;
    const double dsc = e.descent / kTextMeasureHeight;
    // Read after the measuring, which may have changed the height for Align and Fit.
    const double h = d->style.height;
    double offset = 0.0;
    // Code 11 with height 10 and asc 0.9 gives -4.5, which puts the middle of the ascent on the
    // path. Codes 7 to 9 need no offset, as the characters are output by their top there.
    switch (d->alignment) {
    case 4: offset = -0.4 * asc * h; break;
    case 10:
    case 11:
    case 12: offset = -0.5 * asc * h; break;
    case 13:
    case 14:
    case 15: offset = dsc * h; break;
    default: break;
    }
    if (d->style.upsideDown)
        offset = -offset;
    // For a curved text alignPoint is no position: its y holds the shift across the path, positive
    // to the left of the path's direction, and its x is unused. BuildCurvedTextGlyphs reads it
    // when placing the characters.
    d->alignPoint = CPoint2D(0.0, offset);
}

bool BuildCurvedTextGlyphs(CCurve& c)
{
    CTextData* d = CurvedTextData(c);
    PathObj* p = c.GetPath(1);
    if (!d || !p)
        return false;
    // Characters already laid are kept as they are, so a change of content, style or path shows
    // only after the primitives have been dropped.
    if (c.primitives)
        return true;
    const double h = d->style.height;
    // A height that is not positive (Align on a path of length 0) has no
    // measuring scale: such a text is laid without characters.
    if (!(h > 0.0) || !std::isfinite(h))
        return false;
    double g = 1.0;
    int doublings = 0;
    // A height of 2.5 is doubled four times: at g = 8 it reaches 20, at g = 16 it reaches 40 and
    // passes the minimum. Widths measured at 40 are divided by 16 later.
    while (h * g < kMinCharacterMeasureHeight && doublings < kMaxMeasureDoublings) {
        g *= 2.0;
        ++doublings;
    }
    if (h * g < kMinCharacterMeasureHeight)
        return false;
    // Very tall texts are measured at a bounded height and scaled.
    double measureHeight = std::trunc(h * g);
    if (measureHeight > kMaxCharacterMeasureHeight) {
        // The scale shrinks with the height so that the division by g still gives world widths: a
        // height of 10000 is measured at 4096 with g = 0.4096.
        g *= kMaxCharacterMeasureHeight / measureHeight;
        measureHeight = kMaxCharacterMeasureHeight;
    }

    const std::vector<std::string_view> characters = SplitUtf8Characters(d->content);
    const auto n = static_cast<int>(characters.size());
    const double w = d->width;
    const double lp = path_length(p);
    const bool closed = c.IsClosed();
    const int code = d->alignment;
    const bool spread = code == 0 || code == 1 || code == 6;
    double pitch = w;
    if (n > 1) {
        // A closed path needs one more interval than an open one. For w = 12 and four characters a
        // spread text gets a pitch of 4 open and 3 closed, others 3 open and 2.4 closed. Below,
        // the pitch sets the direction of walking and the start for code 1.
        const int k = spread ? (closed ? n : n - 1) : (closed ? n + 1 : n);
        pitch = w / k;
    }
    double s = 0.0;
    bool reversed = false;
    switch (code) {
    case 3:
    case 4:
    case 8:
    case 11:
    case 14: s = (lp - w) / 2.0; break;
    case 5:
    case 9:
    case 12:
    case 15:
        // Right-aligned texts are laid from the end of the path backwards, last character first,
        // so that the text ends exactly there. The negative pitch makes the widths and the gap
        // negative as well.
        s = lp;
        pitch = -pitch;
        reversed = true;
        break;
    case 1: s = 0.4 * pitch; break;
    default: break;
    }
    // Mirrored texts swap the order once more, so a right-aligned one is walked from its first
    // character.
    if (d->style.backwards)
        reversed = !reversed;

    std::vector<double> widths(static_cast<std::size_t>(n));
    double total = 0.0;
    for (int i = 0; i < n; ++i) {
        const TextExtent e = MeasureTextExtent(measureHeight, d->style, characters[static_cast<std::size_t>(i)]);
        double width = e.width / g;
        if (pitch <= 0.0)
            width = -width;
        widths[static_cast<std::size_t>(i)] = width;
        total += std::abs(width);
    }
    // What the characters leave of the width is shared out evenly, one gap after each: width 20
    // with characters of 4, 5 and 5 gives gaps of 2 and centres at 2, 8.5 and 15.5 when starting
    // at 0. Characters wider than the text in total give a negative gap.
    double gap = n > 0 ? (w - total) / n : 0.0;
    if (pitch < 0.0)
        gap = -gap;  // walking backwards from the end

    const double offset = d->alignPoint.y;
    c.primitives = std::make_unique<CPrimitiveList>();
    for (int j = 0; j < n; ++j) {
        const int i = reversed ? n - 1 - j : j;
        const double width = widths[static_cast<std::size_t>(i)];
        const double centre = s + width / 2.0;
        // The position moves on before any character is skipped, so a character off the path or
        // one that draws nothing still takes up its room.
        s = centre + width / 2.0 + gap;
        const auto at = PointAtDistance(c, centre, p);
        if (!at)
            continue;  // beyond the path
        const std::string cp1252 = Utf8ToCp1252(characters[static_cast<std::size_t>(i)]);
        // A primitive stores its character as one cp1252 byte in the type field. An empty
        // conversion becomes a question mark, and bytes that the list uses for other types must
        // not be added as characters.
        const auto byte = static_cast<uint8_t>(cp1252.empty() ? '?' : cp1252.front());
        if (byte < kFirstCharacterType || byte == kUnsetPrimitiveType)
            continue;  // control characters draw nothing
        c.primitives->AddChar(byte, at->x - offset * std::sin(at->angle), at->y + offset * std::cos(at->angle),
                              at->angle);
    }
    return true;
}

// --- glyphs ---------------------------------------------------------------------------------------

std::vector<TextGlyphPlacement> GetTextGlyphPlacements(CCurve& c)
{
    std::vector<TextGlyphPlacement> out;
    if (c.kind == CurveKind::Text || c.kind == CurveKind::Attribute) {
        CCurve along;
        // Single-line texts are measured through a temporary curved text on a straight line, so
        // both kinds share one glyph layout. The call below recurses just once, because the
        // temporary is a curved text; the entity itself is not changed.
        if (!MakeCurvedTextFromText(along, c))
            return out;
        return GetTextGlyphPlacements(along);
    }
    if (!CurvedTextData(c) || !BuildCurvedTextGlyphs(c) || !c.primitives)
        return out;
    const CPoint2D origin = c.primitives->Origin();
    for (const CDrawPrimitive& prim : c.primitives->Items()) {
        if (!prim.IsCharacter())
            continue;
        const char byte = static_cast<char>(prim.type);
        TextGlyphPlacement g;
        g.character = FirstCharacter(Cp1252ToUtf8(std::string_view(&byte, 1)));
        // The primitives keep their positions relative to the list's origin, so it is added back
        // to get world coordinates.
        g.position = CPoint2D(origin.x + prim.f1, origin.y + prim.f2);
        g.angle = prim.f5;
        out.push_back(g);
    }
    return out;
}

LogFont GlyphOutlineFont(const CTextStyle& style)
{
    LogFont font;
    font.lfHeight = -kOutlineFontHeight;
    font.lfWeight = IsBold(style) ? kBoldWeight : 0;
    font.lfItalic = (style.fontStyle == 2 || style.fontStyle == 3) ? 1 : 0;
    font.lfFaceName = ResolveInstalledFamily(style.fontFace);
    return font;
}

namespace {

// The bounds grow over several AppendOutline calls on the same object, which the calibration uses
// to span two characters. They mean something only once "any" is set.
struct FontContours {
    std::vector<std::vector<CPoint2D>> contours;
    std::vector<double> areas;
    double top = 0.0, bottom = 0.0, right = 0.0;
    bool any = false;
};

void AppendOutline(FontContours& out, char32_t character, IGlyphOutlineService& service, const LogFont& font)
{
    Glyph glyph;
    glyph.SetScale(1.0);
    // A character without an outline leaves the contours and bounds as they were; the caller then
    // gets an entry without contours.
    if (!glyph.Load(static_cast<uint32_t>(character), &service, &font))
        return;
    CGlyphPolylines sink;
    glyph.AppendContours(sink, 0, 0);
    for (std::size_t i = 0; i < sink.Count(); ++i) {
        const auto& polyline = sink.At(i);
        if (!polyline.IsPolyline())
            continue;
        std::vector<CPoint2D> points;
        points.reserve(polyline.Vertices().size());
        for (const auto& v : polyline.Vertices()) {
            points.emplace_back(v.x, v.y);
            if (!out.any) {
                out.top = out.bottom = v.y;
                out.right = v.x;
                out.any = true;
            }
            out.top = std::max(out.top, v.y);
            out.bottom = std::min(out.bottom, v.y);
            out.right = std::max(out.right, v.x);
        }
        // Areas and contours are added together and share their index, which the copying of the
        // outlines relies on.
        out.areas.push_back(polyline.SignedArea());
        out.contours.push_back(std::move(points));
    }
}

}  // namespace

namespace {

bool IsTopAligned(int32_t code)
{
    return code >= 7 && code <= 9;
}

// The outlines of the characters of a text along a path, placed as drawn.
std::vector<TextGlyphOutline> CurvedGlyphOutlines(CCurve& curved)
{
    std::vector<TextGlyphOutline> out;
    const CTextData* d = CurvedTextData(curved);
    if (!d)
        return out;
    const std::vector<TextGlyphPlacement> placements = GetTextGlyphPlacements(curved);
    if (placements.empty())
        return out;
    const CTextStyle& style = d->style;
    const LogFont font = GlyphOutlineFont(style);
    IGlyphOutlineService& service = TextOutlineService();
    // The outlines are scaled so that "P" and "p" together span the text height.
    FontContours calibration;
    AppendOutline(calibration, U'P', service, font);
    const double capHeight = calibration.any ? calibration.top - calibration.bottom : 0.0;
    AppendOutline(calibration, U'p', service, font);
    const double span = calibration.any ? calibration.top - calibration.bottom : 0.0;
    if (span <= 0.0)
        return out;
    // With "P" from 0 to 700 and "p" reaching down to -200 the span is 900, so a text height of
    // 4.5 gives k = 0.005 and a cap height of 3.5.
    const double k = style.height / span;
    const double cap = capHeight * k;
    const double widthFactor = std::abs(style.widthFactor - 1.0) > kTextTolerance ? style.widthFactor : 1.0;
    const double oblique = std::clamp(static_cast<double>(style.obliqueAngle), -kMaxObliqueAngle, kMaxObliqueAngle);
    // The angle is limited before the tangent, which grows without bound near a right angle.
    // Upside-down text is sheared after its y is mirrored, so the sign must change for the slant
    // to be mirrored with it.
    const double shear = std::abs(oblique) > kTextTolerance ? std::tan(style.upsideDown ? -oblique : oblique) : 0.0;
    for (const TextGlyphPlacement& place : placements) {
        FontContours glyph;
        AppendOutline(glyph, place.character, service, font);
        TextGlyphOutline g;
        g.character = place.character;
        g.position = place.position;
        g.angle = place.angle;
        const double ax = k * glyph.right / 2.0;
        // The anchor within the glyph is half its right extent, on the baseline or, for codes 7 to
        // 9, at cap height. This point lands on the placement's position, and mirroring, slant and
        // rotation all act around it.
        const double ay = IsTopAligned(d->alignment) ? cap : 0.0;
        const bool turn = std::abs(place.angle) > kTextTolerance;
        const double cs = std::cos(place.angle), sn = std::sin(place.angle);
        for (std::size_t i = 0; i < glyph.contours.size(); ++i) {
            std::vector<CPoint2D> points;
            points.reserve(glyph.contours[i].size());
            for (const CPoint2D& v : glyph.contours[i]) {
                // The order counts: scaling, mirroring, slant, rotation, then the move to the
                // place. Slanting after the rotation would lean the glyph against the world axes
                // instead of its own baseline.
                double x = v.x * k * widthFactor;
                double y = v.y * k;
                if (style.backwards)
                    x = 2.0 * ax - x;
                if (style.upsideDown)
                    y = 2.0 * ay - y;
                x += (y - ay) * shear;
                double dx = x - ax, dy = y - ay;
                if (turn) {
                    const double rx = dx * cs - dy * sn;
                    dy = dx * sn + dy * cs;
                    dx = rx;
                }
                points.emplace_back(place.position.x + dx, place.position.y + dy);
            }
            g.contours.push_back(std::move(points));
            g.fontArea.push_back(glyph.areas[i]);
        }
        out.push_back(std::move(g));
    }
    return out;
}

// Whether the segment a-b passes through the box (clipped as a parametric line).
bool SegmentTouchesBox(const CPoint2D& a, const CPoint2D& b, double xmin, double ymin, double xmax, double ymax)
{
    // t0 to t1 is the part of the segment still inside, cut by each side in turn. From -1, 0 to 3,
    // 0 against a box with x from 0 to 2, the left side raises t0 to 0.25 and the right side
    // lowers t1 to 0.75, so the segment touches.
    double t0 = 0.0, t1 = 1.0;
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x - xmin, xmax - a.x, a.y - ymin, ymax - a.y};
    for (int i = 0; i < 4; ++i) {
        // A segment parallel to a side never crosses it and only has to lie on the inner side. A
        // segment of length zero passes here for all four sides and becomes a plain point test.
        if (p[i] == 0.0) {
            if (q[i] < 0.0)
                return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    return true;
}

// Even-odd over all contours of the character: holes stay empty.
bool InsideGlyph(const TextGlyphOutline& g, double x, double y)
{
    bool inside = false;
    for (const auto& contour : g.contours)
        for (std::size_t i = 0, j = contour.size() - 1; i < contour.size(); j = i++) {
            const CPoint2D& a = contour[i];
            const CPoint2D& b = contour[j];
            // An edge counts only when its ends lie on different sides of y, so horizontal edges
            // drop out and the division is never by zero. Each crossing to the right of the point
            // flips the result.
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
                inside = !inside;
        }
    return inside;
}

}  // namespace

std::vector<TextGlyphOutline> GetTextGlyphOutlines(CCurve& c)
{
    if (c.kind == CurveKind::Text || c.kind == CurveKind::Attribute) {
        CCurve along;
        if (!MakeCurvedTextFromText(along, c))
            return {};
        return CurvedGlyphOutlines(along);
    }
    return CurvedGlyphOutlines(c);
}

bool HitTestText(CCurve& c, double x, double y, double tol)
{
    if (c.kind != CurveKind::Text && c.kind != CurveKind::Attribute && c.kind != CurveKind::MultilineText)
        return false;
    CRect2D box = c.GetExtents();
    box.Inflate(tol, tol);
    // The grown extents are tested first because the outlines are expensive: they are loaded and
    // placed anew for each hit test.
    if (!box.ContainsPoint(x, y))
        return false;
    // A negative tolerance still shrinks the extents above, but the square around the point must
    // not turn inside out, so it is cut to 0 here.
    const double r = std::max(tol, 0.0);
    for (const TextGlyphOutline& g : GetTextGlyphOutlines(c)) {
        // A point inside the ink hits at once; otherwise a contour edge has to pass through the
        // square of half side r around the point, which also catches near misses and the rims of
        // holes.
        if (InsideGlyph(g, x, y))
            return true;
        for (const auto& contour : g.contours)
            for (std::size_t i = 1; i < contour.size(); ++i)
                if (SegmentTouchesBox(contour[i - 1], contour[i], x - r, y - r, x + r, y + r))
                    return true;
    }
    return false;
}
