/*
 * Answers what a menu command id stands for, from one table that joins two sources: the rows
 * below, which the view handles itself, and the menu entries of the engine's command registry. The
 * first call of FindCadCommand builds the table and sorts it by id; later calls only search it.
 * Since it is built once, a command registered after that first lookup is not found. The entries
 * handed out point into the table and stay valid until the program ends.
 */
#include "ui/views/CadMenuCommands.h"

#include "cad/commands/CommandRegistry.h"

#include <algorithm>
#include <vector>

namespace {

// These short names keep each row of the table on one line. A row that gives no fifth value takes
// CadCommandRule::None from the default in CadCommandEntry.
constexpr auto H = CadCommandKind::Handler;
constexpr auto kCheck = CadCommandRule::Check;
constexpr auto kEnable = CadCommandRule::Enable;

// The commands the view runs itself: navigation, switches, command-line
// helpers and dialogs.
constexpr CadCommandEntry kViewCommands[] = {
    {32807, "Zoom +", "", H},
    {32808, "Zoom -", "", H},
    {32817, "Extents", "", H},
    {33198, "Enlarge working area", "", H},
    {33142, "Zoom Window", "", H},
    {33682, "Previous", "", H},
    {33202, "Zoom to raster resolution", "", H},
    {32810, "Redraw", "", H},
    {33175, "CursorLeft", "", H},
    {33192, "CursorRight", "", H},
    {33176, "CursorUp", "", H},
    {33193, "CursorDown", "", H},
    {33194, "PageUp", "", H},
    {33195, "PageDown", "", H},
    {33196, "Home", "", H},
    {33197, "End", "", H},
    {33757, "Enable Object snap", "", H, kCheck},
    {33210, "Grid Snap", "", H, kCheck},
    {33211, "Polar Snap", "", H, kCheck},
    {33882, "Smart Polar Snap!", "", H, kCheck},
    {33756, "Ortho Snap", "", H, kCheck},
    {33780, "Radial Snap", "", H, kCheck},
    {33209, "Raster Snap", "", H, kCheck},
    {33166, "None", "", H, kCheck},
    {33788, "End Point", "", H, kCheck},
    {33159, "Mid Point", "", H, kCheck},
    {33160, "Center", "", H, kCheck},
    {33161, "Quadrant", "", H, kCheck},
    {33162, "Intersection", "", H, kCheck},
    {33163, "Perpendicular", "", H, kCheck},
    {33164, "Tangent", "", H, kCheck},
    {33165, "Nearest", "", H, kCheck},
    {33167, "Extended intersection", "", H, kCheck},
    {33218, "Extended self-intersection", "", H, kCheck},
    {33758, "Node", "", H, kCheck},
    {33759, "Insertion", "", H, kCheck},
    {33158, "Vertex", "", H, kCheck},
    {33799, "Extension", "", H, kCheck},
    {33801, "Parallel", "", H, kCheck},
    {33143, "Show CAD objects", "", H, kCheck},
    {33156, "Show Grid", "", H, kCheck},
    {33185, "Show construction lines", "", H, kCheck},
    {33206, "Show Raster background", "", H, kCheck},
    {33810, "Apply Lineweight", "", H, kCheck},
    {33819, "Render Hatches", "", H, kCheck},
    {33847, "Show Text elements", "", H, kCheck},
    {33820, "Show Coordinate Origin", "", H, kCheck},
    {33816, "Show editing Reference Lines", "", H, kCheck},
    {33818, "Show editing Cursor Tooltip", "", H, kCheck},
    {34042, "Show current print area", "", H, kCheck},
    {34045, "Show tiling grid for current printing", "", H, kCheck},
    {33683, "Synchronize multiple views", "", H, kCheck},
    {34055, "Apply Drawing limits", "", H, kCheck},
    {33153, "Enter", "", H},
    {33154, "Esc", "", H},
    {33584, "One step back....", "", H},
    {33174, "Backspace", "", H},
    {33582, "Paste text to command line", "", H},
    {33583, "Copy text from command line", "", H},
    {33574, "Calculator", "", H},
    {33246, "Item1", "", H},
    {33247, "Item2", "", H},
    {33248, "Item3", "", H},
    {33249, "Item4", "", H},
    {33250, "Item5", "", H},
    {33251, "Item6", "", H},
    {33252, "Item7", "", H},
    {33253, "Item8", "", H},
    {33254, "Item9", "", H},
    {33255, "Item10", "", H},
    {33559, "Hot Keys....", "", H},
    {33793, "Command Aliases...", "", H},
    {33828, "Filter selectable objects", "", H},
    {34153, "File Info", "", H},
    {33744, "Units and Scale...", "", H},
    {57606, "P&rinter settings", "", H},
    {57607, "Print", "", H, kEnable},
    {57609, "Print Preview", "", H, kEnable},
    {57670, "Shows Help", "", H},
    {32859, "Close", "", H},
    {33742, "Colors....", "", H},
    {33570, "Linetype....", "", H},
    {33745, "Lineweight...", "", H},
    {33749, "Layers....", "", H},
    {33833, "Text styles...", "", H},
    {33782, "Snaps manager...", "", H},
    {34017, "Base Point", "", H},
    {34051, "Import from DXF r12", "", H, kEnable},
    {33155, "Export to DXF  r12", "", H},
    {34154, "Import Polyline from DAT file", "", H},
    {34155, "Export selected Polyline to DAT file", "", H, kEnable},
    {34167, "Import from simple Hpgl/Plt", "", H, kEnable},
    {34165, "Export to simple Hpgl/Plt", "", H},
    {34201, "Import from DWG", "", H, kEnable},
    {34203, "Import from DXF", "", H, kEnable},
    {34205, "Export to DWG", "", H},
    {34207, "Export to DXF", "", H},
    {34209, "Export to Binary DXF", "", H},
    {34072, "Add background Image", "", H},
    {34074, "Calibrate background Image", "", H},
    {34073, "Remove background Image", "", H},
    {33208, "Set line color of background Image...", "", H},
    {34057, "Importa Part library", "", H},
    {34202, "Setup ODA converter...", "", H},
    {34268, "Import Regions from many file types...", "", H, kEnable},
    {34269, "Import Polylines from many file trypes...", "", H, kEnable},
    {33242, "Test", "", H},
    // Foam cutting and part generation.
    {34192, "Simple Foam cutting of selected Parts", "", H},
    {34193, "Advanced Foam cutting of selected Parts (with Nesting)", "", H},
    {34216, "Create a new Tapered Part", "", H},
    {34217, "Browse Tapered Parts", "", H},
    {34219, "Cut along vector", "", H},
    {34194, "Set tolerance for automatic Part generation", "", H},
    {34206, "Try automatic Parts generation from selected elements", "", H},
    {34208, "Use automatic Parts generation for Cutting", "", H, kCheck},
    {34214, "AutoTrace a Background image", "", H},
    {34243, "Customize Smart Regions feature...", "", H},
    {34244, "See Help file about Fast commands", "", H},
};

// The engine's commands by their registry rows, and the view's own, sorted by
// id on first use so that lookups are a binary search.
std::vector<CadCommandEntry> BuildEntries()
{
    // The view's rows go in first, but that gives them no priority. An id has to be unique across
    // both sources, because std::sort does not keep the order of equal elements and a lookup could
    // then return either row.
    std::vector<CadCommandEntry> entries(std::begin(kViewCommands), std::end(kViewCommands));
    for (const CommandEntry& command : Commands().Entries()) {
        const CommandMenuEntry& menu = command.row.menu;
        // An id of 0 marks a command without a menu entry. Skipping it also keeps 0 out of the
        // table, which the menu layout relies on, as it uses 0 for a separator.
        if (menu.id == 0)
            continue;
        // CadCommandEntry holds string_views and copies no characters, so the text behind
        // menu.text and MenuWords has to live as long as the table. An engine row is either Parse
        // or Run, with Run for every send mode other than Parse, and its rule is Enable or None.
        // Handler and Check therefore come only from the view's own rows.
        entries.push_back({menu.id, menu.text, MenuWords(command),
                           menu.send == MenuSend::Parse ? CadCommandKind::Parse : CadCommandKind::Run,
                           menu.enabledByView ? CadCommandRule::Enable : CadCommandRule::None});
    }
    // The binary search in FindCadCommand depends on this ascending order.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return entries;
}

}  // namespace

// Returns a pointer into the shared table, so the caller may keep it but does not own it.
const CadCommandEntry* FindCadCommand(int id)
{
    // A static local is initialised once, on the first call, even when several threads arrive
    // together. The vector is not changed afterwards, so pointers to its elements remain valid.
    static const std::vector<CadCommandEntry> entries = BuildEntries();
    // lower_bound stops at the first id that is not less than the one sought, which need not be a
    // match. In a table of 32807, 32808 and 32810, a search for 32809 stops at 32810, and the
    // comparison in the return turns that into null. An id above the largest gives end(), which is
    // tested before it is dereferenced.
    auto it =
        std::lower_bound(entries.begin(), entries.end(), id, [](const CadCommandEntry& e, int v) { return e.id < v; });
    return it != entries.end() && it->id == id ? &*it : nullptr;
}
