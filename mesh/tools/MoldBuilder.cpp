/*
 * Builds the two mold halves from a copy of the part's first solid. Build clears old results and
 * hands the copy to Construct, which turns it into the mold frame, makes the section regions and
 * the outline, extrudes the outline into two blocks and combines each block with its piece of the
 * part. JustSplit leaves after the split, before any outline or block exists. Both halves, the
 * outline and the regions finally get one common shift, so they still fit together. A failing step
 * returns false up to Build, which empties everything again.
 */
#include "mesh/tools/MoldBuilder.h"

#include "mesh/RegularSolids.h"
#include "mesh/ops/CStlMeshOperation.h"
#include "mesh/tools/CStlSettings.h"

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/Reporter.h"

#include <utility>

namespace {

constexpr double kHalfPi = 1.57079632679489661923;
// The side passed to SplitAtZ: wherever the part is split, mold A gets the half below the plane
// and mold B the half above.
constexpr int32_t kBelow = 0;
constexpr int32_t kAbove = 1;

void Move(CStlSolid& solid, double dx, double dy, double dz)
{
    CTransform3D t;
    t.Translate(dx, dy, dz, 0);
    solid.Transform(t);
}

// A prism of the outline between two heights appended to list; taken away again when it fails.
bool AddExtrudedCurve(CStlSolidArray& list, const CCurve& outline, double z0, double z1, double tolerance)
{
    CStlSolid* solid = list.AddNewSolid();
    if (solid != nullptr && ExtrudeCurve(*solid, outline, z0, z1, tolerance))
        return true;
    list.pop_back();
    return false;
}

// One side of the part at Z = c with the cut face lengthened by extension,
// then moved along Z; false unless the split gives exactly one solid.
bool SplitPiece(CStlSolid& part, double c, int32_t side, double extension, double dz, CStlSolidArray& piece)
{
    CStlMeshOperation engine;
    if (!engine.SplitAtZ(part, c, piece, side, true, extension) || piece.size() != 1)
        return false;
    if (dz != 0.0)
        Move(*piece[0], 0.0, 0.0, dz);
    return true;
}

// The block with the piece taken away (negative) or added (positive) becomes the mold.
bool Combine(CStlSolid& block, CStlSolid& piece, MoldType type, CStlFile& mold)
{
    CStlSolidArray result;
    CStlMeshOperation engine;
    const bool done = type == MoldType::Negative ? engine.Difference(block, piece, result, true)
                                                 : engine.Union(block, piece, result, true);
    // A result in several pieces, or none, counts as failure, and the mold is assigned only after
    // this check.
    if (!done || result.size() != 1)
        return false;
    mold.solids = std::move(result);
    return true;
}

// The construction's steps as the progress window counts them.
constexpr long long kSteps = 9;

// The last call in Construct passes 9, so kSteps has to change together with the calls there.
void Progress(long long step)
{
    GetReporter().SetProgress(step, kSteps);
}

}  // namespace

void CMoldBuilder::TurnIntoFrame(CStlSolid& solid, MoldPlane plane)
{
    if (plane == MoldPlane::XY)
        return;
    CTransform3D t;
    // The turn about Z must come first: it brings X onto the Y axis, and the turn about X then
    // carries it to Z. XZ needs only the second turn.
    if (plane == MoldPlane::YZ)
        t.RotateZ(-kHalfPi, 0);
    t.RotateX(-kHalfPi, 0);
    solid.Transform(t);
}

void CMoldBuilder::Clear()
{
    moldA.solids.clear();
    moldB.solids.clear();
    sectionRegions.RemoveAllCurves();
    outline = std::make_unique<CCurve>();
    planeHeight = 0.0;
    shift = C3DPoint();
}

