#include "core/geometry/path/base/PathMem.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define PATH_MEM_PLAIN_MALLOC 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PATH_MEM_PLAIN_MALLOC 1
#endif
#endif

// Layout. The heap reserves one address range and cuts it into spans of
// kSpanBytes; a span serves slots of one size and belongs to one thread,
// which alone hands its slots out and takes back the ones it frees itself.
// Slots freed by other threads go onto the span's remote list, which the
// owner collects when it runs short. A thread fills one span of each size
// at a time, so blocks made one after another lie close together however
// the earlier ones were freed; a span whose slots all came back returns to
// the arena and may then serve any size. Spans of a thread that ended are
// kept by the arena for the next thread that needs their size.

namespace {

constexpr std::size_t kGranule = 8;
constexpr std::size_t kClasses = path_heap_small_limit / kGranule;
constexpr std::size_t kSpanBytes = std::size_t{64} * 1024;
constexpr std::size_t kReserveBytes = std::size_t{16} << 30;
constexpr std::size_t kCommitStep = std::size_t{4} << 20;
constexpr std::size_t kSpanCount = kReserveBytes / kSpanBytes;
// The range starts on a boundary of the system's large pages (2 MiB), so
// that committed steps fill whole large pages.
constexpr std::size_t kRangeAlign = std::size_t{2} << 20;
// Free spans kept with their memory (256 MiB); the pages of the ones least
// recently freed beyond that go back to the system.
constexpr std::size_t kKeptFreeSpans = 4096;
// Threads known at once (their numbers are reused when they end).
constexpr std::uint32_t kMaxThreads = 4096;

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

enum class SpanList : std::uint8_t { None, Available, Full };

struct Span {
    FreeSlot* free = nullptr;                // the owner's free slots
    std::atomic<FreeSlot*> remote{nullptr};  // slots freed by other threads
    char* tail = nullptr;                    // first slot never handed out
    char* end = nullptr;                     // end of the last whole slot
    std::uint32_t used = 0;                  // slots out, as the owner counts them
    std::uint32_t size = 0;                  // slot bytes
    std::atomic<std::uint32_t> owner{0};     // thread number, 0 while the arena holds it
    std::uint8_t cls = 0;
    SpanList list = SpanList::None;
    Span* prev = nullptr;
    Span* next = nullptr;
};

struct SpanChain {
    Span* head = nullptr;
    Span* tail = nullptr;
    std::size_t count = 0;

    void push(Span* s)
    {
        s->prev = nullptr;
        s->next = head;
        if (head)
            head->prev = s;
        else
            tail = s;
        head = s;
        ++count;
    }

    void unlink(Span* s)
    {
        if (s->prev)
            s->prev->next = s->next;
        else
            head = s->next;
        if (s->next)
            s->next->prev = s->prev;
        else
            tail = s->prev;
        s->prev = s->next = nullptr;
        --count;
    }

    Span* pop()
    {
        Span* s = head;
        if (s)
            unlink(s);
        return s;
    }

    Span* pop_tail()
    {
        Span* s = tail;
        if (s)
            unlink(s);
        return s;
    }
};

// Moves the slots other threads freed onto the owner's list.
void collect_remote(Span* s)
{
    FreeSlot* list = s->remote.exchange(nullptr, std::memory_order_acquire);
    while (list) {
        FreeSlot* next = list->next;
        list->next = s->free;
        s->free = list;
        --s->used;
        list = next;
    }
}

bool has_room(const Span* s)
{
    return s->free || s->tail + s->size <= s->end;
}

// The process-wide part: the reserved range and its span records, free
// spans, spans left by ended threads, thread numbers and the count of
// remote frees waiting for each thread.
struct SlotArena {
    char* base = nullptr;
    Span* spans = nullptr;
    std::mutex lock;
    std::size_t used = 0;
    std::size_t committed = 0;
    SpanChain warm;  // free spans with their memory, the last freed first
    SpanChain cold;  // free spans whose pages went back to the system
    SpanChain abandoned[kClasses];
    std::vector<std::uint32_t> spare_ids;
    std::uint32_t next_id = 1;
    std::atomic<std::uint32_t> pending[kMaxThreads + 1] = {};

