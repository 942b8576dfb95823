/*
 * Turns points into small consecutive numbers by hashing their rounded coordinates. RoundedSteps
 * reduces one coordinate to an integer, KeyOf joins three of them, HashOf mixes them, and
 * InternKey or FindKey probes m_slots with the result. A number indexes both m_keys and
 * m_positions, so the two arrays grow together, and m_slots can be rebuilt from m_keys alone. The
 * batch methods feed InternEach, which hands out the same numbers as single Intern calls in the
 * same order. Decimals have to be set with Reset before the first point, since keys made with
 * different step sizes cannot be compared.
 */
#include "mesh/CMeshPointKeys.h"

#include "core/geometry/3d/C3DTriangle.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace {

// Room for the integer digits of the largest double and the most decimals.
constexpr std::size_t kNumberRoom = 310 + CMeshPointKeys::kMaxDigits + 8;

// Powers of ten up to this one are doubles exactly.
constexpr int32_t kMaxExactPower = 22;
// Products up to this magnitude keep fractional bits enough to round.
constexpr double kMaxFastProduct = 0x1p50;

}  // namespace

// The sign test looks at the finished text, because only the rounding shows whether anything but
// zeros is left: -0.0004 with 3 decimals gives "-0.000" and is appended as "0.000". The text
// "-inf" keeps its sign, as it holds other characters. The buffer is sized for up to kMaxDigits
// decimals, so callers have to stay within that.
void CMeshPointKeys::AppendCoordinate(std::string& out, double v, int32_t digits)
{
    std::array<char, kNumberRoom> buffer;
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed, digits);
    const char* begin = buffer.data();
    const char* end = result.ptr;
    // A negative value that rounds to zero keys as zero.
    if (*begin == '-' && std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; }))
        ++begin;
    out.append(begin, end);
}

// The nesting makes the order of the coordinates count, so (1,2,3) and (3,2,1) are not forced onto
// one hash. The low bits choose the slot and the high 32 bits become the tag stored in it.
uint64_t CMeshPointKeys::HashOf(const Steps& s)
{
    const auto u = [](int64_t v) { return static_cast<uint64_t>(v); };
    return MixBits64(u(s.n[0]) ^ MixBits64(u(s.n[1]) ^ MixBits64(u(s.n[2]))));
}

// Capacity has to be a power of two, as m_mask replaces a modulo, and larger than the number of
// keys, or the probe would find no empty slot and run forever. Hashes are computed again because a
// slot keeps only their upper half. Keys in m_keys are distinct, so no comparison is needed while
// reinserting.
void CMeshPointKeys::Grow(std::size_t capacity)
{
    m_slots.assign(capacity, 0);
    m_mask = capacity - 1;
    for (std::size_t id = 0; id < m_keys.size(); ++id) {
        const uint64_t hash = HashOf(m_keys[id]);
        std::size_t i = hash & m_mask;
        while (m_slots[i] != 0)
            i = (i + 1) & m_mask;
        m_slots[i] = (hash & 0xffffffff00000000ULL) | (id + 1);
    }
}

uint32_t CMeshPointKeys::InternKey(const Steps& key, uint64_t hash, const std::array<double, 3>& position)
{
    // Counting the key about to be added keeps the table at most half full, which guarantees the
    // empty slot that ends the probe. With 16 slots the eighth key still fits (8 * 2 = 16), while
    // the next call grows to 32. Growing comes before the index is taken, since it changes m_mask.
    if ((m_keys.size() + 1) * 2 > m_slots.size()) {
        Grow(std::max<std::size_t>(m_slots.size() * 2, 16));
    }
    const uint64_t tag = hash & 0xffffffff00000000ULL;
    for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        const uint64_t slot = m_slots[i];
        if (slot == 0) {
            const uint32_t id = static_cast<uint32_t>(m_keys.size());
            // The number is stored plus one so that number 0 differs from an empty slot. It has to
            // fit the low 32 bits, or it would run into the tag.
            m_slots[i] = tag | (uint64_t{id} + 1);
            m_keys.push_back(key);
            m_positions.push_back(position);
            return id;
        }
        // Comparing tags first spares a read of m_keys for most slots that merely share a probe
        // path; the full comparison still decides, as different keys can have equal tags.
        if ((slot & 0xffffffff00000000ULL) == tag && m_keys[(slot & 0xffffffffu) - 1] == key)
            return static_cast<uint32_t>((slot & 0xffffffffu) - 1);
    }
}

std::optional<uint32_t> CMeshPointKeys::FindKey(const Steps& key, uint64_t hash) const
{
    // Without slots m_mask is 0 and the probe would read m_slots[0], which does not exist.
    if (m_slots.empty())
        return std::nullopt;
    const uint64_t tag = hash & 0xffffffff00000000ULL;
    for (std::size_t i = hash & m_mask;; i = (i + 1) & m_mask) {
        const uint64_t slot = m_slots[i];
        if (slot == 0)
            return std::nullopt;
        if ((slot & 0xffffffff00000000ULL) == tag && m_keys[(slot & 0xffffffffu) - 1] == key)
            return static_cast<uint32_t>((slot & 0xffffffffu) - 1);
    }
}

