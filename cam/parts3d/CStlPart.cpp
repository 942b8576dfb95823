/*
 * Loads a single-solid STL mesh, places it about the Z axis and cuts it horizontally, both to
 * judge the mesh and to prepare the series of sections from which rotations are chosen. Placement
 * changes funnel through ApplyToSolid, which moves the triangles and then discards the measured
 * height, the cached sections and the height index. The section getters look in the cache first
 * and cut the mesh only on a miss, using the index from SectionIndex. TestStlQuality counts closed
 * contours through that same path, while MakeSections fills its slices through
 * ComputeSectionRegions, which shares the index but not the contour cache. Code that alters the
 * triangles by another route has to call ClearSectionCache itself.
 */
#include "cam/parts3d/CStlPart.h"

#include "cam/parts3d/StlAxisTurns.h"
#include "cam/parts3d/StlSolidImport.h"

#include "core/geometry/3d/C3DPolyline.h"
#include "core/geometry/3d/CTransform3D.h"
#include "mesh/CMeshPlaneSection.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "mesh/CStlFile.h"
#include "platform/base/Cancellation.h"
#include "platform/base/ProgressPort.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The quality test cuts at i x height x this, i = 1 .. 20.
constexpr double kQualityStepFactor = 0.047619047619047616;
// The bottom section for centring is cut at least this high.
constexpr double kBottomSectionMinHeight = 0.5;
// Applied to the X and Y sizes added together, this exceeds half the footprint's diagonal: a 100 x
// 50 solid gives 90, against a half diagonal of about 56. A circle of that radius therefore
// encloses a centred solid at every rotation.
constexpr double kPreviewRadiusFactor = 0.6;

// English fallbacks for StlPartText. The placeholders must keep the order and types of the
// arguments that callers hand to FormatText. An id without a case yields an empty string.
std::string DefaultText(int id)
{
    switch (id) {
    case IDS_STL_PART_READ_FAILED: return "I cannot read the Stl file\n%s";
    case IDS_STL_PART_SURFACES: return "The Stl file\n%s\nincludes %i surfaces, please open a single surface Stl file.";
    case IDS_STL_PART_MESH_ERRORS:
        return "The surface has some errors, we suggest you to fix them and to try again. \nUsing this surface can "
               "cause errors, will you continue?";
    case IDS_STL_PART_TEST_PART: return "Part: %s";
    case IDS_STL_PART_GOOD: return "Good Stl";
    case IDS_STL_PART_BAD: return "Bad Stl: file quality = %i%%";
    case IDS_STL_PART_TESTING: return "Testing Stl....";
    case IDS_STL_PART_XY_SECTIONS: return "Creatiing XY sections...";
    case IDS_STL_PART_UNSAVED: return "You haven't saved the last settings/changes, do you really want to exit?";
    case IDS_STL_PART_ROTATION_CAPTION: return "Actual rotation = %.2lf\xC2\xB0";
    case IDS_STL_PART_TWISTED_CAPTION: return "Rotation #%i, Angle at z=0: %.2lf\xC2\xB0";
    case IDS_STL_PART_FILE_FILTER: return "Stl part file (*%s)|*%s|All files (*.*)|*.*||";
    case IDS_STL_PART_STL_FILTER: return "STL file (*.stl)|*.stl||";
    case IDS_STL_PART_CUT_MILL: return "Cut/Mill";
    case IDS_STL_PART_NEW_PART: return "New Stl Part";
    case IDS_STL_PART_ARE_YOU_SURE: return "Are you sure ?";
    case IDS_STL_PART_TOO_FEW_ROTATIONS: return "You must define al least 3 rotations.";
    case IDS_STL_PART_EFFICIENCY_TOTAL: return "Cut Efficiency: actual section = %.2f%% - Total = %.2f%%";
    case IDS_STL_PART_EFFICIENCY: return "Cut Efficiency: actual section = %.2f%%";
    default: return {};
    }
}

