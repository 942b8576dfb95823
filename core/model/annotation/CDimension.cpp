// The dimension family's shared record, style accessors, dispatch by kind,
// text block and anchors.

#include "core/model/annotation/CDimension.h"

#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/model/entities/KindOps.h"
#include "core/model/base/ModelIO.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/settings/CColorPalette.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// Gives the dimension kinds their common behaviour: most of the free functions look up the
// entity's record and pass the work on to it, with a neutral result for other entities. Layouts
// measure the texts, derive a box from the sizes and generate text curves into a collection the
// record owns; drawing and picking then use these. Colours and patterns may be negative references
// to the entity or its layer, resolved against the drawing context. Dimensions tied to other
// entities follow them through anchors, pairs of entity id and point index. A change to the style,
// text or angle shows after the record's layout has run again.
bool IsMeasuringKind(int16_t kind)
{
    // The range test relies on the measuring kinds having consecutive numbers; a kind numbered
    // between these two counts as measuring.
    return kind >= CurveKind::LinearDim && kind <= CurveKind::RadialDim;
}

const CLayer* LayerOf(const CCurve& c, const CDrawContext& dc)
{
    // The layer index is checked against the table because an entity can be asked about without a
    // table or with an index outside it. Callers take null as "leave the by-layer value
    // unresolved".
    if (!dc.layers || c.layer < 0 || c.layer >= dc.layers->GetSize())
        return nullptr;
    return dc.layers->GetLayer(c.layer);
}

// Turns a pattern reference into a pattern: -3 is none, -2 the entity's, -1 the layer's, and other
// values select the style's own. In that last case the pointer goes into the caller's style, so it
// is valid only as long as that style is.
const CLinePattern* ResolvePattern(const CCurve& c, CDrawContext& dc, int16_t reference, const CLinePattern& own)
{
    switch (reference) {
    case -3: return nullptr;
    case -2: return dc.GetLinePattern(dc.GetEntityPatternIndex(c));
    case -1:
        if (const CLayer* l = LayerOf(c, dc))
            return dc.GetLinePattern(l->linePattern);
        // By layer without a usable layer gives no pattern; it does not fall back to the style's
        // own.
        return nullptr;
    default: return &own;
    }
}

}  // namespace

// --- records ----------------------------------------------------------------------------------

CDimensionFamilyRecord::CDimensionFamilyRecord() : GeneratedTexts(std::make_unique<CQVKCurves>()) {}

CDimensionFamilyRecord::~CDimensionFamilyRecord() = default;

// The copy gets a collection of its own, filled with copies of the curves, so that rebuilding the
// texts of one record leaves the other's alone.
CDimensionFamilyRecord::CDimensionFamilyRecord(const CDimensionFamilyRecord& source)
    : CKindRecord(source), GeneratedTexts(std::make_unique<CQVKCurves>())
{
    CopyFamily(source);
}

CDimensionFamilyRecord& CDimensionFamilyRecord::operator=(const CDimensionFamilyRecord& source)
{
    // The guard is essential: CopyFamily empties the target's collection before it reads the
    // source's, so assigning a record to itself would lose its texts.
    if (this != &source)
        CopyFamily(source);
    return *this;
}

void CDimensionFamilyRecord::CopyFamily(const CDimensionFamilyRecord& source)
{
    Style.Copy(source.Style);
    if (!GeneratedTexts)
        GeneratedTexts = std::make_unique<CQVKCurves>();
    // Emptied first, so the copies replace the old texts instead of adding to them.
    GeneratedTexts->RemoveAllCurves();
    if (source.GeneratedTexts)
        for (int i = 0; i < source.GeneratedTexts->GetSize(); ++i)
            GeneratedTexts->AddNewCurve(nullptr)->Copy(*source.GeneratedTexts->GetAt(i));
}

// TextBoxPath is not carried over. ShownExtents and PickDimension build a temporary box when it is
// missing, so a copy works before its next layout.
CDimensionData::CDimensionData(const CDimensionData& source)
    : CDimensionFamilyRecord(source), Text(source.Text), Measure(source.Measure), TextAngle(source.TextAngle),
      TextAngleSet(source.TextAngleSet), TextPos(source.TextPos), TextPlacedByUser(source.TextPlacedByUser)
{
}

CDimensionData& CDimensionData::operator=(const CDimensionData& source)
{
    if (this == &source)
        return *this;
    CDimensionFamilyRecord::operator=(source);
    Text = source.Text;
    Measure = source.Measure;
    TextAngle = source.TextAngle;
    TextAngleSet = source.TextAngleSet;
    TextPos = source.TextPos;
    TextPlacedByUser = source.TextPlacedByUser;
    // The cached box belongs to the text and placement just overwritten.
    TextBoxPath.reset();
    return *this;
}

// The order of the fields is the file format and has to match ReadPlacedText step by step; a field
// added here must be added there at the same place.
void CDimensionData::WritePlacedText(CMemFile& file) const
{
    WriteValue(file, TextAngleSet);
    WriteValue(file, TextAngle);
    WriteValue(file, TextPlacedByUser);
    WriteDimPoint(file, TextPos);
    WriteStringToMemFile(file, Text);
    Style.Write(file, true);
}

// Reads straight into the record, so after a false return some fields may already hold new values.
// Infinite or NaN numbers become 0 and do not count as a failure.
bool CDimensionData::ReadPlacedText(CMemFile& file)
{
    TextAngleSet = ReadValue<uint8_t>(file);
    TextAngle = ReadDimDouble(file);
    TextPlacedByUser = ReadValue<uint8_t>(file);
    TextPos = ReadDimPoint(file);
    // The stream is tested before the text is read, so one that has already run short is not asked
    // for a string.
    if (file.Failed() || !ReadStringFromMemFile(file, Text) || file.Failed())
        return false;
    return Style.Read(file, true) && !file.Failed();
}

