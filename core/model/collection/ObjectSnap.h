#pragma once
// The collection-wide half of the object snap: what the search remembers
// between the view's timer calls, the clock its hover rule reads, and the
// entity-level snap test it asks of every entity. The search itself is a
// member of the collection (SearchForOSnap and its helpers).

#include <cstdint>
#include <functional>

class CCurve;
class CSnapCandidateList;

// The view's snap context as the search needs it: set up or not, and what it
// hands on to the entity tests.
struct SnapSearchContext {
    bool ready = false;
    const void* view = nullptr;  // passed on untouched
};

// One entity's own snap test, as the search calls it for every entity it
// examines: the cursor, the aperture, the mode set, the command's last input
// point, the candidate list, the view's option word and the snap context.
struct EntitySnapQuery {
    double x = 0.0;
    double y = 0.0;
    double aperture = 0.0;
    int32_t modes = 0;
    double lastX = 0.0;
    double lastY = 0.0;
    int32_t option = 0;
    const SnapSearchContext* context = nullptr;
};
using EntitySnapTest = std::function<bool(CCurve&, const EntitySnapQuery&, CSnapCandidateList&)>;
// The installed test (empty: the entity's own FindSnapPoints) and its setter,
// which gives back the previous one.
const EntitySnapTest& GetEntitySnapTest();
EntitySnapTest SetEntitySnapTest(EntitySnapTest test);

// Milliseconds of a free-running tick counter; it may wrap around.
using SnapTickClock = std::function<uint32_t()>;
// Installs the clock of the hover rule (empty: the system's steady clock) and
// gives back the previous one.
SnapTickClock SetObjectSnapClock(SnapTickClock clock);

// An entity (or segment) under the cursor is taken after the cursor stayed
// on it for more than this.
inline constexpr uint32_t kSnapHoverMilliseconds = 500;
// Entities examined per search call; the next call resumes where it stopped.
inline constexpr int kSnapEntitiesPerCall = 500;
// Entity value that marks the candidates of the extension and parallel snaps.
inline const void* const kSnapMarkerEntity = reinterpret_cast<const void*>(uintptr_t{1});
// Hover targets: an entity index, or one of these.
inline constexpr int kSnapNoEntity = -1;
inline constexpr int kSnapRubberBandCopy = -2;

// What the search remembers between calls, for the whole program run.
struct ObjectSnapMemory {
    int resumeIndex = 0;
    // Extended intersection: the entity examined last and the cursor then.
    int lastExamined = kSnapNoEntity;
    double lastX = 0.0;
    double lastY = 0.0;
    // Extension: hover candidate, acquired entity, hover timer.
    int extensionCandidate = kSnapNoEntity;
    int extensionAcquired = kSnapNoEntity;
    bool extensionTiming = false;
    uint32_t extensionStart = 0;
    // Parallel: hover candidate and acquired (entity, segment), hover timer.
    int parallelCandidate = kSnapNoEntity;
    int parallelCandidateSegment = -1;
    int parallelAcquired = kSnapNoEntity;
    int parallelAcquiredSegment = -1;
    bool parallelTiming = false;
    uint32_t parallelStart = 0;
};
ObjectSnapMemory& GetObjectSnapMemory();
// Forgets everything the searches remembered (a new session, a test).
void ResetObjectSnapMemory();
