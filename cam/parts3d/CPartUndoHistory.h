#pragma once
// The undo history of the TwistRot dialogs: snapshots of a whole part (kind 4:
// its parameters and generator curves, as CopyParameters copies them) or of
// one curve (kind 2, CCurve::Copy). A snapshot keeps no working folder.

#include "cam/parts3d/CTwistRotPart.h"

#include "core/geometry/CUndoHistory.h"

#include <array>
#include <memory>

// What a push or a restore acts on: the part for kind 4, the curve for kind 2.
struct CPartUndoSubject {
    CTwistRotPart* part = nullptr;
    CCurve* curve = nullptr;
};

struct PartUndoSnapshot {
    TwistRotParameters params;
    std::array<CCurve, 8> curves;  // the part's generator curves (kind 4) or the curve alone (kind 2)
};

struct PartUndoTraits {
    static constexpr int32_t kCurve = 2;
    static constexpr int32_t kPart = 4;
    using Object = CPartUndoSubject;
    using Snapshot = PartUndoSnapshot;
    static bool Accepts(int32_t kind, const CPartUndoSubject& s)
    {
        return (kind == kPart && s.part != nullptr) || (kind == kCurve && s.curve != nullptr);
    }
    static std::unique_ptr<PartUndoSnapshot> Store(int32_t kind, int32_t count, const CPartUndoSubject& s);
    static void Restore(int32_t kind, int32_t count, const PartUndoSnapshot& snapshot, CPartUndoSubject& s);
};

class CPartUndoHistory : public CSnapshotUndoHistory<PartUndoTraits> {
public:
    using CSnapshotUndoHistory<PartUndoTraits>::CSnapshotUndoHistory;
};