// Drops every contour that lies inside an earlier, larger one.
void RemoveNestedContours(std::vector<StlSectionCurve>& curves, std::size_t from)
{
    // The subtraction is unsigned, so from must not exceed the size. With fewer than two new
    // contours nothing can be nested.
    if (curves.size() - from < 2)
        return;
    // Largest first, so a container comes before what it holds and the inner loop need only look
    // forward. The absolute area is compared because the sign only tells the winding direction.
    // Contours before from belong to the caller and keep their places.
    std::stable_sort(curves.begin() + static_cast<std::ptrdiff_t>(from), curves.end(),
                     [](const StlSectionCurve& a, const StlSectionCurve& b) {
                         return std::abs(ContourSignedArea(a.points)) > std::abs(ContourSignedArea(b.points));
                     });
    for (std::size_t i = from; i < curves.size(); ++i) {
        // An open contour encloses nothing, so it drops no other, though it can itself be dropped
        // by a closed one.
        if (!curves[i].closed)
            continue;
        // After an erase the next contour has moved into position j, so j advances only when
        // nothing was removed.
        for (std::size_t j = i + 1; j < curves.size();) {
            // One vertex decides for the whole contour, which is enough as long as contours of one
            // section do not cross. Each contour must have at least one vertex.
            const CPoint2D& p = *curves[j].points.Points().front();
            if (ContourContainsPoint(curves[i].points, p.x, p.y))
                curves.erase(curves.begin() + static_cast<std::ptrdiff_t>(j));
            else
                ++j;
        }
    }
}

}  // namespace

// A non-empty entry of the string table wins over the built-in English text.
std::string StlPartText(int id)
{
    std::string text = GetStringText(id);
    return text.empty() ? DefaultText(id) : text;
}

void CStlPart::CopyFrom(const CStlPart& other)
{
    // Copying a part onto itself would otherwise copy the triangle and rotation lists onto
    // themselves.
    if (this == &other)
        return;
    cutoutOffset = other.cutoutOffset;
    minAxisDistance = other.minAxisDistance;
    safeOffset = other.safeOffset;
    safeAngle = other.safeAngle;
    applyFullMinAxisDistance = other.applyFullMinAxisDistance;
    fullMinAxisDistance = other.fullMinAxisDistance;
    rotationsNumber = other.rotationsNumber;
    mainRotationsNumber = other.mainRotationsNumber;
    roundingRotationsNumber = other.roundingRotationsNumber;
    sectionAccuracy = other.sectionAccuracy;
    colour = other.colour;
    wireMillingStep = other.wireMillingStep;
    solid.triangles.CopyFrom(other.solid.triangles);
    solid.Reset();
    rotations.CopyDefinitionFrom(other.rotations);
    // The cached contours and the index describe the triangles just replaced.
    ClearSectionCache();
}

double CStlPart::GetHeight()
{
    // A negative value means not measured yet. ApplyToSolid sets it back to -1, so the extents are
    // read again at the next request.
    if (heightCache < 0.0)
        heightCache = solid.GetExtents().SizeZ();
    return heightCache;
}

// --- placement -----------------------------------------------------------------------------------

void CStlPart::ApplyToSolid(const CTransform3D& t)
{
    // The derived data is dropped after the move, since anything cached from the old position
    // would give sections at the wrong heights or places.
    solid.Transform(t);
    solid.InvalidateCache();
    heightCache = -1.0;
    ClearSectionCache();
}

void CStlPart::CenterOnAxis()
{
    ApplyToSolid(StlStandOnAxisTransform(solid.GetExtents()));
}

void CStlPart::SetAxisFromX()
{
    ApplyToSolid(StlAxisTurnTransform(StlAxisTurn::XOntoZ));
    // The turn changes which extents are the footprint and which the height, so centring has to
    // come second and measure the turned solid.
    CenterOnAxis();
}

void CStlPart::SetAxisFromY()
{
    ApplyToSolid(StlAxisTurnTransform(StlAxisTurn::YOntoZ));
    CenterOnAxis();
}

