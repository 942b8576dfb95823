/*
 * Supplies the preview geometry, size texts and controller hand-over that the foam cutting dialogs
 * have in common. The functions keep no state of their own: the chosen application lives in the
 * ini store, and the path and contours in the CCuttingPath passed in. For a hand-over,
 * ApplicationTempFile names the file, WriteApplicationFile fills it and RunApplicationController
 * starts the program on it, in that order.
 */
#include "cam/hotwire/FoamCutShared.h"

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/GCodeDialects.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/OutsidePrograms.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"

#include <algorithm>
#include <cmath>

namespace foam_cut {

// The negated comparison also catches NaN, which fails every ordering test and so becomes
// kMinScale, as do zero and negative scales.
double ClampScale(double scale)
{
    if (!(scale >= kMinScale))
        return kMinScale;
    return std::min(scale, kMaxScale);
}

// For a frame with right 200 and top 80 the axes end at (210, 0) and (0, 90).
void AddAxes(CQVKCurves& preview, const CRect2D& frame)
{
    for (const CPoint2D end : {CPoint2D(frame.right + 10, 0), CPoint2D(0, frame.top + 10)}) {
        CCurve* axis = preview.AddNewCurve(nullptr);
        axis->MakeSegment(CPoint2D(0, 0), end, CurveKind::Line);
        axis->SetColor(kAxisColour);
        axis->CutAttributes().penStyle = kDottedPen;
    }
}

std::string BlockSizeText(const CRect2D& frame)
{
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    return "Minimal foam block size = " + unit.FormatWithUnit(frame.Width() + 1, 0, 1) + " x " +
           unit.FormatWithUnit(frame.Height() + 1, 0, 1);
}

std::string CutBlockSizeText(double width, double height)
{
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    // Rounding noise of the offsets must not add a whole millimetre.
    constexpr double kNoise = 1e-6;
    const double step = unit.IsInch() ? 0.1 : 1.0;
    // Rounds in the displayed unit and converts back to millimetres. In millimetres 120.3 gives
    // 121, while 120.0000001 stays 120 thanks to kNoise; in inches 2.04 gives 2.1.
    const auto up = [&](double mm) { return unit.ToMM(std::ceil(unit.FromMM(mm) / step - kNoise) * step); };
    return "Minimal foam block size = " + unit.FormatWithUnit(up(width), 0, 1) + " x " +
           unit.FormatWithUnit(up(height), 0, 1);
}

// A 100 x 50 frame with an applied kerf of 2 grows by 1 on each side to 102 x 52. Existing
// contours replace that estimate with a rectangle of their size at (0, 0). If either side is then
// smaller than the frame's, the whole frame is returned, not a mix of both.
CRect2D CutSpan(const CRect2D& frame, const CCuttingPath& engine, bool applyKerf, double kerf)
{
    double grow = applyKerf && kerf > 0 ? kerf * 0.5 : 0.0;
    CRect2D span(frame.left - grow, frame.top + grow, frame.right + grow, frame.bottom - grow);
    if (engine.GetBubbles().GetSize() > 0) {
        const CRect2D contours = engine.GetBubblesExtents();
        span = CRect2D(0, contours.Height(), contours.Width(), 0);
    }
    if (span.Width() < frame.Width() || span.Height() < frame.Height())
        span = frame;
    return span;
}

void CopyPath(CQVKCurves& preview, const CQVKCurves& path)
{
    for (int i = 0; i < path.GetSize(); ++i)
        preview.InsertCurveCopy(path.GetAt(i), nullptr, CQVKCurves::kCurrentLayer);
}

int ReadApplication(const IniFilePath& store)
{
    const int application = store.IniReadInt(kControllerSection, kControllerKey, 0);
    return GCodeApplication(application) == nullptr ? -1 : application;
}

void WriteApplication(const IniFilePath& store, int application)
{
    store.IniWriteInt(kControllerSection, kControllerKey, application);
}

namespace {

bool IsPlanetCnc(int application)
{
    const GCodeDialectRow* row = GCodeApplication(application);
    return row != nullptr && row->controller == ControllerProgram::PlanetCnc;
}

}  // namespace

std::filesystem::path ApplicationTempFile(int application)
{
    const std::filesystem::path temp = GetDocumentsFolder() / "Temp";
    std::error_code ec;
    // The error code overload keeps a failure to create the folder from throwing.
    std::filesystem::create_directories(temp, ec);
    return MakeUniqueFileName(temp / (IsPlanetCnc(application) ? "GCodePlanetcnc.nc" : "GCodeKestruneFoam.nc"));
}

int WriteApplicationFile(CCuttingPath& engine, int application, double originX, double originY,
                         const std::filesystem::path& file, const IniFilePath& store)
{
    const GCodeDialectRow* row = GCodeApplication(application);
    if (row == nullptr) {
        store.IniWriteInt(kControllerSection, kControllerKey, -1);
        return 0;
    }
    // The origin must be set before WriteGCodeFile runs; it stays set on the engine even when the
    // path is empty and nothing is written.
    engine.SetMaterialOrigin(originX, originY);
    const int written = engine.GetPath().GetSize() == 0 ? 0 : engine.WriteGCodeFile(file, *row->make());
    // Stored only after a successful write, so a failed one leaves the previous choice in place.
    if (written)
        store.IniWriteInt(kControllerSection, kControllerKey, application);
    return written;
}

void RunApplicationController(const std::filesystem::path& file, int application)
{
    // An index without a dialect row, such as -1, is not PlanetCnc and therefore takes the second
    // branch.
    if (IsPlanetCnc(application))
        RunPlanetCncController(file);
    else
        RunFoamCuttingController(file, application);
}

}  // namespace foam_cut
