#pragma once
// The switches of one CAD view: the snap modes the cursor pipeline applies
// (object snap with its kinds, grid, polar, smart polar, ortho, radial and the
// background image's pixels), what the view shows (grid, print area, tiling
// grid, background image) and the quick text display. The ON/OFF steps and
// the drafting bar flip them; the stored snap switches map onto them both ways.

#include <array>
#include <cstdint>
#include <string>

class CSnapSwitches;

// Object snap kinds of the snap toggles, as bits of the snap masks.
struct ObjectSnapKeyword {
    const char* keyword;
    int32_t bit;
};
const std::array<ObjectSnapKeyword, 13>& ObjectSnapKeywords();

class ViewSwitches {
public:
    // Snap modes.
    int32_t objectSnap = 1;    // the whole object snap; its kinds in the masks
    int32_t userSnapMask = 0;  // the object snap kinds the user chose
    int32_t snapMask = 0;      // the kinds in force (a command may force others)
    int32_t gridSnap = 0;
    int32_t polarSnap = 0;
    int32_t smartPolar = 0;
    int32_t smartPolar45 = 0;  // the diagonal guides of first points
    int32_t ortho = 0;
    int32_t radialSnap = 0;
    int32_t rasterSnap = 0;  // snapping to the pixels of the background image

    // What the view shows.
    int32_t gridDisplay = 0;
    int32_t showPrintArea = 0;
    int32_t showTilingGrid = 0;
    int32_t showRasterBackground = 1;
    int32_t quickText = 0;

    // Polar, smart polar and ortho put aside while a temporary track point is
    // asked, and given back after it (each pair at most once).
    void SuspendSnapModes();
    void RestoreSnapModes();
    // Only the object snap kinds of mask stay on: grid, polar, radial and ortho off.
    void ForceObjectSnap(int32_t mask);
    // Every snap mode off, the object snap kinds too (the NON keyword).
    void AllSnapsOff();
    // The object snap kind of a snap keyword toggled (NON: every snap mode
    // off); false for a word that names none.
    bool ToggleByKeyword(const std::string& keyword);
    // The kinds the user chose are in force again (a command ended).
    void RestoreUserSnapMask() { snapMask = userSnapMask; }
    // The object snap kind bit toggled, chosen and in force.
    void ToggleSnapKind(int32_t bit);

    // The stored snap switches, both ways: a new view starts with what the
    // snaps sheet last stored, and the sheet shows and stores what the view has.
    void Take(const CSnapSwitches& switches);
    void Put(CSnapSwitches& switches) const;

private:
    struct Suspended {
        int32_t polarSnap = 0;
        int32_t smartPolar = 0;
        int32_t ortho = 0;
    };
    bool m_suspended = false;
    Suspended m_aside;
};
