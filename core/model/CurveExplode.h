#pragma once
// How the kinds whose records live with their own code (block inserts, and
// texts until their layout is in) break into pieces when exploded.

#include <functional>

class CCurve;
class CQVKCurves;

// Appends the entity's pieces to the target; the explode result (1 when the
// caller removes or erases the entity).
using ExplodeFn = std::function<int(CCurve&, CQVKCurves& target)>;
// A later registration for the kind replaces the earlier, which is returned;
// an empty function removes it.
ExplodeFn RegisterExplode(int16_t kind, ExplodeFn fn);
