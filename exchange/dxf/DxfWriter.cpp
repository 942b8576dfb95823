/*
 * Writes a drawing database as DXF text, first into a string in memory and then to disk. Writer
 * goes through the database in file order (header, tables, blocks, model space) and hands each
 * value to GroupWriter, which appends it as a code line and a value line. The characters of the
 * drawing are collected beforehand, because the code page has to be chosen before the first string
 * is encoded. Layer, line type, colour and text style are kept in Writer from one entity to the
 * next, so the order of the entities can affect the output. A cancelled run returns false and
 * leaves unfinished text behind, which DxfSaveFile does not write out.
 */
#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>

#include "exchange/dxf/DxfCodePage.h"
#include "exchange/dxf/DxfFile.h"
#include "platform/base/Encoding.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"

namespace {

// Groups of a minimal release-12 file: two lines each, CR LF, reals with six
// decimals, text in the file's code page.
class GroupWriter {
public:
    // Keeps a reference to the caller's string, which has to outlive the writer.
    explicit GroupWriter(std::string& out) : m_out(out) {}

    // The encoder is not owned and has to live as long as strings are written. While it is null,
    // values go out as they are.
    void SetEncoder(const DxfTextEncoder* encoder) { m_encoder = encoder; }
    void String(int code, const std::string& value)
    {
        Code(code);
        m_out += m_encoder ? m_encoder->Encode(value) : value;
        m_out += "\r\n";
    }
    void Int(int code, long long value)
    {
        Code(code);
        m_out += std::to_string(value);
        m_out += "\r\n";
    }
    void Real(int code, double value)
    {
        Code(code);
        // to_chars would write "inf" or "nan", which is no real number to a DXF reader, so zero
        // goes out in its place.
        if (!std::isfinite(value))
            value = 0.0;
        // The largest double has 309 digits before the point; with a sign, the point and six
        // decimals that makes 317 characters, so the buffer cannot run out and res.ptr needs no
        // error check. Unlike printf, to_chars writes a point whatever the locale.
        char buf[400];
        const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
        m_out.append(buf, res.ptr);
        m_out += "\r\n";
    }
    // DXF gives the y of a point the code of its x plus 10: code 11 writes groups 11 and 21.
    void Xy(int code, double x, double y)
    {
        Real(code, x);
        Real(code + 10, y);
    }

private:
    void Code(int code)
    {
        m_out += std::to_string(code);
        m_out += "\r\n";
    }
    std::string& m_out;
    const DxfTextEncoder* m_encoder = nullptr;
};

// Every character beyond ASCII of the names and texts the writer writes.
void CollectCharacters(std::string_view text, std::set<char32_t>& chars)
{
    // Plain ASCII text is passed over without decoding. The first byte from 0x80 up has the whole
    // text decoded once, and the scan ends there.
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            for (char32_t u : Utf8CodePoints(text))
                if (u >= 0x80)
                    chars.insert(u);
            return;
        }
}

// Gathers what the choice of the code page rests on. A text that the writer newly sends out has to
// be added here as well, or its characters do not count in that choice.
std::set<char32_t> DrawingCharacters(const DxfDatabase& db)
{
    std::set<char32_t> chars;
    auto add = [&](std::string_view t) { CollectCharacters(t, chars); };
    for (const auto& r : db.layers)
        add(r.name);
    for (const auto& r : db.line_types) {
        add(r.name);
        add(r.description);
    }
    for (const auto& r : db.text_styles) {
        add(r.name);
        add(r.font);
    }
    for (const auto& r : db.dim_styles) {
        add(r.name);
        for (const std::string& t : r.vars.strings)
            add(t);
    }
    auto entities = [&](const DxfEntityList& list) {
        for (const DxfEntity& e : list.entities) {
            // Of the entities, text and dimensions are the ones looked at. Multi-line text is left
            // out because Entity writes nothing for it.
            if (const auto* t = std::get_if<DxfBoxed<DxfTextData>>(&e.data)) {
                add((*t)->text);
            } else if (const auto* d = std::get_if<DxfBoxed<DxfDimensionData>>(&e.data)) {
                add((*d)->text);
                add((*d)->style_name);
                add((*d)->block_name);
                for (const std::string& t : (*d)->overrides.strings)
                    add(t);
            }
        }
    };
    for (const DxfBlock& b : db.blocks) {
        add(b.record.name);
        entities(b.entities);
    }
    entities(db.model_space);
    return chars;
}

