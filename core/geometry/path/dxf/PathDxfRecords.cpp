/*
 * Lays out each DXF entity as a block of bytes described by a per-type template, and reads and
 * writes its fields by group code. A scratch record starts as a copy of its type's default block;
 * path_dxf_entity_from_scratch then makes a heap record that either points at the shared defaults
 * and carries patches for the fields that differ, or owns a full block. Getters look at the
 * patches before the block, and setters first give the record a block of its own, because the
 * default block serves all shared records of that type. Strings sit in 8-byte handles that may own
 * heap memory, so handles are moved or cleared, not merely overwritten. Filters at the end test a
 * record and also prune its extended data.
 */
#include "core/geometry/path/dxf/PathDxfRecords.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "core/geometry/path/base/PathObj.h"

namespace {

// Short names for the template tables.
constexpr int32_t END = PATH_DXF_T_END;
constexpr int32_t LAYER = PATH_DXF_T_LAYER;
constexpr int32_t STYLE = PATH_DXF_T_STYLE;
constexpr int32_t SKIP0 = PATH_DXF_T_SKIP0;
constexpr int32_t SKIP1 = PATH_DXF_T_SKIP1;
constexpr int32_t SKIPM1 = PATH_DXF_T_SKIPM1;
constexpr int32_t ALWAYS = PATH_DXF_T_ALWAYS;
constexpr int32_t PAD = PATH_DXF_T_PAD;
constexpr int32_t RESERVED = PATH_DXF_T_RESERVED;
constexpr int32_t CHILDREN = PATH_DXF_T_CHILDREN;
constexpr int32_t REPEAT = PATH_DXF_T_REPEAT;
constexpr int32_t STRLIST = PATH_DXF_T_STRLIST;

// Every type begins with this prefix.
#define PATH_DXF_PREFIX LAYER, 8, 5, SKIP0, 6, 39, 62, 67, 210, 220, 230, ALWAYS

// A template is a walk in storage order: a code takes the width of its class, a marker takes its
// own slot or none. SKIP0, SKIP1 and SKIPM1 also set the default (0, 1, -1) of the codes after
// them, and ALWAYS goes back to 0. The prefix takes 64 bytes: three strings, 39, two ints and
// three reals. Code 10 is therefore at offset 64 here and 50 at 88, 96 bytes in all.
constexpr int32_t k_point[] = {PATH_DXF_PREFIX, 10, 20, 30, SKIP0, 50, END};
constexpr int32_t k_line[] = {PATH_DXF_PREFIX, 10, 20, 30, 11, 21, 31, END};
constexpr int32_t k_circle[] = {PATH_DXF_PREFIX, 10, 20, 30, 40, END};
constexpr int32_t k_arc[] = {PATH_DXF_PREFIX, 10, 20, 30, 40, 50, 51, END};
constexpr int32_t k_trace[] = {PATH_DXF_PREFIX, 10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, END};
constexpr int32_t k_3dface[] = {PATH_DXF_PREFIX, 10, 20, 30, 11, 21, 31, 12, 22, 32, 13, 23, 33, SKIP0, 70, END};
constexpr int32_t k_text[] = {PATH_DXF_PREFIX, 10, 20,    30, 40, 1,  SKIP0, 50,     SKIP1, 41, SKIP0, 51,
                              STYLE,           7,  SKIP0, 71, 72, 73, PAD,   ALWAYS, 11,    21, 31,    END};
constexpr int32_t k_shape[] = {PATH_DXF_PREFIX, 10, 20, 30, 40, 2, SKIP0, 50, SKIP1, 41, SKIP0, 51, END};
// Code 66 is an int at 64, so the string handle of code 2 begins at 68, not on an 8-byte boundary.
// This is why slots are read and written with memcpy and not through a cast pointer. The PAD after
// it brings code 10 to 80.
constexpr int32_t k_insert[] = {PATH_DXF_PREFIX, SKIP0, 66, ALWAYS,   2,        PAD, 10,    20, 30,
                                SKIP1,           41,    42, 43,       SKIP0,    50,  SKIP1, 70, 71,
                                SKIP0,           44,    45, RESERVED, CHILDREN, END};
constexpr int32_t k_attdef[] = {PATH_DXF_PREFIX, 10, 20,    30, 40, 1,  3,  2,   70, SKIP0, 73, 50, SKIP1, 41,
                                SKIP0,           51, STYLE, 7,  71, 72, 74, PAD, 11, 21,    31, END};
constexpr int32_t k_attrib[] = {PATH_DXF_PREFIX, 10, 20,    30, 40, 1,  2,  70,  SKIP0, 73, 50, SKIP1, 41,
                                SKIP0,           51, STYLE, 7,  71, 72, 74, PAD, 11,    21, 31, END};
// 70 ends at 116 and the PAD moves 71 to 120; the four ints then end at 136, so the real of code
// 50 is aligned. Adding or removing an int here shifts the offsets of all later fields and may
// need another PAD.
constexpr int32_t k_vertex[] = {
    PATH_DXF_PREFIX, 10, 20, 30, SKIPM1, 40, 41, SKIP0, 42, 70, PAD, 71, 72, 73, 74, 50, END};
constexpr int32_t k_polyline[] = {PATH_DXF_PREFIX, SKIP0, 66, PAD,   ALWAYS, 10, 20, 30, 70, PAD,
                                  SKIPM1,          40,    41, SKIP0, 71,     72, 73, 74, 75, RESERVED,
                                  CHILDREN,        END};
constexpr int32_t k_dimension[] = {PATH_DXF_PREFIX,
                                   2,
                                   SKIP0,
                                   3,
                                   ALWAYS,
                                   10,
                                   20,
                                   30,
                                   11,
                                   21,
                                   31,
                                   12,
                                   22,
                                   32,
                                   SKIP0,
                                   70,
                                   1,
                                   PAD,
                                   13,
                                   23,
                                   33,
                                   14,
                                   24,
                                   34,
                                   15,
                                   25,
                                   35,
                                   16,
                                   26,
                                   36,
                                   40,
                                   50,
                                   51,
                                   52,
                                   53,
                                   END};
// The viewport's standard extended data of release 11 taken in as fields.
constexpr int32_t k_viewport[] = {REPEAT, 6,    1002, 1010, 1020, 1030, 1040,    1070, PATH_DXF_PREFIX,
                                  10,     20,   30,   40,   41,   69,   68,      1001, 1000,
                                  1002,   1070, PAD,  1010, 1020, 1030, 1010,    1020, 1030,
                                  1040,   1040, 1040, 1040, 1040, 1040, 1040,    1070, 1070,
                                  1070,   1070, 1070, 1070, 1070, 1070, 1040,    1040, 1040,
                                  1040,   1040, 1040, 1040, 1070, 1002, STRLIST, 1003, ALWAYS,
                                  1002,   1002, END};

#undef PATH_DXF_PREFIX

// The class decides both the storage width and how a value is copied. Examples: 8 and 1001 are
// strings, 39, 210 and 1040 reals, 62 and 1070 ints. A code outside the ranges, such as 100, has
// no class and no room in a block.
constexpr PathDxfClass code_class(int32_t code)
{
    if (code == 1 || code == 1004)
        return PATH_DXF_CLASS_STRING;
    if ((code >= 0 && code <= 9) || (code >= 999 && code <= 1009))
        return PATH_DXF_CLASS_STRING;
    if ((code >= 10 && code <= 59) || (code >= 210 && code <= 239) || (code >= 1010 && code <= 1059))
        return PATH_DXF_CLASS_REAL;
    if ((code >= 60 && code <= 79) || (code >= 1060 && code <= 1079))
        return PATH_DXF_CLASS_INT;
    return PATH_DXF_CLASS_NONE;
}

// The limit counts the terminating NUL, so a string keeps at most limit - 1 characters. Numeric
// codes give 0.
constexpr int32_t code_limit(int32_t code)
{
    if (code_class(code) != PATH_DXF_CLASS_STRING)
        return 0;
    return (code == 1 || code == 1004) ? PATH_DXF_LONG_STRING : PATH_DXF_SHORT_STRING;
}

constexpr int32_t code_width(int32_t code)
{
    switch (code_class(code)) {
    case PATH_DXF_CLASS_STRING: return PATH_DXF_STRING_SLOT;
    case PATH_DXF_CLASS_REAL: return 8;
    case PATH_DXF_CLASS_INT: return 4;
    default: return 0;
    }
}

// Steps over a leading REPEAT group: the marker, its count, and that many codes. k_viewport starts
// with REPEAT, 6 and six codes, so its fields begin at entry 2 + 6 = 8, the LAYER of the prefix.
// Each walk over the entries must start here, or the repeat codes would be counted as fields.
constexpr const int32_t* skip_repeat(const int32_t* e)
{
    return e[0] == REPEAT ? e + 2 + e[1] : e;
}

// Width of one template entry at the walk (a marker's own slot, or a code's).
constexpr int32_t entry_width(int32_t e, bool list_mode)
{
    switch (e) {
    case PAD:
    case CHILDREN:
    case STRLIST: return 4;
    case RESERVED: return 8;
    default:
        if (e < 0 || list_mode)
            return 0;
        return code_width(e);
    }
}

// Must add up widths exactly as for_each_field does, since the sizes allocated come from here and
// the offsets from there. Codes after STRLIST take no room until another marker ends the list: in
// k_viewport 1003 adds nothing, while the two 1002 after ALWAYS add 8 each.
constexpr int32_t block_size(const int32_t* entries)
{
    int32_t size = 0;
    bool list_mode = false;
    for (const int32_t* e = skip_repeat(entries); *e != END; ++e) {
        if (*e < 0) {
            size += entry_width(*e, false);
            list_mode = *e == STRLIST;
        } else {
            size += entry_width(*e, list_mode);
        }
    }
    return size;
}

// For k_viewport the sum is 64 for the prefix, 288 up to and including the STRLIST slot, and 16
// for the last two strings: 368 bytes. A longer template has to raise PATH_DXF_MAX_DATA with it,
// because the patch arrays of path_dxf_entity_from_scratch are sized from that constant.
static_assert(block_size(k_viewport) == PATH_DXF_MAX_DATA, "VIEWPORT is the largest block");
static_assert(block_size(k_dimension) <= PATH_DXF_MAX_DATA && block_size(k_insert) <= PATH_DXF_MAX_DATA &&
                  block_size(k_polyline) <= PATH_DXF_MAX_DATA && block_size(k_attdef) <= PATH_DXF_MAX_DATA,
              "every block fits the largest");

// Walks the stored fields of a template (codes outside string lists) with their
// offsets in the data block; fn(code, offset) returns false to stop the walk.
template <typename Fn>
void for_each_field(const PathDxfTemplate* tpl, Fn fn)
{
    int32_t offset = 0;
    bool list_mode = false;
    for (const int32_t* e = skip_repeat(tpl->entries); *e != END; ++e) {
        if (*e < 0) {
            offset += entry_width(*e, false);
            list_mode = *e == STRLIST;
            continue;
        }
        // Codes of a string list have no slot, so they are neither reported nor counted in the
        // offset.
        if (list_mode)
            continue;
        if (!fn(*e, offset))
            return;
        offset += code_width(*e);
    }
}

// The position in this table is the bit number of the type: "LINE" at index 2 is type 4.
// k_templates uses the same index, so the two tables must keep the same order and length.
const char* const k_names[17] = {"POINT",  "VERTEX",   "LINE",   "CIRCLE",    "ARC",     "TRACE",
                                 "SOLID",  "POLYLINE", "3DLINE", "3DFACE",    "TEXT",    "SHAPE",
                                 "INSERT", "ATTDEF",   "ATTRIB", "DIMENSION", "VIEWPORT"};

// SOLID shares the entries of TRACE, and 3DLINE those of LINE; a change to k_trace or k_line
// alters both types.
const PathDxfTemplate k_templates[17] = {
    {PATH_DXF_POINT, k_point, block_size(k_point)},
    {PATH_DXF_VERTEX, k_vertex, block_size(k_vertex)},
    {PATH_DXF_LINE, k_line, block_size(k_line)},
    {PATH_DXF_CIRCLE, k_circle, block_size(k_circle)},
    {PATH_DXF_ARC, k_arc, block_size(k_arc)},
    {PATH_DXF_TRACE, k_trace, block_size(k_trace)},
    {PATH_DXF_SOLID, k_trace, block_size(k_trace)},
    {PATH_DXF_POLYLINE, k_polyline, block_size(k_polyline)},
    {PATH_DXF_3DLINE, k_line, block_size(k_line)},
    {PATH_DXF_3DFACE, k_3dface, block_size(k_3dface)},
    {PATH_DXF_TEXT, k_text, block_size(k_text)},
    {PATH_DXF_SHAPE, k_shape, block_size(k_shape)},
    {PATH_DXF_INSERT, k_insert, block_size(k_insert)},
    {PATH_DXF_ATTDEF, k_attdef, block_size(k_attdef)},
    {PATH_DXF_ATTRIB, k_attrib, block_size(k_attrib)},
    {PATH_DXF_DIMENSION, k_dimension, block_size(k_dimension)},
    {PATH_DXF_VIEWPORT, k_viewport, block_size(k_viewport)},
};

// Accepts a single type bit only. Type 4 gives 2; a mask such as 6, zero, or a bit above 16 gives
// -1, which callers must test before indexing the tables.
int32_t type_index(uint32_t type)
{
    if (type == 0 || (type & (type - 1)) != 0)
        return -1;
    for (int32_t i = 0; i < 17; ++i)
        if (type == (1u << i))
            return i;
    return -1;
}

// Current default of the filling walk.
enum class Default { Zero, One, MinusOne };

// Expects a zeroed block, because pads are stepped over and not written. It writes handles as raw
// zero bytes without releasing them, so it must not run on a block that already holds strings.
void fill_defaults(uint8_t* data, const PathDxfTemplate* tpl)
{
    Default current = Default::Zero;
    bool minus_seen = false;
    bool list_mode = false;
    int32_t offset = 0;
    for (const int32_t* e = skip_repeat(tpl->entries); *e != END; ++e) {
        const int32_t entry = *e;
        if (entry < 0) {
            switch (entry) {
            case SKIP0:
            case ALWAYS: current = Default::Zero; break;
            case SKIP1: current = minus_seen ? Default::MinusOne : Default::One; break;
            case SKIPM1:
                current = Default::MinusOne;
                minus_seen = true;
                break;
            case PAD: offset += 4; break;
            case RESERVED:
                // The reserved 8 bytes are filled with 0xff, unlike the child and string-list
                // slots, which start at zero.
                std::memset(data + offset, 0xff, 8);
                offset += 8;
                list_mode = false;
                break;
            case CHILDREN:
                std::memset(data + offset, 0, 4);
                offset += 4;
                list_mode = false;
                break;
            case STRLIST:
                std::memset(data + offset, 0, 4);
                offset += 4;
                list_mode = true;
                break;
            default:  // default-layer, default-style: unchanged
                break;
            }
            continue;
        }
        if (list_mode)
            continue;
        uint8_t* slot = data + offset;
        switch (code_class(entry)) {
        case PATH_DXF_CLASS_STRING: std::memset(slot, 0, static_cast<std::size_t>(code_width(entry))); break;
        case PATH_DXF_CLASS_REAL: {
            const double v = current == Default::Zero ? 0.0 : (current == Default::One ? 1.0 : -1.0);
            std::memcpy(slot, &v, sizeof v);
            break;
        }
        case PATH_DXF_CLASS_INT: {
            int32_t v = current == Default::Zero ? 0 : (current == Default::One ? 1 : -1);
            // Zero is a value code 62 could really hold, so a new block marks the colour as unset
            // instead. read_defaults later replaces this with 256 in the blocks for records read
            // from files.
            if (entry == 62 && current == Default::Zero)
                v = PATH_DXF_COLOUR_UNSET;
            std::memcpy(slot, &v, sizeof v);
            break;
        }
        default: break;
        }
        offset += code_width(entry);
    }
}

void free_heap_string(char* s)
{
    path_mem_free(s);
}

void free_xdata(PathDxfXData* item)
{
    if (!item)
        return;
    path_list_free(item->strings, free_heap_string);
    path_mem_free(item->data);
    path_mem_free(item);
}

// String handle: all zero is empty; a first byte of 1 marks up to 6 characters
// kept in the handle itself (bytes 1 to 7, NUL-terminated); anything else is
// a pointer to a heap copy, whose lowest byte is even (heap blocks are aligned).
static_assert(std::endian::native == std::endian::little, "string handles test the pointer's low byte");
constexpr uint8_t k_inline_tag = 1;
constexpr std::size_t k_inline_chars = PATH_DXF_STRING_SLOT - 2;

// The style every text record without one gets: one copy for all of them.
alignas(8) constexpr char k_standard[] = "STANDARD";

// The handle can lie at an offset that is not a multiple of 8, so the pointer is copied out byte
// by byte. Call it only after ruling out the inline tag, otherwise text bytes would be taken for
// an address.
char* slot_pointer(const uint8_t* slot)
{
    char* p;
    std::memcpy(&p, slot, sizeof p);
    return p;
}

// Frees the string slots of an own data block.
void free_string_slots(uint8_t* data, const PathDxfTemplate* tpl)
{
    for_each_field(tpl, [data](int32_t code, int32_t offset) {
        if (code_class(code) == PATH_DXF_CLASS_STRING)
            path_dxf_slot_clear_string(data + offset);
        return true;
    });
}

// Default blocks of records read from files, one per type: colour 256 and, for
// the text types, the shared "STANDARD" style. Never freed, never written.
const uint8_t* read_defaults(int32_t index)
{
    static uint8_t* blocks[17] = {};
    static std::once_flag once;
    std::call_once(once, [] {
        for (int32_t i = 0; i < 17; ++i) {
            const PathDxfTemplate* tpl = &k_templates[i];
            auto* data = static_cast<uint8_t*>(path_mem_alloc(static_cast<std::size_t>(tpl->size)));
            if (!data)
                continue;
            std::memset(data, 0, static_cast<std::size_t>(tpl->size));
            fill_defaults(data, tpl);
            const int32_t colour = PATH_DXF_COLOUR_BYLAYER;
            path_dxf_field_set(data, tpl, 62, 0, &colour);
            if (tpl->type == PATH_DXF_POLYLINE) {
                // A POLYLINE gets 66 = 1 by default, as path_dxf_entity_new also does, so a read
                // record holding 1 needs no patch for it.
                const int32_t follow = 1;
                path_dxf_field_set(data, tpl, 66, 0, &follow);
            }
            if (tpl->type == PATH_DXF_TEXT || tpl->type == PATH_DXF_ATTDEF || tpl->type == PATH_DXF_ATTRIB)
                path_dxf_field_set(data, tpl, 7, 0, k_standard);
            blocks[i] = data;
        }
    });
    return blocks[index];
}

}  // namespace

