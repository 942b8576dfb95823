// HPGL output: see CHpglWriter.h. Only instructions CHpglReader understands
// are written, so a plot file reads back as the same geometry.

#include "exchange/hpgl/CHpglWriter.h"

#include "core/geometry/CSegment.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/annotation/CDimAngular.h"
#include "core/model/annotation/CDimArcLength.h"
#include "core/model/annotation/CDimLeader.h"
#include "core/model/annotation/CDimLinear.h"
#include "core/model/annotation/CDimOrdinate.h"
#include "core/model/annotation/CDimRadial.h"
#include "core/model/annotation/CDimTolerance.h"
#include "core/model/annotation/CDimension.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/drawing/ExternalReference.h"
#include "core/model/collection/RegionFill.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/FileException.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

namespace {

// Segments carry their sweep in radians while the AA instruction takes degrees, so a quarter turn
// of 1.5708 is written as 90.0000.
constexpr double kDegreesPerRadian = 57.29577951308232;
// Half the opening of a plotted arrowhead: 9 degrees.
constexpr double kArrowHalfAngle = std::numbers::pi / 20.0;
// Line-pattern code of a continuous line: pieces of a pattern already drawn
// must not be patterned again by their layer.
constexpr int16_t kContinuousPattern = -3;

// The questions, as the user sees them.
constexpr int kAskFlattenArcs = 64185;
// A yes to either flattening question means straight lines only, so a no keeps AA and CI in the
// file. For the patterns and hatches a yes adds the extra strokes.
constexpr int kAskFlattenCircles = 64186;
constexpr int kAskDrawPatterns = 64187;
constexpr int kAskWriteHatches = 64188;
constexpr const char* kFlattenArcsText =
    "Some Arc geometries are included in the drawing. Will you use only PU/PD/PA line commands and not the AA "
    "command?";
constexpr const char* kFlattenCirclesText =
    "Some Circle geometries are included in the drawing. Will you use only PU/PD/PA line commands and not the CI "
    "command?";
constexpr const char* kDrawPatternsText =
    "Some Curves use NOT solid line. Will you export them as patterned?\n(select NO if you are interested more to "
    "the geometry than to the cosmetic appearance)  ";
constexpr const char* kWriteHatchesText = "Some Regions include internal  Hatches. Will you export them?";

// Default asker, used when the constructor gets none. A value outside the enumeration counts as
// no, which keeps the compact instructions and leaves the optional strokes out.
bool AskUser(HpglQuestion question)
{
    switch (question) {
    case HpglQuestion::FlattenArcs: return GetReporter().AskYesNo(kAskFlattenArcs, kFlattenArcsText);
    case HpglQuestion::FlattenCircles: return GetReporter().AskYesNo(kAskFlattenCircles, kFlattenCirclesText);
    case HpglQuestion::DrawPatterns: return GetReporter().AskYesNo(kAskDrawPatterns, kDrawPatternsText);
    case HpglQuestion::WriteHatches: return GetReporter().AskYesNo(kAskWriteHatches, kWriteHatchesText);
    }
    return false;
}

// A missing list and an empty one mean the same to the callers: nothing has been laid yet.
bool HasPrimitives(const CPrimitiveList* list)
{
    return list && !list->IsEmpty();
}

// snprintf returns the length the whole text would have had, not what it stored. The minimum
// therefore caps the append at the 95 characters the buffer can hold, and a negative result, a
// formatting error, appends nothing.
void AppendFormat(std::string& out, const char* format, auto... values)
{
    char buffer[96];
    const int n = std::snprintf(buffer, sizeof buffer, format, values...);
    if (n > 0)
        out.append(buffer, static_cast<std::size_t>(std::min<int>(n, sizeof buffer - 1)));
}

}  // namespace

// An empty asker falls back to the reporter's yes/no questions, so m_asker can be called without a
// check.
CHpglWriter::CHpglWriter(Asker asker) : m_asker(asker ? std::move(asker) : Asker(AskUser)) {}

