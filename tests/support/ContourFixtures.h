#pragma once
// Small drawings and a scripted reporter for the tests of contour assembly
// and of the raster contour that closes what the lines leave open.

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "platform/base/Reporter.h"

#include <optional>
#include <string>
#include <vector>

inline void AddLine(CQVKCurves& c, double x1, double y1, double x2, double y2)
{
    c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(x1, y1), CPoint2D(x2, y2), CurveKind::Line);
}

// The square of the given side from the origin as four lines, the top one
// broken by a gap of the given width about its middle (none for 0).
inline void SquareOfLines(CQVKCurves& c, double side, double gap = 0.0)
{
    AddLine(c, 0, 0, side, 0);
    AddLine(c, side, 0, side, side);
    AddLine(c, 0, side, 0, 0);
    if (gap > 0.0) {
        AddLine(c, side, side, side / 2 + gap / 2, side);
        AddLine(c, side / 2 - gap / 2, side, 0, side);
    } else {
        AddLine(c, side, side, 0, side);
    }
}

// Scripts the "Unresolved geometry" answers and counts the questions.
class ChoiceReporter final : public IReporter {
public:
    void ShowMessage(int, const std::string&, MessageType) override {}
    bool AskYesNo(int, const std::string&) override { return false; }
    std::optional<UnresolvedGeometryChoice> ChooseUnresolvedGeometry(const UnresolvedGeometryChoice& preset,
                                                                     const void*) override
    {
        ++asked;
        presets.push_back(preset);
        return answer;
    }
    int asked = 0;
    std::vector<UnresolvedGeometryChoice> presets;
    std::optional<UnresolvedGeometryChoice> answer;
};
