/*
 * Numbers mesh corners by position, trying the float bits of the coordinates first and falling
 * back to text keys for the whole mesh. Build sets the decimals and calls BuildFromBits, which
 * makes keys with CoordinateKey and looks them up with Intern, batch by batch. If one coordinate
 * cannot be keyed, all of that work is dropped and BuildFromTexts starts again through
 * CMeshPointKeys. Either way m_positions and m_exact are indexed by number, and m_cornerIds holds
 * one number per corner.
 */
#include "mesh/CMeshVertexIds.h"

#include "mesh/CMeshPointKeys.h"

#include "core/geometry/3d/C3DTriangle.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The table index is taken from the low bits, so the shifts bring the high bits of each product
// down into them. Grow and BuildFromBits both have to use this function, or keys would be searched
// for in the wrong place.
std::size_t HashKey(uint32_t a, uint32_t b, uint32_t c)
{
    uint64_t h = (static_cast<uint64_t>(a) << 32 | b) * 0x9e3779b97f4a7c15ULL;
    h ^= static_cast<uint64_t>(c) * 0xc2b2ae3d27d4eb4fULL;
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 32;
    return static_cast<std::size_t>(h);
}

// Corners keyed ahead of their lookups, so that the table's cache lines are
// on their way while the keys before them are looked up.
constexpr std::size_t kBatchTriangles = 32;

}  // namespace

double CMeshVertexIds::BitsKeyMagnitude(int32_t digits)
{
    // q = 10^-digits < 2^e.
    int e = 0;
    // frexp returns a fraction below 1, so q < 2^e holds strictly. For 9 decimals q = 1e-9 lies
    // between 2^-30 and 2^-29, so e = -29 and the result is 2^-5 = 0.03125.
    std::frexp(std::pow(10.0, -static_cast<double>(digits)), &e);
    return std::ldexp(1.0, e + 24);
}

// Keeps m_digits, which BuildFromTexts reads right after calling this.
void CMeshVertexIds::Clear()
{
    m_slots.clear();
    m_mask = 0;
    m_cornerIds.clear();
    m_positions.clear();
    m_exact.clear();
    m_inexact = 0;
    m_smallBits.clear();
    m_smallTexts.clear();
}

// Sets small but does not reset it, so the caller clears it once before the three coordinates of a
// corner.
bool CMeshVertexIds::CoordinateKey(double v, uint32_t& key, bool& small)
{
    const float f = static_cast<float>(v);
    if (!(static_cast<double>(f) == v))
        return false;  // not a float, or not a number
    const uint32_t bits = std::bit_cast<uint32_t>(f);
    // Without the sign bit, float bits sort like magnitudes, so one integer comparison replaces a
    // floating one. The key itself keeps the sign, so 5 and -5 stay apart.
    if ((bits & 0x7fffffffu) >= m_bitsKeyFrom) {
        key = bits;
        return true;
    }
    small = true;
    const auto seen = m_smallBits.find(bits);
    if (seen != m_smallBits.end()) {
        key = seen->second;
        return true;
    }
    std::string text;
    CMeshPointKeys::AppendCoordinate(text, v, m_digits);
    // Different bits may lead to one text: 0.0 and -0.0 both format as zero and get the same
    // number. m_smallBits then spares the formatting when the same bits come again.
    const auto [at, added] = m_smallTexts.try_emplace(std::move(text), static_cast<uint32_t>(m_smallTexts.size()));
    // Text numbers must stay below every bits key.
    if (at->second >= m_bitsKeyFrom)
        return false;
    m_smallBits.emplace(bits, at->second);
    key = at->second;
    return true;
}

// Slots store whole keys, so the old table is enough to fill the new one. The table must already
// have slots, as doubling zero would leave it empty; BuildFromBits allocates at least 16 first.
void CMeshVertexIds::Grow()
{
    Block<Slot> old(m_slots.size() * 2, Slot{{}, kNoId});
    old.swap(m_slots);
    m_mask = m_slots.size() - 1;
    for (const Slot& s : old) {
        if (s.id == kNoId)
            continue;
        std::size_t i = HashKey(s.key.c[0], s.key.c[1], s.key.c[2]) & m_mask;
        while (m_slots[i].id != kNoId)
            i = (i + 1) & m_mask;
        m_slots[i] = s;
    }
}

