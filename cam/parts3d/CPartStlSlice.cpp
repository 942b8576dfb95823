/*
 * Keeps a solid standing on z = 0 and a list of horizontal slices through it. Each orientation
 * change transforms the solid and places it again, and each transform drops the cached height
 * index that the sections use. A slice's level is the solid's height less the thicknesses down to
 * it, so levels have to be right before sections are computed. Changing the solid leaves the slice
 * list alone; the caller has to slice again or update levels and sections.
 */
#include "cam/parts3d/CPartStlSlice.h"

#include "cam/parts3d/StlAxisTurns.h"
#include "cam/parts3d/StlSolidImport.h"

#include "cam/parts3d/CStlPart.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniBatch.h"
#include "core/settings/IniFilePath.h"
#include "mesh/CMeshPlaneSection.h"
#include "mesh/CStlFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipArchive.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace {

std::string HoleKey(const char* key, int i)
{
    return std::string(key) + "#" + std::to_string(i);
}

}  // namespace

CPartStlSlice::CPartStlSlice()
{
    ReadSettings(IniBatch());
    // Folder failures land in ec and do not stop construction. The unique name gives each part its
    // own folder, so a second part loaded beside this one does not share its files.
    std::error_code ec;
    const std::filesystem::path temp = GetTempFolder();
    std::filesystem::create_directories(temp, ec);
    m_workFolder = MakeUniqueFolderName(temp / "PartStlSlice");
    std::filesystem::create_directories(m_workFolder, ec);
}

CPartStlSlice::~CPartStlSlice()
{
    std::error_code ec;
    if (!m_workFolder.empty())
        std::filesystem::remove_all(m_workFolder, ec);
}

void CPartStlSlice::ReadSettings(const IniBatch& s)
{
    const char* section = kSettingsSection;
    SlicesThicknessMM = s.ReadDouble(section, "SlicesThicknessMM", SlicesThicknessMM);
    TipoInterpUntapered = s.ReadInt(section, "TipoInterpUntapered ", TipoInterpUntapered);
    ApplyMarkersUntapered = s.ReadInt(section, "ApplyMarkersUntapered", ApplyMarkersUntapered);
    MarkersUntaperedMM = s.ReadDouble(section, "MarkersUntaperedMM", MarkersUntaperedMM);
    for (int i = 0; i < kReferenceHoles; ++i) {
        // The hole values fall back on fixed numbers, while the other settings keep the member's
        // present value when their key is absent.
        PosRefHoleUntaperedMM[i].x = s.ReadDouble(section, HoleKey("PosRefHoleUntaperedMMx", i), 0.0);
        PosRefHoleUntaperedMM[i].y = s.ReadDouble(section, HoleKey("PosRefHoleUntaperedMMy", i), 0.0);
        WidthRefHoleUntaperedMM[i] = s.ReadDouble(section, HoleKey("WidthRefHoleUntaperedMM", i), 10.0);
        HeightRefHoleUntaperedMM[i] = s.ReadDouble(section, HoleKey("HeightRefHoleUntaperedMM", i), 10.0);
    }
    OffsetMoreUntaperedMM = s.ReadDouble(section, "OffsetMoreUntaperedMM", OffsetMoreUntaperedMM);
    OffsetMoreTaperedMM = s.ReadDouble(section, "OffsetMoreTaperedMM", OffsetMoreTaperedMM);
    TipoSychropoints = s.ReadInt(section, "TipoSychropoints", TipoSychropoints);
    LimitMaxTaperingAngle = s.ReadInt(section, "LimitMaxTaperingAngle", LimitMaxTaperingAngle);
    MaxTaperingAngle = s.ReadDouble(section, "MaxTaperingAngle", MaxTaperingAngle);
}

// --- placement -----------------------------------------------------------------------------------

void CPartStlSlice::SolidChanged()
{
    solid.InvalidateCache();
    m_heightIndex.reset();
}

const CMeshHeightIndex* CPartStlSlice::HeightIndex()
{
    const auto triangles = solid.triangles.Triangles();
    // The index is tied to the address and count of the triangles. Moving vertices in place
    // changes neither, which is why such a change must also go through SolidChanged.
    if (!m_heightIndex || m_indexedTriangles != triangles.data() || m_indexedCount != triangles.size()) {
        m_heightIndex = std::make_unique<CMeshHeightIndex>(solid);
        m_indexedTriangles = triangles.data();
        m_indexedCount = triangles.size();
    }
    return m_heightIndex.get();
}

void CPartStlSlice::PlaceSolid()
{
    TransformSolid(StlStandOnAxisTransform(solid.GetExtents()));
}

void CPartStlSlice::SetActualXAxis()
{
    // The turn leaves the box off its resting place, so placing has to come second.
    TransformSolid(StlAxisTurnTransform(StlAxisTurn::XOntoZ));
    PlaceSolid();
}

