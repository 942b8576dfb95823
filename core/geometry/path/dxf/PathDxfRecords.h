// DXF entity records of the path library's own small DXF reader and writer
// (release 11 text DXF written, text and binary read).
//
// One table-driven record serves every entity type: a template lists, for the
// type, which groups exist, in which order, with which default and under which
// write rule. The record's data block holds the template's slots in template
// order (reals 8 bytes, integers 4, strings an 8-byte handle), so a field is
// found by walking the template and adding slot widths.
//
// Strings are kept out of line: a record holds a long sequence of children
// (vertices, attributes) in memory at once, and a fixed 512-byte text slot
// per child would make a file take a hundred times its size. A string handle
// holds up to 6 characters itself and a heap copy beyond that. A record read
// from a file shares one default block per type and keeps only the fields
// that differ from it, right after the record (see PathDxfPatch).
//
// This is not the drawing's DXF exchange: it moves plain geometry in and out of
// the path library (cutting parts, the collection's object import, edge graph
// dumps).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/geometry/path/base/PathList.h"

// ---------------------------------------------------------------------------
// Entity types: one bit each, so that a set of types is a mask.
// ---------------------------------------------------------------------------
constexpr uint32_t PATH_DXF_POINT = 1;
constexpr uint32_t PATH_DXF_VERTEX = 2;
constexpr uint32_t PATH_DXF_LINE = 4;
constexpr uint32_t PATH_DXF_CIRCLE = 8;
constexpr uint32_t PATH_DXF_ARC = 16;
constexpr uint32_t PATH_DXF_TRACE = 32;
constexpr uint32_t PATH_DXF_SOLID = 64;
constexpr uint32_t PATH_DXF_POLYLINE = 128;
constexpr uint32_t PATH_DXF_3DLINE = 256;
constexpr uint32_t PATH_DXF_3DFACE = 512;
constexpr uint32_t PATH_DXF_TEXT = 1024;
constexpr uint32_t PATH_DXF_SHAPE = 2048;
constexpr uint32_t PATH_DXF_INSERT = 4096;
constexpr uint32_t PATH_DXF_ATTDEF = 8192;
constexpr uint32_t PATH_DXF_ATTRIB = 16384;
constexpr uint32_t PATH_DXF_DIMENSION = 32768;
constexpr uint32_t PATH_DXF_VIEWPORT = 65536;

// The types that have a path: LINE, CIRCLE, ARC, TRACE, SOLID, POLYLINE,
// 3DLINE, 3DFACE (the reader's default filter).
constexpr int32_t PATH_DXF_GEOMETRY_MASK = 1020;

// The release of every template of this system.
constexpr int32_t PATH_DXF_RELEASE = 11;

// Colour value that stands for "not set"; never written.
constexpr int32_t PATH_DXF_COLOUR_UNSET = 15;
// Colour of a record read from a file that carries no group 62.
constexpr int32_t PATH_DXF_COLOUR_BYLAYER = 256;

// Largest data block of any type (DIMENSION).
constexpr int32_t PATH_DXF_MAX_DATA = 368;

// ---------------------------------------------------------------------------
// Value classes of group codes and their slot widths.
// ---------------------------------------------------------------------------
enum PathDxfClass : int32_t {
    PATH_DXF_CLASS_NONE = 0,  // no slot: read past, never stored
    PATH_DXF_CLASS_STRING = 1,
    PATH_DXF_CLASS_REAL = 2,
    PATH_DXF_CLASS_INT = 3,
};

constexpr int32_t PATH_DXF_LONG_STRING = 512;  // groups 1 and 1004: at most 511 characters
constexpr int32_t PATH_DXF_SHORT_STRING = 32;  // other string groups: at most 31 characters
constexpr int32_t PATH_DXF_STRING_SLOT = 8;    // bytes of a string handle in a data block

PathDxfClass path_dxf_code_class(int32_t code);
// Bytes of the code's slot: 8 (a real or a string handle), 4, or 0 for a code
// without a class.
int32_t path_dxf_code_width(int32_t code);
// Longest string of a string code with its terminator (512 or 32); 0 for the
// other classes.
int32_t path_dxf_code_limit(int32_t code);

