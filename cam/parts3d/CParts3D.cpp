// The cutting project of tapered parts: settings, parts, its file, the
// placement of the parts on the block, the kerf-compensated working faces
// and the cutting paths.

#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/Parts3DFiles.h"
#include "cam/parts3d/Parts3DMessages.h"

#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityIntersect.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace {

// The versions of the project file, oldest first: "v1.01" added the advanced
// path settings, "v1.02" the grid.
constexpr const char* kVersions[] = {"v1.00", "v1.01", "v1.02"};
// Both constants are indexes into kVersions and ReadBody compares them with >=, so a new version
// has to go at the end of the array. A "v1.01" file gives index 1: its advanced settings are read,
// its grid is not.
constexpr int kVersionWithAdvanced = 1;
constexpr int kVersionWithGrid = 2;
// Bytes of the smallest part body: its version text.
constexpr std::size_t kSmallestPartBytes = 4 + 5;
// A turn sharper than this (43.2 degrees) makes a corner marker.
constexpr double kCornerMarkerAngle = 0.7539822368615503;
// Markers closer than this to the previous one kept are dropped.
constexpr double kMarkerSpacing = 1.0;
// Kerfs below this leave the faces as they are.
constexpr double kNoKerf = 1e-7;
// A block grown by more than this is reported.
constexpr double kBlockGrowthReported = 0.5;
// A part-to-part gap above this grows the faces before they are slid.
constexpr double kSlideGrowthGap = 0.1;
// The slide advances by this share of the gap vector each step.
constexpr double kSlideStepShare = 0.1;
// A block width below this takes the first part's width.
constexpr double kNoBlockWidth = 1e-7;

// Sets the id and the synchro points explicitly after Copy, so the target ends up with the
// source's values for both whatever Copy itself does with them.
void CopyFace(CCurve& target, const CCurve& source)
{
    target.Copy(source);
    target.id = source.id;
    target.SyncPoints() = source.GetSyncPoints();
}

// The synchro points are updated after the move because the update has to see the curve in its new
// position.
void MoveFace(CCurve& face, double dx, double dy)
{
    face.MoveCurve(dx, dy);
    UpdateSynchroPoints(face);
}

// Start point and synchro points of a contour.
void CollectContourMarkers(CCurve& contour, double dx, double dy, CPointList& out)
{
    // The stored faces are unplaced, so the caller passes the part's placement as dx and dy. A
    // contour without a start point still contributes its synchro points.
    double x = 0.0, y = 0.0;
    if (contour.GetEndPointXY(0, x, y, contour.GetPath(1)))
        out.AddPoint(x + dx, y + dy);
    for (const CSynchroPoint& p : contour.GetSyncPoints())
        out.AddPoint(p.point.x + dx, p.point.y + dy);
}

// The corners of the outline, closing junction included, each at the end of
// the segment before it.
void CollectCornerMarkers(CCurve& outline, double dx, double dy, CPointList& out)
{
    std::vector<CSegment> segs;
    if (!outline.GetSegments(segs, true, outline.GetPath(1)) || segs.empty())
        return;
    for (std::size_t i = 0; i < segs.size(); ++i) {
        // The modulo closes the outline: with four segments, i = 3 is compared with segs[0] and a
        // corner there is put at the end of segment 3.
        const CSegment& next = segs[(i + 1) % segs.size()];
        // A lone segment would be compared with itself, so it yields no corner.
        if (i + 1 == segs.size() && segs.size() < 2)
            break;
        if (IsCorner(segs[i], next, kCornerMarkerAngle))
            out.AddPoint(segs[i].ex + dx, segs[i].ey + dy);
    }
}

void DropCloseMarkers(CPointList& list)
{
    CPointList kept;
    for (const auto& p : list) {
        const CPoint2D* last = kept.GetLast();
        if (last && std::hypot(p->x - last->x, p->y - last->y) < kMarkerSpacing)
            continue;
        kept.AddCopy(*p);
    }
    list = std::move(kept);
}

bool SidesIntersect(CCurve& a, CCurve& b)
{
    CPointList hits;
    GetIntersections(a, b, hits, IntersectMode::Plain);
    return !hits.IsEmpty();
}

// The face grown by half the gap, so that slid parts keep it; the face itself
// when the offset does not give one region.
void GrowSideForSliding(CCurve& face, double gap)
{
    // The offset goes into a curve of its own, so a failed or split result cannot damage the face.
    // With a gap of 10 each face grows by 5, and two grown faces meet when the originals are 10
    // apart.
    CCurve grown(face.id);
    if (OffsetWithSynchro(face, grown, gap / 2.0) && grown.GetKind() == CurveKind::Region)
        CopyFace(face, grown);
}

}  // namespace

CParts3D::CParts3D()
{
    // ReadBody relies on this too: it runs on a fresh project, so what an older file does not
    // hold, such as the grid, keeps the values loaded here.
    LoadSettings();
}

CParts3D::~CParts3D() = default;

