/*
 * Holds the command entries as one constant table and answers two requests: the whole list, or the
 * entry of one id. Both go through a single accessor that builds and sorts the table on its first
 * call, so no caller can meet it unsorted. After that nothing changes it, and callers get views
 * and pointers into the table itself, not copies. The lookup relies on two rules: entries ordered
 * by id, and each id used once.
 */
#include "cad/views/CadCommandTable.h"

#include <algorithm>
#include <array>

namespace {

// Sorted by id on first use, so lookups are a binary search.
struct SortedTable {
    // Rows may be written in any order, since the constructor sorts them, but the count must
    // follow the rows. Too many rows do not compile; too large a count leaves default entries with
    // id 0, which sort to the front and make a search for 0 succeed. Ids must be unique, because a
    // search returns just one entry of an equal pair and std::sort does not keep their written
    // order. Texts need not be unique: "Copy" stands for both 33233 and 33238, so a command cannot
    // be identified by its menu text. The views point to string literals, which live as long as
    // the program.
    std::array<CadCommandEntry, 139> entries{{
        {33147, "Unselect all", "AI_SELNONE", CadCommandKind::Parse},
        {33149, "Toggle selection", "AI_SELINV", CadCommandKind::Parse},
        {33148, "Select all", "AI_SELALL", CadCommandKind::Parse},
        {33823, "Select all objects in current Layer", "AI_SELALL_AL", CadCommandKind::Parse},
        {33260, "Select last modified objects", "AI_SELLAST", CadCommandKind::Parse},
        {33227, "Redo", "REDO", CadCommandKind::Parse},
        {33171, "Line", "LINE", CadCommandKind::Parse},
        {34076, "Tangent, tangent", "LINE_TT", CadCommandKind::Parse},
        {34077, "Tangent, perpendicular", "LINE_TP", CadCommandKind::Parse},
        {34078, "Perpendicular, tangent", "LINE_PT", CadCommandKind::Parse},
        {34079, "Perpendicular, perpendicular", "LINE_PP", CadCommandKind::Parse},
        {33172, "Construction line", "XLINE", CadCommandKind::Parse},
        {33173, "Ray", "RAY", CadCommandKind::Parse},
        {33177, "3 Points", "ARC", CadCommandKind::Parse},
        {33182, "Start, Center, End", "ARC_SCE", CadCommandKind::Parse},
        {33183, "Start, Center, Angle", "ARC_SCA", CadCommandKind::Parse},
        {33184, "Start, Center, Length", "ARC_SCL", CadCommandKind::Parse},
        {33186, "Start, End, Angle", "ARC_SEA", CadCommandKind::Parse},
        {33187, "Start, End, Direction", "ARC_SED", CadCommandKind::Parse},
        {33188, "Start, End, Radius", "ARC_SER", CadCommandKind::Parse},
        {33189, "Center, Start, End", "ARC_CSE", CadCommandKind::Parse},
        {33190, "Center, Start, Angle", "ARC_CSA", CadCommandKind::Parse},
        {33191, "Center, Start, Length", "ARC_CSL", CadCommandKind::Parse},
        {33990, "Continue", "ARC_CON", CadCommandKind::Parse},
        {33212, "Center, Radius", "CIRCLE", CadCommandKind::Parse},
        {33213, "Center, Diameter", "CIRCLE_CD", CadCommandKind::Parse},
        {33214, "2 Points", "CIRCLE_2P", CadCommandKind::Parse},
        {33215, "3 Points", "CIRCLE_3P", CadCommandKind::Parse},
        {33216, "Tangent, Tangent , Radius", "CIRCLE_TTR", CadCommandKind::Parse},
        {33217, "Tangent, Tangent, Tangent", "CIRCLE_TTT", CadCommandKind::Parse},
        {33219, "Spline", "SPLINE", CadCommandKind::Parse},
        {33220, "Center", "ELLIPSE_C", CadCommandKind::Parse},
        {33221, "Axis, Ends", "ELLIPSE", CadCommandKind::Parse},
        {33222, "Arc", "ELLIPSE_A", CadCommandKind::Parse},
        {33223, "Single Point", "POINT", CadCommandKind::Parse},
        {33224, "Multiple Point", "MPOINT", CadCommandKind::Parse},
        {33225, "Divide", "DIVIDE", CadCommandKind::Parse},
        {33226, "Measure", "MEASURE", CadCommandKind::Parse},
        {33228, "Polyline", "PLINE", CadCommandKind::Parse},
        {33229, "Double Polyline", "DLINE", CadCommandKind::Parse},
        {33230, "Polygon", "POLYGON", CadCommandKind::Parse},
        {33231, "Rectangle", "RECTANG", CadCommandKind::Parse},
        {33232, "Smart Shape", "SHAPE1", CadCommandKind::Parse},
        {33235, "Cut", "CUTCLIP", CadCommandKind::Parse},
        {33233, "Copy", "COPYCLIP", CadCommandKind::Parse},
        {33234, "Paste", "PASTECLIP", CadCommandKind::Parse},
        {33571, "Paste to Original Coordinates", "PASTEORIG", CadCommandKind::Parse},
        {33236, "Copy with Base Point", "COPYBASE", CadCommandKind::Parse},
        {33238, "Copy", "COPY", CadCommandKind::Parse},
        {33150, "Clear", "ERASE", CadCommandKind::Parse},
        {33151, "Full break", "FULLBREAK", CadCommandKind::Parse},
        {33239, "Mirror", "MIRROR", CadCommandKind::Parse},
        {33240, "Offset", "OFFSET", CadCommandKind::Parse},
        {33241, "Polyline: convert little adiacent segments to arcs", "TO_ARCS", CadCommandKind::Parse},
        {33243, "Connect lines", "CONNSEL", CadCommandKind::Parse},
        {33585, "Clear construction lines", "DELXLINE", CadCommandKind::Parse},
        {33586, "Select all objects included in polygon", "WPOLYGON", CadCommandKind::Parse},
        {33811, "Select all objects included or clipped by polygon", "CPOLYGON", CadCommandKind::Parse},
        {33587, "Hide Grip points for selected objects", "SELMODE0", CadCommandKind::Parse},
        {33588, "Show Grip points for selected objects", "SELMODE1", CadCommandKind::Parse},
        {33688, "Regenerate", "REGEN", CadCommandKind::Parse},
        {33751, "Make Object's layer current", "AI_MOLC", CadCommandKind::Parse},
        {33755, "Clean screen", "CLEANSCREENON", CadCommandKind::Parse},
        {33815, "Temporary Track point", "TT", CadCommandKind::Parse},
        {33152, "Undo", "U", CadCommandKind::Run},
        {33791, "From...", "FROM", CadCommandKind::Run},
        {33794, "Dynamic", "ZOOM D", CadCommandKind::Run},
        {33804, "Mid between two points...", "M2P", CadCommandKind::Run},
        {33797, "Create Region (converting outer elements to a region)", "REGION", CadCommandKind::Run},
        {33806, "Add Island to Region (converting boundary elements to an island)", "REGION_AI", CadCommandKind::Run},
        {33807, "Delete Island", "REGION_DI", CadCommandKind::Run},
        {33808, "Delete Island and convert to polyline", "REGION_DIP", CadCommandKind::Run},
        {33813, "Create Region by inner point", "REGION_BY_IP", CadCommandKind::Run},
        {33814, "Add Island by inner point", "REGION_AI_BY_IP", CadCommandKind::Run},
        {33829, "Union", "UNION", CadCommandKind::Run},
        {33830, "Subtract", "SUBTRACT", CadCommandKind::Run},
        {33831, "Intersect", "INTERSECT", CadCommandKind::Run},
        {33832, "Intersect one region with more regions", "INTERSECT_1MUL", CadCommandKind::Run},
        {34238, "Fast Create Region", "F_REGION", CadCommandKind::Run},
        {34239, "Fast Add Island to Region", "F_REGION_AI", CadCommandKind::Run},
        {34241, "Fast Union", "F_UNION", CadCommandKind::Run},
        {34242, "Fast Subtract", "F_SUBTRACT", CadCommandKind::Run},
        {34240, "Fast Intersect", "F_INTERSECT", CadCommandKind::Run},
        {34171, "Split/cut in more parts", "REGION_SPLIT", CadCommandKind::Run},
        {34172, "Add lightening holes", "REGION_ADD_LH", CadCommandKind::Run},
        {33839, "Single line text", "TEXT", CadCommandKind::Run},
        {33841, "Multiline text", "TEXTM", CadCommandKind::Run},
        {33844, "Curved Text on an object", "TEXTC", CadCommandKind::Run},
        {33840, "Apply modified styles to Texts", "REGEN_TEXT", CadCommandKind::Run},
        {34063, "Modify current Text Style", "CSTYLE", CadCommandKind::Run},
        {33848, "Move", "MOVE", CadCommandKind::Run},
        {33857, "Rotate", "ROTATE", CadCommandKind::Run},
        {33862, "Scale", "SCALE", CadCommandKind::Run},
        {33996, "Anisotropic Scale", "NUSCALE", CadCommandKind::Run},
        {33866, "Lengthen", "LENGTHEN", CadCommandKind::Run},
        {33864, "Stretch", "STRETCH", CadCommandKind::Run},
        {33869, "Trim", "TRIM", CadCommandKind::Run},
        {33871, "Extend", "EXTEND", CadCommandKind::Run},
        {33873, "Simple Break", "BREAK_P", CadCommandKind::Run},
        {33877, "Break", "BREAK", CadCommandKind::Run},
        {33878, "Chamfer", "CHAMFER", CadCommandKind::Run},
        {33881, "Fillet", "FILLET", CadCommandKind::Run},
        {33884, "Grid Array", "ARRAY", CadCommandKind::Run},
        {33885, "Polar Array", "POLAR_ARRAY", CadCommandKind::Run},
        {33888, "Align", "ALIGN", CadCommandKind::Run},
        {33890, "Copy and Align", "COPY_ALIGN", CadCommandKind::Run},
        {33892, "Explode", "EXPLODE", CadCommandKind::Run},
        {33894, "Distance", "DIST", CadCommandKind::Run},
        {33896, "Area", "AREA", CadCommandKind::Run},
        {33895, "ID Point", "ID", CadCommandKind::Run},
        {33976, "Move Coordinate Origin", "MOVE_UCS_ORIGIN", CadCommandKind::Run},
        {34001, "Shear X axis (constant area)", "SHEAR_Y", CadCommandKind::Run},
        {33998, "Shear Y axis (constant area)", "SHEAR_X", CadCommandKind::Run},
        {34003, "Shear X axis (assonometric)", "SHEAR_Y_A", CadCommandKind::Run},
        {34004, "Shear Y axis (assonometric)", "SHEAR_X_A", CadCommandKind::Run},
        {34009, "Shear a specified axis (constant area)", "SHEAR", CadCommandKind::Run},
        {34010, "Shear a specified axis (assonometric)", "SHEAR_A", CadCommandKind::Run},
        {33994, "Make Block....", "BLOCK", CadCommandKind::Run},
        {34007, "Block....", "INSERT", CadCommandKind::Run},
        {34013, "Blocks manager...", "BLOCKS", CadCommandKind::Run},
        {34058, "Block from a Part Library....", "INSERT_PART", CadCommandKind::Run},
        {34040, "Printing layouts manager....", "LAYOUTS", CadCommandKind::Run},
        {34043, "New Printing layout", "NEW_LAYOUT", CadCommandKind::Run},
        {34046, "Modify current Printing layout", "LAYOUT", CadCommandKind::Run},
        {34054, "Drawing limits", "LIMITS", CadCommandKind::Run},
        {34061, "Options....", "OPTIONS", CadCommandKind::Run},
        {34071, "Properties....", "PROPERTY", CadCommandKind::Run},
        {34080, "Add new vertex", "ADD_VERTEX", CadCommandKind::Run},
        {34081, "Delete vertex", "DEL_VERTEX", CadCommandKind::Run},
        {34093, "Invert sense of rotation", "INVERT_ROT", CadCommandKind::Run},
        {34092, "Move starting point", "MOVE_START_POINT", CadCommandKind::Run},
        {34160, "Polyline: approximate arcs to segments", "TO_SEGMENTS", CadCommandKind::Run},
        {34161, "Polyline: approximate to N segments (all with the same length)", "TO_N_SEGMENTS", CadCommandKind::Run},
        {34173, "Polyline: convert to Spline", "TO_SPLINE", CadCommandKind::Run},
        {34170, "Purge unused and empty elements", "PURGE", CadCommandKind::Run},
        {34178, "Cartesian: y = f(x)", "MATH_PLINE_C", CadCommandKind::Run},
        {34180, "Cartesian parametric: x = f(t) ; y = g(t)", "MATH_PLINE_CP", CadCommandKind::Run},
        {34182, "Polar: r = f(a)  with r=radius; a=angle", "MATH_PLINE_P", CadCommandKind::Run},
        {34183, "Polar parametric: r = f(t) ; a = g(t) with r=radius; a=angle", "MATH_PLINE_PP", CadCommandKind::Run},
    }};
    // The member initializer has filled entries before this body runs, so the sort sees the
    // complete list and works in place.
    SortedTable()
    {
        // This order must stay the one FindCadCommand searches by, ascending id and nothing else;
        // sorting by text or keyword here would make lookups miss entries that exist. The first
        // three rows are written as 33147, 33149, 33148 and end up as 33147, 33148, 33149.
        std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    }
};

const SortedTable& Table()
{
    // A function-local static is built when control first reaches it, so the table is ready even
    // for a caller that runs during the start-up of another source file. The language also makes
    // that first construction happen once when several threads arrive together. Being const
    // afterwards, it can be read without a lock.
    static const SortedTable table;
    return table;
}

}  // namespace

// The span runs in ascending id order, not in the order the rows are written above. A caller that
// needs another sequence, such as that of a menu, has to pick its entries by id. The span refers
// to the static table, so it may be kept and costs no copy.
std::span<const CadCommandEntry> CadCommandTable()
{
    return Table().entries;
}

// The returned pointer leads into the static table: the caller does not own it, must not delete
// it, and may keep it.
const CadCommandEntry* FindCadCommand(int id)
{
    const auto& entries = Table().entries;
    // Finds the first entry whose id is not below the one asked for, in about eight comparisons
    // for 139 entries. That entry need not be a match: 33150 stops at its own row, but 33160,
    // which has none, stops at 33171.
    auto it =
        std::lower_bound(entries.begin(), entries.end(), id, [](const CadCommandEntry& e, int v) { return e.id < v; });
    // The end test has to come first, because an id above the largest one, 34242, leaves the
    // iterator past the last entry, where reading the id would be invalid. The id test then
    // rejects a mere neighbour, so 33160 gives null and not the entry of 33171. Taking the address
    // of the dereferenced iterator turns it into a plain pointer, whatever type the library uses
    // for array iterators.
    return it != entries.end() && it->id == id ? &*it : nullptr;
}
