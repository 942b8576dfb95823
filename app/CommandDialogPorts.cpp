/*
 * Fills the slots through which the command engine and the properties dialog open their windows,
 * so that those callers need not know the dialog classes. A typical slot checks that the drawing
 * is there, runs one modal dialog, calls afterDialog and turns the dialog's result into the answer
 * the caller expects. The attribute prompt and the property dialogs do not call afterDialog, and
 * neither does a slot that returns before showing anything. Data travels through references to
 * jobs or settings that belong to the caller.
 */
#include "app/CommandDialogPorts.h"

#include "app/CGlobalObjects.h"

#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "cad/commands/draw/InsertionSettings.h"
#include "cad/commands/modify/ArrayJobs.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/Reporter.h"
#include "ui/dialogs/CDialArrays.h"
#include "ui/dialogs/CDialAttributeValues.h"
#include "ui/dialogs/CDialBlockDefinition.h"
#include "ui/dialogs/CDialBlocksManager.h"
#include "ui/dialogs/CDialInsertBlock.h"
#include "ui/dialogs/CDialInsertPartBlock.h"
#include "ui/dialogs/CDialInsertXRef.h"
#include "ui/dialogs/CDialMathPline.h"
#include "ui/dialogs/CDialSelectionFilter.h"
#include "ui/dialogs/SelectionLists.h"
#include "ui/framework/CDialOkCancelModify.h"
#include "ui/dialogs/CDialProperties.h"
#include "core/model/drawing/CPrintSheet.h"
#include "ui/views/CPaperSizeTable.h"
#include "ui/views/CPrinterList.h"
#include "ui/views/CStampaSheet.h"
#include "ui/dialogs/CDialLayoutsManager.h"
#include "ui/styles/CDialGeomTolerance.h"
#include "ui/styles/CDialTestoMultilineaSheet.h"
#include "ui/styles/CDialTextStyle.h"
#include "ui/styles/CStileQuotaSheet.h"

#include <memory>

