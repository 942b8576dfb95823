/*
 * Holds a 3D scene's state between its objects and the code that draws them: it measures the
 * objects, derives centre, grids, axes and picture height, and hands out draw items pass by pass.
 * UpdateCenter turns extents into displayExtents, which the fitting, the grids and the axis length
 * read, so it has to run first for them to follow changed bounds. Settings are loaded on
 * construction and stored on destruction. Visibility goes out through FillObjectTree and comes
 * back through ApplyObjectTree, which share one number code for kind and index.
 */
#include "mesh/CDati3DView.h"

#include "core/model/base/ProgramVariant.h"

#include "core/settings/IniFilePath.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

constexpr const char* kStepKeys[3] = {"xGridStep", "yGridStep", "zGridStep"};
constexpr const char* kOffsetKeys[3] = {"xGridOffset", "yGridOffset", "zGridOffset"};
constexpr const char* kColorKeys[3] = {"xyRGBGrid", "xzRGBGrid", "yzRGBGrid"};
// Grid lines run this share of a step beyond the snapped bounds.
constexpr double kGridLineReach = 0.1;
// Snapping rounds a bound outward once it is this share of a step past a line.
constexpr double kSnapRound = 0.95;
// Below this largest size there is nothing to fit.
constexpr double kFitSize = 1e-7;

// The unscaled axes: the three axes, then two barbs at each tip.
constexpr float kAxes[18][3] = {
    {0, 0, 0},    {0.5f, 0, 0},       {0, 0, 0},    {0, 0.5f, 0},       {0, 0, 0},    {0, 0, 0.5f},
    {0.5f, 0, 0}, {0.45f, -0.05f, 0}, {0.5f, 0, 0}, {0.45f, 0.05f, 0},  {0, 0.5f, 0}, {0.05f, 0.45f, 0},
    {0, 0.5f, 0}, {-0.05f, 0.45f, 0}, {0, 0, 0.5f}, {-0.05f, 0, 0.45f}, {0, 0, 0.5f}, {0.05f, 0, 0.45f},
};

// The first point replaces e outright, so bounds of an earlier scene or the 0 to 1000 default do
// not leak into the result; later points only stretch it. The caller starts with seen at false.
void Widen(C3DSceneExtents& e, bool& seen, double x, double y, double z)
{
    const float fx = static_cast<float>(x), fy = static_cast<float>(y), fz = static_cast<float>(z);
    if (!seen) {
        e = {fx, fx, fy, fy, fz, fz};
        seen = true;
        return;
    }
    e.minX = std::min(e.minX, fx), e.maxX = std::max(e.maxX, fx);
    e.minY = std::min(e.minY, fy), e.maxY = std::max(e.maxY, fy);
    e.minZ = std::min(e.minZ, fz), e.maxZ = std::max(e.maxZ, fz);
}

// The finite test also turns away infinity, which would pass the sign test and make SnapToGrid
// multiply zero by infinity, giving NaN bounds.
bool UsableStep(double step)
{
    return std::isfinite(step) && step > 0.0;
}

}  // namespace

float C3DSceneExtents::LargestSize() const
{
    return std::max({SizeX(), SizeY(), SizeZ()});
}

CDati3DView::CDati3DView() : CDati3DView(IniFilePath()) {}

CDati3DView::CDati3DView(const IniFilePath& store) : m_store(std::make_unique<IniFilePath>(store))
{
    for (auto& g : m_grids)
        g = std::make_unique<C3DPolylineObject>();
    ReadSettings(*m_store);
    ResetDeviceState();
}

// Defined here because the header only forward-declares IniFilePath, and unique_ptr needs the
// complete type to delete it. Members outlive the destructor body, so m_store still serves the
// write.
CDati3DView::~CDati3DView()
{
    WriteSettings(*m_store);
}

void CDati3DView::KeepUsableSteps()
{
    // A step of 0 or below would never reach the far grid line.
    for (double& step : gridStep)
        if (!UsableStep(step))
            step = kDefaultGridStep;
}