    SlotArena()
    {
        void* range =
            mmap(nullptr, kReserveBytes + kRangeAlign, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        void* records = mmap(nullptr, kSpanCount * sizeof(Span), PROT_READ | PROT_WRITE,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (range == MAP_FAILED || records == MAP_FAILED) {
            if (range != MAP_FAILED)
                munmap(range, kReserveBytes + kRangeAlign);
            if (records != MAP_FAILED)
                munmap(records, kSpanCount * sizeof(Span));
            return;
        }
        const auto start = reinterpret_cast<std::uintptr_t>(range);
        base = reinterpret_cast<char*>((start + kRangeAlign - 1) & ~(kRangeAlign - 1));
        spans = static_cast<Span*>(records);
        // The engine fills the range a few megabytes at a time and touches
        // every page it takes: large pages where the system offers them make
        // that one fault per page instead of one per 4 KiB. Only a hint;
        // nothing depends on it.
        madvise(base, kReserveBytes, MADV_HUGEPAGE);
    }

    bool owns(const void* block) const
    {
        return base && reinterpret_cast<std::uintptr_t>(block) - reinterpret_cast<std::uintptr_t>(base) < kReserveBytes;
    }

    Span* span_of(const void* block) const { return &spans[(static_cast<const char*>(block) - base) / kSpanBytes]; }

    char* span_memory(const Span* s) const { return base + static_cast<std::size_t>(s - spans) * kSpanBytes; }

    std::uint32_t take_id()
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!spare_ids.empty()) {
            const std::uint32_t id = spare_ids.back();
            spare_ids.pop_back();
            return id;
        }
        return next_id <= kMaxThreads ? next_id++ : 0;
    }

    // A span for slots of class c owned by thread `id`: one an ended thread
    // left, else a free one, else a new one; null when the range is used up.
    Span* take_span(std::size_t c, std::uint32_t id)
    {
        std::lock_guard<std::mutex> hold(lock);
        if (!base)
            return nullptr;
        if (Span* s = abandoned[c].pop()) {
            s->owner.store(id, std::memory_order_relaxed);
            collect_remote(s);
            return s;
        }
        Span* s = warm.pop();
        if (!s)
            s = cold.pop();
        if (!s) {
            if (used + kSpanBytes > kReserveBytes)
                return nullptr;
            if (used + kSpanBytes > committed) {
                if (mprotect(base + committed, kCommitStep, PROT_READ | PROT_WRITE) != 0)
                    return nullptr;
                committed += kCommitStep;
            }
            s = new (&spans[used / kSpanBytes]) Span();
            used += kSpanBytes;
        }
        const std::size_t size = class_size(c);
        char* memory = span_memory(s);
        s->free = nullptr;
        s->remote.store(nullptr, std::memory_order_relaxed);
        s->tail = memory;
        s->end = memory + (kSpanBytes / size) * size;
        s->used = 0;
        s->size = static_cast<std::uint32_t>(size);
        s->cls = static_cast<std::uint8_t>(c);
        s->list = SpanList::None;
        s->prev = s->next = nullptr;
        s->owner.store(id, std::memory_order_relaxed);
        return s;
    }

    // A span none of whose slots is out; the pages of the least recently
    // freed go back to the system beyond the kept reserve.
    void give_free_span(Span* s)
    {
        std::lock_guard<std::mutex> hold(lock);
        put_free(s);
    }

    // Under the lock.
    void put_free(Span* s)
    {
        s->owner.store(0, std::memory_order_relaxed);
        s->list = SpanList::None;
        warm.push(s);
        if (warm.count > kKeptFreeSpans) {
            Span* oldest = warm.pop_tail();
            madvise(span_memory(oldest), kSpanBytes, MADV_DONTNEED);
            cold.push(oldest);
        }
    }

