/*
 * Keeps a leader's record and what is drawn from it in step. The points, spline flag, settings,
 * text lines, tolerance grid, angle and style are the source; the entity's path, the text frame,
 * the generated texts and the line pieces are derived from them. A move, turn, scaling or dragged
 * grip edits the source and ends in RebuildLeader, which remakes path and frame and drops the line
 * pieces. Missing or empty line pieces mark the annotation as stale, so the next drawing lays it
 * out again. The path must stand before any text layout, because its end direction decides the
 * annotation's side.
 */
#include "core/model/annotation/CDimLeader.h"

#include "core/geometry/CTransform2D.h"
#include "core/geometry/path/curve/PathTransform.h"
#include "core/model/annotation/Arrowheads.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CurvePick.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/base/ModelIO.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "platform/base/CMioMemFile.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kQuarterTurn = std::numbers::pi / 2.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;
// A text block narrower than this gets no frame.
constexpr double kEmptyWidth = 1e-7;
// Each text line is at least a 32-bit length in the stream.
constexpr std::size_t kMinStringBytes = 4;

// False for NaN and both infinities, which the reader refuses because they would spread through
// each distance, angle and box worked out from them.
bool Finite(double v)
{
    return std::isfinite(v);
}

}  // namespace

// --- settings ------------------------------------------------------------------------------------

void CLeaderSettings::Write(CMemFile& file) const
{
    // The order and widths are the format: 2 + 2 + 2 + 1 + 1 + 4 + 2 + 2 + 1 + 1 + 1 = 19 bytes,
    // with the empty byte at offset 7 and the point limit at 8. A new field needs the same step in
    // Read and a new stored size.
    WriteValue(file, annotationType);
    WriteValue(file, annotationReuse);
    WriteValue(file, leaderLine);
    WriteValue(file, noPointLimit);
    // The point limit stands on a 4-byte boundary of the stored record.
    WriteValue(file, uint8_t{0});
    WriteValue(file, maximumPoints);
    WriteValue(file, leftAttachment);
    WriteValue(file, rightAttachment);
    WriteValue(file, alwaysLeftJustify);
    WriteValue(file, drawFrameText);
    WriteValue(file, underlineBottomLine);
}

// Fills a local and assigns it only after the failure check, so a stream cut short leaves the
// present settings as they were.
bool CLeaderSettings::Read(CMemFile& file)
{
    CLeaderSettings s;
    s.annotationType = ReadValue<int16_t>(file);
    s.annotationReuse = ReadValue<int16_t>(file);
    s.leaderLine = ReadValue<int16_t>(file);
    s.noPointLimit = ReadValue<uint8_t>(file);
    // Steps over the empty byte before the point limit; without this each later field would be
    // read one byte early.
    ReadValue<uint8_t>(file);
    s.maximumPoints = ReadValue<int32_t>(file);
    s.leftAttachment = ReadValue<int16_t>(file);
    s.rightAttachment = ReadValue<int16_t>(file);
    s.alwaysLeftJustify = ReadValue<uint8_t>(file);
    s.drawFrameText = ReadValue<uint8_t>(file);
    s.underlineBottomLine = ReadValue<uint8_t>(file);
    if (file.Failed())
        return false;
    *this = s;
    return true;
}

// --- the record ----------------------------------------------------------------------------------

CLeaderData::CLeaderData() = default;

// Delegates and then assigns, so operator= is the one place that decides what a copy holds.
CLeaderData::CLeaderData(const CLeaderData& other) : CLeaderData()
{
    *this = other;
}

CLeaderData& CLeaderData::operator=(const CLeaderData& other)
{
    // Without this, assigning a record to itself would throw away its line pieces.
    if (this == &other)
        return *this;
    CDimensionFamilyRecord::operator=(other);
    Points.CopyFrom(other.Points);
    Spline = other.Spline;
    Settings = other.Settings;
    TextLines = other.TextLines;
    // The grid is owned here alone, so a copy needs a new one; a null on the other side must also
    // clear the grid held so far.
    ToleranceGrid = other.ToleranceGrid ? std::make_unique<CToleranceFrameData>(*other.ToleranceGrid) : nullptr;
    AnnotationAngle = other.AnnotationAngle;
    TextFramePath.reset(other.TextFramePath ? path_clone(other.TextFramePath.get()) : nullptr);
    LinePrims.reset();
    return *this;
}