void CDati3DView::ReadSettings(const IniFilePath& store)
{
    mirror = store.IniReadInt(kSection, "DRAW_ALSO_X_MIRROR", 0);
    showGridXY = store.IniReadInt(kSection, "SHOW_XY_GRID", 1);
    showGridXZ = store.IniReadInt(kSection, "SHOW_XZ_GRID", 1);
    showGridYZ = store.IniReadInt(kSection, "SHOW_YZ_GRID", 1);
    linkPicturesToGrid = store.IniReadInt(kSection, "LINK_WINGPLAN_TO_XY_GRID", 0);
    zGridUnderParts = store.IniReadInt(kSection, "SET_Z_GRID_OFFSET_UNDER_PARTS", 0);
    for (std::size_t i = 0; i < 3; ++i) {
        gridStep[i] = store.IniReadDouble(kSection, kStepKeys[i], kDefaultGridStep);
        gridOffset[i] = store.IniReadDouble(kSection, kOffsetKeys[i], 0.0);
        gridColor[i] =
            static_cast<uint32_t>(store.IniReadInt(kSection, kColorKeys[i], static_cast<int32_t>(kDefaultGridColor)));
    }
    KeepUsableSteps();
}

void CDati3DView::WriteSettings(const IniFilePath& store) const
{
    store.IniWriteInt(kSection, "DRAW_ALSO_X_MIRROR", mirror);
    store.IniWriteInt(kSection, "SHOW_XY_GRID", showGridXY);
    store.IniWriteInt(kSection, "SHOW_XZ_GRID", showGridXZ);
    store.IniWriteInt(kSection, "SHOW_YZ_GRID", showGridYZ);
    store.IniWriteInt(kSection, "LINK_WINGPLAN_TO_XY_GRID", linkPicturesToGrid);
    store.IniWriteInt(kSection, "SET_Z_GRID_OFFSET_UNDER_PARTS", zGridUnderParts);
    for (std::size_t i = 0; i < 3; ++i) {
        store.IniWriteDouble(kSection, kStepKeys[i], gridStep[i]);
        store.IniWriteDouble(kSection, kOffsetKeys[i], gridOffset[i]);
        store.IniWriteInt(kSection, kColorKeys[i], static_cast<int32_t>(gridColor[i]));
    }
}

void CDati3DView::ComputeExtents()
{
    maxPass = 0;
    bool seen = false;
    C3DSceneExtents e = extents;
    for (int32_t g = 0; g < groups.GetSize(); ++g) {
        C3DObjectGroup& group = *groups.GetAt(g);
        for (const auto& s : group.surfaces) {
            maxPass = std::max(maxPass, s->pass);
            for (const auto& t : s->triangles)
                for (const C3DPoint& v : t->vertices)
                    Widen(e, seen, v.x, v.y, v.z);
        }
        for (int32_t i = 0; i < group.polylines.GetSize(); ++i) {
            const C3DPolylineObject& o = *group.polylines.GetAt(i);
            maxPass = std::max(maxPass, o.renderPass);
            for (const auto& p : o.points)
                Widen(e, seen, p->x, p->y, p->z);
        }
        for (const auto& m : group.meshes) {
            maxPass = std::max(maxPass, m->pass);
            m->ValidateSource();
            for (const auto& t : m->Triangles()) {
                Widen(e, seen, t->MinX(), t->MinY(), t->MinZ());
                Widen(e, seen, t->MaxX(), t->MaxY(), t->MaxZ());
            }
        }
    }
    if (IsTessaroTools()) {
        // No grids to move and no centring shift: an empty scene spans 0 to 1000.
        extents = seen ? e : C3DSceneExtents{};
        center = {(extents.minX + extents.maxX) / 2, (extents.minY + extents.maxY) / 2,
                  (extents.minZ + extents.maxZ) / 2};
        return;
    }
    // With nothing measured the previous extents stay, whereas the TessaroTools branch falls back
    // to the defaults.
    if (seen)
        extents = e;
    UpdateCenter(true);
    // Has to follow UpdateCenter, which refreshes displayExtents and may itself set this offset;
    // the picture height then reads the final offset. With both switches on and a lowest Z of 10,
    // the grid lies at 10 and the pictures at 9.
    if (zGridUnderParts)
        gridOffset[2] = displayExtents.minZ;
    if (linkPicturesToGrid)
        SetPicturesZ(gridOffset[2] - 1.0);
}