// --- settings ----------------------------------------------------------------------------------------

void CParts3D::ZeroComputedValues()
{
    // Zero block sizes mean "not set yet" to PlaceParts: it raises X and Y to the computed minimum
    // and takes the width of the first part for Z.
    m_blockX = m_blockY = m_blockZ = 0.0;
    m_minimalX = m_minimalY = 0.0;
    m_gridBlockX = m_gridBlockY = 0.0;
    m_gridNeededX = m_gridNeededY = 0.0;
    m_grid = CParts3DGrid{};
    m_gridOn = 0;
}

void CParts3D::LoadSettings()
{
    LoadSettings(IniFilePath());
}

void CParts3D::LoadSettings(const IniFilePath& ini)
{
    // Has to come before the reads, because it also clears the two grid block sizes that are
    // loaded below. The block sizes and m_gridOn stay at zero after a load.
    ZeroComputedValues();
    const char* s = kSection;
    // An out-of-range number is pulled to the nearest valid kind here, 9 becoming 5, whereas
    // ReadBody refuses a project file that holds one.
    m_placementType = std::clamp(ini.IniReadInt(s, "TipoPlacement", 0), 0, 5);
    m_partToPart = ini.IniReadDouble(s, "PartToPartDistance_MM", 10.0);
    m_partToBorder = ini.IniReadDouble(s, "PartToBorderDistance_MM", 10.0);
    m_safePlacement = ini.IniReadInt(s, "SafePlacement", 1);
    m_kerf.type = ini.IniReadInt(s, "KerfType", 0);
    m_kerf.mean = ini.IniReadDouble(s, "MeanKerf_MM", 3.0);
    m_kerf.wire = ini.IniReadDouble(s, "HotWireDiameter_MM", 1.0);
    m_kerf.longer = ini.IniReadDouble(s, "LongerKerf_MM", 2.5);
    m_kerf.shorter = ini.IniReadDouble(s, "ShorterKerf_MM", 3.5);
    m_pathType = std::clamp(ini.IniReadInt(s, "TipoPath", 0), 0, 1);
    m_home = CPoint2D(ini.IniReadDouble(s, "PHomeMMx", 0.0), ini.IniReadDouble(s, "PHomeMMy", 0.0), 1);
    m_safeDistance = ini.IniReadDouble(s, "SafeDist_MM", 10.0);
    m_pathStep = ini.IniReadDouble(s, "MaxLengthPathStep_MM", 1.0);
    // Any nonzero setting becomes 1, which keeps the value within the two sides that ReadBody
    // accepts.
    m_activeSide = ini.IniReadInt(s, "RightLatoReference", 1) != 0 ? 1 : 0;
    m_outerClockwise = ini.IniReadInt(s, "ESTERNI_ORARI", 0);
    m_islandClockwise = ini.IniReadInt(s, "ISOLE_ORARIE", 1);
    m_carriageDistance = ini.IniReadDouble(s, "DistanzaCarrelli_MM", 200.0);
    m_carriageRunX = ini.IniReadDouble(s, "MaxXCarrello_MM", 600.0);
    m_carriageRunY = ini.IniReadDouble(s, "MaxYCarrello_MM", 200.0);
    m_blockOffsetX = ini.IniReadDouble(s, "OX_MM", 10.0);
    m_blockOffsetY = ini.IniReadDouble(s, "OY_MM", 0.0);
    m_dxfType = ini.IniReadInt(s, "DxfType", 1);
    m_gridBlockX = ini.IniReadDouble(s, "MaterialXGrid_MM", 0.0);
    m_gridBlockY = ini.IniReadDouble(s, "MaterialYGrid_MM", 0.0);
    m_gridColumns = ini.IniReadInt(s, "XNumGrid", 3);
    m_gridRows = ini.IniReadInt(s, "YNumGrid", 2);
    m_gridSpacingX = ini.IniReadDouble(s, "XSpaceGridMM", 10.0);
    m_gridSpacingY = ini.IniReadDouble(s, "YSpaceGridMM", 10.0);
    m_gridSafeDistance = ini.IniReadDouble(s, "SafeGridMM", 10.0);
    m_gridBackToHome = ini.IniReadInt(s, "BackToHomeGrid", 1);
}

bool CParts3D::SaveSettings() const
{
    return SaveSettings(IniFilePath());
}

