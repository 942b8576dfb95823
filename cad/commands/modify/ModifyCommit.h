#pragma once
// The change a modify command makes to existing entities, as a transaction on
// the drawing: the command changes them while the commit is open, recording
// them in the drawing's undo step as it always has (a move by its offset, a
// rotation by its centre and angle, whole records where nothing shorter
// takes it back); Close records that one undo step with the command's
// caption. A fault before Close (an exception out of a step, an early
// return) takes every change back, so the drawing is as it was.

#include "cad/commands/CadViewCore.h"
#include "core/model/drawing/CDrawingCommit.h"

#include <string>

class ModifyCommit {
public:
    explicit ModifyCommit(CCadDrawing& drawing) : m_commit(drawing) {}

    CDrawingCommit& Commit() { return m_commit; }

    // One undo step with caption (message printed when print); a script
    // that folds its commands into one step keeps adding to it.
    void Close(CadViewCore& core, const std::string& message, const std::string& caption, bool print)
    {
        core.SaveUndoText(message, caption, print ? 1 : 0);
        m_commit.Keep();
    }
    // Takes every change back.
    void Revert() { m_commit.Revert(); }

private:
    CDrawingCommit m_commit;
};
