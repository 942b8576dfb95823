// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/views/CViewCad.h"
#include "cad/views/CadViewDialogs.h"
#include "core/model/drawing/CCadDrawing.h"

#include "app/FoamCutPorts.h"
#include "ui/cam/CDialSimpleCut.h"

void InstallFoamCutPorts(QWidget& frame)
{
    CadViewDialogs& dialogs = GetCadViewDialogs();
    dialogs.simpleCut = [&frame](CViewCad& /*view*/, CCadDrawing& parts) {
        CDialSimpleCut dialog(&frame);
        dialog.SetSourceDrawing(&parts);
        dialog.exec();
        // Everything the dialog makes goes to files and settings.
        return false;
    };
}
