/*
 * Turns the section regions of a part's slices into cutting outlines, kept in each slice's
 * Outlines(). BuildUntaperedSlices and BuildTaperedSlices walk the list from the top and hand each
 * slice its predecessor as the one above. Both read sectionRegions, so the slices' sections must
 * be computed before either runs. The untapered path also needs the reference holes built first,
 * and the tapered path first computes the top reference slice, which stands above slice 0.
 */
#include "cam/parts3d/SliceCutting.h"

#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CSliceStlOutlines.h"
#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/StlPartSections.h"

#include "core/model/collection/CQVKCurves.h"

#include <algorithm>

namespace {

// Copies keep the layer of their source.
// A slice whose own section is empty is cut again this share of its
// thickness higher, and at least this much.
constexpr double kEmptySectionRise = 0.1;
constexpr double kEmptySectionMinimumRise = 1.0;

// Works on copies because a slice's regions are read again later, as the top face of the slice
// below it.
void AppendCopies(CQVKCurves& source, CQVKCurves& target)
{
    for (int i = 0; i < source.GetSize(); ++i)
        target.InsertCurveCopy(source.GetAt(i), nullptr, CQVKCurves::kKeepLayer);
}

// The regions of the solid's sections inside the slice, evenly spread over
// its thickness, cleaned more lightly than the slice's own section.
void CollectInnerSections(CPartStlSlice& part, CSliceStl& slice, CQVKCurves& work)
{
    const int n = CSliceStl::InnerSectionCount(slice.ThicknessMM, part.TipoInterpUntapered);
    for (int k = 0; k < n; ++k) {
        CSliceStl inner;
        inner.height = slice.height;
        // Dividing by n + 1 keeps the cuts off both faces: a 30 mm slice with n = 2 is cut at 10
        // and 20 mm. With n = 0 nothing is added.
        const double dz = slice.ThicknessMM * (k + 1) / (n + 1);
        if (inner.Compute(part.solid, dz, nullptr, SectionOutput::InnerRegions))
            AppendCopies(inner.Outlines().sectionRegions, work);
    }
}

// The bottom face is the slice's own section and the top face is the section of the slice above.
// Without one, both faces hold the same section and the slice is marked united.
void SetFaceContours(CSliceStl& slice, CSliceStl* above)
{
    CSliceOutlines& o = slice.Outlines();
    o.bottomFaceContours.RemoveAllCurves();
    o.topFaceContours.RemoveAllCurves();
    AppendCopies(o.sectionRegions, o.bottomFaceContours);
    if (above) {
        AppendCopies(above->Outlines().sectionRegions, o.topFaceContours);
    } else {
        AppendCopies(o.sectionRegions, o.topFaceContours);
        o.united = 1;
    }
}

}  // namespace

UntaperedSettings UntaperedSettingsOf(const CPartStlSlice& part)
{
    UntaperedSettings s;
    s.applyMarkers = part.ApplyMarkersUntapered;
    s.markersMM = part.MarkersUntaperedMM;
    s.offsetMM = part.OffsetMoreUntaperedMM;
    // The part keeps its hole settings in parallel arrays, so entry k of each array makes up hole
    // k.
    for (int k = 0; k < kReferenceHoleCount; ++k) {
        ReferenceHole& h = s.holes[static_cast<std::size_t>(k)];
        h.apply = part.ApplyRefHoleUntapered[static_cast<std::size_t>(k)];
        h.x = part.PosRefHoleUntaperedMM[static_cast<std::size_t>(k)].x;
        h.y = part.PosRefHoleUntaperedMM[static_cast<std::size_t>(k)].y;
        h.width = part.WidthRefHoleUntaperedMM[static_cast<std::size_t>(k)];
        h.height = part.HeightRefHoleUntaperedMM[static_cast<std::size_t>(k)];
    }
    return s;
}

TaperedSettings TaperedSettingsOf(const CPartStlSlice& part, const CSliceStl& slice)
{
    TaperedSettings s;
    // The offset comes from the slice and not from the part, so a direct call of BuildTapered uses
    // whatever the slice holds at that time.
    s.offsetMM = slice.OffsetMoreTaperedLocalMM;
    s.synchroType = static_cast<SynchroType>(part.TipoSychropoints);
    s.limitTaperingAngle = part.LimitMaxTaperingAngle;
    s.maxTaperingAngle = part.MaxTaperingAngle;
    s.forceToUntapered = slice.ForceToUntapered;
    s.thickness = slice.ThicknessMM;
    return s;
}

