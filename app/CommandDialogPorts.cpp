#include "app/CommandDialogPorts.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "cad/commands/draw/InsertionSettings.h"
#include "cad/commands/modify/ArrayJobs.h"
#include "cad/views/CViewCad.h"
#include "cad/views/CadViewDialogs.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "ui/dialogs/CDialArrays.h"
#include "ui/dialogs/CDialMathPline.h"
#include "ui/dialogs/CDialSelectionFilter.h"
#include "ui/framework/CDialOkCancelModify.h"
#include "ui/styles/CDialInsertBlock.h"
#include "ui/styles/CDialTestoMultilineaSheet.h"

#include <QFileDialog>

#include <memory>

void InstallCommandDialogPorts(QWidget* parent, std::function<void()> afterDialog)
{
    CommandDialogs& ports = GetCommandDialogs();
    ports.insertBlock = [parent, afterDialog](CadViewCore& core, BlockInsertion& settings) {
        CQVKCurves* curves = core.GetCurves();
        if (!curves)
            return false;
        CDialInsertBlock dialog(*curves, settings, parent);
        const bool ok = dialog.exec() == QDialog::Accepted;
        afterDialog();
        return ok;
    };
    // A part library file, then one of its blocks.
    ports.insertPartBlock = [parent, afterDialog](CadViewCore&, BlockInsertion& settings, double) {
        const QString file = QFileDialog::getOpenFileName(parent, QStringLiteral("Part Library"), QString(),
                                                          QStringLiteral("Drawings (*.vk1 *.VK1)"));
        bool ok = false;
        if (!file.isEmpty()) {
            auto library = std::make_unique<CCadDrawing>();
            library->Attach("", nullptr);
            if (library->LoadFile(file.toStdString()) != 0 && library->GetCurves()) {
                CDialInsertBlock dialog(*library->GetCurves(), settings, parent, true);
                ok = dialog.exec() == QDialog::Accepted;
                if (ok) {
                    settings.library = std::move(library);
                    settings.libraryFile = file.toStdString();
                }
            }
        }
        afterDialog();
        return ok;
    };
    ports.multilineText = [parent, afterDialog](CadViewCore& core, MultilineTextJob& job) {
        CQVKCurves* curves = core.GetCurves();
        if (!curves)
            return false;
        CDialTestoMultilineaSheet sheet(curves->GetTextStyleTable(),
                                        core.Host().GetCurrentTextStyle().value_or(std::string("Standard")), job,
                                        parent);
        const bool ok = sheet.exec() == QDialog::Accepted;
        afterDialog();
        return ok;
    };
    ports.mathPolyline = [parent, afterDialog](CadViewCore&, MathPolylineForm form) -> std::optional<CPointList> {
        std::unique_ptr<CDialMathPlineBase> dialog;
        switch (form) {
        case MathPolylineForm::Cartesian: dialog = std::make_unique<CDialMathPline>(parent); break;
        case MathPolylineForm::CartesianParametric: dialog = std::make_unique<CDialMathPlineCP>(parent); break;
        case MathPolylineForm::Polar: dialog = std::make_unique<CDialMathPlineP>(parent); break;
        case MathPolylineForm::PolarParametric: dialog = std::make_unique<CDialMathPlinePP>(parent); break;
        }
        const bool ok = dialog->exec() == QDialog::Accepted;
        afterDialog();
        if (!ok)
            return std::nullopt;
        return dialog->Points();
    };
    ports.gridArray = [parent, afterDialog](CadViewCore&, GridArrayJob& job) {
        CDialGridArray dialog(job, parent);
        const bool ok = dialog.exec() == QDialog::Accepted;
        afterDialog();
        return ok ? dialog.Answer() : ArrayDialogAnswer::Cancel;
    };
    ports.polarArray = [parent, afterDialog](CadViewCore&, PolarArrayJob& job) {
        CDialPolarArray dialog(job, parent);
        const bool ok = dialog.exec() == QDialog::Accepted;
        afterDialog();
        return ok ? dialog.Answer() : ArrayDialogAnswer::Cancel;
    };
    ports.arrayPreview = [parent, afterDialog](CadViewCore&, const std::string& caption) {
        CDialOkCancelModify dialog(QString::fromStdString(caption), parent);
        const int result = dialog.exec();
        afterDialog();
        if (result == CDialOkCancelModify::kModify)
            return ArrayPreviewAnswer::Modify;
        return result == QDialog::Accepted ? ArrayPreviewAnswer::Ok : ArrayPreviewAnswer::Cancel;
    };
    // "Filter selectable objects": the mask becomes the view's own and the collection's.
    GetCadViewDialogs().selectionFilter = [parent, afterDialog](CViewCad& view) {
        CQVKCurves* curves = view.GetDrawing() ? view.GetDrawing()->GetCurves() : nullptr;
        if (!curves)
            return false;
        CDialSelectionFilter dialog(curves->filterMask, parent);
        const bool ok = dialog.exec() == QDialog::Accepted;
        afterDialog();
        if (ok) {
            curves->filterMask = dialog.Mask();
            CadCommandState& s = view.GetCore().State();
            s.selectionFilter = s.savedSelectionFilter = dialog.Mask();
        }
        return ok;
    };
}
