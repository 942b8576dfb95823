#pragma once
// The regular-solid tool without its window: a list of generated solids,
// each a file that remembers the values it was made with, created,
// regenerated, loaded, removed and saved; and the seventeen kinds of
// regular solid with their value rows, limits and generators. Every solid
// is built with its height along +Z, turned onto the chosen height axis and
// moved to the position.

#include "mesh/CStlFile.h"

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

class CStlNewSolid {
public:
    // The values with their limits applied; false (nothing to make) for an undefined kind.
    bool CanCreate() const { return values.kind != StlSolidKind::Undefined; }
    // A new entry made with the values; on failure (reported with 64715) none.
    bool Create();
    // The entry made again with the values, in its place; false and as it was on failure.
    bool Apply(int32_t index);
    // A new entry read from the file's first solid; none when it cannot be read.
    bool LoadFile(const std::filesystem::path& path);
    bool LoadFileFromChooser();
    bool Remove(int32_t index);
    // Asks for a name, offering the entry's own, and writes it.
    bool Save(int32_t index);
    // The selected entry's values back into the values (its kind's rows only;
    // a loaded file shows its box centre and no name).
    void Select(int32_t index);
    int32_t Selected() const { return m_selected; }

    int32_t Count() const { return static_cast<int32_t>(files.size()); }
    CStlFile* Entry(int32_t index);
    const StlSolidGeneration& Generation(int32_t index) const { return m_generation[static_cast<std::size_t>(index)]; }
    // The palette colour by file number, red for the selected entry.
    uint32_t ShownColour(int32_t index) const;

    StlNewSolidValues values;
    CStlFileArray files;

private:
    // The solid of the values appended to the file, turned, placed and named.
    bool Generate(CStlFile& file);
    StlSolidGeneration Stored() const;

    std::vector<StlSolidGeneration> m_generation;
    int32_t m_selected = -1;
};
