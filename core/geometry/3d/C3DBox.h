#pragma once
// Axis-aligned 3D box of the 3D records. An all-zero box stands for "not
// computed yet", so a box within 0.00001 of the origin is computed again.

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
    void Reset() { *this = C3DBox(); }
    void CopyFrom(const C3DBox& other) { *this = other; }

private:
    static constexpr double Abs(double v) { return v < 0.0 ? -v : v; }
};