// Read takes these parts back in the same order. The text frame and the line pieces stay out,
// since both can be made again from what is written.
void CLeaderData::Write(CMemFile& file) const
{
    Points.WriteXY(file);
    WriteValue(file, Spline);
    Settings.Write(file);
    // The count goes ahead of the lines so that Read can check it and size its vector before it
    // meets the first string.
    WriteValue(file, static_cast<int32_t>(TextLines.size()));
    for (const std::string& line : TextLines)
        WriteStringToMemFile(file, line);
    WriteValue(file, static_cast<uint8_t>(ToleranceGrid ? 1 : 0));
    if (ToleranceGrid)
        ToleranceGrid->Write(file);
    WriteValue(file, AnnotationAngle);
    Style.Write(file, true);
}

// Everything is read into locals and checked before the first member is assigned, so a failure at
// any step leaves the old record whole.
bool CLeaderData::Read(CMemFile& file)
{
    CPointList points;
    if (!points.Load(file))
        return false;
    for (int i = 0; i < points.GetSize(); ++i)
        if (!Finite(points.GetAt(i)->x) || !Finite(points.GetAt(i)->y))
            return false;
    const uint8_t spline = ReadValue<uint8_t>(file);
    CLeaderSettings settings;
    if (file.Failed() || !settings.Read(file))
        return false;
    const int32_t count = ReadValue<int32_t>(file);
    // Checked before the vector is sized: a negative count would become a huge size_t, and at 4
    // bytes or more a line, 100 lines need at least 400 bytes in the stream.
    if (file.Failed() || count < 0 || !file.CheckCount(count, kMinStringBytes))
        return false;
    std::vector<std::string> lines(static_cast<std::size_t>(count));
    for (std::string& line : lines)
        if (!ReadStringFromMemFile(file, line))
            return false;
    const uint8_t hasGrid = ReadValue<uint8_t>(file);
    if (file.Failed())
        return false;
    std::unique_ptr<CToleranceFrameData> grid;
    // Write stores 1 or 0. With any value but 1 no grid is read and the angle is expected next.
    if (hasGrid == 1) {
        grid = std::make_unique<CToleranceFrameData>();
        if (!grid->Read(file))
            return false;
    }
    const double angle = ReadValue<double>(file);
    if (file.Failed() || !Finite(angle))
        return false;
    CDimensionStyle style;
    if (!style.Read(file, true) || file.Failed())
        return false;
    Points.CopyFrom(points);
    Spline = spline;
    Settings = settings;
    TextLines = std::move(lines);
    ToleranceGrid = std::move(grid);
    AnnotationAngle = angle;
    Style = std::move(style);
    // The frame, texts and line pieces belong to the old contents. BuildLeaderCache makes them
    // again when the leader is next drawn.
    TextFramePath.reset();
    GeneratedTexts->RemoveAllCurves();
    LinePrims.reset();
    return true;
}

// Fills in the first arrowhead alone and leaves the rest of out as the caller set it. With fewer
// than two points or no path there is no direction, so nothing is filled in.
void CLeaderData::GetArrowheads(const CCurve& self, DimensionArrowheads& out) const
{
    double start = 0.0;
    CCurve& c = const_cast<CCurve&>(self);
    if (Points.GetSize() < 2 || !c.path || !c.GetEndAngle(0, start, c.path.get()))
        return;
    out.kind1 = Style.leaderArrowKind;
    out.tip1 = DimPoint(Points.GetAt(0)->x, Points.GetAt(0)->y);
    // The head points back out of the line, half a turn from the line's own start direction: a
    // line leaving the tip at angle 0 gets a head at pi.
    out.angle1 = start + kPi;
}