int32_t CMeshPointKeys::DigitsForBox(const C3DBox& box)
{
    const double size = box.MaxSize();
    if (!(size > 0.0) || !std::isfinite(size))
        return kDigitsWithoutSize;
    // A largest side of 250 gives 12 - 2.398 = 9.602, so 9 decimals; a side of 0.5 gives 12.301,
    // so 12. A side of 1e15 gives -3 and is raised to 0. A NaN size fails the test above and takes
    // the default.
    const double digits = std::trunc(12.0 - std::log10(size));
    return static_cast<int32_t>(std::clamp(digits, double(kMinDigits), double(kMaxDigits)));
}

// Above 22 decimals the power of ten is no exact double, so m_scale is set to 0 and RoundedSteps
// goes straight to the text without reading it.
void CMeshPointKeys::Reset(int32_t digits)
{
    Clear();
    m_digits = std::clamp(digits, kMinDigits, kMaxDigits);
    m_fastRounding = m_digits <= kMaxExactPower;
    m_scale = m_fastRounding ? std::pow(10.0, m_digits) : 0.0;
}

// Leaves the decimals as they are, so the table can be filled again with the same step. Numbers
// restart at 0, and views handed out by Text end here. The odd texts go together with the keys,
// because those keys contain their numbers.
void CMeshPointKeys::Clear()
{
    m_slots.clear();
    m_mask = 0;
    m_keys.clear();
    m_positions.clear();
    m_texts.clear();
    m_oddTexts.clear();
}

void CMeshPointKeys::Reserve(std::size_t n)
{
    // Doubling from 16 keeps the capacity a power of two and at least twice n: 100 keys need 200
    // slots and get 256. A table that is already larger is left alone.
    std::size_t capacity = 16;
    while (capacity < n * 2)
        capacity *= 2;
    if (capacity > m_slots.size())
        Grow(capacity);
    m_keys.reserve(n);
    m_positions.reserve(n);
}

std::optional<int64_t> CMeshPointKeys::RoundedSteps(double v) const
{
    if (m_fastRounding && std::isfinite(v)) {
        // v x 10^digits is off the exact product by at most half its last
        // place: rounding it is safe unless a half step lies that close.
        const double t = v * m_scale;
        if (std::fabs(t) < kMaxFastProduct) {
            const double whole = std::floor(t);
            const double fraction = t - whole;
            // With 2 decimals 1.2345 becomes 123.45; the fraction 0.45 is far from one half, so
            // the result is 123. For 0.125 the product is 12.5, exactly on the half, and the text
            // decides. Flooring also suits negative values: -2.7 with 0 decimals has whole -3 and
            // fraction 0.3, giving -3.
            if (std::fabs(fraction - 0.5) > std::fabs(t) * 0x1p-51)
                return static_cast<int64_t>(fraction > 0.5 ? whole + 1.0 : whole);
        }
    }
    // The text decides: its digits without the point are the steps.
    std::string text;
    AppendCoordinate(text, v, m_digits);
    std::erase(text, '.');
    int64_t steps = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, steps);
    // "12.30" has become "1230", read as 1230 steps. Infinities do not parse and huge values
    // overflow, so both end here. The kMaxSteps limit keeps step counts apart from text keys,
    // which count up from INT64_MIN.
    if (error != std::errc() || end != last || steps <= -kMaxSteps || steps >= kMaxSteps)
        return std::nullopt;
    return steps;
}

// The callback decides what an odd text means: Intern and InternEach add it to m_oddTexts, while
// Find only looks it up, which lets this method stay const. The first coordinate without a number
// ends the key.
template <class OddText>
std::optional<CMeshPointKeys::Steps> CMeshPointKeys::KeyOf(double x, double y, double z, OddText oddText) const
{
    Steps key;
    const double v[3] = {x, y, z};
    for (int k = 0; k < 3; ++k) {
        std::optional<int64_t> n = RoundedSteps(v[k]);
        if (!n) {
            std::string text;
            AppendCoordinate(text, v[k], m_digits);
            n = oddText(std::move(text));
            if (!n)
                return std::nullopt;
        }
        key.n[k] = *n;
    }
    return key;
}

std::string CMeshPointKeys::Format(double x, double y, double z) const
{
    std::string out;
    out.reserve(64);
    AppendCoordinate(out, x, m_digits);
    out += ',';
    AppendCoordinate(out, y, m_digits);
    out += ',';
    AppendCoordinate(out, z, m_digits);
    return out;
}

