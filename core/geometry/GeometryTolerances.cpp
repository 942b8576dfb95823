#include "core/geometry/GeometryTolerances.h"

double LengthTolerance = 0.0;
