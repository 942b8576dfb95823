// The DXF drawing database: one whole DXF drawing in memory. Four symbol
// tables (layers, line types, text styles, dimension styles), a block table
// whose blocks each own an entity list, and the entity list of the model
// space. One counter numbers every table entry, block and entity; the first
// handle issued is 16 and 0 means "none" everywhere.
//
// Tables and lists grow as a drawing needs: nothing is moved or dropped for
// want of room. Names are compared without regard to case; strings are kept
// to 511 bytes (texts to 2047, dimension texts to 1023).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <string_view>
#include <variant>
#include <vector>

using DxfHandle = int32_t;

// Table kinds; a file stores none of these numbers, but callers combine them.
enum class DxfTableKind : int32_t { All = 0, DimStyle = 4, Layer = 8, LineType = 16, TextStyle = 32 };

// Find flags of the table, block and entity walks.
constexpr uint32_t DXF_FIND_FIRST = 1;
constexpr uint32_t DXF_FIND_LAST = 2;
constexpr uint32_t DXF_FIND_NEXT = 4;
constexpr uint32_t DXF_FIND_PREVIOUS = 8;
constexpr uint32_t DXF_FIND_BY_NAME = 0x200;
constexpr uint32_t DXF_FIND_BY_HANDLE = 0x400;

constexpr std::size_t DXF_MAX_DASHES = 30;
// Bytes kept of a name or other string, of a text, of a dimension text.
constexpr std::size_t DXF_STRING_WIDTH = 512;
constexpr std::size_t DXF_TEXT_WIDTH = 2048;
constexpr std::size_t DXF_DIM_TEXT_WIDTH = 1024;
// Tolerance of the reader's and writer's comparisons of coordinates.
constexpr double DXF_TOLERANCE = 1e-7;

// Copies at most capacity - 1 bytes (never splitting a UTF-8 character).
std::string DxfCopyText(std::string_view source, std::size_t capacity = DXF_STRING_WIDTH);
// Names of layers, line types, styles and blocks match without regard to case.
bool DxfSameName(std::string_view a, std::string_view b);

struct DxfPoint3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

struct DxfLayerRecord {
    DxfHandle handle = 0;
    std::string name;
    uint8_t flags = 0;  // bit 1 frozen
    int16_t color = 7;
    DxfHandle line_type = 0;
    int32_t line_weight = 0;
    int32_t on = 1;
};

struct DxfLineTypeRecord {
    DxfHandle handle = 0;
    std::string name;
    uint8_t flags = 0;
    std::string description;
    int16_t dash_count = 0;
    std::vector<double> dashes;  // at most 30
    double pattern_length = 0.0;
};

struct DxfTextStyleRecord {
    DxfHandle handle = 0;
    std::string name;
    uint8_t flags = 0;
    uint8_t generation = 0;
    std::string font;
    double oblique = 0.0;
    double height = 0.0;
    double width_factor = 0.0;
    double last_height = 0.0;
};

// Order of the fifteen real and twenty-six integer dimension variables.
constexpr std::array<int32_t, 15> DXF_DIM_REAL_CODES = {40, 41,  42,  43,  44,  45,  46, 47,
                                                        48, 140, 141, 143, 146, 147, 148};
constexpr std::array<int32_t, 26> DXF_DIM_INT_CODES = {71,  73,  75,  76,  77,  170, 171, 172, 175, 177, 178, 179, 271,
                                                       272, 273, 274, 275, 277, 278, 280, 281, 282, 283, 288, 371, 372};
// DIMPOST, DIMAPOST, DIMBLK, DIMBLK1, DIMBLK2.
constexpr std::array<int32_t, 5> DXF_DIM_STRING_CODES = {3, 4, 5, 6, 7};
// Index of a dimension variable's group code in its array, or -1.
int DxfDimRealIndex(int32_t code);
int DxfDimIntIndex(int32_t code);
int DxfDimStringIndex(int32_t code);

struct DxfDimVariables {
    int16_t dimclrd = 0;
    std::array<std::string, 5> strings;
    std::array<double, 15> reals{};
    std::array<int32_t, 26> ints{};
};

struct DxfDimStyleRecord {
    DxfHandle handle = 0;
    std::string name;
    int32_t flags = 0;
    DxfHandle text_style = 0;
    DxfDimVariables vars;
};

