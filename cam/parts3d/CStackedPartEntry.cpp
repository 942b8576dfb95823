/*
 * Keeps one stack entry consistent between its settings, its part file and the part object it
 * owns, and derives colour, size, placement and cutting order from whichever part is held. The
 * stored kind selects the file extension and the class to load, so the parameters have to be read
 * before the part is loaded. The queries look at the owned pointers instead, and the two setters
 * keep pointer and kind in step. Both transforms and the extents use the start position, which has
 * to be set before they are asked for.
 */
#include "cam/parts3d/CStackedPartEntry.h"

#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/CTwistRotPart.h"
#include "core/settings/IniBatch.h"
#include "mesh/CStlSolid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every key of the entry's section in file order, each handed to visit(key, value&).
template <class Entry, class Visit>
void ForEachKey(Entry& e, Visit&& visit)
{
    // Entry is deduced as const when writing and non-const when reading, so this one list serves
    // both directions and the keys cannot drift apart. A field's type picks its ini call: string,
    // double, or int for the rest. A setting missing here is neither saved nor restored.
    visit("NomeParte", e.name);
    visit("dz_mm", e.dz_mm);
    visit("Angle", e.angle);
    visit("kxy", e.kxy);
    visit("kz", e.kz);
    visit("MirrorTopDown", e.mirrorTopDown);
    visit("RotateTopDown", e.rotateTopDown);
    visit("MillingApply", e.millingApply);
    visit("MillingRotationsNumberTwistRot", e.millingRotationsNumberTwistRot);
    visit("MillingStepType", e.millingStepType);
    visit("MillingDefaultRange", e.millingDefaultRange);
    visit("MillingEnableZDeepLimit", e.millingEnableZDeepLimit);
    visit("MillingZDeepLimitMM", e.millingZDeepLimitMM);
    visit("MillingDistStartMM", e.millingDistStartMM);
    visit("MillingDistEndMM", e.millingDistEndMM);
    visit("MillingRoundingTolMM", e.millingRoundingTolMM);
    visit("MillingEnableYAxis", e.millingEnableYAxis);
    visit("MillingGestioneStl", e.millingGestioneStl);
    visit("MillingApplyRounding", e.millingApplyRounding);
}

}  // namespace

CStackedPartEntry::CStackedPartEntry(int id) : partId(id) {}

// Defined here, where both part classes are complete: the header only forward-declares them, and
// unique_ptr needs the full type to delete.
CStackedPartEntry::~CStackedPartEntry() = default;

std::string CStackedPartEntry::GetSectionName(int position)
{
    return "Part#" + std::to_string(position);
}

std::filesystem::path CStackedPartEntry::GetPartFilePath(const std::filesystem::path& folder, int position) const
{
    // Position is part of the name, so a part has to be loaded with the position it was saved
    // under: an STL part at 2 is "Part#2" plus the STL extension.
    switch (kind) {
    case StackedPartKind::TwistRot: return folder / (GetSectionName(position) + CTwistRotPart::kFileExtension);
    case StackedPartKind::Stl: return folder / (GetSectionName(position) + CStlPart::kFileExtension);
    case StackedPartKind::None: break;
    }
    return folder / GetSectionName(position);
}

void CStackedPartEntry::WriteParameters(IniBatch& ini, int position) const
{
    const std::string s = GetSectionName(position);
    ini.WriteInt(s, "TipoParte", static_cast<int>(kind));
    ForEachKey(*this, [&](const char* key, const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>)
            ini.WriteString(s, key, v);
        else if constexpr (std::is_same_v<T, double>)
            ini.WriteDouble(s, key, v);
        else
            ini.WriteInt(s, key, v);
    });
}

