// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "cam/hotwire/FileImporters.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/parts3d/TaperedPartEditor.h"
#include "core/geometry/GeometryTolerances.h"
#include "platform/base/Reporter.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/FileUtils.h"
#include "platform/base/Folders.h"

#include "app/FoamCutPorts.h"
#include "app/OutsidePrograms.h"
#include "app/RasterPorts.h"
#include "platform/qt/DialogFilter.h"
#include "ui/cam/CDialAlongVectorCut.h"
#include "ui/cam/CDialCutText.h"
#include "ui/cam/CDialSimpleCut.h"
#include "ui/cam/CWizardFoamCutting.h"
#include "ui/cam/CDialTangentialCut.h"
#include "ui/cam/CCutParts3DSheet.h"
#include "ui/cam/CDialTaperedPart.h"
#include "core/model/collection/CQVKCurves.h"

#include <QFileDialog>

#include <cmath>

namespace {

namespace fs = std::filesystem;

// Shows the file dialog of the import ports and returns the path with the number of the filter in
// use, or nothing when the user cancels.
std::optional<ImportFileChoice> ChooseImportFile(QWidget& frame, const std::string& proposed, const std::string& filter,
                                                 int index)
{
    QFileDialog dialog(&frame, QString(), QString::fromStdString(proposed));
    dialog.setObjectName("ImportFileDialog");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("dxf");
    // The filter text becomes one list entry per filter, split at Qt's ";;" separator. The same
    // list serves to preselect a filter and to find the chosen one again.
    const QStringList filters = DialogFilter(filter).split(";;");
    dialog.setNameFilters(filters);
    // Filter numbers count from 1, so number 2 selects filters[1]. A number outside the list, such
    // as 0, leaves the dialog's own default.
    if (index >= 1 && index <= filters.size())
        dialog.selectNameFilter(filters[index - 1]);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    ImportFileChoice choice;
    choice.path = files.isEmpty() ? fs::path() : fs::path(files.first().toStdString());
    // Back to counting from 1: the first filter gives 1. A filter that is not found gives -1 + 1 =
    // 0, a number that preselects nothing when it is passed in again.
    choice.filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
    return choice;
}

// The converted file outlives the converter, which empties its work folders.
std::optional<fs::path> ConvertForImport(QWidget& frame, const fs::path& file)
{
    // The temporary folder holds both the converter's work folders and the copy that is kept.
    const fs::path temp = GetTempFolder();
    CDwgDxfConverter converter(temp);
    const std::optional<fs::path> converted = converter.ConvertToDxf(file, &frame);
    if (!converted)
        return std::nullopt;
    // The name is fixed, so each conversion replaces the copy of the one before. A caller must
    // have read the file before the next conversion starts.
    const fs::path kept = temp / "ImportR12.dxf";
    std::error_code ec;
    // Without overwrite_existing the copy would fail as soon as a file of an earlier import is
    // there. A failed copy gives no path rather than an exception.
    if (!fs::copy_file(*converted, kept, fs::copy_options::overwrite_existing, ec))
        return std::nullopt;
    return kept;
}

// Gives the importers their file dialog, converter and unit, then lets the drawing window's two
// import entries use them. The frame is held by reference and must outlive the ports.
void InstallImportPorts(QWidget& frame)
{
    ImportPorts& ports = GetImportPorts();
    ports.chooseFile = [&frame](const std::string& proposed, const std::string& filter, int index) {
        return ChooseImportFile(frame, proposed, filter, index);
    };
    ports.convertToR12 = [&frame](const fs::path& file) { return ConvertForImport(frame, file); };
    // The unit is looked up at each call, so a change of the user's unit applies without
    // installing the ports again.
    ports.inchMode = [] { return GetUnitOfMeasure().IsInch(); };
    InstallRasterImportPorts(frame);

    CadViewDialogs& dialogs = GetCadViewDialogs();
    // On a hand-fix answer the drawing takes the file's elements as they are.
    dialogs.importRegions = [](CViewCad& /*view*/, CQVKCurves& out) {
        CRegionsImporter importer;
        // A count of 0 ends the import before anything is added to the drawing's curves.
        if (importer.ImportFromFile(true, false) == 0)
            return false;
        out.AppendCurves(importer.ManualFix() ? *importer.Source().GetCurves() : importer.ResultCurves(), false,
                         nullptr, false);
        return true;
    };
    dialogs.importPolyline = [](CViewCad& /*view*/, CQVKCurves& out) {
        CPolylineImporter importer;
        if (importer.ImportFromFile(true, false) == 0)
            return false;
        // A fix by hand brings in all the curves of the source file, while the normal result is
        // one polyline, which is put in the current layer.
        if (importer.ManualFix())
            out.AppendCurves(*importer.Source().GetCurves(), false, nullptr, false);
        else
            out.InsertCurveCopy(&importer.Result(), nullptr, CQVKCurves::kCurrentLayer);
        return true;
    };
}

// Saves the imported elements as a new drawing of the user's unit and opens it.
bool OpenDrawingForFixing(CCadDrawing& drawing, const std::function<bool(const std::string&)>& openDrawing)
{
    // The steps below work on the drawing itself, not on a copy: after the call its curves carry
    // the user's unit.
    CQVKCurves& curves = *drawing.GetCurves();
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    if (unit.IsInch()) {
        // The imported coordinates are in millimetres. In inch mode ToMM(1.0) is 25.4, so the
        // drawing is labelled as inches and scaled by 1/25.4 about the origin: a length of 50.8
        // becomes 2.
        curves.SetUnits("inch", "in", unit.ToMM(1.0));
        curves.ScaleAll(CPoint2D(0, 0), 1.0 / unit.ToMM(1.0));
    }
    // The extents are computed after the scaling and only then copied to the drawing; taken
    // earlier they would still be in millimetres.
    curves.RecalcExtents(false);
    drawing.extents = curves.GetExtentsRect();
    // A unique name keeps the drawings saved by earlier imports from being overwritten.
    const fs::path file = MakeUniqueFileName(GetDocumentsFolder() / "Debug.vk1");
    // When saving fails nothing is opened, and the callers pass the false on.
    if (!drawing.SaveFile(file.string(), false))
        return false;
    return openDrawing(file.string());
}

}  // namespace

