// Calibrating the background image: two points on it and their real distance
// give the size of its pixels, stored for the image file.

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CadCommand.h"
#include "cad/commands/print/PrintCommands.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/CRasterCalibration.h"
#include "platform/base/StringTable.h"

#include <cmath>

namespace {

constexpr int32_t kCommandCalibration = 110;
constexpr int32_t kStepFirst = 414;
constexpr int32_t kStepSecond = 415;
// The one step answered with typed text; the two before it take clicks.
constexpr int32_t kStepLength = 416;
constexpr const char* kLengthPrompt = "Specify the calibration length  (%s) : ";
// A length not above this many length tolerances is refused.
constexpr double kShortestLengthTolerances = 10.0;

// OnPoint collects the two ends of the segment and moves from step to step, OnMove draws the
// segment while the second end is open, and OnValue turns the typed length into a pixel size and
// ends the command.
class CalibrationCommand : public CadCommand {
public:
    // Nothing to do here: RunCommandSteps sets the first step and its prompt after the command has
    // been installed.
    int Start(CadViewCore&, const std::string&, const KeywordStarter&) override { return 0; }

    bool OnPoint(CadViewCore& core, const CPoint2D& point) override
    {
        switch (core.GetStep()) {
        case kStepFirst:
            m_first = point;
            core.SetPickedPoint(point);
            core.SetStepPromptText(kStepSecond, "Click the second vertex of calibration segment : ", 0);
            return true;
        case kStepSecond: {
            m_second = point;
            const CQVKCurves* curves = core.GetCurves();
            core.SetStepPromptText(kStepLength,
                                   FormatText(kLengthPrompt, {MessageArg{curves ? curves->unitAbbrev : "mm"}}), 0);
            return true;
        }
        default: return false;
        }
    }

    // The moves of every step are this command's: no shared rubber band.
    bool OnMove(CadViewCore& core, const CPoint2D& point) override
    {
        // Returning true marks the move as handled although nothing is drawn, as there is no first
        // point yet or the segment is already complete.
        if (core.GetStep() != kStepSecond)
            return true;
        core.CurvaDin1.SetColor(1);
        core.CurvaDin1.MakeSegment(m_first, point, CurveKind::Line);
        return true;
    }

    bool OnValue(CadViewCore& core, const std::string& text) override
    {
        if (core.GetStep() != kStepLength)
            return false;
        double length = 0.0;
        const bool read = core.GetValue(text, length, 1.0);
        core.ClearTrackingGuides();
        CCadDrawing* drawing = core.Host().GetDrawing();
        CQVKCurves* curves = core.GetCurves();
        // Written as a negated comparison so that a NaN length is refused too. The sign does not
        // matter: -50 passes and is used as 50.
        if (!read || !(std::fabs(length) > kShortestLengthTolerances * path_tol_base()) || !drawing || !curves) {
            core.Print("Wrong value....");
            // Asks for the length again and stays at the same step, with both picked points kept.
            core.SetStepPromptText(kStepLength, FormatText(kLengthPrompt, {MessageArg{curves ? curves->unitName : ""}}),
                                   0);
            return true;
        }
        // The picked distance in raster pixels: points 300 drawing units apart at 0.5 units per
        // pixel span 600 pixels. A typed length of 60 with a unit factor of 10 then stores 60 * 10
        // / 600 = 1 per pixel.
        const double pixels = std::hypot(m_second.x - m_first.x, m_second.y - m_first.y) / drawing->rasterUnitsPerPixel;
        // With no raster file, or with both points at the same place, there is no pixel size to
        // store and the command simply ends.
        if (drawing->rasterUnitsPerPixel > 0.0 && pixels > 0.0 && !drawing->rasterFile.empty()) {
            // A copy, because the name is assigned back to the drawing after ClearRaster.
            const std::string file = drawing->rasterFile;
            const double unitFactor = curves->unitFactor > 0.0 ? curves->unitFactor : 1.0;
            const CRasterCalibration calibration;
            if (calibration.SetPixelDimension(file, std::fabs(length) * unitFactor / pixels)) {
                // The raster is dropped and loaded again only after the new pixel size has been
                // written, so that the load can take it up.
                drawing->ClearRaster();
                drawing->rasterFile = file;
                drawing->LoadRaster(true);
                core.Host().SetModified();
            } else {
                // When the write fails the loaded raster stays as it is and the drawing is not
                // marked as modified.
                core.Print("Cannot write file  " + calibration.GetPath().string());
            }
        }
        core.LeaveExtents();
        core.ClearRubberBands();
        core.ResetCommand(1, 1, 0, 1);
        return true;
    }

private:
    // Both points are in drawing coordinates and must survive from their clicks until the length
    // is accepted.
    CPoint2D m_first;
    CPoint2D m_second;
};

}  // namespace

void StartImageCalibration(CadViewCore& core)
{
    RunCommandSteps(core, std::make_unique<CalibrationCommand>(), kCommandCalibration, kStepFirst,
                    "Click the first vertex of calibration segment : ");
}
