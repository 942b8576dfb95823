/*
 * Makes a solid from a tapered part file. ReadTaperedContours loads the part into a temporary
 * project, prepares its wire paths and returns pairs of left and right rings, outline first.
 * Generate builds a solid from these pairs, turns it onto the height axis and shifts it to the
 * wanted position; if a step fails, the solid list ends up as it was. Stored and TakeBack carry
 * the settings of a generation out of the tool and back in.
 */
#include "meshtools/tools/CStlSolidFromP3d.h"

#include "mesh/CStlSolid.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/StlToolTexts.h"

#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/CTaperedPath.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>

namespace fs = std::filesystem;

namespace {

constexpr int IDS_CANNOT_OPEN_FILE = 63908;
constexpr int IDS_P3D_FILTER = 64741;
// Two ring points closer than this (in sum) are one.
constexpr double kSamePoint = 1e-7;

// Falls back on the built-in English text when the string table gives an empty one.
std::string TextOr(int id, const char* builtIn)
{
    const std::string text = GetStringText(id);
    return text.empty() ? builtIn : text;
}

// Shoelace sum, positive for a counterclockwise ring. The last point must repeat the first, since
// the loop doesn't wrap around. The square (0,0), (1,0), (1,1), (0,1), (0,0) sums to 2 and gives
// an area of 1.
double SignedArea(const std::vector<C3DPoint>& ring)
{
    double twice = 0.0;
    // Written as i + 1 < size because size - 1 would wrap around for an empty ring.
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        twice += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return twice / 2.0;
}

// Lifts the points to height z and closes the ring: three distinct corners give four points, while
// a list that already ends where it starts stays as it is. The extra place reserved is for the
// closing point.
std::vector<C3DPoint> Ring(const CPointList& points, double z)
{
    std::vector<C3DPoint> ring;
    ring.reserve(static_cast<std::size_t>(points.GetSize()) + 1);
    for (int i = 0; i < points.GetSize(); ++i)
        ring.emplace_back(points.GetAt(i)->x, points.GetAt(i)->y, z);
    if (ring.size() > 1) {
        const C3DPoint& a = ring.front();
        const C3DPoint& b = ring.back();
        if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) > kSamePoint)
            ring.push_back(a);
    }
    return ring;
}

}  // namespace

TaperedContours ReadTaperedContours(const fs::path& path, double step)
{
    TaperedContours result;
    CParts3D project;
    CTaperedPart* part = project.AddNewPart();
    if (!part->ReadFile(path)) {
        GetReporter().ShowMessage(IDS_CANNOT_OPEN_FILE,
                                  TextOr(IDS_CANNOT_OPEN_FILE, "Impossible to open file ") + " '" + path.string() + "'",
                                  MessageType::Error);
        return result;
    }
    // From here on each early return means that the part was read but its faces could not be
    // paired.
    result.status = TaperedContoursStatus::Unpaired;
    part->m_sourcePath = path.string();
    // Comes before the paths are prepared, because step is in millimetres, and before m_width is
    // used as the height of the right face.
    part->ConvertToMillimetres();
    // The wire's own path: no kerf, no wire diameter.
    project.m_kerf.type = static_cast<int32_t>(TaperedKerfType::LongerShorter);
    project.m_kerf.longer = 0.0;
    project.m_kerf.shorter = 0.0;
    project.m_kerf.wire = 0.0;
    project.m_pathStep = step;
    if (!project.PrepareWorkingSides())
        return result;
    CTaperedPath paired;
    if (!project.AddWorkingSides(paired, *part) || !paired.PairRegions(step))
        return result;
    CCutRegionArray& left = paired.GetSideRegions(0);
    CCutRegionArray& right = paired.GetSideRegions(1);
    if (left.GetSize() == 0 || left.GetSize() != right.GetSize())
        return result;
    std::vector<StlContourPair>& contours = result.contours;
    for (int k = 0; k < left.GetSize(); ++k) {
        StlContourPair pair{Ring(left.GetAt(k)->points, 0.0), Ring(right.GetAt(k)->points, part->m_width)};
        // The outline runs clockwise seen from +z and the islands the other
        // way, so that both faces and the walls turn outward.
        const bool outline = k == 0;
        // Reverses an outline with positive area and an island without one: an outline of +100 is
        // turned round, and so is an island of -20. Only the left ring is measured, but both are
        // reversed so that the two sides keep running the same way.
        if ((SignedArea(pair.left) > 0) == outline) {
            std::reverse(pair.left.begin(), pair.left.end());
            std::reverse(pair.right.begin(), pair.right.end());
        }
        contours.push_back(std::move(pair));
    }
    result.status = TaperedContoursStatus::Read;
    return result;
}

bool CStlSolidFromP3d::Browse()
{
    const std::string chosen =
        GetReporter().ChooseFileToOpen("*.p3d", TextOr(IDS_P3D_FILTER, "Part3D file (*.p3d)|*.p3d||"));
    // An empty choice leaves the path and name as they were.
    if (chosen.empty())
        return false;
    SetPath(chosen);
    return true;
}

// Replaces a name typed earlier too: "wing.p3d" names the solid "wing".
void CStlSolidFromP3d::SetPath(const fs::path& part)
{
    path = part.string();
    name = part.stem().string();
}

void CStlSolidFromP3d::Clamp()
{
    // A lower limit only: 0.1 becomes 0.5, and 20 stays.
    interpolation = std::max(interpolation, kMinInterpolation);
}

bool CStlSolidFromP3d::Generate(CStlFile& file)
{
    // Taken before the solid is added, so that a failed build can erase it again by this index.
    const std::size_t before = file.solids.size();
    TaperedContours read = ReadTaperedContours(path, interpolation);
    if (read.status != TaperedContoursStatus::Read) {
        // An unreadable part was reported already; faces that cannot be paired are said here.
        if (read.status == TaperedContoursStatus::Unpaired)
            stl_tools::Show(stl_tools::IDS_STL_GENERATION_FAILED, {}, MessageType::Error);
        return false;
    }
    CStlSolid* solid = file.solids.AddNewSolid();
    if (!BuildTaperedSolid(*solid, std::move(read.contours), reduce, CStlSettings().tolerance)) {
        file.solids.erase(file.solids.begin() + static_cast<std::ptrdiff_t>(before));
        stl_tools::Show(stl_tools::IDS_STL_GENERATION_FAILED, {}, MessageType::Error);
        return false;
    }
    solid->Transform(HeightAxisTurn(heightAxis));
    // The turn changes which corner is lowest, so the extents are reset before the box is taken
    // from the solid.
    solid->triangles.extents.Reset();
    solid->Reset();
    const C3DBox box = solid->GetExtents();
    CTransform3D place;
    // Moves the lowest corner onto the position: with minX at -3 and a wanted x of 10 the shift is
    // 13.
    place.Translate(position[0] - box.minX, position[1] - box.minY, position[2] - box.minZ, 0);
    solid->Transform(place);
    solid->triangles.extents.Reset();
    solid->Reset();
    solid->name = name;
    file.name = path;
    return true;
}

StlP3dGeneration CStlSolidFromP3d::Stored() const
{
    return {true, path, name, position, heightAxis, interpolation};
}

// Settings of a generation that made nothing are ignored. The reduce switch isn't part of the
// stored settings and keeps its present value.
void CStlSolidFromP3d::TakeBack(const StlP3dGeneration& g, CStlFile& /*file*/)
{
    if (!g.made)
        return;
    path = g.path;
    name = g.name;
    position = g.position;
    heightAxis = g.heightAxis;
    interpolation = g.interpolation;
}
