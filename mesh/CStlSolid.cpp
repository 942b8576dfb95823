/*
 * Reads triangles from text or binary STL streams, writes them as binary records, and measures,
 * moves and mends the resulting mesh. The helpers at the top parse lines and numbers and check
 * blocks of records; ReadText and ReadBinary build a solid from them, and CStlSolidArray decides
 * which solids are kept. Volume, area, edge statistics, point count and the box tree are worked
 * out on first request and kept. Code that changes triangles therefore has to drop the kept
 * values: InvalidateCache when corners only move, Reset when the set of triangles may differ.
 * IsPointInside casts rays through the triangles, with the box tree narrowing the candidates in
 * larger solids.
 */
#include "mesh/CStlSolid.h"

#include "mesh/C3DEdgeMap.h"
#include "mesh/CMeshPointKeys.h"
#include "mesh/CMeshVertexIds.h"
#include "mesh/MeshRepair.h"

#include "core/geometry/3d/CTransform3D.h"
#include "core/settings/FileException.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"

#include <bit>
#include <cmath>
#include <optional>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using namespace stl_format;

// A prefix test that folds only the letters A to Z, so the locale plays no part: "VERTEX 1 2 3"
// begins with "vertex ".
bool StartsWithNoCase(std::string_view line, std::string_view keyword)
{
    if (line.size() < keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(line[i]) != lower(keyword[i]))
            return false;
    }
    return true;
}

// Reads normalised lines until one that begins with the keyword (case
// ignored); line becomes the rest after it. False at the end of the text.
bool FindKeywordLine(CStlTextStream& in, std::string& line, std::string_view keyword)
{
    // Lines without the keyword are consumed, and at the end of the text the stream is not put
    // back; a caller that needs them again must note the position first.
    while (in.ReadLine(line)) {
        if (StartsWithNoCase(line, keyword)) {
            line.erase(0, keyword.size());
            return true;
        }
    }
    return false;
}

// As "%lf %lf %lf" reads: the numbers that convert, up to three, in order.
// A number that is not finite ends the reading.
int ReadThreeNumbers(std::string_view text, double out[3])
{
    int count = 0;
    std::size_t pos = 0;
    while (count < 3) {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
            ++pos;
        // from_chars takes neither leading blanks nor a plus sign, so both are stepped over before
        // it is called.
        if (pos < text.size() && text[pos] == '+')
            ++pos;
        double v = 0.0;
        auto [end, ec] = std::from_chars(text.data() + pos, text.data() + text.size(), v);
        if (ec == std::errc::result_out_of_range) {
            // Beyond a double: too small reads as zero, too large is no
            // finite number (the parse leaves either as it found it).
            long double wide = 0.0L;
            const auto [wide_end, wide_ec] = std::from_chars(text.data() + pos, text.data() + text.size(), wide);
            if (wide_ec != std::errc() && wide_ec != std::errc::result_out_of_range)
                break;
            // Where long double is wider than double, 1e-400 converts here and narrows to 0.
            v = wide_ec == std::errc() ? static_cast<double>(wide) : 0.0;
            if (wide_ec == std::errc::result_out_of_range && wide_end > text.data() + pos) {
                // Even a long double does not hold it: its digits decide.
                const std::string_view token(text.data() + pos, static_cast<std::size_t>(wide_end - text.data() - pos));
                const std::size_t e = token.find_first_of("eE");
                // The sign of the exponent tells the two cases apart: "1e-9999" counts as zero,
                // "1e9999" as infinity.
                const bool tiny = e != std::string_view::npos && e + 1 < token.size() && token[e + 1] == '-';
                v = tiny ? 0.0 : std::numeric_limits<double>::infinity();
            }
            // The value is settled now, so the error is cleared and the finiteness test below
            // decides: zero is accepted, infinity ends the reading.
            ec = std::errc();
        }
        if (ec != std::errc() || !std::isfinite(v))
            break;
        out[count++] = v;
        // The end comes from the first parse, which also moves past a number that is out of range.
        pos = static_cast<std::size_t>(end - text.data());
    }
    return count;
}

