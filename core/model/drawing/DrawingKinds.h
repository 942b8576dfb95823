#pragma once
// Gives the model the kinds whose records live with their own code: block
// inserts, external references and print sheets. The
// program calls it once at start-up, before the first drawing is read; a
// second call changes nothing.

void InstallDrawingKinds();