// The result points into the slot itself for inline text, or at the heap or shared copy otherwise.
// It is valid only until the slot is set, cleared or freed. An empty handle gives "", not null.
const char* path_dxf_slot_string(const uint8_t* slot)
{
    if (!slot)
        return "";
    if (slot[0] == k_inline_tag)
        return reinterpret_cast<const char*>(slot + 1);
    const char* p = slot_pointer(slot);
    return p ? p : "";
}

void path_dxf_slot_clear_string(uint8_t* slot)
{
    if (!slot)
        return;
    if (slot[0] != k_inline_tag) {
        char* p = slot_pointer(slot);
        // Many slots can point at the one static "STANDARD", so it must not go to path_mem_free.
        // Zeroing the slot afterwards makes a second clear harmless.
        if (p != k_standard)
            path_mem_free(p);
    }
    std::memset(slot, 0, PATH_DXF_STRING_SLOT);
}

// Stores a copy cut to limit - 1 characters; cutting is not reported as a failure. "LAYER1" with 6
// characters stays inline, "OUTLINE" with 7 goes to the heap, and "STANDARD" becomes a pointer to
// the shared text. A null text or a limit of 0 empties the slot.
bool path_dxf_slot_set_string(uint8_t* slot, const char* text, int32_t limit)
{
    if (!slot)
        return false;
    std::size_t n = 0;
    if (text && limit > 0)
        while (n + 1 < static_cast<std::size_t>(limit) && text[n] != '\0')
            ++n;
    // The new handle is made before the old one is released: the text may be
    // the slot's own.
    uint8_t handle[PATH_DXF_STRING_SLOT] = {};
    bool ok = true;
    // The tag takes byte 0 and the text bytes 1 to 6 at most, so byte 7 stays zero and terminates
    // the string.
    if (n > 0 && n <= k_inline_chars) {
        handle[0] = k_inline_tag;
        std::memcpy(handle + 1, text, n);
    } else if (n > 0) {
        // "STANDARD" is too long to be inline and is found by content, whoever passes it. The
        // array is aligned to 8, so the low byte of its address cannot be 1 and be mistaken for
        // the inline tag.
        const char* stored = k_standard;
        if (n != sizeof k_standard - 1 || std::memcmp(text, k_standard, n) != 0) {
            char* copy = static_cast<char*>(path_mem_alloc(n + 1));
            if (copy) {
                std::memcpy(copy, text, n);
                copy[n] = '\0';
            }
            // When the copy fails, the slot ends up empty: the old text is released below all the
            // same, and false is returned.
            ok = copy != nullptr;
            stored = copy;
        }
        std::memcpy(handle, &stored, sizeof stored);
    }
    path_dxf_slot_clear_string(slot);
    std::memcpy(slot, handle, sizeof handle);
    return ok;
}

