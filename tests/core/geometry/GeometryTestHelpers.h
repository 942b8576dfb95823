// Small helpers shared by the tests of the geometry types.
#pragma once

#include "core/geometry/GeometryTolerances.h"

namespace geometry_test {

// Sets the length tolerance for its lifetime and puts the old value back.
class LengthToleranceScope {
public:
    explicit LengthToleranceScope(double value) : m_saved(LengthTolerance) { LengthTolerance = value; }
    ~LengthToleranceScope() { LengthTolerance = m_saved; }
    LengthToleranceScope(const LengthToleranceScope&) = delete;
    LengthToleranceScope& operator=(const LengthToleranceScope&) = delete;

private:
    double m_saved;
};

}  // namespace geometry_test
