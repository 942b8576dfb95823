#pragma once
// The advanced print settings that tiling reads: how much the pages of a tiled
// print overlap, and whether the paper is one continuous sheet. They live in
// the settings section "TilingSetting".

class IniFilePath;

struct TilingSettings {
    double overlapX = 0.0;
    double overlapY = 0.0;
    bool continuousSheet = false;
};

// The stored settings; a missing key gives 10 mm of overlap and single sheets.
TilingSettings ReadTilingSettings(const IniFilePath& store);
bool WriteTilingSettings(const IniFilePath& store, const TilingSettings& settings);