PathDxfClass path_dxf_code_class(int32_t code)
{
    return code_class(code);
}

int32_t path_dxf_code_width(int32_t code)
{
    return code_width(code);
}

int32_t path_dxf_code_limit(int32_t code)
{
    return code_limit(code);
}

// The comparison is exact and case-sensitive: "LINE" gives 4, "line" gives 0. Zero means unknown
// and is refused by type_index.
uint32_t path_dxf_type_of_name(const char* name)
{
    if (!name)
        return 0;
    for (int32_t i = 0; i < 17; ++i)
        if (std::strcmp(name, k_names[i]) == 0)
            return 1u << i;
    return 0;
}

const char* path_dxf_name_of_type(uint32_t type)
{
    const int32_t i = type_index(type);
    return i < 0 ? nullptr : k_names[i];
}

const PathDxfTemplate* path_dxf_template(uint32_t type, int32_t release)
{
    (void)release;  // release 11 is the only one this system writes or reads
    const int32_t i = type_index(type);
    return i < 0 ? nullptr : &k_templates[i];
}

const int32_t* path_dxf_template_body(const PathDxfTemplate* tpl)
{
    return tpl ? skip_repeat(tpl->entries) : nullptr;
}

// Gives the bytes a caller walking path_dxf_template_body must step over for a marker. Codes give
// 0 here; their width comes from path_dxf_code_width, except inside a string list, where they take
// none.
int32_t path_dxf_marker_width(int32_t marker)
{
    return marker < 0 ? entry_width(marker, false) : 0;
}

