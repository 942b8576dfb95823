// The model's headers first: one of their members is named like a Qt keyword
// macro.
#include "cam/parts3d/TaperedContourEdit.h"

#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/SliceCutting.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"

namespace {

// Copies go on the collection's current layer.

bool IsRegion(const CCurve* c)
{
    return c != nullptr && c->GetKind() == CurveKind::Region;
}

}  // namespace

void CollectSidesForEditing(const CSliceStl& slice, CTaperedPart& part, CQVKCurves& out)
{
    out.RemoveAllCurves();
    out.InsertCurveCopy(&part.GetStoredSide(0), nullptr, CQVKCurves::kCurrentLayer);
    if (slice.ForceToUntapered == 0)
        out.InsertCurveCopy(&part.GetStoredSide(1), nullptr, CQVKCurves::kCurrentLayer);
}

bool TakeEditedSides(const CPartStlSlice& owner, const CSliceStl& slice, CTaperedPart& part, CQVKCurves& edited)
{
    if (slice.ForceToUntapered != 0) {
        if (edited.GetSize() != 1 || !IsRegion(edited.GetAt(0)))
            return false;
        part.GetStoredSide(0).Copy(*edited.GetAt(0));
        part.GetStoredSide(1).Copy(part.GetStoredSide(0));
        return true;
    }
    if (edited.GetSize() != 2 || !IsRegion(edited.GetAt(0)) || !IsRegion(edited.GetAt(1)))
        return false;
    CCurve& bottom = *edited.GetAt(0);
    CCurve& top = *edited.GetAt(1);
    // A doubtful island pairing leaves the regions as they came.
    MatchIslands(bottom, top);
    MakeTaperedPart(part, bottom, top, TaperedSettingsOf(owner, slice));
    return true;
}
