#include "mesh/CMeshPointKeys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace {

// Room for the integer digits of the largest double and the most decimals.
constexpr std::size_t kNumberRoom = 310 + CMeshPointKeys::kMaxDigits + 8;

uint64_t TextHash(std::string_view text)
{
    // FNV-1a, then mixed: texts of one mesh differ in their last digits.
    uint64_t h = 0xcbf29ce484222325ULL;
    for (char c : text)
        h = (h ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
    return MixBits64(h);
}

}  // namespace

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

std::size_t CMeshPointKeys::CoordinatesHash::operator()(const Coordinates& c) const
{
    return static_cast<std::size_t>(MixBits64(c.x ^ MixBits64(c.y ^ MixBits64(c.z))));
}

CMeshPointKeys::Coordinates CMeshPointKeys::Bits(double x, double y, double z)
{
    return {std::bit_cast<uint64_t>(x), std::bit_cast<uint64_t>(y), std::bit_cast<uint64_t>(z)};
}

int32_t CMeshPointKeys::DigitsForBox(const C3DBox& box)
{
    const double size = box.MaxSize();
    if (!(size > 0.0) || !std::isfinite(size))
        return kDigitsWithoutSize;
    const double digits = std::trunc(12.0 - std::log10(size));
    return static_cast<int32_t>(std::clamp(digits, double(kMinDigits), double(kMaxDigits)));
}

void CMeshPointKeys::Reset(const C3DBox& box)
{
    Clear();
    m_digits = DigitsForBox(box);
}

void CMeshPointKeys::Clear()
{
    m_arena.clear();
    m_offsets.assign(1, 0);
    m_textSlots.clear();
    m_seen.Clear();
}

std::size_t CMeshPointKeys::SlotOf(std::string_view text, uint64_t hash) const
{
    const std::size_t mask = m_textSlots.size() - 1;
    std::size_t i = hash & mask;
    while (m_textSlots[i].used && !(m_textSlots[i].hash == hash && Text(m_textSlots[i].id) == text))
        i = (i + 1) & mask;
    return i;
}

uint32_t CMeshPointKeys::InternText(std::string_view text)
{
    // Kept at most half full, so that every probe ends soon at an empty slot.
    if ((Count() + 1) * 2 > m_textSlots.size()) {
        std::vector<HashSlot> old(m_textSlots.empty() ? 64 : m_textSlots.size() * 2);
        old.swap(m_textSlots);
        const std::size_t mask = m_textSlots.size() - 1;
        for (const HashSlot& s : old)
            if (s.used) {
                std::size_t i = s.hash & mask;
                while (m_textSlots[i].used)
                    i = (i + 1) & mask;
                m_textSlots[i] = s;
            }
    }
    const uint64_t hash = TextHash(text);
    HashSlot& slot = m_textSlots[SlotOf(text, hash)];
    if (slot.used)
        return slot.id;
    const uint32_t id = static_cast<uint32_t>(Count());
    m_arena.append(text);
    m_offsets.push_back(m_arena.size());
    slot = {hash, id, true};
    return id;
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
    const auto [slot, added] = m_seen.FindOrInsert(Bits(x, y, z), 0);
    if (added)
        *slot = InternText(Format(x, y, z));
    return *slot;
}

std::optional<uint32_t> CMeshPointKeys::Find(double x, double y, double z) const
{
    if (const uint32_t* seen = m_seen.Find(Bits(x, y, z)))
        return *seen;
    if (m_textSlots.empty())
        return std::nullopt;
    const std::string text = Format(x, y, z);
    const HashSlot& slot = m_textSlots[SlotOf(text, TextHash(text))];
    if (!slot.used)
        return std::nullopt;
    return slot.id;
}