// Holds the state of one run; DxfWriteText makes a new one for each drawing. The database and the
// output string are references and have to outlive it.
class Writer {
public:
    Writer(const DxfDatabase& db, std::string& out, DxfProgressSink* sink) : m_db(db), m_g(out), m_progress(sink) {}
    bool Write();

private:
    void Tables();
    bool Entities(const DxfEntityList& list);
    void Entity(const DxfEntity& e);
    void Common(const char* name, bool color_and_line_type = true);
    void Dimension(const DxfEntityHeader& h, const DxfDimensionData& d);

    const DxfDatabase& m_db;
    GroupWriter m_g;
    // After Write has called SetEncoder, m_g points at this member, so a Writer must not be copied
    // or moved from then on.
    DxfTextEncoder m_encoder;
    DxfProgressState m_progress;
    // Entities handled so far, out of m_total, counted over the blocks and the model space
    // together.
    long long m_done = 0;
    long long m_total = 0;
    // The values of the current entity, which Common and Dimension read. They are not reset
    // between blocks, so an entity with an unknown layer can inherit from the last entity of the
    // block before.
    std::string m_layer = "0";
    std::string m_line_type;
    // Text style of the last dimension written; a TEXT whose own style is unknown falls back on
    // it.
    std::string m_text_style;
    // 256 is DXF's "by layer". Group 62 is written for 1 to 255, and a reader takes an entity
    // without it as by layer.
    int16_t m_color = 256;
};

// Begins an entity. Group 0 ends the entity before it, so this has to come ahead of the entity's
// other groups, and whatever may call the entity off has to be checked earlier. With
// color_and_line_type false the caller writes those two groups itself, as the SPLINE case does.
void Writer::Common(const char* name, bool color_and_line_type)
{
    m_g.String(0, name);
    m_g.String(8, m_layer);
    if (!color_and_line_type)
        return;
    if (m_color >= 1 && m_color <= 255)
        m_g.Int(62, m_color);
    if (!m_line_type.empty())
        m_g.String(6, m_line_type);
}

// Returns false as soon as an entity list is cancelled; the output then stops in the middle of a
// section, without its ENDSEC and EOF.
bool Writer::Write()
{
    m_progress.Start();
    // The total is needed before the first entity is reported, so the blocks are counted ahead.
    m_total = static_cast<long long>(m_db.model_space.entities.size());
    for (const DxfBlock& b : m_db.blocks)
        m_total += static_cast<long long>(b.entities.entities.size());

    // Names and texts go out in the code page that holds the most of their
    // characters; the header says which, so that readers decode them.
    m_encoder = DxfTextEncoder(DrawingCharacters(m_db));
    m_g.SetEncoder(&m_encoder);
    m_g.String(0, "SECTION");
    m_g.String(2, "HEADER");
    m_g.String(9, "$DWGCODEPAGE");
    m_g.String(3, m_encoder.CodePage());
    m_g.String(0, "ENDSEC");
    Tables();

    m_g.String(0, "SECTION");
    m_g.String(2, "BLOCKS");
    for (const DxfBlock& b : m_db.blocks) {
        // A block whose layer handle finds nothing goes on layer "0".
        const DxfLayerRecord* layer = DxfLayerByHandle(m_db, b.record.layer);
        m_g.String(0, "BLOCK");
        m_g.String(8, layer ? layer->name : "0");
        m_g.String(2, b.record.name);
        m_g.Int(70, b.record.flags);
        m_g.Xy(10, b.record.base.x, b.record.base.y);
        m_g.String(3, b.record.name);
        // The entities of a block stand between its BLOCK and ENDBLK groups.
        if (!Entities(b.entities))
            return false;
        m_g.String(0, "ENDBLK");
    }
    m_g.String(0, "ENDSEC");

    m_g.String(0, "SECTION");
    m_g.String(2, "ENTITIES");
    if (!Entities(m_db.model_space))
        return false;
    m_g.String(0, "ENDSEC");
    m_g.String(0, "EOF");
    m_progress.Finish();
    return true;
}

