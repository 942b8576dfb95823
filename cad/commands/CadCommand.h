#pragma once
// A command the user starts by its keyword (the word typed on the command
// line, or sent by a menu, a tool bar or a script).
//
// The engine (CadViewCore) starts a command through its registry entry and
// then hands it the input of its steps, one kind at a time: a snapped world
// point, a typed value, one of its option words, an Enter on an empty line and
// Escape. A handler returns true when it used the input; false leaves the
// engine's own handling of that input. A command whose steps build an edit
// does it in BuildEdit, once for the rubber band and once for the commit.

#include "core/geometry/CPoint2D.h"

#include <optional>
#include <string>

class CadViewCore;
struct KeywordStarter;

// What BuildEdit builds for.
enum class EditUse {
    Preview,  // the rubber band while the cursor moves
    Commit,   // the change made to the drawing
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
    // The cursor moved to point: true when the command showed its rubber band.
    virtual bool OnMove(CadViewCore& core, const CPoint2D& point) { return BuildEdit(core, point, EditUse::Preview); }
    // The last point of a step that keeps its own base for relative entry
    // while the cursor moves (a vertex, or a point far along a direction the
    // command keeps); set before the step's preview. None by default.
    virtual std::optional<CPoint2D> StepBasePoint(const CadViewCore& /*core*/, const CPoint2D& /*cursor*/) const
    {
        return std::nullopt;
    }

protected:
    // The pending edit at point: the rubber band for a preview, the change to
    // the drawing for a commit. False where the current step has none.
    virtual bool BuildEdit(CadViewCore& /*core*/, const CPoint2D& /*point*/, EditUse /*use*/) { return false; }
};
