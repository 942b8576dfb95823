// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"

#include "app/RasterPorts.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "cam/hotwire/FileImporters.h"
#include "core/model/parts/ContourAssembly.h"
#include "ui/raster/CDialAddBackgroundImage.h"
#include "ui/raster/CDialAutotrace2.h"
#include "ui/raster/CDialAutotraceElements.h"
#include "ui/raster/CDialFilterScaleElements.h"

#include <QWidget>

bool& ShowVectorSelectionDialog()
{
    static bool on = false;
    return on;
}

bool& ShowAdvancedRasterDialog()
{
    static bool on = false;
    return on;
}

void InstallRasterImportPorts(QWidget& frame)
{
    ImportPorts& ports = GetImportPorts();
    ports.alwaysFilter = [] { return ShowVectorSelectionDialog(); };
    ports.showTraceDialog = [] { return ShowAdvancedRasterDialog(); };
    ports.filterElements = [&frame](CQVKCurves& source, CQVKCurves& elements, bool regionMode,
                                    bool /*interactive*/) -> std::optional<ImportFilterAnswer> {
        CDialFilterScaleElements dialog(&source, &elements,
                                        regionMode ? FilterScaleMode::Parts : FilterScaleMode::AsGiven, false, &frame);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        if (dialog.DontShowAgain())
            ShowVectorSelectionDialog() = false;
        // The elements change; the collection keeps its own units.
        elements.RemoveAllCurves();
        if (CQVKCurves* kept = dialog.GetScaledElements())
            elements.AppendCurves(*kept, false, nullptr, false);
        return ImportFilterAnswer{dialog.ManualFix(), dialog.ScaleFactor()};
    };
    ports.trace = [&frame](const std::filesystem::path& image, bool polylineMode, bool /*interactive*/, bool showDialog,
                           CQVKCurves& target) -> std::optional<ImportTraceAnswer> {
        const RasterImportMode mode = polylineMode ? RasterImportMode::Polylines : RasterImportMode::Regions;
        CDialAutotrace2 dialog(false, mode, &frame);
        // An image that cannot be read was reported with its reason.
        if (!dialog.LoadRasterFile(image, mode, false))
            return std::nullopt;
        if (showDialog) {
            if (dialog.exec() != QDialog::Accepted)
                return std::nullopt;
            if (dialog.DontShowAgain())
                ShowAdvancedRasterDialog() = false;
        } else if (!dialog.TraceAll()) {
            // Not preprocessed: the dialog said so.
            return std::nullopt;
        }
        // An image with nothing to trace goes on empty, so that the importer
        // says that it found no polyline or part.
        CQVKCurves* traced = dialog.GetResult();
        if (!traced)
            return std::nullopt;
        target.RemoveAllCurves();
        target.AppendCurves(*traced, false, nullptr, false);
        return ImportTraceAnswer{showDialog && dialog.ManualFix()};
    };
}

void InstallRasterPorts(QWidget& frame)
{
    CadViewDialogs& dialogs = GetCadViewDialogs();
    dialogs.autoTrace = [&frame](CViewCad& /*view*/, CCadDrawing& source, CQVKCurves& traced) {
        CDialAutotraceElements dialog(source, &frame);
        if (dialog.exec() != QDialog::Accepted || !dialog.Result())
            return false;
        traced.AppendCurves(*dialog.Result(), false, nullptr, false);
        return true;
    };
    dialogs.backgroundImage = [&frame](CViewCad& /*view*/, BackgroundImageChoice& choice) {
        CDialAddBackgroundImage dialog(choice.unitFactor, choice.unitAbbrev, &frame);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choice.file = dialog.FileName();
        choice.sizeChoice = static_cast<int>(dialog.Mode());
        // The view takes the sizes in millimetres.
        choice.width = dialog.ImageWidth() * choice.unitFactor;
        choice.height = dialog.ImageHeight() * choice.unitFactor;
        return true;
    };
    // Groups that no other stage closes are traced from a picture of them.
    SetRasterContourStage([](CQVKCurves& group, CQVKCurves& out) { return group.TraceRasterContour(out); });
}