// Writes line types ahead of the layers that name them, and text styles ahead of the dimension
// styles. Handles of the database are turned into names here, since the groups refer to other
// records by name.
void Writer::Tables()
{
    m_g.String(0, "SECTION");
    m_g.String(2, "TABLES");
    m_g.String(0, "TABLE");
    m_g.String(2, "LTYPE");
    for (const DxfLineTypeRecord& lt : m_db.line_types) {
        m_g.String(0, "LTYPE");
        m_g.String(2, lt.name);
        m_g.Int(70, lt.flags);
        m_g.String(3, lt.description);
        m_g.Int(72, 65);
        // Group 73 has to agree with the number of 49 groups that follow, so the smaller of the
        // stored count and the real length is used: a count of 4 with 3 stored dashes writes 3. A
        // negative count writes none.
        const std::size_t dashes =
            std::min(lt.dashes.size(), static_cast<std::size_t>(std::max<int16_t>(lt.dash_count, 0)));
        m_g.Int(73, static_cast<long long>(dashes));
        m_g.Real(40, lt.pattern_length);
        for (std::size_t i = 0; i < dashes; ++i)
            m_g.Real(49, lt.dashes[i]);
    }
    m_g.String(0, "ENDTAB");

    m_g.String(0, "TABLE");
    m_g.String(2, "LAYER");
    for (const DxfLayerRecord& l : m_db.layers) {
        // A layer with an unknown line type is given "Continuous", so group 6 has a name in every
        // layer record.
        const DxfLineTypeRecord* lt = DxfLineTypeByHandle(m_db, l.line_type);
        m_g.String(0, "LAYER");
        m_g.String(2, l.name);
        m_g.Int(70, 0);
        m_g.Int(62, l.color);
        m_g.String(6, lt ? lt->name : "Continuous");
    }
    m_g.String(0, "ENDTAB");

    m_g.String(0, "TABLE");
    m_g.String(2, "STYLE");
    for (const DxfTextStyleRecord& s : m_db.text_styles) {
        m_g.String(0, "STYLE");
        m_g.String(2, s.name);
        m_g.String(3, s.font);
        m_g.Int(70, s.flags);
        m_g.Int(71, s.generation);
        m_g.Real(40, s.height);
        m_g.Real(41, s.width_factor);
        m_g.Real(42, s.last_height);
        m_g.Real(50, s.oblique);
    }
    m_g.String(0, "ENDTAB");

    m_g.String(0, "TABLE");
    m_g.String(2, "DIMSTYLE");
    for (const DxfDimStyleRecord& d : m_db.dim_styles) {
        const auto& v = d.vars;
        // Both helpers find a variable by its DXF group code. The index is used unchecked, so a
        // code added below has to be one that DxfDimRealIndex or DxfDimIntIndex knows.
        auto real = [&](int code) { m_g.Real(code, v.reals[static_cast<std::size_t>(DxfDimRealIndex(code))]); };
        auto integer = [&](int code) { m_g.Int(code, v.ints[static_cast<std::size_t>(DxfDimIntIndex(code))]); };
        m_g.String(0, "DIMSTYLE");
        m_g.String(2, d.name);
        m_g.Int(70, 0);
        m_g.String(3, v.strings[0]);
        m_g.String(4, v.strings[1]);
        m_g.String(5, "");
        m_g.String(6, v.strings[3]);
        m_g.String(7, v.strings[4]);
        for (int code : {40, 41, 42, 43, 44, 45, 46, 47, 48, 140, 141})
            real(code);
        // Groups given as literals, from here to group 176, do not come from the record: every
        // dimension style gets the same value for them.
        m_g.Real(142, 0.0);
        real(143);
        m_g.Real(144, 1.0);
        m_g.Real(145, 0.0);
        real(146);
        real(147);
        integer(71);
        m_g.Int(72, 0);
        integer(73);
        m_g.Int(74, 1);
        integer(75);
        integer(76);
        integer(77);
        m_g.Int(78, 0);
        integer(170);
        integer(171);
        integer(172);
        m_g.Int(173, 1);
        m_g.Int(174, 0);
        integer(175);
        m_g.Int(176, 0);
        integer(177);
        integer(178);
        for (int code : {271, 272, 273, 274, 275, 280, 281, 282, 283, 288})
            integer(code);
    }
    m_g.String(0, "ENDTAB");
    m_g.String(0, "ENDSEC");
}