void CDati3DView::SetExtents(double minX, double maxX, double minY, double maxY, double minZ, double maxZ)
{
    extents = {static_cast<float>(minX), static_cast<float>(maxX), static_cast<float>(minY),
               static_cast<float>(maxY), static_cast<float>(minZ), static_cast<float>(maxZ)};
    UpdateCenter(true);
    if (zGridUnderParts)
        gridOffset[2] = displayExtents.minZ;
}

// Picture sets in group 0 make this method overwrite gridOffset[2], so callers that want
// zGridUnderParts to win set the offset afterwards.
void CDati3DView::UpdateCenter(bool shift)
{
    displayExtents = extents;
    // The mirror image reaches to -maxX: X from 100 to 500 is shown as -500 to 500.
    if (mirror)
        displayExtents.minX = -extents.maxX;
    const C3DSceneExtents& d = displayExtents;
    float cx = (d.minX + d.maxX) / 2.0f;
    // X from 0 to 1000 has its middle at 500 and its shifted centre at 480.
    if (shift)
        cx -= static_cast<float>(kCenterShift) * (d.maxX - d.minX);
    center = {cx, (d.minY + d.maxY) / 2.0f, (d.minZ + d.maxZ) / 2.0f};
    if (groups.GetSize() > 0 && !groups.GetAt(0)->pictureSets.empty())
        gridOffset[2] = d.minZ - 2.0;
}

void CDati3DView::Refresh()
{
    FitOnce();
    RebuildGrids();
}

// Sets an identity fit and latches it, so repeated Refresh calls leave it alone until
// ResetDeviceState clears fitted. With no groups the flag stays false and the next call tries
// again.
void CDati3DView::FitOnce()
{
    if (fitted || displayExtents.LargestSize() < kFitSize)
        return;
    fitScale = {1.0, 1.0, 1.0};
    fitOffset = {0.0, 0.0, 0.0};
    fitted = groups.GetSize() > 0;
}

// Counts steps from the offset and cuts the fraction off toward zero after a push of kSnapRound,
// up for a positive bound and down otherwise. With step 50 and offset 0, 120 gives 2.4 + 0.95 =
// 3.35 and so 150; 102 gives 2.99 and stays at 100; -120 gives -3.35 and so -150. The step must
// not be zero, which RebuildGrids ensures through KeepUsableSteps.
double CDati3DView::SnapToGrid(double bound, double step, double offset)
{
    const double k = bound > 0.0 ? std::trunc((bound - offset) / step + kSnapRound)
                                 : std::trunc((bound - offset) / step - kSnapRound);
    return offset + k * step;
}

