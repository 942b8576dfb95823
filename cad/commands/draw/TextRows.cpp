/*
 * Places a row of text relative to the one before it and appends it to the given curves.
 * MakeTextLine shifts the caller's point, builds the text in a scratch curve and inserts a copy of
 * that. A following Align row is built twice, since its height is known only after the first
 * layout and decides how far down it goes.
 */
#include "cad/commands/draw/TextRows.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"

#include <cmath>
#include <numbers>

namespace {

constexpr int32_t kModeAlign = 0;

void MoveDown(CPoint2D& point, double angle, double distance)
{
    // A quarter turn clockwise from the baseline: angle 0 moves straight down, and text running
    // upwards moves its next row to the right.
    const double down = angle - std::numbers::pi / 2;
    point.x += distance * std::cos(down);
    point.y += distance * std::sin(down);
}

}  // namespace

void MakeTextLine(const std::string& text, CPoint2D& point, const TextRow& row, CQVKCurves& target)
{
    if (row.nextLine && row.mode != kModeAlign)
        MoveDown(point, row.angle, row.spacing * row.height);
    CCurve scratch;
    TextParams params{text, point, row.angle, row.length, row.height, row.mode, row.style};
    MakeText(scratch, params);
    if (row.nextLine && row.mode == kModeAlign) {
        // Aligned rows differ in height: the gap follows the two rows' fonts.
        double ascent = 0.8;
        double descent = 0.2;
        MeasureFontMetrics(row.style ? row.style->fontFace : std::string("Arial"), ascent, descent);
        // The last curve in the target is taken as the previous row; when it is no text its height
        // counts as 0. With both heights 2, ascent 0.8, descent 0.2 and spacing 1.3 the step is
        // 1.3 x (1.6 + 0.4) = 2.6.
        const CCurve* last = target.GetSize() > 0 ? target.GetAt(target.GetSize() - 1) : nullptr;
        const double lastHeight = last && last->kind == CurveKind::Text ? GetTextHeight(*last) : 0.0;
        MoveDown(point, row.angle, row.spacing * (ascent * GetTextHeight(scratch) + descent * lastHeight));
        params.insertPoint = point;
        MakeText(scratch, params);
    }
    if (!text.empty())
        target.InsertCurveCopy(&scratch, nullptr, CQVKCurves::kCurrentLayer);
}
