// The raster contour: a group of pieces drawn into a two-colour picture,
// cleaned, traced along its outside and pulled back onto the pieces.

#include "core/model/parts/RasterContour.h"

#include "core/geometry/CViewMapping.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/parts/PartRunState.h"
#include "core/model/parts/RasterWalkPort.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"
#include "platform/image/BitImage.h"
#include "platform/image/BitImageDevice.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// A render reports one step after each of its five cleaning passes, and one more for each time the
// picture could not be created and the pixel had to grow.
constexpr int kRenderSteps = 6;
// One step for the finished walk, about ten while the pixels are turned into points and about four
// while the outline is rebuilt. The real number varies with the rounding of these shares.
constexpr int kTraceSteps = 17;
// How often a long trace looks at the cancel button.
constexpr std::size_t kCancelPollPixels = 4096;

// Shared by all groups of the program run. SkipAll and ApplyAll end the questions; after Skip or
// Apply the next unresolved group asks again.
int g_choice = RasterChoice::NotAsked;
int g_precision = kRasterDefaultPrecision;

// Puts the wait cursor back when the caller's work ends, however it ends.
class WaitCursorAway {
public:
    WaitCursorAway() { GetReporter().SetWaitCursor(false); }
    ~WaitCursorAway() { GetReporter().SetWaitCursor(true); }
    // Copying is barred because a copy's destructor would set the wait cursor again before the
    // real scope ends.
    WaitCursorAway(const WaitCursorAway&) = delete;
    WaitCursorAway& operator=(const WaitCursorAway&) = delete;
};

// Reads the cancel state of the whole part run, not that of a single progress display.
bool Aborted()
{
    return GetPartRunState().abort.IsCancelled();
}

}  // namespace

// Hands out the variable itself: a caller that assigns ApplyAll here suppresses the question for
// the groups that follow.
int& RasterContourChoice()
{
    return g_choice;
}

int& RasterContourPrecision()
{
    return g_precision;
}

// The settings file is left alone, so the next question still starts from the precision kept
// there.
void ResetRasterContourChoice()
{
    g_choice = RasterChoice::NotAsked;
    g_precision = kRasterDefaultPrecision;
}

// Example: a box of 300 by 100 at precision 2 has a mean side of 200, and 200 / 1000 gives pixels
// of 0.2. A box of 4 by 4 at precision 4 would give 0.001 and is raised to 0.01.
double RasterPixelSize(const CRect2D& box, int precision)
{
    static constexpr double kFactors[] = {1.0 / 400.0, 1.0 / 600.0, 1.0 / 1000.0, 1.0 / 2000.0, 1.0 / 4000.0};
    double p = kRasterFallbackPixel;
    if (precision >= 0 && precision < static_cast<int>(std::size(kFactors)))
        p = (std::abs(box.Width()) + std::abs(box.Height())) / 2.0 * kFactors[precision];
    // Written as a "greater than" test so that a NaN size also ends up as the minimum.
    return p > kRasterMinPixel ? p : kRasterMinPixel;
}

// Asks the user if need be, then tries the trace with growing pixels until one try succeeds. False
// means no contour: empty group, skipped, no answer, no try succeeded or run cancelled. A cancel
// noticed after a successful try also gives false, so callers must go by the result and not by
// what out holds.
bool CQVKCurves::TraceRasterContour(CQVKCurves& out)
{
    if (GetSize() == 0)
        return false;
    if (g_choice == RasterChoice::SkipAll)
        return false;
    // With ApplyAll the precision of the earlier answer stays in force and the settings file is
    // not read again.
    if (g_choice != RasterChoice::ApplyAll) {
        const IniFilePath settings;
        g_precision = settings.IniReadInt(kRasterSettingsSection, kRasterPrecisionKey, g_precision);
        UnresolvedGeometryChoice preset;
        preset.choice = RasterChoice::Apply;
        preset.precision = g_precision;
        std::optional<UnresolvedGeometryChoice> answer;
        {
            WaitCursorAway away;
            answer = GetReporter().ChooseUnresolvedGeometry(preset, this);
        }
        // Without an answer the stored choice stays as it was, so the next group asks again.
        if (!answer)
            return false;
        // Stored before it is tested, so that SkipAll is remembered even though this call ends
        // here.
        g_choice = answer->choice;
        if (g_choice < RasterChoice::Apply)
            return false;
        // The precision is taken over and saved only when the trace is applied; a skipped question
        // leaves the saved one alone.
        g_precision = answer->precision;
        settings.IniWriteInt(kRasterSettingsSection, kRasterPrecisionKey, g_precision);
    }
    // The pixel size depends on the extents, so they are brought up to date first.
    RecalcExtents(false);
    double p = RasterPixelSize(extents, g_precision);
    bool traced = false;
    {
        WaitCursorAway away;
        // The cleaning works in pixels, so coarser pixels close wider gaps in the drawing.
        // Starting at 0.2 the tries use 0.2, 0.3, 0.45 and so on, up to about 7.7 at the tenth.
        for (int attempt = 0; attempt < kRasterMaxTries && !Aborted(); ++attempt) {
            if (TraceRasterContourOnce(out, p)) {
                traced = true;
                break;
            }
            p *= kRasterPixelGrowth;
        }
    }
    return traced && !Aborted();
}

