/*
 * Changes the snap switches of a view in groups and copies them to and from their stored form. Two
 * masks hold the object snap kinds: userSnapMask is the lasting choice and snapMask is what
 * applies now, so a command can force kinds without losing the choice. SuspendSnapModes and
 * RestoreSnapModes work as a pair around a temporary pick, guarded by a flag.
 */
#include "cad/commands/ViewSwitches.h"

#include "core/settings/COpzioni.h"

void ViewSwitches::SuspendSnapModes()
{
    // A second suspend would save the zeros set by the first and lose the real values.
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
    // userSnapMask is left alone, so that RestoreUserSnapMask can bring the user's kinds back.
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
    // Each mask flips on its own: 0x5 toggled with 0x4 gives 0x1, and again gives 0x5.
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
    // The user's choice is stored, not snapMask, so kinds forced by a command do not reach the
    // settings.
    switches.TipoObjectSnap = userSnapMask;
    switches.AbilitaGridSnap = gridSnap;
    switches.AbilitaPolarSnap = polarSnap;
    switches.AbilitaSmartPolarSnap = smartPolar;
    switches.AbilitaSmartPolarSnap45 = smartPolar45;
    switches.AbilitaRadialSnap = radialSnap;
    switches.AbilitaSnapOrto = ortho;
}

const std::array<ObjectSnapKeyword, 13>& ObjectSnapKeywords()
{
    static const std::array<ObjectSnapKeyword, 13> table = {{
        {"ENDP", 0x1},
        {"VER", 0x1000},
        {"MID", 0x2},
        {"INT", 0x10},
        {"CEN", 0x4},
        {"QUA", 0x8},
        {"TAN", 0x40},
        {"PER", 0x20},
        {"NEA", 0x80},
        {"NON", 0},
        {"APPINT", 0x100},
        {"EXTE", 0x2000},
        {"PAR", 0x4000},
    }};
    return table;
}

bool ViewSwitches::ToggleByKeyword(const std::string& keyword)
{
    for (const ObjectSnapKeyword& snap : ObjectSnapKeywords()) {
        if (keyword != snap.keyword)
            continue;
        // Bit 0 marks NON in the table; toggling it would change nothing, so it needs its own
        // branch.
        if (snap.bit == 0)
            AllSnapsOff();
        else
            ToggleSnapKind(snap.bit);
        return true;
    }
    return false;
}
