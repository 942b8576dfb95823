#pragma once
// An entity's cached drawing primitives, relative to an origin point. The
// drawing code fills it; the model only copies and drops it.

#include <cstdint>
#include <vector>

struct CPrimitive {
    // 0, 4 line; 1 line from the current point; 2, 5 arc; 3 circle; 7 colour and
    // lineweight switch; above 7 a character of a text layout.
    uint8_t type = 0;
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double radius = 0.0;
    double startAngle = 0.0;
    double sweep = 0.0;
    float angle = 0.0f;
    int16_t color = -1;
    int16_t lineweight = -1;
};

class CPrimitiveList {
public:
    double originX = 0.0;
    double originY = 0.0;
    std::vector<CPrimitive> items;
};