// An answer of -1 means not asked yet. The first entity that needs the answer triggers the
// question, and the result is kept as 0 or 1 for the entities after it. Callers put this test last
// in their conditions, so a question appears only when the drawing holds something it applies to.
bool CHpglWriter::Ask(HpglQuestion question, int32_t& answer)
{
    if (answer == -1)
        answer = m_asker(question) ? 1 : 0;
    return answer == 1;
}

// Builds the whole plot in m_out: a header, the entities in collection order through WriteCurves,
// and SP0 to put the pen away. The helpers append to m_out and rely on m_currentPen and
// m_currentPenWidth matching what was last written there, so the reset must come before the first
// entity.
std::string CHpglWriter::ExportToString(CQVKCurves& collection)
{
    m_collection = &collection;
    m_out.clear();
    // Every file starts with no pen and no width chosen; the answers stay.
    m_currentPen = -1;
    m_currentPenWidth = -1.0;
    m_out += "IN;\n";
    // The context keeps a bare pointer to this palette when none was set, so it has to live as
    // long as the context does.
    CColorPalette defaultPalette;
    CDrawContext context;
    context.layers = collection.GetLayerTable();
    context.linePatterns = collection.GetLinePatternTable();
    context.hatchStyles = collection.GetHatchStyleTable();
    context.palette = m_palette ? m_palette : &defaultPalette;
    context.lineweights = m_lineweights;
    // Pattern scales as the drawing is shown: global pattern scale, unit and paper scale.
    context.unitFactor = collection.globalPatternScale;
    context.unitScale = collection.unitFactor > 0.0 ? collection.unitFactor : 1.0;
    context.lineweightScale = collection.defaultScale;
    WriteCurves(collection, context);
    m_out += "SP0;\n";
    // Moving hands the text over without a copy and leaves m_out in an unspecified state, which is
    // why each export begins by clearing it.
    return std::move(m_out);
}

// Opens the target, builds the text in memory, converts the line ends and commits. Each failure
// goes through the lambda, which reports to the user, fills error when the caller passed one, and
// returns false.
bool CHpglWriter::Export(const std::filesystem::path& fileName, CQVKCurves& collection, std::string* error)
{
    // The user sees the warning for the file; the caller gets the reason too.
    const auto fail = [&](const std::string& reason) {
        const FileErrorCause cause = FileErrorCauseFromErrno(errno);
        ReportFileException(fileName.string(), cause == FileErrorCause::none ? FileErrorCause::generic : cause);
        if (error)
            *error = reason;
        return false;
    };
    // Open first: a file that cannot be written leaves no work done and the old one untouched.
    AtomicFileWriter out;
    std::string reason;
    // The failure report takes its cause from errno, so a value left over from an earlier call
    // must not be mistaken for this one's.
    errno = 0;
    if (!out.Open(fileName, &reason))
        return fail(reason);
    // Plot files have CR LF line ends, as a text-mode file writes them.
    const std::string text = ExportToString(collection);
    std::string bytes;
    // Leaves room for one added CR per 16 characters. A text with shorter lines still comes out
    // right, at the price of a reallocation.
    bytes.reserve(text.size() + text.size() / 16);
    for (const char ch : text) {
        if (ch == '\n')
            bytes += '\r';
        bytes += ch;
    }
    // Commit runs only after a complete Write. When Write fails, reason has not been filled by
    // Commit, so the text is taken from the writer itself.
    if (!out.Write(bytes) || !out.Commit(&reason))
        return fail(out.Failed() ? out.GetError() : reason);
    return true;
}

// Colours that map to the same pen number produce no second SP. An SP appended anywhere else
// between entities would leave m_currentPen stale, and a later change could then be skipped.
void CHpglWriter::SelectPen(HpglRgb color)
{
    const int pen = HpglPenFromColor(color);
    if (pen == m_currentPen)
        return;
    AppendFormat(m_out, "SP%i;", pen);
    m_currentPen = pen;
}

