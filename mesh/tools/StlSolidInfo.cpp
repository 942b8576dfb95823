/*
 * Gathers the box, area, volume and edge counts of one solid and formats them as texts for
 * display. The solid delivers millimetre figures; the unit object formats the lengths, while area
 * and volume are converted here. The edge counts also decide the verdict, its text and its colour.
 */
#include "mesh/tools/StlSolidInfo.h"

#include "mesh/CStlSolid.h"
#include "mesh/tools/StlToolTexts.h"

#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"

namespace {

std::string Count(int32_t n)
{
    return FormatText("%i", {static_cast<long long>(n)});
}

}  // namespace

StlSolidInfo ComputeSolidInfo(CStlSolid& solid, const CUnitOfMeasure& unit)
{
    // Holds the wait cursor until the function returns, as the figures may take a while on a large
    // solid.
    WaitCursorScope wait;
    StlSolidInfo info;
    const C3DBox box = solid.GetExtents();
    // The order must match the one promised for StlSolidInfo::box, since the loop copies by index.
    const double values[9] = {box.minX,    box.maxX, box.SizeX(), box.minY,   box.maxY,
                              box.SizeY(), box.minZ, box.maxZ,    box.SizeZ()};
    for (std::size_t i = 0; i < info.box.size(); ++i)
        info.box[i] = unit.FormatWithUnit(values[i], 2, 3);

    const double volume = solid.GetVolume(true);
    const double area = solid.GetArea();
    if (unit.IsInch()) {
        // The factor turns square millimetres into square inches: 645.16 gives "1.0000 sq. in.".
        info.area = FormatText("%.4f sq. in.", {area * kSquareInchesPerMM2});
        info.volume = FormatText("%.6f cu. in.", {volume * kCubicInchesPerMM3});
    } else {
        info.area = FormatText("%.2f mmq", {area});
        info.volume = FormatText("%.2f mmc", {volume});
    }
    const CStlEdgeStatistics edges = solid.GetStatistics();
    info.triangles = Count(static_cast<int32_t>(solid.triangles.size()));
    info.points = Count(solid.GetPointCount());
    info.edges = Count(edges.edges);
    info.inverted = Count(edges.flipped);
    info.unmatched = Count(edges.open);
    info.multiple = Count(edges.overused);
    if (edges.open != 0 || edges.flipped != 0 || edges.overused != 0) {
        info.verdict = StlVerdict::Bad;
        info.verdictText = stl_tools::Text(stl_tools::IDS_STL_BAD_GEOMETRY);
        info.verdictColour = {255, 0, 0};
    } else {
        // The verdict itself is not set here because the struct starts as Good.
        info.verdictText = stl_tools::Text(stl_tools::IDS_STL_GOOD_GEOMETRY);
        info.verdictColour = {0, 192, 0};
    }
    return info;
}
