/*
 * Turns path objects into DXF entity records and writes such records as text groups into the four
 * sections of an open DXF file. A path becomes a LINE, ARC, CIRCLE or POLYLINE record, takes its
 * layer, colour and the like from an attribute set, and is then laid out field by field from the
 * template of its type. An entity is formatted whole into a string before a byte reaches the
 * stream, so one that fails to format leaves the file and its state as they were. Sections run in
 * fixed order, tracked by bits in the context; skipped ones are written empty.
 */
#include "core/geometry/path/dxf/PathDxfWriter.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/geometry/path/curve/PathSplineEval.h"
#include "core/geometry/path/curve/PathSplineInterp.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "platform/base/Encoding.h"

namespace {

constexpr double k_two_pi = 6.283185307179586;
constexpr double k_rad_to_deg = 57.29577951308231;

// Section bits of the writing state.
uint32_t begun_bit(int32_t section)
{
    // Each section owns one begun and one ended bit, found by shifting by the section number; the
    // section constants therefore have to stay consecutive.
    return PATH_DXF_STATE_BEGUN << section;
}

uint32_t ended_bit(int32_t section)
{
    return PATH_DXF_STATE_ENDED << section;
}

bool valid_section(int32_t section)
{
    return section >= PATH_DXF_HEADER && section <= PATH_DXF_ENTITIES;
}

// Indexed directly by the section number, so the order here has to match the constants, and
// callers check valid_section first.
const char* const k_section_names[4] = {"HEADER", "TABLES", "BLOCKS", "ENTITIES"};

bool is_writing(const PathDxfFile* f)
{
    return f && (f->mode & PATH_DXF_MODE_WRITE) && f->out.IsOpen();
}

// Appends the bytes to the file being written; a failed write poisons the
// context so that the file is not put in place.
bool put(PathDxfFile* f, const std::string& bytes)
{
    if (!is_writing(f) || f->failed)
        return false;
    // Nothing to write counts as success; the failed flag was tested before this, so a poisoned
    // context still answers false.
    if (bytes.empty())
        return true;
    if (!f->out.Write(bytes)) {
        f->failed = true;
        return false;
    }
    return true;
}

// Right-aligns the number in the given width and never truncates: with width 3, code 0 gives two
// spaces and "0", while 1000 keeps its four digits. The 32-byte buffer holds every long long, sign
// included.
void append_padded(std::string* out, long long value, int width)
{
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    const int len = static_cast<int>(res.ptr - buf);
    if (len < width)
        out->append(static_cast<std::size_t>(width - len), ' ');
    out->append(buf, res.ptr);
}

void append_code(std::string* out, int32_t code)
{
    append_padded(out, code, 3);
    out->append("\r\n");
}

// A string value line: Windows-1252 in the file; a line break inside would
// split the group, so such a value is refused.
bool append_string_value(std::string* out, const char* text)
{
    // A null text is written as an empty line, which keeps the code and value lines in pairs.
    std::string_view view(text ? text : "");
    bool ascii = true;
    for (char c : view) {
        if (c == '\r' || c == '\n')
            return false;
        if (static_cast<unsigned char>(c) >= 0x80)
            ascii = false;
    }
    // Plain ASCII has the same bytes in both encodings, so the conversion is needed just for text
    // with a byte of 0x80 or above.
    if (ascii)
        out->append(view);
    else
        out->append(Utf8ToCp1252(view));
    out->append("\r\n");
    return true;
}

int32_t real_limit(const PathDxfFile* f, int32_t code)
{
    // The extrusion direction is a unit vector: full precision.
    if (code >= 201 && code <= 999)
        return 16;
    // Without a context the limit falls back to 6 decimals, which lets path_dxf_format_group work
    // with a null file.
    return f ? f->decimals : 6;
}

bool append_real_value(std::string* out, double value, int32_t limit)
{
    std::string text;
    // Refuses NaN, which has no form in the file. The caller has already appended the code line by
    // then and must drop the whole string.
    if (!path_dxf_format_real(value, limit, &text))
        return false;
    out->append(text);
    out->append("\r\n");
    return true;
}

// Write rules of the template markers.
bool rule_skips(int32_t rule, PathDxfClass cls, const uint8_t* slot)
{
    double target;
    switch (rule) {
    case PATH_DXF_T_SKIP0: target = 0.0; break;
    case PATH_DXF_T_SKIP1: target = 1.0; break;
    case PATH_DXF_T_SKIPM1: target = -1.0; break;
    // ALWAYS, LAYER and STYLE end up here: the field is written even when empty, and format_fields
    // puts in the default text for the last two.
    default: return false;
    }
    switch (cls) {
    // For strings, the three skip rules mean the same thing: leave the field out when it is empty.
    // The target number matters to reals and integers alone.
    case PATH_DXF_CLASS_STRING: return path_dxf_slot_string(slot)[0] == '\0';
    case PATH_DXF_CLASS_REAL: {
        double v;
        std::memcpy(&v, slot, sizeof v);
        // Reals are compared within the point tolerance, so a value of almost 1 is dropped under
        // SKIP1 just like 1 itself; integers below have to match exactly.
        return std::fabs(v - target) <= path_tol_point();
    }
    case PATH_DXF_CLASS_INT: {
        int32_t v;
        std::memcpy(&v, slot, sizeof v);
        return v == static_cast<int32_t>(target);
    }
    default: return true;
    }
}

// The state that an entity changes, applied to the context only once the
// entity has reached the stream.
struct WriteState {
    uint32_t state;
    char last_layer[PATH_DXF_SHORT_STRING];
};

// Closes a run of VERTEX or ATTRIB entities. It takes the layer of the entity formatted last, or
// "0" if that was empty, so it has to run before last_layer is overwritten by the next entity.
void append_seqend(std::string* out, WriteState* ws)
{
    append_code(out, 0);
    append_string_value(out, "SEQEND");
    append_code(out, 8);
    append_string_value(out, ws->last_layer[0] ? ws->last_layer : "0");
    ws->state &= ~PATH_DXF_STATE_SEQUENCE;
}

// True between the SECTION and ENDSEC markers of the section; a section that was begun and ended
// no longer counts.
bool inside_section(uint32_t state, int32_t section)
{
    return (state & begun_bit(section)) && !(state & ended_bit(section));
}

// Looks the name up by walking the list of blocks held by the context. The comparison is exact,
// including upper and lower case.
bool block_known(const PathDxfFile* f, const char* name)
{
    for (PathNode* n = path_list_first(f->blocks); n; n = path_node_next(n)) {
        const auto* b = static_cast<const PathDxfBlock*>(path_node_data(n));
        if (b && std::strcmp(b->name, name) == 0)
            return true;
    }
    return false;
}

// Walks the template and the record side by side. Negative entries are markers, which change the
// rule or take up a slot; the others are group codes, each with a slot in the record. The offset
// has to move past every slot, written or not, or all later fields would be read from the wrong
// place. On false, out holds a partial entity that must be thrown away.
bool format_fields(const PathDxfFile* f, const PathDxfEntity* rec, const PathDxfTemplate* tpl, std::string* out)
{
    int32_t rule = PATH_DXF_T_ALWAYS;
    bool list_mode = false;
    bool list_written = false;
    int32_t offset = 0;
    for (const int32_t* e = path_dxf_template_body(tpl); *e != PATH_DXF_T_END; ++e) {
        const int32_t entry = *e;
        if (entry < 0) {
            const int32_t width = path_dxf_marker_width(entry);
            // Markers without width set the rule for all codes that follow, up to the next such
            // marker. Markers with a width leave the rule alone and just move the offset.
            if (width == 0)
                rule = entry;  // a default rule; the others are slots of their own
            offset += width;
            // Any other marker ends the list mode again.
            list_mode = entry == PATH_DXF_T_STRLIST;
            continue;
        }
        // The code after a string list marker has no slot of its own: it is repeated for each
        // string in the list, so three strings give three groups with the same code. Further codes
        // in this mode are passed over without moving the offset.
        if (list_mode) {
            if (!list_written) {
                for (PathNode* n = path_list_first(rec->strings); n; n = path_node_next(n)) {
                    append_code(out, entry);
                    if (!append_string_value(out, static_cast<const char*>(path_node_data(n))))
                        return false;
                }
                list_written = true;
            }
            continue;
        }
        const uint8_t* slot = path_dxf_entity_slot(rec, offset);
        const PathDxfClass cls = path_dxf_code_class(entry);
        // The offset moves on before any of the skips below, and the bound check comes before the
        // slot is read, so a record shorter than its template is refused instead of being read
        // past its end.
        offset += path_dxf_code_width(entry);
        if (offset > rec->size)
            return false;

        if (entry == 5)
            continue;  // handles are the reading program's business
        if (entry == 6 && rec->linetype_absent)
            continue;
        if (entry == 62) {
            if (rec->colour_absent)
                continue;
            int32_t colour;
            // Slots are raw bytes at computed offsets; copying them out avoids relying on their
            // alignment.
            std::memcpy(&colour, slot, sizeof colour);
            if (colour == PATH_DXF_COLOUR_UNSET)
                continue;
        }
        // All three components are examined here, at the first of them, because the rule set now
        // stays in force for the codes 220 and 230 after it. A direction of (0, 0, 1) then gives
        // three groups, and its zeros are not dropped by a skip rule.
        if (entry == 210) {
            // An extrusion other than none is written whole.
            for (int32_t c : {210, 220, 230})
                if (std::fabs(path_dxf_get_real(rec, c)) > path_tol_point())
                    rule = PATH_DXF_T_ALWAYS;
        }
        if (rule_skips(rule, cls, slot))
            continue;

        append_code(out, entry);
        switch (cls) {
        case PATH_DXF_CLASS_STRING: {
            const char* text = path_dxf_slot_string(slot);
            if (text[0] == '\0' && rule == PATH_DXF_T_LAYER)
                text = "0";
            else if (text[0] == '\0' && rule == PATH_DXF_T_STYLE)
                text = "STANDARD";
            if (!append_string_value(out, text))
                return false;
            break;
        }
        case PATH_DXF_CLASS_REAL: {
            double v;
            std::memcpy(&v, slot, sizeof v);
            if (!append_real_value(out, v, real_limit(f, entry)))
                return false;
            break;
        }
        case PATH_DXF_CLASS_INT: {
            int32_t v;
            std::memcpy(&v, slot, sizeof v);
            append_padded(out, v, 6);
            out->append("\r\n");
            break;
        }
        default: break;
        }
    }
    return true;
}

// Formats one entity and, for a POLYLINE or INSERT, its children by calling itself. Changes go to
// ws and out alone; both may be half updated when it returns false, so the caller must discard
// them together.
bool format_entity(const PathDxfFile* f, const PathDxfEntity* rec, WriteState* ws, std::string* out)
{
    const PathDxfTemplate* tpl = rec ? path_dxf_template(rec->type, f->release) : nullptr;
    if (!tpl || rec->size < tpl->size)
        return false;
    // Outside the BLOCKS section an INSERT has to name a block the context knows. While blocks are
    // still being written this check is left out, so a block may refer to one not yet in the list.
    if (rec->type == PATH_DXF_INSERT && !inside_section(ws->state, PATH_DXF_BLOCKS) &&
        !block_known(f, path_dxf_get_string(rec, 2)))
        return false;
    // A caller may write VERTEX or ATTRIB records one by one after their parent. The first entity
    // of another type shows that the run is over, and its SEQEND has to come before that entity's
    // own groups.
    if ((ws->state & PATH_DXF_STATE_SEQUENCE) && rec->type != PATH_DXF_VERTEX && rec->type != PATH_DXF_ATTRIB)
        append_seqend(out, ws);

    append_code(out, 0);
    append_string_value(out, path_dxf_name_of_type(rec->type));
    if (!format_fields(f, rec, tpl, out))
        return false;
    // Extended data items carry no template in this system: nothing to write.

    path_dxf_copy_string(ws->last_layer, sizeof ws->last_layer, path_dxf_entity_layer(rec));
    // Marks the run as open. For children written by the loop below, the SEQEND after the loop
    // clears the bit again; for records written singly it stays set until another entity or the
    // end of the section closes the run.
    if (rec->type == PATH_DXF_VERTEX || rec->type == PATH_DXF_ATTRIB)
        ws->state |= PATH_DXF_STATE_SEQUENCE;
    if ((rec->type == PATH_DXF_POLYLINE || rec->type == PATH_DXF_INSERT) && rec->children && rec->children->count > 0) {
        for (PathNode* n = path_list_first(rec->children); n; n = path_node_next(n))
            if (!format_entity(f, static_cast<const PathDxfEntity*>(path_node_data(n)), ws, out))
                return false;
        append_seqend(out, ws);
    }
    return true;
}

bool write_marker(PathDxfFile* f, const char* name, const char* section_name)
{
    std::string out;
    append_code(&out, 0);
    append_string_value(&out, name);
    if (section_name) {
        append_code(&out, 2);
        append_string_value(&out, section_name);
    }
    return put(f, out);
}

// Closes an open run outside of format_entity, when a block or section ends. The context takes the
// new state after the write succeeded, so a failed write leaves the run marked as open.
bool write_seqend(PathDxfFile* f)
{
    WriteState ws{f->state, {}};
    std::memcpy(ws.last_layer, f->last_layer, sizeof ws.last_layer);
    std::string out;
    append_seqend(&out, &ws);
    if (!put(f, out))
        return false;
    f->state = ws.state;
    return true;
}

// Begun and ended bits of all sections after the given one. For BLOCKS that is the pair of
// ENTITIES; for ENTITIES the result is 0.
uint32_t later_bits(int32_t section)
{
    uint32_t bits = 0;
    for (int32_t s = section + 1; s <= PATH_DXF_ENTITIES; ++s)
        bits |= begun_bit(s) | ended_bit(s);
    return bits;
}

// --- entities of paths -----------------------------------------------------------------

PathDxfEntity* new_record(uint32_t type, const PathDxfFile* f)
{
    return path_dxf_entity_new(type, f);
}

// Takes over the child in every case: it is either appended to the parent or freed here, so the
// caller must not free it after a false. The child list is created with the first child.
bool add_child(PathDxfEntity* parent, PathDxfEntity* child)
{
    if (!child)
        return false;
    if (!parent->children) {
        parent->children = path_list_new();
        if (!parent->children) {
            path_dxf_entity_free(child);
            return false;
        }
    }
    if (!path_list_append(parent->children, child)) {
        path_dxf_entity_free(child);
        return false;
    }
    return true;
}

bool add_vertex(PathDxfEntity* parent, const PathDxfFile* f, double x, double y, double bulge, int32_t flags)
{
    PathDxfEntity* v = new_record(PATH_DXF_VERTEX, f);
    if (!v)
        return false;
    path_dxf_set_real(v, 10, x);
    path_dxf_set_real(v, 20, y);
    path_dxf_set_real(v, 42, bulge);
    path_dxf_set_int(v, 70, flags);
    return add_child(parent, v);
}

PathDxfEntity* line_record(const PathDxfFile* f, const PathPoint& a, const PathPoint& b)
{
    PathDxfEntity* rec = new_record(PATH_DXF_LINE, f);
    if (!rec)
        return nullptr;
    path_dxf_set_real(rec, 10, a.x);
    path_dxf_set_real(rec, 20, a.y);
    path_dxf_set_real(rec, 11, b.x);
    path_dxf_set_real(rec, 21, b.y);
    return rec;
}

PathDxfEntity* line_of_path(const PathDxfFile* f, const PathObj* path)
{
    PathPoint a{0.0, 0.0};
    PathPoint b{0.0, 0.0};
    if (!path_start_point(path, &a) || !path_end_point(path, &b))
        return nullptr;
    return line_record(f, a, b);
}

PathDxfEntity* arc_of_path(const PathDxfFile* f, const PathObj* path)
{
    PathPoint centre{0.0, 0.0};
    double radius = 0.0;
    double start = 0.0;
    double sweep = 0.0;
    int32_t direction = 0;
    // If the path yields no arc data, its end points are joined by a straight LINE instead.
    if (!path_arc_data(path, &centre, &radius, &start, &sweep, &direction))
        return line_of_path(f, path);
    // A sweep within the base tolerance of a full turn becomes a CIRCLE, which needs no angles;
    // anything shorter is an ARC.
    const bool partial = sweep <= k_two_pi - path_tol_base();
    PathDxfEntity* rec = new_record(partial ? PATH_DXF_ARC : PATH_DXF_CIRCLE, f);
    if (!rec)
        return nullptr;
    path_dxf_set_real(rec, 10, centre.x);
    path_dxf_set_real(rec, 20, centre.y);
    path_dxf_set_real(rec, 40, radius);
    if (partial) {
        double a0;
        double a1;
        // A DXF arc runs counterclockwise from code 50 to code 51. For the other direction the
        // ends are therefore swapped: a start at 90 degrees with a sweep of 180 gives a0 = -90,
        // raised to 270, and a1 = 90.
        if (direction == 1) {
            a0 = start * k_rad_to_deg;
            a1 = (start + sweep) * k_rad_to_deg;
        } else {
            a0 = (start - sweep) * k_rad_to_deg;
            a1 = start * k_rad_to_deg;
            if (a0 < 0.0)
                a0 += 360.0;
            if (a1 < 0.0)
                a1 += 360.0;
        }
        path_dxf_set_real(rec, 50, a0);
        path_dxf_set_real(rec, 51, a1);
    }
    return rec;
}

// A POLYLINE of every block of the body; closed when its ends coincide.
PathDxfEntity* polyline_of_body(const PathDxfFile* f, const PathPolyBody* body)
{
    if (!body || poly_body_vertex_count(body) < 1)
        return nullptr;
    PathDxfEntity* rec = new_record(PATH_DXF_POLYLINE, f);
    if (!rec)
        return nullptr;
    // A single vertex is no closed figure, and a POLYLINE needs a vertex.
    const bool closed = poly_body_vertex_count(body) >= 2 && poly_body_is_closed(body);
    int32_t flags = closed ? 1 : 0;
    const PathVertex* last = nullptr;
    bool ok = true;
    // Writes all vertices of a block but the last, which is merely remembered, as the next block
    // is expected to start at that point. What remains in last after the final block is the end of
    // the whole polyline.
    auto write_block = [&](const PathVertexBlock* blk) {
        if (!blk || blk->count < 1 || !blk->vertices)
            return;
        for (int32_t i = 0; ok && i < blk->count - 1; ++i) {
            const PathVertex& v = blk->vertices[i];
            if (std::fabs(v.bulge) > path_tol_point())
                flags |= 2;
            ok = add_vertex(rec, f, v.x, v.y, v.bulge, 0);
        }
        last = &blk->vertices[blk->count - 1];
    };
    write_block(body);
    for (PathNode* n = path_list_first(body->more); ok && n; n = path_node_next(n))
        write_block(static_cast<const PathVertexBlock*>(path_node_data(n)));
    // An open polyline still needs its end point. A closed one leaves it out, since flag 1 draws
    // the closing span: a square stored as five vertices, the fifth repeating the first, is
    // written as four.
    if (ok && !closed && last)
        ok = add_vertex(rec, f, last->x, last->y, 0.0, 0);
    if (!ok) {
        path_dxf_entity_free(rec);
        return nullptr;
    }
    path_dxf_set_int(rec, 70, flags);
    return rec;
}

PathDxfEntity* polyline_of_path(const PathDxfFile* f, const PathObj* path)
{
    const auto* body = path_poly_body_of(path);
    if (!body)
        return nullptr;
    const int32_t n = poly_body_vertex_count(body);
    const double tol = path_tol_base();
    // The parameter runs from 0 to n - 1, one unit per span. With five vertices the full range is
    // 0 to 4, so an end at 2.5 means a trimmed path: a cut copy of the body is written and then
    // freed, as the record keeps its own values.
    if (path->start.t > tol || path->end.t < (n - 1) - tol) {
        PathPolyBody* part = path_poly_range_copy(body, path->start.t, path->end.t);
        if (!part)
            return nullptr;
        PathDxfEntity* rec = polyline_of_body(f, part);
        poly_body_free(part);
        return rec;
    }
    return polyline_of_body(f, body);
}

// Writes an ellipse as a polyline of arcs, since no record type for ellipses is used here. The
// temporary arc path is freed once the record is built.
PathDxfEntity* ellipse_of_path(const PathDxfFile* f, const PathObj* path)
{
    PathPoint centre{0.0, 0.0};
    double a = 0.0;
    double b = 0.0;
    double rotation = 0.0;
    if (!path_curve_query(path, &centre, &a, &b, &rotation))
        return nullptr;
    const double tol = path_tol_base();
    // The parameter of a whole ellipse runs from 0 to 2. Ends within tolerance of these limits get
    // exactly 0 and a full turn, so a whole ellipse does not depend on an angle computed at the
    // point where its start and end meet.
    const double a0 = std::fabs(path->start.t) <= tol ? 0.0 : path_ellipse_angle_at(path, path->start);
    const double a1 = std::fabs(path->end.t - 2.0) <= tol ? k_two_pi : path_ellipse_angle_at(path, path->end);
    PathObj* arcs = path_ellipse_arcs(centre, a, b, rotation, a0, a1);
    if (!arcs)
        return nullptr;
    PathDxfEntity* rec = polyline_of_path(f, arcs);
    path_free(arcs);
    // Clears flag 2, which polyline_of_body sets as soon as one vertex has a bulge; the closed
    // flag is kept.
    if (rec)
        path_dxf_set_int(rec, 70, path_dxf_get_int(rec, 70) & ~2);
    return rec;
}

// Writes a spline of order 2, 3 or 4 as a POLYLINE; other orders give null. Control points are
// stored as weighted triples, so x and y are divided by the third value, as in (4, 6, 2) for the
// point (2, 3).
PathDxfEntity* spline_of_body(const PathDxfFile* f, const PathSplineBody* body)
{
    const int32_t n = body->count;
    const int32_t k = body->order;
    if (!body->control || !body->knots || n < k || (k != 2 && k != 3 && k != 4))
        return nullptr;
    const double* cp = body->control;
    // Every weight has to be above zero because it is used as a divisor; written this way round,
    // the test also refuses NaN. It comes before the record is created, so there is nothing to
    // free yet.
    for (int32_t i = 0; i < n; ++i)
        if (!(cp[3 * i + 2] > 0.0))
            return nullptr;
    PathDxfEntity* rec = new_record(PATH_DXF_POLYLINE, f);
    if (!rec)
        return nullptr;
    const bool closed = path_spline_is_closed(body);
    bool ok = true;

    if (k == 2) {
        // Straight spans: the control points are the vertices.
        const int32_t last = closed ? n - 1 : n;
        for (int32_t i = 0; ok && i < last; ++i)
            ok = add_vertex(rec, f, cp[3 * i] / cp[3 * i + 2], cp[3 * i + 1] / cp[3 * i + 2], 0.0, 0);
        path_dxf_set_int(rec, 70, closed ? 1 : 0);
        if (!ok) {
            path_dxf_entity_free(rec);
            return nullptr;
        }
        return rec;
    }

    // Code 75 names the kind of smooth curve, 5 for quadratic and 6 for cubic, and flag 4 in code
    // 70 marks the polyline as spline-fit. The vertices follow suit: flag 16 for points of the
    // control frame, 8 for points on the curve.
    path_dxf_set_int(rec, 75, k == 3 ? 5 : 6);
    path_dxf_set_int(rec, 70, 4 | (closed ? 1 : 0));

    std::vector<double> knots(static_cast<std::size_t>(n + k));
    path_knots_clamped(n, k, knots.data());

    // The frame a periodic spline is drawn with; its stored control points otherwise.
    std::vector<double> frame;
    if (closed)
        frame = spline_body_frame_points(body);
    const double* written = frame.empty() ? cp : frame.data();
    const int32_t written_count = frame.empty() ? n : static_cast<int32_t>(frame.size() / 3);

    // The order of vertices is the first frame point, then all curve points, then the rest of the
    // frame; the loop further down starts at 1 for that reason.
    ok = add_vertex(rec, f, written[0] / written[2], written[1] / written[2], 0.0, 16);

    const int32_t s = f->spline_segments > 0 ? f->spline_segments : 8;
    const int32_t spans = n - k + 1;
    // Each span gets s samples, and an open spline one more for its end. Six control points of
    // order 4 make 3 spans, so with s = 8 there are 25 points, or 24 when closed, where the last
    // would repeat the first.
    const int32_t fits = s * spans + (closed ? 0 : 1);
    const double u_max = knots[static_cast<std::size_t>(n)];
    for (int32_t i = 0; ok && i < fits; ++i) {
        double u = static_cast<double>(i) / s;
        // Keeps the last sample from passing the end of the knot range.
        if (u > u_max)
            u = u_max;
        PathParam param{u, k - 1};
        PathPoint p{0.0, 0.0};
        ok = path_spline_eval_at(cp, n, k, knots.data(), 0.0, &param, &p, nullptr) &&
             add_vertex(rec, f, p.x, p.y, 0.0, 8);
    }
    for (int32_t i = 1; ok && i < written_count; ++i)
        ok = add_vertex(rec, f, written[3 * i] / written[3 * i + 2], written[3 * i + 1] / written[3 * i + 2], 0.0, 16);
    if (!ok) {
        path_dxf_entity_free(rec);
        return nullptr;
    }
    return rec;
}

PathDxfEntity* spline_of_path(const PathDxfFile* f, const PathObj* path)
{
    const auto* body = path_spline_body_of(path);
    if (!body || !body->knots || body->count < body->order || body->order < 1)
        return nullptr;
    const double tol = path_tol_base();
    // The curve is defined between these two knots; with order 4 and six control points they are
    // knots 3 and 6. A path that starts later or ends earlier is cut to a temporary copy, freed
    // after use.
    const double first = body->knots[body->order - 1];
    const double last = body->knots[body->count];
    if (path->start.t > first + tol || path->end.t < last - tol) {
        PathSplineBody* part = path_spline_range_copy(body, &path->start, &path->end);
        if (!part)
            return nullptr;
        PathDxfEntity* rec = spline_of_body(f, part);
        spline_body_free(part);
        return rec;
    }
    return spline_of_body(f, body);
}

}  // namespace

