#pragma once
// Pictures of the cut dialogs' icon buttons by their resource number (the
// number each dialog's buttons are known by); a null icon for a number
// without a picture.

#include <QIcon>

QIcon CutDialogIcon(int resourceId);