// Writes one list, that of a block or of the model space. The result is false when the user has
// cancelled, which is asked after each entity.
bool Writer::Entities(const DxfEntityList& list)
{
    for (const DxfEntity& e : list.entities) {
        // An entity marked to be skipped still counts as done, so the progress reaches m_total.
        if (e.header.skip == 0)
            Entity(e);
        m_progress.Report(++m_done, m_total);
        if (m_progress.Cancelled())
            return false;
    }
    return true;
}

// Sets the current layer, line type and colour, then writes the groups of the entity's kind. The
// kind has to agree with the alternative held in e.data: std::get throws std::bad_variant_access
// otherwise.
void Writer::Entity(const DxfEntity& e)
{
    const DxfEntityHeader& h = e.header;
    // An entity whose layer is missing keeps the names of the one before.
    if (const DxfLayerRecord* layer = DxfLayerByHandle(m_db, h.layer)) {
        m_layer = layer->name;
        // An unknown line type empties the name, and Common then leaves group 6 out.
        const DxfLineTypeRecord* lt = DxfLineTypeByHandle(m_db, h.line_type);
        m_line_type = lt ? lt->name : std::string();
    }
    // The colour is taken over even when the layer was not found, unlike the two names.
    m_color = h.color;
    switch (h.kind) {
    case DxfEntityKind::Line: {
        const auto& d = std::get<DxfLineData>(e.data);
        Common("LINE");
        m_g.Real(10, d.start.x);
        m_g.Real(20, d.start.y);
        m_g.Real(30, d.start.z);
        m_g.Real(11, d.end.x);
        m_g.Real(21, d.end.y);
        m_g.Real(31, d.end.z);
        break;
    }
    case DxfEntityKind::Point: {
        const auto& d = std::get<DxfPointData>(e.data);
        Common("POINT");
        m_g.Xy(10, d.point.x, d.point.y);
        if (h.thickness != 0.0)
            m_g.Real(39, h.thickness);
        break;
    }
    case DxfEntityKind::Circle: {
        const auto& d = std::get<DxfCircleData>(e.data);
        Common("CIRCLE");
        m_g.Xy(10, d.centre.x, d.centre.y);
        m_g.Real(40, d.radius);
        break;
    }
    case DxfEntityKind::Arc: {
        const auto& d = std::get<DxfArcData>(e.data);
        Common("ARC");
        if (h.thickness > 0.0)
            m_g.Real(39, h.thickness);
        m_g.Xy(10, d.centre.x, d.centre.y);
        m_g.Real(40, d.radius);
        m_g.Real(50, d.start_angle);
        m_g.Real(51, d.end_angle);
        break;
    }
    case DxfEntityKind::Solid: {
        const auto& d = std::get<DxfSolidData>(e.data);
        Common("SOLID");
        // Corner i takes the codes 10 + i, 20 + i and 30 + i, so the last corner is 13, 23 and 33.
        // All four lie at height zero.
        for (int i = 0; i < 4; ++i) {
            const DxfPoint3& c = d.corners[static_cast<std::size_t>(i)];
            m_g.Xy(10 + i, c.x, c.y);
            m_g.Real(30 + i, 0.0);
        }
        break;
    }
    case DxfEntityKind::Text: {
        const auto& d = *std::get<DxfBoxed<DxfTextData>>(e.data);
        Common("TEXT");
        // The entity's own style comes first, then that of the last dimension written; with
        // neither, group 7 is left out.
        if (const DxfTextStyleRecord* st = DxfTextStyleByHandle(m_db, d.style))
            m_g.String(7, st->name);
        else if (!m_text_style.empty())
            m_g.String(7, m_text_style);
        m_g.Xy(10, d.point.x, d.point.y);
        // Splits the justification word into its horizontal low byte and vertical high byte: 258
        // gives 72 = 2 and 73 = 1. With the word at 0 neither group is written, nor is the second
        // point.
        if (d.justification != 0) {
            m_g.Int(72, d.justification & 0xFF);
            m_g.Int(73, d.justification >> 8);
            m_g.Xy(11, d.second.x, d.second.y);
        }
        m_g.Real(40, d.height);
        // Zero stands for no factor of its own; leaving the group out lets the reader take its
        // default.
        if (d.width_factor != 0.0)
            m_g.Real(41, d.width_factor);
        m_g.Real(50, d.rotation);
        m_g.String(1, d.text);
        break;
    }
    case DxfEntityKind::Insert: {
        const auto& d = std::get<DxfInsertData>(e.data);
        const DxfBlock* b = DxfBlockByHandle(m_db, d.block);
        // An insert of an unknown block is dropped whole. The check comes before Common, which
        // would already have begun the entity.
        if (!b)
            break;
        Common("INSERT");
        m_g.String(2, b->record.name);
        m_g.Xy(10, d.point.x, d.point.y);
        m_g.Real(41, d.x_scale);
        m_g.Real(42, d.y_scale);
        m_g.Real(50, d.rotation);
        break;
    }
    case DxfEntityKind::Polyline: {
        const auto& d = std::get<DxfPolylineData>(e.data);
        Common("POLYLINE");
        m_g.Int(70, d.flags);
        // Group 66 tells the reader that VERTEX entities follow. The point after it is a dummy
        // whose height alone has a meaning, the elevation of the polyline.
        m_g.String(66, " 1");
        m_g.String(10, "0.0");
        m_g.String(20, "0.0");
        m_g.Real(30, d.elevation);
        for (const DxfVertex& v : d.vertices) {
            m_g.String(0, "VERTEX");
            m_g.String(8, m_layer);
            m_g.Real(10, v.x);
            m_g.Real(20, v.y);
            m_g.Real(30, v.z);
            // A bulge within the tolerance is a straight segment, which is what a missing group 42
            // means.
            if (std::fabs(v.bulge) > DXF_TOLERANCE)
                m_g.Real(42, v.bulge);
        }
        // The vertices are entities of their own, so the reader needs SEQEND to know where the
        // list ends.
        m_g.String(0, "SEQEND");
        m_g.String(8, "0");
        break;
    }
    case DxfEntityKind::Spline: {
        const auto& d = *std::get<DxfBoxed<DxfSplineData>>(e.data);
        Common("SPLINE", false);
        if (!m_line_type.empty())
            m_g.String(6, m_line_type);
        if (m_color >= 1 && m_color <= 255)
            m_g.Int(62, m_color);
        // Readers of later releases refuse a SPLINE without its subclass markers.
        m_g.String(100, "AcDbEntity");
        m_g.String(100, "AcDbSpline");
        m_g.Int(210, 0);
        m_g.Int(220, 0);
        m_g.Int(230, 1);
        m_g.Int(70, d.flags);
        m_g.Int(71, d.degree);
        // The three counts have to match the loops at the end of this case, which write one group
        // 40 per knot, and a 10, 20, 30 or 11, 21, 31 triple per control or fit point.
        m_g.Int(72, static_cast<long long>(d.knots.size()));
        m_g.Int(73, static_cast<long long>(d.control.size()));
        m_g.Int(74, static_cast<long long>(d.fit.size()));
        m_g.Real(42, d.knot_tolerance);
        m_g.Real(43, d.control_tolerance);
        m_g.Real(44, d.fit_tolerance);
        if (std::fabs(d.start_tangent.x) > DXF_TOLERANCE && std::fabs(d.start_tangent.y) > DXF_TOLERANCE) {
            m_g.Real(12, d.start_tangent.x);
            m_g.Real(22, d.start_tangent.y);
            m_g.Real(32, d.start_tangent.z);
        }
        if (std::fabs(d.end_tangent.x) > DXF_TOLERANCE && std::fabs(d.end_tangent.y) > DXF_TOLERANCE) {
            m_g.Real(13, d.end_tangent.x);
            m_g.Real(23, d.end_tangent.y);
            m_g.Real(33, d.end_tangent.z);
        }
        for (double k : d.knots)
            m_g.Real(40, k);
        for (const DxfPoint3& p : d.control) {
            m_g.Real(10, p.x);
            m_g.Real(20, p.y);
            m_g.Real(30, p.z);
        }
        for (const DxfPoint3& p : d.fit) {
            m_g.Real(11, p.x);
            m_g.Real(21, p.y);
            m_g.Real(31, p.z);
        }
        break;
    }
    case DxfEntityKind::Dimension: Dimension(h, *std::get<DxfBoxed<DxfDimensionData>>(e.data)); break;
    case DxfEntityKind::Ellipse:
    case DxfEntityKind::MText:
    case DxfEntityKind::Leader:
    case DxfEntityKind::Hatch: break;  // release 12 has none of these
    }
}