void CStlPart::InvertAxis()
{
    ApplyToSolid(StlAxisTurnTransform(StlAxisTurn::UpsideDown));
    CenterOnAxis();
}

void CStlPart::TransformSolid(CTransform3D t)
{
    // The transform is applied as given, with no centring afterwards, unlike the axis turns.
    ApplyToSolid(t);
}

void CStlPart::MoveAxisTo(double dx, double dy)
{
    const C3DBox box = solid.GetExtents();
    CTransform3D t;
    // dx and dy are shifts of the solid, not the new axis position. The Z shift brings the lowest
    // point to 0: with minZ = -3 the solid rises by 3.
    t.Translate(dx, dy, -box.minZ, 0);
    ApplyToSolid(t);
}

bool CStlPart::CenterOnBottomSection()
{
    // Measured from the solid's lowest point: a bottom cut-out offset of 0.2 gives a cut at 0.5,
    // an offset of 2 a cut at 2.
    const double h = std::max(cutoutOffset[0], kBottomSectionMinHeight);
    C3DPolylineList polylines;
    CMeshPlaneSection cut;
    const double minZ = solid.GetExtents().minZ;
    if (!cut.SectionToPolylines(solid, C3DPoint(0.0, 0.0, minZ + h), polylines, true, SectionChaining::General) ||
        polylines.GetSize() == 0)
        return false;
    // The largest outline has to come first, as only entry 0 is used for the centroid.
    polylines.SortByArea(false);
    const C3DPoint c = polylines[0]->GetCentroidXY();
    // Moving the solid by the negated centroid brings that centroid to X = Y = 0.
    MoveAxisTo(-c.x, -c.y);
    return true;
}

// The caller's solid is touched only at the final swap, so each early return leaves it as it was.
// Failures to read and a wrong solid count show a message; a mesh with open, flipped or overused
// edges is put to the user as a question.
bool ImportSingleStlSolid(const std::filesystem::path& path, bool verify, CStlSolid& solid)
{
    CStlFile file;
    if (!file.Read(path)) {
        GetReporter().ShowMessage(IDS_STL_PART_READ_FAILED,
                                  FormatText(StlPartText(IDS_STL_PART_READ_FAILED), {path.string()}),
                                  MessageType::Error);
        return false;
    }
    // A file that was read but holds no solid is refused here too, with a count of 0 in the
    // message.
    if (file.solids.GetSize() != 1) {
        GetReporter().ShowMessage(IDS_STL_PART_SURFACES,
                                  FormatText(StlPartText(IDS_STL_PART_SURFACES),
                                             {path.string(), static_cast<long long>(file.solids.GetSize())}),
                                  MessageType::Error);
        return false;
    }
    CStlSolid& loaded = *file.solids[0];
    loaded.Reset();
    if (verify) {
        const CStlEdgeStatistics s = loaded.GetStatistics();
        if ((s.open > 0 || s.flipped > 0 || s.overused > 0) &&
            !GetReporter().AskYesNo(IDS_STL_PART_MESH_ERRORS, StlPartText(IDS_STL_PART_MESH_ERRORS)))
            return false;
    }
    // Swapping avoids copying a large mesh. The previous triangles pass to the solid owned by file
    // and are released with it on return.
    std::swap(solid.triangles, loaded.triangles);
    solid.Reset();
    return true;
}

bool CStlPart::LoadStl(const std::filesystem::path& path, bool checkMesh)
{
    if (!ImportSingleStlSolid(path, checkMesh, solid))
        return false;
    ClearSectionCache();
    CenterOnAxis();
    // CenterOnAxis has just marked the height as unmeasured, so it is stored again from the placed
    // solid.
    heightCache = solid.GetExtents().SizeZ();
    return true;
}

// --- horizontal sections -------------------------------------------------------------------------