// The count of the part at the stream, and whether an 80-byte header comes
// first. A first part has its header read by the file; a further part is
// taken with or without one, whichever its count fits, an exact fit first.
bool ChoosePart(const CStlByteStream& in, bool furtherPart, uint32_t& count, bool& header)
{
    // The subtraction is reached only once PeekU32 has delivered a count. The product is taken in
    // 64 bits, because a damaged count near 4 billion times 50 would wrap in 32 bits and seem to
    // fit.
    const auto fits = [&in](std::size_t offset, uint32_t& n) {
        if (!in.PeekU32(offset, n))
            return false;
        const std::size_t left = in.Remaining() - offset - kCountBytes;
        return static_cast<uint64_t>(n) * kRecordBytes <= left;
    };
    // An exact fit means the part ends with the stream: a header, a count of 2 and two records
    // make 80 + 4 + 100 = 184 bytes.
    const auto exact = [&in](std::size_t offset, uint32_t n) {
        return offset + kCountBytes + static_cast<uint64_t>(n) * kRecordBytes == in.Remaining();
    };
    uint32_t bare = 0, headed = 0;
    const bool bareFits = fits(0, bare);
    if (!furtherPart) {
        // The count is handed over even when it does not fit; only the return value says whether
        // it may be used.
        count = bare, header = false;
        return bareFits;
    }
    // Either reading can fit by chance, as header text read as a count is just some number. Using
    // up the bytes exactly is the stronger sign, so both exact fits are tried before the loose
    // ones, and a header wins within each pair.
    const bool headedFits = fits(kHeaderBytes, headed);
    if (headedFits && exact(kHeaderBytes, headed))
        count = headed, header = true;
    else if (bareFits && exact(0, bare))
        count = bare, header = false;
    else if (headedFits)
        count = headed, header = true;
    else if (bareFits)
        count = bare, header = false;
    else
        return false;
    return true;
}

// The next line that is not empty, and where it starts; false at the end of the text.
bool ReadContentLine(CStlTextStream& in, std::string& line, std::size_t& start)
{
    do {
        // Taken anew before each line, so it ends at the content line itself, not at the blank
        // lines before it, and messages name the right line.
        start = in.Position();
        if (!in.ReadLine(line))
            return false;
    } while (line.empty());
    return true;
}

// Whether a 32-bit float's bits hold infinity or NaN (all exponent bits set).
constexpr bool IsNotFinite(uint32_t bits)
{
    // For example 1.0 is 0x3f800000, which the mask leaves short of all eight exponent bits;
    // infinity is 0x7f800000 and keeps them all.
    return (bits & 0x7f800000u) == 0x7f800000u;
}

// The number (from 0) of the first record of the block with a coordinate that
// is not finite; none when all are.
std::optional<std::size_t> FindNotFiniteRecord(std::string_view block)
{
    constexpr std::size_t kCornersAt = 3 * sizeof(float);
    const std::size_t count = block.size() / kRecordBytes;
    const char* record = block.data();
    for (std::size_t i = 0; i < count; ++i, record += kRecordBytes) {
        uint32_t bits[9];
        // Copied, not read through a float pointer: records lie 50 bytes apart, so the second
        // starts at a byte that is not a multiple of four.
        std::memcpy(bits, record + kCornersAt, sizeof bits);
        bool bad = false;
        for (uint32_t b : bits)
            bad |= IsNotFinite(b);
        if (bad)
            return i;
    }
    return std::nullopt;
}