enum class DxfEntityKind : int16_t {
    Line = 1,
    Point = 2,
    Circle = 3,
    Ellipse = 5,
    Spline = 6,
    Text = 7,
    Arc = 8,
    Solid = 11,
    Insert = 14,
    Polyline = 19,
    Dimension = 23,
    MText = 28,
    Leader = 29,
    Hatch = 30,
};

struct DxfEntityHeader {
    DxfEntityKind kind = DxfEntityKind::Line;
    DxfHandle handle = 0;
    DxfHandle layer = 0;
    DxfHandle line_type = 0;  // 0: by layer
    int32_t skip = 0;
    int16_t color = 256;  // 256 by layer, 0 by block
    double thickness = 0.0;
    double line_type_scale = 1.0;
    DxfPoint3 extrusion{0.0, 0.0, 1.0};
    int16_t line_weight = -1;
    int32_t in_block = 0;
    double width = 0.0;
    int32_t paper_space = 0;
};

struct DxfLineData {
    DxfPoint3 start, end;
};
struct DxfPointData {
    DxfPoint3 point;
};
struct DxfCircleData {
    DxfPoint3 centre;
    double radius = 0.0;
};
struct DxfEllipseData {
    DxfPoint3 centre, major_axis;
    double ratio = 1.0, start = 0.0, end = 0.0;
};
struct DxfArcData {
    DxfPoint3 centre;
    double radius = 0.0, start_angle = 0.0, end_angle = 0.0;  // degrees
};
struct DxfSolidData {
    std::array<DxfPoint3, 4> corners;
};
struct DxfInsertData {
    DxfPoint3 point;
    double x_scale = 1.0, y_scale = 1.0, z_scale = 1.0, rotation = 0.0;
    DxfHandle block = -1;  // -1: no block of that name
    std::string block_name;
};
struct DxfVertex {
    double x = 0.0, y = 0.0, z = 0.0, bulge = 0.0;
};
struct DxfPolylineData {
    std::vector<DxfVertex> vertices;
    int16_t flags = 0;
    double elevation = 0.0;
};
struct DxfLeaderData {
    std::vector<DxfVertex> points;
    int16_t flags = 0;
    double value = 0.0;  // the last 1040 of the entity
    int32_t path_type = 0;
};
struct DxfTextData {
    DxfPoint3 point;
    double height = 0.0, rotation = 0.0, width_factor = 0.0;
    uint16_t justification = 0;  // low byte horizontal, high byte vertical
    DxfPoint3 second;            // MTEXT: the X-axis direction
    DxfHandle style = 0;
    std::string style_name;  // as read, until resolved
    std::string text;
};
struct DxfSplineData {
    std::vector<DxfPoint3> control, fit;
    std::vector<double> knots, weights;
    int16_t flags = 0, degree = 0;
    double knot_tolerance = 1e-7, control_tolerance = 1e-7, fit_tolerance = 1e-7;
    DxfPoint3 start_tangent, end_tangent;
};
struct DxfDimensionData {
    DxfPoint3 text_middle, clone_insert, def1, def2, def3, arc_point;
    double rotation = 0.0, text_rotation = 0.0;
    DxfPoint3 definition;
    DxfHandle block = 0;
    std::string block_name;
    DxfHandle style = 0;
    std::string style_name;
    std::string text;
    int32_t type = 0;
    DxfDimVariables overrides;
    // One byte per override the entity carries: DIMCLRD, the five strings,
    // the fifteen reals, the twenty-six integers.
    std::array<uint8_t, 1 + 5 + 15 + 26> present{};
};

// One boundary loop of a hatch as a closed polyline: edge paths arrive with
// their lines and arcs as bulged vertices, ellipses and splines flattened.
struct DxfHatchLoop {
    std::vector<DxfVertex> vertices;
    int32_t flags = 0;  // 1 external, 16 outermost
};
// One family of a pattern as the file gives it: already scaled and turned
// by the hatch's pattern scale and angle.
struct DxfHatchPatternLine {
    double angle = 0.0;  // degrees
    DxfPoint3 base;
    DxfPoint3 offset;  // from one line to the next, drawing axes
    std::vector<double> dashes;
};
struct DxfHatchData {
    std::string pattern_name;
    int16_t solid = 0;
    int16_t style = 0;
    int16_t pattern_type = 1;
    int16_t doubled = 0;
    double pattern_angle = 0.0;  // degrees
    double pattern_scale = 1.0;
    std::vector<DxfHatchLoop> loops;
    std::vector<DxfHatchPatternLine> lines;
};