// Writes a dimension together with the style variables in which it differs from its style. An
// unknown style is replaced by the first one of the table. Without any style, or when the style
// has no text style that can be found, nothing is written.
void Writer::Dimension(const DxfEntityHeader& h, const DxfDimensionData& d)
{
    (void)h;
    const DxfDimStyleRecord* style = DxfDimStyleByHandle(m_db, d.style);
    if (!style && !m_db.dim_styles.empty())
        style = &m_db.dim_styles.front();
    if (!style || style->text_style == 0)
        return;
    const DxfTextStyleRecord* ts = DxfTextStyleByHandle(m_db, style->text_style);
    if (!ts)
        return;
    // Kept for later TEXT entities. It is set after the last check, so a dimension that is dropped
    // does not change it.
    m_text_style = ts->name;
    m_g.String(0, "DIMENSION");
    m_g.String(8, m_layer);
    if (!m_line_type.empty())
        m_g.String(6, m_line_type);
    if (m_color >= 1 && m_color <= 255)
        m_g.Int(62, m_color);
    if (!d.style_name.empty())
        m_g.String(3, d.style_name);
    m_g.String(2, d.block_name);
    m_g.Xy(10, d.definition.x, d.definition.y);
    m_g.Real(30, 0.0);
    m_g.Xy(11, d.text_middle.x, d.text_middle.y);
    m_g.Real(31, 0.0);
    m_g.Int(70, d.type);
    if (!d.text.empty())
        m_g.String(1, d.text);
    // Writes a point with its height at zero: code 13 gives groups 13, 23 and 33.
    auto point = [&](int code, const DxfPoint3& p) {
        m_g.Xy(code, p.x, p.y);
        m_g.Real(code + 20, 0.0);
    };
    // The type decides which definition points follow. Types not listed have just the two points
    // written above, at 10 and 11.
    switch (d.type) {
    case 0:
    case 1:
        point(13, d.def1);
        point(14, d.def2);
        m_g.Real(50, d.rotation);
        break;
    case 5:
        point(13, d.def1);
        point(14, d.def2);
        point(15, d.def3);
        break;
    case 6:
    case 70:
        point(13, d.def1);
        point(14, d.def2);
        break;
    case 131:
    case 132: point(15, d.def3); break;
    default: break;
    }
    // The differences go out as extended data of the application "ACAD": a "DSTYLE" list in
    // braces, in which a 1070 group names the variable and the next group holds its value, as
    // 1070, 1040 or 1000 by its type. A name without its value would shift all pairs after it.
    const auto& o = d.overrides;
    const auto& s = style->vars;
    m_g.String(1001, "ACAD");
    m_g.String(1000, "DSTYLE");
    m_g.String(1002, "{");
    // These three strings are written when they are not empty, without a look at the style.
    for (int i = 2; i < 5; ++i)
        if (!o.strings[static_cast<std::size_t>(i)].empty()) {
            m_g.Int(1070, DXF_DIM_STRING_CODES[static_cast<std::size_t>(i)]);
            m_g.String(1000, o.strings[static_cast<std::size_t>(i)]);
        }
    auto ival = [](const DxfDimVariables& v, int code) {
        return v.ints[static_cast<std::size_t>(DxfDimIntIndex(code))];
    };
    // -99 marks a value that is not overridden.
    if (o.dimclrd != -99) {
        m_g.Int(1070, 176);
        m_g.Int(1070, o.dimclrd);
    }
    for (int code : {371, 372}) {
        const int32_t q = ival(o, code) / 5;
        if (q != -99) {
            m_g.Int(1070, code);
            m_g.Int(1070, q);
        }
    }
    for (int code : {71,  73,  75,  76,  77,  170, 171, 172, 175, 177, 178, 179, 281,
                     282, 271, 272, 273, 274, 275, 277, 280, 281, 282, 283, 288})
        if (ival(o, code) != ival(s, code)) {
            m_g.Int(1070, code);
            m_g.Int(1070, ival(o, code));
        }
    for (int code : DXF_DIM_REAL_CODES) {
        const auto i = static_cast<std::size_t>(DxfDimRealIndex(code));
        // Compared with a tolerance, so that mere rounding does not become an override.
        if (std::fabs(o.reals[i] - s.reals[i]) > DXF_TOLERANCE) {
            m_g.Int(1070, code);
            m_g.Real(1040, o.reals[i]);
        }
    }
    // Compared with the style rather than tested for being empty, since an empty string here can
    // be an override that clears the style's text.
    for (int i = 0; i < 2; ++i)
        if (o.strings[static_cast<std::size_t>(i)] != s.strings[static_cast<std::size_t>(i)]) {
            m_g.Int(1070, DXF_DIM_STRING_CODES[static_cast<std::size_t>(i)]);
            m_g.String(1000, o.strings[static_cast<std::size_t>(i)]);
        }
    m_g.String(1002, "}");
}

}  // namespace

// Replaces whatever out held. When the result is false, out holds the part written up to the
// cancellation and is not a complete file.
bool DxfWriteText(const DxfDatabase& db, std::string& out, DxfProgressSink* progress)
{
    out.clear();
    Writer writer(db, out, progress);
    return writer.Write();
}

// The whole text is built before the file is opened, so a cancelled run does not touch the disk.
// Cancelling returns false without a message; a file error returns false after showing one.
bool DxfSaveFile(const DxfDatabase& db, const std::filesystem::path& file_name, DxfProgressSink* progress)
{
    std::string text;
    if (!DxfWriteText(db, text, progress))
        return false;
    AtomicFileWriter out;
    std::string error;
    // The chain stops at the first step that fails. Write hands back no reason of its own, so
    // error can still be empty afterwards.
    if (!out.Open(file_name, &error) || !out.Write(text) || !out.Commit(&error)) {
        out.Discard();
        // The file error on a line of its own: a full disk and a folder
        // without the right to write call for different cures.
        if (error.empty())
            error = "the data could not be written (is the disk full?)";
        GetReporter().ShowMessage(0, "Cannot write file  " + file_name.string() + "\n" + error, MessageType::Error);
        return false;
    }
    return true;
}
