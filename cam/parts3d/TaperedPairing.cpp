/*
 * Builds two lists of cutting contours, one per side, from a set of tapered parts and pairs their
 * points for cutting. The parts are copied into a temporary project that offsets their faces; each
 * resulting side is split into an outline and its islands, and contours at equal positions in the
 * two lists are then paired.
 */
#include "cam/parts3d/TaperedPairing.h"

#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/IniFilePath.h"

#include <memory>

TaperedPairingSettings TaperedPairingSettings::Read(const IniFilePath& store)
{
    TaperedPairingSettings s;
    // The field's initial value goes in as the fallback for its key.
    const auto i = [&](const char* key, int32_t& v) { v = store.IniReadInt(kSection, key, v); };
    const auto d = [&](const char* key, double& v) { v = store.IniReadDouble(kSection, key, v); };
    i("TipoPlacement", s.placementType);
    d("PartToPartDistance_MM", s.partToPart);
    d("PartToBorderDistance_MM", s.partToBorder);
    i("SafePlacement", s.safePlacement);
    i("KerfType", s.kerf.type);
    d("MeanKerf_MM", s.kerf.mean);
    d("HotWireDiameter_MM", s.kerf.wire);
    d("LongerKerf_MM", s.kerf.longer);
    d("ShorterKerf_MM", s.kerf.shorter);
    i("TipoPath", s.pathType);
    d("SafeHeight_MM", s.safeHeight);
    d("MaxLengthPathStep_MM", s.pathStep);
    i("RightLatoReference", s.rightSideReference);
    d("DistanzaCarrelli_MM", s.carriageDistance);
    d("MaxXCarrello_MM", s.carriageMaxX);
    d("MaxYCarrello_MM", s.carriageMaxY);
    d("OX_MM", s.originX);
    d("OY_MM", s.originY);
    i("DxfType", s.dxfType);
    return s;
}

void C3DCuttingPath::Reset()
{
    for (CCutRegionArray& side : m_profiles)
        side.DeleteAll();
}

// Appends the outline first and then the islands in their order, which PairProfiles relies on.
// Both refusals come before a record is added, so a rejected region leaves the side as it was.
bool C3DCuttingPath::AddProfile(const CCurve& region, int side)
{
    if (region.GetKind() != CurveKind::Region)
        return false;
    CCurve copy(-1);
    copy.Copy(region);
    if (copy.GetPath(1) == nullptr)
        return false;
    CCutRegionArray& records = Profiles(side);
    CCutRegionRecord* outline = records.AddNew();
    outline->contour.BeginPolyline(0.0, 0.0);
    outline->contour.SetPath(copy.GetPath(1), true, CurveKind::Polyline);
    outline->contour.SyncPoints() = copy.GetSyncPoints();
    // Numbers are the one-based position in the side's list: an outline with two islands on an
    // empty side gets 1, 2 and 3, and the next outline 4.
    outline->region = records.GetSize();
    for (int k = 0; k < GetIslandCount(copy); ++k) {
        const CCurve& island = *GetIsland(copy, k);
        CCutRegionRecord* record = records.AddNew();
        record->contour.Copy(island);
        record->contour.SyncPoints() = island.GetSyncPoints();
        record->region = records.GetSize();
    }
    return true;
}

// Matches contours purely by position and stops at the first pair that fails; two empty sides
// succeed.
bool C3DCuttingPath::PairProfiles(double step)
{
    if (m_profiles[0].GetSize() != m_profiles[1].GetSize())
        return false;
    for (int i = 0; i < m_profiles[0].GetSize(); ++i)
        if (!PairContourPoints(*m_profiles[0].GetAt(i), *m_profiles[1].GetAt(i), step))
            return false;
    return true;
}

// Every pointer in parts must be non-null. Only the kerf is used from settings. After a false
// result path may still hold profiles added before the failure.
bool BuildPairedCuttingPaths(std::vector<CTaperedPart*> parts, const TaperedPairingSettings& settings, double step,
                             C3DCuttingPath& path)
{
    path.Reset();
    // The project's own offset of the faces (kerf rule, synchro clean-up,
    // placement) over copies of the parts.
    CParts3D project;
    project.m_kerf = settings.kerf;
    for (CTaperedPart* part : parts)
        project.AddPart(std::make_unique<CTaperedPart>(*part));
    if (!project.PrepareWorkingSides())
        return false;
    // The working sides are read only after PrepareWorkingSides has succeeded. Each part's
    // reference side goes to list 0 and its other side to list 1, keeping both lists in part
    // order.
    for (int i = 0; i < project.GetSize(); ++i) {
        CTaperedPart& part = *project.GetAt(i);
        if (!path.AddProfile(part.m_workingSides[static_cast<std::size_t>(part.GetReferenceIndex())], 0) ||
            !path.AddProfile(part.m_workingSides[static_cast<std::size_t>(part.GetOtherIndex())], 1))
            return false;
    }
    return path.PairProfiles(step);
}
