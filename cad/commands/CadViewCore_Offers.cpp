// Smart region offers: after a drawing, text or import command the new
// geometry may be turned into regions, as the user's options say.

#include "cad/commands/CadViewCore.h"

int CadViewCore::OfferTextAsRegions(int /*count*/)
{
    return 0;
}

int CadViewCore::OfferRegionForLastEntity()
{
    return 0;
}

int CadViewCore::OfferRegionsAfterImport()
{
    return 0;
}
