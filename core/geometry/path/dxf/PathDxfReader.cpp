/*
 * Finds sections, tables and blocks in a DXF stream, reads entity records from it and turns them
 * into paths. path_dxf_seek has to place the stream first, since reading goes on from wherever it
 * stands. read_groups fills a record by its template from single codes and values, whose form
 * differs between text and binary files, and read_children adds the records of a sequence. A
 * reader that meets a group belonging to the next record seeks back to its code, so the next
 * reader sees it whole. A read error inside a record sets f->failed, after which
 * path_dxf_read_entity returns nothing more.
 */
#include "core/geometry/path/dxf/PathDxfReader.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/dxf/PathDxfFile.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "platform/base/Encoding.h"

namespace {

constexpr double k_deg_to_rad = 0.0174532925199433;
constexpr double k_two_pi = 6.283185307179586;
// Vertices of one block of a polyline read from a file.
constexpr int32_t k_block_vertices = 10000;
// Longest value kept: a text line of 511 characters, a binary string of 512 bytes.
constexpr int32_t k_line = PATH_DXF_LONG_STRING;

// Indexed by the section constants, so the order must match theirs.
const char* const k_section_names[4] = {"HEADER", "TABLES", "BLOCKS", "ENTITIES"};

bool is_binary(const PathDxfFile* f)
{
    return (f->mode & PATH_DXF_MODE_BINARY) != 0;
}

bool is_reading(const PathDxfFile* f)
{
    return f && (f->mode & PATH_DXF_MODE_READ) && f->input.IsOpen();
}

// --- the byte stream ---------------------------------------------------------------------

int get_byte(PathDxfFile* f)
{
    return f->input.Get();
}

PathDxfPos tell(const PathDxfFile* f)
{
    return static_cast<PathDxfPos>(f->input.Tell());
}

bool seek_to(PathDxfFile* f, PathDxfPos pos)
{
    return f->input.Seek(pos);
}

// Stores text from the file as UTF-8, cut to width - 1 bytes without
// splitting a character.
void store_text(const char* raw, std::size_t len, char* out, int32_t width, bool utf8_input)
{
    bool ascii = true;
    for (std::size_t i = 0; i < len; ++i)
        if (static_cast<unsigned char>(raw[i]) >= 0x80)
            ascii = false;
    const std::size_t limit = static_cast<std::size_t>(width - 1);
    if (ascii) {
        const std::size_t n = len < limit ? len : limit;
        std::memcpy(out, raw, n);
        out[n] = '\0';
        return;
    }
    const std::string utf8 = utf8_input ? std::string(raw, len) : Cp1252ToUtf8(std::string_view(raw, len));
    std::size_t n = utf8.size() < limit ? utf8.size() : limit;
    if (n < utf8.size())
        while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
            --n;
    std::memcpy(out, utf8.data(), n);
    out[n] = '\0';
}

bool read_line(PathDxfFile* f, char* out, int32_t width)
{
    return f->input.ReadLine(out, width);
}

// A binary string: bytes up to the NUL (512 kept at most, a CR or LF ends the
// value). False when the input ends before the NUL.
bool read_cstring(PathDxfFile* f, char* out, int32_t width)
{
    char raw[k_line];
    std::size_t n = 0;
    bool stopped = false;
    for (;;) {
        // Bytes after a CR or LF, or past the room, are still read up to the NUL, as the next
        // group code starts right behind it.
        const int c = get_byte(f);
        if (c == EOF)
            return false;
        if (c == '\0')
            break;
        if (c == '\r' || c == '\n')
            stopped = true;
        if (!stopped && n < sizeof raw - 1)
            raw[n++] = static_cast<char>(c);
    }
    store_text(raw, n, out, width, f->input.IsUtf8());
    return true;
}

bool read_bytes(PathDxfFile* f, uint8_t* out, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) {
        const int c = get_byte(f);
        if (c == EOF)
            return false;
        out[i] = static_cast<uint8_t>(c);
    }
    return true;
}

const char* skip_blanks(const char* s)
{
    while (*s == ' ' || *s == '\t')
        ++s;
    return s;
}

bool only_blanks(const char* s)
{
    return *skip_blanks(s) == '\0';
}

// Takes blanks on both sides and a leading '+', which from_chars refuses. *out may be set although
// the text is refused: "12x" leaves 12 in it and returns false.
bool parse_long(const char* text, long long* out)
{
    const char* s = skip_blanks(text);
    if (*s == '+')
        ++s;
    const char* end = s + std::strlen(s);
    auto res = std::from_chars(s, end, *out);
    return res.ec == std::errc() && res.ptr != s && only_blanks(res.ptr);
}

// Works like parse_long, but for reals. from_chars also reads "inf" and "nan", so the last test
// keeps such values out of the records.
bool parse_real(const char* text, double* out)
{
    const char* s = skip_blanks(text);
    if (*s == '+')
        ++s;
    const char* end = s + std::strlen(s);
    auto res = std::from_chars(s, end, *out, std::chars_format::general);
    return res.ec == std::errc() && res.ptr != s && only_blanks(res.ptr) && std::isfinite(*out);
}

// Value types of the standard for codes this library keeps no slot for, so
// that a binary file can still be read past them (dimension styles, handles,
// comments, extended data).
PathDxfClass binary_skip_class(int32_t code)
{
    // The library's own class goes first; the codes listed here count just where it has none. A
    // code left without a class makes skip_value fail in a binary file.
    const PathDxfClass cls = path_dxf_code_class(code);
    if (cls != PATH_DXF_CLASS_NONE)
        return cls;
    if (code == 100 || code == 102 || code == 105)
        return PATH_DXF_CLASS_STRING;
    if (code >= 110 && code <= 149)
        return PATH_DXF_CLASS_REAL;
    if (code >= 170 && code <= 179)
        return PATH_DXF_CLASS_INT;
    return PATH_DXF_CLASS_NONE;
}

