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

// Points of a 2D path with the rotation value of each.
void AppendPoints(C3DPolyline& out, const CPointList& points, const std::vector<double>& values)
{
    for (int i = 0; i < points.GetSize(); ++i) {
        const CPoint2D& p = *points.GetAt(i);
        out.AddPoint(p.x, p.y, values[static_cast<std::size_t>(i)]);
    }
}

void CopyPoints(const C3DPointArray& from, C3DPolyline& to)
{
    to.RemoveAllPoints();
    for (const auto& p : from)
        to.AddPoint(p->x, p->y, p->z);
    to.InvalidateCache();
}

}  // namespace

void OffsetAwayFromAxis(const C3DPointArray& source, C3DPolyline& out, double distance)
{
    out.RemoveAllPoints();
    const int n = source.GetSize();
    std::vector<std::array<double, 2>> normals;  // right-hand normal of each edge
    double outward = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        const double dx = source[i + 1]->x - source[i]->x, dy = source[i + 1]->y - source[i]->y;
        const double len = std::hypot(dx, dy);
        normals.push_back(len > 1e-12 ? std::array<double, 2>{dy / len, -dx / len} : std::array<double, 2>{0.0, 0.0});
        outward += normals.back()[0] * len;
    }
    // The side away from the axis is where the normals point to larger x on the whole.
    const double d = outward < 0.0 ? -distance : distance;
    for (int i = 0; i < n; ++i) {
        const C3DPoint& p = *source[i];
        if (normals.empty()) {
            out.AddPoint(p.x, p.y, p.z);
            continue;
        }
        std::array<double, 2> a = normals[static_cast<std::size_t>(std::max(0, i - 1))];
        std::array<double, 2> b = normals[static_cast<std::size_t>(std::min(i, n - 2))];
        if (a[0] == 0.0 && a[1] == 0.0)
            a = b;
        if (b[0] == 0.0 && b[1] == 0.0)
            b = a;
        double mx = a[0] + b[0], my = a[1] + b[1];
        const double ml = std::hypot(mx, my);
        if (ml < 1e-12) {
            mx = b[0];
            my = b[1];
        } else {
            // The mitre of the corner, no longer than four times the offset.
            const double cosHalf = std::max(0.25, ml / 2.0);
            mx = mx / ml / cosHalf;
            my = my / ml / cosHalf;
        }
        out.AddPoint(p.x + d * mx, p.y + d * my, p.z);
    }
    out.InvalidateCache();
}

CStackedPartEntry::CStackedPartEntry(int id) : partId(id) {}

CStackedPartEntry::~CStackedPartEntry() = default;

std::string CStackedPartEntry::GetSectionName(int position)
{
    return "Part#" + std::to_string(position);
}

std::filesystem::path CStackedPartEntry::GetPartFilePath(const std::filesystem::path& folder, int position) const
{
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
    return true;
}