// The comparison is with the width last written, not last requested, so a run of tiny changes
// cannot drift away unnoticed: once their sum passes the tolerance a new PW is written. The file
// gets two decimals, so 0.35 becomes PW0.35.
void CHpglWriter::SetPenWidth(double widthMm)
{
    if (std::fabs(widthMm - m_currentPenWidth) <= kPenWidthTolerance)
        return;
    AppendFormat(m_out, "PW%.2lf;", widthMm);
    m_currentPenWidth = widthMm;
}

// Pen and width stay in force in the plot until changed, so this runs before an entity's
// coordinates are appended. It must not run inside an open coordinate list, as the SP or PW would
// land in the middle of the numbers.
void CHpglWriter::PenAndWidth(const CCurve& entity, CDrawContext& context)
{
    // The pattern first: a lineweight by line type is read from it.
    context.GetEntityPattern(entity);
    const ColorRef rgb = context.GetEntityColor(entity);
    SelectPen(HpglRgb{static_cast<uint8_t>(RedOf(rgb)), static_cast<uint8_t>(GreenOf(rgb)),
                      static_cast<uint8_t>(BlueOf(rgb))});
    SetPenWidth(context.GetEntityLineweightMM(entity));
}

// Moves with the pen up, then lowers and lifts it on the spot. At 40 units per millimetre the
// point 2.5, 1 gives PU100,40;PD;PU; and the closing PU leaves no lowered pen behind.
void CHpglWriter::WriteDot(double x, double y)
{
    AppendFormat(m_out, "PU%i,%i;PD;", MmToNearestPlotterUnits(x), MmToNearestPlotterUnits(y));
    m_out += "PU;\n";
}

// Collects consecutive vertices in one PD instruction. The first call writes PD400,0 and the next
// adds ,400,400 to it. The list stays unterminated, so whoever appends another instruction must
// write the semicolon first and clear listOpen.
void CHpglWriter::AppendVertex(double x, double y, bool& listOpen)
{
    m_out += listOpen ? "," : "PD";
    listOpen = true;
    AppendFormat(m_out, "%i,%i", MmToNearestPlotterUnits(x), MmToNearestPlotterUnits(y));
}

// Continues from the pen's present position, which must be the start of the segment, since neither
// form writes that point. The arc becomes either a run of vertices in the shared list or an AA
// instruction of its own.
void CHpglWriter::WriteArcSegment(const CSegment& segment, bool& listOpen)
{
    // Only the sign of the sweep gives the sense of rotation, and a zero sweep counts as positive.
    // A sweep of -1.5708 is written as -90.0000.
    const int direction = segment.sweep < 0.0 ? -1 : 1;
    if (Ask(HpglQuestion::FlattenArcs, m_arcAnswer)) {
        // The segment is rebuilt as an arc path so that the general flattening can split it within
        // m_flatteningTolerance. Only the end of each piece is added, because its start is the
        // vertex before it. If the flattening fails, a single chord to the arc's end keeps the
        // polyline connected.
        CCurve arc;
        arc.SetArcPathFwd(segment.cx, segment.cy, segment.radius, segment.startAngle, std::fabs(segment.sweep),
                          direction);
        PathObjPtr flat(PathToPolylinePath(arc.GetPath(), m_flatteningTolerance));
        std::vector<CSegment> pieces;
        if (flat && arc.GetSegments(pieces, false, flat.get())) {
            for (const CSegment& piece : pieces)
                AppendVertex(piece.ex, piece.ey, listOpen);
        } else {
            AppendVertex(segment.ex, segment.ey, listOpen);
        }
        return;
    }
    // AA is a separate instruction, so a pending vertex list is ended first. Clearing listOpen
    // afterwards makes the next straight segment begin a new PD.
    if (listOpen)
        m_out += ";";
    AppendFormat(m_out, "AA%i,%i,%.4lf;", MmToNearestPlotterUnits(segment.cx), MmToNearestPlotterUnits(segment.cy),
                 std::fabs(segment.sweep) * direction * kDegreesPerRadian);
    listOpen = false;
}

