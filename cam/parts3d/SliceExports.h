#pragma once
// What the cutting of a sliced part hands on: the checked tapered parts as
// part files named after their slice, as parts of a 3D cutting project, and
// the checked outlines of either kind laid out in a grid in one drawing.
//
// An item of the tapered list is known by its slice and its part within the
// slice (both from 0), whatever the number of parts a slice holds.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCurve;
class CParts3D;
class CQVKCurves;
class CTaperedPart;

struct SliceItemKey {
    int slice = 0;
    int part = 0;
    bool operator==(const SliceItemKey& o) const { return slice == o.slice && part == o.part; }
    bool operator<(const SliceItemKey& o) const { return slice != o.slice ? slice < o.slice : part < o.part; }
};

// The space left around the outlines of a grid cell.
inline constexpr double kGridCellMargin = 10.0;
// Items whose slice thickness differs by less than this share a thickness.
inline constexpr double kSameThicknessMM = 0.1;

// "<folder><prefix>#<slice>.p3d" for a slice with fewer than 2 parts, else
// "<folder><prefix>#<slice>-<part>.p3d" (numbers from 1).
std::filesystem::path TaperedPartFileName(const std::filesystem::path& folder, const std::string& prefix,
                                          SliceItemKey key, int partsInSlice);
// The project's name of the part: "<title>#<slice>" or "<title>#<slice>-<part>".
std::string TaperedProjectPartName(const std::string& title, SliceItemKey key, int partsInSlice);

// What the tapered exports read of the part: the tapered part of a key (null
// when the key is outside the lists) and the number of parts of a slice.
struct TaperedPartSource {
    std::function<CTaperedPart*(SliceItemKey)> part;
    std::function<int(int slice)> partsInSlice;
};

// Writes each key's part to its file (the writer reports its own errors and
// the others are still written); answers the number of files written.
int WriteTaperedParts(const std::filesystem::path& folder, const std::string& prefix,
                      const std::vector<SliceItemKey>& keys, const TaperedPartSource& source);
// Appends a copy of each key's part to the project, named for its list.
void AddTaperedPartsToProject(CParts3D& project, const std::string& title, const std::vector<SliceItemKey>& keys,
                              const TaperedPartSource& source);

// Columns of a grid of n items: the integer part of (square root of n + 1).
int GridColumns(int n);
// Copies of each item's entities into out, item k moved to its cell of a grid
// that runs right and then down from the origin; every cell is the box of all
// the items' entities (with the origin) grown by the margin.
void LayOutInGrid(const std::vector<std::vector<CCurve*>>& items, CQVKCurves& out);

// Writes the collection as a drawing file. In inch mode the entities are
// scaled to inches and the drawing's unit becomes inches. False when the
// writer failed (it reported why).
bool SaveSlicesDrawing(const std::string& path, std::unique_ptr<CQVKCurves> collection, bool inch);
