#pragma once
// Recently found object-snap points, one per snap type (or per type and entity),
// each with an expiry time. The CAD view draws them as markers and redraws when
// the modified flag is set.

#include "core/geometry/CPoint2D.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Snap type bits.
enum SnapType : int32_t {
    SNAP_END = 1,
    SNAP_MID = 2,
    SNAP_CENTER = 4,
    SNAP_QUADRANT = 8,
    SNAP_INTERSECTION = 16,
    SNAP_PERPENDICULAR = 32,
    SNAP_TANGENT = 64,
    SNAP_NEAREST = 128,
    SNAP_EXT_INTERSECTION = 256,
    SNAP_EXT_SELF_INTERSECTION = 512,
    SNAP_NODE = 1024,
    SNAP_INSERTION = 2048,
    SNAP_VERTEX = 4096,
    SNAP_EXTENSION = 8192,
    SNAP_PARALLEL = 0x4000,
    SNAP_DEFERRED_PERPENDICULAR = 0x8000,
    SNAP_DEFERRED_TANGENT = 0x10000,
};

// Further snap data of the producer, carried along untouched.
struct SnapPayload {
    int32_t value1 = 0;
    int32_t value2 = 0;
    std::array<int32_t, 16> words{};
    // Four points, as x, y pairs, through which the view draws its feedback.
    std::array<double, 8> feedback{};
};

struct CSnapCandidate {
    double x = 0.0;
    double y = 0.0;
    int32_t type = 0;
    const void* entity = nullptr;  // the producing entity; never dereferenced here
    int64_t expiry = 0;            // calendar seconds; dropped at this second
    SnapPayload payload;
};

// The Snaps options that the list reads.
struct SnapCandidateSettings {
    int32_t lifetime = 2;          // seconds
    int32_t extendedLifetime = 2;  // seconds, for centre and extended intersections
    bool showMultiple = false;     // one candidate per type and entity
};

// Lifetime of a new Parallel candidate, in seconds.
inline constexpr int32_t kParallelSnapLifetime = 3600;

class CSnapCandidateList {
public:
    // Calendar time in seconds.
    using Clock = std::function<int64_t()>;

    // Without a clock the C run time's calendar time is used.
    explicit CSnapCandidateList(Clock clock = {});
    virtual ~CSnapCandidateList() = default;

    void SetSettings(const SnapCandidateSettings& settings) { m_settings = settings; }
    const SnapCandidateSettings& GetSettings() const { return m_settings; }

    // Adds or updates the candidate of the type; its index, or -1 when nothing changed.
    int AddCandidate(double cursorX, double cursorY, double x, double y, int32_t type, const void* entity,
                     const SnapPayload& payload = {});
    // The first candidate of the type (and, with showMultiple, of the entity); -1 when none.
    int FindByType(int32_t type, const void* entity) const;
    // The candidate nearest to point and strictly closer than maxDistance, Parallel
    // ones left out: point takes its position. False (type 0) when none.
    bool FindNearest(CPoint2D& point, double maxDistance, int32_t& type, const void*& entity) const;
    void RemoveExpired();
    void RemoveAt(int index);
    void RemoveAll();
    // The Parallel candidate that the producer marks with entity value 1.
    void RemoveParallel();

    bool IsModified() const { return m_modified; }
    void SetModified(bool value) { m_modified = value; }

    int GetSize() const { return static_cast<int>(m_candidates.size()); }
    const CSnapCandidate* GetAt(int index) const;

private:
    int64_t Now() const;
    int32_t LifetimeOf(int32_t type) const;

    std::vector<std::unique_ptr<CSnapCandidate>> m_candidates;
    bool m_modified = false;
    SnapCandidateSettings m_settings;
    Clock m_clock;
};

// Display name of one snap type; empty for any other value.
std::string SnapTypeName(int32_t type);