const CMeshHeightIndex& CStlPart::SectionIndex()
{
    const auto triangles = solid.triangles.Triangles();
    // The index is rebuilt when it refers to another solid object, or when the triangle block's
    // address or size has changed. Coordinates edited in place change none of these, so such an
    // edit must empty the cache through ClearSectionCache.
    if (!m_sectionIndex || &m_sectionIndex->Solid() != &solid || m_indexedTriangles != triangles.data() ||
        m_indexedCount != triangles.size()) {
        m_sectionIndex = std::make_unique<CMeshHeightIndex>(solid);
        m_indexedTriangles = triangles.data();
        m_indexedCount = triangles.size();
    }
    return *m_sectionIndex;
}

bool CStlPart::TakeCachedSection(std::vector<StlSectionCurve>& out, double z, bool close) const
{
    bool found = false;
    for (const StlSectionCurve& cached : m_sectionCache) {
        // Both bounds are exclusive: for z = 10 a contour cut at 9.995 matches, one at 9.99 does
        // not. The copies handed out keep the height they were really cut at, not the one asked
        // for.
        if (cached.z > z - kSectionCacheGap && cached.z < z + kSectionCacheGap) {
            out.push_back(cached);
            // Only the copy in out is closed. The cached contour stays without the repeated
            // vertex, so later callers can ask for either form.
            if (close && out.back().closed)
                CloseContour(out.back().points);
            found = true;
        }
    }
    return found;
}

bool CStlPart::GetSectionContours(std::vector<StlSectionCurve>& out, double z, bool close, bool dropNested)
{
    if (TakeCachedSection(out, z, close))
        return true;
    C3DPolylineList polylines;
    CMeshPlaneSection cut(&SectionIndex());
    // Counted before the cut is tried, so a failed cut counts as well.
    ++m_sectionCuts;
    if (!cut.SectionToPolylines(solid, C3DPoint(0.0, 0.0, z), polylines, false, SectionChaining::General))
        return false;
    // out may already hold contours of other heights. Nesting, caching and closing below apply
    // only from this position on.
    const std::size_t first = out.size();
    for (const auto& polyline : polylines) {
        StlSectionCurve curve;
        curve.z = z;
        for (const auto& p : *polyline)
            curve.points.AddPoint(p->x, p->y);
        curve.closed = IsContourClosed(curve.points);
        // Here slivers go before the nesting check, the reverse of GetSectionRegions, so a sliver
        // cannot drop anything lying inside it.
        if (std::abs(ContourSignedArea(curve.points)) < kMinSectionArea)
            continue;
        out.push_back(std::move(curve));
    }
    if (dropNested)
        RemoveNestedContours(out, first);
    for (std::size_t i = first; i < out.size(); ++i) {
        // Cached before closing, because TakeCachedSection closes its own copies and would
        // otherwise repeat the first vertex twice. A height that yields no contour stores nothing
        // and is cut again next time.
        m_sectionCache.push_back(out[i]);
        if (close && out[i].closed)
            CloseContour(out[i].points);
    }
    return true;
}

bool CStlPart::GetSectionRegions(std::vector<StlSectionCurve>& out, double z, bool close, bool dropNested)
{
    if (TakeCachedSection(out, z, close))
        return true;
    CQVKCurves curves;
    CMeshPlaneSection cut(&SectionIndex());
    ++m_sectionCuts;
    if (!cut.SectionToCurves(solid, C3DPoint(0.0, 0.0, z), curves, nullptr))
        return false;
    const std::size_t first = out.size();
    for (int i = 0; i < curves.GetSize(); ++i) {
        StlSectionCurve curve;
        curve.z = z;
        curves.GetAt(i)->GetVertices(curve.points);
        curve.closed = IsContourClosed(curve.points);
        out.push_back(std::move(curve));
    }
    if (dropNested)
        RemoveNestedContours(out, first);
    // Slivers are dropped only now, so that one can still drop what lies in it.
    out.erase(std::remove_if(
                  out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                  [](const StlSectionCurve& c) { return std::abs(ContourSignedArea(c.points)) < kMinSectionArea; }),
              out.end());
    for (std::size_t i = first; i < out.size(); ++i) {
        m_sectionCache.push_back(out[i]);
        if (close && out[i].closed)
            CloseContour(out[i].points);
    }
    return true;
}

