/*
 * Keeps three kinds of arrays sorted and free of duplicates: grips by entity and index, plain
 * values, and records by a real key. Each Find hands a comparison to the same search and gets back
 * a position plus a found flag; the adding methods insert at that position, so the order holds
 * without sorting. Stored keys must not be changed in place, as later searches rely on the order.
 */
#include "core/geometry/SortedArrays.h"

#include <cmath>
#include <memory>

namespace {

template <class T>
int Sign(T a, T b)
{
    // Compares instead of subtracting, since the difference of two integers could overflow and
    // give the wrong sign.
    return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

// ---- selected grips ----------------------------------------------------------------

int CSelectedGripArray::Find(int32_t entityId, int32_t gripIndex, bool& found) const
{
    return SortedArraySearch(
        GetSize(),
        [&](int i) {
            const CSelectedGrip& g = *m_grips[static_cast<std::size_t>(i)];
            // The entity decides first and the grip index only breaks ties, so the grips of one
            // entity lie next to each other. With (3,1), (3,5), (7,0) stored, (3,2) belongs at
            // position 1.
            const int d = Sign(entityId, g.entityId);
            return d != 0 ? d : Sign(gripIndex, g.gripIndex);
        },
        found);
}

int CSelectedGripArray::Add(int32_t entityId, int32_t gripIndex, const CPoint2D& point)
{
    bool found = false;
    const int at = Find(entityId, gripIndex, found);
    // A grip already selected keeps its stored point; the new one is ignored.
    if (found)
        return -1;
    auto grip = std::make_unique<CSelectedGrip>();
    grip->entityId = entityId;
    grip->gripIndex = gripIndex;
    grip->point = point;
    m_grips.insert(m_grips.begin() + at, std::move(grip));
    return at;
}

void CSelectedGripArray::RemoveAt(int index)
{
    PtrArrayDeleteItemAt(m_grips, index);
}

void CSelectedGripArray::RemoveEntity(int32_t entityId)
{
    // Erasing keeps the remaining grips in their relative order, so no new sort is needed.
    std::erase_if(m_grips, [entityId](const auto& g) { return g->entityId == entityId; });
}

// ---- pointer values ------------------------------------------------------------------

int CSortedDWordArray::Find(Value value, bool& found) const
{
    return SortedArraySearch(
        GetSize(), [&](int i) { return Sign(value, m_values[static_cast<std::size_t>(i)]); }, found);
}

int CSortedDWordArray::AddUnique(Value value)
{
    bool found = false;
    const int at = Find(value, found);
    if (found)
        return -1;
    // When the value is absent, the search position is where it belongs, possibly the end, which
    // insert accepts.
    m_values.insert(m_values.begin() + at, value);
    return at;
}

bool CSortedDWordArray::Contains(Value value) const
{
    bool found = false;
    Find(value, found);
    return found;
}

bool CSortedDWordArray::Remove(Value value)
{
    bool found = false;
    const int at = Find(value, found);
    // The position names the value itself only when found is set; otherwise erasing there would
    // hit a neighbour or the end.
    if (found)
        m_values.erase(m_values.begin() + at);
    return found;
}

// ---- real keys -------------------------------------------------------------------------

int CSortedKeyArray::Find(double key, bool& found) const
{
    return SortedArraySearch(
        GetSize(),
        [&](int i) {
            const double d = key - m_records[static_cast<std::size_t>(i)]->key;
            // Keys closer than the tolerance count as equal, so a key need not match to the last
            // bit. Stored keys thereby stay at least about that far apart.
            if (std::fabs(d) < kKeyTolerance)
                return 0;
            return d < 0.0 ? -1 : 1;
        },
        found);
}

int CSortedKeyArray::AddUnique(int32_t tag, double key, int32_t tag2)
{
    // A NaN has no place in the order and would break every later search.
    if (std::isnan(key))
        return -1;
    bool found = false;
    const int at = Find(key, found);
    // A key near an existing one is refused as well, and the stored record keeps its own key and
    // tags.
    if (found)
        return -1;
    auto record = std::make_unique<CSortedKeyRecord>();
    record->tag = tag;
    record->key = key;
    record->tag2 = tag2;
    m_records.insert(m_records.begin() + at, std::move(record));
    return at;
}

void CSortedKeyArray::RemoveAt(int index)
{
    // An index outside the array leaves it unchanged.
    PtrArrayDeleteItemAt(m_records, index);
}