bool CStackedPartEntry::LoadPart(const std::filesystem::path& folder, int position)
{
    const std::filesystem::path path = GetPartFilePath(folder, position);
    if (kind == StackedPartKind::TwistRot) {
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
    CTransform3D t;
    t.Scale(kxy, kz, 1.0, 0);
    t.Translate(0.0, startPosition, 0.0, 0);
    return t;
}

C3DBox CStackedPartEntry::GetExtents() const
{
    CStlSolid* solid = GetPartSolid();
    if (!solid)
        return {};
    if (std::fabs(angle) >= kStackedSameScale) {
        CStlSolid copy;
        copy.triangles.CopyFrom(solid->triangles);
        copy.InvalidateCache();
        copy.Transform(GetPreviewTransform());
        return copy.GetExtents();
    }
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

bool CStackedPartEntry::BuildCutSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead,
                                        C3DPolyline& offset, bool noLeadOut) const
{
    contour.RemoveAllPoints();
    lead.RemoveAllPoints();
    offset.RemoveAllPoints();
    if (index < 0 || index >= GetSectionCount())
        return false;
    const bool built = m_stl ? BuildStlSection(index, kerfOffset, contour, lead, offset, noLeadOut)
                             : BuildTwistRotSection(index, kerfOffset, contour, lead, offset, noLeadOut);
    if (!built)
        return false;
    for (C3DPolyline* p : {&contour, &lead, &offset}) {
        ApplyTurnOver(*p);
        p->InvalidateCache();
    }
    return true;
}

bool CStackedPartEntry::BuildStlSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead,
                                        C3DPolyline& offset, bool noLeadOut) const
{
    CStlRotation& rotation = m_stl->rotations[index];
    const double height = m_stl->GetHeight();
    // The rotation value of each point of a path in the part's own frame.
    const auto valuesOf = [&](const CPointList& path) {
        std::vector<double> values;
        for (const auto& p : path)
            values.push_back(rotation.twisted ? rotation.GetAngleAt(p->y, height) : rotation.angle);
        return values;
    };
    const auto place = [&](CPointList& path) {
        for (const auto& p : path) {
            p->x *= kxy;
            p->y = p->y * kz + startPosition;
        }
    };
    CPointList own = rotation.cutPath;
    if (own.GetSize() < 2)
        return false;
    const std::vector<double> values = valuesOf(own);
    CPointList placed = own;
    place(placed);
    AppendPoints(contour, placed, values);

    // The safe leads of the placed ends, their moves scaled like the part; a
    // lead point takes the rotation value of its end.
    CPointList leadPlaced = placed;
    std::vector<double> leadValues = values;
    if (leadPlaced.GetSize() < 2)
        return false;
    const int before = leadPlaced.GetSize();
    m_stl->AddSafePoint(leadPlaced, 0, kxy, kz);
    if (leadPlaced.GetSize() > before)
        leadValues.insert(leadValues.begin(), values.front());
    if (!noLeadOut) {
        m_stl->AddSafePoint(leadPlaced, 1, kxy, kz);
        if (static_cast<std::size_t>(leadPlaced.GetSize()) > leadValues.size())
            leadValues.push_back(values.back());
    }
    AppendPoints(lead, leadPlaced, leadValues);
    if (std::fabs(kerfOffset) < kStackedSameScale)
        CopyPoints(lead, offset);
    else
        OffsetAwayFromAxis(lead, offset, kerfOffset);
    return true;
}

bool CStackedPartEntry::BuildTwistRotSection(int index, double kerfOffset, C3DPolyline& contour, C3DPolyline& lead,
                                             C3DPolyline& offset, bool noLeadOut) const
{
    const C3DPolyline& track = *m_twistRot->m_cutTracks[index];
    if (track.GetSize() < 2)
        return false;
    const CTransform3D place = GetPlacementTransform();
    for (const auto& p : track) {
        C3DPoint q(p->x, p->y, 0.0);
        place.TransformPoint(q);
        contour.AddPoint(q.x, q.y, p->z);
    }
    CopyPoints(contour, lead);
    if (std::fabs(kerfOffset) < kStackedSameScale)
        CopyPoints(lead, offset);
    else
        OffsetAwayFromAxis(lead, offset, kerfOffset);
    for (C3DPolyline* p : {&lead, &offset}) {
        m_twistRot->AddSafePoint(0, *p, kxy, kz);
        if (!noLeadOut)
            m_twistRot->AddSafePoint(1, *p, kxy, kz);
    }
    return true;
}

void CStackedPartEntry::ApplyTurnOver(C3DPolyline& polyline) const
{
    if (!mirrorTopDown && !rotateTopDown)
        return;
    const C3DBox box = GetExtents();
    const double cz = (box.minZ + box.maxZ) / 2.0;
    for (const auto& p : polyline) {
        if (mirrorTopDown)
            p->y = 2.0 * cz - p->y;
        if (rotateTopDown) {
            p->y = 2.0 * cz - p->y;
            p->z = -p->z;
        }
    }
}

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
    std::vector<bool> used(static_cast<std::size_t>(n), false);
    const int h = n / 2;
    int c = 0;
    for (int step = 0; step < n; ++step) {
        order.push_back(c);
        used[static_cast<std::size_t>(c)] = true;
        if (static_cast<int>(order.size()) == n)
            break;
        int candidate = (step % 2 == 0) ? (c + h) % n : (c + 1) % n;
        while (used[static_cast<std::size_t>(candidate)])
            candidate = (candidate + 1) % n;
        c = candidate;
    }
    return order;
}
