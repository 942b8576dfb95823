/*
 * Copies the snap switches between a view's command state and the stored settings, field by field.
 * The two functions name the same pairs, so a switch added to one needs its line in the other to
 * survive the round trip.
 */
#include "cad/commands/SnapSwitchState.h"

#include "cad/commands/CadViewCore.h"
#include "core/settings/COpzioni.h"

void TakeSnapSwitches(CadCommandState& state, const CSnapSwitches& switches)
{
    state.objectSnap = switches.AbilitaObjectSnap;
    state.userSnapMask = switches.TipoObjectSnap;
    // The mask in use starts equal to the user's own. Only userSnapMask is written back.
    state.snapMask = state.userSnapMask;
    state.gridSnap = switches.AbilitaGridSnap;
    state.polarSnap = switches.AbilitaPolarSnap;
    state.smartPolar = switches.AbilitaSmartPolarSnap;
    state.smartPolar45 = switches.AbilitaSmartPolarSnap45;
    state.radialSnap = switches.AbilitaRadialSnap;
    state.ortho = switches.AbilitaSnapOrto;
}

void PutSnapSwitches(const CadCommandState& state, CSnapSwitches& switches)
{
    switches.AbilitaObjectSnap = state.objectSnap;
    switches.TipoObjectSnap = state.userSnapMask;
    switches.AbilitaGridSnap = state.gridSnap;
    switches.AbilitaPolarSnap = state.polarSnap;
    switches.AbilitaSmartPolarSnap = state.smartPolar;
    switches.AbilitaSmartPolarSnap45 = state.smartPolar45;
    switches.AbilitaRadialSnap = state.radialSnap;
    switches.AbilitaSnapOrto = state.ortho;
}