uint32_t CMeshPointKeys::Intern(double x, double y, double z)
{
    const auto odd = [this](std::string text) -> std::optional<int64_t> {
        // The size is read before the insertion, so new texts count up from kTextKey, and a known
        // text keeps its earlier number. A value is returned for every text, which is why the
        // result of KeyOf can be dereferenced unchecked.
        return m_oddTexts.try_emplace(std::move(text), kTextKey + static_cast<int64_t>(m_oddTexts.size()))
            .first->second;
    };
    const Steps key = *KeyOf(x, y, z, odd);
    return InternKey(key, HashOf(key), {x, y, z});
}

template <class PointAt>
std::vector<uint32_t> CMeshPointKeys::InternEach(std::size_t count, std::size_t expected, PointAt pointAt)
{
    // The expected count is only an estimate; if it is too low, InternKey grows the table during
    // the loop.
    Reserve(Count() + expected);
    std::vector<uint32_t> ids(count);
    const auto odd = [this](std::string text) -> std::optional<int64_t> {
        return m_oddTexts.try_emplace(std::move(text), kTextKey + static_cast<int64_t>(m_oddTexts.size()))
            .first->second;
    };
    // Keys of a batch ahead of their lookups, their slots prefetched. The
    // points are made a batch at a time, so that no array of them is kept.
    constexpr std::size_t kBatch = 64;
    std::array<double, 3> points[kBatch];
    Steps keys[kBatch];
    uint64_t hashes[kBatch];
    for (std::size_t first = 0; first < count; first += kBatch) {
        const std::size_t n = std::min(kBatch, count - first);
        for (std::size_t k = 0; k < n; ++k) {
            const std::array<double, 3>& p = points[k] = pointAt(first + k);
            keys[k] = *KeyOf(p[0], p[1], p[2], odd);
            hashes[k] = HashOf(keys[k]);
            if (!m_slots.empty())
                __builtin_prefetch(&m_slots[hashes[k] & m_mask]);
        }
        // Interning runs in point order, so numbers follow first appearance despite the batches.
        // If InternKey grows the table here, the remaining prefetches are merely wasted, because
        // it takes the slot from the hash again.
        for (std::size_t k = 0; k < n; ++k)
            ids[first + k] = InternKey(keys[k], hashes[k], points[k]);
    }
    return ids;
}

std::vector<uint32_t> CMeshPointKeys::InternAll(std::span<const std::array<double, 3>> points, std::size_t expected)
{
    return InternEach(points.size(), expected, [points](std::size_t i) { return points[i]; });
}

std::vector<uint32_t> CMeshPointKeys::InternCorners(std::span<const C3DTriangle> triangles)
{
    // A closed mesh has about half as many positions as triangles.
    return InternEach(triangles.size() * 3, triangles.size() / 2 + 16, [triangles](std::size_t i) {
        const C3DPoint& v = triangles[i / 3].vertices[i % 3];
        return std::array<double, 3>{v.x, v.y, v.z};
    });
}

// Neighbouring triangles usually run along a shared edge in opposite directions; a + b equals b +
// a exactly, so both get one number. The sum is twice the midpoint, so different edges with the
// same midpoint share a number too.
std::vector<uint32_t> CMeshPointKeys::InternEdgeSums(std::span<const C3DTriangle> triangles)
{
    // Each edge of a closed mesh is met twice.
    return InternEach(triangles.size() * 3, triangles.size() * 3 / 2 + 16, [triangles](std::size_t i) {
        const C3DTriangle& t = triangles[i / 3];
        const std::size_t k = i % 3;
        const C3DPoint& a = t.vertices[k];
        const C3DPoint& b = t.vertices[k == 2 ? 0 : k + 1];
        return std::array<double, 3>{a.x + b.x, a.y + b.y, a.z + b.z};
    });
}

std::optional<uint32_t> CMeshPointKeys::Find(double x, double y, double z) const
{
    // An odd text that was not interned before cannot belong to a stored key, so the search ends
    // without a probe.
    const std::optional<Steps> key = KeyOf(x, y, z, [this](const std::string& text) -> std::optional<int64_t> {
        const auto at = m_oddTexts.find(text);
        return at == m_oddTexts.end() ? std::nullopt : std::optional<int64_t>(at->second);
    });
    if (!key)
        return std::nullopt;
    return FindKey(*key, HashOf(*key));
}

std::string_view CMeshPointKeys::Text(uint32_t id) const
{
    // Writes to m_texts although the method is const, so concurrent calls on one object need a
    // lock. An empty string marks a text not made yet, since a formatted one contains at least its
    // commas. The id has to be below Count(), and the view lasts until Clear or Reset.
    std::string& text = m_texts[id];
    if (text.empty()) {
        const auto& p = m_positions[id];
        text = Format(p[0], p[1], p[2]);
    }
    return text;
}
