/*
 * Takes undo snapshots of a whole part or of a single curve and writes them back; restoring a part
 * leaves two of its live parameters as they are.
 */
#include "cam/parts3d/CPartUndoHistory.h"

std::unique_ptr<PartUndoSnapshot> PartUndoTraits::Store(int32_t kind, int32_t, const CPartUndoSubject& s)
{
    auto snapshot = std::make_unique<PartUndoSnapshot>();
    if (kind == kPart) {
        snapshot->params = s.part->params;
        for (int i = 0; i < 8; ++i)
            snapshot->curves[i].Copy(s.part->GeneratorCurve(i));
    } else {
        snapshot->curves[0].Copy(*s.curve);
    }
    return snapshot;
}

void PartUndoTraits::Restore(int32_t kind, int32_t, const PartUndoSnapshot& snapshot, CPartUndoSubject& s)
{
    if (kind == kPart && s.part != nullptr) {
        TwistRotParameters& p = s.part->params;
        // Held across the whole-struct assignment below, so an undo brings back the other
        // parameters but keeps the current size mode and custom width.
        const int32_t sizeMode = p.rotationSizeMode;
        const double width = p.originalCustomWidth;
        p = snapshot.params;
        p.rotationSizeMode = sizeMode;
        p.originalCustomWidth = width;
        for (int i = 0; i < 8; ++i)
            s.part->GeneratorCurve(i).Copy(snapshot.curves[i]);
    } else if (kind == kCurve && s.curve != nullptr) {
        s.curve->Copy(snapshot.curves[0]);
    }
}