bool CMoldBuilder::Build(const CStlFile& part, const std::vector<const CCurve*>& sections, const MoldSettings& settings)
{
    Clear();
    Progress(0);
    if (part.solids.empty() || !part.solids[0])
        return false;
    CStlSolidArray work;
    // Construct turns and moves the solid in place, so it works on this copy and the caller's part
    // keeps its position.
    CStlSolid* turned = work.AddSolidCopy(*part.solids[0]);
    if (turned != nullptr && Construct(*turned, sections, settings))
        return true;
    // Half-built molds never stay: a later look at them must not find a mold.
    Clear();
    return false;
}

bool CMoldBuilder::BuildOutline(const std::vector<const CCurve*>& sections, const MoldSettings& settings, double dx,
                                double dy)
{
    // The part's box corner is at the origin by now, so the margins reach into negative
    // coordinates. With dx = 100, borderLeft = 5 and borderRight = 10 the rectangle starts at X =
    // -5 and is 115 wide.
    if (settings.shape == MoldShape::Box) {
        CCurve rectangle;
        if (!rectangle.MakeRectangle(CPoint2D(-settings.borderLeft, -settings.borderBottom),
                                     dx + settings.borderLeft + settings.borderRight,
                                     dy + settings.borderBottom + settings.borderTop, 0.0, 0.0))
            return false;
        if (MakeRegion(*outline, rectangle, true, false, false) != 1)
            return false;
    } else {
        // The count is taken from the list as passed in, so entries that Construct skipped, null
        // ones included, still count here.
        if (sections.size() != 1 || sections[0] == nullptr)
            return false;
        CCurve source;
        source.Copy(*sections[0]);
        CCurve region;
        if (MakeRegion(region, source, true, false, false) != 1)
            return false;
        CQVKCurves grown;
        // An offset can break a region apart or make it vanish; only a single resulting curve can
        // serve as the outline.
        if (!region.OffsetRegion(grown, settings.offset) || grown.GetSize() != 1 || grown.GetAt(0) == nullptr)
            return false;
        outline->Copy(*grown.GetAt(0));
        // Islands would become holes through the blocks. Removing index 0 until none is left
        // avoids tracking indices that shift.
        while (GetIslandCount(*outline) > 0)
            RemoveIsland(*outline, 0);
    }
    SetFillColor(*outline, kOutlineColour);
    return true;
}

