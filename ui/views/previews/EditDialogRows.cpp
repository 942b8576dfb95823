/*
 * Turns splitting lines and lightening holes into list texts, and brings typed values into range
 * before they reach a record. The functions keep no state, so the dialogs can call them in any
 * order.
 */
#include "ui/views/previews/EditDialogRows.h"

#include "core/model/collection/SplitLines.h"
#include "core/model/parts/LighteningHoles.h"

#include <cstdio>

namespace edit_rows {

namespace {

constexpr double kRadiansToDegrees = 57.29577951308232;
constexpr double kMmToInch = 0.03937007874015748;

std::string Format(const char* format, auto... values)
{
    // Longer text is cut to 127 characters.
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, values...);
    return buffer;
}

}  // namespace

std::vector<std::string> SplitLineRow(const CSplitLine& line, int index)
{
    std::vector<std::string> row{Format("%i", index + 1), Format("%.2f\u00b0", line.angle * kRadiansToDegrees)};
    // A line without a dovetail yields two cells, leaving the last columns blank. Choices show as
    // letters: index 2 becomes 'c'.
    if (line.dovetail) {
        row.push_back(Format("%i", line.slots));
        row.push_back(Format("%c", 'a' + line.slotHeight));
        row.push_back(Format("%c", 'a' + line.rounding));
    }
    return row;
}

int SlotsFromEdit(int typed)
{
    return typed < 1 ? 1 : typed;
}

int SlotsOf(const CSplitLine& line)
{
    return line.slots;
}

void SetSlots(CSplitLine& line, int typed)
{
    line.slots = SlotsFromEdit(typed);
}

double HoleSizeFromEdit(double typed)
{
    // NaN fails the comparison too and becomes the smallest size.
    return typed > kSmallestHoleSize ? typed : kSmallestHoleSize;
}

std::vector<std::string> HoleRow(const CLighteningHole& hole, int number, double sourceArea, bool inches)
{
    const std::string size = inches ? Format("%.3f in", hole.height * kMmToInch) : Format("%.2f mm", hole.height);
    // Too small a source area gives 0.0% instead of a division by nearly zero.
    const double share = sourceArea > kSmallestSavedArea ? hole.savedArea / sourceArea * 100.0 : 0.0;
    return {Format("%i", number), size, Format("%.1f%%", share)};
}

int HoleImage(const CLighteningHole& hole)
{
    switch (hole.kind) {
    case HoleKind::Rectangle: return 9;
    case HoleKind::Ellipse: return 10;
    case HoleKind::Free: break;
    }
    // Only free holes get here; their bar pattern picks the image.
    return hole.type;
}

std::string WeightSavingText(double totalSaved, double sourceArea)
{
    // The negated test also rejects NaN.
    if (totalSaved <= kSmallestSavedArea || !(sourceArea > kSmallestSavedArea))
        return {};
    return Format("( Extimated weight saving = %.1f%% )", totalSaved / sourceArea * 100.0);
}

int NextHoleShape(int shape)
{
    // The last shape wraps round to 0.
    return (shape + 1) % kHoleShapeCount;
}

}  // namespace edit_rows