// The corners of every 50-byte record of the block, as triangles. The stored
// normal and the attribute word are skipped: normals are computed again from
// the corners.
void AppendRecords(C3DTriangleArray& triangles, std::string_view block)
{
    constexpr std::size_t kCornersAt = 3 * sizeof(float);
    const std::size_t count = block.size() / kRecordBytes;
    triangles.reserve(triangles.size() + count);
    const char* record = block.data();
    for (std::size_t i = 0; i < count; ++i, record += kRecordBytes) {
        uint32_t bits[9];
        std::memcpy(bits, record + kCornersAt, sizeof bits);
        // The file stores the low byte first; a big-endian machine has to turn each word round
        // before its bits are taken as a float.
        if constexpr (std::endian::native == std::endian::big)
            for (uint32_t& b : bits)
                b = b >> 24 | (b >> 8 & 0xff00) | (b << 8 & 0xff0000) | b << 24;
        const auto at = [&bits](int k) { return static_cast<double>(std::bit_cast<float>(bits[k])); };
        triangles.AddTriangle(C3DPoint(at(0), at(1), at(2)), C3DPoint(at(3), at(4), at(5)),
                              C3DPoint(at(6), at(7), at(8)));
    }
}

void AppendU32(std::string& out, uint32_t v)
{
    // Built by shifts, so the low byte comes first on any machine.
    const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8 & 0xff), static_cast<char>(v >> 16 & 0xff),
                       static_cast<char>(v >> 24 & 0xff)};
    out.append(b, 4);
}

void AppendFloat(std::string& out, double v)
{
    // Narrowing to float rounds, so coordinates read from text can change when written: 16777217
    // becomes 16777216.
    AppendU32(out, std::bit_cast<uint32_t>(static_cast<float>(v)));
}

}  // namespace

// Drops what depends on where the corners lie. The edge statistics and the point count are kept,
// which suits MirrorZ and Transform: they move corners but neither add nor remove triangles.
void CStlSolid::InvalidateCache()
{
    triangles.ResetCaches();
    m_volume.reset();
    m_area.reset();
    m_tree.Clear();
    m_treeValid = false;
}

// Forgets the measurements only; the triangles themselves stay, so a reader called on a filled
// solid adds to it.
void CStlSolid::Reset()
{
    InvalidateCache();
    m_statisticsValid = false;
    m_statistics = {};
    m_pointCount.reset();
}

bool CStlSolid::ReadText(CStlTextStream& in, std::string* failure)
{
    Reset();
    std::string line;
    // Returns false without setting a reason: for ReadTextSolids this is the ordinary end, when no
    // further solid follows.
    if (!FindKeywordLine(in, line, "solid "))
        return false;
    name = line;
    // Positions are turned into line numbers only here, on failure, so good files do not pay for
    // it.
    const auto fail = [&in, failure](std::size_t at, const char* what) {
        if (failure)
            *failure = "line " + std::to_string(in.LineAt(at)) + ": " + what;
        return false;
    };
    for (;;) {
        // The line is read only to see whether the solid ends; if not, the stream goes back to the
        // mark so that the facet search sees the same line.
        const std::size_t mark = in.Position();
        if (!in.ReadLine(line))
            return fail(mark, "the text ends before \"endsolid\"");
        if (line.starts_with("endsolid"))
            return true;
        in.Seek(mark);
        double v[3];
        if (!FindKeywordLine(in, line, "facet normal "))
            return fail(mark, "no \"facet normal\" follows");
        // The normal is checked but not stored, since WriteRecords computes normals from the
        // corners. The line has already been read, so the position less one falls inside it and
        // the message names that line, not the next.
        if (ReadThreeNumbers(line, v) < 3)
            return fail(in.Position() - 1, "the facet normal needs three finite numbers");
        if (!FindKeywordLine(in, line, "outer loop"))
            return fail(in.Position(), "no \"outer loop\" follows the facet normal");
        // Added before its corners are known, so a failure below leaves a partly filled triangle
        // in the solid; ReadTextSolids discards such a solid whole.
        C3DTriangle* t = triangles.AddNewTriangle();
        for (C3DPoint& corner : t->vertices) {
            std::size_t start = 0;
            if (!ReadContentLine(in, line, start))
                return fail(start, "the text ends inside a facet");
            // Stricter than the searches around it: the next three lines with content must be the
            // vertices, and no other line is skipped, so a missing corner cannot be filled from a
            // later facet.
            if (!StartsWithNoCase(line, "vertex "))
                return fail(start, "a facet needs three \"vertex\" lines");
            // "vertex " is 7 characters long; the numbers start after it.
            if (ReadThreeNumbers(std::string_view(line).substr(7), v) < 3)
                return fail(start, "a vertex needs three finite numbers");
            // A binary file holds floats: a coordinate beyond them could be
            // read but never written back.
            for (const double c : v)
                if (std::fabs(c) > std::numeric_limits<float>::max())
                    return fail(start, "a vertex coordinate lies beyond the range of an STL file's numbers");
            corner = C3DPoint(v[0], v[1], v[2]);
        }
        // The order matters, as the search for "endfacet" starts where "endloop" was found.
        if (!FindKeywordLine(in, line, "endloop") || !FindKeywordLine(in, line, "endfacet"))
            return fail(in.Position(), "the facet is not closed by \"endloop\" and \"endfacet\"");
    }
}