bool CParts3D::SaveSettings(const IniFilePath& ini) const
{
    const char* s = kSection;
    // Collected with &= rather than &&, so a failed write does not stop the remaining keys from
    // being written; the result is false if one of them failed.
    bool ok = true;
    ok &= ini.IniWriteInt(s, "TipoPlacement", m_placementType);
    ok &= ini.IniWriteDouble(s, "PartToPartDistance_MM", m_partToPart);
    ok &= ini.IniWriteDouble(s, "PartToBorderDistance_MM", m_partToBorder);
    ok &= ini.IniWriteInt(s, "SafePlacement", m_safePlacement);
    ok &= ini.IniWriteInt(s, "KerfType", m_kerf.type);
    ok &= ini.IniWriteDouble(s, "MeanKerf_MM", m_kerf.mean);
    ok &= ini.IniWriteDouble(s, "HotWireDiameter_MM", m_kerf.wire);
    ok &= ini.IniWriteDouble(s, "LongerKerf_MM", m_kerf.longer);
    ok &= ini.IniWriteDouble(s, "ShorterKerf_MM", m_kerf.shorter);
    ok &= ini.IniWriteInt(s, "TipoPath", m_pathType);
    ok &= ini.IniWriteDouble(s, "PHomeMMx", m_home.x);
    ok &= ini.IniWriteDouble(s, "PHomeMMy", m_home.y);
    ok &= ini.IniWriteDouble(s, "SafeDist_MM", m_safeDistance);
    ok &= ini.IniWriteDouble(s, "MaxLengthPathStep_MM", m_pathStep);
    ok &= ini.IniWriteInt(s, "RightLatoReference", m_activeSide);
    ok &= ini.IniWriteInt(s, "ESTERNI_ORARI", m_outerClockwise);
    ok &= ini.IniWriteInt(s, "ISOLE_ORARIE", m_islandClockwise);
    ok &= ini.IniWriteDouble(s, "DistanzaCarrelli_MM", m_carriageDistance);
    ok &= ini.IniWriteDouble(s, "MaxXCarrello_MM", m_carriageRunX);
    ok &= ini.IniWriteDouble(s, "MaxYCarrello_MM", m_carriageRunY);
    ok &= ini.IniWriteDouble(s, "OX_MM", m_blockOffsetX);
    ok &= ini.IniWriteDouble(s, "OY_MM", m_blockOffsetY);
    ok &= ini.IniWriteInt(s, "DxfType", m_dxfType);
    ok &= ini.IniWriteInt(s, "ApplyGrid", m_gridOn);
    ok &= ini.IniWriteDouble(s, "MaterialXGrid_MM", m_gridBlockX);
    ok &= ini.IniWriteDouble(s, "MaterialYGrid_MM", m_gridBlockY);
    ok &= ini.IniWriteInt(s, "XNumGrid", m_gridColumns);
    ok &= ini.IniWriteInt(s, "YNumGrid", m_gridRows);
    ok &= ini.IniWriteDouble(s, "XSpaceGridMM", m_gridSpacingX);
    ok &= ini.IniWriteDouble(s, "YSpaceGridMM", m_gridSpacingY);
    ok &= ini.IniWriteDouble(s, "SafeGridMM", m_gridSafeDistance);
    ok &= ini.IniWriteInt(s, "BackToHomeGrid", m_gridBackToHome);
    return ok;
}

// --- parts -------------------------------------------------------------------------------------------

CTaperedPart* CParts3D::AddNewPart()
{
    return AddPart(std::make_unique<CTaperedPart>());
}

// The project takes ownership. The returned pointer stays valid when the list grows or is
// reordered, since only the owning pointers move, and ends when the part is removed. The part must
// not be null, as placement dereferences each entry.
CTaperedPart* CParts3D::AddPart(std::unique_ptr<CTaperedPart> part)
{
    m_parts.push_back(std::move(part));
    return m_parts.back().get();
}

void CParts3D::RemoveAt(int i)
{
    // An index out of range is ignored. Paths and markers already built from the part are not
    // touched; they change when they are built again.
    if (i >= 0 && i < GetSize())
        m_parts.erase(m_parts.begin() + i);
}

void CParts3D::RemovePartsFrom(int first)
{
    if (first >= 0 && first < GetSize())
        m_parts.erase(m_parts.begin() + first, m_parts.end());
}

bool CParts3D::MovePartUp(int i)
{
    // Only the order changes here. PlaceParts sets each part against the one before it in this
    // list, so the positions follow at the next placement. The first part cannot go up, hence i =
    // 0 is refused.
    if (i <= 0 || i >= GetSize())
        return false;
    std::swap(m_parts[static_cast<std::size_t>(i)], m_parts[static_cast<std::size_t>(i - 1)]);
    return true;
}

bool CParts3D::MovePartDown(int i)
{
    if (i < 0 || i + 1 >= GetSize())
        return false;
    std::swap(m_parts[static_cast<std::size_t>(i)], m_parts[static_cast<std::size_t>(i + 1)]);
    return true;
}

bool CParts3D::AddPartFiles(const std::vector<std::filesystem::path>& files)
{
    // Marks where a rollback starts: with three parts held and the second file failing, the parts
    // at indexes 3 and 4 are removed, the half-read one included.
    const int first = GetSize();
    for (const std::filesystem::path& file : files) {
        CTaperedPart* part = AddNewPart();
        if (!part->ReadFile(file)) {
            // Only what this call appended goes: the parts held before stay.
            RemovePartsFrom(first);
            return false;
        }
        // Follows the read because it converts what the file delivered; the project's distances
        // are in millimetres, so the part has to match before it is placed.
        part->ConvertToMillimetres();
        part->m_sourcePath = file.string();
    }
    return true;
}