// --- whole-entity changes ------------------------------------------------------------------------

namespace {

// Text height, text gap and arrow size are multiplied by featureScale where they are used, so this
// one factor carries them along: 2.0 scaled by 1.5 gives 3.0.
void ScaleOverall(CDimensionStyle& style, double f)
{
    style.featureScale = static_cast<float>(static_cast<double>(style.featureScale) * f);
}

template <class Fn>
void ForEachPoint(CPointList& points, Fn fn)
{
    for (int i = 0; i < points.GetSize(); ++i)
        fn(*points.GetAt(i));
}

}  // namespace

// Shifting the points is enough, because the annotation is placed from the last point when it is
// laid out again.
void CLeaderData::Move(CCurve& self, double dx, double dy)
{
    ForEachPoint(Points, [&](CPoint2D& p) {
        p.x += dx;
        p.y += dy;
    });
    RebuildLeader(self);
}

// The annotation's angle grows by the same turn as the points, so two turns of 0.5 add up to 1.0;
// unlike Mirror, no range is applied here.
void CLeaderData::Rotate(CCurve& self, const CPoint2D& centre, double angle)
{
    ForEachPoint(Points, [&](CPoint2D& p) { RotatePointAbout(p, centre, angle); });
    AnnotationAngle += angle;
    RebuildLeader(self);
}

void CLeaderData::Scale(CCurve& self, const CPoint2D& centre, double factor)
{
    ForEachPoint(Points, [&](CPoint2D& p) { ScalePointAbout(p, centre, factor); });
    ScaleOverall(Style, factor);
    RebuildLeader(self);
}

// A mirrored angle can point into the left half, where text would stand upside down, so it is
// brought back to between -pi/2 and pi/2 before the rebuild.
void CLeaderData::Mirror(CCurve& self, const CPoint2D& a, const CPoint2D& b)
{
    ForEachPoint(Points, [&](CPoint2D& p) { MirrorPointAbout(p, a, b); });
    CCurve::MirrorAngle(AnnotationAngle, a, b);
    NormalizeAngleInRange(AnnotationAngle, -kHalfPi, kHalfPi);
    RebuildLeader(self);
}

// Text and arrows have a single size factor, so the style takes the geometric mean of the two: sx
// = 4 and sy = 1 give 2. The fabs keeps a negative factor from reaching the square root.
void CLeaderData::ScaleXY(CCurve& self, const CPoint2D& centre, double sx, double sy)
{
    ForEachPoint(Points, [&](CPoint2D& p) { CCurve::ScalePointXY(p, centre, sx, sy); });
    CCurve::ScaleAngleXY(AnnotationAngle, sx, sy);
    ScaleOverall(Style, std::sqrt(std::fabs(sx * sy)));
    RebuildLeader(self);
}

// The two diagonal elements serve as the scale factors for the style, so a pure slant with 1 and 1
// on the diagonal leaves text and arrow sizes alone.
void CLeaderData::Slant(CCurve& self, const CTransform2D& transform)
{
    ForEachPoint(Points, [&](CPoint2D& p) { transform.TransformPoint(p); });
    transform.TransformAngle(AnnotationAngle);
    ScaleOverall(Style, std::sqrt(std::fabs(transform.GetElement(0, 0) * transform.GetElement(1, 1))));
    RebuildLeader(self);
}

// Grips are listed in point order, so the index MoveGrip receives is the index of the point
// itself.
void CLeaderData::GripPoints(CCurve& self, CPointList& list)
{
    (void)self;
    ForEachPoint(Points, [&](CPoint2D& p) { list.AddPoint(p.x, p.y); });
}

// An index outside the list changes nothing. Moving the last point takes the annotation along, and
// a change in the line's end direction can switch it to the other side.
void CLeaderData::MoveGrip(CCurve& self, double x, double y, int index)
{
    if (index < 0 || index >= Points.GetSize())
        return;
    CPoint2D* p = Points.GetAt(index);
    p->x = x;
    p->y = y;
    RebuildLeader(self);
}

