/*
 * Turns the edited values into a triangle solid and back again. One table lists the size rows of
 * each kind, and clamping, storing and taking back all walk it, so a value's place in that list is
 * also its place in the stored array. Generating picks the builder for the kind, then turns, moves
 * and names the solid it appended. Storing copies out just the values the kind uses, and taking
 * back writes the same ones in again, so both must read the table in the same order.
 */
#include "mesh/tools/CStlNewSolid.h"

#include "mesh/RegularSolids.h"
#include "mesh/SolidEdits.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/StlToolColours.h"
#include "mesh/tools/StlToolTexts.h"

#include "core/geometry/3d/C3DPoint.h"
#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <cmath>

namespace {

// Two units in the last place above pi / 2, as the turns were always made.
constexpr double kQuarterTurn = 1.570796326794897;
constexpr double kHalfTurn = 3.141592653589793;
// The least gap in millimetres between a torus radius and its profile radius. It keeps the tube
// short of the torus axis, so the hole never closes.
constexpr double kTorusProfileMargin = 0.001;

using V = StlNewSolidValues;

// Shared by the kinds that have a height, and last in each of their lists. Its stored index
// therefore varies: p[1] for a cylinder, p[2] for a box.
const StlSolidRow kHeight{"Height:", &V::height};

// The enum value is used directly as an index into the row table and the captions, so the kinds
// must stay consecutive from 0 and agree with kStlSolidKindCount.
std::size_t Index(StlSolidKind kind)
{
    return static_cast<std::size_t>(kind);
}

// Built on the first call and kept for the life of the program, so references into it stay valid.
// Undefined is not set here and keeps an empty size list with both flags off.
const std::array<StlSolidKindRows, kStlSolidKindCount>& AllRows()
{
    static const std::array<StlSolidKindRows, kStlSolidKindCount> rows = [] {
        std::array<StlSolidKindRows, kStlSolidKindCount> r{};
        using K = StlSolidKind;
        // The two flags say whether the kind uses the edge number and the profile angle. A list
        // may hold at most five sizes, because the stored array has five places; the elliptical
        // cone frustum fills them all.
        const auto set = [&r](K k, bool n, bool angle, std::vector<StlSolidRow> sizes) {
            r[Index(k)] = StlSolidKindRows{n, angle, std::move(sizes)};
        };
        set(K::Box, false, false, {{"Length:", &V::length}, {"Width:", &V::width}, kHeight});
        for (K k : {K::PyramidByEdge, K::PrismByEdge})
            set(k, true, false, {{"Edge Length:", &V::edge}, kHeight});
        set(K::PyramidFrustumByEdge, true, false,
            {{"Bottom Edge Length:", &V::edge}, {"Top Edge Length:", &V::topEdge}, kHeight});
        for (K k : {K::PyramidByRadius, K::PrismByRadius})
            set(k, true, false, {{"External radius:", &V::radius1}, kHeight});
        set(K::PyramidFrustumByRadius, true, false,
            {{"Bottom Ext. radius:", &V::radius1}, {"Top Ext. radius:", &V::topRadius1}, kHeight});
        for (K k : {K::Cylinder, K::Cone})
            set(k, false, false, {{"Radius:", &V::radius1}, kHeight});
        for (K k : {K::EllipticalCylinder, K::EllipticalCone})
            set(k, false, false, {{"Radius #1 (x):", &V::radius1}, {"Radius #2 (y):", &V::radius2}, kHeight});
        set(K::ConeFrustum, false, false, {{"Bottom Radius:", &V::radius1}, {"Top Radius:", &V::topRadius1}, kHeight});
        set(K::EllipticalConeFrustum, false, false,
            {{"Bottom Radius #1 (x):", &V::radius1},
             {"Bottom Radius #2 (y):", &V::radius2},
             {"Top Radius #1 (x):", &V::topRadius1},
             {"Top Radius #2 (y):", &V::topRadius2},
             kHeight});
        set(K::Sphere, false, false, {{"Radius:", &V::radius1}});
        set(K::Ellipsoid, false, false,
            {{"Radius #1 (x):", &V::radius1}, {"Radius #2 (y):", &V::radius2}, {"Radius #3 (z):", &V::radius3}});
        set(K::Torus, false, false, {{"Radius Torus:", &V::radius1}, {"Radius Profile:", &V::profile1}});
        set(K::EllipticalTorus, false, true,
            {{"Radius Torus #1 (x):", &V::radius1},
             {"Radius Torus #2 (y):", &V::radius2},
             {"Radius Profile #1 (x):", &V::profile1},
             {"Radius Profile #2 (z):", &V::profile2}});
        return r;
    }();
    return rows;
}

}  // namespace