// Draws the group and cleans the picture until only the rim to be traced is light. pixelSize goes
// in and out: it grows when a picture of the wished size cannot be created, and the caller must go
// on with the value handed back. After a false result the picture must not be used.
bool CQVKCurves::RenderToImage(std::optional<CBitImage>& image, CViewMapping& mapping, double& pixelSize)
{
    image.reset();
    PartRunProgress progress;
    int step = 0;
    auto advance = [&] {
        progress.Set(++step, kRenderSteps);
        return !progress.Cancelled();
    };
    RecalcExtents(false);
    CRect2D box = extents;
    box.InflatePercent(kRasterMarginPercent);
    // The negated comparison also refuses a NaN pixel size. The limit of 2 applies to the box with
    // its margin.
    if (box.Width() < 2.0 || box.Height() < 2.0 || !(pixelSize > 0.0) || !std::isfinite(pixelSize))
        return false;
    // Both ends of a side take a pixel: a side of 10 with pixels of 0.5 needs 21. The count stays
    // a double because it may exceed the range of int32_t.
    const auto count = [&](double side) { return std::floor(side / pixelSize) + 1.0; };
    double columns = count(box.Width()), rows = count(box.Height());
    constexpr ColorRef kBlack = DeviceRgb(0, 0, 0), kWhite = DeviceRgb(255, 255, 255);
    // Each round enlarges the pixel until a picture can be created; once either side falls below
    // the minimum count the loop gives up with no image.
    while (columns >= kRasterMinPixels && rows >= kRasterMinPixels) {
        // The casts are only defined for values that fit int32_t; a larger count is treated like a
        // failed creation.
        if (columns < 2147483647.0 && rows < 2147483647.0)
            image = CBitImage::Create(static_cast<int32_t>(columns), static_cast<int32_t>(rows), kBlack, kWhite, 1);
        if (image)
            break;
        pixelSize *= kRasterPixelGrowth;
        if (!advance())
            return false;
        columns = count(box.Width());
        rows = count(box.Height());
    }
    if (!image)
        return false;
    // One world pixel per image pixel: the far corner lands on the last one.
    mapping.FitRect(CDeviceRect{0, 0, image->Width() - 1, image->Height() - 1}, box, true);
    {
        // The device refers to the picture, so its scope ends before the cleaning passes change
        // that picture.
        CBitImageDevice device(*image);
        CDrawContext dc;
        dc.device = &device;
        dc.mapping = &mapping;
        dc.infiniteLines = false;
        dc.fills = false;
        dc.glyphs = false;
        dc.texts = true;
        dc.Begin();
        DrawAll(dc);
        dc.End();
    }
    image->SetTransparentIndex(image->GetNearestIndex(kWhite));
    // Thicker strokes close small gaps; the outside, reached from the corner
    // that the margin keeps clear, turns black; opening and closing again
    // wipe out crossings and hairlines; the edge filter leaves the rim of
    // what is still white: the inside of the drawing.
    image->Erode(2);
    if (!advance())
        return false;
    image->FloodFill(0, 0, kBlack, 0);
    if (!advance())
        return false;
    // One more than the first Erode: a line with white on both sides loses more than it gained and
    // vanishes, while the large black outside merely draws back.
    image->Dilate(3);
    if (!advance())
        return false;
    image->Erode(2);
    if (!advance())
        return false;
    image->EdgeFilter();
    if (!advance())
        return false;
    return image->IsValid();
}