void CDati3DView::RebuildGrids()
{
    // Repeated here although ReadSettings does it too, because gridStep is a public field that can
    // change in between.
    KeepUsableSteps();
    for (auto& g : m_grids) {
        g->ResetDeviceData();
        g->lineStarts.RemoveAllPoints();
        g->lineEnds.RemoveAllPoints();
    }
    const C3DSceneExtents& d = displayExtents;
    // One margin serves all three axes, so a flat scene still gets upright grids with some height.
    // X and Y sizes of 1000 each give 200 on every side.
    const double margin = kGridMargin * ((d.maxY - d.minY) + (d.maxX - d.minX));
    const double mins[3] = {d.minX, d.minY, d.minZ};
    const double maxs[3] = {d.maxX, d.maxY, d.maxZ};
    double low[3], high[3];
    std::vector<double> lines[3];
    for (std::size_t a = 0; a < 3; ++a) {
        const double step = gridStep[a], offset = gridOffset[a];
        low[a] = mins[a] - margin;
        high[a] = maxs[a] + margin;
        // The lines are stepped out from the offset, so the range is stretched to hold it even
        // when it lies far from the objects.
        if (offset <= low[a])
            low[a] = offset;
        if (offset >= high[a])
            high[a] = offset;
        low[a] = SnapToGrid(low[a], step, offset);
        high[a] = SnapToGrid(high[a], step, offset);
        // Limits a tenth of a step past the ends keep rounding in the repeated additions from
        // dropping the last line. With step 50, offset 0 and ends -50 and 150, the loops store 0,
        // 50, 100, 150 and then -50.
        const double low2 = low[a] - kGridLineReach * step, high2 = high[a] + kGridLineReach * step;
        for (double t = offset; t < high2; t += step)
            lines[a].push_back(t);
        for (double t = offset - step; t > low2; t -= step)
            lines[a].push_back(t);
    }
    const double xOff = gridOffset[0], yOff = gridOffset[1], zOff = gridOffset[2];
    for (std::size_t p = 0; p < 3; ++p) {
        C3DPolylineObject& g = *m_grids[p];
        g.color = gridColor[p];
        g.coloredLines = 1;
        g.drawMirrored = mirror;
        g.UpdateMaterials();
    }
    const auto add = [](C3DPolylineObject& g, C3DPoint a, C3DPoint b) {
        g.lineStarts.AddPointCopy(a);
        g.lineEnds.AddPointCopy(b);
    };
    // Lines run between the snapped ends of the other axis, and each plane lies at the offset of
    // the axis it leaves out.
    C3DPolylineObject& xy = Grid(GridPlane::XY);
    for (double x : lines[0])
        add(xy, {x, low[1], zOff}, {x, high[1], zOff});
    for (double y : lines[1])
        add(xy, {low[0], y, zOff}, {high[0], y, zOff});
    C3DPolylineObject& xz = Grid(GridPlane::XZ);
    for (double x : lines[0])
        add(xz, {x, yOff, low[2]}, {x, yOff, high[2]});
    for (double z : lines[2])
        add(xz, {low[0], yOff, z}, {high[0], yOff, z});
    C3DPolylineObject& yz = Grid(GridPlane::YZ);
    for (double y : lines[1])
        add(yz, {xOff, y, low[2]}, {xOff, y, high[2]});
    for (double z : lines[2])
        add(yz, {xOff, low[1], z}, {xOff, high[1], z});
    for (auto& g : m_grids)
        g->FillLineVertices();
    // Pictures not linked to the grid go 1 below the lowest displayed Z instead.
    SetPicturesZ((linkPicturesToGrid ? gridOffset[2] : displayExtents.minZ) - 1.0);
}

bool CDati3DView::ShowsGrid(GridPlane plane) const
{
    switch (plane) {
    case GridPlane::XY: return showGridXY != 0;
    case GridPlane::XZ: return showGridXZ != 0;
    case GridPlane::YZ: return showGridYZ != 0;
    }
    return false;
}

// Sends the current alpha out again because SetAlpha is what passes the switch on to the groups.
// CollectPass reads the same flag for its order.
void CDati3DView::SetTransparentPlanes(int32_t on)
{
    alphaOnPictures = on ? 1 : 0;
    SetAlpha(alpha);
}

void CDati3DView::SetAlpha(int32_t value)
{
    alpha = value;
    for (int32_t g = 0; g < groups.GetSize(); ++g)
        groups.GetAt(g)->SetAlpha(alpha, alphaOnPictures != 0);
}

// Reaches the grids and groups only; displayExtents and the centre take up the switch at the next
// UpdateCenter.
void CDati3DView::SetMirror(int32_t on)
{
    mirror = on;
    for (auto& g : m_grids)
        g->drawMirrored = on;
    for (int32_t g = 0; g < groups.GetSize(); ++g)
        groups.GetAt(g)->SetMirror(on);
}

// An empty name matches every surface and polyline of the group; meshes and picture sets are not
// touched. Objects of other names keep their state, so a single selection needs a clearing call
// with an empty name first.
void CDati3DView::SetSelectedByName(int32_t groupIndex, const std::string& name, int32_t selected)
{
    if (groupIndex < 0 || groupIndex >= groups.GetSize())
        return;
    C3DObjectGroup& group = *groups.GetAt(groupIndex);
    for (auto& s : group.surfaces)
        if (name.empty() || s->name == name)
            s->selected = selected;
    for (int32_t i = 0; i < group.polylines.GetSize(); ++i) {
        C3DPolylineObject& o = *group.polylines.GetAt(i);
        if (name.empty() || o.name == name)
            o.highlighted = selected;
    }
}

void CDati3DView::SetPicturesZ(double z)
{
    if (groups.GetSize() == 0)
        return;
    for (auto& set : groups.GetAt(0)->pictureSets)
        set->SetZ(z);
}