// --- groups ------------------------------------------------------------------------------

bool read_code(PathDxfFile* f, int32_t* code)
{
    if (is_binary(f)) {
        const int c = get_byte(f);
        if (c == EOF)
            return false;
        if (c == 255) {
            // Escape of the codes beyond one byte (extended data): 16 bits follow.
            uint8_t b[2];
            // The low byte comes first: E9 03 gives 0x03E9, code 1001.
            if (!read_bytes(f, b, 2))
                return false;
            *code = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
        } else {
            *code = c;
        }
        return true;
    }
    int32_t v = 0;
    // A negative number is no group code here, although ReadCode itself lets it through.
    if (f->input.ReadCode(&v) != PathDxfGroupStream::CodeResult::Ok || v < 0)
        return false;
    *code = v;
    return true;
}

bool read_string(PathDxfFile* f, char* out, int32_t width)
{
    return is_binary(f) ? read_cstring(f, out, width) : read_line(f, out, width);
}

bool read_real(PathDxfFile* f, double* out)
{
    if (is_binary(f)) {
        uint8_t b[8];
        if (!read_bytes(f, b, 8))
            return false;
        uint64_t bits = 0;
        // The bytes are stored lowest first; taking them from b[7] down builds the value without
        // regard to the host's byte order. 00 00 00 00 00 00 F0 3F gives 0x3FF0000000000000, which
        // is 1.0.
        for (int i = 7; i >= 0; --i)
            bits = (bits << 8) | b[i];
        std::memcpy(out, &bits, sizeof bits);
        return std::isfinite(*out);
    }
    char line[k_line];
    return read_line(f, line, k_line) && parse_real(line, out);
}

bool read_int(PathDxfFile* f, int32_t code, int32_t* out)
{
    if (is_binary(f)) {
        // Code 1071 of the extended data is a 32-bit integer; the other integers take two bytes
        // with a sign, so FF FF gives -1.
        if (code == 1071) {
            uint8_t b[4];
            if (!read_bytes(f, b, 4))
                return false;
            *out = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                                        (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24));
            return true;
        }
        uint8_t b[2];
        if (!read_bytes(f, b, 2))
            return false;
        *out = static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
        return true;
    }
    char line[k_line];
    if (!read_line(f, line, k_line))
        return false;
    long long v = 0;
    if (!parse_long(line, &v)) {
        // Some writers put integers as reals ("1.0").
        double d = 0.0;
        // The range is checked while the value is still a real, since converting one out of range
        // to an integer is undefined. "1.0" fails parse_long at the point and gives 1 here; a
        // fraction is dropped toward zero, so "-2.7" gives -2.
        if (!parse_real(line, &d) || d < -2147483648.0 || d > 2147483647.0)
            return false;
        v = static_cast<long long>(d);
    }
    if (v < INT32_MIN || v > INT32_MAX)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// Reads past the value of the code.
bool skip_value(PathDxfFile* f, int32_t code)
{
    char text[k_line];
    if (!is_binary(f))
        return read_line(f, text, k_line);
    switch (binary_skip_class(code)) {
    case PATH_DXF_CLASS_STRING: return read_cstring(f, text, k_line);
    case PATH_DXF_CLASS_REAL: {
        uint8_t b[8];
        return read_bytes(f, b, 8);
    }
    case PATH_DXF_CLASS_INT: {
        int32_t v;
        return read_int(f, code, &v);
    }
    default: return false;  // no way to know the value's length
    }
}

// What an end record means where the reading is. A SEQEND that reaches the
// entity level belongs to no sequence (a sequence takes its own), and an ENDBLK
// outside a block ends nothing: both are read past, so the entities after them
// are not lost.
enum class EndRecord { None, Ends, Stray };

// Other names give None and are then looked up as entities. ENDSEC ends the list inside a block
// too, so a block without its ENDBLK does not run on into the next section.
EndRecord end_record(const PathDxfFile* f, const char* name)
{
    if (std::strcmp(name, "ENDSEC") == 0)
        return EndRecord::Ends;
    if (std::strcmp(name, "ENDBLK") == 0)
        return f->in_block ? EndRecord::Ends : EndRecord::Stray;
    if (std::strcmp(name, "SEQEND") == 0)
        return EndRecord::Stray;
    return EndRecord::None;
}

// --- sections and blocks -----------------------------------------------------------------

bool search_section(PathDxfFile* f, int32_t section)
{
    // A find leaves the stream just after the section's name. HEADER is sought by its name alone;
    // the others need SECTION right before the name, as the same word may stand under code 2
    // elsewhere.
    if (section == PATH_DXF_HEADER)
        return path_dxf_find_group(f, 2, "HEADER", nullptr);
    return path_dxf_find_group_pair(f, 0, "SECTION", 2, k_section_names[section], nullptr);
}

// The position found is kept with its begun bit, so later calls jump straight there. The search
// runs from the current place first, which finds a section still ahead without going back over the
// file, and then from data_start for one already passed. When neither finds it, the stream returns
// to where it was.
bool seek_section(PathDxfFile* f, int32_t section)
{
    const PathDxfPos start = tell(f);
    const uint32_t bit = PATH_DXF_STATE_BEGUN << section;
    if (f->state & bit)
        return seek_to(f, f->sections[section]);
    bool found = search_section(f, section);
    if (!found && seek_to(f, f->data_start))
        found = search_section(f, section);
    if (!found) {
        seek_to(f, start);
        return false;
    }
    f->sections[section] = tell(f);
    f->state |= bit;
    return true;
}

