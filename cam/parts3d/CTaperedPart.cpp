// The tapered part: its faces, their orientation, placement and unit, and
// the part body of the ".p3d" file.

#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/Parts3DFiles.h"

#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <cmath>
#include <vector>

namespace {

// A unit factor this near 1 is the millimetre already.
constexpr double kUnitFactorTolerance = 1e-7;
// Selection mode of a plain deselect.
constexpr int kDeselectMode = 1;

bool IsRegionSide(const CCurve& c)
{
    return c.GetKind() == CurveKind::Region;
}

bool IsClockwise(CCurve& c)
{
    return CCurve::IsPathClockwise(c.GetPath(1));
}

// The entity itself and each of its islands.
std::vector<CCurve*> ContoursOf(CCurve& c)
{
    // The entity itself has index 0 and the islands follow in order; NormalizeSide tells outline
    // from island by that index.
    std::vector<CCurve*> out{&c};
    for (int k = 0; k < GetIslandCount(c); ++k)
        out.push_back(GetIsland(c, k));
    return out;
}

// The extents after the path's box was worked out again (a read or moved
// path may keep an old one).
CRect2D FreshExtents(CCurve& c)
{
    // The box has to be worked out and the cache dropped before the extents are asked for, or an
    // old box could come back.
    c.UpdatePathBox();
    c.InvalidateCache();
    return c.GetExtents();
}

void CopyCurve(CCurve& target, const CCurve& source)
{
    target.Copy(source);
    // Set explicitly after Copy, so id and synchro points match the source whatever Copy does with
    // them.
    target.id = source.id;
    target.SyncPoints() = source.GetSyncPoints();
}

}  // namespace

CTaperedPart::CTaperedPart()
{
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    m_unitName = unit.GetUnitName();
    m_unitAbbrev = unit.GetUnitAbbrev();
    m_unitFactor = unit.FromMM(1.0);
    // The default width is given in millimetres, so the factor has to be set before this line.
    m_width = kDefaultWidthMM * m_unitFactor;
}

CTaperedPart::~CTaperedPart() = default;

CTaperedPart::CTaperedPart(const CTaperedPart& other)
{
    CopyFrom(other);
}

