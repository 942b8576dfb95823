/*
 * Provides the storage for the shared tolerance, zero from program start.
 */
#include "core/geometry/LengthTolerance.h"

double LengthTolerance = 0.0;
