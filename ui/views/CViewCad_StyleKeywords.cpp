// The window's settings that typed keywords reach (their commands are the
// settings family's): colour, line type, line weight, text styles and snaps
// open the same dialogs as the Format and Tools menus; the line-weight switch
// draws line weights or not, and the layer the layer combo shows can become
// the current one.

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

void CViewCad::RunWindowSetting(WindowSetting setting)
{
    switch (setting) {
    case WindowSetting::Colours: RunDialogCommand(kColoursMenu); return;
    case WindowSetting::LineTypes: RunDialogCommand(kLinetypesMenu); return;
    case WindowSetting::LineWeights: RunDialogCommand(kLineweightsMenu); return;
    case WindowSetting::TextStyles: RunDialogCommand(kTextStylesMenu); return;
    case WindowSetting::Snaps: RunDialogCommand(cad_cmd::kSnapsManager); return;
    case WindowSetting::Layers: LayersDialog(); return;
    case WindowSetting::LineWeightDisplay: ToggleSnap(kApplyLineweightMenu); return;
    case WindowSetting::LayerOfCombo: break;
    }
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
            m_core->Host().SetModified();
        }
    }
}