namespace {
// Annotations smaller than this take the text height for their handle's distance.
constexpr double kTinyAnnotation = 1e-7;
}  // namespace

// With n points the midpoints take the indices 0 to n - 2 and the turning handle n - 1, which
// MoveSecondaryGrip relies on: 4 points give legs 0 to 2 and handle 3.
void CLeaderData::SecondaryGripPoints(CCurve& self, CPointList& list)
{
    for (int i = 0; i + 1 < Points.GetSize(); ++i) {
        const CPoint2D* a = Points.GetAt(i);
        const CPoint2D* b = Points.GetAt(i + 1);
        list.AddPoint((a->x + b->x) / 2.0, (a->y + b->y) / 2.0);
    }
    if (TextLines.empty() && !ToleranceGrid)
        return;
    double distance = 0.0;
    if (GeneratedTexts && GeneratedTexts->GetSize() > 0) {
        const CRect2D box = GeneratedTexts->GetExtents(false);
        // The mean of width and height, so a block of 30 by 10 puts the handle 20 from the end
        // point. Before the first drawing there may be no generated texts, and the scaled text
        // height serves instead.
        distance = (box.Width() + box.Height()) / 2.0;
    }
    if (distance < kTinyAnnotation)
        distance = static_cast<double>(Style.textHeight) * static_cast<double>(Style.featureScale);
    const CPoint2D e = GetLeaderEndPoint(self);
    list.AddPoint(e.x + distance * std::cos(AnnotationAngle), e.y + distance * std::sin(AnnotationAngle));
}

// Returns the end point when the index is the turning handle, and nothing for a leg or an index
// that fits neither.
std::optional<CPoint2D> CLeaderData::MoveSecondaryGrip(CCurve& self, double x, double y, int index)
{
    const int legs = Points.GetSize() - 1;
    if (index < 0)
        return std::nullopt;
    if (index < legs) {
        CPoint2D* a = Points.GetAt(index);
        CPoint2D* b = Points.GetAt(index + 1);
        // Both points of the leg take the same shift, which brings its midpoint to the dragged
        // place and keeps its length and direction; the neighbouring legs stretch.
        const double dx = x - (a->x + b->x) / 2.0, dy = y - (a->y + b->y) / 2.0;
        a->x += dx;
        a->y += dy;
        b->x += dx;
        b->y += dy;
        RebuildLeader(self);
        return std::nullopt;
    }
    // A leader without points has legs = -1; max then gives the handle index 0, as
    // SecondaryGripPoints numbers it.
    if (index != std::max(legs, 0) || (TextLines.empty() && !ToleranceGrid))
        return std::nullopt;
    // The annotation turns about the end point and never reads upside down.
    const CPoint2D e = GetLeaderEndPoint(self);
    // At the end point itself there is no direction to take, so a drag that close keeps the old
    // angle.
    if (std::fabs(x - e.x) + std::fabs(y - e.y) >= kDimPointTolerance) {
        double angle = std::atan2(y - e.y, x - e.x);
        NormalizeAngleInRange(angle, -kHalfPi, kHalfPi);
        AnnotationAngle = angle;
        RebuildLeader(self);
    }
    return e;
}