// Formats with as few decimals as represent the value within tolerance, up to the limit. With a
// limit of 6, 2.5 gives "2.5", 3 gives "3.0" and a third gives "0.333333". NaN is refused, and
// values from 1e18 upwards in size, infinities included, become a fixed text of that sign.
bool path_dxf_format_real(double value, int32_t decimals, std::string* out)
{
    if (!out || std::isnan(value))
        return false;
    if (value >= 1e18) {
        *out = "1.000000E+20";
        return true;
    }
    if (value <= -1e18) {
        *out = "-1.000000E+20";
        return true;
    }
    // The limit is held to 0 to 30 here, because path_dxf_set_precision stores any number it is
    // given.
    const int32_t limit = decimals < 0 ? 0 : (decimals > 30 ? 30 : decimals);
    int32_t n = limit;
    double scale = 1.0;
    for (int32_t d = 1; d <= limit; ++d) {
        scale *= 10.0;
        const double x = value * scale;
        if (std::fabs(x - std::nearbyint(x)) <= path_tol_base()) {
            n = d;
            break;
        }
    }
    // With the size below 1e18 and at most 30 decimals, the longest text is a sign, 18 digits, a
    // point and 30 digits: 50 characters.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, n);
    if (res.ec != std::errc())
        return false;
    out->assign(buf, res.ptr);
    return true;
}