// A value held on the heap but copied whole (keeps the rare large record out
// of every entity's size).
template <class T>
class DxfBoxed {
public:
    DxfBoxed() : m_value(std::make_unique<T>()) {}
    DxfBoxed(T value) : m_value(std::make_unique<T>(std::move(value))) {}
    DxfBoxed(const DxfBoxed& other) : m_value(std::make_unique<T>(*other.m_value)) {}
    DxfBoxed(DxfBoxed&&) noexcept = default;
    DxfBoxed& operator=(const DxfBoxed& other)
    {
        m_value = std::make_unique<T>(*other.m_value);
        return *this;
    }
    DxfBoxed& operator=(DxfBoxed&&) noexcept = default;
    T& operator*() { return *m_value; }
    const T& operator*() const { return *m_value; }
    T* operator->() { return m_value.get(); }
    const T* operator->() const { return m_value.get(); }

private:
    std::unique_ptr<T> m_value;
};

using DxfEntityData = std::variant<DxfLineData, DxfPointData, DxfCircleData, DxfEllipseData, DxfArcData, DxfSolidData,
                                   DxfInsertData, DxfPolylineData, DxfLeaderData, DxfBoxed<DxfTextData>,
                                   DxfBoxed<DxfSplineData>, DxfBoxed<DxfDimensionData>, DxfBoxed<DxfHatchData>>;

// True when the data record is the one the kind stores (TEXT and MTEXT share one).
bool DxfDataFitsKind(DxfEntityKind kind, const DxfEntityData& data);

struct DxfEntity {
    DxfEntityHeader header;
    DxfEntityData data;
};

// Storage of long entity lists: blocks of a megabyte or more are mapped
// directly and asked for large pages, since a drawing of a hundred thousand
// entities otherwise spends most of its load in page faults.
void* DxfMapLarge(std::size_t bytes);
void DxfUnmapLarge(void* p, std::size_t bytes);
constexpr std::size_t DXF_LARGE_BLOCK = std::size_t{1} << 20;

template <class T>
struct DxfListAllocator {
    using value_type = T;
    DxfListAllocator() = default;
    template <class U>
    DxfListAllocator(const DxfListAllocator<U>&)
    {
    }
    T* allocate(std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < DXF_LARGE_BLOCK)
            return std::allocator<T>().allocate(n);
        return static_cast<T*>(DxfMapLarge(bytes));
    }
    void deallocate(T* p, std::size_t n)
    {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < DXF_LARGE_BLOCK)
            std::allocator<T>().deallocate(p, n);
        else
            DxfUnmapLarge(p, bytes);
    }
    template <class U>
    bool operator==(const DxfListAllocator<U>&) const
    {
        return true;
    }
};

struct DxfEntityList {
    std::vector<DxfEntity, DxfListAllocator<DxfEntity>> entities;
    std::size_t cursor = 0;  // next entity of a walk
};

struct DxfBlockRecord {
    DxfHandle handle = 0;
    std::string name;
    std::string second_name;
    uint8_t flags = 0;  // 1 anonymous
    DxfPoint3 base;
    DxfHandle layer = 0;
};

struct DxfBlock {
    DxfBlockRecord record;
    DxfEntityList entities;
};

// How the painter maps drawing coordinates to the device: device left +
// (X - origin X) x zoom x base scale across, device bottom - (Y - origin Y) x
// zoom x base scale down.
struct DxfViewRecord {
    int32_t live = 1;  // nothing is painted or converted when 0
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    double origin_x = 0.0, origin_y = 0.0;
    double world_right = 0.0, world_top = 0.0;  // derived
    double base_scale = 20.0;
    double zoom = 1.0;
    // Outside this drawing rectangle entities are culled and drawing is
    // clipped; unset it culls nothing.
    double clip_left = -1e300, clip_bottom = -1e300, clip_right = 1e300, clip_top = 1e300;
    int32_t dark = 0;
    double weight_divisor = 1.0;  // millimetres per drawing unit
    int32_t show_weights = 0;
    int32_t monochrome = 0;
    int32_t caller = 0;
};

// Why an entity of a file makes nothing in the drawing; counted so that an
// open can say what it passed over.
enum class DxfPassReason : int32_t {
    UnsupportedKind,  // an entity name the reader does not take
    LayerOff,
    LayerFrozen,
    EmptyBlock,  // an INSERT whose block has nothing readable
    BadNumber,   // a coordinate that is no number, not finite or out of range
};
constexpr std::size_t DXF_PASS_REASONS = 5;

struct DxfPassedOver {
    std::array<long long, DXF_PASS_REASONS> counts{};
    // Entity names of the unsupported kinds, with their counts.
    std::map<std::string, long long> kinds;