// Joins the boxes of the annotation's parts and returns nothing when there are none; the leader
// line itself is not counted.
std::optional<CRect2D> CLeaderData::ShownExtents(CCurve& self)
{
    std::optional<CRect2D> shown;
    auto take = [&shown](const CRect2D& box) {
        if (shown)
            shown->Union(*shown, box);
        else
            shown = box;
    };
    // A leader drawn since its last change has its annotation made already,
    // turned as it shows; after a change it is made again on the next drawing.
    const bool made = LinePrims && !LinePrims->IsEmpty() && GeneratedTexts && GeneratedTexts->GetSize() > 0;
    if (made) {
        GeneratedTexts->RecalcExtents(false);
        take(GeneratedTexts->GetExtents(false));
    }
    if (!TextLines.empty()) {
        if (!TextFramePath)
            BuildLeaderTextFrame(self);
        if (TextFramePath)
            take(CRect2D(TextFramePath->box.xmin, TextFramePath->box.ymax, TextFramePath->box.xmax,
                         TextFramePath->box.ymin));
    }
    // When made is set, the tolerance frame is among the generated texts and its box is in
    // already. Otherwise a temporary one is built, turned like the real one and measured.
    if (ToleranceGrid && !made) {
        CCurve frame;
        MakeLeaderToleranceFrame(self, frame);
        if (AnnotationAngle != 0.0)
            frame.Rotate(GetLeaderEndPoint(self), AnnotationAngle);
        if (frame.GetPath(1))
            take(frame.GetExtents());
    }
    return shown;
}

// --- accessors -----------------------------------------------------------------------------------

CLeaderData* GetLeaderData(const CCurve& c)
{
    // Kind and record type must both fit. The cast gives null for a missing record or one of
    // another type, and callers test for that.
    if (c.GetKind() != CurveKind::Leader)
        return nullptr;
    return dynamic_cast<CLeaderData*>(c.GetRecord());
}

CPoint2D GetLeaderEndPoint(const CCurve& c)
{
    const CLeaderData* d = GetLeaderData(c);
    if (!d || d->Points.GetSize() == 0)
        return CPoint2D();
    const CPoint2D* p = d->Points.GetAt(d->Points.GetSize() - 1);
    return CPoint2D(p->x, p->y);
}

double GetLeaderLandingAngle(CCurve& c)
{
    double a = 0.0;
    if (!GetLeaderData(c) || !c.path || !c.GetEndAngle(1, a, c.path.get()))
        return 0.0;
    // Exactly 2 pi is taken down to 0 below, so that a line ending straight to the right has one
    // value and not two.
    NormalizeAngleInRange(a, 0.0, kTwoPi);
    if (a >= kTwoPi)
        a -= kTwoPi;
    return a;
}

bool IsLeaderTextOnRight(CCurve& c)
{
    const double a = GetLeaderLandingAngle(c);
    // Both comparisons are strict, so a line ending straight up or down counts as left. 0.5 and
    // 5.5 are right, pi is left, and a leader without a line gets angle 0 and so right.
    return a < kQuarterTurn || a > kPi + kQuarterTurn;
}

// --- making and rebuilding -----------------------------------------------------------------------

namespace {

// Gives the entity a fresh record and hands it back, so that a maker can add its annotation before
// FinishLeader builds from it.
CLeaderData& StartLeader(CCurve& c, const CPointList& points, uint8_t spline, const CDimensionStyle& style,
                         const CLeaderSettings& settings)
{
    c.Clear(false, false);
    auto d = std::make_unique<CLeaderData>();
    d->Points.CopyFrom(points);
    d->Spline = spline;
    d->Settings = settings;
    d->Style.Copy(style);
    // Taken before the pointer moves into the entity. The record itself stays where it is, so the
    // reference remains good.
    CLeaderData& ref = *d;
    c.record = std::move(d);
    c.kind = CurveKind::Leader;
    return ref;
}

void FinishLeader(CCurve& c)
{
    RebuildLeader(c);
    c.SetGeometryChanged(true);
    c.InvalidateCache();
}

}  // namespace

void MakeLeader(CCurve& c, const CPointList& points, uint8_t spline, const CDimensionStyle& style,
                const CLeaderSettings& settings)
{
    StartLeader(c, points, spline, style, settings);
    FinishLeader(c);
}

void MakeLeaderWithText(CCurve& c, const CPointList& points, uint8_t spline, const CDimensionStyle& style,
                        const CLeaderSettings& settings, const std::vector<std::string>& lines)
{
    // The lines must be in the record before FinishLeader, which builds the text frame from them.
    StartLeader(c, points, spline, style, settings).TextLines = lines;
    FinishLeader(c);
}

