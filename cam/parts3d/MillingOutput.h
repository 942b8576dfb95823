#pragma once
// The two outputs of a stack's milling paths: the G-code file, written through
// the milling formatter, and the tool-path preview, the same run as 3D
// segments around the part. Both walk the path points of the job in run order
// and split long steps (a turn at a large radius) into pieces no longer than a
// quarter of the tool diameter, at most 100 to a step.
//
// The tool comes to the first point from the safe height above it, and leaves
// the last one by a retract to that height before it goes home. Files are
// checked as every machine file is before a byte is written, and written
// through a temporary file; a refused or failed write keeps the old one.

#include "cam/hotwire/CutSettings.h"
#include "cam/hotwire/MachineProgramCheck.h"
#include "cam/parts3d/MillingGCode.h"
#include "core/geometry/3d/C3DPoint.h"

#include <filesystem>
#include <string>
#include <vector>

class CMillingJob;

// A step is split into pieces of at most this many (and at most that many pieces).
inline constexpr double kMillingPiecesPerDiameter = 4.0;
inline constexpr int kMillingMaxPieces = 100;

// What the outputs derive from the stack's working settings.
struct MillingFrame {
    double s1 = 1.0;  // +1 milling from the top, -1 from below
    double s2 = -1.0;
    double safeHeight = 0.0;  // (top of the stack + safe radius) x s1
    double toolRadius = 0.0;  // signed: (D / 2) x s1
    double xOffset = 0.0;
    double zOffset = 0.0;
    double toolDiameter = 0.0;

    static MillingFrame Of(const CMillingJob& job);
    // The machine position of a path point (x, y, z mm; w the rotation).
    C3DPoint Machine(const C3DPoint& p) const;
    // The tool centre in the frame of the part, as the preview draws it.
    C3DPoint Preview(const C3DPoint& p) const;
};

// The points between q and p (p last) that a step is split into; empty when
// the step needs no split.
std::vector<C3DPoint> SplitMillingStep(const C3DPoint& q, const C3DPoint& p, double toolDiameter);

struct MillingSegment {
    C3DPoint from;
    C3DPoint to;
};
// The tool path as segments (the scene's "Paths" group); empty without points.
std::vector<MillingSegment> BuildMillingPreview(CMillingJob& job);

struct MillingGCodeText {
    std::string text;  // lines end in "\n"
    MachineProgram program;
    bool any = false;  // there were path points
};
// The G-code of the run; sets the stack's lateral-axis flag from its entries.
MillingGCodeText BuildMillingGCode(CMillingJob& job, const CDialGCodeMill& formatter, const CutSettings& cut);
// The file in the stored format; false when there was no point or it was not
// written (checked, reported, the old file kept).
bool WriteMillingGCode(CMillingJob& job, const std::filesystem::path& path);
bool WriteMillingGCode(CMillingJob& job, const std::filesystem::path& path, const CDialGCodeMill& formatter);
