#include "core/model/KindHooks.h"

CKindHooks& GetKindHooks()
{
    static CKindHooks hooks;
    return hooks;
}