// --- file --------------------------------------------------------------------------------------------

bool CParts3D::Write(CMemFile& file)
{
    // The home point has no field of its own in the file: it travels as the start point of the
    // first path, and ReadBody takes it from there. Saving therefore changes that path. Without a
    // path the home point is not stored.
    if (m_paths.GetSize() > 0)
        m_paths.GetAt(0)->SetStartPoint(CPoint2D(m_home.x, m_home.y, 1));
    // The fields carry no names, so ReadBody finds them by position alone. Order and types here
    // and there must change together, and an added field needs a new version.
    WriteStringToMemFile(file, kVersion);
    file.WriteInt32(static_cast<int32_t>(m_parts.size()));
    for (const auto& part : m_parts)
        if (!part->Write(file))
            return false;
    file.WriteInt32(m_placementType);
    file.WriteDouble(m_partToPart);
    file.WriteDouble(m_partToBorder);
    file.WriteInt32(m_safePlacement);
    file.WriteDouble(m_blockX);
    file.WriteDouble(m_blockY);
    file.WriteDouble(m_blockZ);
    file.WriteDouble(m_minimalX);
    file.WriteDouble(m_minimalY);
    file.WriteInt32(m_kerf.type);
    file.WriteDouble(m_kerf.mean);
    file.WriteDouble(m_kerf.wire);
    file.WriteDouble(m_kerf.longer);
    file.WriteDouble(m_kerf.shorter);
    file.WriteDouble(m_safeDistance);
    file.WriteDouble(m_pathStep);
    file.WriteInt32(m_pathType);
    file.WriteInt32(m_activeSide);
    file.WriteDouble(m_carriageDistance);
    file.WriteDouble(m_carriageRunX);
    file.WriteDouble(m_carriageRunY);
    file.WriteDouble(m_leftGap);
    file.WriteDouble(m_rightGap);
    file.WriteDouble(m_blockOffsetX);
    file.WriteDouble(m_blockOffsetY);
    file.WriteInt32(m_dxfType);
    // Paths come before the advanced settings, and the grid comes last, because each later version
    // appended its block; an older file simply ends sooner.
    if (!m_paths.Write(file) || m_advanced.Save(&file) != 1)
        return false;
    file.WriteInt32(m_gridOn);
    file.WriteDouble(m_gridBlockX);
    file.WriteDouble(m_gridBlockY);
    file.WriteInt32(m_gridColumns);
    file.WriteInt32(m_gridRows);
    file.WriteDouble(m_gridSpacingX);
    file.WriteDouble(m_gridSpacingY);
    file.WriteDouble(m_gridSafeDistance);
    file.WriteInt32(m_gridBackToHome);
    return true;
}

bool CParts3D::Read(CMemFile& file, const std::string& path)
{
    // Read into a project of its own (it starts from the settings, as a new
    // one does) and take it over only when the whole file was read.
    CParts3D read;
    if (!read.ReadBody(file, path))
        return false;
    AdoptFrom(read);
    return true;
}