// Nested contours are kept, so the outlines of holes count too. A failed cut leaves both counts at
// 0, just like a plane that misses the solid.
void CStlPart::CountSectionContours(double z, int& count, int& closed)
{
    count = 0;
    closed = 0;
    std::vector<StlSectionCurve> scratch;
    if (!GetSectionContours(scratch, z, false, false))
        return;
    count = static_cast<int>(scratch.size());
    closed = static_cast<int>(std::count_if(scratch.begin(), scratch.end(), [](const auto& c) { return c.closed; }));
}

StlQualityResult CStlPart::TestStlQuality(const std::string& partName, CancellationToken* stop)
{
    StlQualityResult result;
    const C3DBox box = solid.GetExtents();
    // The factor is 1/21, which keeps all twenty planes strictly inside the solid: a height of 210
    // gives cuts at 10, 20, ... 200 above the bottom and none in the end faces.
    const double step = box.SizeZ() * kQualityStepFactor;
    {
        // The enclosing block ends the progress object's scope before a verdict message is shown.
        ProgressRequest request;
        request.kind = ProgressKind::Working;
        request.caption = StlPartText(IDS_STL_PART_TESTING);
        request.text = FormatText(StlPartText(IDS_STL_PART_TEST_PART), {partName});
        request.stop = stop;
        const auto progress = OpenProgress(request);
        progress->SetProgress(0, kQualityHeights);
        for (int i = 1; i <= kQualityHeights; ++i) {
            // Checked before each cut, so heightsTested counts only finished heights. A stop
            // requested during the last height comes too late and the verdict is still given.
            if (stop != nullptr && stop->IsCancelled())
                break;
            int count = 0, closed = 0;
            CountSectionContours(box.minZ + i * step, count, closed);
            result.contours += count;
            result.closed += closed;
            result.heightsTested = i;
            progress->SetProgress(i, kQualityHeights);
            progress->Pump();
        }
    }
    if (result.heightsTested < kQualityHeights) {
        // A partial count would judge the mesh on heights the user never let it reach.
        result.verdict = StlQualityVerdict::Cancelled;
        GetReporter().ShowMessage(
            0,
            FormatText("Stl test stopped after %i of %i heights: no verdict.",
                       {static_cast<long long>(result.heightsTested), static_cast<long long>(kQualityHeights)}),
            MessageType::Information);
        return result;
    }
    // This also keeps the percentage below from dividing by zero.
    if (result.contours == 0) {
        result.verdict = StlQualityVerdict::NoContours;
        GetReporter().ShowMessage(0, "Stl not tested: no test height cuts the solid, so no contour could be judged.",
                                  MessageType::Warning);
        return result;
    }
    // Truncation never rounds a defective mesh up to 100: 199 closed of 200 is 99.5 and shows as
    // 99. The verdict compares the counts themselves, not this figure.
    result.qualityPercent = static_cast<int>(static_cast<double>(result.closed) / result.contours * 100.0);
    if (result.closed == result.contours) {
        result.verdict = StlQualityVerdict::Good;
        GetReporter().ShowMessage(IDS_STL_PART_GOOD, StlPartText(IDS_STL_PART_GOOD), MessageType::Information);
    } else {
        result.verdict = StlQualityVerdict::Bad;
        GetReporter().ShowMessage(
            IDS_STL_PART_BAD,
            FormatText(StlPartText(IDS_STL_PART_BAD), {static_cast<long long>(result.qualityPercent)}),
            MessageType::Error);
    }
    return result;
}