// Fills the whole field: the text is cut to width - 1 characters and the rest is zeroed. "ABC"
// with width 5 gives three letters and two NULs. A null source gives an all-zero field.
void path_dxf_copy_string(char* dst, int32_t width, const char* src)
{
    if (!dst || width <= 0)
        return;
    std::size_t n = 0;
    if (src) {
        const std::size_t limit = static_cast<std::size_t>(width - 1);
        while (n < limit && src[n] != '\0')
            ++n;
        std::memcpy(dst, src, n);
    }
    std::memset(dst + n, 0, static_cast<std::size_t>(width) - n);
}

// The width counts the terminator, as in path_dxf_copy_string, and must be positive. A null source
// gives an empty string, so a null result means only that the allocation failed. The caller owns
// the copy.
char* path_dxf_strdup(const char* src, int32_t width)
{
    std::size_t n = 0;
    if (src)
        while (n + 1 < static_cast<std::size_t>(width) && src[n] != '\0')
            ++n;
    auto* s = static_cast<char*>(path_mem_alloc(n + 1));
    if (!s)
        return nullptr;
    if (n)
        std::memcpy(s, src, n);
    s[n] = '\0';
    return s;
}

namespace {

// Leaves `shared` and `data` unset; each caller must fill in both before the record is used or
// freed, since they decide who owns the block.
void init_header(PathDxfEntity* rec, uint32_t type, int32_t size)
{
    rec->type = type;
    rec->linetype_absent = 1;
    rec->colour_absent = 1;
    rec->patches = 0;
    rec->xdata = nullptr;
    rec->children = nullptr;
    rec->strings = nullptr;
    rec->size = size;
}

// The patches lie directly behind the record in the same allocation. Only a record made by
// path_dxf_entity_from_scratch has room for them, so the pointer may be followed only for indexes
// below `patches`.
PathDxfPatch* patches_of(PathDxfEntity* rec)
{
    return reinterpret_cast<PathDxfPatch*>(rec + 1);
}

const PathDxfPatch* patches_of(const PathDxfEntity* rec)
{
    return reinterpret_cast<const PathDxfPatch*>(rec + 1);
}

static_assert(sizeof(PathDxfEntity) % alignof(PathDxfPatch) == 0, "patches follow the record aligned");

// Releases the string handles of the record's own block or patches.
void release_strings(PathDxfEntity* rec)
{
    // A shared record must not have its block touched: the handles there belong to the defaults
    // used by other records, and only its patches are its own. Own and scratch blocks are cleared
    // slot by slot.
    const PathDxfTemplate* tpl = path_dxf_entity_template(rec);
    if (rec->shared == PATH_DXF_DATA_SHARED) {
        PathDxfPatch* p = patches_of(rec);
        for (int32_t i = 0; i < rec->patches; ++i)
            if (p[i].cls == PATH_DXF_CLASS_STRING)
                path_dxf_slot_clear_string(p[i].value);
        rec->patches = 0;
    } else if (tpl && rec->data) {
        free_string_slots(rec->data, tpl);
    }
}

}  // namespace

