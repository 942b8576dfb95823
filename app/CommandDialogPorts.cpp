#include "app/CommandDialogPorts.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "cad/commands/draw/InsertionSettings.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "cad/views/CPaperSizeTable.h"
#include "cad/views/CPrinterList.h"
#include "cad/views/CStampaSheet.h"
#include "ui/dialogs/CDialMathPline.h"
#include "ui/dialogs/CDialLayoutsManager.h"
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
    // The printing layouts: the print settings sheet with the program's papers
    // and printers, and the layouts manager that opens it for Modify.
    ports.printSheet = [parent, afterDialog](CadViewCore&, CPrintSheetData& record, bool allowPick, bool& pickArea) {
        CStampaSheet sheet(record, allowPick, CPaperSizeTable(), CPrinterList(), parent);
        const bool ok = sheet.exec() == QDialog::Accepted;
        pickArea = ok && sheet.PickArea();
        afterDialog();
        return ok;
    };
    ports.layoutsManager = [parent, afterDialog](CadViewCore& core) {
        CCadDrawing* drawing = core.Host().GetDrawing();
        if (!drawing)
            return false;
        QWidget* owner = parent;
        CDialLayoutsManager dialog(
            *drawing,
            [&owner](CPrintSheetData& record) {
                CStampaSheet sheet(record, false, CPaperSizeTable(), CPrinterList(), owner);
                return sheet.exec() == QDialog::Accepted;
            },
            parent);
        owner = &dialog;
        dialog.Logic().onModified = [&core] {
            core.Host().SetModified();
            core.RefreshView(false);
        };
        dialog.exec();
        afterDialog();
        return dialog.NewLayoutAsked();
    };
}
