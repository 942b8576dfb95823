/*
 * Turns a cut program held in millimetres into machine text, with the dialect doing the writing.
 * One write state travels through the dialect calls and gathers the text together with the numbers
 * meant for the machine. The steps before, inside and after the cutting blocks go through the same
 * step writer, which converts lengths to the output unit. The checked variant runs the plain one
 * first and then holds the gathered numbers against the machine limits, so its caller gets either
 * text or a reason.
 */
#include "cam/hotwire/WriteCutProgram.h"

#include "cam/hotwire/GCodeDialect.h"

namespace {

// The angle is no length and passes through unconverted. The initialiser is positional, so its
// order must follow the members of ToolPosition.
ToolPosition InOutputUnit(const CutSettings& s, const ToolPosition& mm)
{
    return {s.FromMM(mm.leftH), s.FromMM(mm.leftV), s.FromMM(mm.rightH), s.FromMM(mm.rightV), mm.angle};
}

void WriteStep(const CGCodeDialect& dialect, GCodeWriteState& w, const CutStep& step)
{
    if (!step.comment.empty())
        dialect.WriteComment(w, step.comment);
    const CutSettings& s = w.settings;
    const ToolPosition at = InOutputUnit(s, step.at);
    switch (step.kind) {
    case CutStepKind::Rapid: dialect.WriteRapid(w, at, false, false); break;
    case CutStepKind::HomeRapid: dialect.WriteRapid(w, at, true, true); break;
    case CutStepKind::Feed:
        if (step.feed)
            dialect.WriteFeedAtSpeed(w, at, *step.feed);
        else
            dialect.WriteFeed(w, at);
        break;
    case CutStepKind::Block: dialect.WriteBlock(w, step.text); break;
    // The last argument is true for clockwise; the radius is a length and needs the same
    // conversion as the position.
    case CutStepKind::ArcCW: dialect.WriteArc(w, at, s.FromMM(step.radius), true); break;
    case CutStepKind::ArcCCW: dialect.WriteArc(w, at, s.FromMM(step.radius), false); break;
    case CutStepKind::LiftRapid: dialect.WriteLift(w, s.FromMM(step.z), true); break;
    case CutStepKind::LiftFeed: dialect.WriteLift(w, s.FromMM(step.z), false); break;
    }
    // A dwell needs both the step's mark and the setting, and comes after the step's own output.
    if (step.dwell && s.dwellOnCorners)
        dialect.WriteDwell(w, s.dwellText);
}

}  // namespace

// These empty bodies let a dialect leave out header values, lifts or arcs; without an override the
// call adds nothing to the output.
void CGCodeDialect::WriteHeaderValues(GCodeWriteState&, const CutProgram&) const {}

void CGCodeDialect::WriteLift(GCodeWriteState&, double, bool) const {}

void CGCodeDialect::WriteArc(GCodeWriteState&, const ToolPosition&, double, bool) const {}

CutProgramText WriteCutProgram(const CutProgram& program, const CutSettings& settings, const CGCodeDialect& dialect)
{
    CutProgramText out;
    // Tested before any output, so a refused program returns with its text and numbers still
    // empty.
    if (!dialect.Writes(program.kind)) {
        out.error = program.kind == CutProgramKind::Tangential
                        ? "a tangential cut needs a dialect with Z and rotary axes"
                        : "a cut of both towers needs a two- or four-axis dialect";
        return out;
    }
    GCodeWriteState w(settings);
    dialect.WriteHeader(w);
    dialect.WriteHeaderValues(w, program);
    dialect.WriteComment(w, "Switch On Hot wire");
    dialect.WriteWire(w, true);
    if (settings.warmingPause && dialect.PausesToWarm()) {
        dialect.WriteComment(w, "Warming Pause");
        dialect.WriteBlock(w, settings.warmingPauseText);
    }
    for (const CutStep& step : program.before)
        WriteStep(dialect, w, step);
    dialect.WriteComment(w, "Start " + program.blocksName);
    for (const CutStep& step : program.blocks)
        WriteStep(dialect, w, step);
    dialect.WriteComment(w, "End " + program.blocksName);
    for (const CutStep& step : program.after)
        WriteStep(dialect, w, step);
    dialect.WriteComment(w, "Switch Off Hot wire");
    dialect.WriteWire(w, false);
    dialect.WriteFooter(w);
    out.text = std::move(w.text);
    out.program = std::move(w.program);
    return out;
}

CheckedCutProgramText WriteCheckedCutProgram(const CutProgram& program, const CutSettings& settings,
                                             const CGCodeDialect& dialect, const MachineLimits& limits)
{
    CutProgramText out = WriteCutProgram(program, settings, dialect);
    if (out.error)
        return {{}, std::move(out.error)};
    if (auto why = CheckMachineProgram(out.program, limits))
        return {{}, std::move(why)};
    return {std::move(out.text), std::nullopt};
}
