/*
 * Installs three kinds, leaving the work to the installer kept with each one's own code.
 */
#include "core/model/drawing/DrawingKinds.h"

#include "core/model/collection/BlockInsert.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/drawing/ExternalReference.h"

void InstallDrawingKinds()
{
    InstallBlockInsertKind();
    InstallExternalReferenceKind();
    InstallPrintSheetKind();
}
