/*
 * Walks the path points of a milling job and turns them either into line segments for a preview or
 * into a G-code program. Both start by rewinding the job, come down from a safe height, split long
 * steps by the tool diameter and end with a retract, with optional home moves around them.
 * MillingFrame supplies the signs and offsets: the preview turns the points around a still part,
 * while the G-code leaves the turning to the rotary axis. The file writers build the whole program
 * first and check it against the machine limits before anything is written.
 */
#include "cam/parts3d/MillingOutput.h"

#include "cam/hotwire/GCodeText.h"
#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/MillingPaths.h"
#include "platform/base/WaitCursor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;
// Positions that differ less than this in every axis are the same.
constexpr double kSamePosition = 1e-7;

// A change of rotation alone counts as a difference, so a pure turn is still written as a feed
// move.
bool Differs(const C3DPoint& a, const C3DPoint& b)
{
    return std::fabs(a.x - b.x) >= kSamePosition || std::fabs(a.y - b.y) >= kSamePosition ||
           std::fabs(a.z - b.z) >= kSamePosition || std::fabs(a.w - b.w) >= kSamePosition;
}

}  // namespace

// The sign s1 also goes into the safe height and the tool radius. With a stack top at 50, a safe
// distance of 10 and a 6 mm tool they are 60 and 3 from the top, -60 and -3 otherwise.
MillingFrame MillingFrame::Of(const CMillingJob& job)
{
    const CStackedParts& stack = job.Stack();
    const StackedMillingSettings& w = stack.workingMilling;
    MillingFrame f;
    f.s1 = w.FromTop ? 1.0 : -1.0;
    f.s2 = -f.s1;
    f.safeHeight = (stack.GetExtents().maxY + w.SafeMM) * f.s1;
    f.toolRadius = w.ToolDiameterMM / 2.0 * f.s1;
    f.xOffset = w.XOffsetMM;
    f.zOffset = w.ZOffsetMM;
    f.toolDiameter = w.ToolDiameterMM;
    return f;
}

// Y and Z take opposite signs. Without offsets, y = 2, z = 10 becomes (-2, 10) from the top and
// (2, -10) otherwise; the two results are half a turn apart.
C3DPoint MillingFrame::Machine(const C3DPoint& p) const
{
    return C3DPoint(p.x + xOffset, p.y * s2, p.z * s1 + zOffset, p.w);
}

// The point is turned by its angle before the signs and offsets apply. From the top, y = 0, z = 10
// at pi/2 lands at y = -10 and z = the Z offset.
C3DPoint MillingFrame::Preview(const C3DPoint& p) const
{
    const double s = std::sin(p.w), c = std::cos(p.w);
    return C3DPoint(p.x + xOffset, (s * p.z + c * p.y) * s2, (c * p.z - s * p.y) * s1 + zOffset);
}

std::vector<C3DPoint> SplitMillingStep(const C3DPoint& q, const C3DPoint& p, double toolDiameter)
{
    std::vector<C3DPoint> out;
    // Written as a negation so that a NaN diameter is refused along with zero and negative ones.
    if (!(toolDiameter > 0.0))
        return out;
    // The arc at the mean height of both ends: a turn of 1 radian between z = 10 and z = 20 counts
    // as 15 mm.
    const double turn = std::fabs(p.w - q.w) * (q.z + p.z) / 2.0;
    const double k = (turn + q.Distance(p)) / toolDiameter * kMillingPiecesPerDiameter;
    // Capping k at 1e9 first keeps the conversion to int in range.
    const int pieces = std::min(static_cast<int>(std::min(k, 1e9)), kMillingMaxPieces);
    if (pieces <= 1)
        return out;
    // A k of 4.7 gives 4 pieces and so 3 equal steps. The last one reaches p only up to rounding,
    // so the callers append p itself to end exactly on it.
    const int n = pieces - 1;
    const C3DPoint d((p.x - q.x) / n, (p.y - q.y) / n, (p.z - q.z) / n, (p.w - q.w) / n);
    C3DPoint at = C3DPoint::CopyCoordinates(q);
    for (int j = 1; j <= n; ++j) {
        at = at + d;
        out.push_back(at);
    }
    return out;
}

// Reads the job through its own path cursor, so a walk already under way on the same job is lost.
// A job without points gives an empty list.
std::vector<MillingSegment> BuildMillingPreview(CMillingJob& job)
{
    std::vector<MillingSegment> out;
    C3DPoint p;
    if (!job.RewindPathPoints() || !job.GetNextPathPoint(p))
        return out;
    const MillingFrame f = MillingFrame::Of(job);
    const StackedMillingSettings& w = job.Stack().workingMilling;
    const C3DPoint above(p.x + f.xOffset, 0.0, f.safeHeight);
    C3DPoint current(p.x + f.xOffset, 0.0, p.z * f.s1 + f.zOffset);
    if (w.ApplyHomeIn)
        out.push_back({C3DPoint(w.XHomeInMM, 0.0, f.toolRadius + w.ZHomeInMM), above});
    out.push_back({above, current});
    C3DPoint q = p;
    while (job.GetNextPathPoint(p)) {
        std::vector<C3DPoint> steps = SplitMillingStep(q, p, f.toolDiameter);
        steps.push_back(p);
        for (const C3DPoint& s : steps) {
            const C3DPoint next = f.Preview(s);
            out.push_back({current, next});
            current = next;
        }
        q = p;
    }
    const C3DPoint lifted(current.x, current.y, f.safeHeight);
    out.push_back({current, lifted});
    if (w.ApplyHomeOut)
        out.push_back({lifted, C3DPoint(w.XHomeOutMM, 0.0, f.toolRadius + w.ZHomeOutMM)});
    return out;
}