DimensionTextSizes CDimensionData::MeasureOwnTexts() const
{
    return MeasureDimensionTexts(Style, Text, Measure, !IsAngular());
}

// Needs the entity that holds this very record, else the result is null. A layout that has already
// measured the texts passes its sizes and spares a second measurement; without sizes, the measure
// is brought up to date first, since the texts are formed from it.
PathObjPtr CDimensionData::BuildTextBox(CCurve& self, const DimensionTextSizes* sizes)
{
    if (GetDimensionData(self) != this)
        return nullptr;
    if (!sizes) {
        UpdateMeasure(self);
        const DimensionTextSizes own = MeasureOwnTexts();
        return MakeDimensionTextBox(Style, own, TextPos, TextAngle);
    }
    return MakeDimensionTextBox(Style, *sizes, TextPos, TextAngle);
}

// Places the handle along the text direction from TextPos. The first edge of the box is its full
// width, so half of it reaches the middle of the side edge: a box 12 wide puts the handle 6 away.
// Without a box, a fifth of the measured value is used.
CPoint2D CDimensionData::TextAngleHandle() const
{
    double L = Measure / 5.0;
    if (TextBoxPath) {
        const std::vector<PathVertex> v = PolylineVertexList(TextBoxPath.get());
        if (v.size() >= 2)
            L = std::hypot(v[1].x - v[0].x, v[1].y - v[0].y) / 2.0;
    }
    return DimPolar(TextPos, TextAngle, L);
}

void CDimensionData::SecondaryGripPoints(CCurve&, CPointList& list)
{
    const CPoint2D h = TextAngleHandle();
    list.AddPoint(h.x, h.y);
}

// Turns the text about TextPos towards the dragged point: with TextPos at (0, 0), a drag to (0, 5)
// gives an angle of pi/2. The layout comes last so that it works with the new angle and flag.
std::optional<CPoint2D> CDimensionData::MoveSecondaryGrip(CCurve& self, double x, double y, int index)
{
    // A point on top of TextPos gives no direction, so such a drag leaves the angle as it was.
    if (index != 0 || std::fabs(x - TextPos.x) + std::fabs(y - TextPos.y) < kDimPointTolerance)
        return std::nullopt;
    TextAngle = std::atan2(y - TextPos.y, x - TextPos.x);
    TextAngleSet = 1;
    Layout(self);
    return std::nullopt;
}

std::optional<CRect2D> CDimensionData::ShownExtents(CCurve& self)
{
    // Declared outside the branch so that a box built here outlives the raw pointer taken from it.
    // It is not stored in the record.
    PathObjPtr temporary;
    const PathObj* text = TextBoxPath.get();
    if (!text) {
        temporary = BuildTextBox(self, nullptr);
        text = temporary.get();
    }
    if (!text)
        return std::nullopt;
    return CRect2D(text->box.xmin, text->box.ymax, text->box.xmax, text->box.ymin);
}

// Null for an entity that is no dimension or whose record is of another type. The entity keeps
// ownership, so the pointer must not be held across anything that may replace the record.
CDimensionFamilyRecord* GetDimensionRecord(const CCurve& c)
{
    if (!c.IsDimension())
        return nullptr;
    return dynamic_cast<CDimensionFamilyRecord*>(c.GetRecord());
}

// Narrower than GetDimensionRecord: a dimension outside the measuring kinds gives null here, which
// is why the accessors for measure and text fall back to 0 or an empty string.
CDimensionData* GetDimensionData(const CCurve& c)
{
    if (!IsMeasuringKind(c.GetKind()))
        return nullptr;
    return dynamic_cast<CDimensionData*>(c.GetRecord());
}

// Sets the three tags explicitly, so points made by the dimension code carry the same ones
// whatever the constructor leaves in them.
CPoint2D DimPoint(double x, double y)
{
    CPoint2D p(x, y);
    p.tag1 = -1;
    p.tag2 = -1;
    p.tag3 = -1;
    return p;
}