void MakeLeaderWithTolerance(CCurve& c, const CPointList& points, uint8_t spline, const CDimensionStyle& style,
                             const CLeaderSettings& settings, const CToleranceFrameData& grid)
{
    StartLeader(c, points, spline, style, settings).ToleranceGrid = std::make_unique<CToleranceFrameData>(grid);
    FinishLeader(c);
}

void RebuildLeader(CCurve& c)
{
    CLeaderData* d = GetLeaderData(c);
    if (!d)
        return;
    // The line first: the side of the text frame follows its last segment.
    c.path.reset();
    c.FreeDerivedPath();
    if (d->Spline != 0 && d->Points.GetSize() > 0) {
        CCurve spline;
        CPointList copy;
        // MakeSplineThroughPoints takes a pointer to a list it may change, so it gets a copy and
        // the record's points stay as they are.
        copy.CopyFrom(d->Points);
        if (spline.MakeSplineThroughPoints(&copy) && spline.GetPath(0)) {
            c.path.reset(path_clone(spline.GetPath(0)));
        } else {
            // If no spline can be made, the path holds the first point alone and so gives no line
            // pieces.
            const CPoint2D* first = d->Points.GetAt(0);
            c.AddPoint(first->x, first->y);
        }
    } else {
        for (int i = 0; i < d->Points.GetSize(); ++i)
            c.AddPoint(d->Points.GetAt(i)->x, d->Points.GetAt(i)->y);
    }
    if (c.path)
        c.UpdatePathBox(c.path.get());
    d->TextFramePath.reset();
    BuildLeaderTextFrame(c);
    // Dropping the pieces marks the annotation as stale; the old texts stay in the collection
    // until BuildLeaderPrimitives clears it.
    d->LinePrims.reset();
}

// Finds the line height, the first line's place and the alignment, then steps down one line height
// for each text. The layout is unturned; callers turn the result about the end point by
// AnnotationAngle.
CRect2D LayoutLeaderText(CCurve& c, bool create)
{
    CRect2D rect;
    CLeaderData* d = GetLeaderData(c);
    if (!d || d->TextLines.empty())
        return rect;
    const CPoint2D e = GetLeaderEndPoint(c);
    const double scale = static_cast<double>(d->Style.featureScale);
    const double h = static_cast<double>(d->Style.textHeight) * scale;
    const double t = static_cast<double>(d->Style.textOffset) * scale;
    const CTextStyle& style = d->Style.textStyle;
    const bool right = IsLeaderTextOnRight(c);
    // Lines end flush on the right only when the block stands left of the end point and the
    // left-justify switch is off.
    const bool justifyRight = !right && d->Settings.alwaysLeftJustify == 0;
    const int n = static_cast<int>(d->TextLines.size());

    auto makeLine = [&](CCurve& target, const std::string& content, double x, double y, int32_t alignment) {
        TextParams params;
        params.content = content;
        params.insertPoint = CPoint2D(x, y);
        params.height = h;
        params.alignment = alignment;
        params.style = &style;
        MakeText(target, params);
    };
    const int32_t left = static_cast<int32_t>(TextAlignment::Left);
    double x = e.x;
    double lineHeight = 0.0;
    // When the edge facing the end point is the aligned one, the first line's height is enough.
    // Left-justified text on the left side must also be set back by its widest line: width 40 and
    // gap 2 put x at e.x - 42.
    if (right || justifyRight) {
        CCurve probe;
        makeLine(probe, d->TextLines.front(), e.x, e.y, left);
        lineHeight = probe.GetExtents().Height();
    } else {
        double widest = 0.0;
        for (const std::string& line : d->TextLines) {
            CCurve probe;
            makeLine(probe, line, e.x, e.y, left);
            const CRect2D box = probe.GetExtents();
            lineHeight = std::max(lineHeight, box.Height());
            widest = std::max(widest, box.Width());
        }
        x -= widest;
    }
    x += right ? t : -t;

    using A = TextAlignment;
    const int16_t attachment = right ? d->Settings.rightAttachment : d->Settings.leftAttachment;
    A alignment = justifyRight ? A::MiddleRight : A::MiddleLeft;
    double y = e.y;
    // Take three lines of height 10. Attachment 2 puts the top of the block at e.y + 15, so its
    // middle is level with the end point; 3 and 4 start 20 up, which brings the middle or the
    // bottom of the last line to e.y. 0 puts the top of the first line there, and other values its
    // middle.
    switch (attachment) {
    case 0: alignment = justifyRight ? A::TopRight : A::TopLeft; break;
    case 2:
        alignment = justifyRight ? A::TopRight : A::TopLeft;
        y = e.y + lineHeight * n / 2.0;
        break;
    case 3: y = e.y + lineHeight * (n - 1); break;
    case 4:
        alignment = justifyRight ? A::BottomRight : A::BottomLeft;
        y = e.y + lineHeight * (n - 1);
        break;
    default: break;
    }

    bool first = true;
    for (int i = 0; i < n; ++i) {
        std::string content = d->TextLines[static_cast<std::size_t>(i)];
        // The code switches underlining on before the last line and off after it. It goes into a
        // local copy, so the stored text stays plain.
        if (d->Settings.underlineBottomLine != 0 && i == n - 1)
            content = "%%u" + content + "%%u";
        CCurve probe;
        // Without create each line goes into a throwaway entity, and just its box is used.
        CCurve* target = create ? d->GeneratedTexts->AddNewCurve(nullptr) : &probe;
        makeLine(*target, content, x, y, static_cast<int32_t>(alignment));
        const CRect2D box = target->GetExtents();
        if (first)
            rect = box;
        else
            rect.Union(rect, box);
        first = false;
        y -= lineHeight;
    }
    rect.Inflate(t, t);
    if (create)
        d->GeneratedTexts->RecalcExtents(false);
    return rect;
}