// Both arguments are copied into the stored functions, so the parent window must live as long as
// the slots can be called. The callback is invoked without a test and must therefore hold a
// function. Calling this again replaces the slots.
void InstallCommandDialogPorts(QWidget* parent, std::function<void()> afterDialog)
{
    CommandDialogs& ports = GetCommandDialogs();
    ports.insertBlock = [parent, afterDialog](CadViewCore& core, BlockInsertion& settings) {
        CCadDrawing* drawing = core.Host().GetDrawing();
        // Without a drawing nothing is shown, so there is no keyboard focus to give back and
        // afterDialog is left out.
        if (!drawing)
            return false;
        CDialInsertBlock dialog(parent);
        dialog.SetSettings(*drawing, settings);
        const bool ok = dialog.exec() == QDialog::Accepted;
        afterDialog();
        return ok;
    };
    // A part of a library in the program's part-library folder.
    ports.insertPartBlock = [parent, afterDialog](CadViewCore& core, BlockInsertion& settings, double) {
        // The unnamed number belongs to the slot's signature and has no effect here. The folder
        // comes from the globals and the unit factor from the curves, hence the three tests before
        // the dialog is built.
        CCadDrawing* drawing = core.Host().GetDrawing();
        const CGlobalObjects* globals = GetGlobalObjects();
        if (!drawing || !drawing->GetCurves() || !globals)
            return false;
        CDialInsertPartBlock dialog(globals->m_folders.partLib, parent);
        dialog.SetSettings(*drawing, settings, drawing->GetCurves()->unitFactor);
        const bool ok = dialog.exec() == QDialog::Accepted;
        afterDialog();
        return ok;
    };
    ports.blockDefinition = [parent, afterDialog](CadViewCore& core, BlockDefinitionJob& job) {
        CDialBlockDefinition dialog(core, job, parent);
        const int result = dialog.exec();
        afterDialog();
        // Besides OK the dialog can end with two codes of its own, which send the caller off to
        // get a point or a selection. Whatever else it returns, a plain close included, counts as
        // Cancel.
        switch (result) {
        case QDialog::Accepted: return BlockDefinitionAnswer::Ok;
        case CDialBlockDefinition::kPickPoint: return BlockDefinitionAnswer::PickBasePoint;
        case CDialBlockDefinition::kSelectObjects: return BlockDefinitionAnswer::SelectObjects;
        default: return BlockDefinitionAnswer::Cancel;
        }
    };
    ports.insertXref = [parent, afterDialog](CadViewCore& core, XrefInsertion& settings) {
        CCadDrawing* drawing = core.Host().GetDrawing();
        if (!drawing || !drawing->GetCurves())
            return false;
        const std::string file = GetReporter().ChooseFileToOpen(drawing->filePath, "Varnok file (*.vk1)|*.vk1||");
        bool ok = false;
        // An empty name means that no file was chosen. The function then still runs on to
        // afterDialog, because the file chooser has already been on screen.
        if (!file.empty()) {
            CDialInsertXRef dialog(drawing->filePath, drawing->GetCurves()->unitFactor, parent);
            // The order matters: the dialog is shown only once it has accepted the file. The
            // settings are filled on OK alone, so a refused file or a Cancel leaves the caller's
            // values as they were.
            ok = dialog.SetReferenceFile(file) && dialog.exec() == QDialog::Accepted;
            if (ok)
                dialog.FillInsertion(settings);
        }
        afterDialog();
        return ok;
    };
    ports.blocksManager = [parent, afterDialog](CadViewCore& core) {
        CDialBlocksManager dialog(core, parent);
        // The result of exec is ignored on purpose of the answer below: what counts is whether
        // something was imported, not which button closed the dialog.
        dialog.exec();
        afterDialog();
        return dialog.Imported();
    };
    // A new insert of a block with attributes asks for their values.
    InputAttributeValuesPrompt() = [parent](const std::string& blockName, CQVKCurves& attributes) {
        CDialAttributeValues dialog(blockName, attributes, parent);
        // A negative index means that there is no attribute to ask for, and the dialog is skipped.
        // The answer is true in either case, even when the user dismisses the dialog.
        if (dialog.Logic().FirstAsked() >= 0)
            dialog.exec();
        return true;
    };
    ports.multilineText = [parent, afterDialog](CadViewCore& core, MultilineTextJob& job) {
        CQVKCurves* curves = core.GetCurves();
        if (!curves)
            return false;
        // When the host has no current text style, the sheet starts with the one named Standard.
        CDialTestoMultilineaSheet sheet(curves->GetTextStyleTable(),
                                        core.Host().GetCurrentTextStyle().value_or(std::string("Standard")), job,
                                        parent);
        const bool ok = sheet.exec() == QDialog::Accepted;
        afterDialog();
        return ok;
    };
    ports.mathPolyline = [parent, afterDialog](CadViewCore&, MathPolylineForm form) -> std::optional<CPointList> {
        std::unique_ptr<CDialMathPlineBase> dialog;
        // Each form needs its case here: the pointer starts out null and is used right after the
        // switch, so a new form without a case would crash.
        switch (form) {
        case MathPolylineForm::Cartesian: dialog = std::make_unique<CDialMathPline>(parent); break;
        case MathPolylineForm::CartesianParametric: dialog = std::make_unique<CDialMathPlineCP>(parent); break;
        case MathPolylineForm::Polar: dialog = std::make_unique<CDialMathPlineP>(parent); break;
        case MathPolylineForm::PolarParametric: dialog = std::make_unique<CDialMathPlinePP>(parent); break;
        }
        const bool ok = dialog->exec() == QDialog::Accepted;
        afterDialog();
        // An empty optional stands for Cancel, which keeps it distinct from a confirmed curve
        // whose point list is empty.
        if (!ok)
            return std::nullopt;
        return dialog->Points();
    };
    ports.gridArray = [parent, afterDialog](CadViewCore&, GridArrayJob& job) {
        CDialGridArray dialog(job, parent);
        const bool ok = dialog.exec() == QDialog::Accepted;
        afterDialog();
        // The dialog's own answer counts only after OK; any other way out is reported as Cancel.
        // The polar array below follows the same rule.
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
        // Modify is a third result code, tested first because the line below knows only OK and
        // everything else.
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
        // On OK the mask goes to three places: the collection, the active filter of the command
        // state and its saved copy. They must be set together, or the saved copy would still hold
        // the old mask. Cancel changes none of them.
        if (ok) {
            curves->filterMask = dialog.Mask();
            CadCommandState& s = view.GetCore().State();
            s.selectionFilter = s.savedSelectionFilter = dialog.Mask();
        }
        return ok;
    };
    // The properties of the selection; the view is repainted after each Apply.
    ports.properties = [parent, afterDialog](CadViewCore& core) {
        CCadDrawing* drawing = core.Host().GetDrawing();
        if (!drawing)
            return false;
        // The callback holds core by reference, which works because the dialog is gone before this
        // function returns.
        CDialProperties dialog(
            *drawing,
            [&core] {
                core.RefreshView(false);
                core.Host().RedrawNow();
            },
            parent);
        dialog.exec();
        afterDialog();
        // Asks the dialog instead of using the result of exec, since an Apply may have changed the
        // drawing before the dialog was cancelled.
        return dialog.IsModified();
    };
    // The buttons of the properties tree: each dialog edits a copy, which
    // goes back to the caller only on OK.
    PropertyDialogPorts& properties = GetPropertyDialogPorts();
    // Opens over the owner passed in by the caller and not over the captured parent, so that the
    // dialog lies above the window whose button was pressed.
    properties.textStyle = [](QWidget* owner, CTextStyle& style, const CTextStyleTable* list) {
        CTextStyle copy = style;
        CDialTextStyle dialog(copy, list, owner);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        style = copy;
        return true;
    };
    properties.dimensionStyle = [](QWidget* owner, CDimensionStyle& style) {
        CDimensionStyle copy = style;
        CStileQuotaSheet sheet(copy, false, owner);
        if (sheet.exec() != QDialog::Accepted)
            return false;
        style = copy;
        return true;
    };
    // Here the dialog holds the working data itself: the frame is put in before exec and fetched
    // only after OK.
    properties.toleranceFrame = [](QWidget* owner, CToleranceFrameData& frame) {
        CDialGeomTolerance dialog(owner);
        dialog.SetFrame(frame);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        frame = dialog.Frame();
        return true;
    };
    // The printing layouts: the print settings sheet with the program's papers
    // and printers, and the layouts manager that opens it for Modify.
    ports.printSheet = [parent, afterDialog](CadViewCore&, CPrintSheetData& record, bool allowPick, bool& pickArea) {
        CStampaSheet sheet(record, allowPick, CPaperSizeTable(), CPrinterList(), parent);
        const bool ok = sheet.exec() == QDialog::Accepted;
        // Written on both ways out: after Cancel it is false, even if the area pick was asked for
        // in the sheet.
        pickArea = ok && sheet.PickArea();
        afterDialog();
        return ok;
    };
    ports.layoutsManager = [parent, afterDialog](CadViewCore& core) {
        CCadDrawing* drawing = core.Host().GetDrawing();
        if (!drawing)
            return false;
        // The callback below holds this variable by reference because the manager does not exist
        // yet while its own constructor arguments are being made. Once it does, owner is pointed
        // at it, and the sheets opened for Modify lie over the manager instead of the main window.
        QWidget* owner = parent;
        CDialLayoutsManager dialog(
            *drawing,
            [&owner](CPrintSheetData& record) {
                CStampaSheet sheet(record, false, CPaperSizeTable(), CPrinterList(), owner);
                return sheet.exec() == QDialog::Accepted;
            },
            parent);
        owner = &dialog;
        // Must be set before exec, as changes are reported while the manager is open. Each one
        // marks the document as modified and refreshes the view.
        dialog.Logic().onModified = [&core] {
            core.Host().SetModified();
            core.RefreshView(false);
        };
        dialog.exec();
        afterDialog();
        // Tells the caller whether a new layout was asked for; how the manager was closed plays no
        // part.
        return dialog.NewLayoutAsked();
    };
    // The pick chooser and the lists of the answer "?" of the named steps.
    InstallSelectionLists(parent, afterDialog);
}
