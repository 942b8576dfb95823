#pragma once
// Mesh positions keyed as text: each coordinate in fixed notation with a
// number of decimals that follows the size of the mesh (about 12 significant
// digits), so that two corners that agree to that rounding share one key and
// lookups need no tolerance. A minus sign on a value that rounds to zero is
// dropped. Each distinct text gets a number, in the order the texts are first
// seen; the edge and vertex maps key on those numbers.
//
// A text is fixed by the coordinate rounded to a whole number of steps
// (10^-digits), so the table keys on those three whole numbers instead of
// the text: a multiplication and a rounding where the text would cost three
// number formattings and a string hash. Only a product too close to a half
// step to round safely is formatted, and its text read back as the whole
// number; a coordinate whose text is no such number (infinities, a huge
// value) is keyed by its text. Texts themselves are made when asked for.

#include "mesh/CFlatIdTable.h"

#include "core/geometry/3d/C3DBox.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CMeshPointKeys {
public:
    // Decimals for a mesh whose box is all zero (an empty or one-point mesh).
    static constexpr int32_t kDigitsWithoutSize = 12;
    // Bounds of the decimals, so that a huge or tiny box still formats.
    static constexpr int32_t kMinDigits = 0;
    static constexpr int32_t kMaxDigits = 30;

    // 12 - log10 of the largest side of the box, toward zero.
    static int32_t DigitsForBox(const C3DBox& box);

    // Forgets every key and sets the decimals from the box.
    void Reset(const C3DBox& box) { Reset(DigitsForBox(box)); }
    // Forgets every key and sets the decimals (within their bounds).
    void Reset(int32_t digits);
    void Clear();
    int32_t Digits() const { return m_digits; }
    // Room for n keys without growing.
    void Reserve(std::size_t n);

    // One coordinate of a key: fixed notation with digits decimals, no minus
    // sign on a value that rounds to zero.
    static void AppendCoordinate(std::string& out, double v, int32_t digits);

    // "x,y,z" with Digits() decimals each.
    std::string Format(double x, double y, double z) const;
    // The number of the key of (x, y, z), new when the text is new.
    uint32_t Intern(double x, double y, double z);
    // The numbers of the points, as Intern gives them taking the points in
    // order; room is made for about expected new keys first.
    std::vector<uint32_t> InternAll(std::span<const std::array<double, 3>> points, std::size_t expected);
    // The numbers of every corner (corner k of triangle i at 3 i + k), as
    // Intern gives them taking the corners in that order.
    std::vector<uint32_t> InternCorners(std::span<const C3DTriangle> triangles);
    // The numbers of every edge's sum of its two ends (edge k of triangle i,
    // from corner k to the next, at 3 i + k), as Intern gives them taking the
    // sums in that order.
    std::vector<uint32_t> InternEdgeSums(std::span<const C3DTriangle> triangles);
    std::optional<uint32_t> Find(double x, double y, double z) const;
    // The text of a number (made on the first call for it).
    std::string_view Text(uint32_t id) const;
    std::size_t Count() const { return m_positions.size(); }

private:
    // Per coordinate: the whole number of steps, or for a text that is no
    // such number kTextKey + the number of the text.
    struct Steps {
        int64_t n[3];
        bool operator==(const Steps&) const = default;
    };
    static uint64_t HashOf(const Steps& s);
    static constexpr int64_t kTextKey = INT64_MIN;
    // Whole numbers of steps at most this large in magnitude; beyond, the text keys.
    static constexpr int64_t kMaxSteps = int64_t{1} << 62;

    // The whole number of steps of a coordinate as its text shows it; none
    // when the text is no such number.
    std::optional<int64_t> RoundedSteps(double v) const;
    // The key of (x, y, z); oddText(text) keys a coordinate whose text is no
    // whole number of steps, or gives none.
    template <class OddText>
    std::optional<Steps> KeyOf(double x, double y, double z, OddText oddText) const;

    // The numbers of pointAt(0 .. count - 1), interned in that order; room is
    // made for about expected new keys first.
    template <class PointAt>
    std::vector<uint32_t> InternEach(std::size_t count, std::size_t expected, PointAt pointAt);
    // The number of a key, new when the key is new (the hash given).
    uint32_t InternKey(const Steps& key, uint64_t hash, const std::array<double, 3>& position);
    std::optional<uint32_t> FindKey(const Steps& key, uint64_t hash) const;
    void Grow(std::size_t capacity);

    int32_t m_digits = kDigitsWithoutSize;
    double m_scale = 1e12;       // 10^digits when exact, for the fast rounding
    bool m_fastRounding = true;  // 10^digits is a double exactly
    // Open addressing, at most half full: a slot holds the high half of the
    // key's hash and its number + 1 (0: empty), eight bytes, and the keys lie
    // by number in m_keys, so that the table of a million keys stays small.
    template <class T>
    using Block = std::vector<T, CMeshBlockAllocator<T>>;
    Block<uint64_t> m_slots;
    std::size_t m_mask = 0;
    Block<Steps> m_keys;
    // The first corner of each number, whose text is the number's text.
    Block<std::array<double, 3>> m_positions;
    // Texts asked for, by number (a node map: a text stays where it is).
    mutable std::unordered_map<uint32_t, std::string> m_texts;
    // Texts of coordinates that are no whole number of steps.
    std::unordered_map<std::string, int64_t> m_oddTexts;
};