// Fills two sets of ports: those of the drawing window, whose dialogs have the frame as parent,
// and those of "Cut a text", which get their parent at each call. The frame is kept by reference
// and must outlive the drawing window's ports.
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
    // The letters of "Cut a text" go to the same dialog.
    GetCutTextPorts().simpleCut = [](QWidget* parent, CCadDrawing& letters) {
        CDialSimpleCut dialog(parent);
        dialog.SetSourceDrawing(&letters);
        dialog.exec();
    };
    // The profile of the drawing window's "Cut along vector", in millimetres.
    dialogs.alongVectorCut = [&frame](CViewCad& /*view*/, CCurve& profile) {
        CDialAlongVectorCut dialog(&frame);
        dialog.SetSource(&profile);
        dialog.exec();
        return false;
    };
    InstallImportPorts(frame);
    // The foam-cutting wizard: the drawing window's selected parts, and the
    // letters of "Cut a text" (grouped when the user keeps a letter's pieces together).
    dialogs.foamWizard = [&frame](CViewCad& /*view*/, CQVKCurves& parts) {
        RunFoamCuttingWizard(&frame, parts, false);
        // Everything the wizard makes goes to files and settings.
        return false;
    };
    GetCutTextPorts().wizard = [](QWidget* parent, CQVKCurves& letters, bool grouped) {
        return RunFoamCuttingWizard(parent, letters, grouped);
    };
    // A tapered part from the first two parts (the first twice when alone), in
    // the drawing's unit; their offset is asked about only when there are two.
    dialogs.taperedPart = [&frame](CViewCad& view, CQVKCurves& parts) {
        // Without this test GetAt(0) below would be asked of an empty collection.
        if (parts.GetSize() == 0)
            return false;
        // The unit name, abbreviation and factor come from the view's drawing; the parts' own
        // units serve only when the view has no drawing or the drawing no curves.
        const CQVKCurves* source = view.GetDrawing() ? view.GetDrawing()->GetCurves() : nullptr;
        const CQVKCurves& units = source ? *source : parts;
        // The test of the size comes first, so a single part, whose two sides coincide, keeps its
        // offset without a question.
        const bool keepOffset = parts.GetSize() < 2 || AskKeepOffset();
        RunNewTaperedPart(&frame, *parts.GetAt(0), *parts.GetAt(parts.GetSize() < 2 ? 0 : 1), units.unitName,
                          units.unitAbbrev, units.unitFactor, keepOffset);
        return false;
    };
    dialogs.taperedArchive = [&frame](CViewCad& /*view*/) {
        RunTaperedPartsArchive(&frame);
        return false;
    };
}

