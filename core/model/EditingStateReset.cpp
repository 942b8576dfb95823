// Program-wide editing settings put back to their start-up values.

#include "core/model/MirrorTextSetting.h"

void ResetMirrorTextReversal()
{
    SetMirrorTextReversal(false);
}