// One try: render, find a rim pixel, walk the rim, turn it into lines and arcs, snap the corners
// to the pieces. out is written only at the very end, so a failed try leaves nothing behind.
// pixelSize is a copy; growth inside RenderToImage affects the tolerances here but not the
// caller's next try.
bool CQVKCurves::TraceRasterContourOnce(CQVKCurves& out, double pixelSize)
{
    std::optional<CBitImage> image;
    CViewMapping mapping;
    if (!RenderToImage(image, mapping, pixelSize))
        return false;
    PartRunProgress progress;
    int step = 0;
    auto advance = [&] {
        progress.Set(++step, kTraceSteps);
        return !progress.Cancelled();
    };
    IRasterWalkPort* port = GetRasterWalkPort();
    std::unique_ptr<IRasterWalk> walk = port != nullptr ? port->Open(*image) : nullptr;
    // The picture is destroyed before the walk is used, so a walk must hold its own map and no
    // reference to the image.
    image.reset();
    if (!walk)
        return false;

    // The scan goes column by column and takes the first light pixel, leaving out the picture's
    // outermost ring. A negative x stands for "not found" and also keeps the outer loop running.
    DevicePoint start{-1, -1};
    for (int32_t x = 1; x < walk->Width() - 1 && start.x < 0; ++x)
        for (int32_t y = 1; y < walk->Height() - 1; ++y)
            if (walk->At(x, y) == 1) {
                start = DevicePoint{x, y};
                break;
            }
    if (start.x < 0)
        return false;
    // The start is taken first, so that the walk cannot step back onto it
    // and turn round there.
    std::vector<DevicePoint> pixels{start};
    walk->Take(start.x, start.y);
    DevicePoint next = start;
    // Each step removes the pixel it moves to, so the walk must end. next is passed by value as
    // the position and overwritten with the new one; a long walk looks at the cancel button every
    // 4096 pixels.
    while (walk->TakeFirstNeighbour(next.x, next.y, next, pixels))
        if (pixels.size() % kCancelPollPixels == 0 && progress.Cancelled())
            return false;
    walk.reset();
    if (!advance())
        return false;

    CCurve traced;
    const CPoint2D first(mapping.ToWorldX(pixels[0].x), mapping.ToWorldY(pixels[0].y));
    traced.BeginPolyline(first.x, first.y);
    // At least 1, since it is used as a divisor below.
    const std::size_t tenth = std::max<std::size_t>(pixels.size() / 10, 1);
    for (std::size_t i = 1; i < pixels.size(); ++i) {
        traced.AddPoint(mapping.ToWorldX(pixels[i].x), mapping.ToWorldY(pixels[i].y));
        if (i % tenth == 0 && !advance())
            return false;
    }
    // Closing comes first, so that the edge from the last pixel back to the first takes part in
    // the simplifying and the arc fitting.
    AppendClosingVertex(traced);
    RemoveCollinearVertices(traced, pixelSize);
    FitArcs(traced, pixelSize, nullptr, false);

    // Pull the outline back onto the pieces: ends of arcs that meet arcs onto
    // the nearest point of any piece, other corners onto the nearest vertex.
    std::vector<CSegment> segments;
    if (!traced.GetSegments(segments, true) || segments.empty())
        return false;
    // With pixels of 0.2 a corner moves less than 1.0 drawing units.
    const double reach = kRasterSnapPixels * pixelSize;
    const std::size_t n = segments.size();
    // A corner with no piece within reach stays where the trace put it.
    auto pulled = [&](const CPoint2D& point, bool arcs) {
        CPoint2D moved = point;
        if (!(arcs ? SnapToNearestPoint(point, reach, moved) : SnapToNearestVertex(point, reach, moved)))
            moved = point;
        return moved;
    };
    CCurve rebuilt;
    // The start corner lies between the last and the first segment. It follows the same rule as
    // the end of the last segment in the loop, so both ends of a closed outline are pulled alike.
    const bool firstArcs = segments[0].arc && segments[n - 1].arc;
    const CPoint2D begin = pulled(CPoint2D(segments[0].sx, segments[0].sy), firstArcs);
    rebuilt.BeginPolyline(begin.x, begin.y);
    CPoint2D last = begin;
    const std::size_t quarter = std::max<std::size_t>(n / 4, 1);
    for (std::size_t i = 0; i < n; ++i) {
        CSegment s = segments[i];
        // The end of segment i is the start of the next; the modulo makes the first segment follow
        // the last.
        const bool arcs = s.arc && segments[(i + 1) % n].arc;
        const CPoint2D end = pulled(CPoint2D(s.ex, s.ey), arcs);
        if (s.arc) {
            // The arc is laid anew through its pulled ends and the middle of the fitted arc, so
            // the middle point must be current before it is read.
            s.UpdateMidPoint();
            const std::size_t before = static_cast<std::size_t>(rebuilt.get_num_tratti_curve());
            rebuilt.AddArc3(last, CPoint2D(s.mx, s.my), end);
            // An unchanged count means that no arc was added; a straight piece then keeps the
            // outline connected.
            if (static_cast<std::size_t>(rebuilt.get_num_tratti_curve()) == before)
                rebuilt.AddPoint(end.x, end.y);
        } else {
            rebuilt.AddPoint(end.x, end.y);
        }
        // The next piece starts from the pulled point, not from the traced one, so no gaps open
        // between pieces.
        last = end;
        if ((i + 1) % quarter == 0 && !advance())
            return false;
    }
    CloseByMovingEnd(rebuilt, 1);
    // An outline of two pieces or fewer counts as a failed try, and the caller goes on with larger
    // pixels.
    if (rebuilt.get_num_tratti_curve() <= 2)
        return false;
    // rebuilt is local to this try, so the collection is given a copy.
    out.InsertCurveCopy(&rebuilt, nullptr, CQVKCurves::kCurrentLayer);
    return true;
}

