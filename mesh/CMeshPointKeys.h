#pragma once
// Mesh positions keyed as text: each coordinate in fixed notation with a
// number of decimals that follows the size of the mesh (about 12 significant
// digits), so that two corners that agree to that rounding share one key and
// lookups need no tolerance. A minus sign on a value that rounds to zero is
// dropped. Each distinct text gets a number, in the order the texts are first
// seen; the edge and vertex maps key on those numbers.

#include "mesh/CFlatIdTable.h"

#include "core/geometry/3d/C3DBox.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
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
    void Reset(const C3DBox& box);
    void Clear();
    int32_t Digits() const { return m_digits; }

    // One coordinate of a key: fixed notation with digits decimals, no minus
    // sign on a value that rounds to zero.
    static void AppendCoordinate(std::string& out, double v, int32_t digits);

    // "x,y,z" with Digits() decimals each.
    std::string Format(double x, double y, double z) const;
    // The number of the key of (x, y, z), new when the text is new.
    uint32_t Intern(double x, double y, double z);
    std::optional<uint32_t> Find(double x, double y, double z) const;
    std::string_view Text(uint32_t id) const
    {
        return std::string_view(m_arena).substr(m_offsets[id], m_offsets[id + 1] - m_offsets[id]);
    }
    std::size_t Count() const { return m_offsets.size() - 1; }

private:
    struct Coordinates {
        uint64_t x, y, z;
        bool operator==(const Coordinates&) const = default;
    };
    struct CoordinatesHash {
        std::size_t operator()(const Coordinates& c) const;
    };
    static Coordinates Bits(double x, double y, double z);
    // The number of a text, a new one when the text is new.
    uint32_t InternText(std::string_view text);
    // The slot holding the text, or the empty slot where it would go.
    std::size_t SlotOf(std::string_view text, uint64_t hash) const;

    int32_t m_digits = kDigitsWithoutSize;
    // Every text one after the other; text i runs from offset i to offset i + 1.
    std::string m_arena;
    std::vector<std::size_t> m_offsets{0};
    // Text hash to text number; equal hashes are told apart by the texts.
    struct HashSlot {
        uint64_t hash = 0;
        uint32_t id = 0;
        bool used = false;
    };
    std::vector<HashSlot> m_textSlots;
    // Exact coordinates already formatted: corners repeat, formatting is dear.
    CFlatIdTable<Coordinates, CoordinatesHash> m_seen;
};