bool CMoldBuilder::Construct(CStlSolid& part, const std::vector<const CCurve*>& sections, const MoldSettings& settings)
{
    TurnIntoFrame(part, settings.plane);
    part.InvalidateCache();
    const C3DBox turned = part.GetExtents();
    Move(part, -turned.minX, -turned.minY, -turned.minZ);
    part.InvalidateCache();
    // For XZ the turn maps Y to -Z, hence the changed sign. A part from Y 0 to 100 turns into Z
    // -100 to 0, so distance 30 gives h0 = -30 + 100 = 70, measured from the part's lowest point.
    const double h0 = (settings.plane == MoldPlane::XZ ? -settings.distance : settings.distance) - turned.minZ;
    const double dx = turned.maxX - turned.minX;
    const double dy = turned.maxY - turned.minY;
    Progress(1);

    // The halves stay in the frame without the final move, and planeHeight and shift keep the
    // zeros set by Clear.
    if (settings.type == MoldType::JustSplit) {
        CStlMeshOperation lower;
        lower.SplitAtZ(part, h0, moldA.solids, kBelow, true, settings.extrusionA);
        CStlMeshOperation upper;
        upper.SplitAtZ(part, h0, moldB.solids, kAbove, true, settings.extrusionB);
        return true;
    }

    Progress(2);
    for (const CCurve* section : sections) {
        if (section == nullptr)
            continue;
        CCurve* region = sectionRegions.AddNewCurve(nullptr);
        CCurve source;
        source.Copy(*section);
        // A section that does not give exactly one region is dropped without failing the build.
        if (region == nullptr || MakeRegion(*region, source, true, false, false) != 1) {
            sectionRegions.RemoveLastCurve();
            continue;
        }
        SetFillColor(*region, kSectionColour);
    }
    if (!BuildOutline(sections, settings, dx, dy))
        return false;
    Progress(3);

    const bool xz = settings.plane == MoldPlane::XZ;
    // The XZ turn reverses the plane's normal, so the two heights trade places: mold A then takes
    // heightB.
    const double low = xz ? settings.heightB : settings.heightA;
    const double high = xz ? settings.heightA : settings.heightB;
    const bool negative = settings.type == MoldType::Negative;
    const double tolerance = CStlSettings().tolerance;
    CStlSolidArray blockA, blockB;
    // A negative block lies on the same side of the plane as its piece, a positive one on the
    // opposite side, where it forms the base that carries the piece.
    if (!AddExtrudedCurve(blockA, *outline, negative ? h0 - low : h0, negative ? h0 : h0 + low, tolerance) ||
        !AddExtrudedCurve(blockB, *outline, negative ? h0 : h0 - high, negative ? h0 + high : h0, tolerance))
        return false;
    Progress(4);

    const double eA = settings.extrusionA;
    const double eB = settings.extrusionB;
    CStlSolidArray pieceA, pieceB;
    if (negative) {
        // The piece is lengthened by 2 eA and moved down by eA, so it still passes the block's
        // face by eA while the cavity gets eA deeper. With h0 = 20 and eA = 1 it ends at 22, then
        // at 21. Without extrusion the whole part will do, since the block ends at the plane.
        if (eA > kNoExtrusion ? !SplitPiece(part, h0, kBelow, 2.0 * eA, -eA, pieceA)
                              : pieceA.AddSolidCopy(part) == nullptr)
            return false;
        Progress(5);
        if (eB > kNoExtrusion ? !SplitPiece(part, h0, kAbove, 2.0 * eB, eB, pieceB)
                              : pieceB.AddSolidCopy(part) == nullptr)
            return false;
    } else {
        // The piece ends halfway inside the block, so the union has a real overlap and not just
        // touching faces. With h0 = 20, low = 10 and eA = 3 it is lengthened by 8 to 28 and moved
        // to 25, in a block from 20 to 30.
        if (!SplitPiece(part, h0, kBelow, eA + low / 2.0, eA > kNoExtrusion ? -eA : 0.0, pieceA))
            return false;
        Progress(5);
        if (!SplitPiece(part, h0, kAbove, high / 2.0 + eB, eB > kNoExtrusion ? eB : 0.0, pieceB))
            return false;
    }

    Progress(6);
    if (blockA.size() != 1 || blockB.size() != 1)
        return false;
    if (!Combine(*blockA[0], *pieceA[0], settings.type, moldA))
        return false;
    Progress(7);
    if (!Combine(*blockB[0], *pieceB[0], settings.type, moldB))
        return false;
    Progress(8);

    moldA.solids[0]->InvalidateCache();
    const C3DBox boxA = moldA.solids[0]->GetExtents();
    // Taken before the move, while h0 and the box share the same coordinates: h0 = 20 and minZ =
    // -10 give 30.
    planeHeight = h0 - boxA.minZ;
    shift = C3DPoint(-boxA.minX, -boxA.minY, -boxA.minZ);
    // Mold B moves by mold A's corner and not its own, which keeps the halves aligned. The caches
    // are dropped so that later extents, such as those ShowMolds reads, match the moved triangles.
    for (CStlFile* mold : {&moldA, &moldB})
        for (auto& solid : mold->solids) {
            Move(*solid, shift.x, shift.y, shift.z);
            solid->InvalidateCache();
        }
    // The plan curves have no height, so they follow the molds in X and Y only.
    outline->MoveCurve(shift.x, shift.y);
    sectionRegions.MoveAll(shift.x, shift.y);
    Progress(9);
    return moldA.solids.size() == 1 && moldB.solids.size() == 1;
}
