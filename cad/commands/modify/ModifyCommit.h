#pragma once
// The change a command makes to the drawing, as a transaction: the command
// adds, erases and changes entities while the commit is open, recording them
// in the drawing's undo step as it always has (a move by its offset, a
// rotation by its centre and angle, whole records where nothing shorter
// takes it back); Close records that one undo step with the command's
// caption. A fault before Close (an exception out of a step, an early
// return) takes every change back, so the drawing is as it was. The drawing,
// text, block and region commands that change entities in place close
// through it as the modify commands do.

#include "cad/commands/CadViewCore.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CDrawingCommit.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/CMioMemFile.h"

#include <cstdint>
#include <string>
#include <vector>

class ModifyCommit {
public:
    explicit ModifyCommit(CCadDrawing& drawing) : m_drawing(drawing), m_commit(drawing) {}

    CDrawingCommit& Commit() { return m_commit; }

    // One undo step with caption (message printed when print); a script
    // that folds its commands into one step keeps adding to it.
    void Close(CadViewCore& core, const std::string& message, const std::string& caption, bool print)
    {
        core.Host().BeforeCommitCloses();
        core.SaveUndoText(message, caption, print ? 1 : 0);
        m_commit.Keep();
    }
    // Takes every change back.
    void Revert() { m_commit.Revert(); }
    // The stored form of the entities ids, in order: whether a dialog that
    // edits them in place changed them.
    static std::vector<std::vector<uint8_t>> Records(CQVKCurves& curves, const std::vector<int32_t>& ids)
    {
        std::vector<std::vector<uint8_t>> out;
        for (int32_t id : ids) {
            CMioMemFile file;
            file.m_nFileForm = 1;
            if (const CCurve* c = curves.FindCurveById(id); c && c->WriteToMemFile(file))
                out.emplace_back(file.Data(), file.Data() + file.GetLength());
            else
                out.emplace_back();
        }
        return out;
    }
    // A cancelled dialog: what it changed goes back; when it changed nothing
    // the entities stay the very objects they were (their kind data too), so
    // whatever refers to them stays good.
    void RevertIfChanged(CQVKCurves& curves, const std::vector<int32_t>& ids,
                         const std::vector<std::vector<uint8_t>>& before)
    {
        if (Records(curves, ids) != before)
            Revert();
        else
            Drop();
    }
    // Nothing was changed: the drawing's step being recorded starts afresh.
    void Drop()
    {
        m_commit.Keep();
        m_drawing.ResetUndoStep();
    }

private:
    CCadDrawing& m_drawing;
    CDrawingCommit m_commit;
};