// Takes polyline paths only, so a circle or lone arc must be flattened before it gets here; any
// other kind, a null or an empty path leaves just a line end. A path from 0,0 straight to 10,0 and
// then a counterclockwise quarter arc about 10,10 gives PU0,0;PD;PD400,0;AA400,400,90.0000; on one
// line.
void CHpglWriter::WritePath(const PathObj* path)
{
    std::vector<CSegment> segments;
    // An empty curve that serves only to call GetSegments on a path it does not own. The cast is
    // there because that call takes a non-const pointer.
    CCurve reader;
    if (!path || path->kind != PATH_POLYLINE || !reader.GetSegments(segments, true, const_cast<PathObj*>(path)) ||
        segments.empty()) {
        m_out += "\n";
        return;
    }
    PathPoint start{};
    if (!path_start_point(path, &start)) {
        m_out += "\n";
        return;
    }
    AppendFormat(m_out, "PU%i,%i;PD;", MmToNearestPlotterUnits(start.x), MmToNearestPlotterUnits(start.y));
    bool listOpen = false;
    for (const CSegment& segment : segments) {
        if (segment.arc)
            WriteArcSegment(segment, listOpen);
        else
            AppendVertex(segment.ex, segment.ey, listOpen);
    }
    // After a final arc the list is already closed, so the semicolon is written only when the last
    // segment was a straight one or a flattened arc.
    if (listOpen)
        m_out += ";";
    m_out += "\n";
}

void CHpglWriter::WriteCircleAsPolyline(CCurve& entity)
{
    PathObjPtr flat(PathToPolylinePath(entity.GetPath(), m_flatteningTolerance));
    WritePath(flat.get());
}

