#pragma once
// The regular-solid tool without its window: a list of generated solids,
// each a file that remembers the values it was made with, created,
// regenerated, loaded, removed and saved; and the seventeen kinds of
// regular solid with their value rows, limits and generators. Every solid
// is built with its height along +Z, turned onto the chosen height axis and
// moved to the position.

#include "mesh/CStlFile.h"
#include "mesh/tools/CStlSolidList.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum class StlSolidKind {
    Undefined = 0,
    Box,
    PyramidByEdge,
    PyramidFrustumByEdge,
    PyramidByRadius,
    PyramidFrustumByRadius,
    PrismByEdge,
    PrismByRadius,
    Cylinder,
    EllipticalCylinder,
    Cone,
    ConeFrustum,
    EllipticalCone,
    EllipticalConeFrustum,
    Sphere,
    Ellipsoid,
    Torus,
    EllipticalTorus,
};
inline constexpr int32_t kStlSolidKindCount = 18;

// Where the height of a new solid points: the combo's order.
enum class StlHeightAxis { X = 0, Y = 1, Z = 2, NegativeX = 3, NegativeY = 4, NegativeZ = 5 };

// The values of the dialog: lengths in millimetres, the angle in radians.
struct StlNewSolidValues {
    static constexpr double kMinLength = 0.1;
    static constexpr int32_t kMinEdgeNumber = 3;

    StlSolidKind kind = StlSolidKind::Box;
    std::string name = "New Solid";
    std::array<double, 3> position{};
    StlHeightAxis heightAxis = StlHeightAxis::Z;
    double length = 50;
    double width = 50;
    double height = 50;
    double edge = 50;
    double topEdge = 25;
    double radius1 = 25;
    double radius2 = 15;
    double radius3 = 10;
    double topRadius1 = 15;
    double topRadius2 = 10;
    double profile1 = 8;
    double profile2 = 5;
    double profileAngle = 0;
    int32_t edgeNumber = 4;

    // Lengths raised to 0.1 mm, the edge number to 3, the torus profile kept
    // inside its radius.
    void Clamp();
};

// One size row of a kind: its label and the value it edits.
struct StlSolidRow {
    const char* label;
    double StlNewSolidValues::*value;
};

struct StlSolidKindRows {
    bool edgeNumber = false;
    bool angle = false;
    std::vector<StlSolidRow> sizes;
};

// The rows a kind shows, in order; their values are the stored P1..P5.
const StlSolidKindRows& RowsOfKind(StlSolidKind kind);
const char* KindCaption(StlSolidKind kind);
const char* HeightAxisCaption(StlHeightAxis axis);
// The turn that sends +Z onto the axis.
CTransform3D HeightAxisTurn(StlHeightAxis axis);

// What a created solid remembers of its making.
struct StlSolidGeneration {
    StlSolidKind kind = StlSolidKind::Undefined;
    std::string name;
    std::array<double, 3> position{};
    StlHeightAxis heightAxis = StlHeightAxis::Z;
    int32_t edgeNumber = 0;
    double angle = 0.0;
    std::array<double, 5> p{};
};

class CStlNewSolid : public CStlSolidList<StlSolidGeneration> {
public:
    // False (nothing to make) for an undefined kind. Creating reports a
    // shape the generators refuse with 64715; selecting a file read from
    // disk shows its box centre and no name.
    bool CanCreate() const override { return values.kind != StlSolidKind::Undefined; }

    StlNewSolidValues values;

protected:
    void Clamp() override { values.Clamp(); }
    bool Generate(CStlFile& file) override;
    StlSolidGeneration Stored() const override;
    void TakeBack(const StlSolidGeneration& g, CStlFile& file) override;
    std::string AppliedSolidName() const override { return values.name; }
};
