// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"

#include "app/RasterPorts.h"
#include "cad/views/CViewCad.h"
#include "cad/views/CadViewDialogs.h"
#include "core/model/parts/ContourAssembly.h"
#include "ui/raster/CDialAddBackgroundImage.h"
#include "ui/raster/CDialAutotraceElements.h"

#include <QWidget>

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