// Makes a record with its own block from the start, so it can be changed without a copy. Its
// colour field is unset, whereas a record from path_dxf_entity_new_read starts with 256.
PathDxfEntity* path_dxf_entity_new(uint32_t type, const PathDxfFile* file)
{
    (void)file;  // every context uses release 11
    const PathDxfTemplate* tpl = path_dxf_template(type, PATH_DXF_RELEASE);
    if (!tpl)
        return nullptr;
    auto* rec = static_cast<PathDxfEntity*>(path_mem_alloc(sizeof(PathDxfEntity)));
    if (!rec)
        return nullptr;
    auto* data = static_cast<uint8_t*>(path_mem_alloc(static_cast<std::size_t>(tpl->size)));
    if (!data) {
        path_mem_free(rec);
        return nullptr;
    }
    std::memset(data, 0, static_cast<std::size_t>(tpl->size));
    init_header(rec, type, tpl->size);
    rec->shared = PATH_DXF_DATA_OWN;
    rec->data = data;
    fill_defaults(data, tpl);
    if (type == PATH_DXF_POLYLINE)
        path_dxf_set_int(rec, 66, 1);
    return rec;
}

// Costs one small allocation, as the data is the shared default block. The first setter call on
// the record replaces it with a private copy.
PathDxfEntity* path_dxf_entity_new_read(uint32_t type)
{
    const int32_t i = type_index(type);
    if (i < 0)
        return nullptr;
    const uint8_t* defaults = read_defaults(i);
    if (!defaults)
        return nullptr;
    auto* rec = static_cast<PathDxfEntity*>(path_mem_alloc(sizeof(PathDxfEntity)));
    if (!rec)
        return nullptr;
    init_header(rec, type, k_templates[i].size);
    rec->shared = PATH_DXF_DATA_SHARED;
    rec->data = const_cast<uint8_t*>(defaults);  // read only while shared
    return rec;
}