    void Add(DxfPassReason reason) { ++counts[static_cast<std::size_t>(reason)]; }
    long long Of(DxfPassReason reason) const { return counts[static_cast<std::size_t>(reason)]; }
    long long Total() const
    {
        long long n = 0;
        for (long long c : counts)
            n += c;
        return n;
    }
};

class DxfDatabase {
public:
    double line_type_scale = 1.0;  // $LTSCALE
    double arrow_size = 1.0;       // $DIMASZ

    std::vector<DxfLayerRecord> layers;
    std::vector<DxfLineTypeRecord> line_types;
    std::vector<DxfTextStyleRecord> text_styles;
    std::vector<DxfDimStyleRecord> dim_styles;
    // Index last visited by first/last/next/previous, per table.
    std::size_t layer_cursor = 0, line_type_cursor = 0, text_style_cursor = 0, dim_style_cursor = 0;

    DxfEntityList model_space;
    std::vector<DxfBlock> blocks;
    std::size_t block_cursor = 0;
    // Where the blocks are by name (folded to lower case) and by handle: a
    // file's inserts look their blocks up again and again. DxfAddBlock keeps
    // them in step with the first block_index_count blocks; while blocks
    // holds others, the lookups walk the table instead.
    std::unordered_map<std::string, std::size_t> block_index_by_name;
    std::unordered_map<DxfHandle, std::size_t> block_index_by_handle;
    std::size_t block_index_count = 0;

    DxfViewRecord view;

    DxfHandle handle_counter = 15;
    int32_t dim_block_counter = 0;  // last n of the anonymous "*Dn" blocks

    // What the reader and the conversion passed over.
    DxfPassedOver passed_over;

    DxfHandle NextHandle() const { return handle_counter + 1; }
};

// Table entries. Find: the entry's handle (record copied out) or 0. Add: the
// new handle or 0 when refused (duplicate name, a layer's line type or a
// dimension style's text style that does not exist).
using DxfTableRecord = std::variant<DxfLayerRecord, DxfLineTypeRecord, DxfTextStyleRecord, DxfDimStyleRecord>;
DxfHandle DxfFindTableEntry(DxfDatabase& db, DxfTableKind kind, uint32_t flags, DxfTableRecord& record);
DxfHandle DxfAddTableEntry(DxfDatabase& db, const DxfTableRecord& record);
// Convenience lookups by name (without case); null when none.
const DxfLayerRecord* DxfLayerByName(const DxfDatabase& db, std::string_view name);
const DxfLineTypeRecord* DxfLineTypeByName(const DxfDatabase& db, std::string_view name);
const DxfTextStyleRecord* DxfTextStyleByName(const DxfDatabase& db, std::string_view name);
const DxfDimStyleRecord* DxfDimStyleByName(const DxfDatabase& db, std::string_view name);
const DxfLayerRecord* DxfLayerByHandle(const DxfDatabase& db, DxfHandle handle);
const DxfLineTypeRecord* DxfLineTypeByHandle(const DxfDatabase& db, DxfHandle handle);
const DxfTextStyleRecord* DxfTextStyleByHandle(const DxfDatabase& db, DxfHandle handle);
const DxfDimStyleRecord* DxfDimStyleByHandle(const DxfDatabase& db, DxfHandle handle);

// Blocks: find moves the block cursor; add refuses a duplicate name.
DxfHandle DxfFindBlock(DxfDatabase& db, uint32_t flags, DxfBlockRecord& record);
DxfHandle DxfAddBlock(DxfDatabase& db, const DxfBlockRecord& record);
DxfBlock* DxfBlockByHandle(DxfDatabase& db, DxfHandle handle);
DxfBlock* DxfBlockByName(DxfDatabase& db, std::string_view name);
const DxfBlock* DxfBlockByHandle(const DxfDatabase& db, DxfHandle handle);

// Adds an entity to a block (0: the model space); the new handle, or 0 when
// the block does not exist or the data does not fit the kind. A dimension
// without a block whose style exists gets a new anonymous block "*Dn".
DxfHandle DxfAddEntity(DxfDatabase& db, DxfHandle block, const DxfEntityHeader& header, DxfEntityData data);
// Walks the entities of a block (empty name: model space): the entity read,
// or null (flags as for tables; previous always gives null).
const DxfEntity* DxfWalkEntities(DxfDatabase& db, std::string_view block_name, uint32_t flags, DxfHandle handle = 0);