void CStackedPartEntry::ReadParameters(const IniBatch& ini, int position)
{
    const std::string s = GetSectionName(position);
    // The current values serve as defaults, so a missing key leaves its field as it was. A kind
    // other than 0 or 1 becomes None.
    const int k = ini.ReadInt(s, "TipoParte", static_cast<int>(kind));
    kind = k == 0 ? StackedPartKind::TwistRot : k == 1 ? StackedPartKind::Stl : StackedPartKind::None;
    ForEachKey(*this, [&](const char* key, auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::string>) {
            v = ini.ReadString(s, key, v);
        } else if constexpr (std::is_same_v<T, double>) {
            const double read = ini.ReadDouble(s, key, v);
            if (std::isfinite(read))
                v = read;
        } else {
            v = ini.ReadInt(s, key, v);
        }
    });
    // A scale of zero or below would fold the part onto the axis.
    if (!(kxy > kStackedSameScale))
        kxy = 1.0;
    // The negated test also catches a NaN already held in the field, which the finite check above
    // would leave there.
    if (!(kz > kStackedSameScale))
        kz = 1.0;
}

bool CStackedPartEntry::SavePart(const std::filesystem::path& folder, int position) const
{
    const std::filesystem::path path = GetPartFilePath(folder, position);
    if (m_twistRot)
        return m_twistRot->SaveToArchive(path);
    if (m_stl)
        return m_stl->SaveFile(path);
    // An entry without a part has nothing to write and counts as saved, whereas LoadPart returns
    // false for kind None.
    return true;
}

bool CStackedPartEntry::LoadPart(const std::filesystem::path& folder, int position)
{
    const std::filesystem::path path = GetPartFilePath(folder, position);
    if (kind == StackedPartKind::TwistRot) {
        // The part is built in a local and stored only after a successful read, so a failed load
        // keeps the part held before.
        auto part = std::make_unique<CTwistRotPart>();
        if (!part->LoadFromArchive(path))
            return false;
        part->Generate();
        m_twistRot = std::move(part);
        return true;
    }
    if (kind == StackedPartKind::Stl) {
        auto part = std::make_unique<CStlPart>();
        if (!part->LoadFile(path))
            return false;
        m_stl = std::move(part);
        return true;
    }
    return false;
}

// --- the part ------------------------------------------------------------------------------------------

void CStackedPartEntry::SetTwistRotPart(std::unique_ptr<CTwistRotPart> part)
{
    // At most one of the two pointers is set after this call; passing null leaves the entry empty
    // with kind None.
    m_stl.reset();
    m_twistRot = std::move(part);
    kind = m_twistRot ? StackedPartKind::TwistRot : StackedPartKind::None;
}

void CStackedPartEntry::SetStlPart(std::unique_ptr<CStlPart> part)
{
    m_twistRot.reset();
    m_stl = std::move(part);
    kind = m_stl ? StackedPartKind::Stl : StackedPartKind::None;
}

CStlSolid* CStackedPartEntry::GetPartSolid(bool final) const
{
    if (m_twistRot)
        return m_twistRot->m_mesh.solids.GetSize() == 1 ? m_twistRot->m_mesh.solids[0].get() : nullptr;
    if (m_stl)
        return final ? &m_stl->cutMesh : &m_stl->solid;
    return nullptr;
}

int CStackedPartEntry::GetColour() const
{
    if (m_twistRot)
        return m_twistRot->params.rgb;
    if (m_stl)
        return m_stl->colour;
    return kStackedNoPartColour;
}

void CStackedPartEntry::SetColour(int colour)
{
    if (m_twistRot)
        m_twistRot->params.rgb = colour;
    if (m_stl)
        m_stl->colour = colour;
}

int CStackedPartEntry::GetSectionCount() const
{
    if (m_twistRot)
        return m_twistRot->GetRealCutCount();
    if (m_stl)
        return m_stl->rotations.GetSize();
    return 0;
}

std::array<double, 2> CStackedPartEntry::GetCutoutOffsets() const
{
    if (m_twistRot)
        return m_twistRot->params.cutoutOffset;
    if (m_stl)
        return m_stl->cutoutOffset;
    return {0.0, 0.0};
}

