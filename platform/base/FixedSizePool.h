#pragma once

// Hands out equal-sized slots carved from 64 KiB slabs. A large drawing
// creates and frees a hundred thousand records of one type at a time; the
// general heap spends most of that time sorting those blocks into its bins
// and touching fresh pages, while a slab list gives and takes a slot in
// constant time and reuses the pages of freed slabs. Once the last slot in
// use comes back, every slab goes back to the system: a pool with nothing in
// it holds no memory (leak checkers see every block returned). Thread-safe:
// backups serialise entities on their own thread while the user edits.

#include <cstddef>
#include <cstdint>
#include <mutex>

class CFixedSizePool {
public:
    // slotSize is rounded up to a multiple of slotAlign (at most 64).
    CFixedSizePool(std::size_t slotSize, std::size_t slotAlign);
    ~CFixedSizePool();
    CFixedSizePool(const CFixedSizePool&) = delete;
    CFixedSizePool& operator=(const CFixedSizePool&) = delete;

    std::size_t SlotSize() const { return m_slotSize; }

    // Throws std::bad_alloc when no slab can be had.
    void* Allocate();
    // p must come from Allocate of this pool; null is ignored.
    void Free(void* p) noexcept;

    // Slabs held, in use or kept empty for reuse (for tests and diagnostics).
    std::size_t SlabCount() const;

    // Empty slabs kept for reuse beyond those in use while any slot is in
    // use; further empty slabs go back to the system.
    static constexpr std::size_t kKeptEmptySlabs = 64;
    static constexpr std::size_t kSlabBytes = 64 * 1024;

private:
    struct Slab;
    Slab* NewSlab();
    void Unlink(Slab* s) noexcept;
    void PushFront(Slab* s) noexcept;
    void ReleaseAll() noexcept;

    std::size_t m_slotSize;
    std::size_t m_firstSlot;  // byte offset of slot 0 in a slab
    std::uint32_t m_slotsPerSlab;
    mutable std::mutex m_mutex;
    Slab* m_open = nullptr;  // slabs with a free slot, most recent first
    std::size_t m_slabs = 0;
    std::size_t m_emptySlabs = 0;
    std::size_t m_live = 0;  // slots handed out over all slabs
};