// Sum of the two offsets, not the straight distance: offsets of 3 and 4 give 7. Used with a
// tolerance it accepts a diamond around the point, narrower on the diagonals than a circle.
double ManhattanDistance(const CPoint2D& a, const CPoint2D& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

// --- style accessors --------------------------------------------------------------------------

bool IsDimension(const CCurve& c)
{
    return c.IsDimension();
}

// Points to the record's own style. Changing it directly does not lay the dimension out again;
// SetDimensionStyle does.
CDimensionStyle* GetDimensionStyle(const CCurve& c)
{
    CDimensionFamilyRecord* r = GetDimensionRecord(c);
    return r ? &r->Style : nullptr;
}

std::string GetDimensionStyleName(const CCurve& c)
{
    const CDimensionStyle* s = GetDimensionStyle(c);
    return s ? s->name : std::string();
}

void RecolourDimensionTexts(CCurve& c)
{
    CDimensionFamilyRecord* r = GetDimensionRecord(c);
    if (!r || !r->GeneratedTexts)
        return;
    // -2 takes the entity's colour at this moment, so a later colour change needs another call. A
    // by-layer -1 is handed to the texts as it is.
    const int colour = r->Style.textColour == -2 ? c.color : r->Style.textColour;
    for (int i = 0; i < r->GeneratedTexts->GetSize(); ++i) {
        CCurve* t = r->GeneratedTexts->GetAt(i);
        // A leader can carry a tolerance frame among its generated curves, and that frame is
        // coloured like a text. Generated curves of other kinds keep their colour.
        const bool frame = c.GetKind() == CurveKind::Leader && t->GetKind() == CurveKind::Tolerance;
        if (t->GetKind() == CurveKind::Text || frame)
            t->SetColor(colour);
    }
}

double GetDimensionMeasurement(const CCurve& c, bool& angular)
{
    const CDimensionData* d = GetDimensionData(c);
    // Set from the kind alone, so the caller's flag is defined even when there is no record and
    // the value is 0.
    angular = c.GetKind() == CurveKind::AngularDim;
    return d ? d->Measure : 0.0;
}

std::string GetDimensionTextOverride(const CCurve& c)
{
    const CDimensionData* d = GetDimensionData(c);
    return d ? d->Text : std::string();
}

// Stores the text without a layout, so the generated texts and the box keep the old wording until
// the record is laid out again.
void SetDimensionTextOverride(CCurve& c, const std::string& text)
{
    if (CDimensionData* d = GetDimensionData(c))
        d->Text = text;
}

// Resolves in two steps: -2 becomes the entity's colour, and if that is -1 the layer's. Style -2,
// entity -1 and layer colour 3 give 3. Without a usable layer the colour stays -1, which callers
// have to handle. On false the outputs are untouched.
bool GetDimensionLineStyle(const CCurve& c, CDrawContext& dc, int16_t& colour, const CLinePattern*& pattern)
{
    const CDimensionStyle* s = GetDimensionStyle(c);
    if (!s)
        return false;
    colour = s->dimLineColour;
    if (colour == -2) {
        colour = c.color;
        if (colour == -1)
            if (const CLayer* l = LayerOf(c, dc))
                colour = static_cast<int16_t>(l->colour);
    } else if (colour == -1) {
        if (const CLayer* l = LayerOf(c, dc))
            colour = static_cast<int16_t>(l->colour);
    }
    pattern = ResolvePattern(c, dc, s->dimLinePatternIndex, s->dimLinePattern);
    return true;
}

// The two extension lines share one colour but have a pattern each. A -1 in the style itself is
// looked up in the layer here, unlike one that comes from the entity.
bool GetExtensionLineStyle(const CCurve& c, CDrawContext& dc, int16_t& colour, const CLinePattern*& pattern1,
                           const CLinePattern*& pattern2)
{
    const CDimensionStyle* s = GetDimensionStyle(c);
    if (!s)
        return false;
    colour = s->extLineColour;
    if (colour == -2) {
        // The entity's own word, a by-layer -1 left for the drawing to resolve.
        colour = c.color;
    } else if (colour == -1) {
        if (const CLayer* l = LayerOf(c, dc))
            colour = static_cast<int16_t>(l->colour);
    }
    pattern1 = ResolvePattern(c, dc, s->extLine1PatternIndex, s->extLine1Pattern);
    pattern2 = ResolvePattern(c, dc, s->extLine2PatternIndex, s->extLine2Pattern);
    return true;
}

void DrawDimensionGenerated(CCurve& c, CDrawContext& dc)
{
    CDimensionFamilyRecord* r = GetDimensionRecord(c);
    if (!r || !dc.device)
        return;
    IRenderDevice& device = *dc.device;
    const BackgroundMode savedMode = device.GetBkMode();
    const ColorRef savedColour = device.GetBkColor();
    // The fill decides what lies behind the glyphs: -11 the drawing's background, so the texts
    // mask what is beneath them, -10 nothing, -2 the entity's colour, -1 the layer's, and other
    // values a palette index.
    const int16_t fill = r->Style.textFillColour;
    if (fill == -11) {
        device.SetBkMode(BackgroundMode::Opaque);
        // On paper the background is white, whatever colour the screen uses.
        device.SetBkColor(dc.IsPrinting() ? DeviceRgb(255, 255, 255) : dc.backgroundColor);
    } else if (fill == -10) {
        device.SetBkMode(BackgroundMode::Transparent);
    } else if (fill == -2) {
        device.SetBkMode(BackgroundMode::Opaque);
        device.SetBkColor(dc.GetEntityColor(c));
    } else if (fill == -1) {
        // Without a layer or palette the device keeps the mode and colour it came with.
        if (const CLayer* l = LayerOf(c, dc); l && dc.palette) {
            device.SetBkMode(BackgroundMode::Opaque);
            device.SetBkColor(dc.palette->GetPaletteColor(l->colour));
        }
    } else {
        device.SetBkMode(BackgroundMode::Opaque);
        device.SetBkColor(dc.Palette().GetPaletteColor(fill));
    }
    if (r->GeneratedTexts) {
        const bool selected = c.IsSelected();
        for (int i = 0; i < r->GeneratedTexts->GetSize(); ++i) {
            CCurve* t = r->GeneratedTexts->GetAt(i);
            // The texts are curves with their own selection state and layer, and the entity's may
            // have changed since the layout, so both are passed on before drawing.
            t->SetSelected(selected, 0);
            t->layer = c.layer;
            t->Draw(dc);
        }
    }
    // The device is shared with whatever is drawn next, so its background state is put back.
    device.SetBkMode(savedMode);
    device.SetBkColor(savedColour);
}

// --- dispatch by kind --------------------------------------------------------------------------

void SetDimensionStyle(CCurve& c, const CDimensionStyle& style)
{
    CDimensionFamilyRecord* r = GetDimensionRecord(c);
    if (!r)
        return;
    r->Style.Copy(style);
    // The layout reads the style, so it has to follow the copy. The change flag and the cache come
    // after it, once the new geometry exists.
    r->Layout(c);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

DimensionArrowheads GetDimensionArrowheads(const CCurve& c)
{
    DimensionArrowheads out;
    if (const CDimensionFamilyRecord* r = GetDimensionRecord(c)) {
        // The scaled size is set for both ends before the record is asked, so a kind need only
        // change what differs. An arrow size of 2.5 with a feature scale of 2 gives 5.
        const double size = static_cast<double>(r->Style.arrowSize) * r->Style.featureScale;
        out.size1 = out.size2 = size;
        r->GetArrowheads(c, out);
    }
    return out;
}

bool CanTakeDimension(int16_t kind, CCurve& target, int segment)
{
    if (!IsMeasuringKind(kind))
        return false;
    // No dimension exists yet at this point, so an empty record of the kind is made just to answer
    // the question. If none can be made, the cast gives null and the answer is false.
    std::unique_ptr<CKindRecord> probe = MakeRegisteredKindRecord(kind);
    const auto* r = dynamic_cast<const CDimensionFamilyRecord*>(probe.get());
    return r && r->CanTake(target, segment);
}

// Returns -1 when no anchor matches, but 0 when the kind does not measure or has no family record.
// As 0 is also the index of the first anchor, the caller should know that the kind is a measuring
// one.
int FindAnchorIndexForKind(CCurve& target, const CPoint2D& point, int16_t kind)
{
    if (!IsMeasuringKind(kind))
        return 0;
    std::unique_ptr<CKindRecord> probe = MakeRegisteredKindRecord(kind);
    const auto* r = dynamic_cast<const CDimensionFamilyRecord*>(probe.get());
    if (!r)
        return 0;
    return r->FindAnchorIndex(target, point).value_or(-1);
}

void FollowDimAnchors(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change)
{
    if (CDimensionFamilyRecord* r = GetDimensionRecord(c))
        r->Follow(c, curves, onlyIfChanged, change);
}

void ReassociateDimension(CCurve& c, CQVKCurves& curves, bool onlyIfChanged)
{
    if (CDimensionFamilyRecord* r = GetDimensionRecord(c))
        r->Reassociate(c, curves, onlyIfChanged);
}

// Three outcomes: 0 for an entity without an anchor table, -1 when the target offers no anchor,
// else the index. The anchor point is written only on a hit.
int FindNearestAnchor(const CCurve& c, CCurve& target, const CPoint2D& point, CPoint2D* anchor)
{
    const CDimensionFamilyRecord* r = GetDimensionRecord(c);
    // Only the linear and ordinate kinds have anchor tables.
    if (!r || (c.GetKind() != CurveKind::LinearDim && c.GetKind() != CurveKind::OrdinateDim))
        return 0;
    const auto hit = r->FindNearestAnchor(target, point);
    if (!hit)
        return -1;
    if (anchor)
        *anchor = hit->second;
    return hit->first;
}

void SetFirstAnchorPoint(CCurve& c, const CPoint2D& point, int32_t id, int32_t index)
{
    if (CDimensionFamilyRecord* r = GetDimensionRecord(c))
        r->SetFirstAnchorPoint(c, point, id, index);
}

void SetSecondAnchorPoint(CCurve& c, const CPoint2D& point, int32_t id, int32_t index)
{
    if (CDimensionFamilyRecord* r = GetDimensionRecord(c))
        r->SetSecondAnchorPoint(c, point, id, index);
}

int ReattachDimension(CCurve& c, CCurve& target, int segment)
{
    CDimensionFamilyRecord* r = GetDimensionRecord(c);
    return r ? r->Reattach(c, target, segment) : 0;
}

// A default DimPoint comes back both for an entity that is no dimension and for a kind without
// such a point, so the result alone does not tell the cases apart.
CPoint2D GetDimensionFirstPoint(const CCurve& c)
{
    const CDimensionFamilyRecord* r = GetDimensionRecord(c);
    return r ? r->FirstPoint(c).value_or(DimPoint()) : DimPoint();
}

CPoint2D GetDimensionSecondPoint(const CCurve& c)
{
    const CDimensionFamilyRecord* r = GetDimensionRecord(c);
    return r ? r->SecondPoint(c).value_or(DimPoint()) : DimPoint();
}

// --- shared layout ----------------------------------------------------------------------------

PathObjPtr MakeRotatedRectanglePath(const CPoint2D& centre, double halfWidth, double halfHeight, double angle)
{
    const double co = std::cos(angle), si = std::sin(angle);
    // Starts at the lower left and runs counter-clockwise, with the first corner repeated to close
    // the outline. TextAngleHandle relies on the first edge being the width.
    const double corners[5][2] = {{-halfWidth, -halfHeight},
                                  {halfWidth, -halfHeight},
                                  {halfWidth, halfHeight},
                                  {-halfWidth, halfHeight},
                                  {-halfWidth, -halfHeight}};
    std::vector<PathVertex> v;
    v.reserve(5);
    // Turns the corner about the centre. With half sizes 4 and 1 and a quarter turn, the corner
    // (-4, -1) lands at (1, -4) from the centre.
    for (const auto& k : corners)
        v.push_back({centre.x + k[0] * co - k[1] * si, centre.y + k[0] * si + k[1] * co, 0.0});
    return PathObjPtr(PolylinePathOf(v));
}

void MakeRotatedRectangle(CCurve& c, const CPoint2D& centre, double halfWidth, double halfHeight, double angle)
{
    // release() gives the path up, so from here the curve is responsible for it.
    c.SetPath(MakeRotatedRectanglePath(centre, halfWidth, halfHeight, angle).release(), false, CurveKind::Polyline);
}

// The sizes are matched to the texts by index, so the text block must later be built with the same
// style, text, value and linear flag as were measured here.
DimensionTextSizes MeasureDimensionTexts(const CDimensionStyle& style, const std::string& text, double value,
                                         bool linear)
{
    return MeasureTexts(style, TextFontMetrics(), text, value, linear);
}

PathObjPtr MakeDimensionTextBox(const CDimensionStyle& style, const DimensionTextSizes& sizes, const CPoint2D& centre,
                                double angle)
{
    // The gap surrounds the block on all four sides; index 8 holds the size of the whole block. An
    // offset of 1 at scale 2 around a block of 20 by 5 gives half sizes of 12 and 4.5.
    const double g = static_cast<double>(style.textOffset) * style.featureScale;
    return MakeRotatedRectanglePath(centre, g + sizes.widths[8] / 2.0, g + sizes.heights[8] / 2.0, angle);
}

namespace {

// Positions are worked out as if the block were horizontal, and Add turns them about the centre.
// It holds references only, so it must not outlive the entity and record it writes for.
struct TextBlockWriter {
    CCurve& owner;
    CDimensionData& d;
    CPoint2D centre;
    double angle;

    void Add(const std::string& content, double x, double y, double height, TextAlignment align) const
    {
        // Turns the insertion point about the block's centre and gives the text the same angle, so
        // the block turns as one piece. With the centre at (10, 10) and a quarter turn, (13, 10)
        // becomes (10, 13).
        const double dx = x - centre.x, dy = y - centre.y;
        const double co = std::cos(angle), si = std::sin(angle);
        TextParams p;
        p.content = content;
        p.insertPoint = DimPoint(centre.x + dx * co - dy * si, centre.y + dx * si + dy * co);
        p.angle = angle;
        p.height = height;
        p.alignment = static_cast<int32_t>(align);
        p.style = &d.Style.textStyle;
        CCurve* t = d.GeneratedTexts->AddNewCurve(nullptr);
        MakeText(*t, p);
        t->layer = owner.layer;
    }

    // One line of the block: value v, tolerances u and l, closing s.
    void Line(double X, double Y, double L, const std::array<std::string, 8>& texts, const DimensionTextSizes& sizes,
              std::size_t first, double h, double ht) const
    {
        const std::string& V = texts[first];
        const std::string& U = texts[first + 1];
        const std::string& D = texts[first + 2];
        const std::string& S = texts[first + 3];
        const double Wv = sizes.widths[first];
        // The two tolerances stand above each other in one column, so the wider one sets its
        // width. The line is Wv + Tw + Ws wide and centred on X.
        const double Tw = std::max(sizes.widths[first + 1], sizes.widths[first + 2]);
        const double Ws = sizes.widths[first + 3];
        const bool primary = first == 0;
        if (!V.empty() && U.empty() && D.empty()) {
            // With no tolerance column, the value moves left by half the closing text's width to
            // keep the pair centred.
            Add(V, X - Ws / 2.0, Y, h, TextAlignment::Middle);
        } else if (V.empty() && !U.empty()) {
            // Limits without a value: both centres lie half of U's height from Y, so for texts of
            // equal height the two meet at the middle of the line.
            const double HU = sizes.heights[first + 1];
            Add(U, X - Ws / 2.0, Y + HU / 2.0, ht, TextAlignment::Middle);
            Add(D, X - Ws / 2.0, Y - HU / 2.0, ht, TextAlignment::Middle);
        } else if (primary || !V.empty() || !U.empty()) {
            // Value, tolerances and closing text side by side. With X = 0 and widths 10, 4 and 2,
            // the value is centred at -3 (-8 to 2), the column at 4 (2 to 6) and the closing text
            // at 7 (6 to 8). A primary line with V and U empty also comes here and adds them as
            // empty texts.
            Add(V, X - Tw / 2.0 - Ws / 2.0, Y, h, TextAlignment::Middle);
            const double column = X + Wv / 2.0 - Ws / 2.0;
            if (!D.empty()) {
                // The upper tolerance hangs from the top of the line and the lower one stands on
                // its bottom, so they spread over the line's height L.
                Add(U, column, Y + L / 2.0, ht, TextAlignment::TopCenter);
                Add(D, column, Y - L / 2.0, ht, TextAlignment::BottomCenter);
            } else {
                // A single tolerance is placed by the style. With L = 10 and Y = 0, position 0
                // puts its bottom at -4, position 2 its top at 5, and other values centre it on
                // the line.
                switch (d.Style.toleranceVerticalPosition) {
                case 0: Add(U, column, Y - 0.4 * L, ht, TextAlignment::BottomCenter); break;
                case 2: Add(U, column, Y + L / 2.0, ht, TextAlignment::TopCenter); break;
                default: Add(U, column, Y, ht, TextAlignment::Middle); break;
                }
            }
        }
        if (!S.empty())
            Add(S, X + (Wv + Tw) / 2.0, Y, h, TextAlignment::Middle);
    }
};

}  // namespace

// Replaces the texts of the record. The record must be the entity's own, as the final recolouring
// finds it through the entity, and the sizes must come from the same style, text and measure.
void BuildDimensionTextBlock(CCurve& c, CDimensionData& d, const CPoint2D& centre, double angle,
                             const DimensionTextSizes& sizes, bool linear)
{
    if (!d.GeneratedTexts)
        d.GeneratedTexts = std::make_unique<CQVKCurves>();
    d.GeneratedTexts->RemoveAllCurves();
    const std::array<std::string, 8> texts = MakeDimensionTexts(d.Style, d.Text, d.Measure, linear);
    const double h = static_cast<double>(d.Style.featureScale) * d.Style.textHeight;
    const double ht = h * d.Style.toleranceTextScale;
    const auto& W = sizes.widths;
    const auto& H = sizes.heights;
    // A line is as wide as value, tolerance column and closing text together, and as high as the
    // value or the two stacked tolerances, whichever is more.
    const double Wp = W[0] + std::max(W[1], W[2]) + W[3];
    const double Hp = std::max(H[0], H[1] + H[2]);
    const double Wa = W[4] + std::max(W[5], W[6]) + W[7];
    const double Ha = std::max(H[4], H[5] + H[6]);
    CPoint2D primary = centre, alternate = centre;
    // Angular dimensions get no alternate line, even when the style asks for one.
    const bool alt = d.Style.showAlternateUnits != 0 && linear;
    if (alt) {
        if (d.Style.altPlacement == 1) {
            // Stacked: each line moves by half the other's height, which keeps the pair centred.
            // Heights of 6 and 4 put the primary line at +2 (-1 to 5) and the alternate at -3 (-5
            // to -1).
            primary = DimPoint(centre.x, centre.y + Ha / 2.0);
            alternate = DimPoint(centre.x, centre.y - Hp / 2.0);
        } else {
            // Side by side, by the same rule: widths of 20 and 10 put the primary line at -5 (-15
            // to 5) and the alternate at +10 (5 to 15).
            primary = DimPoint(centre.x - Wa / 2.0, centre.y);
            alternate = DimPoint(centre.x + Wp / 2.0, centre.y);
        }
    }
    const TextBlockWriter writer{c, d, centre, angle};
    writer.Line(primary.x, primary.y, Hp, texts, sizes, 0, h, ht);
    if (alt)
        writer.Line(alternate.x, alternate.y, Ha, texts, sizes, 4, h, ht);
    RecolourDimensionTexts(c);
}

// Without a pattern or a context there is nothing to scale, and 1 is returned. Otherwise the
// entity's and the pattern's scales are multiplied and converted with the context's unit and
// lineweight factors.
double DimensionPatternScale(const CCurve& c, CDrawContext* dc, const CLinePattern* dimLinePattern)
{
    if (!dimLinePattern || !dc)
        return 1.0;
    return c.patternScale * dimLinePattern->scale * dc->unitFactor / dc->unitScale * dc->lineweightScale;
}

ColorRef DimensionArrowColour(CDrawContext& dc, int16_t colour)
{
    // A colour still negative here was not resolved and is no palette index, so the fallback is
    // used.
    return dc.Palette().GetPaletteColor(colour < 0 ? CDrawContext::kFallbackColor : colour);
}

DimensionLineStyles ResolveDimensionLineStyles(const CCurve& c, CDrawContext* dc, const CDimensionStyle& style)
{
    DimensionLineStyles s;
    // These two work without a context. With one, the calls below replace them by the values of
    // the entity's own style and add the patterns; an entity without a dimension record keeps
    // these.
    s.dimColour = ResolveDimensionColour(c, dc, style.dimLineColour, true);
    s.extColour = ResolveDimensionColour(c, dc, style.extLineColour, false);
    if (dc) {
        GetDimensionLineStyle(c, *dc, s.dimColour, s.dimPattern);
        GetExtensionLineStyle(c, *dc, s.extColour, s.ext1, s.ext2);
    }
    // Has to follow the pattern lookup, since the scale is taken from the dimension line's
    // pattern.
    s.patternScale = DimensionPatternScale(c, dc, s.dimPattern);
    return s;
}

// First by entity, then by layer if asked: style -2 on an entity with -1 and layer colour 5 gives
// 5, or -1 when by-layer is not to be resolved. The result can also stay -1 for want of a context
// or layer.
int16_t ResolveDimensionColour(const CCurve& c, CDrawContext* dc, int16_t styleColour, bool resolveByLayer)
{
    int16_t colour = styleColour;
    if (colour == -2)
        colour = c.color;
    if (colour == -1 && resolveByLayer && dc)
        if (const CLayer* l = LayerOf(c, *dc))
            colour = static_cast<int16_t>(l->colour);
    return colour;
}

// Tests the centre, then the inside of the text box, then the drawn frame. The dimension and
// extension lines are not tested here, so false does not mean that the point misses them.
bool PickDimension(CCurve& c, double x, double y, double tol)
{
    CDimensionData* d = GetDimensionData(c);
    if (!d)
        return false;
    const CPoint2D p = DimPoint(x, y);
    if (const auto centre = d->PickCentre(); centre && ManhattanDistance(*centre, p) < tol)
        return true;
    PathObjPtr temporary;
    const PathObj* box = d->TextBoxPath.get();
    if (!box) {
        temporary = d->BuildTextBox(c, nullptr);
        box = temporary.get();
    }
    if (!box)
        return false;
    if (PathContainsPoint(c, box, p))
        return true;
    if (d->Style.drawTextFrame != 1)
        return false;
    // Points inside the box were accepted above, so this adds those just outside it, within the
    // tolerance of the frame's edge. The path is cloned because the box stays with the record.
    CCurve frame;
    frame.SetPath(path_clone(box), false, CurveKind::Polyline);
    return frame.IsPointOnCurve(x, y, tol);
}

double NormalizedInRange(double angle, double lo, double hi)
{
    NormalizeAngleInRange(angle, lo, hi);
    return angle;
}

bool ApplyDimChange(CCurve& c, const CDimChangeRecord& change)
{
    CDimensionFamilyRecord* r = GetDimensionRecord(c);
    if (!r)
        return false;
    // The anchors are kept aside and put back afterwards, so a dimension that moves along with its
    // target stays tied to it whatever the transform does to them.
    const std::array<DimAnchor, 2> saved = r->GetAnchors();
    switch (change.code) {
    case DimChangeCode::Mirror: c.Mirror(change.mirror1, change.mirror2); break;
    case DimChangeCode::Move: c.MoveCurve(change.dx, change.dy); break;
    case DimChangeCode::Rotate: c.Rotate(change.centre, change.value); break;
    case DimChangeCode::Scale: c.Scale(change.centre, change.value); break;
    default: return false;
    }
    // The record is looked up again rather than using the pointer from before the transform.
    if (CDimensionFamilyRecord* after = GetDimensionRecord(c))
        after->SetAnchors(saved);
    return true;
}

// Returns the target only when the caller has to work the dimension out anew from it. Null means
// there is nothing left to do: no dimension, no first anchor, target gone, target unchanged, or
// the change already applied as a whole.
CCurve* StartDimFollow(CCurve& c, CQVKCurves& curves, bool onlyIfChanged, const CDimChangeRecord* change)
{
    CDimensionFamilyRecord* r = GetDimensionRecord(c);
    if (!r)
        return nullptr;
    const int32_t id = r->GetAnchors()[0].id;
    if (id == 0)
        return nullptr;
    CCurve* e = curves.FindCurveById(id);
    if (!e) {
        // The target no longer exists, so the ties are dropped and later calls stop at the id
        // test.
        r->SetAnchors({});
        return nullptr;
    }
    if (onlyIfChanged && !e->IsGeometryChanged())
        return nullptr;
    // A move, turn, scaling or mirroring of the target is repeated on the dimension itself. An
    // edit changes its shape, so the points have to be found again.
    if (change && change->code != DimChangeCode::Edited) {
        ApplyDimChange(c, *change);
        return nullptr;
    }
    return e;
}

// --- anchors --------------------------------------------------------------------------------

bool IsDimensionable(const CCurve& target)
{
    return GetKindOps(target.GetKind()).Facts().dimensionable;
}

// GetDimAnchorCount and GetDimAnchorPoint ask the kinds (KindDimensionOps.cpp).

std::optional<int> FindDimAnchorIndex(CCurve& target, const CPoint2D& point, bool ordinate)
{
    const int16_t k = target.GetKind();
    // Arcs skip the quick rejection by extents: an arc's centre, for one, can lie outside the box
    // around its drawn part.
    if (k != CurveKind::Arc && k != CurveKind::EllipticalArc) {
        const CRect2D box = target.GetExtents();
        // The edges are sorted so that the test does not depend on which way the rectangle runs.
        const double x0 = std::min(box.left, box.right), x1 = std::max(box.left, box.right);
        const double y0 = std::min(box.top, box.bottom), y1 = std::max(box.top, box.bottom);
        if (point.x < x0 - kDimPointTolerance || point.x > x1 + kDimPointTolerance ||
            point.y < y0 - kDimPointTolerance || point.y > y1 + kDimPointTolerance)
            return std::nullopt;
    }
    const int n = GetDimAnchorCount(target, ordinate);
    for (int i = 0; i < n; ++i) {
        const auto p = GetDimAnchorPoint(target, i, ordinate);
        // The first index within the tolerance wins, so the order of the kind's anchors decides
        // between coinciding ones.
        if (p && ManhattanDistance(*p, point) < kDimPointTolerance)
            return i;
    }
    return std::nullopt;
}

// Has no tolerance: any distance counts, measured straight. On a tie the lower index stays, and
// the result is empty only when no anchor gives a usable distance.
std::optional<std::pair<int, CPoint2D>> FindNearestDimAnchor(CCurve& target, const CPoint2D& point, bool ordinate)
{
    std::optional<std::pair<int, CPoint2D>> best;
    double bestDistance = std::numeric_limits<double>::infinity();
    const int n = GetDimAnchorCount(target, ordinate);
    for (int i = 0; i < n; ++i) {
        const auto p = GetDimAnchorPoint(target, i, ordinate);
        if (!p)
            continue;
        const double d = std::hypot(p->x - point.x, p->y - point.y);
        if (d < bestDistance) {
            bestDistance = d;
            best = std::make_pair(i, *p);
        }
    }
    return best;
}

bool IsAnchorCandidate(const CQVKCurves& curves, CCurve& e)
{
    return curves.PassesPickFilter(e);
}

void CQVKCurves::FindDimensionAnchors(const CPoint2D& point1, const CPoint2D& point2, int32_t& id1, int32_t& id2,
                                      int32_t& index1, int32_t& index2) const
{
    id1 = id2 = index1 = index2 = 0;
    bool have1 = false, have2 = false;
    for (int i = 0; i < GetSize(); ++i) {
        CCurve* e = GetAt(i);
        if (!IsDimensionable(*e) || !IsAnchorCandidate(*this, *e))
            continue;
        const auto a = FindDimAnchorIndex(*e, point1);
        const auto b = FindDimAnchorIndex(*e, point2);
        if (a && b) {
            // An entity that holds both points beats single hits found earlier: if A holds point 1
            // and a later B holds both, both ids are B's.
            id1 = id2 = e->id;
            index1 = *a;
            index2 = *b;
            return;
        }
        // Otherwise each point keeps the first entity that matches it, in collection order. An id
        // left at 0 means no tie.
        if (a && !have1) {
            have1 = true;
            id1 = e->id;
            index1 = *a;
        }
        if (b && !have2) {
            have2 = true;
            id2 = e->id;
            index2 = *b;
        }
    }
}

// Uses the ordinate anchor table. The first matching entity in collection order wins, and an id of
// 0 means none was found.
void CQVKCurves::FindOrdinateAnchor(const CPoint2D& point, int32_t& id, int32_t& index) const
{
    id = index = 0;
    for (int i = 0; i < GetSize(); ++i) {
        CCurve* e = GetAt(i);
        if (!IsDimensionable(*e) || !IsAnchorCandidate(*this, *e))
            continue;
        if (const auto a = FindDimAnchorIndex(*e, point, true)) {
            id = e->id;
            index = *a;
            return;
        }
    }
}

// --- helpers of the kinds' layouts and drawings -------------------------------------------------

CPointList DimIntersections(CCurve& a, CCurve& b)
{
    CPointList out;
    GetIntersections(a, b, out, IntersectMode::Plain);
    return out;
}

CPoint2D DimUnit(const CPoint2D& a, const CPoint2D& b)
{
    const double d = std::hypot(b.x - a.x, b.y - a.y);
    // Coinciding points have no direction and give a zero vector instead of a division by zero.
    // Written as a negation, the test catches NaN as well.
    if (!(d > 0.0))
        return DimPoint(0.0, 0.0);
    return DimPoint((b.x - a.x) / d, (b.y - a.y) / d);
}

CPoint2D DimMidpoint(const CPoint2D& a, const CPoint2D& b)
{
    return DimPoint((a.x + b.x) / 2.0, (a.y + b.y) / 2.0);
}

double DimDistance(const CPoint2D& a, const CPoint2D& b)
{
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The initialisers save the context's state before the body changes it, and the destructor puts it
// back on every way out of a drawing routine. The entity and the context must outlive the scope.
DimensionDrawScope::DimensionDrawScope(CCurve& c, CDrawContext& dc)
    : m_curve(c), m_dc(dc), m_preview(dc.previewPen), m_lineweight(dc.lineweightOverride),
      m_colourOn(dc.primitiveColorOn), m_colour(dc.primitiveColor)
{
    if (c.IsSelected())
        dc.previewPen = true;
    dc.primitiveColor = dc.GetEntityColor(c);
}

DimensionDrawScope::~DimensionDrawScope()
{
    m_dc.lineweightOverride = m_lineweight;
    m_dc.previewPen = m_preview;
    m_dc.primitiveColorOn = m_colourOn;
    m_dc.primitiveColor = m_colour;
}

void DimensionDrawScope::DrawPrimitives(CPrimitiveList* list, int16_t lineweight)
{
    if (!list)
        return;
    // The style's lineweight applies only if the context forced none (-1) when the scope began and
    // the style states one.
    const bool forced = m_lineweight == -1 && lineweight >= 0;
    if (forced) {
        m_dc.lineweightOverride = m_dc.LineweightToPixels(lineweight);
        // The pen in use takes the width too, for pieces that keep its colour.
        m_dc.SelectPen(static_cast<PenStyle>(m_dc.penStyle < 0 ? 0 : m_dc.penStyle), m_dc.penWidth,
                       static_cast<ColorRef>(m_dc.penColor));
    }
    list->Draw(m_dc, &m_curve);
    // Reset after each list, so the next one starts from the context's own lineweight; the
    // entity's pen is selected again if it was changed above.
    m_dc.lineweightOverride = m_lineweight;
    if (forced)
        m_dc.SelectEntityPen(m_curve);
}

void DimensionDrawScope::DrawDot(const CPoint2D& point)
{
    m_curve.DrawDimensionPoint(m_dc, point);
}

void DimensionDrawScope::DrawTextFrame(const PathObj* box)
{
    const CDimensionStyle* s = GetDimensionStyle(m_curve);
    if (!box || !s || s->drawTextFrame != 1)
        return;
    CCurve frame;
    // The curve needs a path of its own, so the box is cloned and stays with its owner.
    frame.SetPath(path_clone(box), false, CurveKind::Polyline);
    frame.CopyStyle(m_curve);
    frame.Draw(m_dc);
}

ColorRef DimensionDrawScope::ArrowColour()
{
    int16_t colour = CDrawContext::kFallbackColor;
    const CLinePattern* pattern = nullptr;
    GetDimensionLineStyle(m_curve, m_dc, colour, pattern);
    // The line colour can still be by layer when no layer was found; the entity's colour is used
    // then, not the palette's fallback.
    if (colour < 0)
        return m_dc.GetEntityColor(m_curve);
    return DimensionArrowColour(m_dc, colour);
}

void WriteDimPoint(CMemFile& file, const CPoint2D& p)
{
    WriteValue(file, p.x);
    WriteValue(file, p.y);
}

// A damaged file may hold NaN or infinity, which would spread through the layouts; such values
// become 0. A short stream is not reported here, so callers have to test file.Failed().
double ReadDimDouble(CMemFile& file)
{
    const double v = ReadValue<double>(file);
    return std::isfinite(v) ? v : 0.0;
}

CPoint2D ReadDimPoint(CMemFile& file)
{
    // Read in two statements on purpose: the order in which call arguments are evaluated is not
    // fixed in C++, and x comes first in the file.
    const double x = ReadDimDouble(file);
    const double y = ReadDimDouble(file);
    return DimPoint(x, y);
}

// Belongs after a change to a record, once its new geometry is in place, so that the change is
// noticed and no outdated cache is drawn.
void FinishDimensionChange(CCurve& c)
{
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

void DrawDimensionPath(CCurve& c, CDrawContext& dc)
{
    const PathObj* p = c.GetPath(1);
    if (!p)
        return;
    CCurve leader;
    leader.SetPath(path_clone(p), false, CurveKind::Polyline);
    leader.CopyStyle(c);
    // Just the selection is passed on from the entity's flags, so that the temporary line shows as
    // selected together with it.
    leader.flags = c.flags & CurveFlag::Selected;
    leader.Draw(dc);
}

// The angle is in radians: from (1, 1), pi/2 and a distance of 3 lead to (1, 4).
CPoint2D DimPolar(const CPoint2D& p, double angle, double distance)
{
    return DimPoint(p.x + distance * std::cos(angle), p.y + distance * std::sin(angle));
}