    // The spans of an ended thread: free ones back to the pool, the others
    // kept for the next thread that needs their size.
    void give_thread_spans(std::uint32_t id, std::vector<Span*>& spans_left)
    {
        std::lock_guard<std::mutex> hold(lock);
        for (Span* s : spans_left) {
            s->owner.store(0, std::memory_order_release);
            collect_remote(s);
            s->list = SpanList::None;
            if (s->used == 0) {
                put_free(s);
            } else {
                abandoned[s->cls].push(s);
            }
        }
        pending[id].store(0, std::memory_order_relaxed);
        spare_ids.push_back(id);
    }
};

// Never destroyed: blocks may still be freed while static objects go.
SlotArena& arena()
{
    static SlotArena* const instance = new SlotArena();
    return *instance;
}

// A thread's spans of each size. Plain data, so it stays readable after the
// thread's destructors ran (its frees then go to the remote lists).
struct ThreadSpans {
    Span* current[kClasses];
    SpanChain available[kClasses];  // spans with slots to hand out
    SpanChain full[kClasses];       // spans without
    std::uint32_t id;
    bool registered;
    bool retired;
};

thread_local ThreadSpans t_spans;

void retire_thread();

struct ThreadRetire {
    ~ThreadRetire() { retire_thread(); }
};

thread_local ThreadRetire t_retire;

// False when the thread cannot own spans (it ended, or too many threads run).
bool ready(ThreadSpans& t)
{
    if (t.retired)
        return false;
    if (!t.registered) {
        t.registered = true;
        t.id = arena().take_id();
        static_cast<void>(&t_retire);  // makes the retire object, and so its destructor run
    }
    return t.id != 0;
}

void retire_thread()
{
    ThreadSpans& t = t_spans;
    t.retired = true;
    if (t.id == 0)
        return;
    std::vector<Span*> left;
    for (std::size_t c = 0; c < kClasses; ++c) {
        if (t.current[c])
            left.push_back(t.current[c]);
        t.current[c] = nullptr;
        while (Span* s = t.available[c].pop())
            left.push_back(s);
        while (Span* s = t.full[c].pop())
            left.push_back(s);
    }
    arena().give_thread_spans(t.id, left);
}

void* take_slot(Span* s)
{
    ++s->used;
    if (FreeSlot* slot = s->free) {
        s->free = slot->next;
        return slot;
    }
    void* slot = s->tail;
    s->tail += s->size;
    return slot;
}

// The current span of class c has no room: the next one that has.
void* refill(ThreadSpans& t, std::size_t c, std::size_t bytes)
{
    if (!ready(t))
        return std::malloc(bytes);
    SlotArena& a = arena();
    if (Span* s = t.current[c]) {
        collect_remote(s);
        if (has_room(s))
            return take_slot(s);
        s->list = SpanList::Full;
        t.full[c].push(s);
        t.current[c] = nullptr;
    }
    // Slots other threads gave back: their spans, of every size, become available.
    if (a.pending[t.id].exchange(0, std::memory_order_acquire) > 0) {
        for (std::size_t k = 0; k < kClasses; ++k) {
            for (Span* s = t.full[k].head; s;) {
                Span* next = s->next;
                if (s->remote.load(std::memory_order_relaxed)) {
                    t.full[k].unlink(s);
                    s->list = SpanList::Available;
                    t.available[k].push(s);
                }
                s = next;
            }
        }
    }
    while (Span* s = t.available[c].pop()) {
        collect_remote(s);
        s->list = SpanList::None;
        if (has_room(s)) {
            t.current[c] = s;
            return take_slot(s);
        }
        s->list = SpanList::Full;
        t.full[c].push(s);
    }
    Span* s = a.take_span(c, t.id);
    if (!s)
        return std::malloc(bytes);
    t.current[c] = s;
    if (!has_room(s)) {  // an abandoned span with nothing free
        s->list = SpanList::Full;
        t.full[c].push(s);
        t.current[c] = nullptr;
        return refill(t, c, bytes);
    }
    return take_slot(s);
}

void free_remote(SlotArena& a, Span* s, FreeSlot* slot)
{
    FreeSlot* head = s->remote.load(std::memory_order_relaxed);
    do {
        slot->next = head;
    } while (!s->remote.compare_exchange_weak(head, slot, std::memory_order_release, std::memory_order_relaxed));
    const std::uint32_t owner = s->owner.load(std::memory_order_relaxed);
    if (owner != 0)
        a.pending[owner].fetch_add(1, std::memory_order_release);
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
    ThreadSpans& t = t_spans;
    if (Span* s = t.current[c]; s && has_room(s))
        return take_slot(s);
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
    Span* s = a.span_of(block);
    auto* slot = static_cast<FreeSlot*>(block);
    ThreadSpans& t = t_spans;
    if (t.retired || t.id == 0 || s->owner.load(std::memory_order_relaxed) != t.id) {
        free_remote(a, s, slot);
        return;
    }
    slot->next = s->free;
    s->free = slot;
    --s->used;
    const std::size_t c = s->cls;
    if (s == t.current[c]) {
        if (s->used == 0) {
            // Every slot is back: hand them out from the start again, in address order.
            s->free = nullptr;
            s->tail = a.span_memory(s);
        }
        return;
    }
    if (s->used == 0 && !s->remote.load(std::memory_order_relaxed)) {
        (s->list == SpanList::Full ? t.full[c] : t.available[c]).unlink(s);
        s->list = SpanList::None;
        a.give_free_span(s);
        return;
    }
    if (s->list == SpanList::Full) {
        t.full[c].unlink(s);
        s->list = SpanList::Available;
        t.available[c].push(s);
    }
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