// Finds the nearest point on any piece that is not erased. The distance must be strictly below
// maxDistance, the first of equally near pieces wins, and out keeps its value when nothing is
// found.
bool CQVKCurves::SnapToNearestPoint(const CPoint2D& point, double maxDistance, CPoint2D& out)
{
    double best = maxDistance;
    bool found = false;
    for (CCurve* c : m_curves) {
        if (c->IsErased())
            continue;
        CRect2D box = c->GetExtents();
        // The widened box rejects far pieces cheaply before the costly search along the path.
        box.Inflate(maxDistance, maxDistance);
        if (!box.ContainsPoint(point.x, point.y))
            continue;
        const std::optional<PathFoot> foot = NearestPathPoint(c->GetPath(), point.x, point.y);
        if (!foot)
            continue;
        const double d = std::hypot(foot->point.x - point.x, foot->point.y - point.y);
        if (d < best) {
            best = d;
            out = CPoint2D(foot->point.x, foot->point.y);
            found = true;
        }
    }
    return found;
}

// Works like SnapToNearestPoint but offers only the vertices of the pieces, so a corner lands on a
// real corner or end and not somewhere along an edge.
bool CQVKCurves::SnapToNearestVertex(const CPoint2D& point, double maxDistance, CPoint2D& out)
{
    double best = maxDistance;
    bool found = false;
    CPointList vertices;
    for (CCurve* c : m_curves) {
        if (c->IsErased())
            continue;
        CRect2D box = c->GetExtents();
        box.Inflate(maxDistance, maxDistance);
        if (!box.ContainsPoint(point.x, point.y))
            continue;
        // One list serves all pieces, so the vertices of the previous piece must go first.
        vertices.RemoveAll();
        if (!c->GetVertices(vertices))
            continue;
        CPoint2D nearest;
        if (!vertices.FindNearest(point, nearest))
            continue;
        const double d = std::hypot(nearest.x - point.x, nearest.y - point.y);
        if (d < best) {
            best = d;
            out = CPoint2D(nearest.x, nearest.y);
            found = true;
        }
    }
    return found;
}