C3DBox CStackedPartEntry::GetPartExtents() const
{
    if (CStlSolid* solid = GetPartSolid())
        return solid->GetExtents();
    return {};
}

// --- placement -----------------------------------------------------------------------------------------

CTransform3D CStackedPartEntry::GetPreviewTransform() const
{
    // The turn-over acts about the part's own mid-height, in unscaled coordinates, so it has to
    // precede the scale. For a part from z 0 to 40, cz is 20 and a point at z 5 goes to 35; with
    // both switches on, z returns to 5 and only y changes sign.
    const C3DBox box = GetPartExtents();
    const double cz = (box.minZ + box.maxZ) / 2.0;
    CTransform3D t;
    if (mirrorTopDown)
        t.MirrorZ(cz, 0);
    if (rotateTopDown)
        t.RotateXAbout(kPi, C3DPoint(0.0, 0.0, cz), 0);
    t.Scale(kxy, kxy, kz, 0);
    t.RotateZ(angle, 0);
    t.Translate(0.0, 0.0, startPosition, 0);
    return t;
}

CTransform3D CStackedPartEntry::GetPlacementTransform() const
{
    // Section contours have the axis along y, so kz scales y and the start position shifts y. With
    // kxy 2, kz 3, start 5 and no angle, (20, 10) becomes (40, 35). The turn-over switches are not
    // included here.
    CTransform3D t;
    t.Scale(kxy, kz, 1.0, 0);
    t.RotateZ(angle, 0);
    t.Translate(0.0, startPosition, 0.0, 0);
    return t;
}

C3DBox CStackedPartEntry::GetExtents() const
{
    CStlSolid* solid = GetPartSolid();
    if (!solid)
        return {};
    // Turning the corners of the box would overstate the size, so a copy of the triangles is
    // transformed and measured, leaving the part's solid untouched.
    if (std::fabs(angle) >= kStackedSameScale) {
        CStlSolid copy;
        copy.triangles.CopyFrom(solid->triangles);
        copy.InvalidateCache();
        copy.Transform(GetPreviewTransform());
        return copy.GetExtents();
    }
    // Without a turn, scaling the box is enough; minimum and maximum keep their order because the
    // factors are positive. Z from 0 to 50 with kz 2 and start 30 gives 30 to 130.
    C3DBox b = solid->GetExtents();
    b.minX *= kxy;
    b.maxX *= kxy;
    b.minY *= kxy;
    b.maxY *= kxy;
    b.minZ = b.minZ * kz + startPosition;
    b.maxZ = b.maxZ * kz + startPosition;
    return b;
}

// --- cutting -------------------------------------------------------------------------------------------

void CStackedPartEntry::GetSectionOrder(std::vector<int>& order, bool interleaved) const
{
    order = SectionOrder(GetSectionCount(), interleaved);
}

std::vector<int> CStackedPartEntry::SectionOrder(int n, bool interleaved)
{
    std::vector<int> order;
    if (n <= 0)
        return order;
    if (!interleaved) {
        for (int i = 0; i < n; ++i)
            order.push_back(i);
        return order;
    }
    // Even steps jump half the count, odd steps go to the next index, and a used index moves on to
    // the next free one. Six sections give 0, 3, 4, 1, 2, 5; five give 0, 2, 3, 1, 4.
    std::vector<bool> used(static_cast<std::size_t>(n), false);
    const int h = n / 2;
    int c = 0;
    for (int step = 0; step < n; ++step) {
        order.push_back(c);
        used[static_cast<std::size_t>(c)] = true;
        // Leaving here is essential: once every index is used, the search below would never end.
        if (static_cast<int>(order.size()) == n)
            break;
        int candidate = (step % 2 == 0) ? (c + h) % n : (c + 1) % n;
        while (used[static_cast<std::size_t>(candidate)])
            candidate = (candidate + 1) % n;
        c = candidate;
    }
    return order;
}
