#pragma once
// The id search shared by the model's tables, whose entries are kept in id order:
// a binary search for the position of an id, and the index of an id that falls
// back to a walk when the order was broken (records read from older files).

#include <cstddef>
#include <cstdint>

// The index of the entry with id (found set), or where it would be inserted.
template <typename Items>
int FindIdPositionIn(const Items& items, int32_t id, bool* found)
{
    *found = false;
    const int count = static_cast<int>(items.size());
    if (count == 0)
        return 0;
    int lo = 0, hi = count - 1, mid = hi / 2, probe = mid;
    int64_t d = -1;
    while (hi >= lo) {
        const int32_t here = items[static_cast<std::size_t>(mid)]->id;
        if (here == id) {
            *found = true;
            return mid;
        }
        d = static_cast<int64_t>(id) - here;
        if (d < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
        probe = mid;
        mid = (lo + hi) / 2;
    }
    return d <= 0 ? probe : probe + 1;
}

// The index of the entry with id, or -1.
template <typename Items>
int IndexOfIdIn(const Items& items, int32_t id)
{
    bool found = false;
    const int index = FindIdPositionIn(items, id, &found);
    if (found)
        return index;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i]->id == id)
            return static_cast<int>(i);
    return -1;
}