bool CParts3D::ReadBody(CMemFile& file, const std::string& path)
{
    std::string version;
    if (!ReadStringFromMemFile(file, version))
        return false;
    // The position in kVersions, not the text, later decides which optional blocks are read. An
    // unknown text leaves -1 and is refused before any part is created.
    int known = -1;
    for (int v = 0; v < static_cast<int>(std::size(kVersions)); ++v)
        if (version == kVersions[v])
            known = v;
    if (known < 0) {
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {path}, MessageType::Error);
        return false;
    }
    int32_t count = 0;
    // The count is held against the smallest possible part, 9 bytes, before the loop, so that a
    // damaged number does not set off a long run of part creation.
    if (!file.ReadInt32(count) || !file.CheckCount(count, kSmallestPartBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!AddNewPart()->Read(file, path))
            return false;
    // Mirrors the order in Write. The && chain stops at the first failed read, leaving later
    // fields at their settings values, which does no harm because Read then discards this whole
    // project.
    const bool values =
        file.ReadInt32(m_placementType) && file.ReadDouble(m_partToPart) && file.ReadDouble(m_partToBorder) &&
        file.ReadInt32(m_safePlacement) && file.ReadDouble(m_blockX) && file.ReadDouble(m_blockY) &&
        file.ReadDouble(m_blockZ) && file.ReadDouble(m_minimalX) && file.ReadDouble(m_minimalY) &&
        file.ReadInt32(m_kerf.type) && file.ReadDouble(m_kerf.mean) && file.ReadDouble(m_kerf.wire) &&
        file.ReadDouble(m_kerf.longer) && file.ReadDouble(m_kerf.shorter) && file.ReadDouble(m_safeDistance) &&
        file.ReadDouble(m_pathStep) && file.ReadInt32(m_pathType) && file.ReadInt32(m_activeSide) &&
        file.ReadDouble(m_carriageDistance) && file.ReadDouble(m_carriageRunX) && file.ReadDouble(m_carriageRunY) &&
        file.ReadDouble(m_leftGap) && file.ReadDouble(m_rightGap) && file.ReadDouble(m_blockOffsetX) &&
        file.ReadDouble(m_blockOffsetY) && file.ReadInt32(m_dxfType);
    if (!values)
        return false;
    // Kinds the project cannot work with are a damaged file.
    if (m_placementType < 0 || m_placementType > 5 || m_pathType < 0 || m_pathType > 1 ||
        (m_activeSide != 0 && m_activeSide != 1)) {
        file.SetFailed();
        return false;
    }
    if (!m_paths.Read(file))
        return false;
    if (known >= kVersionWithAdvanced && m_advanced.Load(&file) != 1)
        return false;
    // For a file older than "v1.02" the grid sizes and spacings remain those of the settings and
    // the grid stays off.
    if (known >= kVersionWithGrid) {
        const bool grid = file.ReadInt32(m_gridOn) && file.ReadDouble(m_gridBlockX) && file.ReadDouble(m_gridBlockY) &&
                          file.ReadInt32(m_gridColumns) && file.ReadInt32(m_gridRows) &&
                          file.ReadDouble(m_gridSpacingX) && file.ReadDouble(m_gridSpacingY) &&
                          file.ReadDouble(m_gridSafeDistance) && file.ReadInt32(m_gridBackToHome);
        if (!grid)
            return false;
    }
    // Counterpart of the first step in Write. A project saved without a path keeps the home point
    // from the settings.
    if (m_paths.GetSize() > 0) {
        const CPoint2D start = m_paths.GetAt(0)->GetStartPoint();
        m_home.x = start.x;
        m_home.y = start.y;
    }
    // Faces whose kerf cannot be applied are still a project: the path
    // page says so when the user asks for a path.
    PrepareWorkingSides();
    return true;
}

void CParts3D::AdoptFrom(CParts3D& read)
{
    // Assigning through the base class copies the plain values in one step. Members declared
    // outside that base are handled one by one below, so a new one has to be added here or it
    // would survive from the previous project.
    static_cast<CParts3DValues&>(*this) = static_cast<const CParts3DValues&>(read);
    m_parts = std::move(read.m_parts);
    m_paths = std::move(read.m_paths);
    m_markers = std::move(read.m_markers);
    m_snappedMarkers = std::move(read.m_snappedMarkers);
    for (int s = 0; s < 2; ++s) {
        // ReadBody fills none of these, and what they hold belongs to the project being replaced,
        // so they are emptied instead of taken over.
        m_final[s].RemoveAll();
        m_carriage[s].RemoveAll();
        m_output[s].RemoveAll();
        m_machineMarkers[s].RemoveAll();
        m_carriageExtents[s] = CRect2D();
    }
    m_grid = read.m_grid;
}

bool CParts3D::ReadFile(const std::filesystem::path& path)
{
    return ReadRecordFile(
        path, [&](CMioMemFile& file) { return Read(file, path.string()); }, "cutting project file");
}

bool CParts3D::WriteFile(const std::filesystem::path& path)
{
    return WriteRecordFile(
        path, [this](CMioMemFile& file) { return Write(file); }, "the project");
}

// --- placement ---------------------------------------------------------------------------------------