// Imports two sides and opens the tapered part dialog on them. The result is true only when a side
// went to a fix by hand and its drawing was opened; a cancelled import and a finished dialog both
// return false.
bool CutNewTaperedPartFromFiles(QWidget& frame, const std::function<bool(const std::string& path)>& openDrawing)
{
    GetReporter().ShowMessage(tapered_msg::kChooseSides, TaperedPartText(tapered_msg::kChooseSides),
                              MessageType::Information);
    // The left side first, then the right one: the first entity of each file.
    CRegionsImporter left;
    // Each import must succeed before the next step: an empty left side ends the command without
    // asking for the right one.
    if (left.ImportFromFile(true, false) == 0)
        return false;
    // A fix by hand of the left side also ends the command here, since only the drawing to be
    // fixed is opened. The user starts again with the repaired side.
    if (left.ManualFix())
        return OpenDrawingForFixing(left.Source(), openDrawing);
    CRegionsImporter right;
    if (right.ImportFromFile(true, false) == 0)
        return false;
    if (right.ManualFix())
        return OpenDrawingForFixing(right.Source(), openDrawing);
    // Both results need at least one curve because the first of each is taken below.
    if (left.ResultCurves().GetSize() == 0 || right.ResultCurves().GetSize() == 0)
        return false;
    // The sides are copied so that the change of unit below does not touch the importers' results.
    CCurve first(-1);
    CCurve second(-1);
    first.Copy(*left.ResultCurves().GetAt(0));
    second.Copy(*right.ResultCurves().GetAt(0));
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    if (unit.IsInch()) {
        // Both sides are scaled about the same origin, so their positions relative to each other
        // shrink by the same factor: centres 25.4 mm apart end up 1 inch apart.
        first.Scale(CPoint2D(0, 0), 1.0 / unit.ToMM(1.0));
        second.Scale(CPoint2D(0, 0), 1.0 / unit.ToMM(1.0));
    }
    const CPoint2D a = first.GetExtents().Center();
    const CPoint2D b = second.GetExtents().Center();
    // Sides whose centres coincide within the tolerance have no offset to ask about, and the
    // question is then skipped. Centres at (10, 5) and (13, 9) give a distance of 5, which is
    // compared with the tolerance. The distance is measured after the scaling, in the user's unit.
    const bool keepOffset = std::hypot(b.x - a.x, b.y - a.y) <= ModelLengthTolerance() || AskKeepOffset();
    RunNewTaperedPart(&frame, first, second, unit.GetUnitName(), unit.GetUnitAbbrev(), unit.FromMM(1.0), keepOffset);
    return false;
}

// Goes from the file to the Simple cut dialog unless the user wants to fix the elements by hand.
// False therefore covers a cancelled import as well as a completed cut.
bool CutPartsFromFile(QWidget& frame, const std::function<bool(const std::string& path)>& openDrawing)
{
    CRegionsImporter importer;
    if (importer.ImportFromFile(false, false) == 0)
        return false;
    if (importer.ManualFix())
        return OpenDrawingForFixing(importer.Source(), openDrawing);
    // The dialog gets the address of the importer's result. The importer is declared first and so
    // is destroyed last, which keeps that drawing alive while the dialog exists.
    CDialSimpleCut dialog(&frame);
    dialog.SetSourceDrawing(&importer.Result());
    dialog.exec();
    return false;
}

bool CutNestedPartsFromFile(QWidget& frame, const std::function<bool(const std::string& path)>& openDrawing)
{
    CRegionsImporter importer;
    if (importer.ImportFromFile(false, false) == 0)
        return false;
    if (importer.ManualFix())
        return OpenDrawingForFixing(importer.Source(), openDrawing);
    // A result without a curve collection skips the wizard; dereferencing the null pointer would
    // be undefined.
    if (importer.Result().GetCurves() != nullptr)
        RunFoamCuttingWizard(&frame, *importer.Result().GetCurves(), false);
    return false;
}

// Follows the same path as the cuts of parts, but with a polyline importer, whose single result is
// the profile for the dialog.
bool CutAlongVectorFromFile(QWidget& frame, const std::function<bool(const std::string& path)>& openDrawing)
{
    CPolylineImporter importer;
    if (importer.ImportFromFile(true, true) == 0)
        return false;
    if (importer.ManualFix())
        return OpenDrawingForFixing(importer.Source(), openDrawing);
    // Declared after the importer for the same reason as in CutPartsFromFile: the dialog holds a
    // pointer to its result.
    CDialAlongVectorCut dialog(&frame);
    dialog.SetSource(&importer.Result());
    dialog.exec();
    return false;
}

void RunTangentialCut(QWidget* parent)
{
    // The dialog is modal and its result is not used, so accepting and cancelling look the same to
    // the caller.
    CDialTangentialCut dialog(parent);
    dialog.exec();
}