// Formats a single group, code line and value line, without touching a file. The value must point
// to a C string, a double or an int32_t, according to the class of the code. When it returns
// false, out may already hold the code line.
bool path_dxf_format_group(const PathDxfFile* file, int32_t code, const void* value, std::string* out)
{
    if (!out || !value)
        return false;
    out->clear();
    append_code(out, code);
    switch (path_dxf_code_class(code)) {
    case PATH_DXF_CLASS_STRING: return append_string_value(out, static_cast<const char*>(value));
    case PATH_DXF_CLASS_REAL: {
        double v;
        std::memcpy(&v, value, sizeof v);
        return append_real_value(out, v, real_limit(file, code));
    }
    case PATH_DXF_CLASS_INT: {
        int32_t v;
        std::memcpy(&v, value, sizeof v);
        append_padded(out, v, 6);
        out->append("\r\n");
        return true;
    }
    default: return false;
    }
}

void path_dxf_set_precision(PathDxfFile* file, int32_t decimals)
{
    if (file)
        file->decimals = decimals;
}

// Opens a section and first completes all earlier ones: beginning ENTITIES on a fresh file writes
// empty HEADER, TABLES and BLOCKS sections, each call handling the section before its own.
bool path_dxf_begin_section(PathDxfFile* f, int32_t section)
{
    if (!is_writing(f) || !valid_section(section))
        return false;
    // Sections are neither repeated nor taken out of order: once ENTITIES has begun, BLOCKS can no
    // longer be opened.
    if (f->state & (begun_bit(section) | ended_bit(section) | later_bits(section)))
        return false;
    if (section == PATH_DXF_HEADER) {
        if (f->state & 0xff)
            return false;
    } else {
        const int32_t before = section - 1;
        if (!(f->state & begun_bit(before)) && !path_dxf_begin_section(f, before))
            return false;
        if (!(f->state & ended_bit(before)) && !path_dxf_end_section(f, before))
            return false;
    }
    if (!write_marker(f, "SECTION", k_section_names[section]))
        return false;
    // The bit is set after the marker was written, so a failed write does not count as a begun
    // section.
    f->state |= begun_bit(section);
    return true;
}

