// A region's islands in a collection of their own, and the members of the
// region record that hand them to and take them from another collection.

#include "core/model/collection/RegionIslandCollection.h"

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/RegionIslandList.h"

namespace {
// Layer code that puts a new entity on the collection's current layer.

class CRegionIslandCollection final : public CRegionIslandList {
public:
    int Size() const override { return m_curves.GetSize(); }
    CCurve* At(int i) const override { return m_curves.GetAt(i); }
    void InsertCopy(const CCurve& island) override
    {
        m_curves.InsertCurveCopy(&island, nullptr, CQVKCurves::kCurrentLayer);
    }
    void AppendEmpty() override { m_curves.AppendEmptyCurve(); }
    void RemoveAll() override { m_curves.RemoveAllCurves(); }
    void RemoveAt(int i) override { m_curves.RemoveCurveAt(i); }
    void RenumberIds() override { m_curves.RenumberIds(); }

    // Puts old island order[i] at place i, so the order {2, 0, 1} brings the third island to the
    // front. An index missing from the order drops its island, and each index must be below
    // Size().
    void Reorder(const std::vector<std::size_t>& order) override
    {
        // Clearing the collection would take the originals away, so every island is copied first
        // and the copies are appended.
        std::vector<std::unique_ptr<CCurve>> copies;
        for (int i = 0; i < m_curves.GetSize(); ++i) {
            auto c = std::make_unique<CCurve>(m_curves.GetAt(i)->id);
            c->Copy(*m_curves.GetAt(i));
            copies.push_back(std::move(c));
        }
        // The id counter is put back at the end, so ids handed out later carry on as if nothing
        // had been rebuilt.
        const int32_t next = m_curves.nextId;
        m_curves.RemoveAllCurves();
        for (std::size_t i : order)
            m_curves.AppendCurveKeepId(copies[i].get());
        m_curves.nextId = next;
    }

    CQVKCurves& Curves() { return m_curves; }

private:
    CQVKCurves m_curves;
};

std::unique_ptr<CRegionIslandList> MakeIslandCollection()
{
    return std::make_unique<CRegionIslandCollection>();
}
}  // namespace

// Has to run before a region record makes its island list, because GetIslands casts that list to
// the class made here without checking it.
void InstallRegionIslandLists()
{
    SetRegionIslandListFactory(MakeIslandCollection);
}

CQVKCurves* CRegionData::GetIslands() const
{
    return islands ? &static_cast<CRegionIslandCollection&>(*islands).Curves() : nullptr;
}

void CRegionData::CopyIslandsTo(CQVKCurves& target) const
{
    // The target is emptied even when the region has no islands; the count test then also keeps a
    // null list from being dereferenced.
    target.RemoveAllCurves();
    if (GetIslandCount() > 0)
        target.CopyFrom(*GetIslands());
}

void CRegionData::SetIslands(const CQVKCurves& source)
{
    // The old islands go before the source is read, so the source must not be this record's own
    // collection.
    RemoveAllIslands();
    for (int i = 0; i < source.GetSize(); ++i)
        AddIsland(*source.GetAt(i), false, false, false);
}
