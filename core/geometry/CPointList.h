#pragma once
// The owning list of 2D points: entity vertices, spline defining points, point
// rings of drawing primitives, side profiles of tapered parts, points kept in the
// settings file. Besides its points the list owns one cached object derived from
// them, discarded whenever the membership changes.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CRect2D.h"
#include "core/geometry/PtrArray.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CMemFile;

// What other code keeps in a point list's cache slot.
class CPointListCache {
public:
    virtual ~CPointListCache() = default;
};

// A settings store as the point lists use it (the application's INI store, or a
// stand-in): integer and double values by section and key.
template <class S>
concept PointListProfileStore = requires(S& store, std::string_view section, std::string_view key, int32_t i, double d)
{
    {
        store.IniReadInt(section, key, i)
        } -> std::convertible_to<int32_t>;
    {
        store.IniReadDouble(section, key, d)
        } -> std::convertible_to<double>;
    store.IniWriteInt(section, key, i);
    store.IniWriteDouble(section, key, d);
};

class CPointList {
public:
    using Array = OwningPtrArray<CPoint2D>;

    // Settings values of a list: key + "_NumPunti", then "%s_#%i_x" and "%s_#%i_y".
    static constexpr const char* kProfileCountSuffix = "_NumPunti";
    // A stored count above this is a damaged settings file, not a list.
    static constexpr int32_t kMaxProfilePoints = 100000;

    CPointList() = default;
    CPointList(const CPointList& other) { Append(other, true); }
    CPointList& operator=(const CPointList& other)
    {
        if (this != &other)
            CopyFrom(other);
        return *this;
    }
    CPointList(CPointList&&) noexcept = default;
    CPointList& operator=(CPointList&&) noexcept = default;
    virtual ~CPointList() { RemoveAll(); }

    // Size and element access. GetAt wraps the index around the ring (-1 is the
    // last point, size the first); null for an empty list.
    int GetSize() const { return static_cast<int>(m_points.size()); }
    bool IsEmpty() const { return m_points.empty(); }
    CPoint2D* GetAt(std::ptrdiff_t index) const { return PtrArrayGetAtWrapped(m_points, index); }
    const Array& Points() const { return m_points; }
    Array::const_iterator begin() const { return m_points.begin(); }
    Array::const_iterator end() const { return m_points.end(); }

    // The cached object; every change of membership deletes it.
    CPointListCache* GetCache() const { return m_cache.get(); }
    void SetCache(std::unique_ptr<CPointListCache> cache) { m_cache = std::move(cache); }
    void DeleteCache() { m_cache.reset(); }

    // Membership.
    void RemoveAll();
    // Nothing for an index outside 0 .. size - 1.
    void RemoveAt(int index);
    // Nothing for an empty list.
    void RemoveLast();
    // Without keep the list is emptied first; then copies of other's points are
    // appended in order. Returns other's count. Appending a list to itself is
    // refused: nothing changes and 0 is returned.
    int Append(const CPointList& other, bool keep);
    int Copy(const CPointList& other, bool keep) { return Append(other, keep); }
    CPointList& CopyFrom(const CPointList& other);
    int AddCopy(const CPoint2D& point);
    // 0 <= index <= size; false (nothing inserted) otherwise.
    bool InsertCopy(int index, const CPoint2D& point);
    int AddPoint(double x, double y, uint8_t flag = 1);
    int AddPointEx(double x, double y, int32_t tag);
    bool InsertPoint(int index, double x, double y, uint8_t flag = 1);
    CPoint2D* GetLast() const { return PtrArrayGetLast(m_points); }

    // Queries.
    CRect2D GetBounds() const;
    bool FindNearest(const CPoint2D& point, CPoint2D& nearest) const;
    int FindNearestIndex(const CPoint2D& point) const;
    // The nearest point farther than LengthTolerance (and nearer than 1e12).
    bool FindNearestBeyond(const CPoint2D& point, CPoint2D& nearest) const;
    bool HasPointNear(const CPoint2D& point, double distance) const;
    // Distance 0: exact equality of x and y; otherwise strictly closer than distance.
    int FindIndex(const CPoint2D& point, double distance) const;
    // The extreme point (first of equals); each point that becomes the best so far
    // gets its index written into tag3. Null when empty.
    CPoint2D* FindLowestY();
    CPoint2D* FindHighestY();
    CPoint2D* FindLowestX();
    CPoint2D* FindHighestX();
    // Half the sum of x[i+1] y[i] - x[i] y[i+1] over the closed ring: positive
    // for clockwise order with y up, negative for counter-clockwise. 0 when empty.
    double SignedArea() const;
    double Length() const;
    double TotalDescent() const;
    // Counts hits in tag1 of the point found within distance, or adds the point.
    void AddOrCount(const CPoint2D& point, double distance);
    int32_t GetHitCount(const CPoint2D& point, double distance) const;

    // Edits in place; the cache stays unless the membership changes.
    void Offset(double dx, double dy);
    void Rotate(double angle, double cx, double cy);
    void RotateCosSin(double c, double s);
    void ScaleAbout(const CPoint2D& centre, double factor);
    void RemoveClosePoints(double distance);
    void RemoveShortestSegment();
    void SortByX(bool ascending);
    void SortByY(bool ascending);
    void SortByValue(bool ascending);
    void SortByDistance(const CPoint2D& point, bool ascending);

