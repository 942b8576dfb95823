/*
 * Fills a port with two callbacks that run the untapered and tapered cutting dialogs, and hands it
 * to CDialStlPartSlice.
 */
#include "ui/cam/SliceCutDialogPorts.h"

#include "ui/cam/CDialStlPartSlice.h"
#include "ui/cam/CDialStlPartSliceTapered.h"
#include "ui/cam/CDialStlPartSliceUntapered.h"

void InstallSliceCutDialogs()
{
    StlSliceCutPort port;
    // A rebuild of the outlines marks the caller's part unsaved, with fresh sections.
    port.untapered = [](CDialStlPartSlice& caller, CPartStlSlice& part) {
        RunStlPartSliceUntapered(part, &caller, [&caller] { caller.RefreshAll(); });
    };
    port.tapered = [](CDialStlPartSlice& caller, CPartStlSlice& part, const std::filesystem::path& lastOpened) {
        RunStlPartSliceTapered(part, lastOpened, &caller, [&caller] { caller.RefreshAll(); });
    };
    // Set on the class, so no sliced part dialog has to exist yet.
    CDialStlPartSlice::SetCutPort(std::move(port));
}