void CParts3D::PlaceParts(bool report)
{
    // Without parts the block and minimal sizes keep their values.
    if (m_parts.empty())
        return;
    const double b = m_partToBorder;
    const double d = m_partToPart;
    const auto type = static_cast<PartsPlacement>(m_placementType);
    // Relies on the row placements being numbered below the column ones; CreatePathPerPart makes
    // the same split from the other end, at ColumnLeft.
    const bool rows = m_placementType <= static_cast<int32_t>(PartsPlacement::RowCentre);
    // The union of the unplaced extents sizes the block across the rows or columns.
    CRect2D all = m_parts.front()->GetExtents();
    for (const auto& p : m_parts)
        all.Union(all, p->GetExtents());
    // Only the size across the row is known before placing: a union 40 high with a border of 10
    // needs 60. The size along the row follows once the last part has its position.
    if (rows)
        m_minimalY = all.Height() + 2.0 * b;
    else
        m_minimalX = all.Width() + 2.0 * b;
    // Alignment uses the existing block when it is larger than needed. For RowTop with a needed
    // height of 60 in a block of 100, a part whose top is at 40 moves up by 100 - 40 - 10 = 50 and
    // ends 10 below the edge.
    const double H = std::max(m_minimalY, m_blockY);
    const double W = std::max(m_minimalX, m_blockX);
    for (int i = 0; i < GetSize(); ++i) {
        CTaperedPart& part = *m_parts[static_cast<std::size_t>(i)];
        const CRect2D E = part.GetExtents();
        const CRect2D R = part.GetReferenceExtents();
        const CRect2D O = part.GetOtherExtents();
        // The first part has no neighbour, so it is set against the borders by its whole extents.
        // A placement is a shift, not a position: E.left = -5 with a border of 10 gives m_placeX =
        // 15.
        if (i == 0) {
            switch (type) {
            case PartsPlacement::RowBottom:
            case PartsPlacement::ColumnLeft:
                part.m_placeX = b - E.left;
                part.m_placeY = b - E.bottom;
                break;
            case PartsPlacement::RowTop:
                part.m_placeX = b - E.left;
                part.m_placeY = H - E.top - b;
                break;
            case PartsPlacement::RowCentre:
                part.m_placeX = b - E.left;
                part.m_placeY = H / 2.0 - E.Center().y;
                break;
            case PartsPlacement::ColumnRight:
                part.m_placeX = W - E.right - b;
                part.m_placeY = b - E.bottom;
                break;
            case PartsPlacement::ColumnCentre:
                part.m_placeX = W / 2.0 - E.Center().x;
                part.m_placeY = b - E.bottom;
                break;
            }
            continue;
        }
        CTaperedPart& prev = *m_parts[static_cast<std::size_t>(i - 1)];
        const CRect2D Rp = prev.GetPlacedReferenceExtents();
        const CRect2D Op = prev.GetPlacedOtherExtents();
        if (rows) {
            // Reference faces are spaced from reference faces and other faces from other faces,
            // and the larger shift wins so that neither pair is closer than d. With right edges at
            // 100 and 80, left edges at 0 and -5 and d = 10, the shifts are 110 and 95; 110 is
            // taken and the other faces end 25 apart.
            part.m_placeX = std::max(Rp.right + d - R.left, Op.right + d - O.left);
            // The larger shift keeps both faces at least b above the bottom; for RowTop the
            // smaller one keeps both at least b below the top.
            if (type == PartsPlacement::RowBottom)
                part.m_placeY = std::max(b - R.bottom, b - O.bottom);
            else if (type == PartsPlacement::RowTop)
                part.m_placeY = std::min(H - R.top - b, H - O.top - b);
            else
                part.m_placeY = H / 2.0 - E.Center().y;
        } else {
            // The same rule as for rows, turned upwards: the next part goes above the previous
            // one.
            part.m_placeY = std::max(Rp.top + d - R.bottom, Op.top + d - O.bottom);
            if (type == PartsPlacement::ColumnLeft)
                part.m_placeX = std::max(b - R.left, b - O.left);
            else if (type == PartsPlacement::ColumnRight)
                part.m_placeX = std::min(W - R.right - b, W - O.right - b);
            else
                part.m_placeX = W / 2.0 - E.Center().x;
        }
        // Done inside the loop, because the next part is measured against this one's final
        // position. The vector points back at the previous part, left in a row and down in a
        // column.
        if (m_safePlacement == 0)
            SlidePartCloser(i, rows ? -d : 0.0, rows ? 0.0 : -d);
    }
    const CRect2D last = m_parts.back()->GetPlacedExtents();
    if (rows)
        m_minimalX = last.right + b;
    else
        m_minimalY = last.top + b;
    // The old sizes are kept for the message. The block only grows here: 300 against a minimum of
    // 300.4 becomes 300.4 silently, as the growth is below the reporting limit.
    const double oldX = m_blockX;
    const double oldY = m_blockY;
    m_blockX = std::max(m_blockX, m_minimalX);
    m_blockY = std::max(m_blockY, m_minimalY);
    if (report && (m_blockX - oldX > kBlockGrowthReported || m_blockY - oldY > kBlockGrowthReported))
        ReportParts3D(IDS_BLOCK_SIZE_MODIFIED, MessageType::Information);
    if (m_blockZ < kNoBlockWidth)
        m_blockZ = m_parts.front()->m_width;
}

