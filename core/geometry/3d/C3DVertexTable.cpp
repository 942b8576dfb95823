/*
 * Folds corners that coincide within a tolerance into one record each. Adding a position first
 * bisects the sorted order, and only a miss stores anything: the record goes into chunked storage
 * in order of arrival, and a small slot with its key and number goes into the blocked order.
 * Lookups by index run from slot to number to record, so the order and the storage must be emptied
 * together.
 */
#include "core/geometry/3d/C3DVertexTable.h"

#include "core/geometry/SortedArrays.h"

#include <bit>
#include <cmath>

// --- blocked sequence ---------------------------------------------------------

const C3DVertexTable::Slot& C3DVertexTable::BlockedSequence::operator[](std::size_t index) const
{
    std::size_t block = 0;
    std::size_t offset = 0;
    Locate(index, block, offset);
    return m_blocks[block][offset];
}

// The pointer and range hold only until the next Insert or Clear, which may shift or free the
// slots.
const C3DVertexTable::Slot* C3DVertexTable::BlockedSequence::BlockOf(std::size_t index, std::size_t& first,
                                                                     std::size_t& end) const
{
    std::size_t block = 0;
    std::size_t offset = 0;
    Locate(index, block, offset);
    first = index - offset;
    end = first + m_blocks[block].size();
    return m_blocks[block].data();
}

// Index must be below the size; there is no check. With block sizes 3, 4 and 2 the tree holds 3,
// 7, 2 and a filler: index 8 refuses the filler, takes 7 with 1 left, then refuses 2, giving block
// 2, offset 1.
void C3DVertexTable::BlockedSequence::Locate(std::size_t index, std::size_t& block, std::size_t& offset) const
{
    // Descend the Fenwick tree to the block whose running size first exceeds index.
    std::size_t pos = 0;
    std::size_t rest = index;
    for (std::size_t step = m_tree.size() - 1; step > 0; step >>= 1) {
        const std::size_t value = m_tree[pos + step];
        const bool take = value <= rest;
        pos += take ? step : 0;
        rest -= take ? value : 0;
    }
    block = pos;
    offset = rest;
}

void C3DVertexTable::BlockedSequence::RebuildTree()
{
    const std::size_t n = m_blocks.size();
    const std::size_t padded = std::bit_ceil(n);
    m_tree.assign(padded + 1, 0);
    for (std::size_t i = 1; i <= n; ++i) {
        // Adds to what smaller nodes have already passed up; node i is complete here, so one pass
        // to its parent is enough.
        m_tree[i] += static_cast<uint32_t>(m_blocks[i - 1].size());
        const std::size_t parent = i + (i & (~i + 1));
        if (parent <= n)
            m_tree[parent] += m_tree[i];
    }
    // Nodes past the last block cover it and more: never taken by the descent.
    for (std::size_t i = n + 1; i <= padded; ++i)
        m_tree[i] = UINT32_MAX;
}

