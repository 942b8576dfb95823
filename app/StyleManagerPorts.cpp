/*
 * Fills the ports in GetCadViewDialogs() and LayerLinePatternPort() with functions that run the
 * style managers as modal dialogs. The three view ports follow one path: find the curves of the
 * view's drawing, load the dialog from them and from the view's ScreenContext, run it, call
 * afterDialog, and copy the choices back on OK. The layer port starts from a drawing instead and
 * returns the chosen pattern to its caller, leaving the ScreenContext alone. The dialogs share the
 * program's style tables, and without curves a port gives up before building one.
 */
#include "app/StyleManagerPorts.h"

#include "app/CGlobalObjects.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CSymbol.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/ProgramStyleTables.h"
#include "platform/base/Folders.h"
#include "ui/dialogs/CDialLayersManager.h"
#include "ui/styles/CDialHatchStylesManager.h"
#include "ui/styles/CDialLinetypesManager.h"
#include "ui/styles/CDialTextStylesManager.h"

namespace {
// The folder a program table is kept in; the documents folder's own when the start-up has not named it.
std::filesystem::path Folder(std::string ProgramFolders::*member, const char* fallback)
{
    // Looked up each time a dialog is built, so a folder named after the ports were installed
    // still counts. With textStyles empty, for example, the result is TextStyles below the
    // documents folder.
    const CGlobalObjects* globals = GetGlobalObjects();
    if (globals && !(globals->m_folders.*member).empty())
        return globals->m_folders.*member;
    return GetDocumentsFolder() / fallback;
}

// Null for a view without a drawing as well as for a drawing without curves, so callers need one
// test only.
CQVKCurves* CurvesOf(CViewCad& view)
{
    return view.GetDrawing() ? view.GetDrawing()->GetCurves() : nullptr;
}
}  // namespace

// The stored functions keep the bare parent pointer and a copy of afterDialog, so parent must
// outlive every use of the ports. An empty afterDialog is allowed.
void InstallStyleManagerPorts(QWidget* parent, std::function<void()> afterDialog)
{
    CadViewDialogs& ports = GetCadViewDialogs();
    ports.textStyles = [parent, afterDialog](CViewCad& view) {
        CQVKCurves* curves = CurvesOf(view);
        if (!curves)
            return false;
        CDialTextStylesManager dialog(GetProgramStyleTables().textStyles,
                                      Folder(&ProgramFolders::textStyles, "TextStyles"), parent);
        dialog.SetCollection(curves);
        dialog.m_currentName = view.ScreenContext().currentTextStyleName;
        const bool ok = dialog.exec() == QDialog::Accepted;
        // Runs after Cancel too, and before the ScreenContext receives the new name.
        if (afterDialog)
            afterDialog();
        if (ok)
            view.ScreenContext().currentTextStyleName = dialog.m_currentName;
        return ok;
    };
    ports.linetypes = [parent, afterDialog](CViewCad& view) {
        CQVKCurves* curves = CurvesOf(view);
        if (!curves)
            return false;
        ProgramStyleTables& tables = GetProgramStyleTables();
        CDialLinetypesManager dialog(tables.linePatterns, Folder(&ProgramFolders::linePatterns, "LinePatterns"),
                                     GetProgramSymbolLibrary(), parent);
        dialog.SetCollection(curves);
        dialog.m_globalScale = curves->globalPatternScale;
        dialog.m_objectScale = view.ScreenContext().currentPatternScale;
        const bool ok = dialog.exec() == QDialog::Accepted;
        if (afterDialog)
            afterDialog();
        if (ok) {
            view.ScreenContext().currentPatternScale = static_cast<float>(dialog.m_objectScale);
            // A negative m_chosen means there is no pattern to take over, so the current one stays
            // while the object scale is still stored.
            if (dialog.m_chosen >= 0)
                view.ScreenContext().currentLinePattern = static_cast<int16_t>(dialog.m_chosen);
        }
        // Stands outside the OK branch: whatever m_globalScale holds when the dialog closes goes
        // to the collection, after Cancel too. The layer port below stores it on OK only.
        curves->globalPatternScale = dialog.m_globalScale;
        return ok;
    };
    // The line type of a layer, chosen in the same manager (its solid row is the continuous line).
    LayerLinePatternPort() = [](QWidget* owner, CCadDrawing& drawing, int preset) -> std::optional<int> {
        CQVKCurves* curves = drawing.GetCurves();
        if (!curves)
            return std::nullopt;
        CDialLinetypesManager dialog(GetProgramStyleTables().linePatterns,
                                     Folder(&ProgramFolders::linePatterns, "LinePatterns"), GetProgramSymbolLibrary(),
                                     owner);
        dialog.SetCollection(curves);
        dialog.m_withSolid = true;
        dialog.m_chosen = preset;
        dialog.m_globalScale = curves->globalPatternScale;
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        curves->globalPatternScale = dialog.m_globalScale;
        // The solid row comes back as -1, which keeps it apart from the empty result of a
        // cancelled dialog.
        return dialog.m_chosen == CDialLinetypesManager::kSolidRow ? -1 : dialog.m_chosen;
    };
    ports.hatchStyles = [parent, afterDialog](CViewCad& view) {
        CQVKCurves* curves = CurvesOf(view);
        if (!curves)
            return false;
        ProgramStyleTables& tables = GetProgramStyleTables();
        CDialHatchStylesManager dialog(tables.hatchStyles, Folder(&ProgramFolders::hatchStyles, "HatchStyles"),
                                       tables.linePatterns, GetProgramSymbolLibrary(), parent);
        dialog.SetCollection(curves);
        dialog.m_scale = view.ScreenContext().currentHatchScale;
        dialog.m_angle = view.ScreenContext().currentHatchAngle;
        const bool ok = dialog.exec() == QDialog::Accepted;
        if (afterDialog)
            afterDialog();
        if (ok) {
            view.ScreenContext().currentHatchScale = dialog.m_scale;
            view.ScreenContext().currentHatchAngle = dialog.m_angle;
            // As with line types, scale and angle are stored even when no style was chosen.
            if (dialog.m_chosen >= 0)
                view.ScreenContext().currentHatchStyle = dialog.m_chosen;
        }
        return ok;
    };
}
