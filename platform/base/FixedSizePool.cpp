#include "platform/base/FixedSizePool.h"

#include <cstdlib>
#include <new>
#include <stdexcept>

#include "platform/base/Sanitizers.h"

#ifdef OMBRIX_ASAN
#include <sanitizer/asan_interface.h>
// Free slots stay poisoned so that a use after free is still caught while
// the slot waits for reuse.
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

struct CFixedSizePool::Slab {
    Slab* prev = nullptr;
    Slab* next = nullptr;
    void* freeList = nullptr;  // freed slots, each holding the next
    std::uint32_t used = 0;    // slots handed out
    std::uint32_t carved = 0;  // slots taken from the untouched tail so far
    bool listed = false;       // in the open list
};

namespace {

std::size_t RoundUp(std::size_t n, std::size_t to)
{
    return (n + to - 1) / to * to;
}

}  // namespace

CFixedSizePool::CFixedSizePool(std::size_t slotSize, std::size_t slotAlign)
{
    if (slotAlign == 0 || (slotAlign & (slotAlign - 1)) != 0 || slotAlign > 64)
        throw std::invalid_argument("slot alignment must be a power of two up to 64");
    const std::size_t align = slotAlign < alignof(void*) ? alignof(void*) : slotAlign;
    m_slotSize = RoundUp(slotSize < sizeof(void*) ? sizeof(void*) : slotSize, align);
    m_firstSlot = RoundUp(sizeof(Slab), align);
    if (m_firstSlot + m_slotSize > kSlabBytes)
        throw std::invalid_argument("slot does not fit a slab");
    m_slotsPerSlab = static_cast<std::uint32_t>((kSlabBytes - m_firstSlot) / m_slotSize);
}

CFixedSizePool::~CFixedSizePool()
{
    // Slots still in use keep their slabs: a pool destroyed before its last
    // user must not pull memory from under it.
    Slab* s = m_open;
    while (s) {
        Slab* next = s->next;
        if (s->used == 0)
            std::free(s);
        s = next;
    }
}

CFixedSizePool::Slab* CFixedSizePool::NewSlab()
{
    void* mem = std::aligned_alloc(kSlabBytes, kSlabBytes);
    if (!mem)
        throw std::bad_alloc();
    auto* s = new (mem) Slab();
    POOL_POISON(static_cast<char*>(mem) + m_firstSlot, kSlabBytes - m_firstSlot);
    ++m_slabs;
    ++m_emptySlabs;
    return s;
}

void CFixedSizePool::Unlink(Slab* s) noexcept
{
    if (s->prev)
        s->prev->next = s->next;
    else
        m_open = s->next;
    if (s->next)
        s->next->prev = s->prev;
    s->prev = s->next = nullptr;
    s->listed = false;
}

void CFixedSizePool::PushFront(Slab* s) noexcept
{
    s->prev = nullptr;
    s->next = m_open;
    if (m_open)
        m_open->prev = s;
    m_open = s;
    s->listed = true;
}

void* CFixedSizePool::Allocate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_open)
        PushFront(NewSlab());
    Slab* s = m_open;
    void* p;
    if (s->freeList) {
        p = s->freeList;
        POOL_UNPOISON(p, m_slotSize);
        s->freeList = *static_cast<void**>(p);
    } else {
        p = reinterpret_cast<char*>(s) + m_firstSlot + std::size_t(s->carved) * m_slotSize;
        POOL_UNPOISON(p, m_slotSize);
        ++s->carved;
    }
    ++m_live;
    if (s->used++ == 0)
        --m_emptySlabs;
    if (s->used == m_slotsPerSlab)
        Unlink(s);
    return p;
}

void CFixedSizePool::Free(void* p) noexcept
{
    if (!p)
        return;
    auto* s = reinterpret_cast<Slab*>(reinterpret_cast<std::uintptr_t>(p) & ~std::uintptr_t(kSlabBytes - 1));
    std::lock_guard<std::mutex> lock(m_mutex);
    *static_cast<void**>(p) = s->freeList;
    s->freeList = p;
    POOL_POISON(p, m_slotSize);
    if (!s->listed)
        PushFront(s);
    --m_live;
    if (--s->used != 0)
        return;
    if (m_live == 0) {
        ReleaseAll();
        return;
    }
    if (m_emptySlabs < kKeptEmptySlabs) {
        ++m_emptySlabs;
        return;
    }
    Unlink(s);
    --m_slabs;
    POOL_UNPOISON(reinterpret_cast<char*>(s) + m_firstSlot, kSlabBytes - m_firstSlot);
    std::free(s);
}

void CFixedSizePool::ReleaseAll() noexcept
{
    // With no slot in use every slab is empty, and an empty slab is always
    // in the open list (its last Free put it there).
    Slab* s = m_open;
    while (s) {
        Slab* next = s->next;
        POOL_UNPOISON(reinterpret_cast<char*>(s) + m_firstSlot, kSlabBytes - m_firstSlot);
        std::free(s);
        s = next;
    }
    m_open = nullptr;
    m_slabs = 0;
    m_emptySlabs = 0;
}

std::size_t CFixedSizePool::SlabCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_slabs;
}