// Reads one part per turn: choose its layout, take its records, check them, append them. The
// stream must stand at a count when furtherPart is false, or at a count or a header when it is
// true.
bool CStlSolid::ReadBinary(CStlByteStream& in, bool furtherPart, bool firstPartOnly, std::string* failure)
{
    if (!furtherPart)
        Reset();
    // Marks what was there before this call. A refusal in a later part goes back to this mark, so
    // it also drops the parts this call had already read.
    const std::size_t before = triangles.size();
    // The question is put at most once per call, and not at all when the caller has already
    // decided.
    bool asked = furtherPart || firstPartOnly;
    for (;;) {
        uint32_t count = 0;
        bool header = false;
        const auto refuse = [&](std::string why) {
            // Nothing of a refused file is kept.
            triangles.resize(before);
            triangles.extents.Reset();
            if (failure)
                *failure = std::move(why);
            return false;
        };
        if (!ChoosePart(in, furtherPart, count, header)) {
            if (in.Remaining() < kCountBytes)
                return refuse("the triangle count is cut short");
            // The count is read again because ChoosePart reports none when neither layout of a
            // further part fits. With a count of 10 and 124 bytes remaining, the message says 500
            // bytes are needed and 120 are left.
            uint32_t n = 0;
            in.PeekU32(0, n);
            return refuse("the triangle count " + std::to_string(n) + " needs " +
                          std::to_string(static_cast<uint64_t>(n) * kRecordBytes) + " bytes, " +
                          std::to_string(in.Remaining() - kCountBytes) + " are left");
        }
        if (header)
            in.Skip(kHeaderBytes);
        in.Skip(kCountBytes);
        // ChoosePart has checked that the records are all there.
        const std::string_view block = in.Take(static_cast<std::size_t>(count) * kRecordBytes);
        // Checked before appending, so no triangle of a bad block gets in. The number shown runs
        // on across parts: after a first part of 12, record 4 of the next is triangle 12 + 4 + 1 =
        // 17.
        if (const auto bad = FindNotFiniteRecord(block))
            return refuse("triangle " + std::to_string(triangles.size() - before + *bad + 1) +
                          " has a coordinate that is not a finite number");
        AppendRecords(triangles, block);
        // The kept box does not cover the triangles just appended, so it is dropped after each
        // part.
        triangles.extents.Reset();
        // A remainder too small for a further part is ignored, not treated as an error.
        if (in.Remaining() < kFurtherPartBytes || firstPartOnly)
            return true;
        if (!asked) {
            asked = true;
            // A "no" still counts as success: the parts read so far are kept and the rest of the
            // stream is left unread.
            if (!GetReporter().AskYesNo(IDS_STL_MULTIPLE_PARTS, kStlMultiplePartsText))
                return true;
        }
        // From now on ChoosePart also accepts an 80-byte header before the count.
        furtherPart = true;
    }
}

