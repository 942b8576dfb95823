#pragma once
// The list rows and texts of the parts-splitting and lightening-holes
// dialogs, and the rules that read their edits, without the dialogs.

#include <string>
#include <vector>

class CSplitLine;
class CLighteningHole;

namespace edit_rows {

inline constexpr double kDegreesToRadians = 0.017453292519943295;
// Sizes typed as this or less are taken as this.
inline constexpr double kSmallestHoleSize = 1.0;
// Below this the weight saving is not shown.
inline constexpr double kSmallestSavedArea = 1e-7;
inline constexpr int kHoleShapeCount = 9;

// "#", angle, and for a dovetail its slots, slot height and rounding letters.
std::vector<std::string> SplitLineRow(const CSplitLine& line, int index);
// Typed slots below 1 become 1.
int SlotsFromEdit(int typed);
// The line's number of slots (the field is unreachable where Qt's keyword macros are defined).
int SlotsOf(const CSplitLine& line);
void SetSlots(CSplitLine& line, int typed);
// Sizes of rectangles and ellipses (and thickness of holes): 1.0 unless above it.
double HoleSizeFromEdit(double typed);
// "#" (running number), size in the unit, saved share of the source area.
std::vector<std::string> HoleRow(const CLighteningHole& hole, int number, double sourceArea, bool inches);
// The list image of a hole: its shape, 9 for a rectangle, 10 for an ellipse.
int HoleImage(const CLighteningHole& hole);
std::string WeightSavingText(double totalSaved, double sourceArea);
int NextHoleShape(int shape);

}  // namespace edit_rows
