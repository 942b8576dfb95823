#pragma once
// Installs the two cutting dialogs of a sliced part behind the buttons "Cut
// as Untapered Slices" and "Cut as Tapered Slices" of the sliced part dialog.

void InstallSliceCutDialogs();