void CStlSolid::WriteRecords(std::string& out) const
{
    // Each record takes 50 bytes: 12 for the normal, 36 for the corners and 2 zero bytes for the
    // attribute word.
    out.reserve(out.size() + triangles.size() * kRecordBytes);
    for (const C3DTriangle& t : triangles.Triangles()) {
        C3DPoint n;
        t.GetNormal(n);
        AppendFloat(out, n.x), AppendFloat(out, n.y), AppendFloat(out, n.z);
        for (const C3DPoint& v : t.vertices)
            AppendFloat(out, v.x), AppendFloat(out, v.y), AppendFloat(out, v.z);
        out.append(2, '\0');
    }
}

// Writes a count and records with no header. CStlFile puts the 80 blanks in front, while
// WriteSolidFile stores this form as it is and ReadSolidFile expects it.
void CStlSolid::WriteBinary(std::string& out) const
{
    AppendU32(out, static_cast<uint32_t>(triangles.size()));
    WriteRecords(out);
}

bool CStlSolid::ReadSolidFile(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) {
        ReportFileException(path.string(), FileErrorCauseFromErrno(errno));
        return false;
    }
    CStlByteStream in(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // With furtherPart false the count is looked for at the first byte, so a file with an 80-byte
    // header does not belong here.
    if (!ReadBinary(in, false)) {
        ReportFileException(path.string(), FileErrorCause::endOfFile);
        return false;
    }
    return true;
}

bool CStlSolid::WriteSolidFile(const std::filesystem::path& path) const
{
    std::string body;
    WriteBinary(body);
    if (!WriteFileAtomic(path, body.data(), body.size())) {
        ReportFileException(path.string(), FileErrorCauseFromErrno(errno));
        return false;
    }
    return true;
}

void CStlSolid::MirrorZ(bool swap)
{
    for (C3DTriangle& t : triangles.Triangles()) {
        for (C3DPoint& v : t.vertices)
            v.z = -v.z;
        // Mirroring reverses the sense in which the corners run and so turns the surface inside
        // out; exchanging two corners turns it back. Without the swap the signed volume of a
        // closed solid changes sign.
        if (swap)
            std::swap(t.vertices[1], t.vertices[2]);
    }
    InvalidateCache();
}

// Moves the corners in place and leaves their order alone, unlike MirrorZ with swap.
void CStlSolid::Transform(const CTransform3D& transform)
{
    for (C3DTriangle& t : triangles.Triangles())
        for (C3DPoint& v : t.vertices)
            v.Transform(transform);
    InvalidateCache();
}

C3DBox CStlSolid::GetExtents()
{
    C3DBox box;
    return triangles.GetExtents(box);
}

CStlEdgeStatistics CStlSolid::GetStatistics()
{
    if (!m_statisticsValid) {
        const C3DEdgeCounts counts = C3DEdgeMap::CountEdges(triangles);
        // The values are matched by position, so their order must stay that of the fields of
        // CStlEdgeStatistics.
        m_statistics = {counts.edges, counts.defects.open, counts.defects.flipped, counts.defects.crowded};
        m_statisticsValid = true;
    }
    return m_statistics;
}

void CStlSolid::GetStatistics(int32_t& edges, int32_t& open, int32_t& flipped, int32_t& overused)
{
    const CStlEdgeStatistics s = GetStatistics();
    edges = s.edges, open = s.open, flipped = s.flipped, overused = s.overused;
}

bool CStlSolid::CloseHoles()
{
    const CStlEdgeStatistics s = GetStatistics();
    // With all three counts at zero there is nothing to mend, and neither triangles nor kept
    // values are touched.
    if (s.open == 0 && s.flipped == 0 && s.overused == 0)
        return true;
    // The leading colons reach the free function; without them the name would find this member.
    const bool closed = ::CloseHoles(triangles);
    // Done whatever the result, since an attempt that did not close everything may still have
    // changed triangles.
    Reset();
    return closed;
}

