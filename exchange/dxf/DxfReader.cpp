/*
 * Reads text DXF into a DxfDatabase, from a file or from memory. The load runs on a copy of the
 * database: Load walks the sections, each section reader walks its records, and an entity goes
 * through ReadEntity and Store into the model space or a block. The readers share one pair in hand
 * (m_code, m_value), and a record reader stops with the next code 0 in hand, which its caller then
 * examines. Names become handles as each record is completed, so line types, text styles and
 * blocks are looked up among those already read. A failure or a stop by the user ends the reading
 * loops, and the caller's database is replaced only after a complete load.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/dxf/PathDxfGroupStream.h"
#include "exchange/dxf/DxfCodePage.h"
#include "exchange/dxf/DxfFile.h"
#include "platform/base/Reporter.h"

namespace {

// std::from_chars does not step over leading blanks, so the number parsers strip them here first.
// Text that is all blanks gives an empty view, which then parses as no number.
std::string_view skip_blanks(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    return s.substr(i);
}

// Powers of ten that a double holds exactly.
constexpr double k_exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                     1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A plain decimal ("-12.5", "3", "0.25") of at most 15 digits is an integer
// that a double holds exactly divided by an exact power of ten: one correctly
// rounded division, the same value the full parse gives. False for anything
// else (exponents, more digits), which takes the full parse.
bool plain_decimal(std::string_view s, double& out)
{
    // For "-12.5" the sign is noted, the digits gather as 125 and fraction ends at 1, so the
    // result is -(125 / 10). fraction stays -1 until a point is met; out is written only on
    // success.
    std::size_t i = 0;
    const bool negative = i < s.size() && s[i] == '-';
    if (negative)
        ++i;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = -1;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + static_cast<uint64_t>(c - '0');
            // Fifteen digits stay below 2 to the power 53, so the mantissa converts to a double
            // without rounding. Leading zeros count as digits too, which at worst sends a short
            // number to the full parse.
            if (++digits > 15)
                return false;
            if (fraction >= 0)
                ++fraction;
        } else if (c == '.' && fraction < 0) {
            fraction = 0;
        } else {
            // Any other character ends the number, a second point included: "1.2.3" reads as 1.2.
            break;
        }
    }
    if (digits == 0)
        return false;
    // Trailing text after the number is left, as the full parse leaves it.
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
        return false;
    // fraction cannot exceed the 15 digits allowed above, so the index stays inside the table of
    // 23 powers. A number without a point divides by 1.
    const double v = static_cast<double>(mantissa) / k_exact_powers[fraction > 0 ? fraction : 0];
    out = negative ? -v : v;
    return true;
}

// atof and atoi without the locale: the leading number, 0 when none. With
// ok, false there for text that holds no number, or one that is not finite
// or lies beyond the stored coordinate range.
double to_real(std::string_view text, bool* ok = nullptr)
{
    // std::from_chars accepts neither blanks nor a plus sign in front of a number, so both are
    // removed before either parse.
    std::string_view s = skip_blanks(text);
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    double v = 0.0;
    if (plain_decimal(s, v)) {
        // ok is only ever cleared here, not set to true, so one flag can gather the outcome of all
        // the reals of an entity.
        if (ok && !geometry_tol::IsStorableCoordinate(v))
            *ok = false;
        return v;
    }
    // Takes what the short path refused, such as "1.5e3" or a number of 17 digits. When no number
    // is found v keeps its 0.
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    if (res.ec != std::errc() || !geometry_tol::IsStorableCoordinate(v)) {
        if (ok)
            *ok = false;
        return 0.0;
    }
    return v;
}

// Reads the leading whole number: "12.7" gives 12. Text without a number, or a number too large
// for long long, gives 0.
long long to_int(std::string_view text)
{
    std::string_view s = skip_blanks(text);
    if (!s.empty() && s[0] == '+')
        s.remove_prefix(1);
    long long v = 0;
    const auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    return res.ec == std::errc() ? v : 0;
}

// Values outside the type are held at its ends instead of wrapping: 40000 becomes 32767, not a
// negative number.
int16_t to_int16(std::string_view text)
{
    const long long v = to_int(text);
    return static_cast<int16_t>(v < -32768 ? -32768 : (v > 32767 ? 32767 : v));
}

// Clamped like to_int16, so a huge count or flag value cannot change its sign when narrowed.
int32_t to_int32(std::string_view text)
{
    const long long v = to_int(text);
    return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : (v > INT32_MAX ? INT32_MAX : v));
}

// Angle in degrees brought into [0, 360).
double normal_degrees(double a)
{
    // std::fmod keeps the sign of its first argument: -30 stays -30 and is raised to 330, while
    // 750 comes out as 30 at once.
    a = std::fmod(a, 360.0);
    if (a < 0.0)
        a += 360.0;
    return a;
}

// The common groups of every entity kind, before names become handles.
struct ParsedHeader {
    // Layer and line type stay as names while the groups arrive, because they may come in any
    // order; Store resolves both once the entity is complete.
    DxfEntityHeader header;
    std::string layer;
    std::string line_type;
};

// Holds one load: Open or OpenMemory first, then Load, and Error only after Load has returned
// false. It writes straight into the database it is given, so the caller passes a working copy
// that can be thrown away.
class Reader {
public:
    Reader(DxfDatabase& db, DxfProgressSink* sink) : m_db(db), m_progress(sink) {}

    bool Open(const std::filesystem::path& file_name)
    {
        if (!m_in.OpenFile(file_name))
            return false;
        Start();
        return true;
    }
    void OpenMemory(const uint8_t* data, std::size_t size)
    {
        m_in.OpenMemory(data, size);
        Start();
    }
    bool Load(DxfHandle target);
    // Why the load failed: what was expected, and the line of the file.
    std::string Error();

private:
    void Start()
    {
        // Detection comes first so that a byte-order mark, which is definite, has the last word on
        // the encoding.
        m_in.DetectEncoding();
        // A UTF-8 byte-order mark is no part of the first code.
        const bool bom = m_in.Get() == 0xEF && m_in.Get() == 0xBB && m_in.Get() == 0xBF;
        // The comparison stops at the first byte that differs, so the position after it varies; it
        // is set explicitly to just after the mark, or back to the first byte.
        m_in.Seek(bom ? 3 : 0);
        if (bom)
            m_in.SetUtf8(true);
    }

    // The next pair. At the end of the input, or on a line that is no group
    // code, the pair is (0, "") and Good() turns false.
    bool Pair()
    {
        // Once reading has ended, further calls keep giving the empty code 0 pair. Loops of the
        // form "while the code is not 0" therefore stop by themselves, and Is() matches no record
        // name.
        if (!Good()) {
            m_code = 0;
            m_value = {};
            return false;
        }
        int32_t c = 0;
        // Taken before the code is read, so that an error reports the line of the group code and
        // not the line after its value.
        m_pair_at = m_in.Tell();
        switch (m_in.ReadCode(&c)) {
        case PathDxfGroupStream::CodeResult::Ok:
            m_code = c;
            // m_value is a view and lasts only until the next read. A caller that needs it longer,
            // such as a section or entity name, makes its own copy before calling Pair again.
            if (!m_in.ReadLineView(m_value, DXF_TEXT_WIDTH)) {
                m_ended = true;  // a code without its value: cut short
                m_code = 0;
                m_value = {};
                return false;
            }
            // Characters outside the file's code page come as "\U+XXXX".
            if (m_code < 10 || (m_code >= 1000 && m_code <= 1009))
                if (std::memchr(m_value.data(), '\\', m_value.size()) && DxfDecodeUnicodeCodes(m_value, m_decoded))
                    m_value = m_decoded;
            return true;
        // The end of the input is no failure by itself, since a file may stop after its entities;
        // the section readers decide whether it came too early. A line that is no code fails the
        // load at once.
        case PathDxfGroupStream::CodeResult::End: m_ended = true; break;
        case PathDxfGroupStream::CodeResult::NotACode: Fail("a group code (a whole number) expected", m_pair_at); break;
        }
        m_code = 0;
        m_value = {};
        return false;
    }
    bool Good() const { return !m_failed && !m_ended; }
    bool Is(std::string_view name) const { return m_code == 0 && m_value == name; }
    // Reads pairs up to the next code 0.
    void SkipToCodeZero()
    {
        // The pair in hand is left before the test, so a call made on a code 0 record moves to the
        // following record instead of staying where it is.
        do
            Pair();
        while (Good() && m_code != 0);
    }
    // Reals of entities: a value that is no number, or not finite, or
    // beyond the stored range marks the entity bad (passed over).
    double Real() { return to_real(m_value, &m_good_numbers); }
    // Records the first failure: what the reader expected (or found), and where.
    void Fail(const char* expected, int64_t at)
    {
        // The first message is kept, since later failures are mostly consequences of the first
        // one.
        if (!m_failed && m_expected.empty()) {
            m_expected = expected;
            m_error_at = at;
        }
        m_failed = true;
    }
    // A section, table or block cut short: what its end would have been.
    bool CutShort(const char* expected)
    {
        // Records the text without setting m_failed, and keeps an earlier message if there is one.
        // It returns false so that a reader can return the call itself.
        if (m_expected.empty()) {
            m_expected = expected;
            m_error_at = m_pair_at;
        }
        return false;
    }
    // The pair's value into a point's X, Y or Z when its code is base, base +
    // 10 or base + 20 (the value is parsed only then).
    bool Coordinate(int32_t base, DxfPoint3& p)
    {
        // With base 11 the codes 11, 21 and 31 fill x, y and z. False means the group is not of
        // this point, so calls can be chained until one takes it.
        if (m_code == base)
            p.x = Real();
        else if (m_code == base + 10)
            p.y = Real();
        else if (m_code == base + 20)
            p.z = Real();
        else
            return false;
        return true;
    }
    bool Extrusion(DxfPoint3& e)
    {
        switch (m_code) {
        case 210: e.x = Real(); return true;
        case 220: e.y = Real(); return true;
        case 230: e.z = Real(); return true;
        default: return false;
        }
    }

    bool ReadHeader();
    bool ReadTables();
    bool ReadTable(int kind);
    bool ReadBlocks();
    // Entities up to ENDSEC (in ENTITIES) or ENDBLK (in a block); the current
    // pair is the first code 0 of the body. True when the end was reached.
    bool ReadEntities(DxfHandle target, bool in_block);
    bool ReadEntity(const std::string& name, DxfHandle target, bool in_block);
    // At an ENDSEC of ENTITIES: true (the pair after it in hand) when another
    // entity follows, not a section or the end of the file, so that the
    // section's real end is read on to; false (the ENDSEC in hand again) else.
    bool StrayEndOfSection();
    bool CommonGroup(ParsedHeader& h, bool read_scales, bool read_weight);
    bool Store(ParsedHeader& h, DxfHandle target, bool in_block, DxfEntityData data);
    DxfHandle LayerFor(const std::string& name);
    void ApplyDimOverride(int32_t code, std::string_view value, DxfDimensionData& dim);
    bool ReadHatch(ParsedHeader& h, DxfHandle target, bool in_block);
    bool Progress()
    {
        // The position in the file stands for the work done. It is asked after each entity and
        // before each table entry, which bounds the delay until a stop takes effect.
        m_progress.Report(m_in.Tell(), m_in.Size());
        // A stop uses the same flag as a failure so that the loops end alike; m_cancelled lets
        // Error stay silent about it.
        if (m_progress.Cancelled())
            m_failed = m_cancelled = true;
        return !m_failed;
    }

    DxfDatabase& m_db;
    DxfProgressState m_progress;
    PathDxfGroupStream m_in;
    // The code of the pair in hand. It is 0 both for a record name and after the end of reading,
    // so Good() has to be asked to tell the two apart.
    int32_t m_code = 0;
    // The value of the pair in hand, valid until the next pair is read.
    std::string_view m_value;
    // Owns the text when a value had to be decoded; m_value then points into it, so it must not be
    // changed while that value is in use.
    std::string m_decoded;
    // The layer name last found and its handle. A handle is kept rather than a pointer, because
    // adding layers can move the records in memory.
    std::string m_last_layer;
    DxfHandle m_last_layer_handle = 0;
    // m_failed means the load cannot succeed; m_ended means only that the input is used up. Good()
    // needs both to be false.
    bool m_failed = false;
    bool m_ended = false;
    // False once a real of the entity in hand did not read.
    bool m_good_numbers = true;
    bool m_binary = false;
    bool m_cancelled = false;  // stopped by the user: nothing was wrong with the file
    // The position of the pair in hand, which becomes the error position when a message is
    // recorded.
    int64_t m_pair_at = 0;
    std::string m_expected;
    int64_t m_error_at = -1;
};

std::string Reader::Error()
{
    if (m_binary)
        return "Binary DXF is not read: save the drawing as text (ASCII) DXF.";
    // A stop by the user also leaves Load through its cut-short path, which fills in a message; it
    // is dropped here so the user is not told the file is damaged.
    if (m_expected.empty() || m_cancelled)
        return {};
    // The line of the position: counted only now, when a load has failed.
    const int64_t at = m_error_at < 0 ? m_in.Size() : std::min(m_error_at, m_in.Size());
    m_in.Seek(0);
    long long line = 1;
    for (int64_t i = 0; i < at; ++i) {
        const int c = m_in.Get();
        if (c == EOF)
            break;
        if (c == '\n') {
            ++line;
        } else if (c == '\r') {
            ++line;
            // A carriage return followed by a newline is one line end, so the newline is swallowed
            // and counted in i; any other character is put back to be examined on its own.
            if (i + 1 < at) {
                const int next = m_in.Get();
                if (next == '\n')
                    ++i;
                else
                    m_in.Unget(next);
            }
        }
    }
    return "Line " + std::to_string(line) + ": " + m_expected + ".";
}

// Reads whole sections until EOF. Pairs that stand between sections are passed over, sections of
// other names are skipped up to their ENDSEC, and target receives the contents of ENTITIES, with 0
// meaning the model space.
bool Reader::Load(DxfHandle target)
{
    m_progress.Start();
    {
        // Binary DXF starts with its sentinel; not taken for text.
        static constexpr std::string_view k_binary = "AutoCAD Binary DXF";
        // The comparison starts where Start left the position, after any byte-order mark. The
        // bytes are then given back, so a text file is read from its first code.
        const int64_t start = m_in.Tell();
        std::string head;
        for (std::size_t i = 0; i < k_binary.size(); ++i) {
            const int c = m_in.Get();
            if (c == EOF)
                break;
            head.push_back(static_cast<char>(c));
        }
        m_in.Seek(start);
        if (head == k_binary) {
            m_binary = true;
            m_failed = true;
            return false;
        }
    }
    // Room for as many entities as the file could hold (an entity takes
    // more than 64 bytes of DXF): only the part used is ever touched.
    if (target == 0) {
        // A file of 6,400,000 bytes gives room for 100,000 entities, so the list need not be moved
        // again and again while it grows.
        const auto room = static_cast<std::size_t>(m_in.Size() / 64);
        auto& list = m_db.model_space.entities;
        if (room > list.size())
            list.reserve(list.size() + room);
    }
    // Both values belong to the file being read. Without the reset, a file that has no such header
    // variable would take over the scale of the drawing loaded before.
    m_db.line_type_scale = 1.0;
    m_db.arrow_size = 1.0;
    int sections = 0;
    bool entities_done = false;
    bool eof = false;
    Pair();
    while (Good()) {
        if (Is("EOF")) {
            eof = true;
            break;
        }
        // Anything in front of a section start is ignored one pair at a time.
        if (!Is("SECTION")) {
            Pair();
            continue;
        }
        Pair();
        if (!Good() || m_code != 2) {
            // A line that is no group code has already recorded its own message, which says more
            // than this one.
            if (!m_failed)
                Fail("a section name (group 2) expected", m_pair_at);
            return false;
        }
        ++sections;
        // Copied, because the next Pair invalidates the view, and the name is still needed to
        // choose the reader and to word the error.
        const std::string name(m_value);
        Pair();
        bool done = false;
        if (name == "HEADER") {
            done = ReadHeader();
        } else if (name == "TABLES") {
            done = ReadTables();
        } else if (name == "BLOCKS") {
            done = ReadBlocks();
        } else if (name == "ENTITIES") {
            done = ReadEntities(target, false);
            // Remembered for the end of the load, where a finished ENTITIES section makes up for a
            // missing EOF record.
            entities_done = done;
        } else {
            // Sections passed over (classes, objects) can be large: their records report too.
            while (Good() && !Is("ENDSEC") && !Is("EOF")) {
                // Progress is asked once per record and not per pair, which keeps the cost low in
                // sections of many small groups.
                if (m_code == 0 && !Progress())
                    break;
                Pair();
            }
            done = Is("ENDSEC");
        }
        // Every section ends with ENDSEC: an end of the input (or EOF) inside
        // one means the file was cut short.
        if (!done || m_failed) {
            // Adds a message only when the section reader left none, so a more precise one, such
            // as a missing ENDBLK, is kept.
            CutShort(("the end of the " + name + " section (ENDSEC) expected").c_str());
            return false;
        }
        // The readers return with ENDSEC in hand; this moves on to the next SECTION or EOF.
        Pair();
    }
    if (m_failed)
        return false;
    // Text that happens to consist of codes and values but has no section is refused, instead of
    // passing as an empty drawing.
    if (sections == 0) {
        CutShort("a section (0 SECTION) expected");
        return false;
    }
    // A file whose EOF is missing is still accepted when its entities were read to their end,
    // since nothing that is kept comes after them.
    if (!eof && !entities_done) {
        CutShort("the end of the file (0 EOF) expected");
        return false;
    }
    m_progress.Finish();
    return true;
}

// Keeps two variables and passes over the others. It has to run before TABLES, because the
// line-type scale is multiplied into the dashes as each line type is read.
bool Reader::ReadHeader()
{
    while (Good()) {
        if (Is("ENDSEC"))
            return true;
        if (m_code == 0)
            return false;  // another record where a variable belongs
        if (m_code == 9 && (m_value == "$LTSCALE" || m_value == "$DIMASZ")) {
            // The second character tells the two names apart: L of $LTSCALE, D of $DIMASZ.
            double& slot = m_value[1] == 'L' ? m_db.line_type_scale : m_db.arrow_size;
            Pair();
            while (Good() && m_code != 9 && m_code != 0) {
                if (m_code == 40)
                    slot = Real();
                Pair();
            }
            // The inner loop stopped on the next variable name or a code 0, which is already in
            // hand; falling through to Pair would lose it.
            continue;
        }
        Pair();
    }
    return false;
}

// Plain labels for the table being read; they are compared for equality and not combined as bits.
enum TableKind { k_dimstyle = 4, k_layer = 8, k_ltype = 16, k_style = 32, k_other = 512 };

// Finds each TABLE and hands its entries to ReadTable. An unknown table gets k_other, so its
// entries are stepped over but its ENDTAB is still required.
bool Reader::ReadTables()
{
    while (Good()) {
        if (Is("ENDSEC"))
            return true;
        if (Is("TABLE")) {
            Pair();
            int kind = k_other;
            if (m_code == 2) {
                if (m_value == "LAYER")
                    kind = k_layer;
                else if (m_value == "LTYPE")
                    kind = k_ltype;
                else if (m_value == "STYLE")
                    kind = k_style;
                else if (m_value == "DIMSTYLE")
                    kind = k_dimstyle;
            }
            // The rest of the table's head, such as its entry count, is not used: entries are
            // taken until ENDTAB, whatever number the file states.
            SkipToCodeZero();
            if (!ReadTable(kind))
                return false;
            // ReadTable has already moved past ENDTAB, so the record in hand must be examined
            // before another pair is read.
            continue;
        }
        if (Is("EOF"))
            return false;
        Pair();
    }
    return false;
}

// Entries of one table; the current pair is the first code 0 after its
// head. Ends after ENDTAB.
bool Reader::ReadTable(int kind)
{
    const char* entry = kind == k_layer      ? "LAYER"
                        : kind == k_ltype    ? "LTYPE"
                        : kind == k_style    ? "STYLE"
                        : kind == k_dimstyle ? "DIMSTYLE"
                                             : nullptr;
    while (Good()) {
        if (Is("ENDTAB")) {
            Pair();
            return true;
        }
        // The section or file ended inside the table. False goes up to Load, which reports that
        // the end of the section was expected.
        if (Is("ENDSEC") || Is("EOF"))
            return false;
        // Records of another name inside the table are skipped whole, as is every record of a
        // table kind that is not kept.
        if (!entry || !Is(entry)) {
            SkipToCodeZero();
            continue;
        }
        // A table of many entries is long work of its own.
        if (!Progress())
            return false;
        Pair();
        if (kind == k_layer) {
            DxfLayerRecord layer;
            std::string line_type;
            for (; Good() && m_code != 0; Pair()) {
                switch (m_code) {
                case 2: layer.name = DxfCopyText(m_value); break;
                case 6: line_type = DxfCopyText(m_value); break;
                case 62: {
                    const int16_t c = to_int16(m_value);
                    // A negative colour switches the layer off and its size is still the colour:
                    // -3 gives colour 3 and a layer that is off.
                    if (c < 0)
                        layer.on = 0;
                    layer.color = static_cast<int16_t>(c < 0 ? -c : c);
                    break;
                }
                case 70: layer.flags = static_cast<uint8_t>(to_int(m_value)); break;
                // 290 is the plot flag: a layer that does not plot is still shown and read.
                case 370: layer.line_weight = to_int32(m_value); break;
                default: break;
                }
            }
            if (!Good())
                return false;
            // Guarantees at least one line type, which the fallback below needs when it takes the
            // first entry of the table.
            if (m_db.line_types.empty()) {
                DxfLineTypeRecord continuous;
                continuous.name = "Continuous";
                continuous.description = "Solid line";
                DxfAddTableEntry(m_db, continuous);
            }
            // The line type must already be in the database, so a LTYPE table that comes after the
            // layers leads to the question below.
            if (const DxfLineTypeRecord* lt = DxfLineTypeByName(m_db, line_type)) {
                layer.line_type = lt->handle;
            } else {
                const std::string text = "DXF: LineType '" + line_type + "' not found.\n\nContinue?";
                // On yes the layer gets the first line type of the table and reading goes on; on
                // no the whole load fails with the name of the missing line type.
                if (!GetReporter().AskYesNo(0, text)) {
                    Fail(("the line type '" + line_type + "' of a layer is missing; the load was stopped").c_str(),
                         m_pair_at);
                    return false;
                }
                layer.line_type = m_db.line_types.front().handle;
            }
            DxfAddTableEntry(m_db, layer);
        } else if (kind == k_ltype) {
            DxfLineTypeRecord lt;
            for (; Good() && m_code != 0; Pair()) {
                switch (m_code) {
                case 2: lt.name = DxfCopyText(m_value); break;
                case 3: lt.description = DxfCopyText(m_value); break;
                case 40: lt.pattern_length = Real(); break;
                case 49:
                    // Dashes beyond the limit are dropped while the remaining groups are still
                    // read, so the list cannot exceed DXF_MAX_DASHES.
                    if (lt.dashes.size() < DXF_MAX_DASHES)
                        lt.dashes.push_back(Real());
                    break;
                case 70: lt.flags = static_cast<uint8_t>(to_int(m_value)); break;
                case 73: lt.dash_count = to_int16(m_value); break;
                default: break;
                }
            }
            if (!Good())
                return false;
            // The count stated by the file is held to the range 0 to DXF_MAX_DASHES; it is read
            // from its own group, separately from the dashes listed.
            if (lt.dash_count > static_cast<int16_t>(DXF_MAX_DASHES))
                lt.dash_count = static_cast<int16_t>(DXF_MAX_DASHES);
            if (lt.dash_count < 0)
                lt.dash_count = 0;
            // The scale is worked into the stored lengths: with a scale of 2 a dash of 0.5 is kept
            // as 1.0, and so is the pattern length in proportion. A scale of zero or less is
            // ignored, since it would collapse or invert the pattern.
            if (m_db.line_type_scale > 0.0) {
                for (double& d : lt.dashes)
                    d *= m_db.line_type_scale;
                lt.pattern_length *= m_db.line_type_scale;
            }
            DxfAddTableEntry(m_db, lt);
        } else if (kind == k_style) {
            DxfTextStyleRecord st;
            for (; Good() && m_code != 0; Pair()) {
                switch (m_code) {
                case 2: st.name = DxfCopyText(m_value); break;
                case 3: st.font = DxfCopyText(m_value); break;
                case 40: st.height = Real(); break;
                case 41: st.width_factor = Real(); break;
                case 42: st.last_height = Real(); break;
                case 50: st.oblique = Real(); break;
                case 70: st.flags = static_cast<uint8_t>(to_int(m_value)); break;
                case 71: st.generation = static_cast<uint8_t>(to_int(m_value)); break;
                default: break;
                }
            }
            if (!Good())
                return false;
            DxfAddTableEntry(m_db, st);
        } else {
            DxfDimStyleRecord ds;
            std::string text_style = "STANDARD";
            auto& v = ds.vars;
            // The defaults are set before the groups are read, so a variable that the file leaves
            // out keeps the value given here.
            v.dimclrd = -2;
            for (int i = 2; i < 5; ++i)
                v.strings[static_cast<std::size_t>(i)] = "CLOSEDFILLED";
            const std::pair<int32_t, double> reals[] = {{40, 1.0},  {41, 2.0},  {42, 1.0},   {43, 5.0},  {44, 2.0},
                                                        {140, 5.0}, {141, 2.0}, {143, 25.4}, {146, 1.0}, {147, 2.0}};
            // The tables list group codes, and the index functions turn them into slots. A code
            // added here must be one that its index function knows, because the result is used
            // unchecked.
            for (const auto& [code, value] : reals)
                v.reals[static_cast<std::size_t>(DxfDimRealIndex(code))] = value;
            const std::pair<int32_t, int32_t> ints[] = {{177, -2}, {178, -2}, {371, -2}, {372, -2}, {171, 4},
                                                        {179, 2},  {271, 4},  {272, 4},  {274, 4},  {273, 2},
                                                        {277, 2},  {278, 46}, {283, 1}};
            for (const auto& [code, value] : ints)
                v.ints[static_cast<std::size_t>(DxfDimIntIndex(code))] = value;
            for (; Good() && m_code != 0; Pair()) {
                if (m_code == 2) {
                    ds.name = DxfCopyText(m_value);
                } else if (m_code == 70) {
                    ds.flags = static_cast<uint8_t>(to_int(m_value));
                } else if (m_code == 176) {
                    v.dimclrd = to_int16(m_value);
                } else if (int i = DxfDimStringIndex(m_code); i >= 0) {
                    v.strings[static_cast<std::size_t>(i)] = DxfCopyText(m_value);
                } else if (int r = DxfDimRealIndex(m_code); r >= 0) {
                    // The index functions return a negative number for a code they do not know, so
                    // the chain tries strings, then reals, then whole numbers. Code 278 is left
                    // out and keeps its default of 46.
                    v.reals[static_cast<std::size_t>(r)] = Real();
                } else if (int n = DxfDimIntIndex(m_code); n >= 0 && m_code != 278) {
                    v.ints[static_cast<std::size_t>(n)] = to_int32(m_value);
                }
            }
            if (!Good())
                return false;
            // DIMBLK is not carried over.
            v.strings[2].clear();
            // The dimension style is stored only when the STANDARD text style is found, so the
            // STYLE table has to be read before this one.
            const DxfTextStyleRecord* ts = DxfTextStyleByName(m_db, text_style);
            ds.text_style = ts ? ts->handle : 0;
            if (ts)
                DxfAddTableEntry(m_db, ds);
        }
    }
    return false;
}

bool Reader::ReadBlocks()
{
    while (Good()) {
        if (Is("ENDSEC"))
            return true;
        if (Is("EOF"))
            return false;
        // Records between blocks, as well as the rest of an unwanted record, are passed over up to
        // the next code 0.
        if (!Is("BLOCK")) {
            SkipToCodeZero();
            continue;
        }
        DxfBlockRecord block;
        std::string layer;
        for (Pair(); Good() && m_code != 0; Pair()) {
            switch (m_code) {
            case 2: block.name = DxfCopyText(m_value); break;
            case 3: block.second_name = DxfCopyText(m_value); break;
            case 8: layer = m_value; break;
            case 10: block.base.x = Real(); break;
            case 20: block.base.y = Real(); break;
            case 30: block.base.z = Real(); break;
            case 70: block.flags = static_cast<uint8_t>(to_int(m_value)); break;
            default: break;
            }
        }
        if (!Good())
            return false;
        // A layer that is not known gives handle 0 here; unlike the layers of entities, none is
        // created for a block.
        const DxfLayerRecord* lr = DxfLayerByName(m_db, layer);
        block.layer = lr ? lr->handle : 0;
        // A refused block (duplicate name, full table) still has its body
        // read: its entities land in the model space, marked as in a block.
        const DxfHandle handle = DxfAddBlock(m_db, block);
        if (!ReadEntities(handle, true))
            return false;
        // Past the ENDBLK record's own groups.
        SkipToCodeZero();
    }
    return false;
}

// Reads entities until the end record that belongs to the place: ENDBLK in a block, ENDSEC in the
// section. That record is left in hand for the caller.
bool Reader::ReadEntities(DxfHandle target, bool in_block)
{
    while (Good()) {
        // ReadEntity normally stops on a code 0; this brings the reader back to a record start if
        // it is between two.
        if (m_code != 0) {
            SkipToCodeZero();
            continue;
        }
        if (in_block ? Is("ENDBLK") : Is("ENDSEC")) {
            if (in_block || !StrayEndOfSection())
                return true;
            continue;  // read on: the entity after it is in hand
        }
        if (Is("ENDSEC") || Is("EOF"))
            return CutShort(in_block ? "the end of the block (ENDBLK) expected"
                                     : "the end of the ENTITIES section (ENDSEC) expected");
        // ReadEntity reads on at once, which would invalidate a view of the name, so it gets a
        // copy.
        const std::string name(m_value);
        if (!ReadEntity(name, target, in_block))
            return false;
    }
    return false;
}

// Looks one pair ahead and goes back if the section really ends. In the sequence ENDSEC, LINE the
// LINE stays in hand and reading goes on; in ENDSEC, SECTION or ENDSEC, EOF the position is
// restored.
bool Reader::StrayEndOfSection()
{
    const int64_t at = m_in.Tell();
    const int64_t pair_at = m_pair_at;
    Pair();
    if (Good() && m_code == 0 && !Is("SECTION") && !Is("EOF") && !Is("ENDSEC"))
        return true;
    if (m_failed)
        return true;  // garbage after it: the loop ends on the failure
    // Everything that Pair changed is put back: the position, the end flag, the pair and its
    // position for errors. Clearing m_ended matters for a file that stops right after this ENDSEC,
    // which would otherwise count as cut short.
    m_in.Seek(at);
    m_ended = false;
    m_code = 0;
    m_value = "ENDSEC";
    m_pair_at = pair_at;
    return false;
}

// Takes the groups shared by the entity kinds and returns true when the group is used up. A group
// switched off by read_scales or read_weight returns false, so the caller may still give that code
// its own meaning.
bool Reader::CommonGroup(ParsedHeader& h, bool read_scales, bool read_weight)
{
    switch (m_code) {
    case 8: h.layer = m_value; return true;
    case 6: h.line_type = m_value; return true;
    case 62: h.header.color = to_int16(m_value); return true;
    case 67: h.header.paper_space = to_int32(m_value); return true;
    case 39:
        if (read_scales)
            h.header.thickness = Real();
        return read_scales;
    case 48:
        if (read_scales)
            h.header.line_type_scale = Real();
        return read_scales;
    case 370:
        if (read_weight)
            h.header.line_weight = to_int16(m_value);
        return read_weight;
    default: return false;
    }
}

// Arrays are kept last element first; turned in place, with no second array.
template <class T>
void reverse_order(std::vector<T>& v)
{
    // The readers append in file order and turn the list once at the end, which avoids moving all
    // earlier elements for each new one.
    std::reverse(v.begin(), v.end());
}

// Reads one entity and leaves the next code 0 in hand. Each kind tries the common groups first,
// then its points, then its own codes; groups nobody takes are ignored. False ends the load.
bool Reader::ReadEntity(const std::string& name, DxfHandle target, bool in_block)
{
    ParsedHeader h;
    DxfEntityHeader& hd = h.header;
    DxfPoint3& ext = hd.extrusion;
    // Every reader starts past the name's pair, so each entity consumes input.
    m_good_numbers = true;
    Pair();
    if (name == "LINE") {
        hd.kind = DxfEntityKind::Line;
        DxfLineData d;
        for (; Good() && m_code != 0; Pair())
            if (!CommonGroup(h, true, true) && !Coordinate(10, d.start) && !Coordinate(11, d.end))
                Extrusion(ext);
        // The ends of a line are world coordinates in DXF, so a downward extrusion does not mirror
        // them; only the direction is brought to +1.
        if (ext.z < -DXF_TOLERANCE)
            ext.z = 1.0;
        return Store(h, target, in_block, d);
    }
    if (name == "POINT") {
        hd.kind = DxfEntityKind::Point;
        DxfPointData d;
        for (; Good() && m_code != 0; Pair())
            if (!CommonGroup(h, true, true))
                Coordinate(10, d.point);
        return Store(h, target, in_block, d);
    }
    if (name == "CIRCLE") {
        hd.kind = DxfEntityKind::Circle;
        DxfCircleData d;
        for (; Good() && m_code != 0; Pair()) {
            if (CommonGroup(h, true, true) || Coordinate(10, d.centre) || Extrusion(ext))
                continue;
            if (m_code == 40)
                d.radius = Real();
        }
        // For an extrusion of -1 the X axis of the entity's own system points the other way, so a
        // centre at (3, 4) is stored as (-3, 4) and the direction becomes +1. Later code then
        // needs no second coordinate system.
        if (ext.z < DXF_TOLERANCE) {
            d.centre.x *= ext.z;
            ext.z = 1.0;
        }
        return Store(h, target, in_block, d);
    }
    if (name == "ELLIPSE") {
        hd.kind = DxfEntityKind::Ellipse;
        DxfEllipseData d;
        for (; Good() && m_code != 0; Pair()) {
            if (CommonGroup(h, true, true) || Coordinate(10, d.centre) || Coordinate(11, d.major_axis))
                continue;
            if (m_code == 40)
                d.ratio = Real();
            else if (m_code == 41)
                d.start = Real();
            else if (m_code == 42)
                d.end = Real();
        }
        return Store(h, target, in_block, d);
    }
    if (name == "TEXT" || name == "MTEXT") {
        const bool mtext = name == "MTEXT";
        hd.kind = mtext ? DxfEntityKind::MText : DxfEntityKind::Text;
        DxfTextData d;
        for (; Good() && m_code != 0; Pair()) {
            if (CommonGroup(h, true, true) || Coordinate(10, d.point))
                continue;
            // TEXT takes its second point and extrusion here. MTEXT must not, because its group 11
            // is a direction that also affects the rotation and is handled below.
            if (!mtext && (Coordinate(11, d.second) || Extrusion(ext)))
                continue;
            switch (m_code) {
            case 1:
                // Long MTEXT comes in several groups of code 3 with the remainder in code 1. All
                // are appended in the order of the file, and the total is cut to DXF_TEXT_WIDTH.
                if (mtext)
                    d.text = DxfCopyText(std::string(d.text).append(m_value), DXF_TEXT_WIDTH);
                else
                    d.text = DxfCopyText(m_value, DXF_TEXT_WIDTH);
                break;
            case 3:
                if (mtext)
                    d.text = DxfCopyText(std::string(d.text).append(m_value), DXF_TEXT_WIDTH);
                break;
            case 7: d.style_name = m_value; break;
            case 40: d.height = Real(); break;
            case 41: d.width_factor = Real(); break;
            case 50:
                // MTEXT can state its direction as an angle or as a vector. The later group wins:
                // an angle clears the vector here, and a vector clears the angle below.
                d.rotation = Real();
                if (mtext)
                    d.second.x = d.second.y = 0.0;
                break;
            case 72:
                // Horizontal alignment sits in the low byte and vertical in the high byte, each
                // set without touching the other. Group 72 of 1 and group 73 of 2 give 0x0201 in
                // either order.
                if (!mtext)
                    d.justification = static_cast<uint16_t>((d.justification & 0xFF00) | (to_int(m_value) & 0xFF));
                break;
            case 73:
                if (!mtext)
                    d.justification = static_cast<uint16_t>((d.justification & 0xFF) | ((to_int(m_value) & 0xFF) << 8));
                break;
            case 71:
                if (mtext) {
                    const long long a = to_int(m_value);
                    if (a >= 1 && a <= 9) {
                        // The attachment number 1 to 9 runs row by row from the top left and is
                        // turned into the same two bytes as TEXT uses. 5 gives row 3 - 1 = 2 and
                        // column 1, so 0x0201; 1 gives 0x0300 and 9 gives 0x0102.
                        const int v = 3 - static_cast<int>((a - 1) / 3);
                        const int hz = static_cast<int>((a - 1) % 3);
                        d.justification = static_cast<uint16_t>((v << 8) | hz);
                    } else {
                        d.justification = 0;
                    }
                }
                break;
            case 11:
            case 21:
            case 31:
                if (mtext) {
                    Coordinate(11, d.second);
                    if (m_code != 31)
                        d.rotation = 0.0;
                }
                break;
            default: break;
            }
        }
        if (!mtext && ext.z < DXF_TOLERANCE) {
            d.point.x *= ext.z;
            d.second.x *= ext.z;
            ext.z = 1.0;
        }
        return Store(h, target, in_block, DxfBoxed<DxfTextData>(std::move(d)));
    }
    if (name == "ARC") {
        hd.kind = DxfEntityKind::Arc;
        DxfArcData d;
        for (; Good() && m_code != 0; Pair()) {
            if (CommonGroup(h, true, true) || Coordinate(10, d.centre) || Extrusion(ext))
                continue;
            if (m_code == 40)
                d.radius = Real();
            else if (m_code == 50)
                d.start_angle = Real();
            else if (m_code == 51)
                d.end_angle = Real();
        }
        if (ext.z < -DXF_TOLERANCE) {
            // Seen from the other side: mirrored about the Y axis.
            d.centre.x *= ext.z;
            // Mirroring reverses the direction of travel, so the ends change places to keep the
            // arc running from start to end as before: 30 to 90 degrees becomes 90 to 150.
            const double start = normal_degrees(180.0 - d.end_angle);
            const double end = normal_degrees(180.0 - d.start_angle);
            d.start_angle = start;
            d.end_angle = end;
            ext.z = 1.0;
        }
        return Store(h, target, in_block, d);
    }
    if (name == "SOLID") {
        hd.kind = DxfEntityKind::Solid;
        DxfSolidData d;
        for (; Good() && m_code != 0; Pair()) {
            if (CommonGroup(h, true, true) || Extrusion(ext))
                continue;
            // Corner i has the codes 10 + i, 20 + i and 30 + i; the loop stops at the corner that
            // takes the group.
            for (int i = 0; i < 4; ++i)
                if (Coordinate(10 + i, d.corners[static_cast<std::size_t>(i)]))
                    break;
        }
        if (ext.z < DXF_TOLERANCE) {
            for (auto& c : d.corners)
                c.x *= ext.z;
            ext.z = 1.0;
        }
        return Store(h, target, in_block, d);
    }
    if (name == "INSERT") {
        hd.kind = DxfEntityKind::Insert;
        DxfInsertData d;
        for (; Good() && m_code != 0; Pair()) {
            // Thickness, line-type scale and line weight are not taken for an insert; these groups
            // reach the switch and are ignored there.
            if (CommonGroup(h, false, false) || Coordinate(10, d.point) || Extrusion(ext))
                continue;
            switch (m_code) {
            case 2: d.block_name = DxfCopyText(m_value); break;
            case 41: d.x_scale = Real(); break;
            case 42: d.y_scale = Real(); break;
            case 43: d.z_scale = Real(); break;
            case 50: d.rotation = Real(); break;
            default: break;
            }
        }
        // A mirror followed by a rotation equals the opposite rotation followed by the mirror.
        // Scale 1, point (5, 2) and 30 degrees therefore become scale -1, point (-5, 2) and -30
        // degrees, which draws the same picture.
        if (ext.z < 0.0) {
            d.x_scale *= ext.z;
            d.point.x *= ext.z;
            d.rotation = -d.rotation;
            ext.z = 1.0;
        }
        return Store(h, target, in_block, std::move(d));
    }
    if (name == "POLYLINE") {
        hd.kind = DxfEntityKind::Polyline;
        DxfPolylineData d;
        for (; Good() && m_code != 0; Pair()) {
            if (CommonGroup(h, true, true) || Extrusion(ext))
                continue;
            if (m_code == 30)
                d.elevation = Real();
            else if (m_code == 43)
                hd.width = Real();
            else if (m_code == 70)
                d.flags = to_int16(m_value);
        }
        // Declared outside the loop, so a vertex that leaves out a coordinate keeps the one of the
        // vertex before it; the bulge is cleared each time, as it belongs to one segment.
        DxfVertex v;
        while (Good() && Is("VERTEX")) {
            v.bulge = 0.0;
            int32_t flags = 0;
            for (Pair(); Good() && m_code != 0; Pair()) {
                switch (m_code) {
                // The extrusion stands in the polyline's own groups, which are complete by now, so
                // X can be mirrored as it is read. The direction must therefore not be reset to +1
                // before the last vertex.
                case 10: v.x = Real() * (ext.z < 0.0 ? ext.z : 1.0); break;
                case 20: v.y = Real(); break;
                case 30: v.z = Real(); break;
                case 42: v.bulge = Real(); break;
                case 70: flags = to_int32(m_value); break;
                default: break;
                }
            }
            // Vertices whose flags are exactly 16 or 128 are left out. The comparison is with the
            // whole value, so one with further bits set is kept.
            if (flags != 16 && flags != 128)
                d.vertices.push_back(v);
        }
        if (ext.z < 0.0)
            ext.z = 1.0;
        reverse_order(d.vertices);
        return Store(h, target, in_block, std::move(d));
    }
    if (name == "LWPOLYLINE" || name == "3DFACE") {
        // Both kinds are a list of corners in one record and become a polyline. Group 10 opens a
        // vertex, and for a face 11 to 13 do as well; the groups after it complete the last one
        // opened.
        const bool face = name == "3DFACE";
        hd.kind = DxfEntityKind::Polyline;
        DxfPolylineData d;
        int32_t edge_flags = 0;
        for (; Good() && m_code != 0; Pair()) {
            if (CommonGroup(h, true, true) || Extrusion(ext))
                continue;
            const int32_t c = m_code;
            if (c == 10 || (face && c >= 11 && c <= 13)) {
                d.vertices.push_back(DxfVertex{Real(), 0.0, 0.0, 0.0});
            } else if (c == 20 || (face && c >= 21 && c <= 23)) {
                // A Y, Z or bulge that comes before the first X has no vertex to belong to and is
                // passed over.
                if (!d.vertices.empty()) {
                    d.vertices.back().y = Real();
                    d.vertices.back().z = 0.0;
                }
            } else if (c == 30 || (face && c >= 31 && c <= 33)) {
                if (!d.vertices.empty())
                    d.vertices.back().z = Real();
            } else if (c == 42) {
                if (!d.vertices.empty())
                    d.vertices.back().bulge = Real();
            } else if (c == 43) {
                hd.width = Real();
            } else if (c == 70) {
                if (face)
                    edge_flags = to_int32(m_value);
                else
                    d.flags = to_int16(m_value);
            }
        }
        if (ext.z < -DXF_TOLERANCE) {
            for (auto& v : d.vertices)
                v.x *= ext.z;
            ext.z = 1.0;
        }
        reverse_order(d.vertices);
        if (face) {
            d.flags = 0;
            // With hidden edges the last corner read is left out; its slot
            // repeats the corner before it so the count stays.
            if (edge_flags != 0 && d.vertices.size() > 1) {
                // The list is already reversed, so the last corner read is at the front. Corners
                // A, B, C, D are held as D, C, B, A and become C, B, A, A.
                d.vertices.erase(d.vertices.begin());
                d.vertices.push_back(d.vertices.back());
            }
        }
        return Store(h, target, in_block, std::move(d));
    }
    if (name == "SPLINE") {
        hd.kind = DxfEntityKind::Spline;
        DxfSplineData d;
        for (; Good() && m_code != 0; Pair()) {
            if (CommonGroup(h, true, true) || Extrusion(ext))
                continue;
            // Only the groups that hold numbers are read as numbers (the
            // subclass markers are text).
            const auto real = [this] { return Real(); };
            switch (m_code) {
            // As with polylines, X opens a point and Y and Z complete it, so the control and fit
            // lists grow independently and the counts stated in the file are not needed.
            case 10: d.control.push_back(DxfPoint3{real(), 0.0, 0.0}); break;
            case 20:
                if (!d.control.empty())
                    d.control.back().y = real();
                break;
            case 30:
                if (!d.control.empty())
                    d.control.back().z = real();
                break;
            case 11: d.fit.push_back(DxfPoint3{real(), 0.0, 0.0}); break;
            case 21:
                if (!d.fit.empty())
                    d.fit.back().y = real();
                break;
            case 31:
                if (!d.fit.empty())
                    d.fit.back().z = real();
                break;
            case 40: d.knots.push_back(real()); break;
            case 41: d.weights.push_back(real()); break;
            case 42: d.knot_tolerance = real(); break;
            case 43: d.control_tolerance = real(); break;
            case 44: d.fit_tolerance = real(); break;
            case 70: d.flags = to_int16(m_value); break;
            case 71: d.degree = to_int16(m_value); break;
            default:
                if (!Coordinate(12, d.start_tangent))
                    Coordinate(13, d.end_tangent);
                break;
            }
        }
        // All four lists are turned together, which keeps knots and weights matched to their
        // control points.
        reverse_order(d.control);
        reverse_order(d.fit);
        reverse_order(d.knots);
        reverse_order(d.weights);
        return Store(h, target, in_block, DxfBoxed<DxfSplineData>(std::move(d)));
    }
    if (name == "LEADER") {
        hd.kind = DxfEntityKind::Leader;
        DxfLeaderData d;
        for (; Good() && m_code != 0; Pair()) {
            if (CommonGroup(h, true, true))
                continue;
            switch (m_code) {
            case 10: d.points.push_back(DxfVertex{Real(), 0.0, 0.0, 0.0}); break;
            case 20:
                if (!d.points.empty()) {
                    d.points.back().y = Real();
                    d.points.back().z = 0.0;
                }
                break;
            case 30:
                if (!d.points.empty())
                    d.points.back().z = Real();
                break;
            case 72: d.path_type = to_int32(m_value); break;
            // Parsed without the entity's number flag, so a value that does not read gives 0 here
            // and does not cause the leader to be dropped.
            case 1040: d.value = to_real(m_value); break;  // extended data: any real
            default: break;
            }
        }
        reverse_order(d.points);
        return Store(h, target, in_block, std::move(d));
    }
    if (name == "DIMENSION") {
        hd.kind = DxfEntityKind::Dimension;
        DxfDimensionData d;
        bool dstyle = false;
        int32_t pending = 0;
        // The last digit of the code selects the point: 24 selects entry 4 and is read with base
        // 14, which makes it the Y of def2. The order of this array must follow the codes 10 to
        // 16.
        DxfPoint3* const points[] = {&d.definition, &d.text_middle, &d.clone_insert, &d.def1,
                                     &d.def2,       &d.def3,        &d.arc_point};
        for (; Good() && m_code != 0; Pair()) {
            if (CommonGroup(h, true, false))
                continue;
            const int32_t c = m_code;
            if ((c >= 10 && c <= 16) || (c >= 20 && c <= 26) || (c >= 30 && c <= 36)) {
                Coordinate(10 + c % 10, *points[c % 10]);
                continue;
            }
            switch (c) {
            case 1: d.text = DxfCopyText(m_value, DXF_DIM_TEXT_WIDTH); break;
            case 2: d.block_name = DxfCopyText(m_value); break;
            case 3: d.style_name = DxfCopyText(m_value); break;
            case 50: d.rotation = Real(); break;
            case 53: d.text_rotation = Real(); break;
            case 70: d.type = to_int32(m_value); break;
            case 1000:
                // Overrides arrive as extended data after the string DSTYLE, in twos: a 1070 with
                // the variable's code, then its value as 1000, 1040 or 1070. pending holds the
                // code until the value comes. 1070 of 40 followed by 1040 of 2.5 sets variable 40
                // to 2.5.
                if (!dstyle) {
                    dstyle = DxfSameName(m_value, "DSTYLE");
                } else if (pending > 0) {
                    ApplyDimOverride(pending, m_value, d);
                    pending = 0;
                }
                break;
            case 1040:
                if (dstyle && pending >= 1) {
                    ApplyDimOverride(pending, m_value, d);
                    pending = 0;
                }
                break;
            case 1070:
                if (dstyle) {
                    // The same group carries both a variable's code and a whole-number value;
                    // whether a code is waiting decides which of the two this is.
                    if (pending == 0) {
                        pending = to_int32(m_value);
                    } else {
                        ApplyDimOverride(pending, m_value, d);
                        pending = 0;
                    }
                }
                break;
            default: break;
            }
        }
        return Store(h, target, in_block, DxfBoxed<DxfDimensionData>(std::move(d)));
    }
    if (name == "HATCH")
        return ReadHatch(h, target, in_block);
    // An entity this reader does not take: passed over, and counted (the
    // end of a vertex or attribute run is no entity of its own).
    if (name != "SEQEND") {
        m_db.passed_over.Add(DxfPassReason::UnsupportedKind);
        ++m_db.passed_over.kinds[name];
    }
    // The groups of the unknown entity are read off so that the next record is in hand. Good() is
    // false if the input ended on the way, which ends the section as cut short.
    while (Good() && m_code != 0)
        Pair();
    return Good();
}

// Stores the value and marks it in present, so that a variable set by the dimension can be told
// from one left to its style. The marks are laid out as 0 for dimclrd, from 1 the strings, from 6
// the reals and from 21 the whole numbers, and must match the index functions.
void Reader::ApplyDimOverride(int32_t code, std::string_view value, DxfDimensionData& dim)
{
    auto& o = dim.overrides;
    if (code == 176) {
        o.dimclrd = to_int16(value);
        dim.present[0] = 1;
    } else if (int s = DxfDimStringIndex(code); s >= 0) {
        o.strings[static_cast<std::size_t>(s)] = DxfCopyText(value);
        dim.present[1 + static_cast<std::size_t>(s)] = 1;
    } else if (int r = DxfDimRealIndex(code); r >= 0) {
        o.reals[static_cast<std::size_t>(r)] = to_real(value);
        dim.present[6 + static_cast<std::size_t>(r)] = 1;
    } else if (int n = DxfDimIntIndex(code); n >= 0 && code != 278) {
        long long v = to_int(value);
        // These variables are switches: any positive value is stored as 1, and zero or a negative
        // one as 0.
        switch (code) {
        case 75:
        case 76:
        case 170:
        case 172:
        case 175:
        case 281:
        case 282:
        case 288: v = v > 0 ? 1 : 0; break;
        default: break;
        }
        o.ints[static_cast<std::size_t>(n)] = static_cast<int32_t>(v);
        dim.present[21 + static_cast<std::size_t>(n)] = 1;
    }
}

// Gives the handle of a layer and creates the layer when an entity names one that the tables did
// not define, so no entity is lost for it. An empty name gives 0.
DxfHandle Reader::LayerFor(const std::string& name)
{
    if (name.empty())
        return 0;
    // Entities come in runs on one layer: the last answer is asked first.
    // Layers are only ever added while reading, so it stays true.
    if (m_last_layer_handle != 0 && name == m_last_layer)
        return m_last_layer_handle;
    if (const DxfLayerRecord* l = DxfLayerByName(m_db, name)) {
        m_last_layer = name;
        m_last_layer_handle = l->handle;
        return l->handle;
    }
    // The new layer gets colour 7 and the defaults of the record. The handle counter is moved on
    // with it, so the next handle handed out is a different one.
    DxfLayerRecord layer;
    layer.name = DxfCopyText(name);
    layer.color = 7;
    layer.handle = m_db.NextHandle();
    m_db.layers.push_back(layer);
    m_db.handle_counter = layer.handle;
    return layer.handle;
}

// Completes an entity: resolves its names to handles, adds it to the target and reports progress.
// The groups must all have been read, since the names are final only then.
bool Reader::Store(ParsedHeader& h, DxfHandle target, bool in_block, DxfEntityData data)
{
    if (m_failed)
        return false;
    // One unreadable real drops the whole entity and counts it, while the load goes on; a
    // half-read shape would be drawn in the wrong place.
    if (!m_good_numbers) {
        m_db.passed_over.Add(DxfPassReason::BadNumber);
        return Progress();
    }
    DxfEntityHeader& hd = h.header;
    hd.in_block = in_block ? 1 : 0;
    hd.layer = LayerFor(h.layer);
    const DxfLineTypeRecord* lt = h.line_type.empty() ? nullptr : DxfLineTypeByName(m_db, h.line_type);
    hd.line_type = lt ? lt->handle : 0;
    if (auto* text = std::get_if<DxfBoxed<DxfTextData>>(&data)) {
        const DxfTextStyleRecord* st =
            (*text)->style_name.empty() ? nullptr : DxfTextStyleByName(m_db, (*text)->style_name);
        (*text)->style = st ? st->handle : 0;
    } else if (auto* insert = std::get_if<DxfInsertData>(&data)) {
        const DxfBlock* b = DxfBlockByName(m_db, insert->block_name);
        // An unknown block gives -1 and not 0, because 0 is the handle that stands for the model
        // space. The block has to be in the database when the insert is read.
        insert->block = b ? b->record.handle : -1;
    } else if (auto* boxed = std::get_if<DxfBoxed<DxfDimensionData>>(&data)) {
        DxfDimensionData& dim = **boxed;
        const DxfBlock* b = dim.block_name.empty() ? nullptr : DxfBlockByName(m_db, dim.block_name);
        dim.block = b ? b->record.handle : 0;
        // The number after the first two characters of the block name raises the counter to the
        // highest one met: a name such as *D12 gives 12. Text there that is no number gives 0 and
        // changes nothing as long as the counter is not negative.
        if (dim.block_name.size() > 2) {
            const long long n = std::atoll(dim.block_name.c_str() + 2);
            if (n > m_db.dim_block_counter && n <= INT32_MAX)
                m_db.dim_block_counter = static_cast<int32_t>(n);
        }
        const DxfDimStyleRecord* ds = dim.style_name.empty() ? nullptr : DxfDimStyleByName(m_db, dim.style_name);
        dim.style = ds ? ds->handle : 0;
    }
    DxfAddEntity(m_db, target, hd, std::move(data));
    return Progress();
}

// --- HATCH --------------------------------------------------------------------------------------

// The groups of a hatch after its common ones, read in their order: boundary
// paths and pattern lines are counted runs in which the same codes mean
// different things, so they are taken one after the other.
class HatchGroups {
public:
    // Owns its text, because the whole hatch is collected before it is interpreted and the
    // reader's view lasts for one pair only.
    struct Group {
        int32_t code;
        std::string value;
    };
    explicit HatchGroups(std::vector<Group> groups) : m_groups(std::move(groups)) {}

    bool AtEnd() const { return m_at >= m_groups.size(); }
    // -1 matches no group code, so each test for a code also fails at the end of the list. Value()
    // has no such guard and needs a group in hand.
    int32_t Code() const { return AtEnd() ? -1 : m_groups[m_at].code; }
    const std::string& Value() const { return m_groups[m_at].value; }
    void Next() { ++m_at; }
    // The value of the group when it has that code (and moves past it).
    bool Take(int32_t code, double& out)
    {
        if (Code() != code)
            return false;
        out = to_real(Value());
        Next();
        return true;
    }
    // An optional group: when the next code is another one, the fallback is returned and nothing
    // is consumed, so the following call can still take that group.
    double Real(int32_t code, double fallback = 0.0)
    {
        double v = fallback;
        Take(code, v);
        return v;
    }
    long long Int(int32_t code, long long fallback = 0)
    {
        if (Code() != code)
            return fallback;
        const long long v = to_int(Value());
        Next();
        return v;
    }
    // A count of a run, kept to what the groups left can hold.
    std::size_t Count(int32_t code)
    {
        // Int has already moved past the count, so Left() is what follows it. A count of 1,000,000
        // with 12 groups left gives 12; a missing or negative count gives 0.
        const long long n = Int(code);
        return n <= 0 ? 0 : static_cast<std::size_t>(std::min<long long>(n, static_cast<long long>(Left())));
    }
    std::size_t Left() const { return m_groups.size() - m_at; }

private:
    std::vector<Group> m_groups;
    std::size_t m_at = 0;
};

// Segments per full turn of a flattened ellipse, and per span of a spline.
constexpr int k_hatch_ellipse_steps = 72;
// Applied to each knot span of a spline edge, so a longer spline gets more points in proportion.
constexpr int k_hatch_spline_steps = 16;

// Angle sweep of an edge arc from its start to its end angle (degrees) in the
// edge's direction; a whole turn when they meet.
double edge_sweep(double start, double end, bool ccw)
{
    // From 350 to 10 degrees the difference of -340 becomes a sweep of 20. From 0 to 360 it
    // becomes 0, which stands for the full circle. A clockwise edge returns the same size with a
    // minus sign.
    double sweep = normal_degrees(end - start);
    if (sweep < DXF_TOLERANCE)
        sweep = 360.0;
    return ccw ? sweep : -sweep;
}

// A circular edge: its start vertex with the bulge of its sweep; a sweep of
// more than half a turn in two halves (a bulge stands for less than a turn).
void add_arc_edge(std::vector<DxfVertex>& out, double cx, double cy, double r, double start_deg, double sweep_deg)
{
    // The bulge is the tangent of a quarter of the sweep: 90 degrees gives about 0.414. A full
    // circle becomes two halves of 180 degrees with a bulge of 1 each, where a single piece would
    // need the tangent of 90 degrees.
    const int pieces = std::fabs(sweep_deg) > 180.0 ? 2 : 1;
    const double step = sweep_deg / pieces;
    for (int i = 0; i < pieces; ++i) {
        // Only the start of each piece is added; the arc ends at the first vertex of the next
        // edge.
        const double a = (start_deg + step * i) * (std::numbers::pi / 180.0);
        out.push_back(DxfVertex{cx + r * std::cos(a), cy + r * std::sin(a), 0.0,
                                std::tan(step * (std::numbers::pi / 180.0) / 4.0)});
    }
}

// The point of a rational B-spline at t (de Boor over homogeneous points).
DxfPoint3 spline_point(const std::vector<DxfPoint3>& ctrl, const std::vector<double>& w,
                       const std::vector<double>& knots, int p, double t)
{
    // Needs more control points than the degree p and n + p + 1 knots, which the caller checks.
    // The search starts at span p and stops at n - 1, so a t at the very end of the range still
    // falls in the last span.
    const int n = static_cast<int>(ctrl.size());
    int k = p;
    while (k < n - 1 && t >= knots[static_cast<std::size_t>(k + 1)])
        ++k;
    std::vector<std::array<double, 3>> d(static_cast<std::size_t>(p + 1));
    for (int j = 0; j <= p; ++j) {
        const auto idx = static_cast<std::size_t>(j + k - p);
        // A weight that is missing or not positive counts as 1, which makes a spline without
        // weights an ordinary one.
        const double wj = idx < w.size() && w[idx] > 0.0 ? w[idx] : 1.0;
        d[static_cast<std::size_t>(j)] = {ctrl[idx].x * wj, ctrl[idx].y * wj, wj};
    }
    // j runs downwards because each step needs the value of d[j - 1] from the previous round,
    // which an upward loop would already have overwritten.
    for (int r = 1; r <= p; ++r)
        for (int j = p; j >= r; --j) {
            const double lo = knots[static_cast<std::size_t>(j + k - p)];
            const double hi = knots[static_cast<std::size_t>(j + 1 + k - r)];
            // Repeated knots make the interval empty; the factor is then 0 instead of a division
            // by zero.
            const double a = hi - lo > 0.0 ? (t - lo) / (hi - lo) : 0.0;
            auto& dj = d[static_cast<std::size_t>(j)];
            const auto& dm = d[static_cast<std::size_t>(j - 1)];
            for (int c = 0; c < 3; ++c)
                dj[static_cast<std::size_t>(c)] =
                    (1.0 - a) * dm[static_cast<std::size_t>(c)] + a * dj[static_cast<std::size_t>(c)];
        }
    const auto& e = d[static_cast<std::size_t>(p)];
    // The weighted sums are divided by the summed weight to come back to plain coordinates.
    return e[2] != 0.0 ? DxfPoint3{e[0] / e[2], e[1] / e[2], 0.0} : DxfPoint3{};
}

// One edge of an edge path, its vertices up to (not including) its end.
void read_hatch_edge(HatchGroups& g, std::vector<DxfVertex>& out)
{
    const long long type = g.Int(72);
    switch (type) {
    case 1: {  // line
        const double x = g.Real(10), y = g.Real(20);
        // The end point is read to move past its groups and is not stored, as the next edge starts
        // there and the path closes on its first vertex.
        g.Real(11);
        g.Real(21);
        out.push_back(DxfVertex{x, y, 0.0, 0.0});
        return;
    }
    case 2: {  // circular arc
        const double cx = g.Real(10), cy = g.Real(20), r = g.Real(40);
        const double a0 = g.Real(50), a1 = g.Real(51);
        const bool ccw = g.Int(73, 1) != 0;
        // A clockwise edge gives its angles mirrored.
        add_arc_edge(out, cx, cy, r, ccw ? a0 : -a0, edge_sweep(a0, a1, ccw));
        return;
    }
    case 3: {  // elliptic arc
        const double cx = g.Real(10), cy = g.Real(20), mx = g.Real(11), my = g.Real(21);
        const double ratio = g.Real(40, 1.0);
        const double a0 = g.Real(50), a1 = g.Real(51);
        const bool ccw = g.Int(73, 1) != 0;
        // The angles of a clockwise edge are turned the same way as for the circular arc, so the
        // start is negated and the sweep from edge_sweep is negative.
        const double start = (ccw ? a0 : -a0) * (std::numbers::pi / 180.0);
        const double sweep = edge_sweep(a0, a1, ccw) * (std::numbers::pi / 180.0);
        const int steps = std::max(
            2, static_cast<int>(std::ceil(std::fabs(sweep) / (2.0 * std::numbers::pi) * k_hatch_ellipse_steps)));
        // The number of steps follows the sweep, 36 for half a turn and at least 2. The minor axis
        // is the major axis turned by 90 degrees and multiplied by ratio, which gives the -my and
        // mx terms. The end point is left to the next edge.
        for (int i = 0; i < steps; ++i) {
            const double t = start + sweep * i / steps;
            const double u = std::cos(t), v = ratio * std::sin(t);
            out.push_back(DxfVertex{cx + mx * u - my * v, cy + my * u + mx * v, 0.0, 0.0});
        }
        return;
    }
    case 4: {  // spline
        const int degree = static_cast<int>(g.Int(94, 3));
        g.Int(73);
        g.Int(74);
        const std::size_t nk = g.Count(95);
        const std::size_t nc = g.Count(96);
        std::vector<double> knots, weights;
        std::vector<DxfPoint3> ctrl;
        for (std::size_t i = 0; i < nk && g.Code() == 40; ++i)
            knots.push_back(g.Real(40));
        for (std::size_t i = 0; i < nc && g.Code() == 10; ++i) {
            DxfPoint3 p;
            p.x = g.Real(10);
            p.y = g.Real(20);
            ctrl.push_back(p);
            double wt = 1.0;
            if (g.Take(42, wt))
                weights.push_back(wt);
        }
        std::vector<DxfPoint3> fit;
        if (g.Code() == 97) {
            const std::size_t nf = g.Count(97);
            for (std::size_t i = 0; i < nf && g.Code() == 11; ++i) {
                DxfPoint3 p;
                p.x = g.Real(11);
                p.y = g.Real(21);
                fit.push_back(p);
            }
            for (int code : {12, 22, 13, 23})
                g.Real(code);
        }
        const int n = static_cast<int>(ctrl.size());
        // The curve is evaluated only when the knots fit the control points exactly: 7 points of
        // degree 3 need 11 knots. spline_point indexes the knots without checks of its own and
        // relies on this test.
        if (degree >= 1 && n > degree && knots.size() == static_cast<std::size_t>(n + degree + 1)) {
            // The curve is defined from knot number degree to knot number n. For 7 points of
            // degree 3 this range is cut into 16 * 4 = 64 steps, and the end at t1 is not added.
            const double t0 = knots[static_cast<std::size_t>(degree)];
            const double t1 = knots[static_cast<std::size_t>(n)];
            const int steps = k_hatch_spline_steps * (n - degree);
            for (int i = 0; i < steps; ++i) {
                const DxfPoint3 p = spline_point(ctrl, weights, knots, degree, t0 + (t1 - t0) * i / steps);
                out.push_back(DxfVertex{p.x, p.y, 0.0, 0.0});
            }
        } else {
            // No usable knots: the points the file lists, in order.
            for (const DxfPoint3& p : fit.empty() ? ctrl : fit)
                out.push_back(DxfVertex{p.x, p.y, 0.0, 0.0});
        }
        return;
    }
    default: return;
    }
}

// Reads one boundary path, either a list of vertices or a run of edges, into a single list of
// vertices with bulges. The groups are taken in their fixed order, since the same codes mean other
// things elsewhere in the hatch.
void read_hatch_loop(HatchGroups& g, DxfHatchLoop& loop)
{
    loop.flags = static_cast<int32_t>(g.Int(92));
    if (loop.flags & 2) {
        // A polyline path: bulge flag, closed flag, vertex count, vertices.
        g.Int(72);
        // Both flags are only stepped over: the bulge is recognised by its own group below, and
        // the path is closed in any case.
        g.Int(73);
        const std::size_t n = g.Count(93);
        for (std::size_t i = 0; i < n && g.Code() == 10; ++i) {
            DxfVertex v;
            v.x = g.Real(10);
            v.y = g.Real(20);
            // Optional per vertex: without the group the bulge is 0 and the next vertex's code
            // stays in hand.
            v.bulge = g.Real(42);
            loop.vertices.push_back(v);
        }
    } else {
        const std::size_t n = g.Count(93);
        for (std::size_t i = 0; i < n && g.Code() == 72; ++i)
            read_hatch_edge(g, loop.vertices);
    }
    // The boundary objects the path came from.
    const std::size_t sources = g.Count(97);
    for (std::size_t i = 0; i < sources && g.Code() == 330; ++i)
        g.Next();
    // The last vertex closes on the first.
    if (loop.vertices.size() > 1) {
        // A repeated first point would add a segment of no length. It is removed only when its
        // bulge is 0, because with a bulge it still describes an arc.
        const DxfVertex& a = loop.vertices.front();
        const DxfVertex& b = loop.vertices.back();
        if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) < DXF_TOLERANCE && b.bulge == 0.0)
            loop.vertices.pop_back();
    }
}

// Works in two passes: the groups are collected first, without the common ones and the extrusion,
// and are then read through HatchGroups, which can look at the next code before taking it.
bool Reader::ReadHatch(ParsedHeader& h, DxfHandle target, bool in_block)
{
    DxfEntityHeader& hd = h.header;
    DxfPoint3& ext = hd.extrusion;
    hd.kind = DxfEntityKind::Hatch;
    std::vector<HatchGroups::Group> groups;
    for (; Good() && m_code != 0; Pair()) {
        if (CommonGroup(h, true, true) || Extrusion(ext))
            continue;
        groups.push_back({m_code, std::string(m_value)});
    }
    HatchGroups g(std::move(groups));
    DxfHatchData d;
    while (!g.AtEnd()) {
        switch (g.Code()) {
        case 2: d.pattern_name = DxfCopyText(g.Value()); break;
        case 70: d.solid = to_int16(g.Value()); break;
        case 75: d.style = to_int16(g.Value()); break;
        case 76: d.pattern_type = to_int16(g.Value()); break;
        case 52: d.pattern_angle = to_real(g.Value()); break;
        case 41: d.pattern_scale = to_real(g.Value()); break;
        case 77: d.doubled = to_int16(g.Value()); break;
        case 91: {
            const std::size_t n = g.Count(91);
            for (std::size_t i = 0; i < n && g.Code() == 92; ++i) {
                DxfHatchLoop loop;
                read_hatch_loop(g, loop);
                // A path of one point encloses nothing and is dropped. Two are enough, since a
                // full circle is stored as two vertices with bulges.
                if (loop.vertices.size() >= 2)
                    d.loops.push_back(std::move(loop));
            }
            // The run has moved past its own groups, so the Next() below must not be reached; it
            // would skip the group that follows.
            continue;
        }
        case 78: {
            const std::size_t n = g.Count(78);
            for (std::size_t i = 0; i < n && g.Code() == 53; ++i) {
                DxfHatchPatternLine line;
                line.angle = g.Real(53);
                line.base.x = g.Real(43);
                line.base.y = g.Real(44);
                line.offset.x = g.Real(45);
                line.offset.y = g.Real(46);
                const std::size_t dashes = std::min(g.Count(79), DXF_MAX_DASHES);
                for (std::size_t k = 0; k < dashes && g.Code() == 49; ++k)
                    line.dashes.push_back(g.Real(49));
                // Dashes past the most a line type holds are dropped.
                while (g.Code() == 49)
                    g.Next();
                d.lines.push_back(std::move(line));
            }
            continue;
        }
        default: break;
        }
        g.Next();
    }
    // Seen from the far side: mirrored about the Y axis, as the other kinds.
    if (ext.z < -DXF_TOLERANCE) {
        for (DxfHatchLoop& loop : d.loops)
            for (DxfVertex& v : loop.vertices) {
                // Turning X round also reverses the side to which an arc bends, so the bulge
                // changes its sign with it.
                v.x = -v.x;
                v.bulge = -v.bulge;
            }
        for (DxfHatchPatternLine& line : d.lines) {
            // A line at 30 degrees runs at 150 degrees after the mirroring; the base and the
            // offset follow with their X.
            line.angle = 180.0 - line.angle;
            line.base.x = -line.base.x;
            line.offset.x = -line.offset.x;
        }
        d.pattern_angle = 180.0 - d.pattern_angle;
        ext.z = 1.0;
    }
    // Without a boundary there is nothing to fill.
    if (d.loops.empty())
        return Good();
    return Store(h, target, in_block, DxfBoxed<DxfHatchData>(std::move(d)));
}

}  // namespace

// Returns true only when the whole file was read. A file that cannot be opened is reported to the
// user at once and leaves why untouched; a failed load fills why, with an empty text if the user
// stopped it.
bool DxfLoadFile(DxfDatabase& db, DxfHandle target_block, const std::filesystem::path& file_name,
                 DxfProgressSink* progress, std::string* why)
{
    // The reader works on this copy, so a failure half way through leaves db exactly as it was.
    // The cost is a second database in memory during the load.
    DxfDatabase work = db;
    Reader reader(work, progress);
    if (!reader.Open(file_name)) {
        GetReporter().ShowMessage(0, "Impossible to open file " + file_name.string(), MessageType::Error);
        return false;
    }
    if (!reader.Load(target_block)) {
        if (why)
            *why = reader.Error();
        return false;
    }
    // The only place where the caller's database changes, reached after the load has succeeded.
    db = std::move(work);
    return true;
}

// The same load from bytes in memory, with the same guarantee for db. There is no opening step
// that could fail, so no message is shown for it.
bool DxfLoadMemory(DxfDatabase& db, DxfHandle target_block, const uint8_t* data, std::size_t size,
                   DxfProgressSink* progress, std::string* why)
{
    DxfDatabase work = db;
    Reader reader(work, progress);
    reader.OpenMemory(data, size);
    if (!reader.Load(target_block)) {
        if (why)
            *why = reader.Error();
        return false;
    }
    db = std::move(work);
    return true;
}
