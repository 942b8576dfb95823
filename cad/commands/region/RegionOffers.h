#pragma once
// Smart region offers: after a drawing, text or import command the new
// geometry may become regions, as the user's options say (never, after
// asking, always). Each returns 1 when its offer was carried out.

class CadViewCore;

// The count entities just appended as text may become regions: 0 when
// declined or when a conversion failed.
int OfferTextAsRegions(CadViewCore& core, int count);
// After a drawn polyline or double line: its island or region offer.
int OfferRegionForLastEntity(CadViewCore& core);
// The last entity as islands of the topmost region that takes them all, or
// as regions of its own.
int OfferIslandForLastEntity(CadViewCore& core);
int OfferRegionsFromLastEntity(CadViewCore& core);
// After an import of the File menu: 0 when the option or the user declined.
int OfferRegionsAfterImport(CadViewCore& core);
