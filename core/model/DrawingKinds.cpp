/*
 * Installs block inserts, external references and print sheets, in that order, through one call.
 */
#include "core/model/DrawingKinds.h"

#include "core/model/BlockInsert.h"
#include "core/model/CPrintSheet.h"
#include "core/model/ExternalReference.h"

void InstallDrawingKinds()
{
    InstallBlockInsertKind();
    InstallExternalReferenceKind();
    InstallPrintSheetKind();
}
