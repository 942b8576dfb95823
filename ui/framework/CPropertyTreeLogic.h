#pragma once
// The rules of the property tree and its in-place edits, apart from the
// widgets: splitter limits, which notifications go out, the hit test of a row,
// and the character filter and number reading of the edit row.

#include <optional>
#include <string>

// Notification codes sent to the tree's notify callback.
enum class PropertyTreeNotify : int {
    Inserted = -1101,
    Deleting = -1102,
    Committed = -1105,
    FocusChanged = -1107,
    Expanding = -1108,  // a nonzero answer cancels
    SplitterDrag = -1109,
    Activating = -1110,
};

// What a point of the list is over.
enum class PropertyTreeHit : int {
    Label = 2024,
    Splitter = 2025,
    ExpandBox = 2026,
    Value = 2027,
    Nothing = 2028,
};

namespace PropertyTreeMetrics {
inline constexpr int kMargin = 16;       // left margin and the indent of a level
inline constexpr int kRowHeight = 21;    // default row and scroll line
inline constexpr int kValueGap = 5;      // value column starts past the splitter
inline constexpr int kSplitterGrip = 5;  // the splitter is hit within this distance
inline constexpr int kInitialColumn = 150;
inline constexpr int kDragLeft = 41;      // a dragged splitter stays right of this
inline constexpr int kDragRightGap = 25;  // and this far from the right edge
inline constexpr int kExpandBoxX = 4;
inline constexpr int kExpandBoxTop = 5;
inline constexpr int kExpandBoxSize = 9;
inline constexpr int kDescriptionHeight = 50;
inline constexpr int kMultiLineHeight = 75;
}  // namespace PropertyTreeMetrics

// SetColumn: x held to 16 .. width - 16 (16 when the client is too narrow).
int PropertyTreeColumn(int x, int clientWidth);
// The end of a splitter drag: x held to 41 .. width - 25.
int PropertyTreeDraggedColumn(int x, int clientWidth);
// Only codes -1110 .. -1101 go out, and never -1104.
bool PropertyTreeSendsNotify(int code);

// One row as the hit test sees it, in list coordinates.
struct PropertyTreeRowGeometry {
    int top = 0;
    int height = PropertyTreeMetrics::kRowHeight;
    bool category = false;
    bool hasChildren = false;
};
// The part of the row at x (y is inside the row).
PropertyTreeHit PropertyTreeHitInRow(const PropertyTreeRowGeometry& row, int splitter, int x, int y);

// Flags of an edit row.
namespace PropertyEditFlags {
inline constexpr unsigned kInteger = 0x200;
inline constexpr unsigned kPassword = 0x400;
inline constexpr unsigned kReal = 0x800;
inline constexpr unsigned kMultiLine = 0x40000;
}  // namespace PropertyEditFlags

// Whether the edit takes the typed character (a printable one or a control
// character) into text whose selection starts at selectionStart: with the real
// flag digits and control characters pass, "-" only into text without one and
// at the start, "." only into text without one; with the integer flag only
// digits and control characters. Without either every character passes.
bool PropertyEditAcceptsChar(unsigned flags, const std::string& text, int selectionStart, char32_t ch);
// The text as a number when it holds one of "-.0123456789" and no letter and
// none of the signs ` ~ [ ] { } _ = + \ | ' / ? > , < ("1e5" is refused).
std::optional<double> PropertyEditReadReal(const std::string& text);
std::optional<long> PropertyEditReadInteger(const std::string& text);
// "%.<decimals>f".
std::string PropertyEditRealText(double value, int decimals);