void free_block_entry(PathDxfBlock* b)
{
    path_mem_free(b);
}

// Walks the BLOCKS section once and notes where each block starts. The index is complete or
// absent: when the data end before ENDSEC or memory runs out, the part built is freed and
// f->blocks stays null, so a later call tries again. The stream returns to its place in both
// cases.
bool build_block_index(PathDxfFile* f)
{
    const PathDxfPos start = tell(f);
    bool ok = seek_section(f, PATH_DXF_BLOCKS);
    if (ok) {
        f->blocks = path_list_new();
        ok = f->blocks != nullptr;
    }
    char value[k_line];
    while (ok) {
        if (!path_dxf_find_group(f, 0, nullptr, nullptr) || !read_string(f, value, k_line)) {
            ok = false;
            break;
        }
        if (std::strcmp(value, "BLOCK") == 0) {
            auto* entry = static_cast<PathDxfBlock*>(path_mem_alloc(sizeof(PathDxfBlock)));
            if (!entry) {
                ok = false;
                break;
            }
            // Taken before the block's name is read, so a reader sent here sees the rest of the
            // header and passes over it on its way to the next code 0, the first entity.
            entry->position = tell(f);
            if (!path_dxf_find_group(f, 2, nullptr, nullptr) || !read_string(f, value, k_line) ||
                !path_list_append(f->blocks, entry)) {
                path_mem_free(entry);
                ok = false;
                break;
            }
            path_dxf_copy_string(entry->name, sizeof entry->name, value);
        } else if (std::strcmp(value, "ENDSEC") == 0 || std::strcmp(value, "SECTION") == 0) {
            break;
        }
    }
    if (!ok) {
        path_list_free(f->blocks, free_block_entry);
        f->blocks = nullptr;
    }
    seek_to(f, start);
    return ok;
}

// The first call by name builds the index. Case matters in the comparison, and of two blocks with
// the same name the first in the file is taken.
bool seek_block(PathDxfFile* f, const char* name)
{
    if (!f->blocks && !build_block_index(f))
        return false;
    for (PathNode* n = path_list_first(f->blocks); n; n = path_node_next(n)) {
        const auto* b = static_cast<const PathDxfBlock*>(path_node_data(n));
        if (std::strcmp(b->name, name) == 0)
            return seek_to(f, b->position);
    }
    return false;
}

// --- entity records ----------------------------------------------------------------------

bool template_has_slot(const PathDxfTemplate* tpl, int32_t code)
{
    bool list_mode = false;
    // Entries below zero are markers; the codes behind a string-list marker go into rec->strings
    // and have no slot of their own. A different marker ends the list.
    for (const int32_t* e = path_dxf_template_body(tpl); *e != PATH_DXF_T_END; ++e) {
        if (*e < 0)
            list_mode = *e == PATH_DXF_T_STRLIST;
        else if (!list_mode && *e == code)
            return true;
    }
    return false;
}

// Reads the value of one group into its slot by the template (see the
// occurrence rule), into the string list, or past it when it has no slot.
bool read_group_value(PathDxfFile* f, PathDxfEntity* rec, const PathDxfTemplate* tpl, int32_t code, int32_t k,
                      bool* stored)
{
    *stored = false;
    bool list_mode = false;
    // offset follows the template: the widths of the markers and slots passed add up to the byte
    // where the matching slot starts in rec->data. passed counts earlier slots with the same code,
    // so k = 1 skips the first one and takes the second.
    int32_t offset = 0;
    int32_t passed = 0;
    for (const int32_t* e = path_dxf_template_body(tpl); *e != PATH_DXF_T_END; ++e) {
        const int32_t entry = *e;
        if (entry < 0) {
            offset += path_dxf_marker_width(entry);
            list_mode = entry == PATH_DXF_T_STRLIST;
            continue;
        }
        if (list_mode) {
            if (entry != code)
                continue;
            char value[k_line];
            if (!read_string(f, value, path_dxf_code_limit(code)))
                return false;
            if (!rec->strings) {
                rec->strings = path_list_new();
                if (!rec->strings)
                    return false;
            }
            char* copy = path_dxf_strdup(value, path_dxf_code_limit(code));
            if (!copy || !path_list_append(rec->strings, copy)) {
                path_mem_free(copy);
                return false;
            }
            return true;
        }
        const int32_t width = path_dxf_code_width(entry);
        if (entry == code) {
            if (passed < k) {
                ++passed;
                offset += width;
                continue;
            }
            if (offset + width > rec->size)
                return false;
            // A group that repeats the value in place changes nothing.
            switch (path_dxf_code_class(code)) {
            case PATH_DXF_CLASS_STRING: {
                char value[k_line];
                if (!read_string(f, value, path_dxf_code_limit(code)))
                    return false;
                if (std::strcmp(value, path_dxf_slot_string(rec->data + offset)) == 0)
                    break;
                // The record must own its data before a write. The slot's address is worked out
                // from rec->data after that call, so a new block is picked up.
                if (!path_dxf_entity_own_data(rec) ||
                    !path_dxf_slot_set_string(rec->data + offset, value, path_dxf_code_limit(code))) {
                    f->failed = true;
                    return false;
                }
                break;
            }
            case PATH_DXF_CLASS_REAL: {
                double v;
                if (!read_real(f, &v))
                    return false;
                // Compared by bytes, so -0.0 does not count as equal to 0.0 and is stored.
                if (std::memcmp(rec->data + offset, &v, sizeof v) == 0)
                    break;
                if (!path_dxf_entity_own_data(rec)) {
                    f->failed = true;
                    return false;
                }
                std::memcpy(rec->data + offset, &v, sizeof v);
                break;
            }
            case PATH_DXF_CLASS_INT: {
                int32_t v;
                if (!read_int(f, code, &v))
                    return false;
                if (std::memcmp(rec->data + offset, &v, sizeof v) == 0)
                    break;
                if (!path_dxf_entity_own_data(rec)) {
                    f->failed = true;
                    return false;
                }
                std::memcpy(rec->data + offset, &v, sizeof v);
                break;
            }
            default: return false;
            }
            *stored = true;
            return true;
        }
        offset += width;
    }
    // Reached for a code without a slot, and for a repeated one that comes more often than the
    // template has slots: the value is passed over and the earlier ones stay.
    return skip_value(f, code);
}

