#pragma once
// An open-addressing hash table from a small key to a 32-bit number, for the
// mesh maps: a mesh of a million triangles asks it millions of times, and
// slots in one array keep those lookups to one cache line each where a
// node-based map would chase a pointer and allocate per key.

#include "core/geometry/3d/C3DTriangle.h"

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

template <class Key, class Hash>
class CFlatIdTable {
public:
    std::size_t Size() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    void Clear()
    {
        m_slots.clear();
        m_mask = 0;
        m_count = 0;
    }

    // Room for n keys without growing.
    void Reserve(std::size_t n)
    {
        std::size_t capacity = 16;
        while (capacity * kMaxLoadNum < n * kMaxLoadDen)
            capacity *= 2;
        if (capacity > m_slots.size())
            Rehash(capacity);
    }

    // The number stored for key; a new key is stored with value. The flag is
    // true when the key was added.
    std::pair<uint32_t*, bool> FindOrInsert(const Key& key, uint32_t value)
    {
        if ((m_count + 1) * kMaxLoadDen > m_slots.size() * kMaxLoadNum)
            Rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        for (std::size_t i = Home(key);; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (!s.used) {
                s = {key, value, true};
                ++m_count;
                return {&s.value, true};
            }
            if (s.key == key)
                return {&s.value, false};
        }
    }

    // The same in three steps, for callers that look many keys up at once:
    // hash a batch, prefetch its slots, then insert with the hashes, so that
    // the slots' cache misses overlap. Room must have been reserved for the
    // batch (Reserve), so that no growth moves the slots in between.
    std::size_t HashOf(const Key& key) const { return Hash()(key); }
    void Prefetch(std::size_t hash) const { __builtin_prefetch(&m_slots[hash & m_mask]); }
    std::pair<uint32_t*, bool> FindOrInsertHashed(const Key& key, std::size_t hash, uint32_t value)
    {
        if ((m_count + 1) * kMaxLoadDen > m_slots.size() * kMaxLoadNum)
            return FindOrInsert(key, value);
        for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
            Slot& s = m_slots[i];
            if (!s.used) {
                s = {key, value, true};
                ++m_count;
                return {&s.value, true};
            }
            if (s.key == key)
                return {&s.value, false};
        }
    }

    // Stores key k with value k for k = 0 .. n - 1 (integer keys), prefetching ahead.
    void InsertSequence(uint32_t n)
    {
        Reserve(m_count + n);
        constexpr uint32_t kAhead = 16;
        for (uint32_t k = 0; k < n; ++k) {
            if (k + kAhead < n)
                Prefetch(HashOf(static_cast<Key>(k + kAhead)));
            FindOrInsertHashed(static_cast<Key>(k), HashOf(static_cast<Key>(k)), k);
        }
    }

    const uint32_t* Find(const Key& key) const
    {
        if (m_count == 0)
            return nullptr;
        for (std::size_t i = Home(key);; i = (i + 1) & m_mask) {
            const Slot& s = m_slots[i];
            if (!s.used)
                return nullptr;
            if (s.key == key)
                return &s.value;
        }
    }

    bool Erase(const Key& key)
    {
        if (m_count == 0)
            return false;
        std::size_t i = Home(key);
        for (;; i = (i + 1) & m_mask) {
            if (!m_slots[i].used)
                return false;
            if (m_slots[i].key == key)
                break;
        }
        // Backward shift: later keys of the same run move up into the hole.
        m_slots[i].used = false;
        for (std::size_t j = (i + 1) & m_mask; m_slots[j].used; j = (j + 1) & m_mask) {
            const std::size_t home = Home(m_slots[j].key);
            const bool movable = i <= j ? (home <= i || home > j) : (home <= i && home > j);
            if (movable) {
                m_slots[i] = m_slots[j];
                m_slots[j].used = false;
                i = j;
            }
        }
        --m_count;
        return true;
    }

    // f(key, value&) for every key, in slot order.
    template <class F>
    void ForEach(F f)
    {
        for (Slot& s : m_slots)
            if (s.used)
                f(s.key, s.value);
    }

private:
    // Grown beyond half full.
    static constexpr std::size_t kMaxLoadNum = 1;
    static constexpr std::size_t kMaxLoadDen = 2;

    struct Slot {
        Key key{};
        uint32_t value = 0;
        bool used = false;
    };

    std::size_t Home(const Key& key) const { return Hash()(key) & m_mask; }

    void Rehash(std::size_t capacity)
    {
        Slots old(capacity);
        old.swap(m_slots);
        m_mask = capacity - 1;
        m_count = 0;
        for (const Slot& s : old)
            if (s.used)
                FindOrInsert(s.key, s.value);
    }

    // The slots of a mesh of a million triangles fill tens of megabytes.
    using Slots = std::vector<Slot, CMeshBlockAllocator<Slot>>;
    Slots m_slots;
    std::size_t m_mask = 0;
    std::size_t m_count = 0;
};

// A 64-bit mixer good enough to spread coordinates' bit patterns.
inline uint64_t MixBits64(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}
