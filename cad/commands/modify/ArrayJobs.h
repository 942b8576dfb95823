#pragma once
// What the grid and polar array dialogs keep between their openings (the view
// owns them, so a pick or a selection that closes a dialog finds its values
// again), how a dialog closed, and the checks an array must pass before any
// copy is made.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <optional>
#include <string>

// How an array dialog closed: OK, Cancel, Preview, Select objects, or one of
// its pick buttons.
enum class ArrayDialogAnswer {
    Ok,
    Cancel,
    Preview,
    SelectObjects,
    PickRowOffset,
    PickColumnOffset,
    PickUnitCell,
    PickRowAngle,
    PickColumnAngle,
    PickSameAngle,
    PickCentre,
    PickBasePoint,
    PickFillAngle,
    PickStepAngle,
};

// The confirmation after a preview of the array on the drawing.
enum class ArrayPreviewAnswer { Ok, Cancel, Modify };

// The most copies one array may add: more would take the machine's memory
// for a slip of the keyboard.
inline constexpr long long kArrayAddedLimit = 1000000;

struct GridArrayJob {
    int32_t selectedCount = 0;
    int32_t rows = 4;
    int32_t columns = 4;
    double rowOffset = 10.0;
    double columnOffset = 10.0;
    double rowAngle = 0.0;     // radians
    double columnAngle = 0.0;  // radians
    // The last pick gave one angle for rows and columns.
    bool sameAngle = false;
};

// The ways the polar array is given.
enum class PolarArrayMethod : int32_t { ItemsAndFill = 0, ItemsAndStep = 1, FillAndStep = 2 };

struct PolarArrayJob {
    int32_t selectedCount = 0;
    CPoint2D centre;
    CPoint2D basePoint;
    PolarArrayMethod method = PolarArrayMethod::ItemsAndFill;
    int32_t items = 4;
    double fillAngle = 6.283185307179586;  // radians
    double stepAngle = 1.570796326794897;  // radians
    bool rotateItems = true;

    // The items the array has, the source included (methods 0 and 1 the
    // number given; method 2 as many steps as fit in the fill angle).
    long long ItemCount() const;
};

// The edit a refused array sends the user back to.
enum class ArrayField { Rows, Columns, RowOffset, ColumnOffset, Items, FillAngle, StepAngle };

struct ArrayProblem {
    ArrayField field;
    std::string message;
};

// Rows and columns below 1 become 1; then a zero offset where more than one
// row (or column) is asked, or more copies than kArrayAddedLimit, refuse.
// lengthTolerance: offsets below it count as zero.
std::optional<ArrayProblem> CheckGridArray(GridArrayJob& job, double lengthTolerance);
// The number of items becomes positive; then fewer than two items, a zero
// angle between items or more copies than kArrayAddedLimit refuse.
std::optional<ArrayProblem> CheckPolarArray(PolarArrayJob& job);
