#pragma once

// The commands of the CAD window's menus and tool bars, by command id: the
// menu text, the keyword sent to the command engine and how it is sent. A
// command of the engine is described by its own registry row (its menu entry,
// beside the command in cad/commands/<family>); the commands the view runs
// itself (navigation, switches, command-line helpers, dialogs) have their rows
// here. The menus of the drawing window and the main frame's tool bars are
// both built from these.

#include <string_view>

enum class CadCommandKind {
    Parse,    // the keyword is always a command (ParseCommand with echo)
    Run,      // the keyword is typed after the prompt (RunCommandString)
    Handler,  // the view runs its own handler for the id
};

// What the view's update of a command decides beyond "enabled".
enum class CadCommandRule {
    None,    // always enabled, never checked
    Check,   // a switch: checked while it is on
    Enable,  // enabled only in some states (CViewCad::CommandUi says which)
};

struct CadCommandEntry {
    int id = 0;
    std::string_view text;     // menu text
    std::string_view keyword;  // empty for handler entries
    CadCommandKind kind = CadCommandKind::Handler;
    CadCommandRule rule = CadCommandRule::None;
};

// Null when the id has no entry.
const CadCommandEntry* FindCadCommand(int id);

// Command ids the view handles itself (navigation, switches, helpers).
namespace cad_cmd {
inline constexpr int kZoomIn = 32807;
inline constexpr int kZoomOut = 32808;
inline constexpr int kRedraw = 32810;
inline constexpr int kExtents = 32817;
inline constexpr int kClose = 32859;
inline constexpr int kZoomWindow = 33142;
inline constexpr int kShowObjects = 33143;
inline constexpr int kEnter = 33153;
inline constexpr int kEsc = 33154;
inline constexpr int kShowGrid = 33156;
inline constexpr int kSnapVertex = 33158;
inline constexpr int kSnapNone = 33166;
inline constexpr int kBackspace = 33174;
inline constexpr int kCursorLeft = 33175;
inline constexpr int kCursorUp = 33176;
inline constexpr int kShowConstruction = 33185;
inline constexpr int kCursorRight = 33192;
inline constexpr int kCursorDown = 33193;
inline constexpr int kPageUp = 33194;
inline constexpr int kPageDown = 33195;
inline constexpr int kHome = 33196;
inline constexpr int kEnd = 33197;
inline constexpr int kEnlarge = 33198;
inline constexpr int kZoomRaster = 33202;
inline constexpr int kShowRaster = 33206;
inline constexpr int kRasterSnap = 33209;
inline constexpr int kGridSnap = 33210;
inline constexpr int kPolarSnap = 33211;
inline constexpr int kItem1 = 33246;
inline constexpr int kItem10 = 33255;
inline constexpr int kHotKeys = 33559;
inline constexpr int kCalculator = 33574;
inline constexpr int kPasteEdit = 33582;
inline constexpr int kCopyEdit = 33583;
inline constexpr int kStepBack = 33584;
inline constexpr int kPrevious = 33682;
inline constexpr int kUnits = 33744;
inline constexpr int kOrtho = 33756;
inline constexpr int kObjectSnap = 33757;
inline constexpr int kRadialSnap = 33780;
inline constexpr int kSnapsManager = 33782;
inline constexpr int kSmartPolar = 33882;
inline constexpr int kProperties = 34071;
inline constexpr int kFrom = 33791;
inline constexpr int kMidpoint = 33804;
inline constexpr int kTrackPoint = 33815;
}  // namespace cad_cmd