// How a record's group reading ended.
enum class GroupEnd { Entity, Group9, ExtendedData, Error };

// Fills rec with groups up to the first one that is not its own, which is left unread. Codes in
// the template's repeat list go to their first, second and further slots in order of arrival. A
// code outside that list has k = 0 each time, so a repeated group overwrites the value before.
GroupEnd read_groups(PathDxfFile* f, PathDxfEntity* rec)
{
    const PathDxfTemplate* tpl = path_dxf_entity_template(rec);
    // A template may open with the repeat marker, a count and that many codes. There are counters
    // for at most 8 of them, hence the second bound in the search below.
    const int32_t* repeat = (tpl->entries[0] == PATH_DXF_T_REPEAT) ? tpl->entries + 1 : nullptr;
    const int32_t repeat_count = repeat ? repeat[0] : 0;
    int32_t counters[8] = {};
    const bool has_1001 = template_has_slot(tpl, 1001);
    bool first_1001 = false;
    bool seen6 = false;
    bool seen62 = false;
    GroupEnd end = GroupEnd::Entity;
    for (;;) {
        const PathDxfPos pos = tell(f);
        int32_t code = 0;
        if (!read_code(f, &code)) {
            end = GroupEnd::Error;
            break;
        }
        if (code == 0 || code == 9) {
            seek_to(f, pos);
            end = code == 0 ? GroupEnd::Entity : GroupEnd::Group9;
            break;
        }
        // The first 1001 goes to the template's own slot when it has one. A further one, or the
        // first without such a slot, starts the extended data and is given back so that
        // read_past_extended_data begins with it.
        if (code == 1001) {
            if (!has_1001 || first_1001) {
                seek_to(f, pos);
                end = GroupEnd::ExtendedData;
                break;
            }
            first_1001 = true;
        }
        if (code == 6)
            seen6 = true;
        if (code == 62)
            seen62 = true;
        int32_t k = 0;
        int32_t slot = -1;
        for (int32_t i = 0; i < repeat_count && i < 8; ++i)
            if (repeat[1 + i] == code)
                slot = i;
        if (slot >= 0)
            k = counters[slot];
        bool stored = false;
        if (!read_group_value(f, rec, tpl, code, k, &stored)) {
            end = GroupEnd::Error;
            break;
        }
        // A value equal to the one in place also counts as stored, as it too has used up its slot;
        // a value passed over does not.
        if (stored && slot >= 0)
            ++counters[slot];
    }
    // The value in the record does not tell whether the group was there or the default still
    // stands, so absence is noted apart.
    rec->linetype_absent = seen6 ? 0 : 1;
    rec->colour_absent = seen62 ? 0 : 1;
    return end;
}

// Extended data after a record: applications are looked up (none is
// registered here) and every value read past, up to the next group 0.
bool read_past_extended_data(PathDxfFile* f, PathDxfEntity* rec)
{
    if (!rec->xdata) {
        rec->xdata = path_list_new();
        if (!rec->xdata)
            return false;
    }
    for (;;) {
        const PathDxfPos pos = tell(f);
        int32_t code = 0;
        if (!read_code(f, &code))
            return false;
        if (code == 0) {
            seek_to(f, pos);
            return true;
        }
        if (!skip_value(f, code))
            return false;
    }
}

// A record of the type with the groups that follow its name. Null on a read
// error (the context is marked failed) or a group 9 in place of the next entity.
PathDxfEntity* read_record(PathDxfFile* f, uint32_t type)
{
    // Read into a scratch record first: the one kept holds only the fields
    // that differ from the defaults, and no block is allocated and dropped
    // for each record of a long sequence.
    PathDxfEntity scratch;
    alignas(8) uint8_t block[PATH_DXF_MAX_DATA];
    if (!path_dxf_entity_scratch(&scratch, block, type)) {
        f->failed = true;
        return nullptr;
    }
    GroupEnd end = read_groups(f, &scratch);
    if (end == GroupEnd::ExtendedData)
        end = read_past_extended_data(f, &scratch) ? GroupEnd::Entity : GroupEnd::Error;
    if (end != GroupEnd::Entity) {
        // A group 9 belongs to the header: no entity list holds one.
        f->failed = true;
        path_dxf_entity_release_scratch(&scratch);
        return nullptr;
    }
    // A missing or empty code 7 gets a name here, before the record is made from the scratch one,
    // so the kept record carries it too.
    if ((type == PATH_DXF_TEXT || type == PATH_DXF_ATTDEF || type == PATH_DXF_ATTRIB) &&
        path_dxf_get_string(&scratch, 7)[0] == '\0')
        path_dxf_set_string(&scratch, 7, "STANDARD");
    PathDxfEntity* rec = path_dxf_entity_from_scratch(&scratch);
    if (!rec)
        f->failed = true;
    return rec;
}

// How reading a sequence ended.
enum class Sequence { Complete, Broken, Failed };

