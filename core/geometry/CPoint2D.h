#pragma once
// Plain 2D and small 3D point records, copied bit for bit.

#include <cstdint>

struct CPoint2D {
    double x = 0.0;
    double y = 0.0;
    uint8_t flag = 1;   // meaning set by the user of the point
    int32_t tag1 = -1;  // -1: unset; point lists count hits in it
    int32_t tag2 = -1;
    int32_t tag3 = -1;
    double value = 0.0;  // a sort key

    CPoint2D() = default;
    CPoint2D(double px, double py, uint8_t f = 1) : x(px), y(py), flag(f) {}

    // Fills the record in place, references unset, for passing it on by value.
    CPoint2D& Set(double px, double py, uint8_t f)
    {
        x = px;
        y = py;
        flag = f;
        tag1 = tag2 = tag3 = -1;
        value = 0.0;
        return *this;
    }
};

struct CPoint3D {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    int32_t n = 0;

    void Clear()
    {
        x = y = z = 0.0;
        n = 0;
    }
};