// Ends a section that is begun, not yet ended and not followed by a later one. Whatever is still
// open inside it is closed first, from the inside out: the run of vertices, then the block or
// table, then the section.
bool path_dxf_end_section(PathDxfFile* f, int32_t section)
{
    if (!is_writing(f) || !valid_section(section))
        return false;
    if (!(f->state & begun_bit(section)) || (f->state & ended_bit(section)) || (f->state & later_bits(section)))
        return false;
    if (section == PATH_DXF_TABLES && (f->state & PATH_DXF_STATE_OPEN)) {
        if (!write_marker(f, "ENDTAB", nullptr))
            return false;
        f->state &= ~PATH_DXF_STATE_OPEN;
    }
    if (section == PATH_DXF_BLOCKS && (f->state & PATH_DXF_STATE_OPEN)) {
        // The SEQEND belongs to the last entity of the block and so has to come before ENDBLK.
        if ((f->state & PATH_DXF_STATE_SEQUENCE) && !write_seqend(f))
            return false;
        if (!write_marker(f, "ENDBLK", nullptr))
            return false;
        f->state &= ~PATH_DXF_STATE_OPEN;
    }
    if ((section == PATH_DXF_ENTITIES || section == PATH_DXF_BLOCKS) && (f->state & PATH_DXF_STATE_SEQUENCE) &&
        !write_seqend(f))
        return false;
    if (!write_marker(f, "ENDSEC", nullptr))
        return false;
    f->state |= ended_bit(section);
    return true;
}

