#pragma once
// The advanced print settings that tiling reads: how much the pages of a tiled
// print overlap, and whether the paper is one continuous sheet.

struct TilingSettings {
    double overlapX = 0.0;
    double overlapY = 0.0;
    bool continuousSheet = false;
};