// The VERTEX or ATTRIB records of a sequence, up to its SEQEND. Each child is
// read without children of its own, so nesting cannot recurse. A section or
// block end, or an unknown entity, ends the sequence before it. Another known
// entity breaks the sequence: the stream is put back before that entity, so
// the caller drops only the parent and reads on from there.
Sequence read_children(PathDxfFile* f, PathDxfEntity* parent, uint32_t child_type)
{
    parent->children = path_list_new();
    if (!parent->children) {
        f->failed = true;
        return Sequence::Failed;
    }
    char name[k_line];
    for (;;) {
        PathDxfPos pos = 0;
        // pos is the place of the code 0, before the name, so going back there lets the next
        // search find the same entity again.
        if (!path_dxf_find_group(f, 0, nullptr, &pos) || !read_string(f, name, k_line)) {
            f->failed = true;
            return Sequence::Failed;
        }
        if (std::strcmp(name, "SEQEND") == 0)
            return Sequence::Complete;
        const uint32_t type = path_dxf_type_of_name(name);
        if (type == child_type) {
            PathDxfEntity* child = read_record(f, type);
            if (!child)
                return Sequence::Failed;
            if (!path_list_append(parent->children, child)) {
                path_dxf_entity_free(child);
                f->failed = true;
                return Sequence::Failed;
            }
            continue;
        }
        if (!seek_to(f, pos)) {
            f->failed = true;
            return Sequence::Failed;
        }
        // ENDSEC and ENDBLK have type 0 as well, so a sequence cut off by them keeps the records
        // read so far.
        return type == 0 ? Sequence::Complete : Sequence::Broken;
    }
}

// Looks one group ahead and goes back whatever it finds. An INSERT without attributes must not
// enter read_children, where the next known entity would count as breaking its sequence.
bool next_group_is_attrib(PathDxfFile* f)
{
    const PathDxfPos pos = tell(f);
    int32_t code = -1;
    char value[k_line];
    const bool attrib =
        read_code(f, &code) && code == 0 && read_string(f, value, k_line) && std::strcmp(value, "ATTRIB") == 0;
    seek_to(f, pos);
    return attrib;
}

// --- paths of records --------------------------------------------------------------------

PathPoint corner(const PathDxfEntity* rec, int32_t i)
{
    // Corner i has its x under code 10 + i and its y under 20 + i: corner 2 reads 12 and 22.
    return PathPoint{path_dxf_get_real(rec, 10 + i), path_dxf_get_real(rec, 20 + i)};
}

bool same_xy(const PathPoint& a, const PathPoint& b)
{
    return std::fabs(a.x - b.x) <= path_tol_point() && std::fabs(a.y - b.y) <= path_tol_point();
}

// The vertices of a POLYLINE record in order, the first once more at the end
// when the polyline is closed; read straight from the records, which are
// still held, rather than copied first.
class VertexRun {
public:
    VertexRun(const PathDxfEntity* rec, bool closed)
        : node_(path_list_first(rec->children)),
          count_(rec->children ? rec->children->count + (closed && rec->children->count > 0 ? 1 : 0) : 0)
    {
    }
    int32_t count() const { return count_; }
    // Vertex i, for i that never goes down by more than one between calls
    // (a block begins with the last vertex of the one before).
    PathVertex at(int32_t i)
    {
        // The vertex handed out last is asked for again when a new block starts; the walk over the
        // list does not step back, so it is kept.
        if (i == next_ - 1)
            return last_;
        // node_ turns null after the last record, and vertex_of then gives the closing vertex.
        // With 4 records and closed set, count_ is 5: at(3) keeps its bulge for the closing
        // segment, and at(4) has the place of at(0) with bulge 0.
        while (next_ <= i) {
            last_ = vertex_of(node_);
            if (next_ == 0)
                first_ = last_;
            node_ = node_ ? path_node_next(node_) : nullptr;
            ++next_;
        }
        if (i == count_ - 1)
            last_.bulge = 0.0;  // the final vertex has no segment
        return last_;
    }

private:
    PathVertex vertex_of(PathNode* node) const
    {
        if (!node)  // the closing vertex
            return PathVertex{first_.x, first_.y, 0.0};
        const auto* v = static_cast<const PathDxfEntity*>(path_node_data(node));
        return PathVertex{path_dxf_get_real(v, 10), path_dxf_get_real(v, 20), path_dxf_get_real(v, 42)};
    }

    PathNode* node_;
    int32_t count_;
    int32_t next_ = 0;
    PathVertex first_{};
    PathVertex last_{};
};