// Must run before any write to the block. If the allocation fails the record is unchanged and
// still usable as a shared one. Own and scratch records return at once, so setters work on a
// scratch record too.
bool path_dxf_entity_own_data(PathDxfEntity* record)
{
    if (!record)
        return false;
    if (record->shared != PATH_DXF_DATA_SHARED)
        return true;
    auto* data = static_cast<uint8_t*>(path_mem_alloc(static_cast<std::size_t>(record->size)));
    if (!data)
        return false;
    // The shared block holds no heap strings, only inline ones and the shared
    // style, so the copy owns nothing but the patches' strings, which move.
    std::memcpy(data, record->data, static_cast<std::size_t>(record->size));
    // Values are laid over the copied defaults at their offsets. String handles move as raw bytes,
    // so `patches` has to drop to 0 afterwards; otherwise release_strings or a later lookup would
    // treat them as still held by the patches.
    const PathDxfPatch* p = patches_of(record);
    for (int32_t i = 0; i < record->patches; ++i)
        std::memcpy(data + p[i].offset, p[i].value, p[i].cls == PATH_DXF_CLASS_INT ? 4 : 8);
    // The patch entries stay behind in the record's allocation, unused.
    record->patches = 0;
    record->data = data;
    record->shared = PATH_DXF_DATA_OWN;
    return true;
}

// The offset must be the start of a field as the template walk gives it, since a patch is matched
// by equal offset. An offset inside a patched field would return the default bytes instead of the
// patch.
const uint8_t* path_dxf_entity_slot(const PathDxfEntity* record, int32_t offset)
{
    if (!record || !record->data || offset < 0 || offset >= record->size)
        return nullptr;
    if (record->shared == PATH_DXF_DATA_SHARED) {
        const PathDxfPatch* p = patches_of(record);
        for (int32_t i = 0; i < record->patches; ++i)
            if (p[i].offset == offset)
                return p[i].value;
    }
    return record->data + offset;
}

// The caller provides both the struct and the block, which needs the template's size, at most
// PATH_DXF_MAX_DATA bytes. Earlier contents are overwritten, not freed, so release or convert a
// used scratch before starting it again.
bool path_dxf_entity_scratch(PathDxfEntity* scratch, uint8_t* block, uint32_t type)
{
    const int32_t i = type_index(type);
    const uint8_t* defaults = i < 0 ? nullptr : read_defaults(i);
    if (!scratch || !block || !defaults)
        return false;
    init_header(scratch, type, k_templates[i].size);
    std::memcpy(block, defaults, static_cast<std::size_t>(k_templates[i].size));
    scratch->shared = PATH_DXF_DATA_SCRATCH;
    scratch->data = block;
    return true;
}

// Frees what the scratch holds but neither the struct nor its block, which belong to the caller.
// The lists are set to null and the string slots zeroed, so calling it twice frees nothing twice.
void path_dxf_entity_release_scratch(PathDxfEntity* scratch)
{
    if (!scratch)
        return;
    path_list_free(scratch->children, path_dxf_entity_free);
    path_list_free(scratch->strings, free_heap_string);
    path_list_free(scratch->xdata, free_xdata);
    scratch->children = scratch->strings = scratch->xdata = nullptr;
    release_strings(scratch);
}

// Takes over the contents of the scratch in every case: on success they move to the new record, on
// failure they are released and null is returned. The caller must not use list or string pointers
// kept from the scratch after a failure.
PathDxfEntity* path_dxf_entity_from_scratch(PathDxfEntity* scratch)
{
    const int32_t index = scratch ? type_index(scratch->type) : -1;
    const uint8_t* defaults = index < 0 ? nullptr : read_defaults(index);
    if (!defaults || scratch->shared != PATH_DXF_DATA_SCRATCH) {
        path_dxf_entity_release_scratch(scratch);
        return nullptr;
    }
    const PathDxfTemplate* tpl = &k_templates[index];

    // The fields that differ from the defaults; a string equal to its default
    // is released here.
    constexpr int32_t k_most = PATH_DXF_MAX_DATA / 4;
    // The narrowest field takes 4 bytes, so a block of 368 bytes cannot hold more than 92 fields
    // and these arrays cannot run full.
    int32_t offsets[k_most];
    PathDxfClass classes[k_most];
    int32_t n = 0;
    for_each_field(tpl, [&](int32_t code, int32_t offset) {
        const int32_t width = code_width(code);
        uint8_t* slot = scratch->data + offset;
        const PathDxfClass cls = code_class(code);
        bool differs;
        if (cls == PATH_DXF_CLASS_STRING) {
            // Strings are compared by text, because equal texts may sit in different heap copies.
            // An equal one is freed and replaced by the default handle, which owns nothing; the
            // block can then be copied or dropped without losing memory.
            differs = std::strcmp(path_dxf_slot_string(slot), path_dxf_slot_string(defaults + offset)) != 0;
            if (!differs) {
                path_dxf_slot_clear_string(slot);
                std::memcpy(slot, defaults + offset, PATH_DXF_STRING_SLOT);
            }
        } else {
            // Numbers are compared as bytes: -0.0 differs from a default of 0.0 and is kept as a
            // patch, so the exact value read survives.
            differs = std::memcmp(slot, defaults + offset, static_cast<std::size_t>(width)) != 0;
        }
        if (differs && n < k_most) {
            offsets[n] = offset;
            classes[n] = cls;
            ++n;
        }
        return true;
    });

    // Patches while they take less room than a block of the record's own.
    const bool patched = static_cast<std::size_t>(n) * sizeof(PathDxfPatch) < static_cast<std::size_t>(scratch->size);
    const std::size_t bytes =
        sizeof(PathDxfEntity) + (patched ? static_cast<std::size_t>(n) * sizeof(PathDxfPatch) : 0);
    auto* rec = static_cast<PathDxfEntity*>(path_mem_alloc(bytes));
    uint8_t* own = patched ? nullptr : static_cast<uint8_t*>(path_mem_alloc(static_cast<std::size_t>(scratch->size)));
    if (!rec || (!patched && !own)) {
        path_mem_free(rec);
        path_mem_free(own);
        path_dxf_entity_release_scratch(scratch);
        return nullptr;
    }
    *rec = *scratch;
    if (patched) {
        PathDxfPatch* p = patches_of(rec);
        for (int32_t i = 0; i < n; ++i) {
            p[i].offset = offsets[i];
            p[i].cls = classes[i];
            std::memset(p[i].value, 0, sizeof p[i].value);
            // An int fills only 4 of the value bytes, and the rest stay zero from the line above.
            // For strings this moves the handle, so the scratch must give it up below.
            std::memcpy(p[i].value, scratch->data + offsets[i], classes[i] == PATH_DXF_CLASS_INT ? 4 : 8);
        }
        rec->patches = n;
        rec->shared = PATH_DXF_DATA_SHARED;
        rec->data = const_cast<uint8_t*>(defaults);  // read only while shared
    } else {
        std::memcpy(own, scratch->data, static_cast<std::size_t>(scratch->size));
        rec->patches = 0;
        rec->shared = PATH_DXF_DATA_OWN;
        rec->data = own;
    }
    // Everything moved: the scratch holds nothing any more.
    scratch->children = scratch->strings = scratch->xdata = nullptr;
    // The handles now belong to the new record. Putting the defaults back keeps a later release of
    // the scratch from freeing them a second time.
    std::memcpy(scratch->data, defaults, static_cast<std::size_t>(scratch->size));
    return rec;
}