// Chooses the plot form by kind. Pen and width come first, then the patterned form; the plain
// geometry is written only when WritePatterned returns false, otherwise the entity would be
// plotted twice. Kinds not listed write nothing.
void CHpglWriter::WriteCurve(CCurve& entity, CDrawContext& context)
{
    switch (entity.GetKind()) {
    case CurveKind::Line: {
        PenAndWidth(entity, context);
        if (WritePatterned(entity, context))
            break;
        PathPoint a{}, b{};
        const PathObj* p = entity.GetPath();
        if (p && path_start_point(p, &a) && path_end_point(p, &b)) {
            AppendFormat(m_out, "PU%i,%i;", MmToNearestPlotterUnits(a.x), MmToNearestPlotterUnits(a.y));
            AppendFormat(m_out, "PD%i,%i;\n", MmToNearestPlotterUnits(b.x), MmToNearestPlotterUnits(b.y));
        }
        break;
    }
    case CurveKind::Arc:
    case CurveKind::Polyline:
    case CurveKind::Spline:
    case CurveKind::Ellipse:
    case CurveKind::EllipticalArc:
    case CurveKind::SmartShape: {
        PenAndWidth(entity, context);
        if (WritePatterned(entity, context))
            break;
        const PathObj* p = entity.GetPath();
        // A lone arc path is written as a one-segment polyline so that it keeps its AA form.
        if (p && p->kind == PATH_ARC) {
            PathPoint centre{}, start{};
            double radius = 0.0, startAngle = 0.0, swept = 0.0;
            int32_t direction = 0;
            // The arc data is read before the question is asked, so a path that yields none raises
            // no question and takes the flattened branch.
            if (path_arc_data(p, &centre, &radius, &startAngle, &swept, &direction) && path_start_point(p, &start) &&
                !Ask(HpglQuestion::FlattenArcs, m_arcAnswer)) {
                AppendFormat(m_out, "PU%i,%i;PD;", MmToNearestPlotterUnits(start.x), MmToNearestPlotterUnits(start.y));
                AppendFormat(m_out, "AA%i,%i,%.4lf;", MmToNearestPlotterUnits(centre.x),
                             MmToNearestPlotterUnits(centre.y),
                             std::fabs(swept) * (direction < 0 ? -1 : 1) * kDegreesPerRadian);
                m_out += "\n";
            } else {
                PathObjPtr flat(PathToPolylinePath(p, m_flatteningTolerance));
                WritePath(flat.get());
            }
        } else {
            WritePath(p);
        }
        break;
    }
    case CurveKind::Circle: {
        PenAndWidth(entity, context);
        if (WritePatterned(entity, context))
            break;
        PathPoint centre{};
        double radius = 0.0, startAngle = 0.0, swept = 0.0;
        int32_t direction = 0;
        if (!path_arc_data(entity.GetPath(), &centre, &radius, &startAngle, &swept, &direction))
            break;
        if (Ask(HpglQuestion::FlattenCircles, m_circleAnswer)) {
            WriteCircleAsPolyline(entity);
        } else {
            // CI draws around the current position, so the pen goes to the centre while raised. A
            // radius of 5 mm about 10,10 gives PU400,400;CI200;
            AppendFormat(m_out, "PU%i,%i;CI%i;\n", MmToNearestPlotterUnits(centre.x), MmToNearestPlotterUnits(centre.y),
                         MmToNearestPlotterUnits(radius));
        }
        break;
    }
    case CurveKind::Point: {
        // No pen change: the dot keeps the pen of the entity before it.
        const PathObj* p = entity.GetPath();
        PathPoint centre{};
        // Tries the arc centre first and falls back to the start of the path, so a point stored in
        // either form gives a dot.
        if (p && (path_arc_centre(p, &centre) || path_start_point(p, &centre)))
            WriteDot(centre.x, centre.y);
        break;
    }
    case CurveKind::Region: {
        PenAndWidth(entity, context);
        if (!WritePatterned(entity, context)) {
            WritePath(entity.GetPath());
            // Each island is a contour of its own, begun with a pen-up move, so no line joins it
            // to the outer boundary.
            if (const CRegionData* region = GetRegionData(entity)) {
                for (int i = 0; i < region->GetIslandCount(); ++i)
                    if (CCurve* island = region->GetIsland(i))
                        WritePath(island->GetPath());
            }
        }
        // Runs whether or not the boundary was patterned, as the hatch has its own question.
        WriteRegionHatch(entity, context);
        break;
    }
    case CurveKind::Text:
    case CurveKind::MultilineText:
    case CurveKind::Attribute:
        PenAndWidth(entity, context);
        WriteText(entity, context);
        break;
    case CurveKind::LinearDim:
    case CurveKind::ArcLengthDim:
    case CurveKind::OrdinateDim:
    case CurveKind::AngularDim:
    case CurveKind::RadialDim:
    case CurveKind::Tolerance:
    case CurveKind::Leader: WriteDimension(entity, context); break;
    case CurveKind::Insert: WriteInsert(entity, context); break;
    case CurveKind::Xref: WriteReference(entity, context); break;
    default: break;
    }
}