// Adds up the signed tetrahedra between the origin and each triangle, a · (b × c) / 6. For corners
// (1,0,0), (0,1,0), (0,0,1) the term is 1, giving 1/6; the other faces of that tetrahedron pass
// through the origin and add 0. The parts outside a closed solid cancel, while for an open one the
// sum depends on where the origin lies.
double CStlSolid::GetVolume(bool absolute)
{
    if (!m_volume) {
        constexpr double kSixth = 0.16666666666666666;
        double sum = 0.0;
        for (const C3DTriangle& t : triangles.Triangles()) {
            C3DPoint c;
            CrossProduct3D(c, t.vertices[1], t.vertices[2]);
            sum += Dot3D(t.vertices[0], c);
        }
        // Kept with its sign, so calls with and without absolute share one value.
        m_volume = sum * kSixth;
    }
    return absolute ? std::fabs(*m_volume) : *m_volume;
}

double CStlSolid::GetArea()
{
    if (!m_area) {
        double sum = 0.0;
        for (const C3DTriangle& t : triangles.Triangles())
            sum += t.GetArea();
        m_area = std::fabs(sum);
    }
    return *m_area;
}

int32_t CStlSolid::GetPointCount()
{
    if (!m_pointCount) {
        CMeshVertexIds ids;
        C3DBox box;
        // The digits of the point keys follow from the solid's extents, not from a fixed
        // tolerance. The resulting count is kept until Reset, so moving the solid does not
        // recount.
        ids.Build(triangles.Triangles(), CMeshPointKeys::DigitsForBox(triangles.GetExtents(box)));
        m_pointCount = static_cast<int32_t>(ids.Count());
    }
    return *m_pointCount;
}

namespace {

// Slightly off the axes, so that they seldom run along an edge or a face of an axis-aligned model.
constexpr double kRayMain = 0.9969277961190803;
// With one main and two side parts a direction has unit length: 0.993865 + 2 × 0.0030675 = 1.
constexpr double kRaySide = 0.055384877562171135;
// Turns of a ray that grazed an edge: tried in order until one meets only faces.
constexpr int kRayRetries = 4;
// The three turns differ in size and sign, so a turned ray leaves its old line instead of sliding
// along it; each further attempt adds the same step once more.
constexpr double kRayTurnX = 0.0137, kRayTurnY = -0.0291, kRayTurnZ = 0.0213;

}  // namespace

// Counts the triangles a ray from the point meets: an odd number means inside. Three rays near the
// x, y and z axes vote, so one misleading count, as at a small gap in the mesh, does not decide
// alone.
bool CStlSolid::IsPointInside(const C3DPoint& point, bool useTree)
{
    // Cheap rejection first: a point outside the box needs neither rays nor a tree.
    if (!GetExtents().ContainsPoint(point))
        return false;
    const C3DPoint directions[3] = {C3DPoint(kRayMain, kRaySide, kRaySide), C3DPoint(kRaySide, kRayMain, kRaySide),
                                    C3DPoint(kRaySide, kRaySide, kRayMain)};
    const std::span<const C3DTriangle> all = triangles.Triangles();
    // A small solid is searched directly, since building a tree would cost more than it saves.
    // Asking for the tree may build it here.
    const CTriangleBoxTree* tree = useTree && all.size() > kBoxTreeFrom ? &GetBoxTree() : nullptr;
    std::vector<uint32_t> along;
    int inside = 0;
    int cast = 0;
    for (const C3DPoint& main : directions) {
        // Two rays that agree decide the vote of three.
        if (cast == 2 && (inside == 0 || inside == 2))
            break;
        ++cast;
        // A ray through an edge counts both its triangles; such a ray is cast
        // again a little turned, and only when every turn grazes its first count stands.
        int firstHits = -1;
        int hits = 0;
        for (int attempt = 0; attempt <= kRayRetries; ++attempt) {
            C3DPoint d = main;
            if (attempt > 0) {
                d = C3DPoint(main.x + attempt * kRayTurnX, main.y + attempt * kRayTurnY, main.z + attempt * kRayTurnZ);
                // The added turn changes the length, so the direction is brought back to unit
                // length.
                Normalize3D(d);
            }
            hits = 0;
            bool grazing = false;
            const auto count = [&](const C3DTriangle& t) {
                const C3DRayMeeting m = t.MeetRay(point, d);
                // A grazing meeting counts as a hit too; the flag only marks this attempt's count
                // as doubtful.
                hits += m != C3DRayMeeting::Miss;
                grazing = grazing || m == C3DRayMeeting::Grazing;
            };
            if (tree) {
                // The tree only proposes triangles by their index in the list it was built from;
                // MeetRay still decides, so both branches apply the same test.
                tree->FindAlongRay(point, d, along);
                for (uint32_t i : along)
                    count(all[i]);
            } else {
                for (const C3DTriangle& t : all)
                    count(t);
            }
            // Remembers the count of the unturned ray, the fallback if all five attempts graze.
            if (firstHits < 0)
                firstHits = hits;
            if (!grazing)
                break;
            if (attempt == kRayRetries)
                hits = firstHits;
        }
        // From the centre of a closed cube a ray leaves through one face, giving 1 and a vote; a
        // ray that passes right through a solid from outside meets 2 and gives none.
        inside += hits % 2;
    }
    return inside >= 2;
}