// Works on copies of the four faces, so only the placement of part i changes. Part i and the one
// before it must already be placed, and (a, b) gives the direction as well as the size of the
// slide step.
void CParts3D::SlidePartCloser(int i, double a, double b)
{
    if (i <= 0 || i >= GetSize())
        return;
    CTaperedPart& prev = *m_parts[static_cast<std::size_t>(i - 1)];
    CTaperedPart& part = *m_parts[static_cast<std::size_t>(i)];
    CCurve prevRef(-1), prevOther(-1), ref(-1), other(-1);
    CopyFace(prevRef, prev.GetReferenceSide());
    CopyFace(prevOther, prev.GetOtherSide());
    CopyFace(ref, part.GetReferenceSide());
    CopyFace(other, part.GetOtherSide());
    if (m_partToPart > kSlideGrowthGap)
        for (CCurve* face : {&prevRef, &prevOther, &ref, &other})
            GrowSideForSliding(*face, m_partToPart);
    // The copies come from unplaced faces, so each is brought to its part's position before
    // crossings are looked for.
    MoveFace(prevRef, prev.m_placeX, prev.m_placeY);
    MoveFace(prevOther, prev.m_placeX, prev.m_placeY);
    MoveFace(ref, part.m_placeX, part.m_placeY);
    MoveFace(other, part.m_placeX, part.m_placeY);
    // With a gap of 10 in a row, a is -10 and each step moves the part 1 to the left.
    const double sx = kSlideStepShare * a;
    const double sy = kSlideStepShare * b;
    const bool horizontal = std::fabs(a) >= std::fabs(b);
    const double stepLength = horizontal ? std::fabs(sx) : std::fabs(sy);
    // Bounds the search for parts that slide past each other without touching. It is taken once
    // from the starting placements, which stay unchanged during the search.
    const double limit =
        2.0 * (horizontal ? std::fabs(part.m_placeX - prev.m_placeX) : std::fabs(part.m_placeY - prev.m_placeY));
    // A zero gap gives a zero step, and the loop below would never reach its limit.
    if (stepLength <= 0.0)
        return;
    for (int k = 0;; ++k) {
        // The copies move before the test, so at a crossing they have made k + 1 steps and the
        // last clear position is k steps away. A first crossing on the fourth step, k = 3, with sx
        // = -1 lowers m_placeX by 3; a crossing on the first step moves nothing.
        ref.MoveCurve(sx, sy);
        other.MoveCurve(sx, sy);
        if (SidesIntersect(ref, prevRef) || SidesIntersect(other, prevOther)) {
            part.m_placeX += k * sx;
            part.m_placeY += k * sy;
            return;
        }
        // Nothing was met within the limit, so the part keeps the placement it had from the
        // extents.
        if (k * stepLength > limit)
            return;
    }
}

// --- working faces -----------------------------------------------------------------------------------

std::array<double, 2> CParts3D::GetKerfs(int i)
{
    // The two kerfs follow the stored side numbers, not reference and other, so callers must index
    // them as they index GetStoredSide. The part index is not checked here.
    CTaperedPart& part = *m_parts[static_cast<std::size_t>(i)];
    const double l0 = GetMeasure(part.GetStoredSide(0));
    const double l1 = GetMeasure(part.GetStoredSide(1));
    return TaperedKerfs(m_kerf, l0, l1);
}

bool CParts3D::PrepareWorkingSides()
{
    for (int s = 0; s < 2; ++s) {
        // Cleared for all parts at once because the lists are shared by them. After a false return
        // the lists hold the markers gathered so far, and parts before the failing one already
        // have their new working faces.
        m_markers[s].RemoveAll();
        m_snappedMarkers[s].RemoveAll();
    }
    for (int i = 0; i < GetSize(); ++i) {
        CTaperedPart& part = *m_parts[static_cast<std::size_t>(i)];
        for (int j = 0; j < 2; ++j) {
            // The working faces are rebuilt from the stored ones on each call, so repeated calls
            // do not add up kerf or placement.
            part.m_workingSides[j].Clear(false, false);
            part.m_workingSides[j].SyncPoints().clear();
            CCurve& face = part.GetStoredSide(j);
            // The paths carry the reference face as side 0: its markers go with it.
            CPointList& markers = m_markers[j == part.GetReferenceIndex() ? 0 : 1];
            // Markers come from the stored face, before the kerf, and get the placement added here
            // since that face is never moved.
            CollectContourMarkers(face, part.m_placeX, part.m_placeY, markers);
            for (int k = 0; k < GetIslandCount(face); ++k)
                CollectContourMarkers(*GetIsland(face, k), part.m_placeX, part.m_placeY, markers);
            CollectCornerMarkers(face, part.m_placeX, part.m_placeY, markers);
        }
        const std::array<double, 2> kerfs = GetKerfs(i);
        // One kerf above the limit sends both faces through the offset, so the pair is treated
        // alike. Each contour moves by half its kerf: 3.0 gives 1.5.
        if (kerfs[0] >= kNoKerf || kerfs[1] >= kNoKerf) {
            for (int j = 0; j < 2; ++j)
                if (!OffsetWithSynchro(part.GetStoredSide(j), part.m_workingSides[j], kerfs[j] / 2.0))
                    return false;
            // Needs both offset faces, hence after the loop. The plain copies in the other branch
            // keep the synchro points of the stored faces and are not checked.
            if (!part.CheckWorkingSynchroOrder())
                return false;
        } else {
            for (int j = 0; j < 2; ++j)
                CopyFace(part.m_workingSides[j], part.GetStoredSide(j));
        }
        for (CCurve& face : part.m_workingSides) {
            // Placement follows the offset, so the kerf is worked out on the unplaced face. The
            // box, cache and synchro points are then refreshed, because they depend on the
            // position just changed.
            face.MoveCurve(part.m_placeX, part.m_placeY);
            face.UpdatePathBox();
            face.InvalidateCache();
            UpdateSynchroPoints(face);
        }
    }
    // Runs after the last part, so the spacing also holds between the end of one part's markers
    // and the start of the next one's.
    for (CPointList& list : m_markers)
        DropCloseMarkers(list);
    return true;
}

// --- cutting paths -----------------------------------------------------------------------------------

