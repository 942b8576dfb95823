#include "core/model/entities/KindOps.h"

#include "core/model/entities/CCurve.h"

#include <array>
#include <map>

namespace {
std::map<int16_t, std::unique_ptr<CKindOps>>& OpsRegistry()
{
    // Filled when the program starts (KindRegistration.cpp).
    static std::map<int16_t, std::unique_ptr<CKindOps>> registry;
    return registry;
}

// The registry's operations of the kinds numbered from 0 up, by number: the
// collection asks for a kind's operations on every curve it walks, and a
// table read costs less than a search of the registry. Zero until a kind is
// registered, before any constructor runs.
constexpr std::size_t kTabledKinds = 64;
std::array<CKindOps*, kTabledKinds> g_ops_table{};

bool Tabled(int16_t kind)
{
    return kind >= 0 && static_cast<std::size_t>(kind) < kTabledKinds;
}

CKindOps& RegisteredOrDefaults(int16_t kind)
{
    static CKindOps defaults;
    const auto it = OpsRegistry().find(kind);
    return it != OpsRegistry().end() && it->second ? *it->second : defaults;
}
}  // namespace

CKindOps& GetKindOps(int16_t kind)
{
    if (Tabled(kind))
        if (CKindOps* ops = g_ops_table[static_cast<std::size_t>(kind)])
            return *ops;
    return RegisteredOrDefaults(kind);
}

std::unique_ptr<CKindOps> RegisterKindOps(int16_t kind, std::unique_ptr<CKindOps> ops)
{
    std::unique_ptr<CKindOps> previous = std::move(OpsRegistry()[kind]);
    CKindOps* now = ops.get();
    OpsRegistry()[kind] = std::move(ops);
    if (Tabled(kind))
        g_ops_table[static_cast<std::size_t>(kind)] = now;
    return previous;
}

// --- transforms, grips, pick, snap points and the collection's questions -----------------------
// The defaults of the operations whose default does nothing; the others are
// defined beside their kinds' answers.

bool CKindOps::UpdateAssociation(CCurve&, CQVKCurves&, int) const
{
    return false;
}

void CKindOps::RebindAssociation(CCurve&, CQVKCurves&, int) const {}

std::vector<int32_t> CKindOps::AssociatedIds(const CCurve&) const
{
    return {};
}

bool CKindOps::FollowChange(CCurve&, const CDimChangeRecord&) const
{
    return false;
}

void CKindOps::FollowAssociated(CCurve&, CQVKCurves&, const CDimChangeRecord&) const {}

void CKindOps::RefreshReferenceLayers(CCurve&) const {}

void CKindOps::AppendGrips(CCurve&, GripFamily, CPointList&, CDrawContext*) const {}

void CKindOps::MoveGrip(CCurve&, CCurve&, const GripMove&) const {}

bool CKindOps::HitsRecord(CCurve&, double, double, double) const
{
    return false;
}

std::string CKindOps::InsertBlockName(const CCurve&) const
{
    return {};
}

CBlockDef* CKindOps::InsertBlock(const CCurve&) const
{
    return nullptr;
}

void CKindOps::RebindInsertTables(CCurve&, CQVKCurves&) const {}

void CKindOps::ExpandInsert(CCurve&) const {}

void CKindOps::ReloadReference(CCurve&, const std::string&) const {}

CQVKCurves* CKindOps::ReferenceCurves(const CCurve&) const
{
    return nullptr;
}

bool CKindOps::RebuildFromCopy(CCurve&, const CCurve&) const
{
    return false;
}

int CKindOps::HatchStyle(const CCurve&) const
{
    return -1;
}

void CKindOps::SetHatchStyle(CCurve&, int) const {}

const CTextStyle* CKindOps::CarriedTextStyle(const CCurve&) const
{
    return nullptr;
}

bool CKindOps::AppliesTextStyle() const
{
    return false;
}

void CKindOps::ApplyTextStyle(CCurve&, const CTextStyle&) const {}

void CKindOps::ApplyDimensionStyle(CCurve&, const CDimensionStyle&) const {}

void CKindOps::RefreshInCollection(CQVKCurves&, const CDrawContext*) const {}

void CKindOps::DrawUnderlay(CCurve&, CDrawContext&) const {}

void CKindOps::RefreshBeforeOverlay(CCurve&, CQVKCurves&, CDrawContext&) const {}

// --- snaps, guides, boxes and what other layers show of the kind -------------------
// The defaults: a kind that answers none of these questions offers nothing.

std::optional<PathBox> CKindOps::GeometryBox(CCurve&) const
{
    return std::nullopt;
}

void CKindOps::GripGuides(CCurve&, int, GuideWriter&) const {}

void CKindOps::SpecialPointGuides(CCurve&, int, const CPoint2D&, GuideWriter&) const {}

ProfileTake CKindOps::OpenProfileTake(CCurve&) const
{
    return ProfileTake::None;
}

ProfileTake CKindOps::ClosedOutlineTake(CCurve&) const
{
    return ProfileTake::None;
}

const char* CKindOps::TracedElementName(CCurve&) const
{
    return nullptr;
}