bool path_dxf_write_entity(PathDxfFile* f, const PathDxfEntity* record)
{
    if (!is_writing(f) || !record)
        return false;
    const PathDxfTemplate* tpl = path_dxf_template(record->type, f->release);
    // With neither BLOCKS nor ENTITIES begun, the entity opens ENTITIES by itself. If BLOCKS has
    // been ended, the caller has to begin ENTITIES first, or the next check refuses the record.
    if (!(f->state & (begun_bit(PATH_DXF_BLOCKS) | begun_bit(PATH_DXF_ENTITIES))) &&
        !path_dxf_begin_section(f, PATH_DXF_ENTITIES))
        return false;
    if (!inside_section(f->state, PATH_DXF_BLOCKS) && !inside_section(f->state, PATH_DXF_ENTITIES))
        return false;
    if (!tpl)
        return false;

    // This copy has to be taken after the section was opened, since that changes f->state; an
    // earlier copy would wipe out the new section bits when it is stored back below.
    WriteState ws{f->state, {}};
    std::memcpy(ws.last_layer, f->last_layer, sizeof ws.last_layer);
    std::string out;
    if (!format_entity(f, record, &ws, &out))
        return false;
    if (!put(f, out))
        return false;
    f->state = ws.state;
    std::memcpy(f->last_layer, ws.last_layer, sizeof f->last_layer);
    return true;
}