void C3DVertexTable::BlockedSequence::Insert(std::size_t index, const Slot& slot)
{
    if (m_blocks.empty()) {
        m_blocks.emplace_back();
        // One slot beyond the limit, because a block briefly holds 513 before it is split into 256
        // and 257.
        m_blocks.back().reserve(kMaxBlock + 1);
        RebuildTree();
    }
    std::size_t block = 0;
    std::size_t offset = 0;
    // Appending skips Locate, whose descent would run past the last block for an index equal to
    // the size.
    if (index >= m_count) {
        block = m_blocks.size() - 1;
        offset = m_blocks[block].size();
    } else {
        Locate(index, block, offset);
    }
    std::vector<Slot>& target = m_blocks[block];
    target.insert(target.begin() + static_cast<std::ptrdiff_t>(offset), slot);
    ++m_count;
    if (target.size() <= kMaxBlock) {
        // Stops at the last real block: adding 1 to a filler node would wrap it to 0, and the
        // descent would then take it.
        for (std::size_t i = block + 1; i <= m_blocks.size(); i += i & (~i + 1))
            ++m_tree[i];
        return;
    }
    // Split the full block in halves; splits are rare enough to rebuild the tree.
    const std::size_t half = target.size() / 2;
    std::vector<Slot> upper;
    upper.reserve(kMaxBlock + 1);
    upper.assign(target.begin() + static_cast<std::ptrdiff_t>(half), target.end());
    target.resize(half);
    // May reallocate the block list, so target must not be used after this.
    m_blocks.insert(m_blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
    RebuildTree();
}

void C3DVertexTable::BlockedSequence::Clear()
{
    m_blocks.clear();
    m_blocks.shrink_to_fit();
    m_tree.clear();
    m_tree.shrink_to_fit();
    m_count = 0;
}

// --- table --------------------------------------------------------------------

void C3DVertexTable::DeleteAll()
{
    m_order.Clear();
    m_entries.clear();
    m_entries.shrink_to_fit();
    m_entryCount = 0;
}

// Equality does not chain: x values 0, 0.000008 and 0.000016 match their neighbours, yet the first
// and last differ.
int32_t C3DVertexTable::CompareKeys(const C3DPoint& a, const C3DPoint& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    const double dz = a.z - b.z;
    if (std::fabs(dx) > kTolerance)
        return dx > 0.0 ? 1 : -1;
    if (std::fabs(dy) > kTolerance)
        return dy > 0.0 ? 1 : -1;
    if (std::fabs(dz) > kTolerance)
        return dz > 0.0 ? 1 : -1;
    return 0;
}

int32_t C3DVertexTable::CompareKeySlot(const C3DPoint& key, const Slot& slot)
{
    C3DPoint position(slot.x, slot.y, slot.z);
    return CompareKeys(key, position);
}

int32_t C3DVertexTable::Find(const C3DPoint& key, bool& found) const
{
    // The tolerance makes the order intransitive, so the probes must be exactly
    // those of a bisection over the whole sorted array: which entry is found (or
    // missed) depends on them.
    // The last probes of a bisection fall into one block: keep it at hand.
    const Slot* block = nullptr;
    std::size_t blockFirst = 0;
    // An empty range makes the first probe fetch its block.
    std::size_t blockEnd = 0;
    return SortedArraySearch(
        GetSize(),
        [&](int mid) {
            const auto index = static_cast<std::size_t>(mid);
            if (index < blockFirst || index >= blockEnd)
                block = m_order.BlockOf(index, blockFirst, blockEnd);
            return CompareKeySlot(key, block[index - blockFirst]);
        },
        found);
}

void C3DVertexTable::AddUnique(C3DVertexRecord& record)
{
    bool found = false;
    const int32_t pos = Find(record.position, found);
    if (found)
        return;
    const uint32_t number = m_entryCount;
    // A new chunk starts at numbers 0, 4096, 8192 and so on.
    if ((number & (kChunkSize - 1)) == 0)
        m_entries.push_back(std::make_unique<Entry[]>(kChunkSize));
    Entry& entry = EntryAt(number);
    ++m_entryCount;
    // Set before the copy below, so the stored record and the caller's both point to the entry's
    // own list.
    record.neighbours = &entry.neighbours;
    entry.record = record;
    m_order.Insert(static_cast<std::size_t>(pos),
                   Slot{record.position.x, record.position.y, record.position.z, number});
}

// The index shifts as entries are inserted, but the pointer lasts until DeleteAll. Changing
// position through it leaves the slot's key, and so the search, as it was.
C3DVertexRecord* C3DVertexTable::GetAt(int32_t index)
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return &EntryAt(m_order[static_cast<std::size_t>(index)].record).record;
}

const C3DVertexRecord* C3DVertexTable::GetAt(int32_t index) const
{
    if (index < 0 || index >= GetSize())
        return nullptr;
    return &EntryAt(m_order[static_cast<std::size_t>(index)].record).record;
}
