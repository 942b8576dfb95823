/*
 * Turns palette pictures into a byte map, changes or walks that map, and writes it back. The fill
 * calls go through Resize, which also sets the neighbour offsets that the unchecked neighbour
 * tests rely on. The image operations (borders, erosion, dilation) read an image into a map, work
 * on the zone's inner pixels and write back through ToImageZone, while thinning and contour
 * following change the map in place. These last two share one convention: a value with bit 0 set
 * still counts as set or walkable, an even one as gone or walked. MarkBorders must run before
 * ThinPass, which deletes only the pixels marked 3.
 */
#include "raster/trace/CPixelMap.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

// (column, row) steps of N, NE, E, SE, S, SW, W, NW; the code weights are 1 << i.
constexpr int kStepC[8] = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr int kStepR[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Three consecutive neighbours on one side: the tip of a spur.
constexpr int kSideCodes[8] = {7, 14, 28, 56, 112, 131, 193, 224};
// Exactly one neighbour: the loose end of a one-pixel line.
constexpr int kSingleCodes[8] = {1, 2, 4, 8, 16, 32, 64, 128};
// Two neighbours that follow each other round the ring; 129 is NW with N, where the ring wraps
// from bit 7 to bit 0.
constexpr int kAdjacentPairCodes[8] = {3, 6, 12, 24, 48, 96, 192, 129};
// A branch walk stops after this many steps so that pruning stays linear.
constexpr int kMaxBranchSteps = 200;
// Labels of the one-pixel pass grow by 2 per pass and must stay in a byte.
constexpr int kLastThinLabel = 252;

bool Contains(const int (&codes)[8], int code)
{
    return std::find(std::begin(codes), std::end(codes), code) != std::end(codes);
}

uint32_t Red(uint32_t colour)
{
    return (colour >> 16) & 0xff;
}

// The foreground entry of a two-colour palette: the smaller red component,
// index 1 on a tie.
int32_t ForegroundEntry(const std::vector<uint32_t>& palette)
{
    return Red(palette[0]) < Red(palette[1]) ? 0 : 1;
}

CPixelMap::IndexTable OnlyIndex(int32_t index)
{
    CPixelMap::IndexTable t{};
    t[static_cast<std::size_t>(index)] = 1;
    return t;
}

// The table with every non-zero value made 1.
CPixelMap::IndexTable ZeroOrOne(const CPixelMap::IndexTable& table)
{
    // BorderRow adds map values lane by lane, so a table value above 1 must not reach the map.
    CPixelMap::IndexTable t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = table[i] != 0 ? 1 : 0;
    return t;
}

// Borders are found eight pixels at a time, one byte lane each: the map
// values are 0 or 1, so that a sum of eight neighbours (at most 8) never
// carries into the next lane.
constexpr int32_t kLanes = 8;
constexpr uint64_t kLaneOnes = 0x0101010101010101ull;
constexpr uint64_t kLaneLowSevenBits = 0x7f7f7f7f7f7f7f7full;
constexpr uint64_t kLaneHighBits = 0x8080808080808080ull;

uint64_t Lanes(const uint8_t* p)
{
    // memcpy allows any alignment. The machine's byte order does not matter, because every lane
    // gets the same treatment and BorderRow stores the result back the same way.
    uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Columns c0 to c1 - 1 of a row of borders from the rows above, at and below
// it (map values, columns c0 - 1 to c1 read): 1 where the pixel is of the
// kind bordered (set, or clear for outer borders) and 1 to 7 of its eight
// neighbours are set.
void BorderRow(const uint8_t* up, const uint8_t* row, const uint8_t* down, uint8_t* out, int32_t c0, int32_t c1,
               bool outer)
{
    int32_t c = c0;
    // The last byte loaded is up[c + 8], which is column c1 at the furthest, so the columns read
    // stay within c0 - 1 to c1.
    for (; c + kLanes <= c1; c += kLanes) {
        const uint64_t n = Lanes(up + c - 1) + Lanes(up + c) + Lanes(up + c + 1) + Lanes(row + c - 1) +
                           Lanes(row + c + 1) + Lanes(down + c - 1) + Lanes(down + c) + Lanes(down + c + 1);
        const uint64_t self = Lanes(row + c);
        const uint64_t kind = outer ? self ^ kLaneOnes : self;
        // Bit 7 of a lane: some neighbour is set (n + 127 reaches 128), and
        // not all eight are (bit 3, set only in 8, moved up to bit 7).
        const uint64_t some = (n + kLaneLowSevenBits) & kLaneHighBits;
        // No lane exceeds 8, so its upper four bits are clear and the shift moves nothing into the
        // next lane. A count of 3 becomes 0x30, with bit 7 clear, and passes; a count of 8 becomes
        // 0x80 and is refused.
        const uint64_t notAll = ~(n << 4) & kLaneHighBits;
        // Bit 7 moves down to bit 0, where kind holds its 0 or 1, so each output byte is again a
        // map value.
        const uint64_t marked = ((some & notAll) >> 7) & kind;
        std::memcpy(out + c, &marked, sizeof marked);
    }
    const uint8_t wanted = outer ? 0 : 1;
    // The last columns, fewer than eight, by the same rule one pixel at a time.
    for (; c < c1; ++c) {
        const int n = up[c - 1] + up[c] + up[c + 1] + row[c - 1] + row[c + 1] + down[c - 1] + down[c] + down[c + 1];
        out[c] = row[c] == wanted && n >= 1 && n <= 7 ? 1 : 0;
    }
}

// The zone's visited rows and columns, clipped to the map.
struct Span {
    int32_t c0, c1, r0, r1;  // inclusive first, exclusive last
};
// Columns x0 + 1 to x1 - 2, kept off the outermost pixels of the map so that all eight neighbours
// can be read unchecked. A zone from 0 to 10 on a map 8 wide gives c0 = 1 and c1 = min(9, 7) = 7,
// that is columns 1 to 6. A narrow zone gives c0 >= c1, and loops over it do nothing.
Span InnerSpan(const PixelZone& z, int32_t w, int32_t h)
{
    return Span{std::max(z.x0 + 1, 1), std::min(z.x1 - 1, w - 1), std::max(z.y0 + 1, 1), std::min(z.y1 - 1, h - 1)};
}

}  // namespace

// Only the low eight bits of a code count, so no code can index past the table.
CPixelMap::CodeTable CPixelMap::MakeTable(std::initializer_list<int> codes)
{
    CodeTable t{};
    for (int c : codes)
        t[static_cast<std::size_t>(c & 0xff)] = 1;
    return t;
}

// The offsets depend on the width and must be computed again whenever it changes: on a map 10
// wide, NE is -10 + 1 = -9 and S is 10.
void CPixelMap::ComputeOffsets()
{
    for (int i = 0; i < 8; ++i)
        m_offsets[static_cast<std::size_t>(i)] = static_cast<std::ptrdiff_t>(kStepR[i]) * m_width + kStepC[i];
}

// With the size at 0 no position is inside, so the checked reads give 0 and the checked writes do
// nothing; Get and Set must not be used until the map is filled again.
void CPixelMap::Clear()
{
    m_data.clear();
    m_width = m_height = 0;
}

bool CPixelMap::Resize(int32_t width, int32_t height, std::size_t indexes)
{
    // Tested before any member changes, so a refusal leaves the old map whole. The product is
    // taken in size_t, where two large int32_t sides do not overflow as they would in int32_t.
    if (width <= 0 || height <= 0 || indexes != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;
    m_width = width;
    m_height = height;
    // A map of the same size keeps its block: nothing is allocated again.
    m_data.resize(indexes);
    // Every fill starts from foreground 1 and background 0; callers that know the palette set
    // their own values after this call.
    m_foreground = 1;
    m_background = 0;
    ComputeOffsets();
    return true;
}

bool CPixelMap::FromImage(const CTraceImage& image)
{
    if (!image.IsTwoColour() || image.width <= 0 || image.height <= 0)
        return false;
    // Reads palette entries 0 and 1, so it must come after the two-colour test.
    const int32_t foreground = ForegroundEntry(image.image.palette);
    if (!FromIndexes(image.width, image.height, image.image.indexes, OnlyIndex(foreground)))
        return false;
    // Set only now, because Resize inside FromIndexes puts the defaults back.
    m_foreground = foreground;
    m_background = 1 - foreground;
    return true;
}

bool CPixelMap::FromIndexes(int32_t width, int32_t height, std::span<const uint8_t> indexes, const IndexTable& table)
{
    if (!Resize(width, height, indexes.size()))
        return false;
    const IndexTable marks = ZeroOrOne(table);
    // A byte cannot exceed 255, so every index has an entry in the table.
    std::transform(indexes.begin(), indexes.end(), m_data.begin(), [&marks](uint8_t i) { return marks[i]; });
    return true;
}

bool CPixelMap::BordersFromIndexes(int32_t width, int32_t height, std::span<const uint8_t> indexes,
                                   const IndexTable& table, const PixelZone& zone, bool outer)
{
    if (!Resize(width, height, indexes.size()))
        return false;
    const IndexTable marks = ZeroOrOne(table);
    const Span s = InnerSpan(zone, width, height);
    uint8_t* const data = m_data.data();
    const auto w = static_cast<std::size_t>(width);
    // With no inner pixel the result is all zero. The code below needs at least one inner row and
    // column: it converts row r0 - 1 and casts the limits to unsigned, which a negative r1 would
    // turn into a huge offset.
    if (s.c0 >= s.c1 || s.r0 >= s.r1) {
        std::fill(m_data.begin(), m_data.end(), uint8_t{0});
        return true;
    }
    // Resize leaves old bytes in place, so the rows above and below the zone are cleared here and
    // the sides of each inner row in the loop.
    std::fill(data, data + static_cast<std::size_t>(s.r0) * w, uint8_t{0});
    std::fill(data + static_cast<std::size_t>(s.r1) * w, data + m_data.size(), uint8_t{0});
    // Three rows of the picture in map values, each written over by the row
    // three further down; only the columns that the zone reads.
    const auto first = static_cast<std::size_t>(s.c0 - 1), last = static_cast<std::size_t>(s.c1 + 1);
    std::vector<uint8_t> rows(3 * w);
    // Rows 4, 5 and 6 take slots 1, 2 and 0; row 7 then replaces row 4, which no later step reads.
    const auto rowOf = [&rows, w](int32_t r) { return rows.data() + static_cast<std::size_t>(r % 3) * w; };
    const auto convert = [&](int32_t r) {
        const uint8_t* from = indexes.data() + static_cast<std::size_t>(r) * w;
        uint8_t* to = rowOf(r);
        for (std::size_t c = first; c < last; ++c)
            to[c] = marks[from[c]];
    };
    // The first two rows are made ready here, so that each turn of the loop converts only the row
    // below the one it writes. That row exists, since r1 is at most height - 1.
    convert(s.r0 - 1);
    convert(s.r0);
    for (int32_t r = s.r0; r < s.r1; ++r) {
        convert(r + 1);
        uint8_t* out = data + static_cast<std::size_t>(r) * w;
        std::fill(out, out + s.c0, uint8_t{0});
        std::fill(out + s.c1, out + w, uint8_t{0});
        BorderRow(rowOf(r - 1), rowOf(r), rowOf(r + 1), out, s.c0, s.c1, outer);
    }
    return true;
}

template <class Test>
bool CPixelMap::Write(CTraceImage& image, Test isForeground) const
{
    // The equal sizes also guarantee that the transform below writes exactly as many indexes as
    // the image holds.
    if (!image.IsTwoColour() || image.width != m_width || image.height != m_height)
        return false;
    const uint8_t fg = static_cast<uint8_t>(m_foreground);
    const uint8_t bg = static_cast<uint8_t>(m_background);
    std::transform(m_data.begin(), m_data.end(), image.image.indexes.begin(),
                   [&](uint8_t v) { return isForeground(v) ? fg : bg; });
    return true;
}

bool CPixelMap::ToImage(CTraceImage& image) const
{
    // Pixels marked 2 or 3 come out as background here, so after a contour walk this shows only
    // what has not been traced.
    return Write(image, [](uint8_t v) { return v == 1; });
}

bool CPixelMap::ToImageAll(CTraceImage& image) const
{
    return Write(image, [](uint8_t v) { return v != 0; });
}

bool CPixelMap::ToImageZone(CTraceImage& image, const PixelZone& zone) const
{
    if (!image.IsTwoColour() || image.width != m_width || image.height != m_height)
        return false;
    std::fill(image.image.indexes.begin(), image.image.indexes.end(), uint8_t{0});
    const Span s = InnerSpan(zone, m_width, m_height);
    for (int32_t r = s.r0; r < s.r1; ++r)
        for (int32_t c = s.c0; c < s.c1; ++c)
            image.image.indexes[Index(c, r)] =
                static_cast<uint8_t>(m_data[Index(c, r)] == 1 ? m_foreground : m_background);
    return true;
}

uint8_t CPixelMap::GetChecked(int32_t c, int32_t r) const
{
    return Inside(c, r) ? m_data[Index(c, r)] : 0;
}

void CPixelMap::SetChecked(int32_t c, int32_t r, uint8_t v)
{
    if (Inside(c, r))
        m_data[Index(c, r)] = v;
}

// Any non-zero value counts, whatever mark it carries: set pixels to the E and S give 4 + 16 = 20.
// There is no bounds check, so the pixel must not lie on the map's outer edge.
int CPixelMap::NeighbourCode(int32_t c, int32_t r) const
{
    const uint8_t* p = m_data.data() + Index(c, r);
    int code = 0;
    for (int i = 0; i < 8; ++i)
        if (p[m_offsets[static_cast<std::size_t>(i)]] != 0)
            code |= 1 << i;
    return code;
}

// Counts only the value 1, unlike NeighbourCode, so walked or marked neighbours are left out. It
// too needs a pixel off the outer edge.
int CPixelMap::CountNeighbours(int32_t c, int32_t r) const
{
    const uint8_t* p = m_data.data() + Index(c, r);
    int n = 0;
    for (std::ptrdiff_t o : m_offsets)
        n += p[o] == 1 ? 1 : 0;
    return n;
}

bool CPixelMap::HasNeighbour8(int32_t c, int32_t r) const
{
    return CountNeighbours(c, r) > 0;
}

// Uses checked reads because FollowLine asks about chain pixels that may lie on the map's edge.
// Only untraced neighbours count; walked ones, at 2 or 3, do not.
bool CPixelMap::HasNeighbour4(int32_t c, int32_t r) const
{
    return GetChecked(c, r - 1) == 1 || GetChecked(c + 1, r) == 1 || GetChecked(c, r + 1) == 1 ||
           GetChecked(c - 1, r) == 1;
}

bool CPixelMap::HasBackgroundNeighbour(int32_t c, int32_t r) const
{
    const uint8_t* p = m_data.data() + Index(c, r);
    return std::any_of(m_offsets.begin(), m_offsets.end(), [p](std::ptrdiff_t o) { return p[o] == 0; });
}

std::optional<PixelPoint> CPixelMap::FindFirstNeighbour(int32_t c, int32_t r) const
{
    // Straight neighbours come before diagonal ones, so a walk starts along a row or column when
    // it can. The order S, N, E, W, then NW, NE, SE, SW decides which way a contour is followed
    // first.
    const PixelPoint order[8] = {{c, r + 1},     {c, r - 1},     {c + 1, r},     {c - 1, r},
                                 {c - 1, r - 1}, {c + 1, r - 1}, {c + 1, r + 1}, {c - 1, r + 1}};
    for (const PixelPoint& p : order)
        if (Walkable(p))
            return p;
    return std::nullopt;
}

// Turns thinning labels back into 0 and 1: the even 6 becomes 0, the odd 7 becomes 1. A pixel
// walked by the follower, at 2, would be lost here, whereas ResetMarks keeps it.
void CPixelMap::KeepBit0()
{
    for (uint8_t& v : m_data)
        v &= 1;
}

void CPixelMap::ResetMarks()
{
    for (uint8_t& v : m_data)
        v = v != 0 ? 1 : 0;
}

std::optional<PixelPoint> CPixelMap::FindNearestSet(int32_t c, int32_t r, int32_t radius) const
{
    if (GetChecked(c, r) == 1)
        return PixelPoint{c, r};
    // Each ring is probed from the middle of its sides outwards, and j stops short of d, so ring 1
    // covers just the four straight neighbours. Probes outside the map read as 0.
    for (int32_t d = 1; d <= radius; ++d)
        for (int32_t j = 0; j < d; ++j) {
            const PixelPoint probes[8] = {{c + j, r + d}, {c - j, r + d}, {c + j, r - d}, {c - j, r - d},
                                          {c - d, r - j}, {c - d, r + j}, {c + d, r - j}, {c + d, r + j}};
            for (const PixelPoint& p : probes)
                if (GetChecked(p.col, p.row) == 1)
                    return p;
        }
    return std::nullopt;
}

// --- zone operations ----------------------------------------------------------------------------

bool CPixelMap::Borders(CTraceImage& image, const PixelZone& zone, bool outer)
{
    if (!image.IsTwoColour() || image.width <= 0 || image.height <= 0)
        return false;
    const int32_t foreground = ForegroundEntry(image.image.palette);
    CPixelMap out;
    // The border map is built apart from the image, so the picture's indexes stay unchanged until
    // ToImageZone writes over them. With outer set, the marked pixels are background pixels that
    // touch the shape.
    if (!out.BordersFromIndexes(image.width, image.height, image.image.indexes, OnlyIndex(foreground), zone, outer))
        return false;
    out.m_foreground = foreground;
    out.m_background = 1 - foreground;
    return out.ToImageZone(image, zone);
}

template <class Rule>
bool CPixelMap::StepZone(CTraceImage& image, int steps, const PixelZone& zone, Rule rule)
{
    CPixelMap a;
    if (!a.FromImage(image))
        return false;
    // A full copy, not just a map of the same size: the pixels outside the span are never written,
    // and the rule reads them as neighbours, so both maps must hold them.
    CPixelMap b = a;
    const Span s = InnerSpan(zone, a.m_width, a.m_height);
    for (int step = 0; step < steps; ++step) {
        for (int32_t r = s.r0; r < s.r1; ++r)
            for (int32_t c = s.c0; c < s.c1; ++c)
                b.Set(c, r, rule(a, c, r) ? 1 : 0);
        // The new state becomes the input of the next step. Since the rule reads one map and
        // writes the other, the order in which pixels are visited has no effect.
        std::swap(a.m_data, b.m_data);
    }
    return a.ToImageZone(image, zone);
}

bool CPixelMap::Erode(CTraceImage& image, int steps, const PixelZone& zone)
{
    // A pixel stays only when all eight neighbours are set, so one step reduces a 3 x 3 block to
    // its centre.
    return StepZone(image, steps, zone, [](const CPixelMap& a, int32_t c, int32_t r) {
        return a.Get(c, r) != 0 && !a.HasBackgroundNeighbour(c, r);
    });
}

bool CPixelMap::Dilate(CTraceImage& image, int steps, const PixelZone& zone)
{
    // The opposite growth: one step turns a single pixel into a 3 x 3 block, as far as the inner
    // zone allows.
    return StepZone(image, steps, zone,
                    [](const CPixelMap& a, int32_t c, int32_t r) { return a.Get(c, r) != 0 || a.HasNeighbour8(c, r); });
}

// --- thinning -----------------------------------------------------------------------------------

void CPixelMap::MarkBorders(const PixelZone& zone)
{
    // Only the four straight neighbours make a border. The mark 3 keeps bit 0 set, so pixels
    // tested later still see a marked one as foreground, and marking in place gives the same
    // result in any order.
    const Span s = InnerSpan(zone, m_width, m_height);
    for (int32_t r = s.r0; r < s.r1; ++r)
        for (int32_t c = s.c0; c < s.c1; ++c) {
            if (Get(c, r) == 0)
                continue;
            if ((Get(c, r - 1) & 1) == 0 || (Get(c + 1, r) & 1) == 0 || (Get(c, r + 1) & 1) == 0 ||
                (Get(c - 1, r) & 1) == 0)
                Set(c, r, 3);
        }
}

// Deletes border pixels whose neighbour code is listed in the table. Deletion takes effect at
// once, so the codes of pixels further on in the scan already lack the ones just removed. The
// count lets a caller see when a pass changes nothing.
int CPixelMap::ThinPass(const PixelZone& zone, const CodeTable& table)
{
    const Span s = InnerSpan(zone, m_width, m_height);
    int deleted = 0;
    for (int32_t r = s.r0; r < s.r1; ++r)
        for (int32_t c = s.c0; c < s.c1; ++c)
            if (Get(c, r) == 3 && table[static_cast<std::size_t>(NeighbourCode(c, r))]) {
                Set(c, r, 0);
                ++deleted;
            }
    return deleted;
}

void CPixelMap::ThinToOnePixel(const PixelZone& zone, const CodeTable& table)
{
    const Span s = InnerSpan(zone, m_width, m_height);
    bool deleted = true;
    // Each pass has an even label for pixels it deletes and the odd one above it for pixels it
    // tests and keeps. The loop ends when a pass deletes nothing, or after label 252, whose odd
    // partner 253 still fits in a byte.
    for (int label = 2; deleted && label <= kLastThinLabel; label += 2) {
        deleted = false;
        const uint8_t lab = static_cast<uint8_t>(label);
        // An edge is a background pixel or one deleted in an earlier pass. In the pass with label
        // 4, the values 0 and 2 are edges but 4 is not, so a deletion does not expose the pixel
        // behind it until the next pass, and each pass takes one layer at most.
        auto isEdge = [lab](uint8_t v) { return (v & 1) == 0 && v != lab; };
        for (int32_t r = s.r0; r < s.r1; ++r)
            for (int32_t c = s.c0; c < s.c1; ++c) {
                if ((Get(c, r) & 1) == 0)
                    continue;
                if (!isEdge(Get(c, r + 1)) && !isEdge(Get(c - 1, r)) && !isEdge(Get(c + 1, r)) &&
                    !isEdge(Get(c, r - 1)))
                    continue;
                if (table[static_cast<std::size_t>(NeighbourCode(c, r))]) {
                    Set(c, r, lab);
                    deleted = true;
                } else {
                    // The odd label keeps bit 0 set, so the pixel still counts as foreground and
                    // is tested again in the next pass.
                    Set(c, r, static_cast<uint8_t>(lab + 1));
                }
            }
    }
    KeepBit0();
}

// Erases from a loose end inwards and returns the number of pixels removed. In a line of three
// pixels from west to east, the first has code 4 and goes, the second then has code 4 too, and the
// last has code 0, which gives 3. A pixel with any other code, such as 17 for N and S, ends the
// walk and stays. The walk is held by the map's edge, not by the zone, so it can erase pixels
// outside the zone.
int CPixelMap::EraseBranch(int32_t c, int32_t r, int& steps)
{
    int erased = 0;
    // The walk may reach the image's edge, where a pixel lacks neighbours.
    while (c >= 1 && r >= 1 && c < m_width - 1 && r < m_height - 1 && Get(c, r) != 0 && steps < kMaxBranchSteps) {
        // The count is shared with the recursive calls, so a start pixel and all its forks
        // together take at most kMaxBranchSteps steps.
        ++steps;
        const int code = NeighbourCode(c, r);
        auto stepTo = [&](int bit) {
            c += kStepC[bit];
            r += kStepR[bit];
        };
        if (code == 0 || Contains(kSideCodes, code)) {
            Set(c, r, 0);
            return erased + 1;
        }
        if (Contains(kSingleCodes, code)) {
            Set(c, r, 0);
            ++erased;
            // The position of the single bit is the direction: code 16 gives 4, a step to the S.
            stepTo(std::countr_zero(static_cast<unsigned>(code)));
            continue;
        }
        if (Contains(kAdjacentPairCodes, code)) {
            Set(c, r, 0);
            ++erased;
            // For 24, bits 3 and 4, the lowest bit gives SE, then S. For 129 the lowest bit would
            // give N and then NE, which is not set, so the pair starts at 7 and the modulo brings
            // the second back to 0.
            const int first = code == 129 ? 7 : std::countr_zero(static_cast<unsigned>(code));
            const int second = (first + 1) % 8;
            // This call may already erase the second neighbour as well; the loop's test for a set
            // pixel then ends the walk.
            erased += EraseBranch(c + kStepC[first], r + kStepR[first], steps);
            stepTo(second);
            continue;
        }
        break;
    }
    return erased;
}

int CPixelMap::PruneOpenBranches(const PixelZone& zone)
{
    const Span s = InnerSpan(zone, m_width, m_height);
    int total = 0;
    int erased = 1;
    // Erasing can open new ends behind the scan, and a long branch can outlast its step limit, so
    // passes repeat until one erases nothing. Each earlier pass removes at least one pixel, so the
    // loop ends.
    while (erased > 0) {
        erased = 0;
        for (int32_t r = s.r0; r < s.r1; ++r)
            for (int32_t c = s.c0; c < s.c1; ++c) {
                int steps = 0;
                erased += EraseBranch(c, r, steps);
            }
        total += erased;
    }
    return total;
}

// --- contour follower ---------------------------------------------------------------------------

bool CPixelMap::StepStraight(PixelPoint anchor, PixelPoint previous, PixelPoint current, PixelPoint& next) const
{
    if (previous == current)
        return false;
    const int32_t dx = current.col - anchor.col;
    const int32_t dy = current.row - anchor.row;
    const int32_t sx = dx >= 1 ? 1 : -1;
    const int32_t sy = dy >= 1 ? 1 : -1;
    const int32_t c = current.col;
    const int32_t r = current.row;
    PixelPoint candidates[3];
    if (std::abs(dx) >= std::abs(dy))
        candidates[0] = {c + sx, r}, candidates[1] = {c, r + sy}, candidates[2] = {c, r - sy};
    else
        candidates[0] = {c, r + sy}, candidates[1] = {c + sx, r}, candidates[2] = {c - sx, r};
    for (const PixelPoint& p : candidates)
        if (Walkable(p)) {
            next = p;
            return true;
        }
    return false;
}

// Crosses to a diagonal neighbour through an intermediate pixel that carries on the last move.
// With anchor (2,5), previous (5,5) and current (6,5), the column is 2 * 6 - 5 = 7, the
// intermediate is (7,5) and the candidates are (7,4) and (7,6). The intermediate is set even on
// failure, so it may be used only when the result is true.
bool CPixelMap::StepDiagonal(PixelPoint anchor, PixelPoint previous, PixelPoint current, PixelPoint& next,
                             PixelPoint& intermediate) const
{
    if (previous == current)
        return false;
    const int32_t dx = current.col - anchor.col;
    const int32_t dy = current.row - anchor.row;
    const int32_t c = current.col;
    const int32_t r = current.row;
    PixelPoint candidates[2];
    if (std::abs(dy) > std::abs(dx)) {
        const int32_t row = 2 * r - previous.row;
        const int32_t sx = dx > 0 ? 1 : -1;
        intermediate = {c, row};
        candidates[0] = {c + sx, row};
        candidates[1] = {c - sx, row};
    } else {
        const int32_t col = 2 * c - previous.col;
        const int32_t sy = dy > 0 ? 1 : -1;
        intermediate = {col, r};
        candidates[0] = {col, r + sy};
        candidates[1] = {col, r - sy};
    }
    for (const PixelPoint& p : candidates)
        if (Walkable(p)) {
            next = p;
            return true;
        }
    return false;
}

void CPixelMap::FollowLine(PixelPoint s0, PixelPoint s1, CPixelPointArray& dense, CPixelPointArray& corners,
                           CPixelPointArray& stack)
{
    const std::size_t k = dense.size();
    dense.push_back(s1);
    corners.push_back(s0);
    corners.push_back(s1);
    // The value 2 has bit 0 clear, so the walk cannot step back onto its own pixels.
    SetChecked(s0.col, s0.row, 2);
    SetChecked(s1.col, s1.row, 2);
    PixelPoint anchor = s0;
    PixelPoint previous = s0;
    PixelPoint current = s1;
    for (;;) {
        PixelPoint q;
        PixelPoint m;
        if (StepStraight(anchor, previous, current, q)) {
            // The walk has left both the row and the column of the anchor, so it turned at
            // current: from anchor (2,5) through (6,5) to (6,6), the corner is (6,5).
            if (q.col != anchor.col && q.row != anchor.row) {
                corners.push_back(current);
                anchor = current;
            }
            dense.push_back(q);
            previous = current;
        } else if (StepDiagonal(anchor, previous, current, q, m)) {
            // Both points go in as corners, even if the walk then runs straight on from m through
            // q; FollowContour later collapses such runs.
            corners.push_back(m);
            corners.push_back(q);
            // The intermediate goes in before q, so that neighbours in the list differ by a
            // straight step even where the chain is diagonal.
            dense.push_back(m);
            dense.push_back(q);
            anchor = m;
            // This pixel was not tested for being walkable and may have been background; from here
            // on it counts as walked.
            SetChecked(m.col, m.row, 2);
            previous = m;
        } else {
            break;
        }
        SetChecked(q.col, q.row, 2);
        current = q;
    }
    // One more step in the last direction that lands on the chain closes it.
    const PixelPoint beyond{2 * current.col - previous.col, 2 * current.row - previous.row};
    if (std::find(dense.begin(), dense.end(), beyond) != dense.end()) {
        dense.push_back(beyond);
        current = beyond;
    }
    // After a closing diagonal step the end is already the last corner and must not be entered
    // twice.
    if (corners.back() != current)
        corners.push_back(current);
    // Done only once the whole walk is marked, otherwise the chain's own pixels ahead would count
    // as untraced neighbours. The mark 3 has bit 0 set, so a later walk can enter the chain again
    // at such a branching point. Starting at k leaves out points that were in the list before the
    // call.
    for (std::size_t i = k; i < dense.size(); ++i) {
        const PixelPoint p = dense[i];
        if (HasNeighbour4(p.col, p.row)) {
            SetChecked(p.col, p.row, 3);
            stack.push_back(p);
        }
    }
}

// Ends that lie within one pixel in both column and row are joined: a last corner (5,5) with a
// first corner (4,4) becomes (4,4), while (6,4) stays open. The lists change only when the result
// is true, and a chain of three corners or fewer is not closed.
bool CPixelMap::CloseLoop(CPixelPointArray& dense, CPixelPointArray& corners)
{
    if (corners.size() <= 3 || dense.empty())
        return false;
    const PixelPoint first = corners.front();
    PixelPoint& last = corners.back();
    if (std::abs(last.col - first.col) > 1 || std::abs(last.row - first.row) > 1)
        return false;
    last = first;
    dense.push_back(dense.front());
    return true;
}

bool CPixelMap::FollowContour(int32_t c, int32_t r, CPixelPointArray& dense, CPixelPointArray& corners,
                              CPixelPointArray& stack)
{
    if (m_data.empty())
        return false;
    const PixelPoint s0{c, r};
    const std::optional<PixelPoint> n = FindFirstNeighbour(c, r);
    if (!n)
        return false;
    // The forward walk. The code below takes corners[0] as the start, so the corner list must be
    // empty on entry.
    FollowLine(s0, *n, dense, corners, stack);
    if (!CloseLoop(dense, corners) && corners.size() >= 2) {
        // A reference point further along the chain gives the backward direction: corners (5,5),
        // (6,5), (9,5) make dx = 5 - 9 = -4, so the first pixel tried is (4,5).
        const PixelPoint a = corners[std::min<std::size_t>(2, corners.size() - 1)];
        const PixelPoint p = corners[1];
        const PixelPoint start = corners[0];
        PixelPoint q;
        PixelPoint m;
        if (StepStraight(a, p, start, q) || StepDiagonal(a, p, start, q, m)) {
            CPixelPointArray dense2;
            CPixelPointArray corners2;
            FollowLine(start, q, dense2, corners2, stack);
            // Both lists run from the far end of the backward walk through the
            // start to the far end of the forward walk.
            CPixelPointArray joined;
            joined.reserve(corners2.size() + corners.size());
            // The reversed range stops before the first entry of corners2, which is the start and
            // already leads corners: S, A, B and S, C, D join to B, A, S, C, D.
            joined.insert(joined.end(), corners2.rbegin(), corners2.rend() - 1);
            joined.insert(joined.end(), corners.begin(), corners.end());
            corners.swap(joined);
            joined.clear();
            if (dense2.size() > 1)
                joined.insert(joined.end(), dense2.rbegin(), dense2.rend() - 1);
            joined.insert(joined.end(), dense.begin(), dense.end());
            dense.swap(joined);
            // The two far ends may meet now that both halves are joined. The result is not needed,
            // as an open chain is valid too.
            CloseLoop(dense, corners);
        }
    }
    // Straight runs collapse to their end points.
    for (std::size_t i = 0; i + 2 < corners.size(); ++i)
        while (i + 2 < corners.size() &&
               ((corners[i].col == corners[i + 1].col && corners[i + 1].col == corners[i + 2].col) ||
                (corners[i].row == corners[i + 1].row && corners[i + 1].row == corners[i + 2].row)))
            corners.erase(corners.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    // A closed chain whose seam lies inside a straight run starts at a true corner instead.
    const std::size_t n2 = corners.size();
    // For a closed chain (5,2), (8,2), (8,6), (2,6), (2,2), (5,2), the first and last sides both
    // lie in row 2, so the seam (5,2) is no corner. It is removed at both ends and the new first
    // point repeated at the end, which gives (8,2), (8,6), (2,6), (2,2), (8,2).
    if (n2 > 4 && corners.front() == corners.back()) {
        const bool sameCol = corners[n2 - 2].col == corners[n2 - 1].col && corners[0].col == corners[1].col;
        const bool sameRow = corners[n2 - 2].row == corners[n2 - 1].row && corners[0].row == corners[1].row;
        if (sameCol || sameRow) {
            corners.pop_back();
            corners.erase(corners.begin());
            corners.push_back(corners.front());
        }
    }
    return true;
}

bool CPixelMap::TakeFirstNeighbour(int32_t c, int32_t r, PixelPoint& out, CPixelPointArray& array)
{
    const std::optional<PixelPoint> n = FindFirstNeighbour(c, r);
    if (!n)
        return false;
    // Clearing the pixel keeps the next call from finding it again, so repeated calls move along a
    // chain and consume it. When there is no walkable neighbour, out and the array stay as they
    // were.
    out = *n;
    array.push_back(out);
    SetChecked(out.col, out.row, 0);
    return true;
}
