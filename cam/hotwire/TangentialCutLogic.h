#pragma once
// What the Tangential cut dialog does, without its window: a tool path (an
// elliptical arc or whole ellipse from two radii and two angles, or a polyline
// from a file) placed on the foam block with the two offset curves that the
// cutter's arms sweep, and the tangential G-code file of it, block by block:
// positions, Z moves and the rotary angle that keeps the cutter tangent.

#include "core/geometry/CRect2D.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CGCodeDialect;
struct CheckedCutProgramText;
struct CutProgram;
struct CutSettings;
struct MachineLimits;
class IniFilePath;

// The values of the dialog's controls: lengths in millimetres, angles in radians.
struct TangentialCutValues {
    double xRadius = 200.0;
    double yRadius = 200.0;
    double startAngle = 0.0;
    double endAngle = 3.141592653589793;
    double offsetX = 10.0;
    double offsetY = 10.0;
    double zCut = 50.0;
    double zSafe = 100.0;
    double armLeft = 30.0;
    double armRight = 30.0;
};

// What the arms' offsets gave: no arms asked, both fine, or the failed sides.
enum class ArmStatus { NoArms, Ok, LeftFailed, RightFailed, BothFailed };

class CTangentialCutLogic {
public:
    static constexpr const char* kSection = "TangentialCut";
    static constexpr int kLeftArmColour = 3;
    static constexpr int kRightArmColour = 5;
    static constexpr int kPathColour = 1;
    static constexpr int kBlockFillColour = 2;

    CTangentialCutLogic();

    void ReadSettings(const IniFilePath& store);
    void WriteSettings(const IniFilePath& store) const;

    TangentialCutValues values;

    // The path from the radii and angles; false (the message shown, the path
    // as it was) for a null arc.
    bool MakeEllipticalPath();
    // The path becomes a copy of a polyline (from a file); false when it has
    // no geometry.
    bool SetPath(const CCurve& polyline);
    bool HasPath();
    CCurve& Path() { return m_path; }

    // Arms, then path and arms moved so that the block that holds them has
    // its lower-left corner at the offset; the preview rebuilt.
    void UpdatePicture();
    CQVKCurves& LeftArms() { return m_leftArms; }
    CQVKCurves& RightArms() { return m_rightArms; }
    const CRect2D& Block() const { return m_block; }
    CCadDrawing& Preview() { return m_preview; }
    void RebuildPreview();
    // "Minimal Foam size: dx = ... - dy = ..." of the block.
    std::string SizeText() const;
    ArmStatus GetArmStatus() const { return m_armStatus; }
    // The status text ("" with no arms, "Ok", or the failed sides).
    std::string ArmStatusText() const;

    // The rotary angles, degrees before normalising: the one at the start of
    // the first segment, then one at the end of each segment.
    static std::vector<double> RotaryAngles(CCurve& path);
    // The cut program of the placed path (mm): safe Z, home, the start, cutting Z,
    // the segments as feeds and arcs with their rotary angles, safe Z and home
    // again. Nothing when the path has no segments.
    std::optional<CutProgram> BuildCutProgram();
    // The G-code text of the placed path in a dialect with the settings as stored
    // now (lines ending "\n"), empty when the path has no segments.
    std::string BuildGCode(const CGCodeDialect& dialect);
    // What the file would hold with these settings and limits: the checked text or
    // why it may not be written (a path without segments among the reasons);
    // nothing when there is no path.
    std::optional<CheckedCutProgramText> BuildCheckedGCode(const CGCodeDialect& dialect, const CutSettings& settings,
                                                           const MachineLimits& limits);
    // Writes the file through the atomic writer with CR LF ends; a file that
    // cannot be created is reported and nothing is written. 1 written, else 0.
    int WriteGCode(const std::filesystem::path& file);
    // "Create GCode": the save dialog proposes the last output folder (the
    // documents folder at first) and "Path.nc"; then the file is written.
    int ExportGCode();

private:
    CCadDrawing m_preview;
    CCurve m_path{-1};
    CQVKCurves m_leftArms;
    CQVKCurves m_rightArms;
    CRect2D m_block;
    ArmStatus m_armStatus = ArmStatus::NoArms;
};
