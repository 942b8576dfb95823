#include "mesh/CMeshPointKeys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>

namespace {

// Room for the integer digits of the largest double and the most decimals.
constexpr std::size_t kNumberRoom = 310 + CMeshPointKeys::kMaxDigits + 8;

void AppendNumber(std::string& out, double v, int32_t digits)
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

uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ULL;
    h ^= h >> 33;
    return h;
}

}  // namespace

std::size_t CMeshPointKeys::CoordinatesHash::operator()(const Coordinates& c) const
{
    return static_cast<std::size_t>(Mix(c.x ^ Mix(c.y ^ Mix(c.z))));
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
    m_texts.clear();
    m_ids.clear();
    m_seen.clear();
}

std::string CMeshPointKeys::Format(double x, double y, double z) const
{
    std::string out;
    out.reserve(64);
    AppendNumber(out, x, m_digits);
    out += ',';
    AppendNumber(out, y, m_digits);
    out += ',';
    AppendNumber(out, z, m_digits);
    return out;
}

uint32_t CMeshPointKeys::Intern(double x, double y, double z)
{
    const Coordinates bits = Bits(x, y, z);
    if (const auto seen = m_seen.find(bits); seen != m_seen.end())
        return seen->second;
    std::string text = Format(x, y, z);
    auto [it, added] = m_ids.try_emplace(std::move(text), static_cast<uint32_t>(m_texts.size()));
    if (added)
        m_texts.push_back(it->first);
    m_seen.emplace(bits, it->second);
    return it->second;
}

std::optional<uint32_t> CMeshPointKeys::Find(double x, double y, double z) const
{
    if (const auto seen = m_seen.find(Bits(x, y, z)); seen != m_seen.end())
        return seen->second;
    const auto it = m_ids.find(Format(x, y, z));
    if (it == m_ids.end())
        return std::nullopt;
    return it->second;
}