CTaperedPart& CTaperedPart::operator=(const CTaperedPart& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

// Carries the working sides, the display flag and the placement as well as the faces. Read commits
// its result through here, so a new member has to be added to this list too.
void CTaperedPart::CopyFrom(const CTaperedPart& other)
{
    m_unitName = other.m_unitName;
    m_unitAbbrev = other.m_unitAbbrev;
    m_unitFactor = other.m_unitFactor;
    m_width = other.m_width;
    m_sourcePath = other.m_sourcePath;
    m_placeX = other.m_placeX;
    m_placeY = other.m_placeY;
    m_displayFlag = other.m_displayFlag;
    m_referenceIndex = other.m_referenceIndex;
    for (int i = 0; i < 2; ++i) {
        CopyCurve(m_sides[i], other.m_sides[i]);
        CopyCurve(m_workingSides[i], other.m_workingSides[i]);
    }
}

// --- faces -------------------------------------------------------------------------------------------

bool CTaperedPart::NormalizeSide(int i)
{
    // Brings one face into its standard form: outline counter-clockwise, islands clockwise,
    // islands named by letter. A face that is not a region is left alone and gives false.
    CCurve& side = m_sides[i];
    if (!IsRegionSide(side))
        return false;
    side.SetSelected(false, kDeselectMode);
    // Which contours turn round, so that their synchro points turn with them.
    std::vector<CCurve*> contours = ContoursOf(side);
    // Has to be noted before OrientRegion, since afterwards the old directions are gone. A
    // clockwise outline gives true == true and is marked; a counter-clockwise island gives false
    // == false and is marked as well.
    std::vector<bool> turned;
    for (std::size_t k = 0; k < contours.size(); ++k) {
        // The outline runs counter-clockwise, the islands clockwise.
        turned.push_back(IsClockwise(*contours[k]) == (k == 0));
    }
    OrientRegion(side);
    // Fetched again, so that no pointer from before the orienting is used.
    contours = ContoursOf(side);
    for (std::size_t k = 0; k < contours.size(); ++k)
        if (turned[k])
            ReverseSynchroPoints(*contours[k]);
    // The outline at index 0 keeps its name; the first island becomes A, the second B.
    for (std::size_t k = 1; k < contours.size(); ++k)
        contours[k]->name = std::string(1, static_cast<char>('A' + static_cast<int>(k - 1)));
    return true;
}

bool CTaperedPart::NormalizeSides()
{
    // Both calls run before the results are joined, so a first face that fails does not keep the
    // second from being normalized.
    const bool first = NormalizeSide(0);
    const bool second = NormalizeSide(1);
    return first && second;
}

namespace {

void MoveSide(CCurve& side, double dx, double dy)
{
    // The curve moves first and the synchro points are brought into line afterwards.
    side.MoveCurve(dx, dy);
    UpdateSynchroPoints(side);
}

}  // namespace

bool CTaperedPart::CenterSide(int i)
{
    CCurve& side = m_sides[i];
    if (!IsRegionSide(side))
        return false;
    // A face reaching from x = 10 to x = 30 has its centre at 20 and ends up from -10 to 10.
    const CPoint2D centre = FreshExtents(side).Center();
    MoveSide(side, -centre.x, -centre.y);
    return true;
}

bool CTaperedPart::CenterSides(bool together)
{
    // Each face goes to the origin by its own centre, which gives up their offset to each other.
    // When the first face is no region, the second is not moved.
    if (!together)
        return CenterSide(0) && CenterSide(1);
    // Both are checked before either moves, so a failure leaves the two faces in place.
    if (!IsRegionSide(m_sides[0]) || !IsRegionSide(m_sides[1]))
        return false;
    // One shift for both, taken from face 0, keeps their offset: centres at (20,5) and (23,5)
    // become (0,0) and (3,0).
    const CPoint2D centre = FreshExtents(m_sides[0]).Center();
    for (CCurve& side : m_sides)
        MoveSide(side, -centre.x, -centre.y);
    return true;
}

void CTaperedPart::ConvertToMillimetres()
{
    m_unitName = "millimeter";
    m_unitAbbrev = "mm";
    if (std::fabs(m_unitFactor - 1.0) < kUnitFactorTolerance)
        return;
    const CPoint2D origin(0.0, 0.0);
    for (CCurve& side : m_sides) {
        side.Scale(origin, m_unitFactor);
        // Every contour's list, the islands' as well as the outline's.
        for (CCurve* contour : ContoursOf(side))
            for (CSynchroPoint& p : contour->SyncPoints()) {
                p.point.x *= m_unitFactor;
                p.point.y *= m_unitFactor;
            }
    }
    m_width *= m_unitFactor;
}

// --- extents -----------------------------------------------------------------------------------------

CRect2D CTaperedPart::GetReferenceExtents()
{
    // Refreshes the face's box on the way, which is why the extents methods are not const.
    return FreshExtents(GetReferenceSide());
}

CRect2D CTaperedPart::GetOtherExtents()
{
    return FreshExtents(GetOtherSide());
}

CRect2D CTaperedPart::GetExtents()
{
    CRect2D box;
    box.Union(GetReferenceExtents(), GetOtherExtents());
    return box;
}

CRect2D CTaperedPart::GetPlacedReferenceExtents()
{
    CRect2D box = GetReferenceExtents();
    // Only the copied box is shifted. The faces keep their own coordinates, and the placement is
    // added on demand.
    box.Offset(m_placeX, m_placeY);
    return box;
}

CRect2D CTaperedPart::GetPlacedOtherExtents()
{
    CRect2D box = GetOtherExtents();
    box.Offset(m_placeX, m_placeY);
    return box;
}

CRect2D CTaperedPart::GetPlacedExtents()
{
    CRect2D box;
    box.Union(GetPlacedReferenceExtents(), GetPlacedOtherExtents());
    return box;
}

// --- file --------------------------------------------------------------------------------------------

bool CTaperedPart::Write(CMemFile& file) const
{
    // The order of these writes is the file format: Read takes the fields in the same order, so a
    // change here needs the same change there and another kVersion. Working sides and display flag
    // are not written.
    WriteStringToMemFile(file, kVersion);
    WriteStringToMemFile(file, m_unitName);
    WriteStringToMemFile(file, m_unitAbbrev);
    file.WriteDouble(m_unitFactor);
    file.WriteInt32(m_referenceIndex);
    file.WriteDouble(m_width);
    // A side that fails stops the writing with the earlier fields already in the memory file, so
    // its content is of no use after false.
    for (const CCurve& side : m_sides)
        if (!WriteWithSynchro(side, file))
            return false;
    WriteStringToMemFile(file, m_sourcePath);
    file.WriteDouble(m_placeX);
    file.WriteDouble(m_placeY);
    return true;
}

bool CTaperedPart::Read(CMemFile& file, const std::string& path)
{
    std::string version;
    if (!ReadStringFromMemFile(file, version))
        return false;
    // Checked before anything else is read, as the layout of the rest depends on the version. Of
    // the failures in this method, only this one reports a message itself.
    if (version != kVersion) {
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {path}, MessageType::Error);
        return false;
    }
    // Read into a part of its own: a damaged body must not cost the one held.
    CTaperedPart read(*this);
    int32_t reference = 0;
    // The || chain reads strictly from left to right, in the order of Write, and stops at the
    // first field that fails.
    if (!ReadStringFromMemFile(file, read.m_unitName) || !ReadStringFromMemFile(file, read.m_unitAbbrev) ||
        !file.ReadDouble(read.m_unitFactor) || !file.ReadInt32(reference) || !file.ReadDouble(read.m_width))
        return false;
    // The index chooses one of two faces, so any other value is damage. The read itself succeeded,
    // so the file has to be marked as failed explicitly.
    if (reference != 0 && reference != 1) {
        file.SetFailed();
        return false;
    }
    read.m_referenceIndex = reference;
    for (CCurve& side : read.m_sides)
        if (!ReadWithSynchro(side, file))
            return false;
    if (!ReadStringFromMemFile(file, read.m_sourcePath) || !file.ReadDouble(read.m_placeX) ||
        !file.ReadDouble(read.m_placeY))
        return false;
    // Only here does the held part change. The copy began as *this, so members that the file does
    // not hold keep their values.
    CopyFrom(read);
    return true;
}

bool CTaperedPart::ReadFile(const std::filesystem::path& path)
{
    // The path also goes into Read, where it names the file in the version message.
    return ReadRecordFile(
        path, [&](CMioMemFile& file) { return Read(file, path.string()); }, "tapered part file");
}

bool CTaperedPart::WriteFile(const std::filesystem::path& path) const
{
    // The result of Write is handed back through the callback, so a side that could not be written
    // reaches WriteRecordFile as false.
    return WriteRecordFile(
        path, [this](CMioMemFile& file) { return Write(file); }, "the part");
}