// Picks the record type by the kind of path. The caller owns the result and frees it with
// path_dxf_entity_free; null means that the path has no body, is of another kind or could not be
// converted.
PathDxfEntity* path_dxf_entity_of_path(PathDxfFile* file, const PathObj* path)
{
    if (!path || !path->body)
        return nullptr;
    switch (path->kind) {
    case PATH_LINE: return line_of_path(file, path);
    case PATH_ARC: return arc_of_path(file, path);
    case PATH_POLYLINE: return polyline_of_path(file, path);
    case PATH_ELLIPSE: return ellipse_of_path(file, path);
    case PATH_SPLINE:
    case 5: return spline_of_path(file, path);
    default: return nullptr;
    }
}

void path_dxf_set_attributes(PathDxfFile* file, PathDxfEntity* record, const PathDxfAttributes* attributes)
{
    (void)file;
    if (!record || !attributes)
        return;
    record->linetype_absent = attributes->linetype_absent;
    record->colour_absent = attributes->colour_absent;
    path_dxf_set_string(record, 8, attributes->layer);
    path_dxf_set_string(record, 5, attributes->handle);
    path_dxf_set_string(record, 6, attributes->linetype);

    const uint32_t t = record->type;
    if (t != PATH_DXF_POINT && t != PATH_DXF_LINE && t != PATH_DXF_3DLINE && t != PATH_DXF_3DFACE) {
        // The elevation is added to the z already in the record, so a second call with the same
        // attributes raises the record again.
        const double z = path_dxf_get_real(record, 30) + attributes->elevation;
        if (t == PATH_DXF_DIMENSION) {
            for (int32_t c : {31, 32, 36})
                path_dxf_set_real(record, c, z);
        } else {
            // Code 30 and those after it take the same z, up to the first one the record does not
            // accept.
            for (int32_t c = 30; c <= 38; ++c)
                if (!path_dxf_set_real(record, c, z))
                    break;
        }
    }
    path_dxf_set_real(record, 39, attributes->thickness);
    path_dxf_set_int(record, 62, attributes->colour);
    const double* e = attributes->extrusion;
    const double tol = path_tol_point();
    // A zero vector is no direction, so the extrusion already in the record is kept.
    if (std::fabs(e[0]) > tol || std::fabs(e[1]) > tol || std::fabs(e[2]) > tol) {
        path_dxf_set_real(record, 210, e[0]);
        path_dxf_set_real(record, 220, e[1]);
        path_dxf_set_real(record, 230, e[2]);
    }
}