MillingGCodeText BuildMillingGCode(CMillingJob& job, const CDialGCodeMill& formatter, const CutSettings& cut)
{
    MillingGCodeText out;
    C3DPoint p;
    if (!job.RewindPathPoints() || !job.GetNextPathPoint(p))
        return out;
    out.any = true;
    CStackedParts& stack = job.Stack();
    const StackedMillingSettings& w = stack.workingMilling;
    const MillingFrame f = MillingFrame::Of(job);
    // The Y word is written when some milled part uses the lateral axis: known
    // before the first move, so that a file never depends on the one before it.
    stack.lateralAxis = 0;
    // This sets the flag on the job's own stack, where it stays after the call. One applied part
    // with its Y axis enabled is enough to turn the Y word on for the whole program.
    for (int i = 0; i < stack.GetSize(); ++i)
        if (const CStackedPartEntry* e = stack.GetAt(i); e && e->millingApply && e->millingEnableYAxis)
            stack.lateralAxis = 1;
    // The job and offsets are set on a copy, which leaves the caller's formatter unchanged.
    CDialGCodeMill mill = formatter;
    mill.SetJob(&stack);
    mill.xOffset = mill.zOffset = mill.rotaryOffset = 0.0;
    GCodeWriteState state(cut);
    mill.WriteHeader(state);
    mill.WriteComment(state, "Switch On Spindle");
    mill.WriteBlock(state, mill.NomeMotoreOn);
    const C3DPoint homeIn(w.XHomeInMM, 0.0, w.ZHomeInMM, w.AngleHomeInDeg * kRadiansPerDegree);
    if (w.ApplyHomeIn) {
        mill.WriteComment(state, "Go to Home In");
        mill.RapidMove(state, homeIn);
    }
    mill.xOffset = w.XOffsetMM;
    mill.zOffset = w.ZOffsetMM;
    // Milling from the other side turns the part by half a turn, so a rotation of 0 is written as
    // 180 degrees. This matches the reversed signs of MillingFrame::Machine.
    mill.rotaryOffset = w.FromTop ? 0.0 : std::numbers::pi;
    if (w.ApplyHomeIn)
        mill.RapidMove(state, homeIn);

    const auto writeMove = [&](const C3DPoint& from, const C3DPoint& to) {
        if (Differs(from, to))
            mill.FeedMove(state, to);
        else
            mill.RapidMove(state, to);
    };
    // The tool comes down to the first point from the safe height above it.
    C3DPoint previous(p.x + f.xOffset, 0.0, f.safeHeight, p.w);
    // The first angle is already in this position, so the part turns at the safe height and not
    // while the tool comes down.
    mill.RapidMove(state, previous);
    const C3DPoint first = f.Machine(C3DPoint(p.x, 0.0, p.z, p.w));
    writeMove(previous, first);
    previous = first;
    C3DPoint q = p;
    while (job.GetNextPathPoint(p)) {
        std::vector<C3DPoint> steps = SplitMillingStep(q, p, f.toolDiameter);
        steps.push_back(p);
        for (const C3DPoint& s : steps) {
            const C3DPoint next = f.Machine(s);
            writeMove(previous, next);
            previous = next;
        }
        q = p;
    }
    // And leaves the last one by a retract to that height.
    mill.RapidMove(state, C3DPoint(previous.x, previous.y, f.safeHeight, previous.w));
    if (w.ApplyHomeOut) {
        mill.WriteComment(state, "Go to Home Out");
        mill.RapidMove(state, C3DPoint(w.XHomeOutMM, 0.0, w.ZHomeOutMM, w.AngleHomeOutDeg * kRadiansPerDegree));
    }
    mill.WriteComment(state, "Switch Off Spindle");
    mill.WriteBlock(state, mill.NomeMotoreOff);
    mill.WriteFooter(state);
    out.text = std::move(state.text);
    out.program = std::move(state.program);
    return out;
}

bool WriteMillingGCode(CMillingJob& job, const std::filesystem::path& path, const CDialGCodeMill& formatter)
{
    WaitCursorScope busy;
    const MillingGCodeText out = BuildMillingGCode(job, formatter, CutSettings::FromStore());
    // A job without path points returns false here, before the limits are read or a file is
    // touched.
    if (!out.any)
        return false;
    // The check and the write get the same limits object, so both judge the program by the same
    // values.
    const MachineLimits limits = MachineLimits::FromSettings();
    if (const auto refused = CheckMachineProgram(out.program, limits))
        return ReportRefusedMachineFile(path, *refused);
    return WriteCheckedMachineFile(path, out.text, out.program, limits);
}

// The formatter settings come from the lathe's stored section, whatever the job.
bool WriteMillingGCode(CMillingJob& job, const std::filesystem::path& path)
{
    CDialGCodeMill stored(StackedMachine::Lathe);
    stored.LoadSettings();
    return WriteMillingGCode(job, path, stored);
}
