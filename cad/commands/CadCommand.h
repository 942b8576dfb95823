#pragma once
// A command the user starts by its keyword (the word typed on the command
// line, or sent by a menu, a tool bar or a script).
//
// The engine (CadViewCore) starts a command through its registry entry and
// then hands it the input of its steps, one kind at a time: a snapped world
// point, a typed value, one of its option words, an Enter on an empty line and
// Escape. A handler returns true when it used the input; false leaves the
// engine's own handling of that input. A command whose steps build an edit
// does it in BuildEdit: the engine shows that edit as the rubber band while
// the cursor moves, and the step that ends commits the edit built at its
// point as one undo step (CommitAt).

#include "core/geometry/CPoint2D.h"

#include <optional>
#include <string>

class CadViewCore;
class StagedEdit;
struct KeywordStarter;

// The message printed and the undo caption of a committed edit.
struct EditCaption {
    const char* message = "";
    const char* caption = "";
};

class CadCommand {
public:
    virtual ~CadCommand() = default;

    // Starts the command for keyword (the row of its registry entry: an
    // immediate command's row holds the keyword only). Result: > 0 accepted
    // (the keyword becomes the last keyword, repeated by Enter at idle); < 0
    // handled but not to be repeated; 0 not handled.
    virtual int Start(CadViewCore& core, const std::string& keyword, const KeywordStarter& row) = 0;
    // Typed while another command runs: a transparent command serves it over
    // that command (which goes on afterwards) and returns true; the others
    // return false and the keyword is typed input of the running command.
    virtual bool StartTransparent(CadViewCore& /*core*/, const std::string& /*keyword*/) { return false; }

    // The words this command takes as options at its current step.
    virtual bool IsOption(const CadViewCore& /*core*/, const std::string& /*token*/) const { return false; }
    virtual bool OnPoint(CadViewCore& /*core*/, const CPoint2D& /*point*/) { return false; }
    virtual bool OnValue(CadViewCore& /*core*/, const std::string& /*text*/) { return false; }
    virtual bool OnOption(CadViewCore& /*core*/, const std::string& /*option*/) { return false; }
    virtual bool OnEnter(CadViewCore& /*core*/) { return false; }
    // Escape, before the engine's own cancel: true when the command ended itself.
    virtual bool OnEscape(CadViewCore& /*core*/) { return false; }
    // The cursor moved to point: true when the command showed its rubber band
    // (by default the edit that BuildEdit builds there).
    virtual bool OnMove(CadViewCore& core, const CPoint2D& point);
    // The last point of a step that keeps its own base for relative entry
    // while the cursor moves (a vertex, or a point far along a direction the
    // command keeps); set before the step's preview. None by default.
    virtual std::optional<CPoint2D> StepBasePoint(const CadViewCore& /*core*/, const CPoint2D& /*cursor*/) const
    {
        return std::nullopt;
    }

protected:
    // The pending edit with the cursor at point, as the current step builds
    // it: the preview while the cursor moves and the change CommitAt makes.
    // False where the current step has none.
    virtual bool BuildEdit(CadViewCore& /*core*/, const CPoint2D& /*point*/, StagedEdit& /*edit*/) { return false; }
    // Builds the edit at point and commits it as one undo step: true when the
    // drawing changed. Nothing changes when the step builds nothing there.
    bool CommitAt(CadViewCore& core, const CPoint2D& point, const EditCaption& caption);
};
