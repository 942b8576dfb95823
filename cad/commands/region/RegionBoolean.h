#pragma once
// The Boolean operations of the region commands on live regions of the drawing.

#include <vector>

class CadViewCore;
class CCurve;

enum class RegionOperation { Union, Subtract, Intersect };

// first (op) others: the union of first, first minus the union of others, or
// first intersected with the union of others. Every source goes and the
// result comes in one undo step with the operation's message; false (after
// "Impossible to apply the command") when the operation failed. Ends the
// command either way.
bool RunRegionBoolean(CadViewCore& core, const std::vector<CCurve*>& first, const std::vector<CCurve*>& others,
                      RegionOperation op);