    // Memory-file forms. WriteXY/Load: count, then x and y of each point (entity
    // records). Write/Read: count, then x, y and the flag byte (tapered part files).
    // A count that the bytes left cannot hold is a format error: the readers then
    // leave the list as it was and Load returns false, Read -1.
    void WriteXY(CMemFile& file) const;
    bool Load(CMemFile& file);
    void Write(CMemFile& file) const;
    int Read(CMemFile& file);

    // Settings forms through the settings store. Save: true when every value was written.
    template <PointListProfileStore Store>
    bool SaveToProfile(Store&& store, std::string_view section, std::string_view key) const;
    // Empties the list and reads it back; a missing count gives an empty list. A
    // negative count or one above kMaxProfilePoints leaves the list empty and
    // gives false.
    template <PointListProfileStore Store>
    bool LoadFromProfile(Store&& store, std::string_view section, std::string_view key);

    static std::string ProfileCountKey(std::string_view key);
    static std::string ProfileXKey(std::string_view key, int index);
    static std::string ProfileYKey(std::string_view key, int index);

private:
    template <class Key>
    void GapSort(Key key, bool ascending);
    template <class Better>
    CPoint2D* FindExtreme(Better better);

    Array m_points;
    std::unique_ptr<CPointListCache> m_cache;
};

template <PointListProfileStore Store>
bool CPointList::SaveToProfile(Store&& store, std::string_view section, std::string_view key) const
{
    bool ok = static_cast<bool>(store.IniWriteInt(section, ProfileCountKey(key), GetSize()));
    for (int i = 0; i < GetSize(); ++i) {
        const CPoint2D& p = *m_points[static_cast<std::size_t>(i)];
        ok = static_cast<bool>(store.IniWriteDouble(section, ProfileXKey(key, i), p.x)) && ok;
        ok = static_cast<bool>(store.IniWriteDouble(section, ProfileYKey(key, i), p.y)) && ok;
    }
    return ok;
}

template <PointListProfileStore Store>
bool CPointList::LoadFromProfile(Store&& store, std::string_view section, std::string_view key)
{
    RemoveAll();
    const int32_t count = static_cast<int32_t>(store.IniReadInt(section, ProfileCountKey(key), 0));
    if (count < 0 || count > kMaxProfilePoints)
        return false;
    m_points.reserve(static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        const double x = static_cast<double>(store.IniReadDouble(section, ProfileXKey(key, i), 0.0));
        const double y = static_cast<double>(store.IniReadDouble(section, ProfileYKey(key, i), 0.0));
        AddPoint(x, y);
    }
    return true;
}

// The two ends of a segment as point records.
struct CSegmentPoints {
    CPoint2D start;
    CPoint2D end;
};

// Intersection of segments P1-P2 and P3-P4 (tolerance 0.00001). With bounded
// false the segments count as infinite lines. Without touching, a crossing that
// falls on an end point does not count. Parallel, collinear and degenerate
// segments never intersect. The result goes to x and y of out.
bool IntersectSegmentRecords(CSegmentPoints first, CSegmentPoints second, CPoint2D& out, bool touching, bool bounded);
bool IntersectSegments(double x1, double y1, double x2, double y2, double x3, double y3, double x4, double y4,
                       CPoint2D& out, bool touching, bool bounded);

// Moves point by distance along the direction from (refX, refY) to it; a negative
// distance moves it towards the reference. A point on the reference stays.
void MovePointToward(double refX, double refY, CPoint2D& point, double distance);

// Two sides of numbered slots, each a visited flag and a point, and a cursor that
// its users set directly. Out-of-range cursors read as null and mark nothing.
class CVisitTracker {
public:
    virtual ~CVisitTracker() = default;

    void AddSlot();
    void Clear();
    CPoint2D* GetFirst(uint32_t& flag) const;
    void MarkFirst();
    CPoint2D* GetSecond(uint32_t& flag) const;
    void MarkSecond();

    std::vector<uint32_t> m_firstFlags;
    std::vector<uint32_t> m_secondFlags;
    CPointList m_firstPoints;
    CPointList m_secondPoints;
    int32_t m_cursor = 0;
};

// Twelve scratch buffers of a drawing routine, released together.
class CScratchBufferSet {
public:
    static constexpr int kBufferCount = 12;

    // Buffer i sized for at least count values of T (its old contents are kept up
    // to the old size); null for a bad index.
    template <class T>
    T* Reserve(int i, std::size_t count)
    {
        static_assert(std::is_trivially_copyable_v<T> && alignof(T) <= alignof(std::max_align_t));
        if (i < 0 || i >= kBufferCount)
            return nullptr;
        auto& buffer = m_buffers[static_cast<std::size_t>(i)];
        if (buffer.size() < count * sizeof(T))
            buffer.resize(count * sizeof(T));
        return reinterpret_cast<T*>(buffer.data());
    }
    std::size_t ByteSize(int i) const
    {
        return i < 0 || i >= kBufferCount ? 0 : m_buffers[static_cast<std::size_t>(i)].size();
    }
    void ReleaseAll();

private:
    std::vector<std::byte> m_buffers[kBufferCount];
};
