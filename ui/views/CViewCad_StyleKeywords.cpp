// The typed keywords of the format settings: colour, line type, line weight,
// text styles and snaps open the same dialogs as the Format and Tools menus;
// LWEIGHT_T switches the drawing of line weights (also while a command runs)
// and AI_MOLC makes the layer the layer combo shows the current one.

#include "cad/commands/CadViewCore.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadMenuCommands.h"
#include "ui/views/CadFormatCombos.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CLayerTable.h"

namespace {
// Menu commands the keywords share their dialogs with.
constexpr int kColoursMenu = 33742;
constexpr int kLinetypesMenu = 33570;
constexpr int kLineweightsMenu = 33745;
constexpr int kTextStylesMenu = 33833;
constexpr int kApplyLineweightMenu = 33810;
}  // namespace

void CViewCad::RegisterStyleKeywords()
{
    const std::pair<const char*, int> dialogs[] = {{"COLOR", kColoursMenu},
                                                   {"LINETYPE", kLinetypesMenu},
                                                   {"LWEIGHT", kLineweightsMenu},
                                                   {"STYLE", kTextStylesMenu}};
    for (const auto& [keyword, id] : dialogs)
        m_core->RegisterAction(keyword, [this, id = id](CadViewCore& core, const std::string&) {
            RunDialogCommand(id);
            core.ResetCommand(0, 1, 0, 1);
            return 1;
        });
    m_core->RegisterAction("SNAPS", [this](CadViewCore&, const std::string&) {
        RunDialogCommand(cad_cmd::kSnapsManager);
        return 1;
    });
    // Typed during a command it only switches: the command keeps its step.
    m_core->RegisterAction("LWEIGHT_T", [this](CadViewCore& core, const std::string&) {
        ToggleSnap(kApplyLineweightMenu);
        if (core.State().commandId == 0)
            core.ResetCommand(0, 0, 1, 1);
        return 1;
    });
    m_core->RegisterAction("AI_MOLC", [this](CadViewCore& core, const std::string&) {
        CCadDrawing* d = GetDrawing();
        CQVKCurves* curves = d ? d->GetCurves() : nullptr;
        CLayerTable* layers = curves ? curves->GetLayerTable() : nullptr;
        ICadFormatCombos* combos = m_formatCombos;
        if (layers && combos && combos->Has(format_combo::kLayer)) {
            const int shown = combos->SelectedValue(format_combo::kLayer);
            if (shown >= 0 && shown < layers->GetSize()) {
                layers->SetCurrentLayer(shown);
                FillFormatCombos();
                d->SetModified();
                core.Host().SetModified();
            }
        }
        core.ResetCommand(0, 0, 1, 1);
        return 1;
    });
}