// Returns true when the pattern pieces were written and the caller has nothing left to draw. False
// means there is no pattern or the user declined it, and the caller writes the plain geometry.
bool CHpglWriter::WritePatterned(CCurve& entity, CDrawContext& context)
{
    const CPrimitiveList* list = entity.GetPrimitives();
    // A pattern not yet laid (the entity was never drawn) is laid on a copy,
    // as drawing would lay it: the export does not depend on what the screen showed.
    CCurve laid;
    // This copy is declared outside the block because list points into it until WritePrimitives
    // has finished. A pattern qualifies when it is not solid or carries symbols.
    if (!HasPrimitives(list) && IsPatternable(entity)) {
        const CLinePattern* pattern = context.GetEntityPattern(entity);
        if (pattern && (pattern->solid == 0 || !pattern->symbols.empty())) {
            laid.Copy(entity);
            laid.primitives = std::make_unique<CPrimitiveList>();
            laid.BuildPatternRuns(context, pattern);
            list = laid.primitives.get();
        }
    }
    if (!HasPrimitives(list) || !Ask(HpglQuestion::DrawPatterns, m_patternAnswer))
        return false;
    WritePrimitives(entity, *list, context);
    return true;
}

// Turns the primitives into temporary curves with the entity's colour, layer and lineweight, so
// they resolve to its pen, and sends them through WriteCurves again. Marking them continuous is
// what ends that recursion: otherwise a piece could take its layer's pattern and be broken up once
// more.
void CHpglWriter::WritePrimitives(const CCurve& entity, const CPrimitiveList& list, CDrawContext& context)
{
    CQVKCurves pieces;
    list.ToCurves(pieces, entity.color, entity.layer, entity.lineweight);
    for (int i = 0; i < pieces.GetSize(); ++i)
        pieces.GetAt(i)->linePattern = kContinuousPattern;
    WriteCurves(pieces, context);
}

// Uses the stored hatch lines when there are some and otherwise makes them from the region's
// style; a negative style index means there is none. The question comes after that, so a region
// without hatch lines never raises it.
void CHpglWriter::WriteRegionHatch(CCurve& region, CDrawContext& context)
{
    const CRegionData* data = GetRegionData(region);
    if (!data)
        return;
    const CPrimitiveList* list = data->hatchPrimitives.get();
    // Hatch lines not yet made are made here as drawing makes them.
    CPrimitiveList made;
    // The lines go into a local list, not into the region, so the export leaves the region's
    // stored hatch as it was.
    if (!HasPrimitives(list)) {
        const int16_t index = GetHatchStyle(region);
        const CHatchStyle* style = index >= 0 ? context.GetHatchStyle(index) : nullptr;
        if (!style)
            return;
        BuildHatchLines(region, context, *style, made);
        list = &made;
    }
    if (HasPrimitives(list) && Ask(HpglQuestion::WriteHatches, m_hatchAnswer))
        WritePrimitives(region, *list, context);
}

// Text is plotted as the curves it explodes into, not as an HPGL label. An attribute that cannot
// be turned into a text along its baseline yields no outlines and so writes nothing.
void CHpglWriter::WriteText(CCurve& entity, CDrawContext& context)
{
    CQVKCurves outlines;
    if (entity.GetKind() == CurveKind::Attribute) {
        // An attribute is laid out as a text along its baseline, which explodes alike.
        CCurve along;
        if (MakeCurvedTextFromText(along, entity))
            Explode(along, &outlines, nullptr, 0);
    } else {
        Explode(entity, &outlines, nullptr, 0);
    }
    // The letters are plotted with the text's own pen and width.
    for (int i = 0; i < outlines.GetSize(); ++i) {
        CCurve* piece = outlines.GetAt(i);
        piece->color = entity.color;
        piece->layer = entity.layer;
        piece->lineweight = entity.lineweight;
        piece->linePattern = kContinuousPattern;
    }
    WriteCurves(outlines, context);
}

// Draws a closed triangle whose two back corners lie size away from the tip, 9 degrees either side
// of the reverse direction. With size 3, the tip at 0,0 and direction 0 they fall at about
// -2.963,-0.469 and -2.963,0.469.
void CHpglWriter::WriteArrowhead(double size, const CPoint2D& tip, double direction)
{
    CCurve arrow;
    arrow.BeginPolyline(tip.x, tip.y);
    arrow.AddPoint(tip.x + size * std::cos(direction + std::numbers::pi + kArrowHalfAngle),
                   tip.y + size * std::sin(direction + std::numbers::pi + kArrowHalfAngle));
    arrow.AddPoint(tip.x + size * std::cos(direction + std::numbers::pi - kArrowHalfAngle),
                   tip.y + size * std::sin(direction + std::numbers::pi - kArrowHalfAngle));
    arrow.AddPoint(tip.x, tip.y);
    WritePath(arrow.GetPath());
}