// Built on first use and kept until InvalidateCache clears it. Its indices are those of the
// triangle list at that time, so the list must not change while the tree is in use.
const CTriangleBoxTree& CStlSolid::GetBoxTree()
{
    if (!m_treeValid) {
        m_tree.Build(triangles.Triangles());
        m_treeValid = true;
    }
    return m_tree;
}

CStlSolid* CStlSolidArray::AddNewSolid()
{
    push_back(std::make_unique<CStlSolid>());
    return back().get();
}

// Takes over the name and the triangles only; the copy works out its own measurements when asked.
CStlSolid* CStlSolidArray::AddSolidCopy(const CStlSolid& solid)
{
    CStlSolid* copy = AddNewSolid();
    copy->name = solid.name;
    copy->triangles.AppendCopies(solid.triangles);
    return copy;
}

void CStlSolidArray::CopyFrom(const CStlSolidArray& other)
{
    // Without this check the deletion below would empty the source before it is copied.
    if (&other == this)
        return;
    PtrArrayDeleteAll(*this);
    for (const auto& s : other)
        AddSolidCopy(*s);
}

// Adds a solid before each attempt, so when the loop stops the last one is always the failed or
// unused one and is removed. The result is true even if nothing was read: callers look at whether
// the array is empty, and failure is set only when a solid broke off.
bool CStlSolidArray::ReadTextSolids(CStlTextStream& in, std::string* failure)
{
    while (AddNewSolid()->ReadText(in, failure)) {
    }
    // The last solid is the one whose parse failed.
    pop_back();
    return true;
}

bool CStlSolidArray::ReadBinarySolid(CStlByteStream& in, const std::string& title, bool firstPartOnly,
                                     std::string* failure)
{
    CStlSolid* solid = AddNewSolid();
    solid->name = title;
    if (!solid->ReadBinary(in, false, firstPartOnly, failure)) {
        // A failure empties the whole array, including solids that were there before the call.
        PtrArrayDeleteAll(*this);
        return false;
    }
    return true;
}

C3DBox CStlSolidArray::GetExtents()
{
    C3DBox box;
    bool first = true;
    for (const auto& s : *this) {
        const C3DBox b = s->GetExtents();
        // The first solid's box is taken as it is, so the default box does not enter the union; an
        // empty array returns that default box.
        if (first)
            box = b;
        else
            box.Union(box, b);
        first = false;
    }
    return box;
}

// The count comes before the records, so the solids are added up first: 12 and 8 triangles give
// one count of 20 and then 1000 bytes. Names and the borders between solids are not written, so
// reading the result back gives a single solid.
void CStlSolidArray::WriteBinaryBodies(std::string& out) const
{
    uint64_t total = 0;
    for (const auto& s : *this)
        total += s->triangles.size();
    AppendU32(out, static_cast<uint32_t>(total));
    for (const auto& s : *this)
        s->WriteRecords(out);
}
