#include "cad/commands/CommandKeywords.h"

#include "platform/base/StringTable.h"

#include <unordered_map>

namespace {

using P = StarterPrep;
using V = PromptValue;

constexpr const char* kArcStart = "Specify start point of arc: ";
constexpr const char* kArcCenter = "Specify center point of arc: ";
constexpr const char* kCircle = "Specify center point of circle or [3P/2P/Ttr (tang tang radius)]: ";
constexpr const char* kFirstTangent = "Specify a point on object for the first tangent of circle: ";
constexpr const char* kTangentVertex = "Specify the first line vertex on object, near the tangent point: ";
constexpr const char* kPerpendicularVertex = "Specify the first line vertex on object, near the perpendicular point:";
constexpr const char* kDivide = "Select object to divide/measure: ";
constexpr const char* kBaseDisplacement = "Specify base point or [Displacement] <Displacement>: ";
constexpr const char* kAlign = "Specify first origin base point: ";
constexpr const char* kSegments = "Conversion to segments";

std::vector<KeywordStarter> BuildStarters()
{
    std::vector<KeywordStarter> t;
    auto add = [&t](KeywordStarter row) { t.push_back(row); };
    add({.keyword = "LINE",
         .commandId = 9,
         .firstStep = 4,
         .prompt = "Specify first point: ",
         .reset = true,
         .before = P::Line});
    add({.keyword = "LINE_TT",
         .commandId = 111,
         .firstStep = 417,
         .prompt = kTangentVertex,
         .reset = true,
         .before = P::TangentLine});
    add({.keyword = "LINE_TP",
         .commandId = 112,
         .firstStep = 419,
         .prompt = kTangentVertex,
         .reset = true,
         .before = P::TangentLine});
    add({.keyword = "LINE_PT",
         .commandId = 113,
         .firstStep = 421,
         .prompt = kPerpendicularVertex,
         .reset = true,
         .before = P::PerpendicularLine});
    add({.keyword = "LINE_PP",
         .commandId = 114,
         .firstStep = 423,
         .prompt = kPerpendicularVertex,
         .reset = true,
         .before = P::PerpendicularLine});
    add({.keyword = "XLINE",
         .commandId = 10,
         .firstStep = 6,
         .prompt = "Specify a point or [Hor/Ver/Ang/Bisect/Offset/Median/Perpendicular/Tangent]: ",
         .reset = true});
    add({.keyword = "RAY", .commandId = 11, .firstStep = 21, .prompt = "Specify start point: ", .reset = true});
    add({.keyword = "ARC",
         .commandId = 12,
         .firstStep = 24,
         .prompt = "Specify start point of arc or [Center]: ",
         .reset = true,
         .family = "ARC"});
    for (auto [kw, step] : {std::pair{"ARC_SCE", 38},
                            {"ARC_SCA", 41},
                            {"ARC_SCL", 44},
                            {"ARC_SEA", 47},
                            {"ARC_SED", 50},
                            {"ARC_SER", 53}})
        add({.keyword = kw, .commandId = 12, .firstStep = step, .prompt = kArcStart, .reset = true, .family = "ARC"});
    for (auto [kw, step] : {std::pair{"ARC_CSE", 56}, {"ARC_CSA", 59}, {"ARC_CSL", 62}})
        add({.keyword = kw, .commandId = 12, .firstStep = step, .prompt = kArcCenter, .reset = true, .family = "ARC"});
    add({.keyword = "CIRCLE", .commandId = 16, .firstStep = 67, .prompt = kCircle, .reset = true, .family = "CIRCLE"});
    add({.keyword = "CIRCLE_CD",
         .commandId = 16,
         .firstStep = 78,
         .prompt = kCircle,
         .reset = true,
         .family = "CIRCLE"});
    add({.keyword = "CIRCLE_2P",
         .commandId = 16,
         .firstStep = 73,
         .prompt = "Specify start point of circle or [3P/Ttr (tang tang raggio)]: ",
         .reset = true,
         .family = "CIRCLE"});
    add({.keyword = "CIRCLE_3P",
         .commandId = 16,
         .firstStep = 70,
         .prompt = "Specify center point of circle or [2P/Ttr (tang tang raggio)]: ",
         .reset = true,
         .family = "CIRCLE"});
    add({.keyword = "CIRCLE_TTR",
         .commandId = 16,
         .firstStep = 75,
         .prompt = kFirstTangent,
         .selecting = 1,
         .reset = true,
         .family = "CIRCLE"});
    add({.keyword = "CIRCLE_TTT",
         .commandId = 16,
         .firstStep = 80,
         .prompt = kFirstTangent,
         .selecting = 1,
         .reset = true,
         .before = P::Unselect,
         .family = "CIRCLE"});
    add({.keyword = "SPLINE",
         .commandId = 17,
         .firstStep = 88,
         .prompt = "Specify first point of spline: ",
         .reset = true,
         .before = P::ClearPoints});
    add({.keyword = "ELLIPSE_C",
         .commandId = 18,
         .firstStep = 91,
         .prompt = "Specify center point of ellipse: ",
         .reset = true,
         .family = "ELLIPSE"});
    add({.keyword = "ELLIPSE",
         .commandId = 18,
         .firstStep = 95,
         .prompt = "Specify axis endpoint of ellipse or [Arc/Center]: ",
         .reset = true});
    add({.keyword = "ELLIPSE_A",
         .commandId = 19,
         .firstStep = 99,
         .prompt = "Specify axis endpoint of elliptical arc or [Center]: ",
         .reset = true,
         .family = "ELLIPSE"});
    add({.keyword = "POINT", .commandId = 20, .firstStep = 109, .prompt = "Specify point", .reset = true});
    add({.keyword = "MPOINT", .commandId = 20, .firstStep = 110, .prompt = "Specify point", .reset = true});
    add({.keyword = "DIVIDE",
         .commandId = 20,
         .firstStep = 111,
         .prompt = kDivide,
         .selecting = 1,
         .reset = true,
         .before = P::Unselect});
    add({.keyword = "MEASURE",
         .commandId = 20,
         .firstStep = 113,
         .prompt = kDivide,
         .selecting = 1,
         .reset = true,
         .before = P::Unselect});
    add({.keyword = "PLINE",
         .commandId = 21,
         .firstStep = 115,
         .prompt = "Specify start point of polyline: ",
         .reset = true,
         .before = P::Polyline});
    add({.keyword = "DLINE",
         .commandId = 22,
         .firstStep = 136,
         .prompt = "Specify offset of left line from mid line <%.4f>: ",
         .reset = true,
         .before = P::DoubleLine,
         .promptValue = V::DlineOffset});
    add({.keyword = "POLYGON",
         .commandId = 23,
         .firstStep = 141,
         .prompt = "Enter number of sides <%i>: ",
         .reset = true,
         .promptValue = V::PolygonSides});
    add({.keyword = "RECTANG",
         .commandId = 24,
         .firstStep = 147,
         .prompt = "Specify first corner point or [Chamfer/Fillet/Normal] <%c>: ",
         .reset = true,
         .promptValue = V::CornerMode});
    add({.keyword = "SHAPE1",
         .commandId = 24,
         .firstStep = 154,
         .prompt = "Enter symmetric axis option [Horizontal/Vertical/None/Both] <%s>: ",
         .reset = true,
         .promptValue = V::Symmetry});
    add({.keyword = "COPYBASE",
         .commandId = 27,
         .firstStep = 162,
         .prompt = "Specify insertion point",
         .before = P::CopyBase,
         .storesRunningKeyword = false});
    add({.keyword = "COPY",
         .commandId = 28,
         .firstStep = 163,
         .prompt = "Specify base point or displacement or [Multiple]: ",
         .reset = true,
         .before = P::CopyOption,
         .selectionFirst = "copy"});
    add({.keyword = "MIRROR",
         .commandId = 29,
         .firstStep = 165,
         .prompt = "Specify first point of mirror line: ",
         .reset = true,
         .before = P::HideGrips,
         .selectionFirst = "mirror"});
    add({.keyword = "OFFSET",
         .commandId = 30,
         .firstStep = 169,
         .prompt = "Specify offset distance or [Through/break at Intersection] <%.4f>: ",
         .reset = true,
         .before = P::Offset,
         .promptValue = V::OffsetDistance});
    add({.keyword = "TO_ARCS",
         .commandId = 31,
         .firstStep = 173,
         .prompt = "Apply only to polyline [Yes/No] <%s> or [Tolerance]: ",
         .reset = true,
         .promptValue = V::OnlyPolylines,
         .selectionFirst = "conversion to arcs"});
    add({.keyword = "CONNSEL",
         .commandId = 32,
         .firstStep = 175,
         .prompt = "Specify tolerance <%.8f>: ",
         .reset = true,
         .promptValue = V::ConnectTolerance,
         .selectionFirst = "lines connecting",
         .checkLayersFirst = true});
    for (const char* kw : {"WPOLYGON", "CPOLYGON"})
        add({.keyword = kw,
             .commandId = 46,
             .firstStep = 194,
             .prompt = "Specify vertices of selection polygon, then press 'Enter' to confirm or [Undo] : ",
             .before = P::PolygonSelection});
    add({.keyword = "SNAP",
         .commandId = 49,
         .firstStep = 199,
         .prompt = "Specify snap spacing or [ON/OFF/Aspect/Rotate/Origin] <%.4lf,%.4lf>: ",
         .before = P::Snap,
         .promptValue = V::SnapSpacing,
         .storesRunningKeyword = false});
    add({.keyword = "RADIAL",
         .commandId = 52,
         .firstStep = 206,
         .prompt = "Specify Radial snap spacing or  [ON/OFF] <%.4lf>: ",
         .before = P::Radial,
         .promptValue = V::RadialSpacing,
         .storesRunningKeyword = false});
    add({.keyword = "ZOOM",
         .commandId = 54,
         .firstStep = 208,
         .prompt = "Specify window vertices, a zoom factor or [All/Center/Dynamic/Previous]: ",
         .storesRunningKeyword = false});
    add({.keyword = "MOVE",
         .commandId = 64,
         .firstStep = 247,
         .prompt = kBaseDisplacement,
         .reset = true,
         .before = P::HideGrips,
         .selectionFirst = "moving"});
    add({.keyword = "ROTATE",
         .commandId = 65,
         .firstStep = 250,
         .prompt = "Specify rotation center point: ",
         .reset = true,
         .before = P::CopyOption,
         .selectionFirst = "rotating"});
    add({.keyword = "SCALE",
         .commandId = 66,
         .firstStep = 255,
         .prompt = "Specify base point: ",
         .reset = true,
         .before = P::CopyOption,
         .selectionFirst = "scaling"});
    add({.keyword = "STRETCH",
         .commandId = 67,
         .firstStep = 262,
         .prompt = kBaseDisplacement,
         .before = P::HideGrips,
         .selectionFirst = "stretching "});
    add({.keyword = "LENGTHEN",
         .commandId = 68,
         .firstStep = 265,
         .prompt = "Select objects or [DElta/Percent/Total/DYnamic]: ",
         .reset = true,
         .before = P::Unselect});
    add({.keyword = "TRIM",
         .commandId = 69,
         .firstStep = 275,
         .prompt = "Select objects to trim or [Fence/Edge/eRase/Undo] (Shift to Extend - Ctrl for Extended Edge): ",
         .selecting = 1,
         .before = P::HideGrips,
         .selectionFirst = "Select cutting objects: ",
         .selectionPromptWhole = true});
    add({.keyword = "EXTEND",
         .commandId = 70,
         .firstStep = 279,
         .prompt = "Select object to extend or [Fence/Edge/eRase/Undo] (Shift to Trim - Ctrl for Extended Edge): ",
         .selecting = 1,
         .before = P::HideGrips,
         .selectionFirst = "Select boundary edges: ",
         .selectionPromptWhole = true});
    add({.keyword = "BREAK_P",
         .commandId = 71,
         .firstStep = 285,
         .prompt = "Specify break point: ",
         .before = P::BreakPoint});
    add({.keyword = "BREAK",
         .commandId = 72,
         .firstStep = 287,
         .prompt = "Select object to break: ",
         .selecting = 1,
         .before = P::Unselect});
    add({.keyword = "CHAMFER",
         .commandId = 73,
         .firstStep = 290,
         .prompt = "Select first line or [Undo/Polyline/Distance/Angle/Trim/mEthod/Multiple]: ",
         .selecting = 1,
         .before = P::Unselect,
         .selectionFilter = 0x21});
    add({.keyword = "FILLET",
         .commandId = 74,
         .firstStep = 299,
         .prompt = "Select first line or [Undo/Polyline/Radius/Trim/Multiple]: ",
         .selecting = 1,
         .before = P::Unselect});
    add({.keyword = "ALIGN",
         .commandId = 78,
         .firstStep = 311,
         .prompt = kAlign,
         .before = P::HideGrips,
         .selectionFirst = "Select objects to align: ",
         .selectionPromptWhole = true});
    add({.keyword = "COPY_ALIGN",
         .commandId = 79,
         .firstStep = 311,
         .prompt = kAlign,
         .before = P::HideGrips,
         .selectionFirst = "Select objects to copy-align: ",
         .selectionPromptWhole = true,
         .checkLayersFirst = true});
    add({.keyword = "ID", .commandId = 81, .firstStep = 318, .prompt = "Specify point"});
    add({.keyword = "DIST", .commandId = 82, .firstStep = 319, .prompt = "Specify first point: "});
    add({.keyword = "AREA",
         .commandId = 83,
         .firstStep = 321,
         .prompt = "Specify first vertex or [Object/Add/Subtract]: ",
         .before = P::ClearPoints});
    add({.keyword = "MOVE_UCS_ORIGIN", .commandId = 93, .firstStep = 351, .prompt = "Specify new origin point: "});
    add({.keyword = "NUSCALE",
         .commandId = 100,
         .firstStep = 378,
         .prompt = "Specify base point: ",
         .reset = true,
         .before = P::HideGrips,
         .selectionFirst = "scaling"});
    for (const char* kw : {"SHEAR_Y", "SHEAR_Y_A"})
        add({.keyword = kw,
             .commandId = 101,
             .firstStep = 381,
             .prompt = "Specify a point for vertical reference line: ",
             .reset = true,
             .before = P::Shear,
             .selectionFirst = "scaling"});
    for (const char* kw : {"SHEAR_X", "SHEAR_X_A"})
        add({.keyword = kw,
             .commandId = 102,
             .firstStep = 383,
             .prompt = "Specify a point for horizontal reference line: ",
             .reset = true,
             .before = P::Shear,
             .selectionFirst = "scaling"});
    for (const char* kw : {"SHEAR", "SHEAR_A"})
        add({.keyword = kw,
             .commandId = 103,
             .firstStep = 385,
             .prompt = "Specify first point for reference line (perpendicular to shear axis): ",
             .reset = true,
             .before = P::Shear,
             .selectionFirst = "scaling"});
    add({.keyword = "LIMITS",
         .commandId = 109,
         .firstStep = 412,
         .prompt = "Specify left-buttom vertex <%.2lf,%.2lf> or [ON/OFF] <%s>: ",
         .promptValue = V::Limits});
    add({.keyword = "MOVE_START_POINT",
         .commandId = 117,
         .firstStep = 429,
         .prompt = "Specify a new starting point on a curve clicking it : ",
         .before = P::SelectionStateBack});
    add({.keyword = "INVERT_ROT",
         .commandId = 118,
         .firstStep = 430,
         .prompt = "Click a curve to invert its sense of rotation....",
         .selecting = 1,
         .before = P::Unselect});
    add({.keyword = "TO_SEGMENTS",
         .commandId = 129,
         .firstStep = 439,
         .prompt = "Specify tolerance <%.8f>: ",
         .reset = true,
         .promptValue = V::SegmentTolerance,
         .selectionFirst = kSegments,
         .selectionPromptWhole = true,
         .needsPolyline = true});
    add({.keyword = "TO_N_SEGMENTS",
         .commandId = 130,
         .firstStep = 440,
         .prompt = "Specify the number of segments <%i>: ",
         .reset = true,
         .promptValue = V::SegmentCount,
         .selectionFirst = kSegments,
         .selectionPromptWhole = true,
         .needsPolyline = true});

    // Region commands that select at step 0 and go on when Enter ends the selection.
    add({.keyword = "REGION",
         .commandId = 55,
         .prompt = "Select the objects defining the outer boundary of the Region or [Tolerance] <%.6lf>: ",
         .selecting = 1,
         .before = P::Unselect,
         .promptValue = V::RegionTolerance,
         .resumeStep = 213});
    add({.keyword = "UNION",
         .prompt = "Select Regions for Union, then press 'Enter': ",
         .selecting = 1,
         .before = P::Unselect,
         .resumeStep = 226,
         .selectionFilter = 0x800});
    add({.keyword = "SUBTRACT",
         .prompt = "Select regions to subtract from, then press 'Enter' : ",
         .selecting = 1,
         .before = P::Unselect,
         .resumeStep = 227,
         .selectionFilter = 0x800});
    add({.keyword = "INTERSECT",
         .prompt = "Select 2 Regions to intersecate, then press 'Enter': ",
         .selecting = 1,
         .before = P::Unselect,
         .resumeStep = 229,
         .selectionFilter = 0x800});
    add({.keyword = "INTERSECT_1MUL",
         .prompt = "Select first Region to intersecate, then press 'Enter': ",
         .selecting = 1,
         .before = P::Unselect,
         .resumeStep = 230,
         .selectionFilter = 0x800});
    add({.keyword = "REGION_BY_IP_TOPO",
         .commandId = 55,
         .firstStep = 219,
         .prompt = "Pick a point inside the region or [Tolerance/Island] <%.6lf>: ",
         .selecting = 1,
         .promptValue = V::RegionTolerance});
    add({.keyword = "REGION_BY_IP",
         .commandId = 55,
         .firstStep = 324,
         .prompt = "Pick a point inside the region or [Tolerance/add Islands/Undo] <%.6lf>: ",
         .selecting = 1,
         .promptValue = V::RegionTolerance});
    return t;
}

}  // namespace