// Runs from the end point round the block and back. With e at (0, 0) and a block from 0 to 44 and
// from 5 to -5, it goes (0, 5), (44, 5), (44, -5), (0, -5) and home. On the left side the right
// edge is the near one.
void BuildLeaderTextFrame(CCurve& c)
{
    CLeaderData* d = GetLeaderData(c);
    if (!d)
        return;
    d->TextFramePath.reset();
    if (d->TextLines.empty())
        return;
    const CRect2D r = LayoutLeaderText(c, false);
    if (r.Width() <= kEmptyWidth)
        return;
    const CPoint2D e = GetLeaderEndPoint(c);
    const bool nearLeft = std::fabs(r.left - e.x) <= std::fabs(r.right - e.x);
    const double xn = nearLeft ? r.left : r.right;
    const double xf = nearLeft ? r.right : r.left;
    PathObj* p = NewPolylinePathAt(e.x, e.y);
    p = AppendVertexToPath(p, xn, r.top);
    p = AppendVertexToPath(p, xf, r.top);
    p = AppendVertexToPath(p, xf, r.bottom);
    p = AppendVertexToPath(p, xn, r.bottom);
    p = AppendVertexToPath(p, e.x, e.y);
    if (d->AnnotationAngle != 0.0)
        p = path_rotate(p, PathPoint{e.x, e.y}, d->AnnotationAngle);
    d->TextFramePath.reset(p);
}

void MakeLeaderToleranceFrame(CCurve& c, CCurve& frame)
{
    CLeaderData* d = GetLeaderData(c);
    if (!d || !d->ToleranceGrid)
        return;
    const CPoint2D e = GetLeaderEndPoint(c);
    // The frame's length is known only once it has been made, so for the left side it is made
    // twice: with length 25 and the end point at x = 100, the second one starts at 75.
    MakeTolerance(frame, e, 0.0, *d->ToleranceGrid, d->Style);
    if (!IsLeaderTextOnRight(c)) {
        // On the left the frame ends at the end point.
        const CPoint2D moved(e.x - GetMeasure(frame), e.y);
        MakeTolerance(frame, moved, 0.0, *d->ToleranceGrid, d->Style);
    }
}