// Builds the path from blocks of at most k_block_vertices vertices, the first in the body and the
// others in body->more. The run must hold at least one vertex, which polyline_of_record sees to.
// With 25000 vertices the blocks cover 0 to 9999, 9999 to 19998 and 19998 to 24999.
PathObj* polyline_of_vertices(VertexRun& run)
{
    const int32_t n = run.count();
    const int32_t main_count = n < k_block_vertices ? n : k_block_vertices;
    PathObj* path = path_poly_alloc(main_count, main_count);
    if (!path)
        return nullptr;
    PathPolyBody* body = path_poly_body_of(path);
    if (!body || !body->vertices || body->capacity < main_count) {
        path_free(path);
        return nullptr;
    }
    for (int32_t i = 0; i < main_count; ++i)
        body->vertices[i] = run.at(i);
    // No segment of this block starts at its last vertex. This clears the block's copy alone: the
    // run still holds the bulge, and the next block begins with it.
    body->vertices[main_count - 1].bulge = 0.0;
    body->count = main_count;

    // Further blocks, each beginning with the last vertex of the one before.
    int32_t first = main_count - 1;
    while (first < n - 1) {
        const int32_t count = (n - first) < k_block_vertices ? (n - first) : k_block_vertices;
        auto* block = static_cast<PathVertexBlock*>(path_mem_alloc(sizeof(PathVertexBlock)));
        PathVertex* vertices = block ? path_vertices_alloc(count) : nullptr;
        if (!body->more)
            body->more = path_list_new();
        if (!block || !vertices || !body->more) {
            path_vertices_free(vertices);
            path_mem_free(block);
            path_free(path);
            return nullptr;
        }
        for (int32_t i = 0; i < count; ++i)
            vertices[i] = run.at(first + i);
        vertices[count - 1].bulge = 0.0;
        block->vertices = vertices;
        block->count = count;
        block->capacity = count;
        if (!path_list_append(body->more, block)) {
            path_vertices_free(vertices);
            path_mem_free(block);
            path_free(path);
            return nullptr;
        }
        first += count - 1;
    }
    path->start = PathParam{0.0, 0};
    // n vertices make n - 1 segments, numbered from 0: for n = 5 the path ends at parameter 4.0 in
    // segment 3.
    path->end = PathParam{static_cast<double>(n - 1), n - 2};
    path_update_box(path);
    return path;
}

PathObj* polyline_of_record(const PathDxfEntity* rec)
{
    VertexRun run(rec, (path_dxf_get_int(rec, 70) & 1) != 0);
    if (run.count() == 0)
        return nullptr;
    return polyline_of_vertices(run);
}

// Uses just the vertices with bit 16 in code 70, the control points of the spline's frame. Fitted
// vertices in the same list are left out, as the curve is built anew from the frame.
PathObj* spline_of_record(const PathDxfEntity* rec, int32_t order)
{
    const bool closed = (path_dxf_get_int(rec, 70) & 1) != 0;
    std::vector<PathPoint> frame;
    for (PathNode* node = path_list_first(rec->children); node; node = path_node_next(node)) {
        const auto* v = static_cast<const PathDxfEntity*>(path_node_data(node));
        if (path_dxf_get_int(v, 70) & 16)
            frame.push_back(PathPoint{path_dxf_get_real(v, 10), path_dxf_get_real(v, 20)});
    }
    const int32_t m = static_cast<int32_t>(frame.size());
    if (m < (closed ? 2 : order))
        return nullptr;
    // A closed spline has order - 1 further control points: 5 frame points of order 4 make 8. The
    // loop below fills the first m, and the rest is left to spline_body_make_periodic.
    const int32_t count = closed ? m + order - 1 : m;
    PathObj* path = path_spline_new(count, order, 2);
    if (!path)
        return nullptr;
    PathSplineBody* body = path_spline_body_of(path);
    for (int32_t i = 0; i < m; ++i) {
        body->control[3 * i] = frame[static_cast<std::size_t>(i)].x;
        body->control[3 * i + 1] = frame[static_cast<std::size_t>(i)].y;
        body->control[3 * i + 2] = 1.0;
    }
    if (closed && !spline_body_make_periodic(body)) {
        path_free(path);
        return nullptr;
    }
    // A B-spline runs from knot order - 1 to knot count. With order 4 and count 8 that is knots[3]
    // to knots[8], the last span being number 7.
    path->start = PathParam{body->knots[order - 1], order - 1};
    path->end = PathParam{body->knots[body->count], body->count - 1};
    path_update_box(path);
    return path;
}

// What reading the next group of a search gave.
enum class GroupStep { End, Skipped, String };

// Reads the next group code into c; a value that is not a string is passed
// over (Skipped), a string value is left for the caller. End at the end of
// the data or on a read error.
GroupStep next_group(PathDxfFile* f, int32_t* c)
{
    if (!read_code(f, c))
        return GroupStep::End;
    // In a binary file a code the library has no slot for still needs a class, or its value could
    // not be passed; in a text file skip_value reads one line whatever the code.
    const PathDxfClass cls = is_binary(f) ? binary_skip_class(*c) : path_dxf_code_class(*c);
    if (cls == PATH_DXF_CLASS_STRING)
        return GroupStep::String;
    return skip_value(f, *c) ? GroupStep::Skipped : GroupStep::End;
}

}  // namespace

// --- public operations -------------------------------------------------------------------

bool path_dxf_read_failed(const PathDxfFile* file)
{
    return file && file->failed;
}

int32_t path_dxf_read_dropped(const PathDxfFile* file)
{
    return file ? file->dropped : 0;
}

PathDxfPos path_dxf_tell(const PathDxfFile* file)
{
    return is_reading(file) ? tell(file) : -1;
}

// Where the stream stands after a find depends on the group. With a string value asked for, it is
// past that value; with value null, a string is still to be read. A number has been read past and
// is found by its code alone. When nothing is found the stream goes back, but *position keeps the
// last group looked at.
bool path_dxf_find_group(PathDxfFile* f, int32_t code, const char* value, PathDxfPos* position)
{
    if (!is_reading(f))
        return false;
    const PathDxfPos start = tell(f);
    char text[k_line];
    for (;;) {
        const PathDxfPos here = tell(f);
        if (position)
            *position = here;
        int32_t c = 0;
        const GroupStep step = next_group(f, &c);
        if (step == GroupStep::End)
            break;
        if (step == GroupStep::Skipped) {
            if (c == code)
                return true;
            continue;
        }
        if (c == code && !value)
            return true;
        if (!read_string(f, text, k_line))
            break;
        if (c == code && value && std::strcmp(text, value) == 0)
            return true;
        if ((c == 0 || c == 9) && std::strcmp(text, "EOF") == 0)
            break;
    }
    seek_to(f, start);
    return false;
}

