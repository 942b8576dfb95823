#pragma once
// Numbers the distinct positions of a triangle mesh. A mesh whose coordinates
// are all floats, as every binary STL's are, is numbered from the coordinates'
// bits instead of their text keys, with the same outcome: two corners get one number exactly
// when CMeshPointKeys, at the same decimals, gives them one text key. A mesh
// of a million triangles is numbered this way without formatting a number per
// position.
//
// Why the bits decide: the text key rounds each coordinate to a step
// q = 10^-digits. Take e with q < 2^e and S = 2^(e + 24). Floats of magnitude
// at least S lie at least 2^e > q apart, and so do S and the largest float
// below it; so two different floats of which one is at least S in magnitude
// never round to one text, and for those the bits are the key. Coordinates
// below S (zero among them) are few in a mesh, whose coordinates are mostly
// far above its rounding step: each distinct one is formatted once and keyed
// by its text, with numbers below the bits of S, which no float at or above S
// has.

#include "core/geometry/3d/C3DPoint.h"
#include "core/geometry/3d/C3DTriangle.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class CMeshVertexIds {
public:
    // The magnitude S above for keys with digits decimals.
    static double BitsKeyMagnitude(int32_t digits);

    // Numbers every corner (corner k of triangle i at 3 i + k), positions in
    // the order they are first met. A mesh with a coordinate that is no float
    // (a mesh read in inches and scaled, say) is numbered by the corners'
    // text keys instead, with the same outcome at a higher cost.
    void Build(std::span<const C3DTriangle> triangles, int32_t digits);
    void Clear();

    std::span<const uint32_t> CornerIds() const { return m_cornerIds; }
    std::size_t Count() const { return m_positions.size(); }
    // The coordinates of the first corner numbered id.
    C3DPoint Position(uint32_t id) const
    {
        const Position3& p = m_positions[id];
        return C3DPoint(p[0], p[1], p[2]);
    }
    // True when every corner numbered id has the coordinates of Position(id);
    // a number whose text key joins distinct tiny coordinates may not.
    bool IsExact(uint32_t id) const { return m_exact[id] != 0; }
    // IsExact for every number.
    bool AllExact() const { return m_inexact == 0; }

private:
    using Position3 = std::array<double, 3>;
    struct Key {
        uint32_t c[3];
        bool operator==(const Key&) const = default;
    };
    struct Slot {
        Key key;
        uint32_t id;  // kNoId: empty
    };
    static constexpr uint32_t kNoId = 0xffffffffu;

    // The key of one coordinate; false when it is not a float or the text
    // numbers run out. small is set when the key came from the text.
    bool CoordinateKey(double v, uint32_t& key, bool& small);
    uint32_t Intern(const Key& key, std::size_t hash, const Position3& position, bool small);
    // The numbering by text keys, for a mesh the bits cannot number.
    void BuildFromTexts(std::span<const C3DTriangle> triangles);
    // False, with nothing numbered, when a coordinate is not a float or the
    // text numbers run out.
    bool BuildFromBits(std::span<const C3DTriangle> triangles);
    void Grow();

    int32_t m_digits = 0;
    uint32_t m_bitsKeyFrom = 0;  // the bits of S
    template <class T>
    using Block = std::vector<T, CMeshBlockAllocator<T>>;
    Block<Slot> m_slots;
    std::size_t m_mask = 0;
    Block<uint32_t> m_cornerIds;
    Block<Position3> m_positions;
    std::vector<uint8_t> m_exact;
    std::size_t m_inexact = 0;
    // Coordinates below S: their bits to their text's number, and the texts.
    std::unordered_map<uint32_t, uint32_t> m_smallBits;
    std::unordered_map<std::string, uint32_t> m_smallTexts;
};