namespace {

// Both point lists must be filled and already have their lead points, because the first and last
// entries are dereferenced and flagged. The callers check for an empty list beforehand.
void FinishPath(CTaperedPath& path)
{
    for (int s = 0; s < 2; ++s) {
        CPointList& list = path.GetSidePoints(s);
        list.GetAt(0)->flag = static_cast<uint8_t>(PathPointRole::Departure);
        list.GetLast()->flag = static_cast<uint8_t>(PathPointRole::Return);
    }
    // Clearing before the push makes the finished path the earliest state undo can return to; the
    // steps of building it are not kept.
    path.ClearUndo();
    path.PushUndo();
}

}  // namespace

bool CParts3D::CreateCuttingPath()
{
    // A path type matching neither kind leaves this false and is reported like a failed build.
    bool ok = false;
    if (m_pathType == static_cast<int32_t>(PartsPathType::Single))
        ok = CreateSinglePath();
    else if (m_pathType == static_cast<int32_t>(PartsPathType::PerPart))
        ok = CreatePathPerPart();
    if (!ok)
        ReportParts3D(IDS_PATH_NOT_CREATED, MessageType::Error);
    return ok;
}

bool CParts3D::AddWorkingSides(CTaperedPath& path, CTaperedPart& part) const
{
    // The direction flags are set before the regions are added. The reference face goes in as side
    // 0, the same numbering PrepareWorkingSides uses for the markers.
    path.m_outerClockwise = m_outerClockwise;
    path.m_islandClockwise = m_islandClockwise;
    return path.AddSideRegion(part.m_workingSides[part.GetReferenceIndex()], 0) &&
           path.AddSideRegion(part.m_workingSides[part.GetOtherIndex()], 1);
}

bool CParts3D::CreateSinglePath()
{
    // The earlier paths go first, so they are lost even when this returns false.
    m_paths.RemoveAll();
    if (!PrepareWorkingSides())
        return false;
    CTaperedPath& path = *m_paths.AddNew();
    // The regions of all parts are gathered in the one path before pairing, which then works on
    // the complete set.
    for (const auto& part : m_parts)
        if (!AddWorkingSides(path, *part))
            return false;
    if (!path.PairRegions(m_pathStep))
        return false;
    // Start point and active side are set ahead of BuildPoints, so that they are in place when the
    // points are laid out.
    path.SetStartPoint(CPoint2D(m_home.x, m_home.y, 1));
    path.SetActiveSide(m_activeSide);
    if (!path.BuildPoints())
        return false;
    for (int s = 0; s < 2; ++s) {
        CPointList& list = path.GetSidePoints(s);
        if (list.IsEmpty())
            return false;
        // Both sides begin and end at the home point. The empty check above guards against a path
        // made of nothing but these two points.
        list.InsertPoint(0, m_home.x, m_home.y, 1);
        list.AddPoint(m_home.x, m_home.y, 1);
    }
    FinishPath(path);
    return true;
}

bool CParts3D::CreatePathPerPart()
{
    m_paths.RemoveAll();
    if (!PrepareWorkingSides())
        return false;
    const bool columns = m_placementType >= static_cast<int32_t>(PartsPlacement::ColumnLeft);
    // Uses the block height left by PlaceParts: a block of 200 with a safe distance of 10 puts the
    // lead points at 210.
    const double leadY = m_blockY + m_safeDistance;
    for (const auto& part : m_parts) {
        CTaperedPath& path = *m_paths.AddNew();
        if (!AddWorkingSides(path, *part) || !path.PairRegions(m_pathStep))
            return false;
        path.SetActiveSide(m_activeSide);
        CPoint2D extreme;
        // Stacked parts are entered from the left, each at its own height; parts in a row are
        // entered from above the block. This way the lead to one part need not cross its
        // neighbours.
        if (columns) {
            if (!path.FindLeftmostPoint(extreme))
                return false;
            path.SetStartPoint(CPoint2D(-m_safeDistance, extreme.y, 1));
        } else {
            if (!path.FindTopmostPoint(extreme))
                return false;
            path.SetStartPoint(CPoint2D(extreme.x, leadY, 1));
        }
        if (!path.BuildPoints())
            return false;
        for (int s = 0; s < 2; ++s) {
            CPointList& list = path.GetSidePoints(s);
            if (list.IsEmpty())
                return false;
            const CPoint2D first = *list.GetAt(0);
            // Taken from each side's own first point, since the two faces of a tapered part
            // differ. The lead is therefore straight on both: in a row, a first point at (35, 120)
            // with leadY = 210 gets (35, 210).
            const CPoint2D lead = columns ? CPoint2D(-m_safeDistance, first.y, 1) : CPoint2D(first.x, leadY, 1);
            list.InsertCopy(0, lead);
            // The same point closes the list, so the path returns to where it entered and the next
            // part's path starts outside the block as well.
            list.AddCopy(lead);
        }
        FinishPath(path);
    }
    return true;
}
