#pragma once
// Sorted arrays with a bisection search: the selected grips of a CAD view, a set
// of distinct pointer values, and records sorted by a real key. None holds two
// equal keys; adding a present key answers -1.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/PtrArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The bisection over n sorted elements. compare(i) is the given key minus element
// i as a sign (< 0, 0, > 0). Returns the index of an equal element (found set) or
// the position where the key belongs (found clear; 0 for an empty array).
template <class Compare>
int SortedArraySearch(int n, Compare compare, bool& found)
{
    found = false;
    int lo = 0;
    int hi = n - 1;
    int mid = hi / 2;
    int probed = mid;
    int d = -1;
    while (hi >= lo) {
        probed = mid;
        d = compare(mid);
        if (d == 0) {
            found = true;
            return mid;
        }
        if (d < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
        mid = (lo + hi) / 2;
    }
    return d > 0 ? probed + 1 : probed;
}

// A grip the user picked: the entity's id and the grip's number in its grip list.
struct CSelectedGrip {
    int32_t entityId = 0;
    int32_t gripIndex = 0;
    CPoint2D point;
};

// Picked grips in ascending order of (entity id, grip index).
class CSelectedGripArray {
public:
    CSelectedGripArray() = default;
    CSelectedGripArray(const CSelectedGripArray&) = delete;
    CSelectedGripArray& operator=(const CSelectedGripArray&) = delete;
    virtual ~CSelectedGripArray() = default;

    int Find(int32_t entityId, int32_t gripIndex, bool& found) const;
    // -1 when the grip is there; otherwise its new position.
    int Add(int32_t entityId, int32_t gripIndex, const CPoint2D& point);
    // Nothing for an index out of range.
    void RemoveAt(int index);
    void RemoveEntity(int32_t entityId);
    void RemoveAll() { PtrArrayDeleteAll(m_grips); }

    int GetSize() const { return static_cast<int>(m_grips.size()); }
    // Null out of range.
    CSelectedGrip* GetAt(int index) const { return PtrArrayGetAtOrNull(m_grips, index); }

private:
    OwningPtrArray<CSelectedGrip> m_grips;
};

// Distinct pointer values in ascending order. Keys are pointer-sized and compared,
// never subtracted, so that every address of a 64-bit process keeps its place.
class CSortedDWordArray {
public:
    using Value = std::uintptr_t;

    int Find(Value value, bool& found) const;
    int Find(const void* pointer, bool& found) const { return Find(ToValue(pointer), found); }
    // -1 when present; otherwise its new position.
    int AddUnique(Value value);
    int AddUnique(const void* pointer) { return AddUnique(ToValue(pointer)); }
    bool Contains(Value value) const;
    bool Contains(const void* pointer) const { return Contains(ToValue(pointer)); }
    // Removes the value when present; true when it was.
    bool Remove(Value value);
    bool Remove(const void* pointer) { return Remove(ToValue(pointer)); }
    void RemoveAll() { m_values.clear(); }

    int GetSize() const { return static_cast<int>(m_values.size()); }
    Value GetAt(int index) const { return m_values.at(static_cast<std::size_t>(index)); }
    const std::vector<Value>& Values() const { return m_values; }

    static Value ToValue(const void* pointer) { return reinterpret_cast<Value>(pointer); }

private:
    std::vector<Value> m_values;
};

// A record sorted by a real key: a caller's tag (for instance a segment index),
// the key (for instance a path parameter) and a second tag.
struct CSortedKeyRecord {
    int32_t tag = 0;
    double key = 0.0;
    int32_t tag2 = 0;
};

// Records in ascending order of their key, no two keys closer than 1e-7.
class CSortedKeyArray {
public:
    static constexpr double kKeyTolerance = 1e-7;

    CSortedKeyArray() = default;
    CSortedKeyArray(const CSortedKeyArray&) = delete;
    CSortedKeyArray& operator=(const CSortedKeyArray&) = delete;
    virtual ~CSortedKeyArray() = default;

    // Index of a record whose key lies within 1e-7 of key, or the insertion position.
    int Find(double key, bool& found) const;
    // -1 when a key within 1e-7 is present (or the key is NaN); otherwise the new
    // record's position.
    int AddUnique(int32_t tag, double key, int32_t tag2);
    // Nothing for an index out of range.
    void RemoveAt(int index);
    void FreeAll() { PtrArrayDeleteAll(m_records); }

    int GetSize() const { return static_cast<int>(m_records.size()); }
    CSortedKeyRecord* GetAt(int index) const { return PtrArrayGetAtOrNull(m_records, index); }

private:
    OwningPtrArray<CSortedKeyRecord> m_records;
};
