/*
 * Makes a swept solid from the tool's section and radii, and works out the lines of the section
 * view. Creating or applying an entry runs Clamp, the HasSection test, Generate and then Stored,
 * in the order set by the list base class; selecting an entry hands its record to TakeBack. The
 * section is copied whenever it passes between tool, record and view, so moving or replacing one
 * leaves the others as they were.
 */
#include "mesh/tools/CStlRotationSolid.h"

#include "mesh/RegularSolids.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/StlToolTexts.h"

#include "core/model/entities/CCurve.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>

namespace {

// The static inside the function is built at the first call, so the port can be filled at any
// moment of start-up; until then it is empty and ChooseSection returns false.
StlSectionChooser& Chooser()
{
    static StlSectionChooser chooser;
    return chooser;
}

std::unique_ptr<CCurve> CopyOf(const CCurve& curve)
{
    auto copy = std::make_unique<CCurve>();
    copy->Copy(curve);
    return copy;
}

}  // namespace

void SetStlSectionChooser(StlSectionChooser chooser)
{
    Chooser() = std::move(chooser);
}

StlSectionView::StlSectionView() = default;
StlSectionView::~StlSectionView() = default;
StlSectionView::StlSectionView(StlSectionView&&) noexcept = default;
StlSectionView& StlSectionView::operator=(StlSectionView&&) noexcept = default;

CStlRotationSolid::CStlRotationSolid() : section(std::make_unique<CCurve>()) {}
CStlRotationSolid::~CStlRotationSolid() = default;

bool CStlRotationSolid::HasSection() const
{
    return section->GetKind() == CurveKind::Polyline;
}

bool CStlRotationSolid::ChooseSection()
{
    if (!Chooser())
        return false;
    // The chooser fills a local curve, so a cancelled choice keeps the earlier section.
    CCurve chosen;
    if (!Chooser()(kSelectSectionTitle, type == StlRotationType::Toroidal, chosen))
        return false;
    section = CopyOf(chosen);
    return true;
}

void CStlRotationSolid::SetType(StlRotationType chosen)
{
    type = chosen;
    section = std::make_unique<CCurve>();
}

void CStlRotationSolid::Clamp()
{
    if (circular)
        radii.fill(radii[0]);
    for (double& r : radii)
        r = std::max(r, kMinRadius);
}

void CStlRotationSolid::SetMinimalRadius()
{
    Clamp();
    const CRect2D box = section->GetExtents();
    const double width = box.right - box.left;
    // A section 30 wide gets radius 30.01. A cylindric one with an end on its left edge gets
    // exactly 30, which puts that end on the axis. A failed end point query counts as on the axis.
    double radius = width + kAxisClearance;
    if (type == StlRotationType::Cylindric) {
        CPoint2D start, end;
        const bool offAxis = section->GetEndPoint(0, start) && section->GetEndPoint(1, end) &&
                             start.x - box.left > kOffAxis && end.x - box.left > kOffAxis;
        if (!offAxis)
            radius = width;
    }
    radii.fill(radius);
}

StlSectionView CStlRotationSolid::SectionView() const
{
    StlSectionView view;
    if (!HasSection())
        return view;
    view.section = CopyOf(*section);
    const CRect2D box = view.section->GetExtents();
    // With x from 10 to 40, y from 5 to 25 and radius 50, the curve moves by +10 and -5. The end
    // points are read after this move, while box keeps the old extents and serves only for the
    // height.
    view.section->MoveCurve(std::max(radii[0], kMinRadius) - box.right, -box.bottom);
    if (type == StlRotationType::Cylindric) {
        CPoint2D start, end;
        if (view.section->GetEndPoint(0, start) && view.section->GetEndPoint(1, end)) {
            view.closing.push_back({CPoint2D(0, start.y, 1), CPoint2D(start.x, start.y, 1)});
            view.closing.push_back({CPoint2D(0, end.y, 1), CPoint2D(end.x, end.y, 1)});
        }
    }
    const double h = box.top - box.bottom;
    view.axis = {CPoint2D(0, h + h / 10, 1), CPoint2D(0, -h / 10, 1)};
    return view;
}

bool CStlRotationSolid::Generate(CStlFile& file)
{
    const double tolerance = CStlSettings().tolerance;
    const RotationRadii r{radii[0], radii[1], radii[2], radii[3]};
    const std::size_t before = file.solids.size();
    bool done = false;
    if (type == StlRotationType::Cylindric)
        done = AddCylindricRotationSolid(file.solids, 0, 0, 0, r, *section, tolerance, edges);
    else if (type == StlRotationType::Toroidal)
        done = AddToroidalRotationSolid(file.solids, 0, 0, 0, r, *section, tolerance, edges);
    // A sweep that reports success but appends nothing also counts as failed.
    if (!done || file.solids.size() <= before) {
        stl_tools::Show(stl_tools::IDS_STL_GENERATION_FAILED, {}, MessageType::Error);
        return false;
    }
    // During Apply the old solid still stands in front, so the new one is the last.
    CStlSolid& solid = *file.solids.back();
    CTransform3D place = HeightAxisTurn(heightAxis);
    place.Translate(position[0], position[1], position[2], 0);
    solid.Transform(place);
    solid.triangles.extents.Reset();
    solid.Reset();
    file.name = FormatText("%s.stl", {name});
    solid.name = name;
    return true;
}

StlRotationGeneration CStlRotationSolid::Stored() const
{
    // The values follow the field order of StlRotationGeneration.
    return {true, name, position, heightAxis, std::shared_ptr<CCurve>(CopyOf(*section)), type, circular, radii, edges};
}

void CStlRotationSolid::TakeBack(const StlRotationGeneration& g, CStlFile& /*file*/)
{
    if (!g.made)
        return;
    name = g.name;
    position = g.position;
    heightAxis = g.heightAxis;
    section = CopyOf(*g.section);
    type = g.type;
    circular = g.circular;
    radii = g.radii;
    edges = g.edges;
}