// Completes the file: missing sections are written empty, open ones are ended, and EOF follows.
// The loop goes on after a failure, and the result covers all steps.
bool path_dxf_finish_file(PathDxfFile* f)
{
    if (!is_writing(f))
        return false;
    bool ok = true;
    for (int32_t s = PATH_DXF_HEADER; s <= PATH_DXF_ENTITIES; ++s) {
        if (!(f->state & begun_bit(s)) && !path_dxf_begin_section(f, s))
            ok = false;
        if ((f->state & begun_bit(s)) && !(f->state & ended_bit(s)) && !path_dxf_end_section(f, s))
            ok = false;
    }
    if (!write_marker(f, "EOF", nullptr))
        ok = false;
    // A file that could not be completed is never put in place.
    if (!ok)
        f->failed = true;
    return ok;
}

// Writes a whole file from a list of paths. Once the context is open there is no early return, so
// that it is closed on every way out.
bool path_dxf_write_paths(const std::filesystem::path& file_name, uint32_t mode, const PathList* paths,
                          const PathDxfAttributes* attributes)
{
    PathDxfFile* f = path_dxf_open(file_name, mode | PATH_DXF_MODE_WRITE);
    if (!f)
        return false;
    // Enough decimals for the point tolerance; the nudge keeps 1e-11 at 12
    // although log10 of it may come out a hair above -11.
    path_dxf_set_precision(f, static_cast<int32_t>(1.0 - std::log10(path_tol_point()) + 1e-9));
    bool ok = path_dxf_begin_section(f, PATH_DXF_ENTITIES);
    for (PathNode* n = path_list_first(paths); n; n = path_node_next(n)) {
        const auto* path = static_cast<const PathObj*>(path_node_data(n));
        if (path && path->kind == PATH_ARC && path->body && path_arc_body_of(path)->degenerate)
            continue;  // a zero-radius circle has nothing to draw
        PathDxfEntity* rec = path_dxf_entity_of_path(f, path);
        if (!rec) {
            // A path that cannot be converted turns the result to false, but the remaining paths
            // are still written, and f->failed is not set for it here.
            ok = false;
            continue;
        }
        path_dxf_set_attributes(f, rec, attributes);
        if (!path_dxf_write_entity(f, rec))
            ok = false;
        // The record was needed just for the write; it is freed whether or not that succeeded.
        path_dxf_entity_free(rec);
    }
    if (!path_dxf_end_section(f, PATH_DXF_ENTITIES))
        ok = false;
    if (!path_dxf_finish_file(f))
        ok = false;
    if (!path_dxf_context_close(f))
        ok = false;
    return ok;
}