// The two groups must follow each other directly; a group in between, even a number, clears
// after_a. The stream is left past the second value, and *position, set on success alone, is the
// start of the first group.
bool path_dxf_find_group_pair(PathDxfFile* f, int32_t code_a, const char* value_a, int32_t code_b, const char* value_b,
                              PathDxfPos* position)
{
    if (!is_reading(f) || !value_a || !value_b)
        return false;
    const PathDxfPos start = tell(f);
    char text[k_line];
    bool after_a = false;
    PathDxfPos pos_a = 0;
    for (;;) {
        const PathDxfPos here = tell(f);
        int32_t c = 0;
        const GroupStep step = next_group(f, &c);
        if (step == GroupStep::End)
            break;
        if (step == GroupStep::Skipped) {
            after_a = false;
            continue;
        }
        if (!read_string(f, text, k_line))
            break;
        if (after_a && c == code_b && std::strcmp(text, value_b) == 0) {
            if (position)
                *position = pos_a;
            return true;
        }
        if ((c == 0 || c == 9) && std::strcmp(text, "EOF") == 0)
            break;
        // A group that failed as the second may still be the first of a new pair, as with SECTION,
        // SECTION, TABLES.
        after_a = c == code_a && std::strcmp(text, value_a) == 0;
        if (after_a)
            pos_a = here;
    }
    seek_to(f, start);
    return false;
}

// Sets in_block along with the place for entities and blocks, since end_record needs it to judge
// an ENDBLK. The other kinds leave in_block as it was, so entities at a stored position are read
// with the setting of the last such seek.
bool path_dxf_seek(PathDxfFile* f, const char* name, int32_t kind, PathDxfPos position)
{
    if (!is_reading(f))
        return false;
    switch (kind) {
    case PATH_DXF_SEEK_ENTITIES:
        if (name ? seek_block(f, name) : seek_section(f, PATH_DXF_ENTITIES)) {
            f->in_block = name != nullptr;
            return true;
        }
        return false;
    case PATH_DXF_SEEK_BLOCKS:
        if (seek_section(f, PATH_DXF_BLOCKS)) {
            // Read from here, the entities are those of the first block.
            f->in_block = true;
            return true;
        }
        return false;
    case PATH_DXF_SEEK_TABLE: {
        const PathDxfPos start = tell(f);
        if (!seek_section(f, PATH_DXF_TABLES))
            return false;
        if (!name)
            return true;
        // The search for code 70 also passes its value, so reading goes on right after that group
        // of the table's head.
        if (path_dxf_find_group_pair(f, 0, "TABLE", 2, name, nullptr) && path_dxf_find_group(f, 70, nullptr, nullptr))
            return true;
        seek_to(f, start);
        return false;
    }
    case PATH_DXF_SEEK_POSITION: return seek_to(f, position);
    case PATH_DXF_SEEK_HEADER: return seek_section(f, PATH_DXF_HEADER);
    default: return false;
    }
}

// For a reading context null has three meanings. With more true, a record was passed over and the
// next call goes on behind it; with more false and failed clear, the list has ended; with more
// false and failed set, there was an error. Once failed is set, no further entity is read.
PathDxfEntity* path_dxf_read_entity(PathDxfFile* f, bool* more)
{
    bool dummy = false;
    if (!more)
        more = &dummy;
    *more = false;
    if (!is_reading(f) || f->failed)
        return nullptr;
    char name[k_line];
    // The section ends with ENDSEC: running out of input first means the
    // file was cut short.
    if (!path_dxf_find_group(f, 0, nullptr, nullptr) || !read_string(f, name, k_line)) {
        f->failed = true;
        return nullptr;
    }
    const EndRecord end = end_record(f, name);
    *more = end != EndRecord::Ends;
    if (end != EndRecord::None)
        return nullptr;
    const uint32_t type = path_dxf_type_of_name(name);
    // Just the name of an unknown entity has been read; the next search for a code 0 passes its
    // groups.
    if (type == 0)
        return nullptr;
    PathDxfEntity* rec = read_record(f, type);
    if (!rec) {
        *more = false;
        return nullptr;
    }
    Sequence seq = Sequence::Complete;
    // A POLYLINE is read with its vertices in any case, an INSERT with a sequence just when an
    // ATTRIB comes next.
    if (type == PATH_DXF_POLYLINE)
        seq = read_children(f, rec, PATH_DXF_VERTEX);
    else if (type == PATH_DXF_INSERT && next_group_is_attrib(f))
        seq = read_children(f, rec, PATH_DXF_ATTRIB);
    if (seq == Sequence::Complete)
        return rec;
    path_dxf_entity_free(rec);
    if (seq == Sequence::Broken) {
        // Only the broken record is lost; the entity that broke it comes next.
        ++f->dropped;
        return nullptr;
    }
    f->failed = true;
    *more = false;
    return nullptr;
}

// Goes on past skipped records and those the filter refuses, until one fits or more turns false.
// The caller owns the record returned, and asks path_dxf_read_failed whether null was the end or
// an error.
PathDxfEntity* path_dxf_read_next(PathDxfFile* f, const PathDxfFilter* filter)
{
    bool more = true;
    while (more) {
        PathDxfEntity* rec = path_dxf_read_entity(f, &more);
        if (!rec)
            continue;
        if (path_dxf_filter_match(rec, filter)) {
            path_dxf_copy_string(f->last_layer, sizeof f->last_layer, path_dxf_entity_layer(rec));
            return rec;
        }
        path_dxf_entity_free(rec);
    }
    return nullptr;
}