// Children are freed through this same function, so a whole sequence goes with its parent. Strings
// are released before the block, because their handles are read from it. Use it only on heap
// records; a scratch goes to path_dxf_entity_release_scratch.
void path_dxf_entity_free(PathDxfEntity* record)
{
    if (!record)
        return;
    path_list_free(record->children, path_dxf_entity_free);
    path_list_free(record->strings, free_heap_string);
    path_list_free(record->xdata, free_xdata);
    release_strings(record);
    if (record->shared == PATH_DXF_DATA_OWN)
        path_mem_free(record->data);
    path_mem_free(record);
}

const PathDxfTemplate* path_dxf_entity_template(const PathDxfEntity* record)
{
    return record ? path_dxf_template(record->type, PATH_DXF_RELEASE) : nullptr;
}

// Counts occurrences from 0 in template order. In the VIEWPORT block code 1010 occurs twice: n = 0
// gives offset 144, n = 1 gives 168, and n = 2 gives null. The search sees only the block passed
// in, so for a shared record the result must still go through path_dxf_entity_slot.
const uint8_t* path_dxf_field_slot(const uint8_t* data, const PathDxfTemplate* tpl, int32_t code, int32_t n)
{
    if (!data || !tpl || code < 0 || n < 0)
        return nullptr;
    const uint8_t* found = nullptr;
    int32_t seen = 0;
    for_each_field(tpl, [&](int32_t entry, int32_t offset) {
        if (entry == code && seen++ == n)
            found = data + offset;
        return found == nullptr;
    });
    return found;
}

uint8_t* path_dxf_field_slot(uint8_t* data, const PathDxfTemplate* tpl, int32_t code, int32_t n)
{
    return const_cast<uint8_t*>(path_dxf_field_slot(static_cast<const uint8_t*>(data), tpl, code, n));
}

// Writes straight into the block and must not be given the shared defaults; the record setters
// call path_dxf_entity_own_data first. A code without a class is ignored and counts as success,
// while a code that the template lacks gives false. `value` must point to a double, an int32_t or
// a string, according to the class.
bool path_dxf_field_set(uint8_t* data, const PathDxfTemplate* tpl, int32_t code, int32_t n, const void* value)
{
    const PathDxfClass cls = code_class(code);
    if (cls == PATH_DXF_CLASS_NONE)
        return true;
    uint8_t* slot = path_dxf_field_slot(data, tpl, code, n);
    if (!slot || !value)
        return false;
    switch (cls) {
    case PATH_DXF_CLASS_REAL: std::memcpy(slot, value, sizeof(double)); break;
    case PATH_DXF_CLASS_INT: std::memcpy(slot, value, sizeof(int32_t)); break;
    default: return path_dxf_slot_set_string(slot, static_cast<const char*>(value), code_limit(code));
    }
    return true;
}

namespace {

// The n-th value of a numeric code of the class, or the fallback.
template <typename T>
T numeric_field(const PathDxfEntity* record, int32_t code, int32_t n, PathDxfClass cls, T fallback)
{
    if (!record || code_class(code) != cls)
        return fallback;
    const uint8_t* slot = path_dxf_field_slot(record->data, path_dxf_entity_template(record), code, n);
    if (!slot)
        return fallback;
    // The first lookup finds the place in the block, which for a shared record holds only the
    // default. Turning it into an offset lets a patch for that field take precedence.
    slot = path_dxf_entity_slot(record, static_cast<int32_t>(slot - record->data));
    T v;
    std::memcpy(&v, slot, sizeof v);
    return v;
}

}  // namespace

double path_dxf_get_real(const PathDxfEntity* record, int32_t code, int32_t n, double fallback)
{
    return numeric_field(record, code, n, PATH_DXF_CLASS_REAL, fallback);
}

int32_t path_dxf_get_int(const PathDxfEntity* record, int32_t code, int32_t n, int32_t fallback)
{
    return numeric_field(record, code, n, PATH_DXF_CLASS_INT, fallback);
}

// Never returns null: a wrong class, a missing field and an empty string all give "". The text
// belongs to the record, so copy it before setting the same field or freeing the record.
const char* path_dxf_get_string(const PathDxfEntity* record, int32_t code, int32_t n)
{
    if (!record || code_class(code) != PATH_DXF_CLASS_STRING)
        return "";
    const uint8_t* slot = path_dxf_field_slot(record->data, path_dxf_entity_template(record), code, n);
    return slot ? path_dxf_slot_string(path_dxf_entity_slot(record, static_cast<int32_t>(slot - record->data))) : "";
}