bool BuildLeaderPrimitives(CCurve& c, CDrawContext& dc)
{
    CLeaderData* d = GetLeaderData(c);
    if (!d)
        return false;
    if (!d->LinePrims)
        d->LinePrims = std::make_unique<CPrimitiveList>();
    // Pieces already there mean that nothing has changed since the last call, and the texts made
    // with them still hold.
    if (!d->LinePrims->IsEmpty())
        return true;
    // A line with fewer than two vertices leaves the pieces empty, so this part can run at each
    // call; without the clearing its texts would pile up.
    d->GeneratedTexts->RemoveAllCurves();
    if (!d->TextLines.empty())
        LayoutLeaderText(c, true);
    const CPoint2D e = GetLeaderEndPoint(c);
    if (d->ToleranceGrid)
        MakeLeaderToleranceFrame(c, *d->GeneratedTexts->AddNewCurve(nullptr));
    RecolourDimensionTexts(c);
    // Texts and tolerance frame were laid out unturned and are turned here once, together.
    if (d->AnnotationAngle != 0.0)
        d->GeneratedTexts->RotateAll(e, d->AnnotationAngle);
    d->GeneratedTexts->RecalcExtents(false);

    int16_t colour = 7;
    const CLinePattern* pattern = nullptr;
    GetDimensionLineStyle(c, dc, colour, pattern);
    const double scale = DimensionPatternScale(c, &dc, pattern);
    CPointList vertices;
    // A curve is drawn through the vertices GetVertices gives, one styled line between each two
    // neighbours: 5 vertices make 4 pieces.
    if (c.path && c.GetVertices(vertices, c.path.get()))
        for (int i = 1; i < vertices.GetSize(); ++i) {
            const CPoint2D* a = vertices.GetAt(i - 1);
            const CPoint2D* b = vertices.GetAt(i);
            d->LinePrims->AddStyledLine(a->x, a->y, b->x, b->y, pattern, scale, colour);
        }
    return true;
}

CLeaderData* BuildLeaderCache(CCurve& c, CDrawContext& dc)
{
    CLeaderData* d = GetLeaderData(c);
    if (!d)
        return nullptr;
    // RebuildLeader makes the frame as well, so the second branch is left for an entity that has
    // its path but not its frame.
    if (!c.path)
        RebuildLeader(c);
    else if (!d->TextFramePath && !d->TextLines.empty())
        BuildLeaderTextFrame(c);  // a read record has no frame yet
    return BuildLeaderPrimitives(c, dc) ? d : nullptr;
}

bool DrawLeader(CCurve& c, CDrawContext& dc)
{
    CLeaderData* d = BuildLeaderCache(c, dc);
    if (!d)
        return false;
    DrawDimensionOwnLines(c, d->Style, dc, *d->LinePrims);
    // A single point gives no direction for an arrowhead, and without a device and a mapping there
    // is nothing to draw it on.
    if (c.path && d->Points.GetSize() > 1 && dc.device && dc.mapping) {
        double start = 0.0;
        if (c.GetEndAngle(0, start, c.path.get())) {
            int16_t colour = 7;
            const CLinePattern* pattern = nullptr;
            GetDimensionLineStyle(c, dc, colour, pattern);
            const CPoint2D* tip = d->Points.GetAt(0);
            const double size = static_cast<double>(d->Style.featureScale) * static_cast<double>(d->Style.arrowSize);
            DrawArrowhead(dc, static_cast<uint32_t>(d->Style.arrow1Kind), size, CPoint2D(tip->x, tip->y), start + kPi,
                          DimensionArrowColour(dc, colour));
        }
    }
    // The switch governs the drawing alone. The frame is built either way, because ShownExtents
    // takes its box.
    if (d->Settings.drawFrameText != 0 && d->TextFramePath && dc.device && dc.mapping)
        CCurve::DrawPath(*dc.device, *dc.mapping, d->TextFramePath.get());
    DrawDimensionGenerated(c, dc);
    return true;
}
