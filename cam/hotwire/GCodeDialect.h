#pragma once
// A G-code dialect: how the header, the moves, comments, dwells and the footer of
// a cut program are written. WriteCutProgram holds the one program skeleton and
// calls a dialect for each part; a new dialect is one class over this and one row
// of the dialect table (GCodeDialects.h).
//
// Dialects are const: what changes while a file is written (the block counter,
// the last position, whether F was written, the G93 mode, the last rotary angle,
// the text and its checked numbers) lives in the GCodeWriteState of that write.
// Positions handed to a dialect are in the output unit; the rotary angle in degrees.

#include "cam/hotwire/CutProgram.h"
#include "cam/hotwire/CutSettings.h"
#include "cam/hotwire/MachineProgramCheck.h"

#include <string>

// The axes a dialect moves: one tower pair, both towers, or X, Y, Z and a rotary axis.
enum class AxisArity { Two = 2, Four = 4, Tangential = 3 };

// What one write of a program holds; a new one for every file.
struct GCodeWriteState {
    explicit GCodeWriteState(const CutSettings& cut) : settings(cut), program(cut.MMPerUnit()) {}

    CutSettings settings;
    std::string text;  // lines end in "\n" (CR LF on disk)
    // Every number the blocks carry, for CheckMachineProgram.
    MachineProgram program;
    int counter = 0;
    bool fWritten = false;
    bool inverseTime = false;  // G93 since the last G94
    ToolPosition last;
    double lastAngle = 0.0;
    // The rotary dialects: the last F value (below 0: none yet) and whether the
    // first plane move was written.
    double lastFeed = -1.0;
    bool firstMoveDone = false;
};

class CGCodeDialect {
public:
    virtual ~CGCodeDialect() = default;

    virtual AxisArity Arity() const = 0;
    // Whether the dialect can write a program of this kind.
    bool Writes(CutProgramKind kind) const
    {
        return (kind == CutProgramKind::Tangential) == (Arity() == AxisArity::Tangential);
    }

    // "Begin Header section", the header text, the unit, plane and absolute blocks,
    // "End Header section" and the F of one F only.
    virtual void WriteHeader(GCodeWriteState& w) const = 0;
    // The values the machine's programs read from comment lines; none by default.
    virtual void WriteHeaderValues(GCodeWriteState& w, const CutProgram& program) const;
    virtual void WriteComment(GCodeWriteState& w, const std::string& text) const = 0;
    // One numbered block line.
    virtual void WriteBlock(GCodeWriteState& w, const std::string& text) const = 0;
    virtual void WriteWire(GCodeWriteState& w, bool on) const = 0;
    // Whether the strategy's warming pause follows the wire switched on.
    virtual bool PausesToWarm() const { return true; }
    virtual void WriteRapid(GCodeWriteState& w, const ToolPosition& at, bool noOffsetX, bool noOffsetY) const = 0;
    virtual void WriteFeed(GCodeWriteState& w, const ToolPosition& at) const = 0;
    // A feed with its own F (speed in the output unit per minute, or per the
    // G93 mode); a negative speed writes none. Dialects without a feed of their
    // own write their plain feed.
    virtual void WriteFeedAtSpeed(GCodeWriteState& w, const ToolPosition& at, double speed) const
    {
        (void)speed;
        WriteFeed(w, at);
    }
    // Lifts and arcs come in tangential programs only, which only tangential
    // dialects are given; the others have none to write.
    virtual void WriteLift(GCodeWriteState& w, double z, bool rapid) const;
    virtual void WriteArc(GCodeWriteState& w, const ToolPosition& at, double radius, bool clockwise) const;
    virtual void WriteDwell(GCodeWriteState& w, const std::string& text) const { WriteBlock(w, text); }
    virtual void WriteFooter(GCodeWriteState& w) const = 0;
};
