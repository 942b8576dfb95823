#include "cad/commands/ViewSwitches.h"

#include "core/settings/COpzioni.h"

void ViewSwitches::SuspendSnapModes()
{
    if (m_suspended)
        return;
    m_suspended = true;
    m_aside = Suspended{polarSnap, smartPolar, ortho};
    polarSnap = 0;
    smartPolar = 0;
    ortho = 0;
}

void ViewSwitches::RestoreSnapModes()
{
    if (!m_suspended)
        return;
    m_suspended = false;
    polarSnap = m_aside.polarSnap;
    smartPolar = m_aside.smartPolar;
    ortho = m_aside.ortho;
}

void ViewSwitches::ForceObjectSnap(int32_t mask)
{
    gridSnap = 0;
    polarSnap = 0;
    radialSnap = 0;
    ortho = 0;
    snapMask = mask;
}

void ViewSwitches::AllSnapsOff()
{
    userSnapMask = 0;
    snapMask = 0;
    rasterSnap = 0;
    gridSnap = 0;
    polarSnap = 0;
    smartPolar = 0;
    ortho = 0;
    radialSnap = 0;
}

void ViewSwitches::ToggleSnapKind(int32_t bit)
{
    userSnapMask ^= bit;
    snapMask ^= bit;
}

void ViewSwitches::Take(const CSnapSwitches& switches)
{
    objectSnap = switches.AbilitaObjectSnap;
    userSnapMask = switches.TipoObjectSnap;
    snapMask = userSnapMask;
    gridSnap = switches.AbilitaGridSnap;
    polarSnap = switches.AbilitaPolarSnap;
    smartPolar = switches.AbilitaSmartPolarSnap;
    smartPolar45 = switches.AbilitaSmartPolarSnap45;
    radialSnap = switches.AbilitaRadialSnap;
    ortho = switches.AbilitaSnapOrto;
}

void ViewSwitches::Put(CSnapSwitches& switches) const
{
    switches.AbilitaObjectSnap = objectSnap;
    switches.TipoObjectSnap = userSnapMask;
    switches.AbilitaGridSnap = gridSnap;
    switches.AbilitaPolarSnap = polarSnap;
    switches.AbilitaSmartPolarSnap = smartPolar;
    switches.AbilitaSmartPolarSnap45 = smartPolar45;
    switches.AbilitaRadialSnap = radialSnap;
    switches.AbilitaSnapOrto = ortho;
}