// Not const, because outside TessaroTools it sets each listed picture set's visible to
// pictureCheckDefault. Items hold positions within the groups, so a tree goes stale once objects
// are added or removed.
std::vector<C3DObjectTreeItem> CDati3DView::FillObjectTree()
{
    using namespace Scene3DTree;
    std::vector<C3DObjectTreeItem> tree;
    // TessaroTools lists every group and every object, empty, hidden and
    // repeated names included.
    const bool every = IsTessaroTools();
    for (int32_t g = 0; g < groups.GetSize(); ++g) {
        C3DObjectGroup& group = *groups.GetAt(g);
        if (!every && (group.IsEmpty() || !group.visible))
            continue;
        C3DObjectTreeItem root{group.name, 0, g, group.visible != 0, {}};
        // One item stands for every object of its name.
        std::set<std::string> shown, shownMeshes;
        // Surfaces and polylines share one name set, so outside TessaroTools a polyline named like
        // a surface gets no item of its own, while meshes have a separate set. The first object of
        // a name supplies the index and the check mark.
        const auto addNamed = [&](std::set<std::string>& names, const std::string& name, int32_t kind,
                                  std::size_t index, int32_t visible) {
            if (!names.insert(name).second && !every)
                return;
            // The kind sits above the low 24 bits: polyline 5 becomes 2 * 0x1000000 + 5 =
            // 0x2000005. An index must therefore stay below 0x1000000.
            root.children.push_back({name, 1, kind * kKindUnit + static_cast<int32_t>(index), visible != 0, {}});
        };
        for (std::size_t i = 0; i < group.surfaces.size(); ++i)
            addNamed(shown, group.surfaces[i]->name, kSurface, i, group.surfaces[i]->visible);
        for (int32_t i = 0; i < group.polylines.GetSize(); ++i)
            addNamed(shown, group.polylines.GetAt(i)->name, kPolyline, static_cast<std::size_t>(i),
                     group.polylines.GetAt(i)->visible);
        for (std::size_t i = 0; i < group.pictureSets.size(); ++i) {
            C3DPictureSet& set = *group.pictureSets[i];
            if (!every)
                set.visible = pictureCheckDefault;
            root.children.push_back(
                {set.name, 2, kPictureSet * kKindUnit + static_cast<int32_t>(i), set.visible != 0, {}});
        }
        for (std::size_t i = 0; i < group.meshes.size(); ++i)
            addNamed(shownMeshes, group.meshes[i]->name, kMesh, i, group.meshes[i]->visible);
        // Outside TessaroTools a root without children comes out unchecked, since any_of over
        // nothing is false.
        root.checked =
            every ? group.visible != 0
                  : std::any_of(root.children.begin(), root.children.end(), [](const auto& c) { return c.checked; });
        tree.push_back(std::move(root));
    }
    return tree;
}

void CDati3DView::ApplyObjectTree(const std::vector<C3DObjectTreeItem>& tree)
{
    using namespace Scene3DTree;
    for (const C3DObjectTreeItem& root : tree) {
        if (root.data < 0 || root.data >= groups.GetSize())
            continue;
        C3DObjectGroup& group = *groups.GetAt(root.data);
        for (const C3DObjectTreeItem& child : root.children) {
            // Undoes the code of FillObjectTree: 0x2000005 gives kind 2 and index 5. Negative data
            // can leave a negative remainder, hence the index >= 0 tests below.
            const int32_t kind = child.data / kKindUnit, index = child.data % kKindUnit;
            const int32_t checked = child.checked ? 1 : 0;
            if (IsTessaroTools()) {
                // Each item is one object, found by its kind and index; stale items are passed over.
                const auto setAt = [&](auto objects, std::size_t count) {
                    if (index >= 0 && static_cast<std::size_t>(index) < count)
                        objects(static_cast<std::size_t>(index))->visible = checked;
                };
                if (kind == kSurface)
                    setAt([&](std::size_t i) { return group.surfaces[i].get(); }, group.surfaces.size());
                else if (kind == kPolyline)
                    setAt([&](std::size_t i) { return group.polylines.GetAt(static_cast<int32_t>(i)); },
                          static_cast<std::size_t>(group.polylines.GetSize()));
                else if (kind == kPictureSet)
                    setAt([&](std::size_t i) { return group.pictureSets[i].get(); }, group.pictureSets.size());
                else if (kind == kMesh)
                    setAt([&](std::size_t i) { return group.meshes[i].get(); }, group.meshes.size());
                continue;
            }
            // Without TessaroTools one item stands for a whole name, so all surfaces, polylines
            // and meshes that bear it follow the check mark.
            for (auto& s : group.surfaces)
                if (s->name == child.text)
                    s->visible = checked;
            for (int32_t i = 0; i < group.polylines.GetSize(); ++i)
                if (group.polylines.GetAt(i)->name == child.text)
                    group.polylines.GetAt(i)->visible = checked;
            for (auto& m : group.meshes)
                if (m->name == child.text)
                    m->visible = checked;
            if (kind == kPictureSet && index >= 0 && index < static_cast<int32_t>(group.pictureSets.size())) {
                group.pictureSets[static_cast<std::size_t>(index)]->visible = checked;
                // Kept for the next FillObjectTree, which gives it to the picture sets it lists;
                // with several picture items the last one applied counts.
                pictureCheckDefault = checked;
            }
        }
    }
}

