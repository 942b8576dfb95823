// The layer rules of the commands.

#include "cad/commands/LayerChecks.h"
#include "cad/commands/CadViewHost.h"
#include "cad/commands/CommandStrings.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/styles/CLayerTable.h"
#include "platform/base/StringTable.h"

namespace {

// Check refuses these, and the keyword TEXTM, when the current layer takes no additions.
bool IsAddingCommand(int32_t id)
{
    return (id >= 9 && id <= 12) || (id >= 16 && id <= 25) || id == 32 || id == 55 || (id >= 57 && id <= 61) ||
           id == 63 || id == 79 || id == 84;
}

bool IsChangingInPlace(int32_t id)
{
    return (id >= 6 && id <= 8) || id == 31 || (id >= 64 && id <= 68) || (id >= 71 && id <= 74) || id == 78;
}

// 79 is in the adding set as well, so that command must pass both the current-layer test and the
// test of each selected entity.
bool IsCopyingCommand(int32_t id)
{
    return id == 26 || id == 30 || id == 75 || id == 77 || id == 79;
}

// Matched by keyword whatever the command id; IsChangingInPlace matches by id, and either one
// turns the lock test on.
bool IsLockCheckedKeyword(const std::string& k)
{
    return k == "FULLBREAK" || k == "CONNSEL" || k == "CUTCLIP" || k == "CUTCLIPNAMED" || k == "ERASE";
}

}  // namespace

// Tests the current layer first, then walks the selection and stops at the first refusal, so one
// call shows at most one message and cancels once.
bool LayerChecks::Check(const std::string& keyword, int32_t commandId)
{
    CQVKCurves* curves = m_port.GetCurves();
    CLayerTable* layers = curves ? curves->GetLayerTable() : nullptr;
    CLayer* current = layers ? layers->GetCurrent() : nullptr;
    // Without a drawing, layer table or current layer the answer is false too, but here nothing is
    // shown or cancelled.
    if (!current)
        return false;
    const int32_t id = commandId;
    if (current->add == 0 && (keyword == "TEXTM" || IsAddingCommand(id))) {
        m_host.ShowInformation(IDS_LAYER_ADD_OFF, m_port.LoadString(IDS_LAYER_ADD_OFF));
        m_port.CancelCommand(0);
        return false;
    }
    const bool lockCheck = IsLockCheckedKeyword(keyword) || IsChangingInPlace(id);
    const bool addCheck = IsCopyingCommand(id);
    if (!lockCheck && !addCheck)
        return true;
    for (int i = 0; i < curves->GetSize(); ++i) {
        const CCurve* c = curves->GetAt(i);
        if (!c || c->IsErased() || !c->IsSelected())
            continue;
        const CLayer* layer = curves->GetCurveLayer(c);
        // An entity whose layer can't be found is refused like one on a locked layer.
        if (lockCheck && (!layer || layer->lock != 0)) {
            m_host.ShowInformation(IDS_LAYER_LOCKED, m_port.LoadString(IDS_LAYER_LOCKED));
            m_port.CancelCommand(0);
            return false;
        }
        if (addCheck && (!layer || layer->add == 0)) {
            m_host.ShowInformation(IDS_LAYER_EDIT_OFF, m_port.LoadString(IDS_LAYER_EDIT_OFF));
            m_port.CancelCommand(0);
            return false;
        }
    }
    // An empty selection passes.
    return true;
}

bool LayerChecks::IsOnLockedLayer(int32_t curveId)
{
    CQVKCurves* curves = m_port.GetCurves();
    const CCurve* c = curves ? curves->FindCurveById(curveId) : nullptr;
    const CLayer* layer = c ? curves->GetCurveLayer(c) : nullptr;
    if (layer && layer->lock == 0)
        return false;
    // The flag stays down until ArmMessage, so later picks of the same command still get true but
    // without a box.
    if (m_messageArmed) {
        m_messageArmed = false;
        m_host.ShowInformation(IDS_LAYER_LOCKED, m_port.LoadString(IDS_LAYER_LOCKED));
    }
    return true;
}