int CStlPart::GetMeshSliceCount()
{
    const double h = GetHeight();
    // Written as a negation so that a NaN height is refused along with zero and negative ones,
    // before the division.
    if (!(h > 0.0))
        return 0;
    const double usable = h - cutoutOffset[0] - cutoutOffset[1];
    // The slices are spread over the height left between the cut-out offsets. A height of 100 with
    // offsets of 5 and 5 gives 90 x 800 / 100 = 720, or 240 with twisted rotations.
    int n = static_cast<int>(usable * kMeshSlicesPerHeight / h);
    if (rotations.twisted != 0)
        n /= 3;
    return n;
}

// --- sections of the rotation choice -------------------------------------------------------------

double CStlPart::GetPreviewRadius()
{
    const C3DBox box = solid.GetExtents();
    return kPreviewRadiusFactor * (box.SizeX() + box.SizeY());
}

bool CStlPart::MakeSections(CSlicesStlArray& sections, int n)
{
    n = std::max(n, 3);
    const double h = GetHeight();
    // n sections have n - 1 gaps. A height of 100 with n = 5 gives a step of 25 and cuts at 100,
    // 75, 50, 25 and 0, which become 99 and 1 at the ends. The heights count from z = 0, so the
    // solid must already stand there.
    const double step = h / (n - 1);
    sections.RemoveAll();
    for (double z = h;; z -= step) {
        CSliceStl* s = sections.AddNew();
        s->step = step;
        s->height = z;
        // Tested after the section is added, so the first height below the floor is still
        // included. Rounding errors in the repeated subtraction therefore cannot add an extra
        // section below the bottom. A step smaller than the floor ends the series before it
        // reaches 0.
        if (z < kSectionSeriesFloor)
            break;
    }
    // A very low solid ends up here: height 0.15 with n = 3 gives only 0.15 and 0.075.
    if (sections.GetSize() < 3)
        return false;
    // A plane exactly at the top or bottom could coincide with a flat end face, where the section
    // is not clearly defined.
    sections[0].height -= kSectionEndInset;
    sections[sections.GetSize() - 1].height += kSectionEndInset;

    ProgressRequest request;
    request.kind = ProgressKind::WorkingBar;
    request.text = StlPartText(IDS_STL_PART_XY_SECTIONS);
    const auto progress = OpenProgress(request);
    progress->SetProgress(0, sections.GetSize());
    sections.totalSectionArea = 0.0;
    for (int i = 0; i < sections.GetSize(); ++i) {
        // A section that cannot be cut keeps its area of 0 and stays in the series; it does not
        // make the whole series fail.
        if (ComputeSectionRegions(sections[i], false)) {
            sections.totalSectionArea += sections[i].sectionArea;
            progress->SetProgress(i + 1, sections.GetSize());
        }
    }
    return true;
}

bool CStlPart::ComputeSectionRegions(CSliceStl& s, bool useCutPath)
{
    // Cleared before the cut, so a failed section does not keep results from an earlier call.
    s.mergedRegion.RemoveAll();
    s.regionCopies.clear();
    s.sectionArea = 0.0;
    if (!s.Compute(solid, 0.0, &SectionIndex()))
        return false;
    StlContour all;
    for (const StlContour& r : s.regions)
        for (const auto& p : r)
            all.AddCopy(*p);
    // The hull runs around the vertices of all regions together and so bridges the gaps between
    // them. Two 10 x 10 squares standing 30 apart give a merged hull of 50 x 10 = 500, while
    // sectionArea below adds up to 200.
    s.mergedRegion = ContourConvexHull(all);
    for (const StlContour& r : s.regions) {
        // Hulls are taken region by region, so a notch in an outline counts as filled in the
        // section area.
        s.regionCopies.push_back(ContourConvexHull(r));
        // Several separate regions of one height all count.
        s.sectionArea += std::abs(ContourSignedArea(s.regionCopies.back()));
    }
    // Comes last because it works on the region copies made above. Its result does not change the
    // return value, so true here means that the section was cut, not that its cut region could be
    // traced.
    EvaluateSection(s, false, useCutPath);
    return true;
}