// Works in three steps: build the cached pieces, gather in the switch what this kind plots, then
// write it in one common sequence. The cache must be built first, because the frames and primitive
// lists picked up in the switch are read from the record. If a measuring dimension or a leader
// cannot be laid, nothing is written, not even a pen change.
void CHpglWriter::WriteDimension(CCurve& entity, CDrawContext& context)
{
    CDimensionFamilyRecord* record = GetDimensionRecord(entity);
    if (!record)
        return;
    // The pieces are laid as drawing lays them, once, into the record's cache.
    const int16_t kind = entity.GetKind();
    if (CDimensionData* measuring = GetDimensionData(entity)) {
        if (!measuring->BuildCache(entity, &context))
            return;
    } else if (GetToleranceData(entity)) {
        BuildToleranceCache(entity, context);
    } else if (GetLeaderData(entity)) {
        if (!BuildLeaderCache(entity, context))
            return;
    }
    // What each kind plots besides its pen (nothing for a record of another kind): the text frame when its switch
    // is set, the dots, the primitive lists, and which arrowheads.
    enum class Arrows { None, Both, First };
    const CDimensionStyle& style = record->Style;
    const PathObj* frame = nullptr;
    bool frameDrawn = style.drawTextFrame == 1;
    std::vector<CPoint2D> dots;
    std::vector<const CPrimitiveList*> lists;
    Arrows arrows = Arrows::None;
    bool ownPath = false;
    switch (kind) {
    case CurveKind::LinearDim: {
        const CLinearDimData* d = GetLinearDimData(entity);
        if (!d)
            return;
        frame = d->TextBoxPath.get();
        dots = {d->DefPoint1, d->DefPoint2};
        lists = {d->ExtLinePrims.get(), d->DimLinePrims.get()};
        arrows = Arrows::Both;
        break;
    }
    case CurveKind::ArcLengthDim: {
        const CArcLengthDimData* d = GetArcLengthDimData(entity);
        if (!d)
            return;
        frame = d->TextBoxPath.get();
        dots = {d->ArcCenter, GetArcLengthDimStart(entity), GetArcLengthDimEnd(entity)};
        lists = {d->ExtLinePrims.get(), d->DimLinePrims.get()};
        arrows = Arrows::Both;
        break;
    }
    case CurveKind::OrdinateDim: {
        const COrdinateDimData* d = GetOrdinateDimData(entity);
        if (!d)
            return;
        frame = d->TextBoxPath.get();
        dots = {d->LeaderEnd};
        // An ordinate dimension has no primitive lists here; its line is the entity's own path,
        // written after the texts.
        ownPath = true;
        break;
    }
    case CurveKind::AngularDim: {
        const CAngularDimData* d = GetAngularDimData(entity);
        if (!d)
            return;
        frame = d->TextBoxPath.get();
        dots = {d->Vertex, GetAngularDimFirstPoint(entity), GetAngularDimSecondPoint(entity)};
        lists = {d->ExtLinePrims.get(), d->DimLinePrims.get()};
        arrows = Arrows::Both;
        break;
    }
    case CurveKind::RadialDim: {
        const CRadialDimData* d = GetRadialDimData(entity);
        if (!d)
            return;
        frame = d->TextBoxPath.get();
        dots = {d->Centre};
        lists = {d->CentreMarkPrims.get(), d->DimLinePrims.get()};
        arrows = style.suppressDimLine1 == 0 ? Arrows::First : Arrows::None;
        break;
    }
    case CurveKind::Tolerance: {
        const CToleranceData* d = GetToleranceData(entity);
        if (!d)
            return;
        lists = {d->FrameLines.get()};
        break;
    }
    case CurveKind::Leader: {
        const CLeaderData* d = GetLeaderData(entity);
        if (!d)
            return;
        frame = d->TextFramePath.get();
        // A leader carries its own frame switch, which replaces the one taken from the dimension
        // style above.
        frameDrawn = d->Settings.drawFrameText == 1;
        lists = {d->LinePrims.get()};
        arrows = Arrows::First;
        break;
    }
    default: return;
    }

    PenAndWidth(entity, context);
    if (frame && frameDrawn)
        WritePath(frame);
    for (const CPoint2D& p : dots)
        WriteDot(p.x, p.y);
    if (record->GeneratedTexts)
        WriteCurves(*record->GeneratedTexts, context);
    for (const CPrimitiveList* list : lists)
        if (list)
            WritePrimitives(entity, *list, context);
    if (ownPath)
        WritePath(entity.GetPath());
    // Every arrow is the same triangle, whatever arrowhead kind the style names.
    const double size = static_cast<double>(style.arrowSize) * static_cast<double>(style.featureScale);
    const DimensionArrowheads heads = GetDimensionArrowheads(entity);
    // A negative kind means no arrowhead at that end. A radial dimension skips this test, as its
    // arrow was already decided by suppressDimLine1.
    if (arrows == Arrows::First && (kind == CurveKind::RadialDim || heads.kind1 >= 0))
        WriteArrowhead(size, heads.tip1, heads.angle1);
    if (arrows == Arrows::Both) {
        if (heads.kind1 >= 0)
            WriteArrowhead(size, heads.tip1, heads.angle1);
        if (heads.kind2 >= 0)
            WriteArrowhead(size, heads.tip2, heads.angle2);
    }
}

