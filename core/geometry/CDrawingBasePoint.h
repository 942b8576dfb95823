#pragma once
// A drawing's base point (where an inserted drawing is placed) and its precision,
// the length tolerance from which the path library's tolerances are sized.

#include "core/geometry/CPoint2D.h"

#include <string>

class CMemFile;

// Writes "v1.01" into text and returns it; the layer records use the same version.
std::string& GetVersion101(std::string& text);

class CDrawingBasePoint {
public:
    // The point at the origin; the precision is LengthTolerance as it is now.
    CDrawingBasePoint();
    virtual ~CDrawingBasePoint() = default;

    // Block: version "v1.01", x, y, precision (doubles). Returns true.
    bool Write(CMemFile& file) const;
    // Refuses a newer version with message 64033. A "v1.00" block has no precision:
    // it becomes LengthTolerance. On any failure (newer version, block cut short)
    // the point and the precision stay as they were.
    bool Read(CMemFile& file);

    CPoint2D m_point;
    double m_precision = 0.0;
};
