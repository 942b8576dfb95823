#include "core/geometry/path/base/PathMem.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define PATH_MEM_PLAIN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PATH_MEM_PLAIN_MALLOC 1
#endif
#endif

namespace {

constexpr std::size_t kGranule = 8;
constexpr std::size_t kClasses = path_heap_small_limit / kGranule;
// Slots of one size are carved from spans of this many bytes, aligned to it.
constexpr std::size_t kSpanBytes = std::size_t{64} * 1024;
// The address range reserved for spans, and how much of it is made usable at a time.
constexpr std::size_t kReserveBytes = std::size_t{16} << 30;
constexpr std::size_t kCommitStep = std::size_t{4} << 20;
constexpr std::size_t kSpanCount = kReserveBytes / kSpanBytes;

struct FreeSlot {
    FreeSlot* next;
};

std::size_t class_of(std::size_t bytes)
{
    return (bytes + kGranule - 1) / kGranule - 1;
}

std::size_t class_size(std::size_t c)
{
    return (c + 1) * kGranule;
}

// The process-wide part: the reserved range, the size of the slots of each
// span, and the free slots left by threads that ended.
struct SlotArena {
    char* base = nullptr;
    std::mutex lock;
    std::size_t used = 0;       // bytes of the range handed out as spans
    std::size_t committed = 0;  // bytes of the range made usable
    std::atomic<std::uint8_t> span_class[kSpanCount] = {};
    FreeSlot* orphans[kClasses] = {};
    std::atomic<bool> has_orphans[kClasses] = {};

    SlotArena()
    {
        void* range =
            mmap(nullptr, kReserveBytes + kSpanBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED)
            return;
        // Spans are aligned to their size; the slack before the first is never used.
        const auto start = reinterpret_cast<std::uintptr_t>(range);
        base = reinterpret_cast<char*>((start + kSpanBytes - 1) & ~(kSpanBytes - 1));
    }

    bool owns(const void* block) const
    {
        return base && reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(base) < kReserveBytes;
    }

    std::size_t class_of_slot(const void* block) const
    {
        const std::size_t span = (static_cast<const char*>(block) - base) / kSpanBytes;
        return span_class[span].load(std::memory_order_relaxed);
    }

    // A fresh span for slots of class c, or null when the range is used up.
    char* take_span(std::size_t c)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!base || used + kSpanBytes > kReserveBytes)
            return nullptr;
        if (used + kSpanBytes > committed) {
            if (mprotect(base + committed, kCommitStep, PROT_READ | PROT_WRITE) != 0)
                return nullptr;
            committed += kCommitStep;
        }
        char* span = base + used;
        span_class[used / kSpanBytes].store(static_cast<std::uint8_t>(c), std::memory_order_relaxed);
        used += kSpanBytes;
        return span;
    }

    // Every free slot of class c that ended threads left behind, or null.
    FreeSlot* take_orphans(std::size_t c)
    {
        if (!has_orphans[c].load(std::memory_order_acquire))
            return nullptr;
        std::lock_guard<std::mutex> hold(lock);
        FreeSlot* list = orphans[c];
        orphans[c] = nullptr;
        has_orphans[c].store(false, std::memory_order_release);
        return list;
    }

    // Hands a list of free slots of class c (first to last) to the arena.
    void give_orphans(std::size_t c, FreeSlot* first, FreeSlot* last)
    {
        std::lock_guard<std::mutex> hold(lock);
        last->next = orphans[c];
        orphans[c] = first;
        has_orphans[c].store(true, std::memory_order_release);
    }
};

// Never destroyed: blocks may still be freed while static objects go.
SlotArena& arena()
{
    static SlotArena* const instance = new SlotArena();
    return *instance;
}

// A thread's own free slots and the unused rest of its current span of
// each class. Plain data, so it stays readable after the thread's
// destructors ran (frees then go to the arena).
struct ThreadSlots {
    FreeSlot* free[kClasses];
    char* next[kClasses];
    char* end[kClasses];
    bool registered;
    bool retired;
};

thread_local ThreadSlots t_slots;

void retire_thread();

// Its destructor hands the thread's free slots to the arena when the thread ends.
struct ThreadRetire {
    ~ThreadRetire() { retire_thread(); }
};

thread_local ThreadRetire t_retire;

void register_thread(ThreadSlots& t)
{
    t.registered = true;
    static_cast<void>(&t_retire);  // makes the thread's retire object, and so its destructor run
}

void retire_thread()
{
    ThreadSlots& t = t_slots;
    SlotArena& a = arena();
    for (std::size_t c = 0; c < kClasses; ++c) {
        // The unused rest of the span becomes free slots too.
        const std::size_t size = class_size(c);
        for (char* p = t.next[c]; p && p + size <= t.end[c]; p += size) {
            auto* s = reinterpret_cast<FreeSlot*>(p);
            s->next = t.free[c];
            t.free[c] = s;
        }
        t.next[c] = t.end[c] = nullptr;
        if (FreeSlot* first = t.free[c]) {
            FreeSlot* last = first;
            while (last->next)
                last = last->next;
            a.give_orphans(c, first, last);
        }
        t.free[c] = nullptr;
    }
    t.retired = true;
}

void* refill(ThreadSlots& t, std::size_t c, std::size_t bytes)
{
    if (t.retired)
        return std::malloc(bytes);
    if (!t.registered)
        register_thread(t);
    SlotArena& a = arena();
    if (FreeSlot* list = a.take_orphans(c)) {
        t.free[c] = list->next;
        return list;
    }
    const std::size_t size = class_size(c);
    if (!t.next[c] || t.next[c] + size > t.end[c]) {
        char* span = a.take_span(c);
        if (!span)
            return std::malloc(bytes);
        t.next[c] = span;
        t.end[c] = span + kSpanBytes;
    }
    void* slot = t.next[c];
    t.next[c] += size;
    return slot;
}

}  // namespace

std::size_t path_heap_slot_size(std::size_t bytes)
{
    if (bytes == 0)
        bytes = 32;
    return bytes > path_heap_small_limit ? 0 : class_size(class_of(bytes));
}

void* path_heap_alloc(std::size_t bytes)
{
    if (bytes == 0)
        bytes = 32;
    if (bytes > path_heap_small_limit)
        return std::malloc(bytes);
    const std::size_t c = class_of(bytes);
    ThreadSlots& t = t_slots;
    if (FreeSlot* s = t.free[c]) {
        t.free[c] = s->next;
        return s;
    }
    return refill(t, c, bytes);
}

void path_heap_free(void* block)
{
    if (!block)
        return;
    SlotArena& a = arena();
    if (!a.owns(block)) {
        std::free(block);
        return;
    }
    const std::size_t c = a.class_of_slot(block);
    auto* s = static_cast<FreeSlot*>(block);
    ThreadSlots& t = t_slots;
    if (t.retired) {
        a.give_orphans(c, s, s);
        return;
    }
    if (!t.registered)
        register_thread(t);
    s->next = t.free[c];
    t.free[c] = s;
}

bool path_heap_owns(const void* block)
{
    return block && arena().owns(block);
}

#ifdef PATH_MEM_PLAIN_MALLOC

void* path_mem_alloc(std::size_t bytes)
{
    return std::malloc(bytes == 0 ? 32 : bytes);
}

void path_mem_free(void* block)
{
    std::free(block);
}

#else

void* path_mem_alloc(std::size_t bytes)
{
    return path_heap_alloc(bytes);
}

void path_mem_free(void* block)
{
    path_heap_free(block);
}

#endif
