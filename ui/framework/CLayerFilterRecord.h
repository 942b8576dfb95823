#pragma once
// One row of a layer category's definition: which layers pass. The category's own
// rule record, so that the list edits the category in place. -1 (or an empty or "*"
// text) means any.

#include "core/model/styles/CLayerCategory.h"

using CLayerFilterRecord = CLayerFilterRule;