void CPartStlSlice::SetActualYAxis()
{
    TransformSolid(StlAxisTurnTransform(StlAxisTurn::YOntoZ));
    PlaceSolid();
}

void CPartStlSlice::InvertZAxis()
{
    TransformSolid(StlAxisTurnTransform(StlAxisTurn::UpsideDown));
    PlaceSolid();
}

void CPartStlSlice::TransformSolid(const CTransform3D& transform)
{
    solid.Transform(transform);
    SolidChanged();
}

bool CPartStlSlice::ImportStl(const std::filesystem::path& path, bool verify)
{
    if (!ImportSingleStlSolid(path, verify, solid))
        return false;
    SolidChanged();
    PlaceSolid();
    return true;
}

double CPartStlSlice::GetHeight()
{
    const C3DBox box = solid.GetExtents();
    return box.maxZ - box.minZ;
}

// --- slice list ----------------------------------------------------------------------------------

void CPartStlSlice::CreateSlices()
{
    // Too thin a step returns before the list is emptied, so the old slices stay.
    if (SlicesThicknessMM < kMinSliceThickness)
        return;
    IniFilePath().IniWriteDouble(kSettingsSection, "SlicesThicknessMM", SlicesThicknessMM);
    const double h = GetHeight();
    topReferenceSlice.height = h - kTopReferenceDepth;
    slices.RemoveAll();
    // With a height of 25 and a step of 10 the levels become 15, 5 and -5; the loop ends there
    // because -5 is below kBottomGap.
    double z = h;
    do {
        z -= SlicesThicknessMM;
        CSliceStl* s = slices.AddNew();
        s->ThicknessMM = SlicesThicknessMM;
        s->height = z;
    } while (z >= kBottomGap);
}

void CPartStlSlice::UpdateSliceLevels()
{
    const double h = GetHeight();
    topReferenceSlice.height = h - kTopReferenceDepth;
    double z = h;
    for (int i = 0; i < slices.GetSize(); ++i) {
        z -= slices[i].ThicknessMM;
        slices[i].height = z;
    }
    // Running backwards keeps the indices still to be visited valid after a removal.
    for (int i = slices.GetSize() - 1; i >= 0; --i) {
        if (slices[i].height < 0.0)
            slices.RemoveAt(i);
    }
    if (slices.IsEmpty())
        return;
    CSliceStl& last = slices[slices.GetSize() - 1];
    // Continuing with 15, 5 and -5, the slice at -5 is gone and the one at 5 is stretched: its
    // thickness becomes 5 + 10 = 15 and its level 0, so 10 + 15 fills the height of 25. A level
    // within kBottomGap of 0 is only snapped, with the thickness kept.
    if (std::abs(last.height) > kBottomGap) {
        last.ThicknessMM = last.height + last.ThicknessMM;
        last.height = 0.0;
    } else {
        last.height = 0.0;
    }
}

void CPartStlSlice::DeleteSlice(int i)
{
    if (!IsPlaneIndex(i))
        return;
    // The lower slice grows upwards by the removed thickness, so its bottom level and those below
    // stay correct.
    slices[i + 1].ThicknessMM += slices[i].ThicknessMM;
    slices.RemoveAt(i);
}

void CPartStlSlice::SplitSlice(int s)
{
    // The reference is used only before the insertion, which may move the elements. A slice at
    // level 20 and 10 thick becomes a lower one of 5 still at 20 and an upper one of 5 at 25. Only
    // the upper one has a new plane, so only it is computed.
    CSliceStl& lower = slices[s];
    const double half = lower.ThicknessMM / 2.0;
    lower.ThicknessMM = half;
    const double level = lower.height + half;
    CSliceStl* upper = slices.InsertNewAt(s);
    upper->ThicknessMM = half;
    upper->height = level;
    upper->Compute(solid, 0.0, HeightIndex(), SectionOutput::Regions);
}

void CPartStlSlice::AddSliceBefore(int i)
{
    if (IsPlaneIndex(i))
        SplitSlice(i);
}

void CPartStlSlice::AddSliceAfter(int i)
{
    if (IsPlaneIndex(i))
        SplitSlice(i + 1);
}

void CPartStlSlice::SetDzBefore(int i, double dz)
{
    if (!IsPlaneIndex(i))
        return;
    slices[i].ThicknessMM = std::max(dz, 0.0);
    // A changed thickness shifts the planes below it and may drop slices, so the levels are
    // settled before the sections are cut.
    UpdateSliceLevels();
    ComputeAllSections();
}

void CPartStlSlice::SetDzAfter(int i, double dz)
{
    if (!IsPlaneIndex(i))
        return;
    slices[i + 1].ThicknessMM = std::max(dz, 0.0);
    UpdateSliceLevels();
    ComputeAllSections();
}

void CPartStlSlice::ComputeAllSections()
{
    slices.ComputeAllSections(solid, HeightIndex());
}