// Raises just the sizes the current kind shows; values of other kinds stay as they are until their
// kind is chosen. For a box, a width of 0 becomes 0.1 while radius1 is left alone.
void StlNewSolidValues::Clamp()
{
    if (kind == StlSolidKind::Undefined)
        return;
    for (const StlSolidRow& row : RowsOfKind(kind).sizes)
        this->*row.value = std::max(this->*row.value, kMinLength);
    edgeNumber = std::max(edgeNumber, kMinEdgeNumber);
    // This comes after the minimum lengths, since it needs the final radius. With radius1 25 and
    // profile1 30 the profile becomes 24.999; with both at 0.1 it becomes 0.099, so here the gap
    // wins over the minimum length.
    if (kind == StlSolidKind::Torus && profile1 >= radius1 - kTorusProfileMargin)
        profile1 = radius1 - kTorusProfileMargin;
}

const StlSolidKindRows& RowsOfKind(StlSolidKind kind)
{
    return AllRows()[Index(kind)];
}

// The texts follow the order of StlSolidKind, and a new kind needs its caption at the matching
// place.
const char* KindCaption(StlSolidKind kind)
{
    static const char* const captions[kStlSolidKindCount] = {"(Undefined)",
                                                             "Box",
                                                             "Pyramid by edge length",
                                                             "Frustrum of Pyramid by edge length",
                                                             "Pyramid by ext. radius",
                                                             "Frustrum of Pyramid by ext. radius",
                                                             "Prism by edge length",
                                                             "Prism by external radius",
                                                             "Cylinder",
                                                             "Elliptical Cylinder",
                                                             "Cone",
                                                             "Frustrum of Cone",
                                                             "Elliptical Cone",
                                                             "Elliptical Frustrum of Cone",
                                                             "Sphere",
                                                             "Ellipsoid",
                                                             "Torus",
                                                             "Elliptical Torus"};
    return captions[Index(kind)];
}

const char* HeightAxisCaption(StlHeightAxis axis)
{
    static const char* const captions[] = {"X axe",          "Y axe",          "Z axe",
                                           "negative X axe", "negative Y axe", "negative Z axe"};
    return captions[static_cast<std::size_t>(axis)];
}

// Each case is a pure rotation about the origin, so the triangles keep their orientation. A
// positive quarter turn about Y carries +Z to +X, while reaching +Y takes a negative one about X.
// NegativeZ turns half way about X, which reverses Y as well as Z.
CTransform3D HeightAxisTurn(StlHeightAxis axis)
{
    CTransform3D t;
    switch (axis) {
    case StlHeightAxis::X: t.RotateY(kQuarterTurn, 0); break;
    case StlHeightAxis::Y: t.RotateX(-kQuarterTurn, 0); break;
    case StlHeightAxis::Z: break;
    case StlHeightAxis::NegativeX: t.RotateY(-kQuarterTurn, 0); break;
    case StlHeightAxis::NegativeY: t.RotateX(kQuarterTurn, 0); break;
    case StlHeightAxis::NegativeZ: t.RotateX(kHalfTurn, 0); break;
    }
    return t;
}

// Values the kind does not use stay at the defaults of StlSolidGeneration, so an edge number of 0
// means it was not recorded.
StlSolidGeneration CStlNewSolid::Stored() const
{
    StlSolidGeneration g;
    g.kind = values.kind;
    g.name = values.name;
    g.position = values.position;
    g.heightAxis = values.heightAxis;
    const StlSolidKindRows& rows = RowsOfKind(values.kind);
    if (rows.edgeNumber)
        g.edgeNumber = values.edgeNumber;
    if (rows.angle)
        g.angle = values.profileAngle;
    // The row list decides what each place means: for a cone frustum p[0] is radius1, p[1] is
    // topRadius1 and p[2] is the height. TakeBack relies on the same order.
    for (std::size_t i = 0; i < rows.sizes.size(); ++i)
        g.p[i] = values.*rows.sizes[i].value;
    return g;
}