// ---------------------------------------------------------------------------
// Templates. Entries are group codes (not negative) or these markers.
// ---------------------------------------------------------------------------
enum PathDxfMarker : int32_t {
    PATH_DXF_T_END = -1,
    PATH_DXF_T_LAYER = -2,      // default-layer: empty string written as "0"
    PATH_DXF_T_STYLE = -3,      // default-style: empty string written as "STANDARD"
    PATH_DXF_T_SKIP0 = -4,      // default zero; not written when zero / empty
    PATH_DXF_T_SKIP1 = -5,      // default one; not written when one / empty
    PATH_DXF_T_SKIPM1 = -6,     // default minus one; not written when minus one / empty
    PATH_DXF_T_ALWAYS = -7,     // default zero; always written
    PATH_DXF_T_PAD = -8,        // 4-byte gap keeping the reals 8-aligned
    PATH_DXF_T_RESERVED = -9,   // 8-byte slot, every bit set; never read or written
    PATH_DXF_T_CHILDREN = -10,  // 4-byte slot of the child list (held in the record)
    PATH_DXF_T_REPEAT = -11,    // first entry: count n, then n codes that occur more than once
    PATH_DXF_T_STRLIST = -12,   // 4-byte slot; the codes after it go to the record's string list
};

struct PathDxfTemplate {
    uint32_t type;
    const int32_t* entries;  // closed by PATH_DXF_T_END
    int32_t size;            // bytes of the data block
};

// Type bit of an entity name (exact, case-sensitive), or 0.
uint32_t path_dxf_type_of_name(const char* name);
// Entity name of a type bit, or null.
const char* path_dxf_name_of_type(uint32_t type);
// The type's template for the release (11 is the only one); null for 0 or a
// value that is not a single type bit.
const PathDxfTemplate* path_dxf_template(uint32_t type, int32_t release);
// First entry after the repeat header.
const int32_t* path_dxf_template_body(const PathDxfTemplate* tpl);
// Bytes of record data a template marker (an entry below 0) takes itself:
// 4 for a pad, child list or string list, 8 for a reserved slot, 0 for the
// default rules.
int32_t path_dxf_marker_width(int32_t marker);

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------

// One item of extended data. Nothing in this system registers an application,
// so records read from files keep an empty list; the item form exists for the
// filter's dropping rule.
struct PathDxfXData {
    char application[PATH_DXF_SHORT_STRING];
    PathList* strings;  // heap strings (char*), or null
    uint8_t* data;      // path_mem_alloc block, or null
};

struct PathDxfEntity {
    uint32_t type;
    int32_t linetype_absent;  // 1: no group 6 (by layer)
    int32_t colour_absent;    // 1: no group 62
    int32_t patches;          // shared `data`: PathDxfPatch entries that follow the record
    PathList* xdata;          // PathDxfXData items, or null
    PathList* children;       // POLYLINE: VERTEX records; INSERT: ATTRIB records (null at first)
    PathList* strings;        // VIEWPORT: frozen layer names, heap strings (null at first)
    int32_t size;             // bytes of `data`
    int32_t shared;           // a PathDxfData value
    uint8_t* data;            // the template's slots; shared, the patches take precedence (path_dxf_entity_slot)
};

// Where a record's `data` lives.
enum PathDxfData : int32_t {
    PATH_DXF_DATA_OWN = 0,      // a heap block of the record's own
    PATH_DXF_DATA_SHARED = 1,   // the type's shared defaults, read only, with the record's patches
    PATH_DXF_DATA_SCRATCH = 2,  // a caller's buffer (the reader's, while it reads one record)
};

// One field of a record that shares its defaults: the slot's offset in the
// block and its value (a string handle, a real, or an integer in the first 4
// bytes). The entries follow the PathDxfEntity in the same allocation.
struct PathDxfPatch {
    int32_t offset;
    PathDxfClass cls;  // the field's value class
    uint8_t value[8];
};

// Any file context (reader or writer); the records ask it for the release.
struct PathDxfFile;

// A new record of the type with the template's defaults; a POLYLINE also
// gets 66 = 1. Null for a type without a template or when memory runs out.
PathDxfEntity* path_dxf_entity_new(uint32_t type, const PathDxfFile* file);
// A record as the reader starts one: the template's defaults with colour 256
// (by layer) and, for TEXT, ATTDEF and ATTRIB, the style "STANDARD". Its data
// block is shared with every such record of the type until a field is set
// through the record (or path_dxf_entity_own_data). Null for a type without
// a template or when memory runs out.
PathDxfEntity* path_dxf_entity_new_read(uint32_t type);
// Gives the record a data block of its own (a copy of the shared one with its
// patches); false when memory runs out. Needed before writing into `data`
// directly.
bool path_dxf_entity_own_data(PathDxfEntity* record);
// The slot at `offset` of the record's block, its patch taken first: the way
// to read a field of any record without the template walk of the getters.
const uint8_t* path_dxf_entity_slot(const PathDxfEntity* record, int32_t offset);

