#pragma once
// How entities name themselves in the snap candidate list: by their id, so
// that one entity can hold a second candidate of a type under its negated id
// (the extents centre of polylines and regions beside their arc centres).

#include <cstdint>

// The list's entity word for an id.
inline const void* SnapEntityKey(int32_t id)
{
    return reinterpret_cast<const void*>(static_cast<intptr_t>(id));
}

// The id back from a candidate's entity word.
inline int32_t SnapEntityId(const void* key)
{
    return static_cast<int32_t>(reinterpret_cast<intptr_t>(key));
}

// The best squared distance a snap type's candidates start from.
inline constexpr double kSnapStartSquaredDistance = 1e9;