// Expects values that were already clamped, as it checks no sizes itself. The chosen builder
// appends to the file's list, and the steps after the switch work on the last entry there.
bool CStlNewSolid::Generate(CStlFile& file)
{
    const V& v = values;
    // Passed to the builders of round shapes only; the box, pyramids and prisms have flat faces
    // and do without it.
    const double tolerance = CStlSettings().tolerance;
    const double h = v.height;
    const int32_t n = v.edgeNumber;
    CStlSolidArray& list = file.solids;
    // Remembered so that a builder which reports success but adds nothing still counts as a
    // failure below.
    const std::size_t before = list.size();
    bool done = false;
    switch (v.kind) {
    case StlSolidKind::Undefined: return false;
    case StlSolidKind::Box: {
        CStlSolid* solid = list.AddNewSolid();
        // The box runs from 0 to its length and width, so the position places its corner, not its
        // middle.
        done = MakeBoxSolid(*solid, 0, v.length, 0, v.width, 0, h);
        // The empty solid was added before the box was made, so a refusal has to take it off the
        // list again.
        if (!done)
            list.pop_back();
        break;
    }
    case StlSolidKind::PyramidByEdge: done = AddPyramidByEdge(list, n, 0, 0, 0, h, v.edge); break;
    case StlSolidKind::PyramidFrustumByEdge:
        done = AddPyramidFrustumByEdge(list, n, 0, 0, 0, h, v.edge, v.topEdge);
        break;
    case StlSolidKind::PyramidByRadius: done = AddPyramidByRadius(list, n, 0, 0, 0, h, v.radius1); break;
    case StlSolidKind::PyramidFrustumByRadius:
        done = AddPyramidFrustumByRadius(list, n, 0, 0, 0, h, v.radius1, v.topRadius1);
        break;
    case StlSolidKind::PrismByEdge: done = AddPrismByEdge(list, n, 0, 0, 0, h, v.edge); break;
    case StlSolidKind::PrismByRadius: done = AddPrismByRadius(list, n, 0, 0, 0, h, v.radius1); break;
    case StlSolidKind::Cylinder: done = AddCylinder(list, 0, 0, v.radius1, 0, h, tolerance); break;
    case StlSolidKind::EllipticalCylinder:
        done = AddEllipticalCylinder(list, 0, 0, v.radius1, v.radius2, 0, h, tolerance);
        break;
    case StlSolidKind::Cone: done = AddCone(list, 0, 0, v.radius1, 0, h, tolerance); break;
    case StlSolidKind::ConeFrustum: done = AddConeFrustum(list, 0, 0, v.radius1, v.topRadius1, 0, h, tolerance); break;
    case StlSolidKind::EllipticalCone:
        done = AddEllipticalCone(list, 0, 0, v.radius1, v.radius2, 0, h, tolerance);
        break;
    case StlSolidKind::EllipticalConeFrustum:
        done = AddEllipticalConeFrustum(list, 0, 0, v.radius1, v.radius2, v.topRadius1, v.topRadius2, 0, h, tolerance);
        break;
    case StlSolidKind::Sphere:
        // A sphere is an ellipsoid with three equal radii.
        done = AddEllipsoidSolid(list, 0, 0, 0, v.radius1, v.radius1, v.radius1, tolerance);
        break;
    case StlSolidKind::Ellipsoid:
        done = AddEllipsoidSolid(list, 0, 0, 0, v.radius1, v.radius2, v.radius3, tolerance);
        break;
    case StlSolidKind::Torus:
        // A plain torus repeats each radius and passes an angle of 0, so a profileAngle left over
        // from the elliptical torus has no effect.
        done = AddTorusSolid(list, 0, 0, 0, v.radius1, v.radius1, v.profile1, v.profile1, 0.0, tolerance);
        break;
    case StlSolidKind::EllipticalTorus:
        done = AddTorusSolid(list, 0, 0, 0, v.radius1, v.radius2, v.profile1, v.profile2, v.profileAngle, tolerance);
        break;
    }
    if (!done || list.size() <= before) {
        stl_tools::Show(stl_tools::IDS_STL_GENERATION_FAILED, {}, MessageType::Error);
        return false;
    }
    CStlSolid& solid = *list.back();
    // The turn comes before the move, because it goes about the origin. Turned afterwards, the
    // solid would swing away from the position: one at (10, 0, 0) pointed along X would end near
    // (0, 0, -10).
    CTransform3D place = HeightAxisTurn(v.heightAxis);
    place.Translate(v.position[0], v.position[1], v.position[2], 0);
    solid.Transform(place);
    // The vertices have moved, so extents worked out earlier no longer hold.
    solid.triangles.extents.Reset();
    solid.Reset();
    // File and solid both get the name with the extension, "New Solid.stl" for the default, while
    // Stored keeps the bare name so that taking it back does not add the extension twice.
    const std::string fileName = FormatText("%s.stl", {v.name});
    file.name = fileName;
    solid.name = fileName;
    return true;
}

// The reverse of Stored. Values outside the kind's rows keep what they held: taking back a sphere
// sets radius1 and leaves the height alone. For an undefined kind the file must hold at least one
// solid, because its box is read without a check.
void CStlNewSolid::TakeBack(const StlSolidGeneration& g, CStlFile& file)
{
    values.kind = g.kind;
    values.heightAxis = g.heightAxis;
    if (g.kind == StlSolidKind::Undefined) {
        // A file read from disk: where it stands, no name.
        const C3DPoint c = file.solids[0]->GetExtents().GetCenter();
        values.position = {c.x, c.y, c.z};
        values.heightAxis = StlHeightAxis::Z;
        values.name.clear();
        return;
    }
    values.name = g.name;
    values.position = g.position;
    const StlSolidKindRows& rows = RowsOfKind(g.kind);
    if (rows.edgeNumber)
        values.edgeNumber = g.edgeNumber;
    if (rows.angle)
        values.profileAngle = g.angle;
    for (std::size_t i = 0; i < rows.sizes.size(); ++i)
        values.*rows.sizes[i].value = g.p[i];
}