// Builds a new path and leaves the record as it is. Null stands for a type without a path here as
// well as for values or vertices that give none.
PathObj* path_dxf_path_of_entity(const PathDxfEntity* rec)
{
    if (!rec)
        return nullptr;
    switch (rec->type) {
    case PATH_DXF_LINE: return path_line_new(corner(rec, 0), corner(rec, 1));
    case PATH_DXF_CIRCLE: return path_circle_new(corner(rec, 0), std::fabs(path_dxf_get_real(rec, 40)));
    case PATH_DXF_ARC: {
        const double a0 = path_dxf_get_real(rec, 50);
        const double a1 = path_dxf_get_real(rec, 51);
        const double start = a0 * k_deg_to_rad;
        double sweep = (a1 - a0) * k_deg_to_rad;
        // Angles are in degrees and the arc runs from code 50 to code 51, possibly through 0. From
        // 350 to 10 the difference is -340 degrees, or -5.934 rad, and a full turn makes it 0.349
        // rad, which is 20 degrees.
        if (sweep < 0.0)
            sweep += k_two_pi;
        // Finite angles can still overflow in the subtraction, as 1e308 minus -1e308 does.
        if (!std::isfinite(start) || !std::isfinite(sweep))
            return nullptr;
        return path_arc_new(corner(rec, 0), std::fabs(path_dxf_get_real(rec, 40)), start, sweep, 1);
    }
    case PATH_DXF_TRACE: {
        const PathPoint p[4] = {corner(rec, 0), corner(rec, 1), corner(rec, 2), corner(rec, 3)};
        return path_poly_from_points(p, 4);
    }
    case PATH_DXF_SOLID: {
        const PathPoint c1 = corner(rec, 0), c2 = corner(rec, 1), c3 = corner(rec, 2), c4 = corner(rec, 3);
        // Equal third and fourth corners mean a triangle, closed by its first corner.
        if (same_xy(c3, c4)) {
            const PathPoint p[4] = {c1, c2, c3, c1};
            return path_poly_from_points(p, 4);
        }
        // The third and fourth corners of a SOLID lie crosswise, so they change places in the
        // outline: (0,0), (1,0), (0,1), (1,1) becomes (0,0), (1,0), (1,1), (0,1) and back to
        // (0,0).
        const PathPoint p[5] = {c1, c2, c4, c3, c1};
        return path_poly_from_points(p, 5);
    }
    case PATH_DXF_3DFACE: {
        const PathPoint p[4] = {corner(rec, 0), corner(rec, 1), corner(rec, 2), corner(rec, 3)};
        return path_poly_from_points(p, same_xy(p[2], p[3]) ? 3 : 4);
    }
    case PATH_DXF_POLYLINE: {
        const int32_t smooth = path_dxf_get_int(rec, 75);
        if (smooth == 0)
            return polyline_of_record(rec);
        // Code 75 names the smoothing: 5 is a quadratic B-spline, order 3, and 6 a cubic one,
        // order 4. Other values apart from 0 give no path.
        if (smooth == 5 || smooth == 6)
            return spline_of_record(rec, smooth == 5 ? 3 : 4);
        return nullptr;
    }
    default: return nullptr;
    }
}

// Entities that give no path are freed and passed over, so null comes at the end of the list or
// after an error, not for one odd record. Without a filter from the caller, the geometry mask
// selects the types.
PathObj* path_dxf_read_next_path(PathDxfFile* f, const PathDxfFilter* filter)
{
    PathDxfFilter fallback{PATH_DXF_GEOMETRY_MASK, {}, PATH_DXF_COLOUR_UNSET, nullptr, 0};
    const PathDxfFilter* used = filter ? filter : &fallback;
    for (;;) {
        PathDxfEntity* rec = path_dxf_read_next(f, used);
        if (!rec)
            return nullptr;
        PathObj* path = path_dxf_path_of_entity(rec);
        path_dxf_entity_free(rec);
        if (path)
            return path;
    }
}

// Appends to paths, or to a new list when that is null, and returns the list; a file without
// matching entities gives it unchanged, not null. After a null result nothing has been added: a
// file that fails halfway gives no partial result.
PathList* path_dxf_read_paths(const std::filesystem::path& file_name, const char* block_name,
                              const PathDxfFilter* filter, PathList* paths)
{
    PathDxfFile* f = path_dxf_open(file_name, PATH_DXF_MODE_READ);
    if (!f)
        return nullptr;
    if (!path_dxf_seek(f, block_name, PATH_DXF_SEEK_ENTITIES)) {
        path_dxf_close(f);
        return nullptr;
    }
    const bool created = paths == nullptr;
    PathList* list = created ? path_list_new() : paths;
    if (!list) {
        path_dxf_close(f);
        return nullptr;
    }
    // The last node before the reading marks where the new ones begin, should they have to be
    // taken out again; it is null for an empty list.
    PathNode* before = list->tail;
    bool ok = true;
    while (PathObj* path = path_dxf_read_next_path(f, filter)) {
        if (!path_list_append(list, path)) {
            path_free(path);
            ok = false;
            break;
        }
    }
    // The loop also ends on a truncated or malformed file, so the flag has to be read here, before
    // the close frees the context.
    if (path_dxf_read_failed(f))
        ok = false;
    path_dxf_close(f);
    if (ok)
        return list;
    // Leave the caller's list as it was.
    PathNode* node = before ? path_node_next(before) : path_list_first(list);
    while (node) {
        PathNode* next = path_node_next(node);
        path_free(static_cast<PathObj*>(path_node_data(node)));
        path_list_remove_node(list, node);
        node = next;
    }
    if (created)
        path_list_delete(list);
    return nullptr;
}