const std::vector<KeywordStarter>& KeywordStarters()
{
    static const std::vector<KeywordStarter> table = BuildStarters();
    return table;
}

const KeywordStarter* FindKeywordStarter(const std::string& keyword)
{
    static const std::unordered_map<std::string, const KeywordStarter*> index = [] {
        std::unordered_map<std::string, const KeywordStarter*> m;
        for (const KeywordStarter& row : KeywordStarters())
            m.emplace(row.keyword, &row);  // the first row of a keyword wins
        return m;
    }();
    auto it = index.find(keyword);
    return it == index.end() ? nullptr : it->second;
}

int StarterPromptId(const KeywordStarter& row)
{
    return kStarterPromptIdBase + static_cast<int>(&row - KeywordStarters().data());
}

const char* StarterPromptText(int id)
{
    const std::vector<KeywordStarter>& rows = KeywordStarters();
    const int index = id - kStarterPromptIdBase;
    return index >= 0 && index < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(index)].prompt : nullptr;
}

const std::vector<LaterKeyword>& LaterKeywords()
{
    static const std::vector<LaterKeyword> table = {
        {"ARC_CON"},
        {"CUTCLIP", true},
        {"COPYCLIP"},
        {"PASTECLIP"},
        {"PASTEORIG", true},
        {"ERASE", true, "remove"},
        {"EXPLODE", false, "Select objects to explode: ", true},
        {"FULLBREAK", true, "breaking"},
        {"PROPERTY"},
        {"DEL_VERTEX"},
        {"ADD_VERTEX"},
        {"ARRAY"},
        {"POLAR_ARRAY"},
        {"BLOCK"},
        {"BLOCKS"},
        {"INSERT"},
        {"INSERT_PART"},
        {"LAYOUTS"},
        {"NEW_LAYOUT"},
        {"LAYOUT"},
        {"OPTIONS"},
        {"CSTYLE"},
        {"PURGE"},
        {"TO_SPLINE", false,
         "Select Polylines to convert to Splines, then press 'Enter' or 'Esc' to cancel the action....", true},
        {"MATH_PLINE_C"},
        {"MATH_PLINE_CP"},
        {"MATH_PLINE_P"},
        {"MATH_PLINE_PP"},
        {"CLEANSCREENON"},
        {"CLEANSCREENOFF"},
        {"COLOR"},
        {"LAYER"},
        {"LINETYPE"},
        {"STYLE"},
        {"LWEIGHT"},
        {"LWEIGHT_T"},
        {"SNAPS"},
        {"AI_MOLC"},
        {"REGEN_TEXT"},
        {"TEXTM", true},
        {"TEXT"},
        {"TEXTC"},
        {"REGION_AI"},
        {"REGION_AI_BY_IP_TOPO"},
        {"REGION_AI_BY_IP"},
        {"REGION_DI"},
        {"REGION_DIP"},
        {"REGION_SPLIT"},
        {"REGION_ADD_LH"},
        {"F_REGION"},
        {"F_REGION_AI"},
        {"F_UNION"},
        {"F_SUBTRACT"},
        {"F_INTERSECT"},
    };
    return table;
}

std::string SelectionFirstPrompt(const char* wordOrPrompt, bool whole)
{
    if (whole)
        return wordOrPrompt;
    return FormatText("Select objects for %s, then press 'Enter' or 'Esc' to cancel the action....",
                      {MessageArg{std::string(wordOrPrompt)}});
}
