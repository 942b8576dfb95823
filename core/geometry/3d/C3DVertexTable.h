#pragma once
// The unique vertices of a triangle soup, kept sorted by position and searched by
// bisection with a small tolerance, so that the smooth shading of a display mesh
// can fold equal corners into one entry.
//
// The sorted order lives in a list of short blocks indexed through a Fenwick tree:
// the entry at an index is found in O(log n) and an insertion moves at most one
// block, so the bisection probes exactly the entries a plain sorted array would,
// and meshes of millions of corners weld in O(n log^2 n) instead of O(n^2)
// element moves.

#include "core/geometry/3d/C3DPoint.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct C3DVertexRecord {
    C3DPoint position;  // the welded vertex, the table's key
    C3DPoint normal;    // accumulated by the smoothing
    // Indexes of adjacent entries. Made by C3DVertexTable::AddUnique and owned by
    // that table; a record only refers to it.
    std::vector<uint32_t>* neighbours = nullptr;
};

class C3DVertexTable {
public:
    static constexpr double kTolerance = 0.00001;

    C3DVertexTable() = default;
    ~C3DVertexTable() = default;
    C3DVertexTable(const C3DVertexTable&) = delete;
    C3DVertexTable& operator=(const C3DVertexTable&) = delete;

    // Deletes every record and its neighbour list.
    void DeleteAll();

    // -1, 0 or 1: x decides unless within the tolerance, then y, then z; 0 when
    // all three are within it.
    static int32_t CompareKeys(const C3DPoint& a, const C3DPoint& b);

    // Index of the entry equal to key (found true), or where key would be inserted.
    int32_t Find(const C3DPoint& key, bool& found) const;

    // Inserts a copy of record at its sorted place unless an equal position is
    // present (the first one added wins). A new entry gets a new empty neighbour
    // list, which is also stored into the caller's record.
    void AddUnique(C3DVertexRecord& record);

    int32_t GetSize() const { return static_cast<int32_t>(m_order.size()); }
    // The entry at an index of the sorted order; null outside [0, size).
    C3DVertexRecord* GetAt(int32_t index);
    const C3DVertexRecord* GetAt(int32_t index) const;

private:
    // One entry of the sorted order: the key, kept beside the record number so
    // that the bisection reads it without leaving the block.
    struct Slot {
        double x;
        double y;
        double z;
        uint32_t record;
    };

    // A sequence of slots in blocks of at most kMaxBlock, with a Fenwick tree over
    // the block sizes for locating an index.
    class BlockedSequence {
    public:
        std::size_t size() const { return m_count; }
        const Slot& operator[](std::size_t index) const;
        // The block holding index: its slots, and the indexes of its first slot and
        // one past its last.
        const Slot* BlockOf(std::size_t index, std::size_t& first, std::size_t& end) const;
        void Insert(std::size_t index, const Slot& slot);
        void Clear();

    private:
        static constexpr std::size_t kMaxBlock = 512;

        // Block and offset of an index below the size.
        void Locate(std::size_t index, std::size_t& block, std::size_t& offset) const;
        void RebuildTree();

        std::vector<std::vector<Slot>> m_blocks;
        // 1-based Fenwick tree of the block sizes, padded to a power of two with
        // entries too large to be taken, so that the descent needs no bounds test.
        std::vector<uint32_t> m_tree;
        std::size_t m_count = 0;
    };

    // A record with the neighbour list made for it.
    struct Entry {
        C3DVertexRecord record;
        std::vector<uint32_t> neighbours;
    };

    static int32_t CompareKeySlot(const C3DPoint& key, const Slot& slot);
    Entry& EntryAt(uint32_t number) const { return m_entries[number >> kChunkBits][number & (kChunkSize - 1)]; }

    static constexpr uint32_t kChunkBits = 12;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;

    BlockedSequence m_order;
    // Entries in the order they were added, in chunks that never move, so that
    // records and lists keep their addresses while the table grows.
    std::vector<std::unique_ptr<Entry[]>> m_entries;
    uint32_t m_entryCount = 0;
};