// A largest size of 1000 gives about 66.7, while 150 would give 10 and is raised to 20.
// AxesVertices and AxisLetterPoint read the stored result, so this has to run again after the
// extents change.
double CDati3DView::ComputeAxisLength()
{
    axisLength = std::max(static_cast<double>(displayExtents.LargestSize()) * kAxisShare, kMinAxisLength);
    return axisLength;
}

std::vector<C3DLineVertex> CDati3DView::AxesVertices() const
{
    std::vector<C3DLineVertex> out;
    // The template axes are 0.5 long, hence the factor 2: a length of 20 gives a scale of 40, a
    // tip at 20 and barbs that end at 18, offset by 2 to either side.
    const float scale = static_cast<float>(2.0 * axisLength);
    for (const auto& v : kAxes)
        out.push_back({v[0] * scale, v[1] * scale, v[2] * scale});
    return out;
}

// A length of 20 puts the letter at 22, just past the tip. Any axis other than 0 and 1 is taken as
// Z.
C3DPoint CDati3DView::AxisLetterPoint(int axis) const
{
    constexpr double kLetterReach = 1.1;
    C3DPoint p(0, 0, 0);
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = kLetterReach * axisLength;
    return p;
}

void CDati3DView::InitDeviceObjects()
{
    for (auto& g : m_grids)
        g->UpdateMaterials();
    for (int32_t g = 0; g < groups.GetSize(); ++g)
        groups.GetAt(g)->InitMaterials();
}

void CDati3DView::SmoothSurfaceNormals()
{
    for (int32_t g = 0; g < groups.GetSize(); ++g)
        for (auto& s : groups.GetAt(g)->surfaces)
            s->SmoothNormals();
}

// The axis length and the grids are redone from displayExtents, so the extents have to be current
// before this call.
void CDati3DView::RestoreDeviceObjects()
{
    ComputeAxisLength();
    RebuildGrids();
    if (IsTessaroTools())
        SmoothSurfaceNormals();
    for (int32_t g = 0; g < groups.GetSize(); ++g)
        groups.GetAt(g)->BuildBlocks(alpha);
}

void CDati3DView::InvalidateDeviceObjects()
{
    for (auto& g : m_grids)
        g->ResetDeviceData();
    for (int32_t g = 0; g < groups.GetSize(); ++g)
        groups.GetAt(g)->ReleaseBlocks();
    ResetDeviceState();
}

// Clearing fitted lets the next Refresh fit again; bottomLeftText is kept.
void CDati3DView::ResetDeviceState()
{
    fitted = false;
    topLeftText.clear();
}

// With alphaOnPictures set, the groups are walked from last to first: three groups come out as 2,
// 1, 0, which puts group 0, whose pictures SetPicturesZ moves, at the end of the list.
std::vector<C3DDrawItem> CDati3DView::CollectPass(int32_t pass) const
{
    std::vector<C3DDrawItem> out;
    const bool reverse = alphaOnPictures != 0;
    for (int32_t k = 0; k < groups.GetSize(); ++k) {
        const int32_t g = reverse ? groups.GetSize() - 1 - k : k;
        groups.GetAt(g)->CollectPass(pass, alpha, reverse, reverse, out);
    }
    return out;
}
