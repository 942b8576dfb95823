// Program-wide editing settings put back to their start-up values.

#include "core/model/base/MirrorTextSetting.h"

void ResetMirrorTextReversal()
{
    SetMirrorTextReversal(false);
}
