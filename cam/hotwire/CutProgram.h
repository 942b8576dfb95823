#pragma once
// A finished cut as values, built once from a path and handed to the G-code
// writer (WriteCutProgram): the moves before, during and after the cutting
// blocks with their positions in millimetres, and the material values the
// header lines carry. It knows no dialect and reads no settings.

#include <optional>
#include <string>
#include <vector>

// Where the tool goes: the left and right towers' horizontal and vertical
// positions, and the rotary angle (degrees) of a tangential tool. A tangential
// program puts its X and Y into the left tower's pair.
struct ToolPosition {
    double leftH = 0.0;
    double leftV = 0.0;
    double rightH = 0.0;
    double rightV = 0.0;
    double angle = 0.0;
};

enum class CutStepKind {
    Rapid,      // a move that does not cut
    HomeRapid,  // a rapid move to a home point: the dialect's offsets are not added
    Feed,       // a cutting move
    ArcCW,      // a cutting arc to `at`, clockwise, of `radius` (tangential programs)
    ArcCCW,
    LiftRapid,  // the tangential tool's Z to `z`
    LiftFeed,
    Block,  // `text` as a block of its own (a mode word such as "G93")
};

struct CutStep {
    CutStepKind kind = CutStepKind::Feed;
    ToolPosition at;      // mm; angle in degrees
    double radius = 0.0;  // mm, arcs
    double z = 0.0;       // mm, lifts
    bool dwell = false;   // the wire may pause after this step (a corner)
    std::string comment;  // written before the step when not empty
    // The F word of a feed, in the output unit per minute (per the G93 mode
    // when it is on); a negative one writes none. Unset: the dialect's rule.
    std::optional<double> feed;
    std::string text;  // Block
};

// Which dialects can write a program: both towers (the two- and four-axis
// dialects), or X, Y, Z and a rotary axis.
enum class CutProgramKind { Towers, Tangential };

struct CutProgram {
    CutProgramKind kind = CutProgramKind::Towers;
    // The header's material values (mm): the lower-left corner and the size.
    double materialOriginXMM = 0.0;
    double materialOriginYMM = 0.0;
    double materialWidthMM = 0.0;
    double materialHeightMM = 0.0;
    // Where the block lies between the towers (mm from each tower); unset: in
    // the middle of the tower distance.
    std::optional<double> towerOffsetLeftMM;
    std::optional<double> towerOffsetRightMM;
    // Moves before the cutting blocks (the home-in move), the blocks between the
    // comments "Start " + blocksName and "End " + blocksName, and the moves after.
    std::vector<CutStep> before;
    std::string blocksName = "Cutting Blocks";
    std::vector<CutStep> blocks;
    std::vector<CutStep> after;
};