// Plots the expanded contents of the insert, expanding it first if that has not been done. The
// scope must stay alive during WriteCurves, since the contents take their by-block values from the
// context it sets.
void CHpglWriter::WriteInsert(CCurve& entity, CDrawContext& context)
{
    CInsertData* d = GetInsertData(entity);
    if (!d)
        return;
    if (d->Expanded().GetSize() == 0)
        ExpandInsert(entity);
    // Nested inserts keep the by-block values of the outermost one.
    const CInsertContextScope scope(entity, context);
    WriteCurves(d->Expanded(), context);
}

// A reference that is not loaded writes nothing. The depth is 0 while the main drawing's own
// entities are written, so an overlay there is plotted while one met inside another reference is
// left out.
void CHpglWriter::WriteReference(CCurve& entity, CDrawContext& context)
{
    CXrefData* d = GetXrefData(entity);
    if (!d || !d->loaded)
        return;
    // An overlay is shown only in the drawing that refers to it directly.
    if (context.referenceDepth > 0 && d->referenceType == XrefType::Overlay)
        return;
    CQVKCurves& curves = d->Curves();
    // The referenced drawing's entities resolve their layers, styles and
    // colours in its own tables, as they are shown.
    CLayerTable* const layers = context.layers;
    if (curves.GetLayerTable())
        context.layers = curves.GetLayerTable();
    {
        const CReferenceContextScope scope(*d, context);
        WriteCurves(curves, context);
    }
    // The context is shared with the entities that follow, so their layers must resolve in the
    // referring drawing's table again.
    context.layers = layers;
}

// The common entry for the drawing and for the curves found inside it: pattern pieces, letters,
// insert contents and references all come back through here. Collection order is kept, which
// matters because a point takes whatever pen the entity before it left selected.
void CHpglWriter::WriteCurves(const CQVKCurves& curves, CDrawContext& context)
{
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* entity = curves.GetAt(i);
        if (entity && !entity->IsErased())
            WriteCurve(*entity, context);
    }
}