void BuildReferenceHoles(CPartStlSlice& part)
{
    BuildReferenceHoleRegions(UntaperedSettingsOf(part), part.referenceHoles);
}

void BuildUntapered(CPartStlSlice& part, CSliceStl& slice, CSliceStl* above)
{
    CSliceOutlines& o = slice.Outlines();
    CQVKCurves work;
    AppendCopies(o.sectionRegions, work);
    CollectInnerSections(part, slice, work);
    if (o.section.GetSize() == 0)
        slice.Compute(part.solid, std::max(slice.ThicknessMM * kEmptySectionRise, kEmptySectionMinimumRise), nullptr,
                      SectionOutput::Regions);
    // The section above is this slice's top face; the vertical-walled piece has to cover it as
    // well.
    if (above)
        AppendCopies(above->Outlines().sectionRegions, work);
    BuildUntaperedOutline(work, UntaperedSettingsOf(part), part.referenceHoles,
                          {o.unitedOutline, o.offsetOutline, o.markedOutline, o.untaperedOutline});
}

void BuildUntaperedSlices(CPartStlSlice& part)
{
    // Must precede the loop, since each BuildUntapered call passes part.referenceHoles on without
    // building it.
    BuildReferenceHoles(part);
    for (int i = 0; i < part.slices.GetSize(); ++i)
        BuildUntapered(part, part.slices[i], i > 0 ? &part.slices[i - 1] : nullptr);
}

// Clears the earlier results, sets the two faces, builds the outline pairs and makes one tapered
// part from each pair. The united flag has to be cleared before SetFaceContours, which may set it
// again.
void BuildTapered(CPartStlSlice& part, CSliceStl& slice, CSliceStl* above)
{
    CSliceOutlines& o = slice.Outlines();
    o.taperedTop.RemoveAllCurves();
    o.taperedBottom.RemoveAllCurves();
    o.taperedParts.RemoveAll();
    o.united = 0;
    SetFaceContours(slice, above);
    const TaperedSettings settings = TaperedSettingsOf(part, slice);
    if (BuildTaperedOutlines(o.bottomFaceContours, o.topFaceContours, settings, o.unitedOutline, o.taperedBottom,
                             o.taperedTop))
        o.united = 1;
    // Start points are aligned only while bottom and top are separate outlines from two different
    // slices.
    if (o.united == 0 && above)
        AlignStartPoints(o.taperedBottom, o.taperedTop, settings);
    // Parts pair bottom i with top i, so unequal counts, such as 3 bottoms and 2 tops, leave
    // taperedParts empty while the outlines stay.
    if (o.taperedBottom.GetSize() != o.taperedTop.GetSize())
        return;
    for (int i = 0; i < o.taperedBottom.GetSize(); ++i)
        MakeTaperedPart(*o.taperedParts.AddNewPart(), *o.taperedBottom.GetAt(i), *o.taperedTop.GetAt(i), settings);
}

void BuildTaperedSlices(CPartStlSlice& part)
{
    if (part.slices.GetSize() == 0)
        return;
    CSliceStl& top = part.topReferenceSlice;
    // The reference section lies kTopReferenceDepth below the part's height and gives slice 0 its
    // top face.
    top.height = part.GetHeight() - CPartStlSlice::kTopReferenceDepth;
    top.Compute(part.solid, 0.0, nullptr, SectionOutput::Regions);
    CSliceOutlines& o = top.Outlines();
    o.topFaceContours.RemoveAllCurves();
    o.bottomFaceContours.RemoveAllCurves();
    o.taperedTop.RemoveAllCurves();
    o.taperedBottom.RemoveAllCurves();
    SetFaceContours(top, nullptr);
    for (int i = 0; i < part.slices.GetSize(); ++i) {
        CSliceStl& slice = part.slices[i];
        // Overwrites any offset the slice had of its own, and must come before BuildTapered, which
        // reads it.
        slice.OffsetMoreTaperedLocalMM = part.OffsetMoreTaperedMM;
        BuildTapered(part, slice, i > 0 ? &part.slices[i - 1] : &top);
    }
}