// Does not grow the table: the caller has to make room beforehand, or the probe might not end.
// That also keeps m_mask fixed for the whole batch.
uint32_t CMeshVertexIds::Intern(const Key& key, std::size_t hash, const Position3& position, bool small)
{
    for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        Slot& s = m_slots[i];
        if (s.id == kNoId) {
            s = {key, static_cast<uint32_t>(m_positions.size())};
            m_positions.push_back(position);
            m_exact.push_back(1);
            return s.id;
        }
        if (s.key == key) {
            // Only text keys join different coordinates.
            if (small && m_exact[s.id] && m_positions[s.id] != position) {
                // Cleared once per number, so m_inexact counts numbers and not corners. 0.0 and
                // -0.0 compare equal, so joining them leaves the number exact.
                m_exact[s.id] = 0;
                ++m_inexact;
            }
            return s.id;
        }
    }
}

void CMeshVertexIds::Build(std::span<const C3DTriangle> triangles, int32_t digits)
{
    Clear();
    m_digits = digits;
    if (!BuildFromBits(triangles))
        BuildFromTexts(triangles);
}

void CMeshVertexIds::BuildFromTexts(std::span<const C3DTriangle> triangles)
{
    Clear();
    CMeshPointKeys keys;
    keys.Reset(m_digits);
    const std::vector<uint32_t> ids = keys.InternCorners(triangles);
    m_cornerIds.assign(ids.begin(), ids.end());
    m_positions.reserve(keys.Count());
    m_exact.reserve(keys.Count());
    for (std::size_t c = 0; c < ids.size(); ++c) {
        const C3DPoint& p = triangles[c / 3].vertices[c % 3];
        const Position3 position{p.x, p.y, p.z};
        const uint32_t id = ids[c];
        // Numbers come in the order their texts are first met.
        if (id == m_positions.size()) {
            m_positions.push_back(position);
            m_exact.push_back(1);
        } else if (m_exact[id] && m_positions[id] != position) {
            m_exact[id] = 0;
            ++m_inexact;
        }
    }
}

bool CMeshVertexIds::BuildFromBits(std::span<const C3DTriangle> triangles)
{
    const int32_t digits = m_digits;
    // S is a power of two, so converting it to float loses nothing for the decimals CMeshPointKeys
    // allows.
    m_bitsKeyFrom = std::bit_cast<uint32_t>(static_cast<float>(BitsKeyMagnitude(digits)));
    const std::size_t corners = triangles.size() * 3;
    // Closed meshes have about half as many positions as triangles: at most
    // half full for them before the first growth.
    m_slots.assign(std::bit_ceil(std::max<std::size_t>(triangles.size(), 16)), Slot{{}, kNoId});
    m_mask = m_slots.size() - 1;
    m_cornerIds.resize(corners);
    m_positions.reserve(triangles.size() / 2 + 16);
    m_exact.reserve(triangles.size() / 2 + 16);

    Key keys[kBatchTriangles * 3];
    std::size_t hashes[kBatchTriangles * 3];
    bool small[kBatchTriangles * 3];
    for (std::size_t first = 0; first < triangles.size(); first += kBatchTriangles) {
        const std::size_t count = std::min(kBatchTriangles, triangles.size() - first) * 3;
        // A batch may bring more new positions than one doubling makes room
        // for (a small mesh of separate triangles): the table never fills.
        while ((m_positions.size() + count) * 2 > m_slots.size())
            Grow();
        for (std::size_t c = 0; c < count; ++c) {
            const C3DPoint& p = triangles[first + c / 3].vertices[c % 3];
            small[c] = false;
            if (!CoordinateKey(p.x, keys[c].c[0], small[c]) || !CoordinateKey(p.y, keys[c].c[1], small[c]) ||
                !CoordinateKey(p.z, keys[c].c[2], small[c])) {
                // Earlier batches may already have numbered corners, so everything is dropped
                // before reporting failure.
                Clear();
                return false;
            }
            hashes[c] = HashKey(keys[c].c[0], keys[c].c[1], keys[c].c[2]);
            __builtin_prefetch(&m_slots[hashes[c] & m_mask]);
        }
        for (std::size_t c = 0; c < count; ++c) {
            const C3DPoint& p = triangles[first + c / 3].vertices[c % 3];
            m_cornerIds[first * 3 + c] = Intern(keys[c], hashes[c], Position3{p.x, p.y, p.z}, small[c]);
        }
    }
    return true;
}
