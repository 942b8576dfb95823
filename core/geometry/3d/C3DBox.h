#pragma once
// Axis-aligned 3D box of the 3D records. An all-zero box stands for "not
// computed yet", so a box within 0.00001 of the origin is computed again.

#include <algorithm>

struct C3DPoint;

struct C3DBox {
    double minX = 0.0;
    double maxX = 0.0;
    double minY = 0.0;
    double maxY = 0.0;
    double minZ = 0.0;
    double maxZ = 0.0;

    bool IsUnset() const
    {
        constexpr double kZero = 0.00001;
        return Abs(minX) < kZero && Abs(maxX) < kZero && Abs(minY) < kZero && Abs(maxY) < kZero && Abs(minZ) < kZero &&
               Abs(maxZ) < kZero;
    }
    bool IsZero() const { return IsUnset(); }
    bool IsEmpty() const { return IsUnset(); }
    void Reset() { *this = C3DBox(); }
    void Clear() { Reset(); }
    void CopyFrom(const C3DBox& other) { *this = other; }

    double SizeX() const { return maxX - minX; }
    double SizeY() const { return maxY - minY; }
    double SizeZ() const { return maxZ - minZ; }
    // The largest of the three sizes.
    double MaxSize() const;

    // this := the smallest box holding a and b (either may be this).
    void Union(const C3DBox& a, const C3DBox& b);
    // Each axis grows on both sides by its size times percent / 100.
    void Inflate(double percent);
    // The middle of the three ranges.
    C3DPoint GetCenter() const;

    // Slack of the overlap test: boxes this far apart still overlap.
    static constexpr double kOverlapSlack = 0.0001;
    // Slack of the containment tests: the box grown by this on every side.
    static constexpr double kContainSlack = 0.001;
    // The boxes share a point or lie at most kOverlapSlack apart on every axis.
    // The axes are tested in the order y, z, x. Inline: the box trees of the
    // mesh operations ask it for every node they visit.
    bool Overlaps(const C3DBox& other) const
    {
        return OverlapOnAxis(minY, maxY, other.minY, other.maxY) && OverlapOnAxis(minZ, maxZ, other.minZ, other.maxZ) &&
               OverlapOnAxis(minX, maxX, other.minX, other.maxX);
    }
    // Strictly inside the box grown by kContainSlack.
    bool ContainsPoint(double x, double y, double z) const;
    bool ContainsPoint(const C3DPoint& p) const;
    // Both ends inside the grown box (given two corners of a box: that box inside this one).
    bool ContainsSegment(const C3DPoint& a, const C3DPoint& b) const;

private:
    static constexpr double Abs(double v) { return v < 0.0 ? -v : v; }
    // The two ranges meet or lie at most kOverlapSlack apart.
    static bool OverlapOnAxis(double min1, double max1, double min2, double max2)
    {
        return std::min(max1, max2) - std::max(min1, min2) >= -kOverlapSlack;
    }
};