bool path_dxf_set_real(PathDxfEntity* record, int32_t code, double value, int32_t n)
{
    // The class is checked before the block is made private, so a call with the wrong kind of code
    // costs no copy. A code of the right class that the type lacks does make the copy, then
    // returns false.
    if (!record || code_class(code) != PATH_DXF_CLASS_REAL || !path_dxf_entity_own_data(record))
        return false;
    return path_dxf_field_set(record->data, path_dxf_entity_template(record), code, n, &value);
}

bool path_dxf_set_int(PathDxfEntity* record, int32_t code, int32_t value, int32_t n)
{
    if (!record || code_class(code) != PATH_DXF_CLASS_INT || !path_dxf_entity_own_data(record))
        return false;
    return path_dxf_field_set(record->data, path_dxf_entity_template(record), code, n, &value);
}

bool path_dxf_set_string(PathDxfEntity* record, int32_t code, const char* value, int32_t n)
{
    if (!record || code_class(code) != PATH_DXF_CLASS_STRING || !path_dxf_entity_own_data(record))
        return false;
    // Null is turned into "" because path_dxf_field_set refuses a null value; here it clears the
    // field.
    return path_dxf_field_set(record->data, path_dxf_entity_template(record), code, n, value ? value : "");
}

const char* path_dxf_entity_layer(const PathDxfEntity* record)
{
    return path_dxf_get_string(record, 8);
}

// The flag decides, not the stored field. New records have colour_absent set, and path_dxf_set_int
// does not change it, so -1 is returned even after code 62 is set until the flag is cleared as
// well.
int32_t path_dxf_entity_colour(const PathDxfEntity* record)
{
    if (!record || record->colour_absent)
        return -1;
    return path_dxf_get_int(record, 62, 0, PATH_DXF_COLOUR_UNSET);
}

// ---------------------------------------------------------------------------
// Filter
// ---------------------------------------------------------------------------

PathDxfFilter* path_dxf_filter_new(int32_t type_mask, const char* layer, int32_t colour)
{
    // An empty or null layer means any layer, and PATH_DXF_COLOUR_UNSET any colour. A type mask of
    // -1 has all bits set and lets each type through. Until applications are added or keep_all is
    // set, matching keeps no extended data.
    auto* f = static_cast<PathDxfFilter*>(path_mem_alloc(sizeof(PathDxfFilter)));
    if (!f)
        return nullptr;
    f->type_mask = type_mask;
    path_dxf_copy_string(f->layer, sizeof f->layer, layer);
    f->colour = colour;
    f->applications = nullptr;
    f->keep_all = 0;
    return f;
}

void path_dxf_filter_set_layer(PathDxfFilter* filter, const char* layer)
{
    if (filter)
        path_dxf_copy_string(filter->layer, sizeof filter->layer, layer);
}

// The name is copied, so the caller keeps its own. It is cut to PATH_DXF_SHORT_STRING - 1
// characters. On failure the filter stays valid, perhaps with an empty list that
// path_dxf_filter_free releases.
bool path_dxf_filter_keep_application(PathDxfFilter* filter, const char* name)
{
    if (!filter)
        return false;
    if (!filter->applications) {
        filter->applications = path_list_new();
        if (!filter->applications)
            return false;
    }
    char* copy = path_dxf_strdup(name, PATH_DXF_SHORT_STRING);
    if (!copy)
        return false;
    if (!path_list_append(filter->applications, copy)) {
        path_mem_free(copy);
        return false;
    }
    return true;
}

void path_dxf_filter_free(PathDxfFilter* filter)
{
    if (!filter)
        return;
    path_list_free(filter->applications, free_heap_string);
    path_mem_free(filter);
}

// Not a pure test: it also removes extended data from the record, whether or not the record
// passes. A null filter passes everything, even a null record, and leaves the data alone; with a
// filter, a null record fails.
bool path_dxf_filter_match(PathDxfEntity* record, const PathDxfFilter* filter)
{
    if (!filter)
        return true;
    bool pass = record != nullptr;
    if (pass && (record->type & static_cast<uint32_t>(filter->type_mask)) == 0)
        pass = false;
    // The layer must match in full, including case. A record with an empty layer fails any filter
    // that names one.
    if (pass && filter->layer[0] != '\0' && std::strcmp(filter->layer, path_dxf_entity_layer(record)) != 0)
        pass = false;
    // This tests the stored field and ignores colour_absent. A record read without a colour holds
    // 256 and so matches a filter for 256, although path_dxf_entity_colour reports -1 for it.
    if (pass && filter->colour != PATH_DXF_COLOUR_UNSET && path_dxf_get_int(record, 62, 0) != filter->colour)
        pass = false;

    if (record && record->xdata && !filter->keep_all) {
        PathNode* node = path_list_first(record->xdata);
        while (node) {
            // The next node is taken first, because the current one may be removed from the list
            // below.
            PathNode* next = path_node_next(node);
            auto* item = static_cast<PathDxfXData*>(path_node_data(node));
            bool kept = false;
            for (PathNode* a = path_list_first(filter->applications); a && item; a = path_node_next(a))
                if (std::strcmp(static_cast<const char*>(path_node_data(a)), item->application) == 0)
                    kept = true;
            // An item stays only if its application name equals one of the filter's names exactly.
            // The item is freed here and the node taken off separately, so no node is left
            // pointing at freed data.
            if (!kept) {
                free_xdata(item);
                path_list_remove_node(record->xdata, node);
            }
            node = next;
        }
    }
    return pass;
}