// Reading one record: a scratch record on the caller's stack over the
// caller's block of PATH_DXF_MAX_DATA bytes, filled as path_dxf_entity_new_read
// fills its record; false for a type without a template.
bool path_dxf_entity_scratch(PathDxfEntity* scratch, uint8_t* block, uint32_t type);
// The record read into the scratch as a heap record of its own, with its
// lists, keeping only the fields that differ from the type's defaults; the
// scratch is left empty. Null when memory runs out (the scratch is then
// released).
PathDxfEntity* path_dxf_entity_from_scratch(PathDxfEntity* scratch);
// Releases what a scratch record holds (lists and strings), not the record
// or its block.
void path_dxf_entity_release_scratch(PathDxfEntity* scratch);
// Frees the record, its children (recursively), its string list and its
// extended data. Null is accepted.
void path_dxf_entity_free(PathDxfEntity* record);
const PathDxfTemplate* path_dxf_entity_template(const PathDxfEntity* record);

// Slot of the (n + 1)-th occurrence of the code in the template (after the
// repeat header; codes inside a string list have none); null when there is no
// such occurrence.
uint8_t* path_dxf_field_slot(uint8_t* data, const PathDxfTemplate* tpl, int32_t code, int32_t n);
const uint8_t* path_dxf_field_slot(const uint8_t* data, const PathDxfTemplate* tpl, int32_t code, int32_t n);
// Copies a real (double), an integer (int32_t) or a string (char*, cut to the
// code's limit) into the slot of the n-th occurrence of the code. A code
// without a class is ignored and reported as done; false when there is no
// occurrence or a string copy finds no memory. `data` must be a record's own
// block, not a shared one.
bool path_dxf_field_set(uint8_t* data, const PathDxfTemplate* tpl, int32_t code, int32_t n, const void* value);

// String handles. The text of a slot ("" when empty); it stays valid until
// the slot changes or its record is freed.
const char* path_dxf_slot_string(const uint8_t* slot);
// Replaces the slot's string by at most limit - 1 bytes of text (null: empty);
// false, with the slot empty, when memory runs out.
bool path_dxf_slot_set_string(uint8_t* slot, const char* text, int32_t limit);
// Empties the slot, releasing its heap copy.
void path_dxf_slot_clear_string(uint8_t* slot);

// Typed access on a record. The getters answer `fallback` when the record
// has no such field.
double path_dxf_get_real(const PathDxfEntity* record, int32_t code, int32_t n = 0, double fallback = 0.0);
int32_t path_dxf_get_int(const PathDxfEntity* record, int32_t code, int32_t n = 0, int32_t fallback = 0);
// Pointer to the NUL-terminated slot, or "" when the record has no such field.
const char* path_dxf_get_string(const PathDxfEntity* record, int32_t code, int32_t n = 0);
bool path_dxf_set_real(PathDxfEntity* record, int32_t code, double value, int32_t n = 0);
bool path_dxf_set_int(PathDxfEntity* record, int32_t code, int32_t value, int32_t n = 0);
bool path_dxf_set_string(PathDxfEntity* record, int32_t code, const char* value, int32_t n = 0);

// Layer name (the 8 slot).
const char* path_dxf_entity_layer(const PathDxfEntity* record);
// -1 when the colour-absent flag is set, else the 62 slot.
int32_t path_dxf_entity_colour(const PathDxfEntity* record);

// Copies at most width - 1 characters and a terminator (the rest of the slot
// zeroed); the shared rule for every string this library stores.
void path_dxf_copy_string(char* dst, int32_t width, const char* src);
// A heap copy of at most width - 1 characters (path_mem_alloc), or null.
char* path_dxf_strdup(const char* src, int32_t width);

// ---------------------------------------------------------------------------
// Filter applied by the reader
// ---------------------------------------------------------------------------
struct PathDxfFilter {
    int32_t type_mask;
    char layer[36];          // empty: any layer
    int32_t colour;          // 15: any colour
    PathList* applications;  // kept extended-data applications (heap strings), or null
    int32_t keep_all;        // 1: no extended data is dropped
};

PathDxfFilter* path_dxf_filter_new(int32_t type_mask, const char* layer, int32_t colour);
void path_dxf_filter_set_layer(PathDxfFilter* filter, const char* layer);
// Adds an application name to the kept list; false when memory runs out.
bool path_dxf_filter_keep_application(PathDxfFilter* filter, const char* name);
void path_dxf_filter_free(PathDxfFilter* filter);
// True when the filter is null or the record passes type, layer and colour.
// Either way, unless the filter is null or keeps everything, drops every
// extended-data item whose application is not kept.
bool path_dxf_filter_match(PathDxfEntity* record, const PathDxfFilter* filter);

// ---------------------------------------------------------------------------
// Attributes the writer applies to entities built from paths
// ---------------------------------------------------------------------------
struct PathDxfAttributes {
    char layer[32];
    char handle[32];
    int32_t linetype_absent;
    char linetype[32];
    double elevation;
    double thickness;
    int32_t colour_absent;
    int32_t colour;
    double extrusion[3];
};
